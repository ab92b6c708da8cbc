// The PDM events sink against a running PDM client of a fresh installation: advised once and only on clients
// above 5.16, dropped when the client refuses it, released when its connection point is gone, and letting
// every event pass that it cannot read.
#include "KORPdmAutomation.h"
#include "KORVtiPdmFixture.h"
#include "WinConnectionPoint.h"
#include "engine/KORVtiEventsSink.h"

namespace {

namespace Event = KORVtDispId::CADEvents;

class KORVtiEventsSinkTest : public KORVtiPdmTest {
 protected:
  void TearDown() override {
    KORVtiResetVtEventsSink();
    KORVtiPdmTest::TearDown();
  }
  // The client's CAD-events point, as the PDM fires through it.
  static KORConnectionPoint* Point() {
    KORComPtr<IConnectionPoint> point = KORVtiFindVtEventsConnectionPoint(DIID_IVtCADEvents);
    return point ? dynamic_cast<KORConnectionPoint*>(point.Get()) : nullptr;
  }
  // What the advised sink answers the event, with a result variant asked.
  static KORFireResult Fire(DISPID id, std::vector<KORVariant> args) {
    KORConnectionPoint* point = Point();
    EXPECT_NE(point, nullptr);
    std::vector<KORFireResult> heard = point ? point->Fire(id, args) : std::vector<KORFireResult>{};
    EXPECT_EQ(heard.size(), 1u);
    return heard.empty() ? KORFireResult{} : heard.front();
  }
  static KORVariant AnObject() {
    IVtRecordList list;
    EXPECT_EQ(AttachVtRecordList(list), 0);
    return list.AsArgument();
  }
};

TEST_F(KORVtiEventsSinkTest, OnlyAClientAbove516IsAdvisedAndOnlyOnce) {
  struct Case {
    const char* what;
    const char* version;
    bool advised;
  };
  const Case cases[] = {{"5.16: no events", "5.16", false}, {"5.17", "5.17", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORVtiForgetModuleState();
    Register(c.version);
    ASSERT_EQ(AttachVantorel(), 0);
    EXPECT_EQ(KORVtiAdviseVtEvents(), S_OK);
    EXPECT_EQ(KORVtiIsVtEventsSinkAdvised(), c.advised);
    EXPECT_EQ(KORVtiHasVtEventsSink(), c.advised);
    ASSERT_NE(Point(), nullptr);
    EXPECT_EQ(Point()->ConnectionCount(), c.advised ? 1u : 0u);
    // A second advise while advised adds no second sink.
    EXPECT_EQ(KORVtiAdviseVtEvents(), S_OK);
    EXPECT_EQ(Point()->ConnectionCount(), c.advised ? 1u : 0u);
    EXPECT_EQ(KORVtiUnadviseVtEvents(), S_OK);
    EXPECT_EQ(Point()->ConnectionCount(), 0u);
    EXPECT_FALSE(KORVtiHasVtEventsSink());
  }
}

TEST_F(KORVtiEventsSinkTest, AClientThatRefusesTheAdviseLeavesNoSink) {
  Register("5.24");
  ASSERT_EQ(AttachVantorel(), 0);
  KORPdmRunningClient()->Faults().FailWithStatus("Advise", 1, "no more sinks");
  EXPECT_EQ(KORVtiAdviseVtEvents(), E_FAIL);
  EXPECT_FALSE(KORVtiIsVtEventsSinkAdvised());
  EXPECT_FALSE(KORVtiHasVtEventsSink());
  EXPECT_EQ(Point()->ConnectionCount(), 0u);
}

TEST_F(KORVtiEventsSinkTest, AnUnadviseWithoutItsConnectionPointForgetsTheSink) {
  Register("5.24");
  ASSERT_EQ(AttachVantorel(), 0);
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  ASSERT_TRUE(KORVtiHasVtEventsSink());
  KORVtiGlobalApplication->Release();
  EXPECT_EQ(KORVtiUnadviseVtEvents(), S_OK);
  EXPECT_FALSE(KORVtiIsVtEventsSinkAdvised());
  EXPECT_FALSE(KORVtiHasVtEventsSink());
}

// Wrong argument counts, arguments that are not objects and events the sink does not know are all let pass:
// the client's operation must not fail on what the module cannot read.
TEST_F(KORVtiEventsSinkTest, EventsTheSinkCannotReadAnswerSOk) {
  Register("5.24");
  ASSERT_EQ(AttachVantorel(), 0);
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  struct Case {
    const char* what;
    DISPID id;
    std::vector<KORVariant> args;
  };
  const Case cases[] = {
      {"BeforeRun with two arguments", Event::BeforeRun, {AnObject(), AnObject()}},
      {"BeforeRun with a number among its objects", Event::BeforeRun, {AnObject(), KORVariant(LONG(3)), AnObject()}},
      {"CheckLocking with no argument", Event::CheckLocking, {}},
      {"an event of no known identifier", 150, {AnObject()}},
      {"OnStartLifeCycleOperation well formed", Event::OnStartLifeCycleOperation, {AnObject(), AnObject(), AnObject()}},
      {"OnFinishLifeCycleOperation well formed", Event::OnFinishLifeCycleOperation, {AnObject(), AnObject()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KORFireResult heard = Fire(c.id, c.args);
    EXPECT_EQ(heard.status, S_OK);
    EXPECT_NE(heard.result.vt == VT_I4 && heard.result.lVal == 1, true) << "no failure reported";
  }
}

}  // namespace
