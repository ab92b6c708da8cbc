// What an advised sink hears of an operation started in the PDM's own window and of a copy through the
// session utility: the order of the events, the lists they carry, and a refusal at any of them changing
// nothing.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "KORPdmAutomationFixture.h"
#include "KORTestLabel.h"
#include "WinConnectionPoint.h"

namespace {

namespace C = KORPdmDefaultClass;
namespace fs = std::filesystem;

// Runs PDM operations and checks which events reach a sink advised on the application's connection
// point, in which order and with which lists. EventsFixture creates one part in the work folder
// and only then advises the sink; a test brings the part into the state it needs through Core(),
// which raises no events, and starts the operation in the window, through the CAD interface or
// through the session utility. The sink's `heard` grows until a test clears it, while its lists
// are replaced by each event that carries them. Results are read back through Core() and from the
// disk.
std::string Utf8(const KORUnicodeString& text) { return text.ToUTF8(); }

// A column that cannot be read fails the test under its name, and the function goes on with empty
// text. EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
std::string Text(const IVtRecordList& list, const char* column, long row) {
  KORUnicodeString value;
  EXPECT_EQ(list.GetValueAsString(column, row, value), 0) << column;
  return Utf8(value);
}
long Number(const IVtRecordList& list, const char* column, long row) {
  // Starts at -1 so that a failed read is not mistaken for 0, a value several tests expect.
  long value = -1;
  EXPECT_EQ(list.GetValueAsInteger(column, row, value), 0) << column;
  return value;
}

// Read in binary, so no line ending is translated. A file that cannot be opened gives empty text,
// just as an empty file does.
std::string Content(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Looks at the owner's write permission alone, the bit the copy test sets and clears.
bool Writable(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) != fs::perms::none;
}

// Keeps what it hears, and refuses one event when told: by answering 1, or by failing.
class RecordingSink final : public KORDispatchObject {
 public:
  RecordingSink() : KORDispatchObject(u"RecordingSink") {
    AddMethod(u"CheckLocking", KORVtDispId::CADEvents::CheckLocking, 2, 2, [this](const KORDispatchArgs& args) {
      // The list is kept before Heard runs, because Heard may throw; a refused event therefore
      // still leaves its lists behind for the test. The other handlers follow the same order.
      files = IVtRecordList(args.Dispatch(1));
      return Heard("CheckLocking");
    });
    AddMethod(u"OnStartLifeCycleOperation", KORVtDispId::CADEvents::OnStartLifeCycleOperation, 3, 3,
              [this](const KORDispatchArgs&) { return Heard("OnStart"); });
    AddMethod(u"BeforeRun", KORVtDispId::CADEvents::BeforeRun, 3, 3, [this](const KORDispatchArgs& args) {
      // Two lists come with this event: the objects as they are before the operation, and the
      // tasks, which say what becomes of their files.
      objects = IVtRecordList(args.Dispatch(1));
      tasks = IVtRecordList(args.Dispatch(2));
      return Heard("BeforeRun");
    });
    AddMethod(u"OnFinishLifeCycleOperation", KORVtDispId::CADEvents::OnFinishLifeCycleOperation, 2, 2,
              [this](const KORDispatchArgs& args) {
                IVtFinishedOperation finished(args.Dispatch(1));
                // Read out during the event, so the tests need no access to the finished operation
                // afterwards.
                completed = finished.GetCompleted();
                finishedName = Utf8(finished.GetName());
                return Heard("OnFinish");
              });
  }
  std::vector<std::string> heard;
  IVtRecordList files, objects, tasks;
  bool completed = false;
  std::string finishedName;
  // Holds the short name given to Heard, such as "OnStart", not the full method name. Left empty
  // it matches no event, and nothing is refused.
  std::string refuseAt;
  bool refuseByFailing = false;

