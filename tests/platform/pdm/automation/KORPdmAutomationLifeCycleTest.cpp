// The GUI store's multiple check out and new release and the life-cycle view: the PDM's dialog, the
// life-cycle events an advised sink hears (and may refuse), and the states left in the PDM.
#include <filesystem>
#include <functional>

#include "KORPdmAutomationFixture.h"
#include "KORPdmConfig.h"
#include "KORTestFiles.h"
#include "WinConnectionPoint.h"

namespace {

namespace C = KORPdmDefaultClass;

// Hears the life-cycle events; answers 1 to the start when told to refuse it.
class LifeCycleSink final : public KORDispatchObject {
 public:
  LifeCycleSink() : KORDispatchObject(u"LifeCycleSink") {
    AddMethod(u"OnStartLifeCycleOperation", KORVtDispId::CADEvents::OnStartLifeCycleOperation, 3, 3,
              [this](const KORDispatchArgs& args) {
                // Noted before the answer is chosen, so a refused start is heard too.
                heard.push_back("start");
                // Only a count and a name are kept, as plain values, so the sink holds on to no
                // PDM object once the event is over.
                objects = IVtObjects(args.Dispatch(1)).GetCount();
                operation = IVtOperation(args.Dispatch(2)).GetName().ConvertToChar();
                // An empty variant lets the operation go on.
                return refuse ? KORVariant(LONG(1)) : KORVariant();
              });
    AddMethod(u"BeforeRun", KORVtDispId::CADEvents::BeforeRun, 3, 3, [this](const KORDispatchArgs&) {
      // Calling an empty std::function throws std::bad_function_call, and only one test sets this
      // hook, so it is looked at first.
      if (beforeRun) beforeRun();
      return KORVariant();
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
  std::function<void()> beforeRun;  // what happens while the CAD side is told what the operation will do
};

// Gives each test one part that is checked in, a sink advised on the application's events, and a
// folder to check out into. The helpers work on that one part; a test that needs more objects
// creates them itself.
class LifeCycleFixture : public KORPdmAutomationTest {
 protected:
  void SetUp() override {
    // The base fixture is set up first here and taken down last in TearDown, so the connection and
    // the sink live only within its lifetime.
    KORPdmAutomationTest::SetUp();
    c = LoggedIn();
    KORPdmRecord record;
    ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("crank.KORPart", "crank"))).IsOk());
    KORPdmSession& session = KORPdmRunningClient()->Session(0);
    ASSERT_TRUE(session.ObjectStore().CreateObject(C::Part, record, part).IsOk());
    // A new object is in state 0. The check in moves it to 1, the state from which the tests can
    // check it out.
    ASSERT_TRUE(session.LifeCycle().CheckIn(part).IsOk());
    KORComPtr<IConnectionPointContainer> container =
        KORComPtr<IConnectionPointContainer>::Query(c.application.Get(), IID_IConnectionPointContainer);
    ASSERT_EQ(container->FindConnectionPoint(DIID_IVtCADEvents, point.Out()), S_OK);
    sink = KORMakeComObject<LifeCycleSink>();
    // The cookie handed back is what TearDown needs to unadvise this sink.
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
    target = (std::filesystem::path(Folder()) / "checkout").string();
    std::filesystem::create_directories(target);
  }
  // GoogleTest runs TearDown even when an ASSERT stopped SetUp halfway, so point may still be null
  // here. The sink is unadvised while the connection point is still held, and only then are the
  // references dropped.
  void TearDown() override {
    if (point) point->Unadvise(cookie);
    point.Reset();
    sink.Reset();
    // Releases the automation objects now; left to the fixture's destructor they would go only
    // after the base TearDown had run.
    c = Connection();
    KORPdmAutomationTest::TearDown();
  }

