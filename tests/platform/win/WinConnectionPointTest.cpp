// Connection points: find by IID, advise and unadvise cookies, and events fired to every advised sink.
#include "WinConnectionPoint.h"

#include <gtest/gtest.h>

namespace {

// Takes a connectable COM object through its life from both ends. A client finds the point for an
// event interface, advises sinks on it and gets a cookie for each; the source then fires an event,
// and Fire returns a result for each sink it called. Unadvise takes a cookie back and ends the
// delivery. The sinks record what reached them, so a delivery can be checked on the receiving side
// as well as in Fire's results.
const IID DIID_TestEvents{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
// Differs from DIID_TestEvents in the last byte alone (0x56 against 0x55), so a lookup that
// compared less than the whole IID would find a point for it.
const IID DIID_Other{0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x56}};

class Source : public KORConnectableObject {
 public:
  Source() : KORConnectableObject(u"Test.Source") { AddConnectionPoint(DIID_TestEvents); }
  using KORConnectableObject::Fire;
};

// Records each event; answers a value set by the test; may unadvise another sink from its handler.
class Sink : public KORDispatchObject {
 public:
  Sink() : KORDispatchObject(u"Test.Sink", {DIID_TestEvents}) {
    // The two 2s are the least and the greatest argument count, so a call with one argument is
    // refused before the handler runs. The handler records the event first and then runs onEvent,
    // so seen already holds the event when onEvent changes the sinks.
    AddMethod(u"Changed", 101, 2, 2, [this](const KORDispatchArgs& a) {
      seen.push_back(a.String(0) + u"/" + a.String(1));
      if (onEvent) onEvent();
      return KORVariant(answer);
    });
  }
  std::vector<std::u16string> seen;
  LONG answer = 0;
  std::function<void()> onEvent;
};

// Returns an empty pointer both when the object has no container interface and when the container
// knows no such point, because a failed FindConnectionPoint leaves point unset.
KORComPtr<IConnectionPoint> PointOf(IUnknown* object, REFIID iid) {
  auto container = KORComPtr<IConnectionPointContainer>::Query(object, IID_IConnectionPointContainer);
  KORComPtr<IConnectionPoint> point;
  if (container) container->FindConnectionPoint(iid, point.Out());
  return point;
}

}  // namespace

TEST(WinConnectionPoint, FindsPointsByInterface) {
  auto source = KORMakeComObject<Source>();
  auto container = KORComPtr<IConnectionPointContainer>::Query(static_cast<IDispatch*>(source.Get()),
                                                                IID_IConnectionPointContainer);
  ASSERT_TRUE(container);
  // The point is held apart from the container and the source, which lets the end of the test drop
  // both and still call it.
  KORComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(DIID_Other, point.Out()), CONNECT_E_NOCONNECTION);
  EXPECT_FALSE(point);
  ASSERT_EQ(container->FindConnectionPoint(DIID_TestEvents, point.Out()), S_OK);
  IID iid;
  ASSERT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID_TestEvents);
  KORComPtr<IConnectionPointContainer> back;
  ASSERT_EQ(point->GetConnectionPointContainer(back.Out()), S_OK);
  EXPECT_EQ(back.Get(), container.Get());
  back.Reset();
  container.Reset();
  source.Reset();  // the source goes while the client still holds its point
  EXPECT_EQ(point->GetConnectionPointContainer(back.Out()), E_UNEXPECTED);
}

TEST(WinConnectionPoint, AdviseFireUnadvise) {
  auto source = KORMakeComObject<Source>();
  auto first = KORMakeComObject<Sink>(), second = KORMakeComObject<Sink>();
  second->answer = 1;
  auto point = PointOf(static_cast<IDispatch*>(source.Get()), DIID_TestEvents);
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(first.Get()), &c1), S_OK);
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(second.Get()), &c2), S_OK);
  EXPECT_NE(c1, 0u);
  EXPECT_NE(c1, c2);

  const auto results = source->Fire(DIID_TestEvents, 101, {KORVariant(u"doc"), KORVariant(LONG(3))});
  ASSERT_EQ(results.size(), 2u);
  // Results stand in the order of the Advise calls, which is why index 0 is compared with c1 and
  // index 1 with the second sink's answer.
  EXPECT_EQ(results[0].cookie, c1);
  EXPECT_EQ(results[1].result.lVal, 1) << "each sink's answer comes back";
  // The LONG 3 arrives as the text "3", since the handler reads both arguments through String.
  EXPECT_EQ(first->seen, std::vector<std::u16string>{u"doc/3"});

  EXPECT_EQ(point->Unadvise(c1), S_OK);
  EXPECT_EQ(point->Unadvise(c1), CONNECT_E_NOCONNECTION) << "a cookie works once";
  EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
  source->Fire(DIID_TestEvents, 101, {KORVariant(u"doc"), KORVariant(u"again")});
  EXPECT_EQ(first->seen.size(), 1u);
  EXPECT_EQ(second->seen.size(), 2u);
  EXPECT_EQ(point->Unadvise(c2), S_OK);
}

TEST(WinConnectionPoint, SinkFailuresAndUnadviseDuringFire) {
  auto source = KORMakeComObject<Source>();
  auto first = KORMakeComObject<Sink>(), second = KORMakeComObject<Sink>();
  auto point = PointOf(static_cast<IDispatch*>(source.Get()), DIID_TestEvents);
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(first.Get()), &c1), S_OK);
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(second.Get()), &c2), S_OK);
  // The first sink is called before the second, so its handler can remove c2 while the same Fire
  // is still under way.
  first->onEvent = [&] { point->Unadvise(c2); };
  second.Reset();  // only the point holds the second sink now
  const auto results = source->Fire(DIID_TestEvents, 101, {KORVariant(u"a"), KORVariant(u"b")});
  ASSERT_EQ(results.size(), 1u) << "the sink unadvised by the first handler is not called";

  first->onEvent = nullptr;
  const auto wrongCount = source->Fire(DIID_TestEvents, 101, {KORVariant(u"only one")});
  // A sink's failure does not throw out of Fire. It comes back as an entry whose status holds the
  // error.
  ASSERT_EQ(wrongCount.size(), 1u);
  EXPECT_EQ(wrongCount[0].status, DISP_E_BADPARAMCOUNT);

  class NotASink : public IUnknown {
   public:
    // Refuses every interface it is asked for, so Advise finds nothing on it that it could fire
    // to.
    HRESULT QueryInterface(REFIID, void** out) override {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    // The object lives on the stack, so the counts are constants and no Release can delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
  } plain;
  // Starts at 7 so that the 0 expected below shows that a refused Advise clears the cookie.
  DWORD cookie = 7;
  EXPECT_EQ(point->Advise(&plain, &cookie), CONNECT_E_CANNOTCONNECT);
  EXPECT_EQ(cookie, 0u);
  point->Unadvise(c1);
}