 private:
  // Records the event before deciding, so a refused one appears in `heard` too. With refuseAt
  // "BeforeRun", a check in gets an empty answer to CheckLocking and OnStart, then 1 or an
  // exception at BeforeRun, and OnFinish is recorded after it.
  KORVariant Heard(const char* event) {
    heard.push_back(event);
    if (refuseAt != event) return KORVariant();
    if (refuseByFailing) throw KORAutomationError(E_FAIL, u"the CAD side cannot take part");
    return KORVariant(LONG(1));
  }
};

class EventsFixture : public KORPdmAutomationTest {
 protected:
  // The base class comes first and LoggedIn second, because Core() takes the client's session 0.
  // The sink is advised after the part exists, so it does not hear the creation. A fatal failure
  // here skips the test body, but TearDown still runs.
  void SetUp() override {
    KORPdmAutomationTest::SetUp();
    c = LoggedIn();
    work = (fs::path(Folder()) / "work").string();
    part = Create(WorkFile("crank.KORPart", "crank"));
    KORComPtr<IConnectionPointContainer> container =
        KORComPtr<IConnectionPointContainer>::Query(c.application.Get(), IID_IConnectionPointContainer);
    ASSERT_EQ(container->FindConnectionPoint(DIID_IVtCADEvents, point.Out()), S_OK);
    sink = KORMakeComObject<RecordingSink>();
    ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);
    // Only the path is prepared, the folder is not created: several tests depend on there being no
    // file in it yet.
    target = (fs::path(Folder()) / "elsewhere").string();
  }
  void TearDown() override {
    // The point is null if SetUp stopped before finding it. The sink is disconnected first, then
    // it and the wrappers are let go before the base class tears down its own part.
    if (point) point->Unadvise(cookie);
    point.Reset();
    sink.Reset();
    c = Connection();
    KORPdmAutomationTest::TearDown();
  }

