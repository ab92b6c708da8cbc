// The GUI store's multiple check out and new release and the life-cycle view: the PDM's dialog, the
// life-cycle events an advised sink hears (and may refuse), and the states left in the PDM.
#include <filesystem>

#include "KORPdmAutomationFixture.h"
#include "WinConnectionPoint.h"

namespace {

namespace C = KORPdmDefaultClass;

// Hears the life-cycle events; answers 1 to the start when told to refuse it.
class LifeCycleSink final : public KORDispatchObject {
 public:
  LifeCycleSink() : KORDispatchObject(u"LifeCycleSink") {
    AddMethod(u"OnStartLifeCycleOperation", KORVtDispId::CADEvents::OnStartLifeCycleOperation, 3, 3,
              [this](const KORDispatchArgs& args) {
                heard.push_back("start");
                objects = IVtObjects(args.Dispatch(1)).GetCount();
                operation = IVtOperation(args.Dispatch(2)).GetName().ConvertToChar();
                return refuse ? KORVariant(LONG(1)) : KORVariant();
              });
    AddMethod(u"OnFinishLifeCycleOperation", KORVtDispId::CADEvents::OnFinishLifeCycleOperation, 2, 2,
              [this](const KORDispatchArgs& args) {
                heard.push_back("finish");
                finishedInSession = IVtSession(args.Dispatch(0)).GetUsid();
                return KORVariant();
              });
  }
  std::vector<std::string> heard;
  long objects = 0;
  std::string operation;
  long finishedInSession = 0;
  bool refuse = false;
};

class LifeCycleFixture : public KORPdmAutomationTest {
 protected:
  void SetUp() override {
    KORPdmAutomationTest::SetUp();
    c = LoggedIn();
    KORPdmRecord record;
    ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("crank.KORPart", "crank"))).IsOk());
    KORPdmSession& session = KORPdmRunningClient()->Session(0);
    ASSERT_TRUE(session.ObjectStore().CreateObject(C::Part, record, part).IsOk());
    ASSERT_TRUE(session.LifeCycle().CheckIn(part).IsOk());
    KORComPtr<IConnectionPointContainer> container =
        KORComPtr<IConnectionPointContainer>::Query(c.application.Get(), IID_IConnectionPointContainer);
    ASSERT_EQ(container->FindConnectionPoint(DIID_IVtCADEvents, point.Out()), S_OK);
    sink = KORMakeComObject<LifeCycleSink>();
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
    target = (std::filesystem::path(Folder()) / "checkout").string();
    std::filesystem::create_directories(target);
  }
  void TearDown() override {
    if (point) point->Unadvise(cookie);
    point.Reset();
    sink.Reset();
    c = Connection();
    KORPdmAutomationTest::TearDown();
  }

  short State() const {
    KORPdmObjectInfo info;
    EXPECT_TRUE(KORPdmRunningClient()->Session(0).ObjectStore().RetrieveObject(part, info).IsOk());
    return info.state;
  }
  IVtObjects Objects() const {
    IVtObjectStore store = c.session.GetObjectStore();
    IVtObjects objects = store.NewObjects();
    objects.Add(store.RetrieveObject(part.classId, part.objectId));
    return objects;
  }
  IVtRecordList Parameters() const {
    IVtRecordList parameters = c.application.NewRecordList();
    EXPECT_EQ(parameters.AddHeader("DIRECTORY", 257, 1), 0);
    EXPECT_EQ(parameters.SetValueAsString("DIRECTORY", 0, (target + "\\").c_str()), 0);
    return parameters;
  }

  Connection c;
  KORPdmObjectRef part;
  KORComPtr<IConnectionPoint> point;
  KORComPtr<LifeCycleSink> sink;
  DWORD cookie = 0;
  std::string target;
};

}  // namespace

TEST_F(LifeCycleFixture, AMultipleCheckOutConfirmedInTheDialogChecksOutAndIsHeard) {
  KORUIJournal::Instance().QueueAnswer("VantorelLifeCycle", KORUIAnswer::Button(KORUIButtonOK));
  IVtGUIStore store = c.application.GetGUIService(c.session).GetGUIStore();
  IVtRecordList results = c.application.NewRecordList();
  ASSERT_EQ(store.MultipleCheckOut(Objects(), Parameters(), results, true), 0);
  EXPECT_EQ(State(), 2);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(target) / "crank.KORPart"));
  EXPECT_EQ(sink->heard, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(sink->objects, 1);
  EXPECT_EQ(sink->operation, "CHECKOUT");
  EXPECT_EQ(sink->finishedInSession, c.session.GetUsid());
  long status = -1;
  EXPECT_EQ(results.GetValueAsInteger("STATUS", 0, status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(KORUIJournal::Instance().EntriesFor("VantorelLifeCycle").size(), 2u);
}

TEST_F(LifeCycleFixture, ACancelledDialogOrARefusingSinkChangesNothing) {
  IVtGUIStore store = c.application.GetGUIService(c.session).GetGUIStore();
  KORUIJournal::Instance().QueueAnswer("VantorelLifeCycle", KORUIAnswer::Button(KORUIButtonCancel));
  EXPECT_EQ(store.MultipleCheckOut(Objects(), Parameters(), IVtRecordList(), true), 6);
  EXPECT_EQ(State(), 1);
  EXPECT_TRUE(sink->heard.empty());

  sink->refuse = true;
  EXPECT_NE(store.MultipleCheckOut(Objects(), Parameters(), IVtRecordList(), false), 0);
  EXPECT_EQ(State(), 1);
  EXPECT_EQ(sink->heard, std::vector<std::string>{"start"});
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(target) / "crank.KORPart"));
}

