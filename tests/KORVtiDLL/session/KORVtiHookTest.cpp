// The hooks and notices through which a lower subsystem folder asks something of a higher one: a hook called
// before it is registered is refused by name, a registered one answers with its arguments; a notice reaches
// its subscribers in order, once each, and refuses more than it can hold.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "session/KORVtiHook.h"

namespace {

TEST(KORVtiHookTest, AHookIsRefusedByNameUntilRegisteredThenAnswersWithItsArguments) {
  static KORVtiHook<int(int, const std::string&)> hook{"KORVtiTestHook"};
  EXPECT_FALSE(hook.IsRegistered());
  try {
    (void)hook(1, "one");
    FAIL() << "an unregistered hook must not answer";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("KORVtiTestHook"), std::string::npos) << error.what();
  }
  hook.Register([](int number, const std::string& text) { return number + static_cast<int>(text.size()); });
  EXPECT_TRUE(hook.IsRegistered());
  EXPECT_EQ(hook(2, "three"), 7);
  // A second registration (the library loaded again) replaces the first.
  hook.Register([](int number, const std::string&) { return -number; });
  EXPECT_EQ(hook(2, "three"), -2);
}

std::vector<int>& Heard() {
  static std::vector<int> heard;
  return heard;
}

TEST(KORVtiHookTest, ANoticeReachesEachSubscriberOnceInTheOrderTheySubscribed) {
  static KORVtiNotice notice;
  Heard().clear();
  notice.Send();
  EXPECT_TRUE(Heard().empty());
  const KORVtiNotice::Function first = [] { Heard().push_back(1); };
  const KORVtiNotice::Function second = [] { Heard().push_back(2); };
  notice.Subscribe(second);
  notice.Subscribe(first);
  notice.Subscribe(second);
  notice.Send();
  EXPECT_EQ(Heard(), (std::vector<int>{2, 1}));
}

template <int N>
void Subscriber() {}

template <int... N>
void SubscribeEach(KORVtiNotice& notice, std::integer_sequence<int, N...>) {
  (notice.Subscribe(&Subscriber<N>), ...);
}

TEST(KORVtiHookTest, ANoticeRefusesMoreSubscribersThanItHolds) {
  static KORVtiNotice notice;
  // Eight distinct functions fill it; a ninth is refused, not dropped silently.
  SubscribeEach(notice, std::make_integer_sequence<int, 8>{});
  EXPECT_THROW(notice.Subscribe(&Subscriber<8>), std::logic_error);
}

}  // namespace