  // The PDM's own session beneath the automation layer, used to prepare and check states without
  // going through the wrappers under test.
  static KORPdmSession& Core() { return KORPdmRunningClient()->Session(0); }
  // Records the path of a file that the caller has already written; the part is new and not yet
  // checked in.
  static KORPdmObjectRef Create(const std::string& path) {
    KORPdmRecord record;
    EXPECT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(path)).IsOk());
    KORPdmObjectRef ref;
    EXPECT_TRUE(Core().ObjectStore().CreateObject(C::Part, record, ref).IsOk());
    return ref;
  }
  // Returns a fresh copy on each call, so one taken before an operation can be compared with one
  // taken after it.
  static KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(Core().ObjectStore().RetrieveObject(ref, info).IsOk());
    return info;
  }
  short OperationId(const char* name) const { return c.session.GetMetaInfo().GetVtOperationByName(name).GetId(); }

  // The operation as a user starts it in the PDM's window, on one object handed as it is.
  short RunInWindow(const char* operation, const std::string& folder = {}) {
    IVtLifeCycleView view = c.application.GetGUIService(c.session).NewLifeCycleView();
    if (!folder.empty()) {
      IVtRecordList parameters = view.GetParameters();
      EXPECT_EQ(parameters.AddHeader("DIRECTORY", 257, 1), 0);
      // The folder is handed over with a trailing slash, while the events are expected to name it
      // without: ".../elsewhere/" goes in and ".../elsewhere" comes back in the tasks.
      EXPECT_EQ(parameters.SetValueAsString("DIRECTORY", 0, (folder + "/").c_str()), 0);
    }
    IVtObject object = c.session.GetObjectStore().RetrieveObject(part.classId, part.objectId);
    KORDispatchDriver(view.Object()).PutProperty(KORVtDispId::LifeCycleView::Objects, object.AsArgument());
    view.SetOperation(c.session.GetMetaInfo().GetVtOperationByName(operation));
    return view.Run();
  }
  IVtSessionUtil Util() const {
    KORDispatchDriver services(c.session.GetService("VtUtil"));
    return IVtSessionUtil(services.DetachDispatch());
  }
  // The copy of the objects' files into the folder, as the CAD side asks for it.
  short Copy(const std::vector<KORPdmObjectRef>& refs, const std::string& folder) {
    IVtRecordList list = c.application.NewRecordList();
    EXPECT_EQ(list.AddHeader("CLASS_ID", 2, 2), 0);
    EXPECT_EQ(list.AddHeader("OBJECT_ID", 4, 3), 0);
    for (size_t i = 0; i < refs.size(); ++i) {
      EXPECT_EQ(list.SetValueAsSmallInt("CLASS_ID", long(i), refs[i].classId), 0);
      EXPECT_EQ(list.SetValueAsInteger("OBJECT_ID", long(i), refs[i].objectId), 0);
    }
    return Util().ExecuteOperationOnObjectTree("CopyFile", list, folder.c_str());
  }
  // Counts the message windows the PDM has shown; 0 means that the operation reported nothing to
  // the user.
  size_t Refusals() const { return KORUIJournal::Instance().EntriesFor("VantorelMessage").size(); }

  Connection c;
  std::string work, target;
  KORPdmObjectRef part;
  KORComPtr<IConnectionPoint> point;
  KORComPtr<RecordingSink> sink;
  DWORD cookie = 0;
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(EventsFixture, ACheckInInTheWindowTellsTheCadSideWhichFilesAndWhatBecomesOfThem) {
  ASSERT_EQ(RunInWindow("CHECKIN"), 0);
  EXPECT_EQ(Info(part).state, KORPdmState::CheckedIn);
  EXPECT_EQ(sink->heard, (Events{"CheckLocking", "OnStart", "BeforeRun", "OnFinish"}));
  EXPECT_TRUE(sink->completed);
  EXPECT_EQ(sink->finishedName, "CHECKIN");

  ASSERT_EQ(sink->files.GetRecordCount(), 1);
  EXPECT_EQ(Number(sink->files, "CLASS_ID", 0), part.classId);
  EXPECT_EQ(Number(sink->files, "OBJECT_ID", 0), part.objectId);
  EXPECT_EQ(Text(sink->files, "FILE_NAME", 0), "crank.KORPart");
  EXPECT_EQ(Text(sink->files, "DIRECTORY", 0), work);
  // This cell holds a list of its own, naming the operation planned for the object. It is checked
  // to be bound before any row is read.
  IVtRecordList operations(sink->files.GetValueAsObject("SERV", 0));
  ASSERT_TRUE(operations.IsBound());
  ASSERT_EQ(operations.GetRecordCount(), 1);
  EXPECT_EQ(Number(operations, "OBJECT_ID", 0), part.objectId);
  EXPECT_EQ(Number(operations, "OPERATION_ID", 0), OperationId("CHECKIN"));

  // The objects as they were before: new, in the work folder.
  ASSERT_EQ(sink->objects.GetRecordCount(), 1);
  EXPECT_EQ(Number(sink->objects, "STATE", 0), KORPdmState::New);
  EXPECT_EQ(Number(sink->objects, "OPERATION_ID", 0), OperationId("CHECKIN"));
  EXPECT_EQ(Text(sink->objects, "DIRECTORY", 0), work);
  EXPECT_EQ(Text(sink->objects, "CAD_REF_FILE_NAME", 0), "crank.KORPart");
  ASSERT_EQ(sink->tasks.GetRecordCount(), 1);
  EXPECT_EQ(Text(sink->tasks, "FILE_NAME", 0), "crank.KORPart");
  EXPECT_EQ(Text(sink->tasks, "DIRECTORY", 0), work);
  EXPECT_EQ(Text(sink->tasks, "CAD_REF_DIRECTORY", 0), work);
  EXPECT_EQ(Text(sink->tasks, "REVISION", 0), "A");
  // A file that stays in place has 0 here. Further down, 1 is expected where the target folder has
  // no such file, 2 where a read-only copy is replaced, and 3 where a changed writable file stands
  // in the way.
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 0), 0);
  EXPECT_EQ(Number(sink->tasks, "RQX_KEEP_CHECKEDOUT", 0), 0);
  EXPECT_EQ(Number(sink->tasks, "RQX_KEEP_LOCAL_COPY", 0), 1);
  EXPECT_EQ(Number(sink->tasks, "CHECKININ_MODE", 0), 1);
  EXPECT_EQ(Refusals(), 0u);
}