TEST_F(LifeCycleFixture, ALifeCycleViewRunsItsOperationWithoutADialog) {
  IVtGUIServices services = c.application.GetGUIService(c.session);
  // Released first, so that a new release can follow.
  ASSERT_TRUE(KORPdmRunningClient()->Session(0).LifeCycle().Approve(part).IsOk());
  IVtLifeCycleView view = services.NewLifeCycleView();
  IVtRecordList parameters = view.GetParameters();
  ASSERT_EQ(parameters.AddHeader("DIRECTORY", 257, 1), 0);
  ASSERT_EQ(parameters.SetValueAsString("DIRECTORY", 0, target.c_str()), 0);
  view.SetObjects(Objects());
  view.SetMode(0);
  view.SetOperation(c.session.GetMetaInfo().GetVtOperationByName("NEWRELEASE"));
  ASSERT_EQ(view.Run(), 0);
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("VantorelLifeCycle").empty());
  IVtObject latest = c.session.GetObjectStore().RetrieveObject(part.classId, part.objectId).RetrieveLastRevisionObject(1);
  EXPECT_NE(latest.GetObjectId(), part.objectId);
  EXPECT_EQ(latest.GetData().GetValueAsInteger("STATE"), 2);
  EXPECT_EQ(sink->operation, "NEWRELEASE");
}

namespace {

// The CAD-integration object's check in takes the documents below the product along, but only when each may
// be checked in: one held by another user refuses the whole, changes nothing and says why.
TEST_F(LifeCycleFixture, ACheckInThroughTheCadInterfaceTakesTheTreeOrNothing) {
  KORPdmSession& admin = KORPdmRunningClient()->Session(0);
  ASSERT_TRUE(admin.Database().AddUser("other", "pw3", false, KORPdmHashStrength::Minimum).IsOk());
  KORPdmSession& other = KORPdmRunningClient()->CreateSession();
  ASSERT_TRUE(other.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  ASSERT_TRUE(other.UserLogin("other", "pw3").IsOk());
  ASSERT_TRUE(other.LifeCycle().CheckOut(part).IsOk());

  KORPdmObjectRef bolt, product;
  KORPdmRecord record;
  ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("bolt.KORPart", "bolt"))).IsOk());
  ASSERT_TRUE(admin.ObjectStore().CreateObject(C::Part, record, bolt).IsOk());
  const std::string productFile = WorkFile("hinge.KORProduct", "hinge");
  ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(productFile)).IsOk());
  ASSERT_TRUE(admin.ObjectStore().CreateObject(C::Product, record, product).IsOk());
  for (KORPdmObjectRef child : {part, bolt}) {
    int32_t link = 0;
    ASSERT_TRUE(admin.ObjectStore().CreateLink(product, {child, "RQX_KORVA_COMPOSEDOF", 1, {}}, link).IsOk());
  }
  auto stateOf = [&](KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(admin.ObjectStore().RetrieveObject(ref, info).IsOk());
    return info.state;
  };
  IVtRecordList list = c.application.NewRecordList();
  ASSERT_EQ(list.AddHeader("FILE_NAME", 257, 1), 0);
  ASSERT_EQ(list.SetValueAsString("FILE_NAME", 0, productFile.c_str()), 0);

  EXPECT_NE(c.cad.CheckIn(list), 0);
  EXPECT_EQ(stateOf(product), 0);
  EXPECT_EQ(stateOf(bolt), 0);
  EXPECT_EQ(stateOf(part), 2);
  // Told of the start, the CAD side is told of the end too, when the PDM refuses the operation after it.
  EXPECT_EQ(sink->heard, (std::vector<std::string>{"start", "finish"}));
  const auto told = KORUIJournal::Instance().EntriesFor("VantorelMessage");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told.front().text.find("checked out by other"), std::string::npos) << told.front().text;

  ASSERT_TRUE(other.LifeCycle().CheckIn(part).IsOk());
  EXPECT_EQ(c.cad.CheckIn(list), 0);
  EXPECT_EQ(stateOf(product), 1);
  EXPECT_EQ(stateOf(bolt), 1);
  EXPECT_EQ(stateOf(part), 1);
}

}  // namespace

TEST_F(LifeCycleFixture, TheSessionUtilityUndoesTheCheckOutOfACollection) {
  KORPdmSession& session = KORPdmRunningClient()->Session(0);
  ASSERT_TRUE(session.LifeCycle().CheckOut(part).IsOk());
  IVtSessionUtil util(c.session.GetService("VtUtil"));
  IVtBehavior behavior = c.session.GetObjectStore().GetDefaultBehavior().Clone();
  behavior.SetConfirmOperations(2);
  ASSERT_EQ(util.GroupUndoCheckOutEx(Objects(), behavior), 0);
  EXPECT_EQ(State(), 1);
  // Checked in now: the same undo is refused with a status, not an exception, and the PDM tells its user why.
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("VantorelMessage").empty());
  EXPECT_NE(util.GroupUndoCheckOutEx(Objects(), behavior), 0);
  EXPECT_EQ(State(), 1);
  const auto told = KORUIJournal::Instance().EntriesFor("VantorelMessage");
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told.front().text.find("Undo check out refused: object"), std::string::npos) << told.front().text;
  EXPECT_NE(told.front().text.find("is not checked out"), std::string::npos) << told.front().text;
}
