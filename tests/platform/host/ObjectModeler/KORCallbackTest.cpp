// Notifications, callback managers, event subscribers and the global dictionary.
#include "KORObjectModelerFixture.h"

#include "KOREventSubscriber.h"
#include "KORSysGlobalDictionary.h"

using namespace omtest;

namespace omtest {

class KORTestNameChanged : public KORNotification {
  KORDeclareClass
};
// A kind of KORTestNameChanged, there to show that a subscription to a base class also receives
// the classes derived from it.
class KORTestRenamedAgain : public KORTestNameChanged {
  KORDeclareClass
};
class KORTestClosed : public KORNotification {
  KORDeclareClass
};
// The third argument names the base class and has to agree with the C++ base, since subscriptions
// are matched by class name along that chain.
KORImplementClass(KORTestNameChanged, KORImplementation, KORNotification, "KORNull", kTestFramework)
KORImplementClass(KORTestRenamedAgain, KORImplementation, KORTestNameChanged, "KORNull", kTestFramework)
KORImplementClass(KORTestClosed, KORImplementation, KORNotification, "KORNull", kTestFramework)

class KORTestListener : public KOREventSubscriber {
 public:
  // The log is borrowed, not owned, and may be shared by several listeners, which is how the tests
  // see the order between them. It has to outlive the listeners.
  explicit KORTestListener(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
  // Writes "name:notification:datum", for example "first:KORTestRenamedAgain:a", with "-" for a
  // null datum and ":nopublisher" behind it when no publisher is given. The datum is cast back
  // without a check, so a subscription of this listener may pass only null or a pointer to
  // std::string.
  void OnEvent(KORBaseUnknown* publisher, KORNotification* notification, void* data) {
    _log->push_back(_name + ":" + notification->GetNotificationName() + ":" +
                    (data ? *static_cast<std::string*>(data) : "-") + (publisher ? "" : ":nopublisher"));
  }
  // Logs first, then drops all of this listener's subscriptions on the publisher, including the
  // one being run.
  void OnEventLeave(KORBaseUnknown* publisher, KORNotification* notification, void* data) {
    OnEvent(publisher, notification, data);
    RemoveCallbacksOn(publisher);
  }

 private:
  std::string _name;
  std::vector<std::string>* _log;
};

// Lets go of the publisher from inside a callback, as a command that closes its document does.
class KORTestDropper : public KOREventSubscriber {
 public:
  // Keeps the address of the handle, not a handle of its own, since a second reference would keep
  // the publisher alive. The handle pointed to has to outlive the last dispatch.
  explicit KORTestDropper(KORBaseUnknown_var* held) : _held(held) {}
  void Drop(KORBaseUnknown*, KORNotification*, void*) { *_held = KORBaseUnknown_var(); }

 private:
  KORBaseUnknown_var* _held;
};

}  // namespace omtest

namespace {

// Makes a notification of class N, dispatches it and gives back the number of callbacks run.
// Attach takes over the new object's reference, so the notification is released when the function
// returns.
template <class N>
int Send(KORBaseUnknown& publisher) {
  KORNotification_var notification;
  notification.Attach(new N());
  return publisher.GetCallbackManager()->DispatchCallbacks(notification.get());
}

TEST(KORCallbackTest, DispatchRunsMatchingSubscribersInOrder) {
  std::vector<std::string> log;
  KORTestHost publisher;
  KORTestListener first("first", &log), second("second", &log);
  // Subscriptions keep the address of the datum, so the strings have to live as long as a dispatch
  // can reach them.
  std::string tagA = "a", tagB = "b";
  first.AddCallback(&publisher, "KORTestNameChanged", &KORTestListener::OnEvent, &tagA);
  second.AddCallback(&publisher, "KORNotification", &KORTestListener::OnEvent, nullptr);
  first.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEvent, &tagB);

  // The notification matches its base KORTestNameChanged and KORNotification, but not
  // KORTestClosed, hence 2.
  EXPECT_EQ(Send<KORTestRenamedAgain>(publisher), 2);
  // Here the second listener comes first: the order is that of the AddCallback calls, and its
  // subscription to KORNotification was made before the first listener's one to KORTestClosed.
  EXPECT_EQ(Send<KORTestClosed>(publisher), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"first:KORTestRenamedAgain:a", "second:KORTestRenamedAgain:-",
                                           "second:KORTestClosed:-", "first:KORTestClosed:b"}));
}