TEST_F(EventsFixture, AReleaseCarriesWhoReleasesAndWhenAndTheVaultFile) {
  ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
  // Taken after the check in, because from then on the part's directory and file name are those of
  // the vault, which the objects list has to repeat.
  const KORPdmObjectInfo before = Info(part);
  const auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  ASSERT_EQ(RunInWindow("APPROVE"), 0);
  EXPECT_EQ(Info(part).state, KORPdmState::Released);
  EXPECT_EQ(sink->heard, (Events{"CheckLocking", "OnStart", "BeforeRun", "OnFinish"}));
  EXPECT_EQ(Text(sink->files, "DIRECTORY", 0), work) << "CheckLocking names the file where the user works on it";

  EXPECT_EQ(Number(sink->objects, "STATE", 0), KORPdmState::CheckedIn);
  EXPECT_EQ(Text(sink->objects, "RQX_APPROVED_BY", 0), "admin");
  // The date is in whole seconds since the epoch and may lie a minute off the clock read before
  // the operation: with 1000 as the clock, 940 to 1060 pass.
  EXPECT_NEAR(double(Number(sink->objects, "APPROVAL_DATE", 0)), double(now), 60.0);
  // A checked-in object names its vault file.
  EXPECT_EQ(Text(sink->objects, "DIRECTORY", 0), before.directory);
  EXPECT_EQ(Text(sink->objects, "FILE_NAME", 0), before.fileName);
  EXPECT_EQ(Number(sink->objects, "VAULT_OBJECT_ID", 0), 1);
  EXPECT_EQ(Text(sink->objects, "CAD_REF_DIRECTORY", 0), work);
  EXPECT_EQ(Text(sink->tasks, "DIRECTORY", 0), work);
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 0), 0);
}

TEST_F(EventsFixture, ACheckOutSaysWhereTheFileGoesAndWhatIsThere) {
  ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
  // Into its own folder: the read-only copy the check in left is replaced.
  ASSERT_EQ(RunInWindow("CHECKOUT"), 0);
  EXPECT_EQ(sink->heard, (Events{"OnStart", "BeforeRun", "OnFinish"})) << "CheckLocking is for check in and release";
  EXPECT_EQ(Text(sink->tasks, "DIRECTORY", 0), work);
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 0), 2);
  EXPECT_EQ(Info(part).state, KORPdmState::CheckedOut);

  // Into another folder where there is no file yet.
  ASSERT_TRUE(Core().LifeCycle().UndoCheckOut(part).IsOk());
  sink->heard.clear();
  ASSERT_EQ(RunInWindow("CHECKOUT", target), 0);
  EXPECT_EQ(Text(sink->tasks, "DIRECTORY", 0), target);
  // DIRECTORY says where the file is going, CAD_REF_DIRECTORY where the CAD side has known it so
  // far, so the two differ only when another folder is given.
  EXPECT_EQ(Text(sink->tasks, "CAD_REF_DIRECTORY", 0), work);
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 0), 1);
  EXPECT_EQ(Number(sink->objects, "STATE", 0), KORPdmState::CheckedIn);
  EXPECT_TRUE(fs::exists(fs::path(target) / "crank.KORPart"));
}

TEST_F(EventsFixture, ANewReleaseNamesTheRevisionItMakes) {
  // A new release starts from a released part, and a part has to be checked in before it can be
  // approved, hence both steps in this order.
  ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
  ASSERT_TRUE(Core().LifeCycle().Approve(part).IsOk());
  ASSERT_EQ(RunInWindow("NEWRELEASE", target), 0);
  EXPECT_EQ(sink->heard, (Events{"OnStart", "BeforeRun", "OnFinish"}));
  EXPECT_EQ(Text(sink->objects, "REVISION", 0), "A");
  EXPECT_EQ(Number(sink->objects, "STATE", 0), KORPdmState::Released);
  // The objects list still describes revision A, while the tasks already name the B that is about
  // to be made.
  EXPECT_EQ(Text(sink->tasks, "REVISION", 0), "B");
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 0), 1);
  EXPECT_EQ(Number(sink->tasks, "OPERATION_ID", 0), OperationId("NEWRELEASE"));
  KORPdmObjectRef latest;
  // `part` keeps referring to revision A; the new revision is an object of its own and has to be
  // looked up.
  ASSERT_TRUE(Core().ObjectStore().LastRevision(part, latest));
  EXPECT_EQ(Info(latest).revision, "B");
}