  // Asks the client's own session instead of the automation objects, so the tests see what the PDM
  // holds and not what a wrapper reports. The state is 0 after creation, 1 after a check in and 2
  // after a check out.
  short State() const {
    KORPdmObjectInfo info;
    EXPECT_TRUE(KORPdmRunningClient()->Session(0).ObjectStore().RetrieveObject(part, info).IsOk());
    return info.state;
  }
  // Builds a new collection on each call, so a test may add further objects to its own without
  // changing what the next call returns.
  IVtObjects Objects() const {
    IVtObjectStore store = c.session.GetObjectStore();
    IVtObjects objects = store.NewObjects();
    objects.Add(store.RetrieveObject(part.classId, part.objectId));
    return objects;
  }
  IVtRecordList Parameters() const {
    IVtRecordList parameters = c.application.NewRecordList();
    EXPECT_EQ(parameters.AddHeader("DIRECTORY", 257, 1), 0);
    // The folder ends in a backslash here, while the life-cycle view test passes it without one,
    // so both spellings are covered.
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
  // The answer must be queued before the call, because the dialog is answered while
  // MultipleCheckOut is still running.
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
  // Starts at -1, so a call that writes nothing cannot be taken for the success value 0.
  long status = -1;
  EXPECT_EQ(results.GetValueAsInteger("STATUS", 0, status), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(KORUIJournal::Instance().EntriesFor("VantorelLifeCycle").size(), 2u);
}

TEST_F(LifeCycleFixture, ACancelledDialogOrARefusingSinkChangesNothing) {
  IVtGUIStore store = c.application.GetGUIService(c.session).GetGUIStore();
  KORUIJournal::Instance().QueueAnswer("VantorelLifeCycle", KORUIAnswer::Button(KORUIButtonCancel));
  // The dialog comes before the events: cancelling it gives status 6 and the sink hears nothing,
  // not even a start.
  EXPECT_EQ(store.MultipleCheckOut(Objects(), Parameters(), IVtRecordList(), true), 6);
  EXPECT_EQ(State(), 1);
  EXPECT_TRUE(sink->heard.empty());

  sink->refuse = true;
  // Run without the dialog, so nothing but the sink's answer can stop the operation.
  EXPECT_NE(store.MultipleCheckOut(Objects(), Parameters(), IVtRecordList(), false), 0);
  EXPECT_EQ(State(), 1);
  // No "finish" follows a start that the sink itself refused. This differs from an operation the
  // PDM refuses later, where both events are heard.
  EXPECT_EQ(sink->heard, std::vector<std::string>{"start"});
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(target) / "crank.KORPart"));
}

TEST_F(LifeCycleFixture, ALifeCycleViewRunsItsOperationWithoutADialog) {
  IVtGUIServices services = c.application.GetGUIService(c.session);
  // Released first, so that a new release can follow.
  ASSERT_TRUE(KORPdmRunningClient()->Session(0).LifeCycle().Approve(part).IsOk());
  IVtLifeCycleView view = services.NewLifeCycleView();
  // The list comes from the view and is filled in place; no later call hands it back.
  IVtRecordList parameters = view.GetParameters();
  ASSERT_EQ(parameters.AddHeader("DIRECTORY", 257, 1), 0);
  ASSERT_EQ(parameters.SetValueAsString("DIRECTORY", 0, target.c_str()), 0);
  // Run takes no arguments, so the objects, the mode and the operation all have to be set on the
  // view before it.
  view.SetObjects(Objects());
  view.SetMode(0);
  view.SetOperation(c.session.GetMetaInfo().GetVtOperationByName("NEWRELEASE"));
  ASSERT_EQ(view.Run(), 0);
  // No answer was queued for this test either, so the view must get through without asking.
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("VantorelLifeCycle").empty());
  // The reference in part still names the old revision after the operation, so the new one is
  // reached from it. It is an object with an id of its own, and it starts out checked out, in
  // state 2.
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
  // The other user takes the part before it is linked below the product, so one document of the
  // tree is in state 2 and held by someone else when the check in is asked for.
  ASSERT_TRUE(other.LifeCycle().CheckOut(part).IsOk());