TEST(KORCallbackTest, SameCallbackTwiceIsOneSubscription) {
  std::vector<std::string> log;
  KORTestHost publisher;
  KORTestListener listener("l", &log);
  std::string tag = "t", other = "o";
  KORCallbackId id = listener.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEvent, &tag);
  EXPECT_NE(id, 0u);
  // The same publisher, class, member and datum give back the id already there, and the publisher
  // still counts one callback.
  EXPECT_EQ(listener.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEvent, &tag), id);
  EXPECT_EQ(publisher.GetCallbackManager()->CountCallbacks(), 1);
  // Another client datum, member or class is another subscription.
  EXPECT_NE(listener.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEvent, &other), id);
  EXPECT_NE(listener.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEventLeave, &tag), id);
  EXPECT_NE(listener.AddCallback(&publisher, "KORTestNameChanged", &KORTestListener::OnEvent, &tag), id);
  // The first subscription and the three variations; the repeated call added none.
  EXPECT_EQ(listener.CountCallbacks(), 4);
  // Without a publisher nothing is subscribed and the id is 0, which the check on the first id
  // above keeps apart from a real one.
  EXPECT_EQ(listener.AddCallback(nullptr, "KORTestClosed", &KORTestListener::OnEvent, &tag), 0u);
}

TEST(KORCallbackTest, RemoveCallbacksOnOneObjectOnly) {
  std::vector<std::string> log;
  KORTestHost one, two;
  KORTestListener listener("l", &log);
  listener.AddCallback(&one, "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  listener.AddCallback(&one, "KORTestNameChanged", &KORTestListener::OnEvent, nullptr);
  listener.AddCallback(&two, "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  // With a class name, only the subscription to that class goes; without one, the next call takes
  // what is left on the object. Both leave the subscription on the other publisher, which
  // RemoveAllCallbacks then finds as the last.
  EXPECT_EQ(listener.RemoveCallbacksOn(&one, "KORTestNameChanged"), 1);
  EXPECT_EQ(listener.RemoveCallbacksOn(&one), 1);
  EXPECT_EQ(Send<KORTestClosed>(one), 0);
  EXPECT_EQ(Send<KORTestClosed>(two), 1);
  EXPECT_EQ(listener.RemoveAllCallbacks(), 1);
  EXPECT_EQ(Send<KORTestClosed>(two), 0);
}

TEST(KORCallbackTest, CallbackRemovingSubscriptionsDuringDispatch) {
  std::vector<std::string> log;
  KORTestHost publisher;
  KORTestListener leaver("leaver", &log), stayer("stayer", &log);
  leaver.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEventLeave, nullptr);
  leaver.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  stayer.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  // The first callback removes both subscriptions of its listener, so the second of them is
  // skipped although the dispatch had begun. The other listener still runs: 2 callbacks, not 3.
  EXPECT_EQ(Send<KORTestClosed>(publisher), 2);
  EXPECT_EQ(log, (std::vector<std::string>{"leaver:KORTestClosed:-", "stayer:KORTestClosed:-"}));
  EXPECT_EQ(leaver.CountCallbacks(), 0);
}

TEST(KORCallbackTest, CallbackDroppingThePublishersLastReferenceFinishesTheDispatch) {
  std::vector<std::string> log;
  KORTestListener first("first", &log), second("second", &log);
  KORBaseUnknown_var publisher;
  publisher.Attach(new KORTestHost());
  // The counter is shared by the tests of the process, so the test compares with its value before
  // the dispatch and not with a fixed number.
  const int destroyedBefore = HostLives().destroyed;
  first.AddCallback(publisher.get(), "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  // Given the test's own handle, the only one that holds the publisher.
  KORTestDropper dropper(&publisher);
  dropper.AddCallback(publisher.get(), "KORTestClosed", &KORTestDropper::Drop, nullptr);
  second.AddCallback(publisher.get(), "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  // The handle is emptied while the dispatch runs, so the publisher is passed by a plain pointer
  // taken beforehand. The pointer must not be used after Send, when the object is gone.
  KORBaseUnknown* raw = publisher.get();
  // The dropper counts as the third callback but writes nothing to the log. That the second
  // listener still appears there shows the dispatch going on after the last handle was emptied.
  EXPECT_EQ(Send<KORTestClosed>(*raw), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"first:KORTestClosed:-", "second:KORTestClosed:-"}));
  EXPECT_EQ(HostLives().destroyed, destroyedBefore + 1) << "the publisher goes once the dispatch is over";
}

TEST(KORCallbackTest, PublisherOrSubscriberGoingFirstLeavesNothingDangling) {
  std::vector<std::string> log;
  KORTestListener listener("l", &log);
  {
    KORBaseUnknown_var publisher;
    publisher.Attach(new KORTestHost());
    listener.AddCallback(publisher.get(), "KORTestClosed", &KORTestListener::OnEvent, nullptr);
    EXPECT_EQ(listener.CountCallbacks(), 1);
  }
  // The publisher ended with the block and took its subscription off the listener, which is still
  // alive.
  EXPECT_EQ(listener.CountCallbacks(), 0);

  KORTestHost publisher;
  {
    KORTestListener shortLived("s", &log);
    shortLived.AddCallback(&publisher, "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  }
  // The other way round: the listener ended first and its subscription left the publisher, so the
  // dispatch below calls nobody and the log stays empty.
  EXPECT_EQ(publisher.GetCallbackManager()->CountCallbacks(), 0);
  EXPECT_EQ(Send<KORTestClosed>(publisher), 0);
  EXPECT_TRUE(log.empty());
}

TEST_F(ComponentModelTest, SubscribingThroughAnInterfaceReachesTheObject) {
  std::vector<std::string> log;
  KORTestListener listener("l", &log);
  KORBaseUnknown_var host;
  host.Attach(new KORTestHost());
  KORITestGreeter_var greeter = host;  // a tie
  KORITestCounter_var counter = host;  // a tie of an extension
  listener.AddCallback(greeter.get(), "KORTestClosed", &KORTestListener::OnEvent, nullptr);
  // The subscription made through the greeter is found again through the counter and through the
  // object itself. The three calls give one id because the publisher is known by its object, not
  // by the interface pointer used.
  EXPECT_EQ(listener.AddCallback(counter.get(), "KORTestClosed", &KORTestListener::OnEvent, nullptr),
            listener.AddCallback(host.get(), "KORTestClosed", &KORTestListener::OnEvent, nullptr));
  EXPECT_EQ(Send<KORTestClosed>(*host), 1);
  EXPECT_EQ(Send<KORTestClosed>(*counter), 1);
  // Removing through one interface takes away what was subscribed through another.
  EXPECT_EQ(listener.RemoveCallbacksOn(counter.get()), 1);
  EXPECT_EQ(Send<KORTestClosed>(*greeter), 0);
}

TEST(KORGlobalDictionaryTest, AddFindReplaceRemove) {
  KORSysGlobalDictionary& dictionary = KORSysGlobalDictionary::Get();
  // There is one dictionary for the process, so the test empties it at both ends.
  dictionary.Reset();
  KORBaseUnknown_var first, second;
  first.Attach(new KORTestHost());
  second.Attach(new KORTestHost());
  EXPECT_EQ(dictionary.Add("VANTOREL_TRANSACTION", first), S_OK);
  EXPECT_TRUE(dictionary.Find("VANTOREL_TRANSACTION") == first);
  // The test's handle and the dictionary's own reference.
  EXPECT_EQ(first->GetRefCount(), 2u);
  // The new object is stored all the same: S_FALSE is a success code and says that the key was
  // there before. The object replaced loses the dictionary's reference and falls back to 1.
  EXPECT_EQ(dictionary.Add("VANTOREL_TRANSACTION", second), S_FALSE);
  EXPECT_TRUE(dictionary.Find("VANTOREL_TRANSACTION") == second);
  EXPECT_EQ(first->GetRefCount(), 1u);
  EXPECT_EQ(dictionary.Add("", first), E_INVALIDARG);
  // A key may stand without an object. Find then gives null just as for an absent key, so only
  // Contains can tell the two apart.
  EXPECT_EQ(dictionary.Add("KEY_WITHOUT_OBJECT", nullptr), S_OK);
  EXPECT_TRUE(dictionary.Contains("KEY_WITHOUT_OBJECT"));
  EXPECT_FALSE(dictionary.Find("KEY_WITHOUT_OBJECT"));
  EXPECT_EQ(dictionary.Remove("VANTOREL_TRANSACTION"), S_OK);
  // Removing an absent key is no error either; S_FALSE tells that there was nothing to remove.
  EXPECT_EQ(dictionary.Remove("VANTOREL_TRANSACTION"), S_FALSE);
  EXPECT_FALSE(dictionary.Contains("VANTOREL_TRANSACTION"));
  EXPECT_EQ(second->GetRefCount(), 1u);
  dictionary.Reset();
  EXPECT_EQ(dictionary.Size(), 0);
}

}  // namespace