// A copy over the read-only copy an earlier one left replaces it.
TEST_F(EventsFixture, ACopyReplacesTheReadOnlyCopyAnEarlierOneLeft) {
  ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
  ASSERT_EQ(Copy({part}, target), 0);
  const std::string copied = (fs::path(target) / "crank.KORPart").string();
  // The copy is read-only, so it must be made writable before it can be rewritten, otherwise the
  // old content would stay and the last check would prove nothing. Afterwards the permission is
  // removed again, which makes it look like an outdated copy.
  fs::permissions(copied, fs::perms::owner_write, fs::perm_options::add);
  std::ofstream(copied, std::ios::binary | std::ios::trunc) << "an older crank";
  fs::permissions(copied, fs::perms::owner_write, fs::perm_options::remove);
  sink->heard.clear();

  ASSERT_EQ(Copy({part}, target), 0);
  // A copy raises neither CheckLocking nor OnStart, only these two.
  EXPECT_EQ(sink->heard, (Events{"BeforeRun", "OnFinish"}));
  EXPECT_EQ(sink->finishedName, "CopyFile");
  EXPECT_TRUE(sink->completed);
  EXPECT_EQ(Number(sink->tasks, "OPERATION_ID", 0), OperationId("CopyFile"));
  EXPECT_EQ(Number(sink->objects, "OPERATION_ID", 0), OperationId("CopyFile"));
  EXPECT_EQ(Text(sink->tasks, "DIRECTORY", 0), target);
  EXPECT_EQ(Text(sink->tasks, "CAD_REF_DIRECTORY", 0), work);
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 0), 2);
  EXPECT_EQ(Content(copied), "crank");
}

// Next to a writable file that differs from the vault's, which is someone's work, a copy keeps that file and
// copies nothing; the CAD side hears that it did not go through.
TEST_F(EventsFixture, ACopyKeepsAChangedFileAndCopiesNothing) {
  const KORPdmObjectRef other = Create(WorkFile("rod.KORPart", "rod"));
  ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
  ASSERT_TRUE(Core().LifeCycle().CheckIn(other).IsOk());
  // An output stream creates a file but no folder, so the folder has to exist before the changed
  // file is written.
  fs::create_directories(target);
  const std::string changed = (fs::path(target) / "rod.KORPart").string();
  std::ofstream(changed, std::ios::binary | std::ios::trunc) << "rod, changed by hand";

  EXPECT_NE(Copy({part, other}, target), 0);
  EXPECT_EQ(sink->heard, (Events{"BeforeRun", "OnFinish"}));
  EXPECT_FALSE(sink->completed);
  ASSERT_EQ(sink->tasks.GetRecordCount(), 2);
  // Row 0 is the crank, for which the folder is free, and row 1 the rod, whose place is taken by
  // the changed file.
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 0), 1);
  EXPECT_EQ(Number(sink->tasks, "NM_FILE_OPER_STATUS", 1), 3);
  EXPECT_EQ(Number(sink->tasks, "FIlE_OVERWRITE", 1), 2);
  EXPECT_EQ(Content(changed), "rod, changed by hand");
  EXPECT_TRUE(Writable(changed));
  // The crank alone could have been copied, but one file in conflict holds back the whole request.
  EXPECT_FALSE(fs::exists(fs::path(target) / "crank.KORPart"));
}

namespace {

// One event refused in one operation. `heard` lists what the sink must have recorded, including
// the refused event itself and the closing OnFinish.
struct Refusal {
  const char* name;
  const char* operation;  // "CopyFile" for a copy through the session utility
  const char* event;
  bool byFailing;
  Events heard;
};

// EventsFixture already derives from the test base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class RefusalTest : public EventsFixture, public ::testing::WithParamInterface<Refusal> {};

}  // namespace

// A sink refusing an event stops the operation before anything changes; the window says why and the CAD side
// hears the end, not completed.
TEST_P(RefusalTest, ChangesNothing) {
  const Refusal& refusal = GetParam();
  const std::string operation = refusal.operation;
  // Brings the part to where the operation starts: new for CHECKIN, released for NEWRELEASE,
  // checked in for the others. The refusal is set only afterwards.
  if (operation != "CHECKIN") {
    ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
  }
  if (operation == "NEWRELEASE") {
    ASSERT_TRUE(Core().LifeCycle().Approve(part).IsOk());
  }
  const KORPdmObjectInfo before = Info(part);
  sink->refuseAt = refusal.event;
  sink->refuseByFailing = refusal.byFailing;

  if (operation == "CopyFile") {
    EXPECT_NE(Copy({part}, target), 0);
  } else {
    EXPECT_NE(RunInWindow(refusal.operation, target), 0);
    // Fatal, because the first message is read next. The event's short name is enough for the
    // search, as "OnStart" is also found within "OnStartLifeCycleOperation".
    ASSERT_EQ(Refusals(), 1u);
    EXPECT_NE(KORUIJournal::Instance().EntriesFor("VantorelMessage").front().text.find(refusal.event), std::string::npos);
  }
  EXPECT_EQ(sink->heard, refusal.heard);
  EXPECT_FALSE(sink->completed);
  const KORPdmObjectInfo after = Info(part);
  EXPECT_EQ(after.state, before.state);
  EXPECT_EQ(after.directory, before.directory);
  EXPECT_EQ(after.fileVersion, before.fileVersion);
  KORPdmObjectRef latest;
  ASSERT_TRUE(Core().ObjectStore().LastRevision(part, latest));
  // The part is still its own latest revision, so a refused NEWRELEASE has not left a B behind.
  EXPECT_EQ(latest, part);
  EXPECT_FALSE(fs::exists(fs::path(target) / "crank.KORPart"));
}