  KORPdmObjectRef bolt, product;
  KORPdmRecord record;
  ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("bolt.KORPart", "bolt"))).IsOk());
  ASSERT_TRUE(admin.ObjectStore().CreateObject(C::Part, record, bolt).IsOk());
  const std::string productFile = WorkFile("hinge.KORProduct", "hinge");
  // The record is used again; setting FILE_NAME replaces the bolt's file, so the product gets its
  // own.
  ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(productFile)).IsOk());
  ASSERT_TRUE(admin.ObjectStore().CreateObject(C::Product, record, product).IsOk());
  // The bolt could be checked in and the part could not, so the refusal rests on one child alone.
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
  // Only the product's file is named. That the bolt changes state further down shows that the
  // operation follows the links itself.
  ASSERT_EQ(list.SetValueAsString("FILE_NAME", 0, productFile.c_str()), 0);

  EXPECT_NE(c.cad.CheckIn(list), 0);
  EXPECT_EQ(stateOf(product), 0);
  // The bolt is the telling case: nothing stood against its own check in, yet it stays at 0
  // because the part was refused.
  EXPECT_EQ(stateOf(bolt), 0);
  EXPECT_EQ(stateOf(part), 2);
  // Told of the start, the CAD side is told of the end too, when the PDM refuses the operation after it.
  EXPECT_EQ(sink->heard, (std::vector<std::string>{"start", "finish"}));
  const auto told = KORUIJournal::Instance().EntriesFor("VantorelMessage");
  // One message for the whole refusal, not one for each document of the tree.
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told.front().text.find("checked out by other"), std::string::npos) << told.front().text;

  ASSERT_TRUE(other.LifeCycle().CheckIn(part).IsOk());
  // The part is back in state 1 through the other user's check in, and that does not count as a
  // refusal: the product and the bolt go from 0 to 1 while the part stays at 1.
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
  // The setting is made on a clone, so the store's default behaviour keeps its own.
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
  // Two pieces of the sentence are looked for, so the test does not depend on how the object is
  // named between them.
  EXPECT_NE(told.front().text.find("Undo check out refused: object"), std::string::npos) << told.front().text;
  EXPECT_NE(told.front().text.find("is not checked out"), std::string::npos) << told.front().text;
}