// In each row the event before OnFinish is the refused one, and whatever would have followed it is
// missing: a check in refused at OnStart never reaches BeforeRun.
INSTANTIATE_TEST_SUITE_P(
    Events, RefusalTest,
    ::testing::Values(
        Refusal{"CheckInAtCheckLocking", "CHECKIN", "CheckLocking", false, {"CheckLocking", "OnFinish"}},
        Refusal{"CheckInAtCheckLockingByFailing", "CHECKIN", "CheckLocking", true, {"CheckLocking", "OnFinish"}},
        Refusal{"CheckInAtOnStart", "CHECKIN", "OnStart", false, {"CheckLocking", "OnStart", "OnFinish"}},
        Refusal{"CheckInAtBeforeRun", "CHECKIN", "BeforeRun", false, {"CheckLocking", "OnStart", "BeforeRun", "OnFinish"}},
        Refusal{"ReleaseAtBeforeRunByFailing", "APPROVE", "BeforeRun", true,
                {"CheckLocking", "OnStart", "BeforeRun", "OnFinish"}},
        Refusal{"CheckOutAtOnStart", "CHECKOUT", "OnStart", false, {"OnStart", "OnFinish"}},
        Refusal{"CheckOutAtBeforeRun", "CHECKOUT", "BeforeRun", false, {"OnStart", "BeforeRun", "OnFinish"}},
        Refusal{"NewReleaseAtBeforeRun", "NEWRELEASE", "BeforeRun", true, {"OnStart", "BeforeRun", "OnFinish"}},
        Refusal{"CopyAtBeforeRun", "CopyFile", "BeforeRun", false, {"BeforeRun", "OnFinish"}}),
    KORTestCaseName());

namespace {

// An operation and the events expected of it. Two suites share the type with different
// expectations, as the tree operation raises fewer events.
struct ThroughCad {
  const char* name;
  const char* operation;
  Events heard;
};

class ThroughCadTest : public EventsFixture, public ::testing::WithParamInterface<ThroughCad> {};

}  // namespace

// The CAD-integration object's operations, run through the PDM's dialog, tell the CAD side what an operation in
// the PDM's own window tells it, in the same order.
TEST_P(ThroughCadTest, RaisesTheEventsOfTheWindow) {
  const ThroughCad& through = GetParam();
  const std::string operation = through.operation;
  if (operation != "CHECKIN") {
    ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
  }
  if (operation == "NEWRELEASE") {
    ASSERT_TRUE(Core().LifeCycle().Approve(part).IsOk());
  }
  IVtRecordList list = c.application.NewRecordList();
  ASSERT_EQ(list.AddHeader("FILE_NAME", 257, 1), 0);
  // The object is named by the full path of its file in the work folder, without class or object
  // identifier, so the PDM has to find the part from the file.
  ASSERT_EQ(list.SetValueAsString("FILE_NAME", 0, (fs::path(work) / "crank.KORPart").string().c_str()), 0);
  // Stays -1 if no branch matches, so an operation added to the suite without a call here fails
  // instead of passing unnoticed.
  short status = -1;
  if (operation == "CHECKIN") status = c.cad.CheckIn(list);
  if (operation == "APPROVE") status = c.cad.Approve(list);
  if (operation == "CHECKOUT") status = c.cad.CheckOut(list);
  if (operation == "NEWRELEASE") status = c.cad.NewRelease(list);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(sink->heard, through.heard);
  EXPECT_TRUE(sink->completed);
  EXPECT_EQ(sink->finishedName, operation);
  ASSERT_EQ(sink->tasks.GetRecordCount(), 1);
  EXPECT_EQ(Number(sink->tasks, "OPERATION_ID", 0), OperationId(through.operation));
  EXPECT_EQ(Refusals(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ThroughCadTest,
    ::testing::Values(ThroughCad{"CheckIn", "CHECKIN", {"CheckLocking", "OnStart", "BeforeRun", "OnFinish"}},
                      ThroughCad{"Release", "APPROVE", {"CheckLocking", "OnStart", "BeforeRun", "OnFinish"}},
                      ThroughCad{"CheckOut", "CHECKOUT", {"OnStart", "BeforeRun", "OnFinish"}},
                      ThroughCad{"NewRelease", "NEWRELEASE", {"OnStart", "BeforeRun", "OnFinish"}}),
    KORTestCaseName());

namespace {
// Runs each operation through the session utility on the part itself, taking the object and the
// operation as wrappers instead of a list and a name as Copy does.
class ThroughTreeTest : public EventsFixture, public ::testing::WithParamInterface<ThroughCad> {
 protected:
  // Same starting states as in the suites above: CHECKIN needs the part new, NEWRELEASE needs it
  // released, the rest need it checked in.
  void Prepare(const std::string& operation) {
    if (operation != "CHECKIN") {
      ASSERT_TRUE(Core().LifeCycle().CheckIn(part).IsOk());
    }
    if (operation == "NEWRELEASE") {
      ASSERT_TRUE(Core().LifeCycle().Approve(part).IsOk());
    }
  }
  short RunOnTree(const char* operation) {
    IVtObject object = c.session.GetObjectStore().RetrieveObject(part.classId, part.objectId);
    // The two lists are default-constructed and carry no rows or parameters, so the operation gets
    // only the object and what it is to do.
    return Util().ExecuteOperationOnObjectTree(object, c.session.GetMetaInfo().GetVtOperationByName(operation), true,
                                               IVtRecordList(), IVtRecordList());
  }
};
}  // namespace

// The session utility's operation on an object tree has no dialog, but the CAD side hears it run as it hears an
// operation of the PDM's window: it learns there which files the operation takes and what becomes of them.
TEST_P(ThroughTreeTest, RaisesBeforeRunWithoutDialog) {
  const ThroughCad& through = GetParam();
  Prepare(through.operation);
  ASSERT_EQ(RunOnTree(through.operation), 0);
  EXPECT_EQ(sink->heard, through.heard);
  EXPECT_TRUE(sink->completed);
  ASSERT_EQ(sink->tasks.GetRecordCount(), 1);
  EXPECT_EQ(Number(sink->tasks, "OPERATION_ID", 0), OperationId(through.operation));
  EXPECT_EQ(Refusals(), 0u);
}

// Refused by the CAD side at BeforeRun, the operation changes nothing, and, without dialog, shows nothing.
TEST_P(ThroughTreeTest, ARefusalAtBeforeRunChangesNothingAndShowsNothing) {
  const ThroughCad& through = GetParam();
  Prepare(through.operation);
  const KORPdmObjectInfo before = Info(part);
  sink->refuseAt = "BeforeRun";
  EXPECT_NE(RunOnTree(through.operation), 0);
  EXPECT_EQ(Info(part).state, before.state);
  // Unlike an operation started in the window, which shows one message for a refusal, the caller
  // learns of it from the status alone.
  EXPECT_EQ(Refusals(), 0u);
}

// CheckLocking is absent even for CHECKIN and APPROVE, where the window and the CAD interface do
// raise it, so a sink cannot count on it for tree operations.
INSTANTIATE_TEST_SUITE_P(
    Events, ThroughTreeTest,
    ::testing::Values(ThroughCad{"CheckIn", "CHECKIN", {"OnStart", "BeforeRun", "OnFinish"}},
                      ThroughCad{"Release", "APPROVE", {"OnStart", "BeforeRun", "OnFinish"}},
                      ThroughCad{"CheckOut", "CHECKOUT", {"OnStart", "BeforeRun", "OnFinish"}},
                      ThroughCad{"NewRelease", "NEWRELEASE", {"OnStart", "BeforeRun", "OnFinish"}}),
    KORTestCaseName());