// A check out never writes into another user's folder: through the CAD interface it goes where the CAD side
// holds the document; asked with no folder, into the folder its user stored it from when that is the user
// who asks, else into the asking user's own work folder.
TEST_F(LifeCycleFixture, ACheckOutGoesIntoAFolderOfTheUserWhoChecksOut) {
  namespace fs = std::filesystem;
  KORPdmSession& admin = KORPdmRunningClient()->Session(0);
  ASSERT_TRUE(admin.Database().AddUser("designer", "pw2", false, KORPdmHashStrength::Minimum).IsOk());
  const std::string own = (fs::path(Folder()) / "designer-work").string();
  const std::string held = (fs::path(Folder()) / "designer-session").string();
  fs::create_directories(held);
  {
    KORPdmConfig config;
    ASSERT_TRUE(KORPdmConfig::Load((fs::path(Folder()) / KORPdmConfig::FileName).string(), config).IsOk());
    // Only the designer gets a work folder of his own. No such entry is made for the first user,
    // who is expected to stay with the common "work" folder.
    ASSERT_TRUE(config.SetValue(KORPdmConfig::UserWorkDirectoryKey("designer"), own).IsOk());
  }
  const std::string stored = (fs::path(Folder()) / "work" / "crank.KORPart").string();
  // Read before any check out takes place, as the measure for the later check that the stored file
  // was not written to.
  const std::string storedContent = KORTestReadFile(stored);
  Connection designer = Connect();
  ASSERT_EQ(designer.cad.UserLogin("KORVA", "designer", "pw2"), 0);
  EXPECT_EQ(Utf8(designer.cad.GetDefaultWorkFolder()), own) << "the user's own work folder";
  EXPECT_EQ(Utf8(c.cad.GetDefaultWorkFolder()), (fs::path(Folder()) / "work").string()) << "the others keep theirs";
  // Reads the folder the PDM has on record for the part, which must agree with the place where the
  // file is found on disk.
  auto directory = [&] {
    KORPdmRecord record;
    EXPECT_TRUE(admin.ObjectStore().GetAttributes(part, {"DIRECTORY"}, record).IsOk());
    return record.GetValue("DIRECTORY").AsString();
  };
  // A second login of the same user, needed only to undo check outs between the steps. It works
  // because a check out belongs to the user and not to the session that made it.
  KORPdmSession& designerCore = KORPdmRunningClient()->CreateSession();
  ASSERT_TRUE(designerCore.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  ASSERT_TRUE(designerCore.UserLogin("designer", "pw2").IsOk());
  // An ASSERT leaves only the lambda it stands in, so a failed undo is reported but the test body
  // goes on.
  auto undo = [&] { ASSERT_TRUE(designerCore.LifeCycle().UndoCheckOut(part).IsOk()); };

  IVtGUIStore store = designer.application.GetGUIService(designer.session).GetGUIStore();
  IVtObjectStore objects = designer.session.GetObjectStore();
  IVtObjects one = objects.NewObjects();
  one.Add(objects.RetrieveObject(part.classId, part.objectId));
  // The parameter list has no DIRECTORY column, which is how no folder is asked for; the unbound
  // results list is accepted as well.
  ASSERT_EQ(store.MultipleCheckOut(one, designer.application.NewRecordList(), IVtRecordList(), false), 0);
  EXPECT_EQ(directory(), own) << "no folder asked, the first user's last: the designer's own work folder";
  EXPECT_TRUE(fs::exists(fs::path(own) / "crank.KORPart"));
  // Content and permission are checked apart: a file that was rewritten and then made read-only
  // again would pass the second check alone.
  EXPECT_EQ(KORTestReadFile(stored), storedContent);
  EXPECT_EQ(fs::status(stored).permissions() & fs::perms::owner_write, fs::perms::none)
      << "the file of the user who stored it stays read-only";
  // Gives the part back, so that the next check out starts from an object nobody holds.
  undo();

  IVtRecordList list = designer.application.NewRecordList();
  ASSERT_EQ(list.AddHeader("FILE_NAME", 257, 1), 0);
  // Only the folder exists so far. The path in the list says where the CAD side holds the
  // document, and the check out puts the file there.
  ASSERT_EQ(list.SetValueAsString("FILE_NAME", 0, (fs::path(held) / "crank.KORPart").string().c_str()), 0);
  ASSERT_EQ(designer.cad.CheckOut(list), 0);
  EXPECT_EQ(directory(), held) << "where the CAD side holds it";
  EXPECT_TRUE(fs::exists(fs::path(held) / "crank.KORPart"));
  undo();

  // The designer was the last to work on it: the first user's check out goes into his own work folder.
  IVtGUIStore mine = c.application.GetGUIService(c.session).GetGUIStore();
  ASSERT_EQ(mine.MultipleCheckOut(Objects(), c.application.NewRecordList(), IVtRecordList(), false), 0);
  EXPECT_EQ(directory(), (fs::path(Folder()) / "work").string());
  EXPECT_EQ(fs::status(fs::path(held) / "crank.KORPart").permissions() & fs::perms::owner_write, fs::perms::none)
      << "the designer's copy is left as his undo left it";
}

// An operation on several objects is one transaction: another user checks out the second object while the
// CAD side is told what the operation will do, after every object was found allowed. The first object's
// check out, done already, goes with the refusal: no object changes, no file is put in place, and the PDM's
// window says why.
TEST_F(LifeCycleFixture, AMultipleCheckOutRefusedForOneObjectChangesNoneOfThem) {
  namespace fs = std::filesystem;
  KORPdmSession& admin = KORPdmRunningClient()->Session(0);
  KORPdmRecord record;
  ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("piston.KORPart", "piston"))).IsOk());
  KORPdmObjectRef piston;
  ASSERT_TRUE(admin.ObjectStore().CreateObject(C::Part, record, piston).IsOk());
  // The piston is checked in like the crank, so both may be checked out when the operation begins.
  ASSERT_TRUE(admin.LifeCycle().CheckIn(piston).IsOk());
  ASSERT_TRUE(admin.Database().AddUser("other", "pw3", false, KORPdmHashStrength::Minimum).IsOk());
  // A client of its own on the same folder, so the other user's check out comes from outside the
  // client that runs the operation. The session below is a reference into it, so this pointer must
  // outlive its use.
  std::unique_ptr<KORPdmClient> otherClient;
  ASSERT_TRUE(KORPdmClient::Start(Folder(), otherClient).IsOk());
  KORPdmSession& other = otherClient->CreateSession();
  ASSERT_TRUE(other.OpenDatabaseConnection("VANTOREL", KORTestPdmInstallation::kConnectionPassword).IsOk());
  ASSERT_TRUE(other.UserLogin("other", "pw3").IsOk());
  const std::string theirs = (fs::path(Folder()) / "other-work").string();
  bool taken = false;
  // The hook holds locals by reference while the sink lives until TearDown, so no operation may
  // run on it after the test body has ended.
  sink->beforeRun = [&] {
    // Should the event come again, the piston is no longer checked in and a second check out of it
    // would fail the expectation below.
    if (taken) return;
    taken = true;
    EXPECT_TRUE(other.LifeCycle().CheckOut(piston, theirs).IsOk());
  };

  IVtGUIStore store = c.application.GetGUIService(c.session).GetGUIStore();
  IVtObjects both = Objects();
  // The piston is added after the crank, so there is a finished check out to take back when the
  // refusal comes. In the other order nothing would have been done yet.
  both.Add(c.session.GetObjectStore().RetrieveObject(piston.classId, piston.objectId));
  IVtRecordList results = c.application.NewRecordList();
  KORUIJournal::Instance().QueueAnswer("VantorelLifeCycle", KORUIAnswer::Button(KORUIButtonOK));
  EXPECT_NE(store.MultipleCheckOut(both, Parameters(), results, true), 0);
  EXPECT_EQ(State(), 1) << "the crank's check out went with the piston's refusal";
  EXPECT_FALSE(fs::exists(fs::path(target) / "crank.KORPart"));
  // The staged name is looked for too, so a file that was prepared but never put in place would be
  // noticed.
  EXPECT_FALSE(fs::exists(fs::path(target) / "crank.KORPart.staged"));
  for (long row = 0; row < 2; ++row) {
    // Starts at 0, the success value, so a row that was never written fails the check below.
    long status = 0;
    EXPECT_EQ(results.GetValueAsInteger("STATUS", row, status), 0);
    EXPECT_NE(status, 0) << "row " << row << ": neither object was checked out";
  }
  const auto told = KORUIJournal::Instance().EntriesFor("VantorelMessage");
  ASSERT_FALSE(told.empty());
  EXPECT_NE(told.back().text.find("checked out by other"), std::string::npos) << told.back().text;
  EXPECT_NE(told.back().text.find("none of the 2 objects of the operation was changed"), std::string::npos)
      << told.back().text;
  KORPdmObjectInfo info;
  ASSERT_TRUE(admin.ObjectStore().RetrieveObject(piston, info).IsOk());
  // Taking back the operation leaves the other user's own check out of the piston standing.
  EXPECT_EQ(info.checkedOutBy, "other");
}
