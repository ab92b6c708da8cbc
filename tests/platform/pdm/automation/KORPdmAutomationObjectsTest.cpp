// Documents found through the CAD interface, record lists, meta information, configuration, the session
// utility and the CAD events heard by an advised sink.
#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>

#include "KORFileBatch.h"
#include "KORPdmAutomationFixture.h"
#include "KORTestFiles.h"
#include "WinConnectionPoint.h"

namespace {

namespace C = KORPdmDefaultClass;

// Stores the part through the core's first session and not through the automation objects, so a
// test must have logged in before it calls this. A failure is recorded but does not stop the test,
// which then goes on with whatever reference came back.
KORPdmObjectRef CreatePart(const std::string& path) {
  KORPdmRecord record;
  EXPECT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(path)).IsOk());
  KORPdmObjectRef ref;
  auto status = KORPdmRunningClient()->Session(0).ObjectStore().CreateObject(C::Part, record, ref);
  EXPECT_TRUE(status.IsOk()) << status.Message();
  return ref;
}

// An events sink that keeps what it hears: the event and the arguments' kinds.
class Sink final : public KORDispatchObject {
 public:
  Sink() : KORDispatchObject(u"TestSink") {
    AddMethod(u"BeforeRun", KORVtDispId::CADEvents::BeforeRun, 3, 3, [this](const KORDispatchArgs& args) {
      heard.push_back("BeforeRun");
      // Counts only the arguments that arrive as objects. After a single event a total of 3
      // therefore means that all three were objects.
      for (std::size_t i = 0; i < args.size(); ++i) objects += args[i].Type() == VT_DISPATCH ? 1 : 0;
      // The list is kept beyond the event so that the test can read the tasks once the operation
      // has returned.
      tasks = IVtRecordList(args.Dispatch(2));
      return KORVariant();
    });
  }
  std::vector<std::string> heard;
  int objects = 0;
  IVtRecordList tasks;
};

}  // namespace

TEST_F(KORPdmAutomationTest, FindObjectFillsTheRowOfTheDocumentFound) {
  Connection c = LoggedIn();
  const std::string path = WorkFile("bracket.KORPart", "part");
  const KORPdmObjectRef ref = CreatePart(path);
  IVtRecordList list = c.application.NewRecordList();
  ASSERT_EQ(list.AddHeader("FILE_NAME", 257, 1), 0);
  // The part was created with its full path, but the search gives only the bare file name.
  ASSERT_EQ(list.SetValueAsString("FILE_NAME", 0, "bracket.KORPart"), 0);
  ASSERT_EQ(c.cad.FindObject(list), 0);
  // Each variable starts at a value the test does not expect, -1 for the state because 0 is the
  // right answer, so a getter that wrote nothing would be noticed.
  long state = -1, objectId = 0, classId = 0, stg = 0;
  // The test added only the FILE_NAME column. STATE, REVISION_STG, OBJECT_ID and CLASS_ID are
  // there because FindObject added them to the row it was given.
  EXPECT_EQ(list.GetValueAsInteger("STATE", 0, state), 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(list.GetValueAsInteger("REVISION_STG", 0, stg), 0);
  EXPECT_EQ(stg, 1);
  EXPECT_EQ(list.GetValueAsInteger("OBJECT_ID", 0, objectId), 0);
  EXPECT_EQ(objectId, ref.objectId);
  EXPECT_EQ(list.GetValueAsInteger("CLASS_ID", 0, classId), 0);
  EXPECT_EQ(classId, ref.classId);
  long foundObject = 0;
  short foundClass = 0;
  // The second form answers the same document through its two out parameters, so the caller need
  // not read the list.
  EXPECT_EQ(c.cad.FindObject(list, foundObject, foundClass), 0);
  EXPECT_EQ(foundObject, ref.objectId);
  EXPECT_EQ(foundClass, ref.classId);
  EXPECT_EQ(c.cad.GetObjectState(list), 0);
  // Here 0 means allowed. A document just created can be checked in, but there is nothing to check
  // out yet.
  EXPECT_EQ(c.cad.IsOperationAllowed(ref.classId, ref.objectId, "CHECKIN"), 0);
  EXPECT_NE(c.cad.IsOperationAllowed(ref.classId, ref.objectId, "CHECKOUT"), 0);

  IVtRecordList missing = c.application.NewRecordList();
  ASSERT_NE(missing.SetValueAsString("FILE_NAME", 0, "nowhere.KORPart"), 0);  // no such column yet
  ASSERT_EQ(missing.AddHeader("FILE_NAME", 257, 1), 0);
  ASSERT_EQ(missing.SetValueAsString("FILE_NAME", 0, "nowhere.KORPart"), 0);
  // The answer 10 means that no document was found, which is told apart from 0 for success. The
  // out parameters still hold the bracket's numbers from the call above.
  EXPECT_EQ(c.cad.FindObject(missing, foundObject, foundClass), 10);
  EXPECT_EQ(foundObject, ref.objectId);  // untouched when nothing is found
  EXPECT_EQ(c.cad.GetObjectState(missing), -1);
}

TEST_F(KORPdmAutomationTest, RecordListsKeepTypedColumnsAndRowsFromZero) {
  // No login is made here: record lists work with the application object alone.
  IVtApplication application = Application();
  IVtRecordList list = application.NewRecordList();
  // A refused header must leave no half-made column behind, which the count of 0 on the next line
  // checks.
  EXPECT_NE(list.AddHeader("BAD", 4, 99), 0);  // no such type code
  EXPECT_EQ(list.GetHeaderCount(), 0);
  // The arguments are the name, the size and the type code, as the getters below read them back:
  // NAME has the size 80 and COUNT the type 3.
  ASSERT_EQ(list.AddHeader("NAME", 80, 1), 0);
  ASSERT_EQ(list.AddHeader("COUNT", 4, 3), 0);
  ASSERT_EQ(list.AddHeader("DONE", 2, 15), 0);
  EXPECT_EQ(list.GetHeaderType(1), 3);
  EXPECT_EQ(list.GetHeaderSize(0), 80);
  EXPECT_EQ(Utf8(list.GetHeaderName(2)), "DONE");
  // A write at the record count appends; beyond it is refused.
  EXPECT_EQ(list.SetValueAsString("NAME", 0, "first"), 0);
  // Row 0 exists after the write above, so row 1 equals the record count and is appended, making
  // two. Row 5 would leave a gap and is refused.
  EXPECT_EQ(list.SetValueAsInteger("COUNT", 1, 7), 0);
  EXPECT_NE(list.SetValueAsInteger("COUNT", 5, 7), 0);
  // Text that is no number is refused by the integer column, and the row count stays as it was.
  EXPECT_NE(list.SetValueAsString("COUNT", 0, "not a number"), 0);
  // Row 1 exists already, so this fills another column of it and the count remains 2.
  EXPECT_EQ(list.SetValueAsBoolean("DONE", 1, true), 0);
  EXPECT_EQ(list.GetRecordCount(), 2);
  long count = 0;
  bool done = false;
  EXPECT_EQ(list.GetValueAsInteger("COUNT", 1, count), 0);
  EXPECT_EQ(count, 7);
  EXPECT_EQ(list.GetValueAsBoolean("DONE", 1, done), 0);
  EXPECT_TRUE(done);

  IVtRecord record = list.GetRecord(0);
  EXPECT_EQ(Utf8(record.GetValueAsString("NAME")), "first");
  IVtRecordList copy = application.NewRecordList();
  // The copy takes the columns and both rows of the list, Cat appends the same two again for 4,
  // and the single record taken from the other list makes 5.
  copy.CopyExternal(list);
  copy.Cat(list);
  EXPECT_EQ(copy.GetRecordCount(), 4);
  EXPECT_EQ(copy.CopyVtRecord(record), 0);
  EXPECT_EQ(copy.GetRecordCount(), 5);
  copy.CopyExternal(copy);  // onto itself: unchanged
  EXPECT_EQ(copy.GetRecordCount(), 5);
  const std::string dump = (std::filesystem::path(Folder()) / "temp" / "copy.txt").string();
  ASSERT_EQ(copy.PrintToFile("CheckLocking_OriginalFilesList", dump.c_str()), 0);
  const std::string text = KORTestReadFile(dump);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // dump opens with its title in brackets.
  EXPECT_EQ(text.rfind("[CheckLocking_OriginalFilesList]", 0), 0u);
  EXPECT_NE(text.find("first"), std::string::npos);
  // Clear removes the columns as well as the rows. The source list keeps its two rows, so the copy
  // shares no storage with it.
  copy.Clear();
  EXPECT_EQ(copy.GetHeaderCount(), 0);
  EXPECT_EQ(list.GetRecordCount(), 2);
}

TEST_F(KORPdmAutomationTest, MetaInformationAnswersClassesAndOperationsOfTheDatabase) {
  Connection c = LoggedIn();
  IVtMetaInfo meta = c.session.GetMetaInfo();
  IVtClass part = meta.GetVtClass(C::Part);
  ASSERT_TRUE(part);
  EXPECT_EQ(part.GetClassId(), C::Part);
  EXPECT_TRUE(part.AttributeExists("FILE_NAME"));
  EXPECT_FALSE(part.AttributeExists("NO_SUCH_ATTRIBUTE"));
  // The name and the table name are taken from the class itself and must both lead back to the
  // same class id.
  EXPECT_EQ(meta.GetVtClassByName(part.GetName()).GetClassId(), C::Part);
  EXPECT_EQ(meta.GetVtClassByTableName(part.GetTableName()).GetClassId(), C::Part);
  // An unknown class id is answered by an empty object, not by an error. An index past the end of
  // a collection does raise one, as the attributes show below.
  EXPECT_FALSE(meta.GetVtClass(9999));
  IVtClassAttributes attributes = part.GetAttributes();
  ASSERT_GT(attributes.GetCount(), 0);
  EXPECT_EQ(Utf8(attributes.ItemByName("STATE").GetName()), "STATE");
  EXPECT_TRUE(attributes.ItemByName("STATE").GetService());
  EXPECT_THROW(attributes.GetItem(attributes.GetCount()), KORAutomationError);

  IVtOperation checkIn = meta.GetVtOperationByName("CHECKIN");
  ASSERT_TRUE(checkIn);
  // The operation's id is not fixed in the test: it is found by name, then used to find the same
  // operation by id and within the class's own operations.
  EXPECT_EQ(Utf8(meta.GetVtOperation(checkIn.GetId()).GetName()), "CHECKIN");
  EXPECT_EQ(meta.GetOperationsForClass(C::Part).ItemByName("CHECKIN").GetId(), checkIn.GetId());
  // The mechanism ties a class to its satellite class, here the documents tree to the instances.
  // The CAD object must answer the same satellite from the class and the mechanism's id.
  IVtClassMechanism instances = meta.GetClassMechanismByName("RQX_KORVA_INS_DHL");
  EXPECT_EQ(instances.GetId(), C::InstanceMechanism);
  EXPECT_EQ(instances.GetClassId(), C::DocumentsTree);
  EXPECT_EQ(instances.GetSatelliteClassId(), C::Instance);
  EXPECT_FALSE(meta.GetClassMechanismByName("NO_SUCH_MECHANISM"));
  EXPECT_GT(meta.GetVtClassesOfType(1).GetCount(), 0);
  EXPECT_EQ(c.cad.GetSatelliteClassByCLB(C::DocumentsTree, instances.GetId()).GetClassId(), C::Instance);
  // Every CAD file type has its application tool.
  IVtApplicationTools tools = meta.GetDefaultApplicationTools();
  IVtCadFileTypes types = c.cad.GetIntegrationStore().GetSpecificIntegrationStore("KORVA").GetCadFileTypes();
  ASSERT_GT(types.GetCount(), 0);
  EXPECT_GT(tools.GetCount(), 0);
  // Tools are found by the object id of the file type they serve, so the lookup starts from a type
  // the store really lists.
  IVtApplicationTool tool = tools.ItemByFileType(types.GetItem(0).GetObjectId());
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool.GetFileTypeObjectId(), types.GetItem(0).GetObjectId());
  EXPECT_FALSE(tools.ItemByFileType(-5));
  // The document types have a preview tool of kind 5 listing their preview masks; other types have none.
  for (long i = 0; i < types.GetCount(); ++i) {
    IVtCadFileType type = types.GetItem(i);
    const std::string name = Utf8(type.GetName());
    SCOPED_TRACE(name);
    // Without a kind the lookup answers the tool of kind 0, even for the types that have a preview
    // tool as well.
    EXPECT_EQ(tools.ItemByFileType(type.GetObjectId()).GetKind(), 0);
    IVtApplicationTool preview = tools.ItemByFileType(type.GetObjectId(), 5);
    if (name == "KORPart" || name == "KORProduct" || name == "KORDrawing") {
      ASSERT_TRUE(preview);
      EXPECT_EQ(preview.GetKind(), 5);
      // Value names are matched without regard to case, so both spellings must give the same text.
      EXPECT_EQ(Utf8(preview.GetValueByName("dde_command_run")), Utf8(preview.GetValueByName("DDE_COMMAND_RUN")));
      EXPECT_NE(Utf8(preview.GetValueByName("DDE_COMMAND_RUN")).find("*.jpg"), std::string::npos);
      EXPECT_TRUE(preview.GetValueByName("NO_SUCH_VALUE").IsEmpty());
    } else {
      EXPECT_FALSE(preview);
    }
  }
  // The mechanism belongs to the documents tree, so asking for it with the part class finds no
  // satellite.
  EXPECT_FALSE(c.cad.GetSatelliteClassByCLB(C::Part, instances.GetId()));
}

TEST_F(KORPdmAutomationTest, LookUpClassesAnswerTheirValuesByUniqueNameAndId) {
  Connection c = LoggedIn();
  IVtObjectStore store = c.session.GetObjectStore();
  IVtLookUpObjects phases = store.GetLookUpList(C::Phase);
  ASSERT_EQ(phases.GetCount(), 3);
  // The unique name is the key a caller searches by, while the display name is the text for the
  // user. "PROTOTYPE" leads to the id 2, shown as "Prototype".
  IVtLookUpObject prototype = phases.ItemByUniqueName("PROTOTYPE");
  ASSERT_TRUE(prototype);
  EXPECT_EQ(prototype.GetId(), 2);
  EXPECT_EQ(Utf8(prototype.GetDisplayName()), "Prototype");
  EXPECT_EQ(Utf8(store.GetVtLookUp(C::Phase, 3).GetUniqueName()), "PRODUCTION");
  EXPECT_FALSE(store.GetVtLookUp(C::Phase, 99));
  EXPECT_FALSE(phases.ItemByUniqueName("NOPE"));
  // A class that holds no look-up values answers an empty object, not a list with a count of 0.
  EXPECT_FALSE(store.GetLookUpList(C::Part));  // no look-up class

  // A reference to the environment class points to its objects, shown by their name.
  const auto& meta = KORPdmRunningClient()->Session(0).Database().MetaInfo();
  // The referenced class and projection are read from the attribute's own definition, so the test
  // depends on no fixed ids for them.
  auto environment = meta.Attribute(C::Part, "RQX_KOR_ENVIRONMENT");
  ASSERT_TRUE(environment.has_value());
  std::vector<KORPdmClassReference> targets;
  ASSERT_TRUE(KORPdmRunningClient()->Session(0).ObjectStore().ClassReferenceList(environment->referencedClassId,
                                                                                environment->referencedProjectionId, targets).IsOk());
  ASSERT_FALSE(targets.empty());
  IVtLookUpObject target = store.GetVtClassReferenceObject(environment->referencedClassId, targets[0].id,
                                                           environment->referencedProjectionId);
  ASSERT_TRUE(target);
  EXPECT_EQ(Utf8(target.GetDisplayName()), "KORVA");
  // The value that stands for no reference must not resolve to an object, even though the class
  // and projection are valid.
  EXPECT_FALSE(store.GetVtClassReferenceObject(environment->referencedClassId, KORPdmNoReference,
                                                environment->referencedProjectionId));
}

TEST_F(KORPdmAutomationTest, ConfigurationValuesPersistInTheInstallationsFile) {
  {
    // The connection ends with this block, so the value read afterwards has to come from the file
    // and not from the objects that wrote it.
    Connection c = LoggedIn();
    IVtConfig config = c.session.GetConfig();
    // The administrator's write of an installation-wide value goes into the file.
    EXPECT_EQ(config.SetValue("$Admin\\KORVA\\LastFolder", "/tmp/parts"), 0);
    // A key must be a path that begins with a section such as $Admin. Other text is refused and
    // not stored under some default.
    EXPECT_NE(config.SetValue("not a path", "x"), 0);
    EXPECT_EQ(Utf8(config.GetValue("$Admin\\KORVA\\LastFolder")), "/tmp/parts");
  }
  // A configuration object made on its own reads the same file.
  KORDispatchDriver driver;
  ASSERT_EQ(driver.CreateDispatch(KORPdmProgId::Config), S_OK);
  // The driver hands its reference over to the typed wrapper, which owns the object from here on.
  IVtConfig config(driver.DetachDispatch());
  // This object belongs to no session, so it is told which file to use before anything is read
  // from it.
  EXPECT_EQ(config.SetIniFileName("VNTREL32.INI"), 0);
  EXPECT_EQ(Utf8(config.GetValue("$Admin\\KORVA\\LastFolder")), "/tmp/parts");
  // A value that was never set reads as empty and raises no error.
  EXPECT_TRUE(config.GetValue("$User\\KORVA\\Unset").IsEmpty());
}

TEST_F(KORPdmAutomationTest, CopyFileOnAnObjectTreeIsHeardByAnAdvisedSink) {
  Connection c = LoggedIn();
  const std::string path = WorkFile("shaft.KORPart", "shaft");
  const KORPdmObjectRef ref = CreatePart(path);

  KORComPtr<IConnectionPointContainer> container =
      KORComPtr<IConnectionPointContainer>::Query(c.application.Get(), IID_IConnectionPointContainer);
  ASSERT_TRUE(container);
  KORComPtr<IConnectionPoint> point;
  ASSERT_EQ(container->FindConnectionPoint(DIID_IVtCADEvents, point.Out()), S_OK);
  KORComPtr<Sink> sink = KORMakeComObject<Sink>();
  DWORD cookie = 0;
  // The cookie names this one subscription and is needed later to end it. The cast passes the sink
  // through its dispatch interface, by which the events are called.
  ASSERT_EQ(point->Advise(static_cast<IDispatch*>(sink.Get()), &cookie), S_OK);

  KORDispatchDriver services(c.session.GetService("VtUtil"));
  IVtSessionUtil util(services.DetachDispatch());
  ASSERT_TRUE(util);
  IVtRecordList objects = c.application.NewRecordList();
  // The caller gives only the class and object ids. The FILE_NAME read from this list further down
  // is added by the operation itself.
  ASSERT_EQ(objects.AddHeader("CLASS_ID", 2, 2), 0);
  ASSERT_EQ(objects.AddHeader("OBJECT_ID", 4, 3), 0);
  ASSERT_EQ(objects.SetValueAsSmallInt("CLASS_ID", 0, ref.classId), 0);
  ASSERT_EQ(objects.SetValueAsInteger("OBJECT_ID", 0, ref.objectId), 0);
  ASSERT_EQ(util.ExecuteOperationOnObjectTree("CopyFile", objects, ""), 0);
  // The vector must hold exactly one entry, so a second event, or one for a later stage, would
  // fail here.
  ASSERT_EQ(sink->heard, std::vector<std::string>{"BeforeRun"});
  EXPECT_EQ(sink->objects, 3);
  KORUnicodeString task;
  // The tasks shown to the sink carry the bare file name, while the caller's own list receives the
  // full path.
  EXPECT_EQ(sink->tasks.GetValueAsString("FILE_NAME", 0, task), 0);
  EXPECT_EQ(Utf8(task), "shaft.KORPart");
  KORUnicodeString copied;
  EXPECT_EQ(objects.GetValueAsString("FILE_NAME", 0, copied), 0);
  EXPECT_EQ(Utf8(copied), path);  // a new object's file is used where it lies
  EXPECT_NE(util.ExecuteOperationOnObjectTree("NotAnOperation", objects, ""), 0);

  ASSERT_EQ(point->Unadvise(cookie), S_OK);
  // The operation still succeeds without a listener, and the count stays at 1 because the sink is
  // no longer called.
  ASSERT_EQ(util.ExecuteOperationOnObjectTree("CopyFile", objects, ""), 0);
  EXPECT_EQ(sink->heard.size(), 1u);
  // Lets go of the list kept from the event while the connection it came from is still alive.
  sink->tasks.Release();
}

TEST_F(KORPdmAutomationTest, SessionUtilityAnswersRightsAndPreferences) {
  Connection c = LoggedIn();
  const KORPdmObjectRef ref = CreatePart(WorkFile("plate.KORPart", "plate"));
  KORDispatchDriver services(c.session.GetService("VtUtil"));
  IVtSessionUtil util(services.DetachDispatch());
  // These calls answer true or false, unlike IsOperationAllowed of the CAD object, where 0 means
  // allowed.
  EXPECT_TRUE(util.OperationAllowedOnObject(ref.classId, ref.objectId, "CHECKIN"));
  EXPECT_TRUE(util.OperationAllowedOnObjectAndAuthorized(ref.classId, ref.objectId, "CHECKIN"));
  EXPECT_FALSE(util.OperationAllowedOnObject(ref.classId, ref.objectId, "CHECKOUT"));
  IVtConfig config = c.session.GetConfig();
  // The order of the steps matters: first no value, then the $Local one alone, and last the $User
  // one above it. Were both set at once, the fallback to $Local would go unseen.
  EXPECT_TRUE(util.CurrentSessionPreference("CONVERTION FORMATS", "DATE").IsEmpty());
  ASSERT_EQ(config.SetValue("$Local\\CONVERTION FORMATS\\DATE", "%d/%m/%Y"), 0);
  EXPECT_EQ(Utf8(util.CurrentSessionPreference("CONVERTION FORMATS", "DATE")), "%d/%m/%Y");
  // The user's own preference comes first.
  ASSERT_EQ(config.SetValue("$User\\CONVERTION FORMATS\\DATE", "%Y-%m-%d"), 0);
  EXPECT_EQ(Utf8(util.CurrentSessionPreference("CONVERTION FORMATS", "DATE")), "%Y-%m-%d");
  // An unknown service name gives an empty object and raises no error.
  EXPECT_FALSE(c.session.GetService("NoSuchService"));
  IVtVaults vaults(c.session.GetService("VantaVaults.VtVaults"));
  ASSERT_EQ(vaults.GetCount(), 1);
  EXPECT_EQ(vaults.GetItem(0).GetId(), 1);
  EXPECT_TRUE(std::filesystem::is_directory(Utf8(vaults.GetItem(0).GetFolder())));
  EXPECT_FALSE(vaults.HasRemoteVaults());
}

// A file moved into the vault is flushed there, with its folder and the folder above, before the work file
// goes; a flush that fails keeps the work file and puts nothing in the vault.
TEST_F(KORPdmAutomationTest, AFileMovedIntoTheVaultIsFlushedThereBeforeTheWorkFileGoes) {
  Connection c = LoggedIn();
  KORDispatchDriver services(c.session.GetService("VtUtil.VtSessionUtil"));
  IVtSessionUtil util(services.DetachDispatch());
  // WorkFile answers the full path of the file, but the move takes the folder and the name apart.
  const std::filesystem::path work = std::filesystem::path(WorkFile("gear.KORPart", "gear")).parent_path();
  std::vector<KORFileBatchStep> steps;
  // The hook is told of each file step. Returning 0 lets the step go on, and another value makes
  // it fail with that error.
  KORFileBatch::SetFaultHook([&](KORFileBatchStep step, const std::string&) {
    EXPECT_TRUE(std::filesystem::exists(work / "gear.KORPart")) << "the work file went first";
    steps.push_back(step);
    return 0;
  });
  const long moved = util.MoveFileToVault(work.c_str(), "gear.KORPart", 0, "previews", "gear.KORPart", false);
  // The hook holds references to this test's variables, so it is taken away before the assertion,
  // which could leave the test early.
  KORFileBatch::SetFaultHook({});
  ASSERT_EQ(moved, 0);
  // The content is flushed before the rename, so the final name never stands for bytes that have
  // not reached the disk.
  EXPECT_EQ(steps, (std::vector<KORFileBatchStep>{KORFileBatchStep::Create, KORFileBatchStep::Write, KORFileBatchStep::Flush,
                                                  KORFileBatchStep::Rename, KORFileBatchStep::FlushFolder,
                                                  KORFileBatchStep::FlushFolder}));
  EXPECT_FALSE(std::filesystem::exists(work / "gear.KORPart"));

  WorkFile("wheel.KORPart", "wheel");
  // Create and Write still succeed and only Flush fails with EIO, so the move is stopped after it
  // has already written content to the vault's side.
  KORFileBatch::SetFaultHook([](KORFileBatchStep step, const std::string&) { return step == KORFileBatchStep::Flush ? EIO : 0; });
  const long refused = util.MoveFileToVault(work.c_str(), "wheel.KORPart", 0, "previews", "wheel.KORPart", false);
  KORFileBatch::SetFaultHook({});
  EXPECT_NE(refused, 0);
  EXPECT_EQ(KORTestReadFile(work / "wheel.KORPart"), "wheel");
  // The answer 10 means that the file is not there: neither the final name nor a part of it may
  // remain.
  EXPECT_EQ(util.FileExists(0, "previews", "wheel.KORPart"), 10);
}

TEST_F(KORPdmAutomationTest, FilesMoveIntoTheVaultAndCopyOutReadOnlyWithoutLeavingIt) {
  Connection c = LoggedIn();
  KORDispatchDriver services(c.session.GetService("VtUtil.VtSessionUtil"));
  IVtSessionUtil util(services.DetachDispatch());
  const std::string work = std::filesystem::path(WorkFile("gear.KORPart", "gear")).parent_path().string();
  // The same question is asked before and after the move, and the answer changes from 10 for
  // absent to 0 for present.
  EXPECT_EQ(util.FileExists(0, "previews", "gear.KORPart"), 10);
  ASSERT_EQ(util.MoveFileToVault(work.c_str(), "gear.KORPart", 0, "previews", "gear.KORPart", false), 0);
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(work) / "gear.KORPart"));
  EXPECT_EQ(util.FileExists(0, "previews", "gear.KORPart"), 0);
  // Without the replace flag a vault file stays as it is.
  WorkFile("gear.KORPart", "gear v2");
  // The last argument is the replace flag. With it false the second version is refused, and its
  // work file must survive because the vault did not take it.
  EXPECT_NE(util.MoveFileToVault(work.c_str(), "gear.KORPart", 0, "previews", "gear.KORPart", false), 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(work) / "gear.KORPart"));

  ASSERT_EQ(util.CopyFileFromVault(0, "previews", "gear.KORPart", work.c_str(), "gear-copy.KORPart"), 0);
  const auto copy = std::filesystem::path(work) / "gear-copy.KORPart";
  // The copy holds "gear" and not "gear v2", which shows that the refused move left the vault's
  // content alone.
  EXPECT_EQ(KORTestReadFile(copy), "gear");
  // The permission bits are read instead of trying a write, since a superuser can write to a
  // read-only file anyway.
  EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::owner_write, std::filesystem::perms::none);

  // Names and folders that would climb out of the vault or the work folder are refused.
  struct Case {
    const char* folder;
    const char* name;
  };
  // The cases climb by the folder, by an absolute folder, by the name, and from within a valid
  // folder: "previews/../../x" comes to "../x", one level above the vault.
  for (const Case& bad : {Case{"../..", "gear.KORPart"}, Case{"/etc", "passwd"}, Case{"previews", "../gear.KORPart"},
                          Case{"previews/../../x", "gear.KORPart"}}) {
    SCOPED_TRACE(std::string(bad.folder) + " " + bad.name);
    EXPECT_NE(util.FileExists(0, bad.folder, bad.name), 0);
    // The replace flag is set and the work file exists, so neither an existing target nor a
    // missing source can be the reason for the refusal.
    EXPECT_NE(util.MoveFileToVault(work.c_str(), "gear.KORPart", 0, bad.folder, bad.name, true), 0);
    EXPECT_NE(util.CopyFileFromVault(0, bad.folder, bad.name, work.c_str(), "out.KORPart"), 0);
  }
  // Here the vault side is valid and only the target name climbs, so the work folder's own check
  // is what refuses.
  EXPECT_NE(util.CopyFileFromVault(0, "previews", "gear.KORPart", work.c_str(), "../escaped.KORPart"), 0);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(work) / "gear.KORPart"));
  EXPECT_NE(util.FileExists(7, "previews", "gear.KORPart"), 0);  // no such vault
}

namespace {

// Answers where the vault keeps the document's file, as the stored object tells it. The document
// must be checked in first, as both callers do. A failed retrieval is recorded, but the test goes
// on.
std::filesystem::path VaultFileOf(KORPdmSession& core, KORPdmObjectRef ref) {
  KORPdmObjectInfo info;
  EXPECT_TRUE(core.ObjectStore().RetrieveObject(ref, info).IsOk());
  return info.vaultFile;
}

// The object form of the authorized answer asks for the right of the operation given, and a move into the
// vault needs its right and never replaces the file of a released document.
TEST_F(KORPdmAutomationTest, TheAuthorizedAnswerAndVaultMovesFollowTheUsersRights) {
  // This connection stays open through the whole test: its session creates the designer and
  // changes his rights while he is logged in on a second connection.
  Connection admin = LoggedIn();
  KORPdmSession& core = KORPdmRunningClient()->Session(0);
  ASSERT_TRUE(core.Database().AddUser("designer", "pw2", false, KORPdmHashStrength::Minimum).IsOk());
  const KORPdmObjectRef ref = CreatePart(WorkFile("plate.KORPart", "plate"));
  // Once checked in, the document's state permits a check-out, so the answers below depend on the
  // user's right alone.
  ASSERT_TRUE(core.LifeCycle().CheckIn(ref).IsOk());

  Connection c = Connect();
  ASSERT_EQ(c.cad.UserLogin("KORVA", "designer", "pw2"), 0);
  KORDispatchDriver services(c.session.GetService("VtUtil.VtSessionUtil"));
  const IVtObject object = c.session.GetObjectStore().RetrieveObject(ref.classId, ref.objectId);
  const IVtOperation checkOut = c.session.GetMetaInfo().GetVtOperationByName("CHECKOUT");
  // Calls the method by its dispatch id with the object and the operation as objects, not as ids
  // and a name. The result is a truth value, so 0 here means refused. Each call asks anew.
  auto authorized = [&] {
    return services.Call(KORVtDispId::SessionUtil::OperationAllowedOnObjectAndAuthorized, object.AsArgument(),
                         checkOut.AsArgument(), SHORT(0)).ToLong();
  };
  EXPECT_NE(authorized(), 0);
  ASSERT_TRUE(core.Database().SetOperationRight("designer", "CHECKOUT", false).IsOk());
  // The right was withdrawn in the other session and counts at the next question, without a new
  // login.
  EXPECT_EQ(authorized(), 0);

  // The move takes a folder inside the vault, so the absolute path of the stored file is made
  // relative to the vault's own folder.
  const std::filesystem::path vaultFile = VaultFileOf(core, ref);
  const std::string vaultFolder =
      vaultFile.parent_path().lexically_relative(core.Database().VaultFolder()).generic_string();
  const std::string work = std::filesystem::path(WorkFile("forged.KORPart", "forged")).parent_path().string();
  // The driver gives up its object here, so authorized(), which calls through it, must not be used
  // after this line.
  IVtSessionUtil util(services.DetachDispatch());
  ASSERT_TRUE(core.Database().SetOperationRight("designer", "MoveFile", false).IsOk());
  EXPECT_NE(util.MoveFileToVault(work.c_str(), "forged.KORPart", 0, "previews", "forged.KORPart", false), 0);
  EXPECT_EQ(util.FileExists(0, "previews", "forged.KORPart"), 10);
  // The right is given back before the next move, so that only the document's released state can
  // be the cause of its refusal.
  ASSERT_TRUE(core.Database().SetOperationRight("designer", "MoveFile", true).IsOk());
  ASSERT_TRUE(core.LifeCycle().Approve(ref).IsOk());
  // The target is exactly the released document's file and the replace flag is set, so without the
  // state check the file would be overwritten.
  EXPECT_NE(util.MoveFileToVault(work.c_str(), "forged.KORPart", 0, vaultFolder.c_str(),
                                 vaultFile.filename().string().c_str(), true), 0);
  EXPECT_EQ(KORTestReadFile(vaultFile), "plate") << "the released document's vault file is untouched";
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(work) / "forged.KORPart"));
}

// Another user releases the document in an operation of his while a move into the vault would replace its
// file: the move reads the document's state under the write lock, once the release is kept, and is refused.
TEST_F(KORPdmAutomationTest, AMoveIntoTheVaultWaitingForAnotherUsersReleaseFindsTheDocumentReleased) {
  Connection c = LoggedIn();
  KORPdmSession& core = KORPdmRunningClient()->Session(0);
  const KORPdmObjectRef ref = CreatePart(WorkFile("plate.KORPart", "plate"));
  // The check-in gives the document a file in the vault, which is what the move will try to
  // replace.
  ASSERT_TRUE(core.LifeCycle().CheckIn(ref).IsOk());
  const std::filesystem::path vaultFile = VaultFileOf(core, ref);
  const std::string vaultFolder =
      vaultFile.parent_path().lexically_relative(core.Database().VaultFolder()).generic_string();
  const std::string work = std::filesystem::path(WorkFile("forged.KORPart", "forged")).parent_path().string();
  KORDispatchDriver services(c.session.GetService("VtUtil.VtSessionUtil"));
  IVtSessionUtil util(services.DetachDispatch());

  // A second client on the same installation folder plays the other user, with a session and a
  // database connection of its own.
  std::unique_ptr<KORPdmClient> otherClient;
  ASSERT_TRUE(KORPdmClient::Start(Folder(), otherClient).IsOk());
  KORPdmSession& other = otherClient->CreateSession();
  ASSERT_TRUE(other.OpenDatabaseConnection("VANTOREL", KORTestPdmInstallation::kConnectionPassword).IsOk());
  ASSERT_TRUE(other.UserLogin("admin", KORTestPdmInstallation::kAdminPassword).IsOk());
  // The operation is begun before the release, so the release is written but not yet kept, and the
  // write lock stays held until the operation ends.
  other.Database().BeginSaveOperation();
  ASSERT_TRUE(other.LifeCycle().Approve(ref).IsOk());
  // The move runs on its own thread because it blocks on the lock this thread holds. The captured
  // variables outlive it: get() waits for the result, and a future from std::async also waits in
  // its destructor.
  auto move = std::async(std::launch::async, [&] {
    return util.MoveFileToVault(work.c_str(), "forged.KORPart", 0, vaultFolder.c_str(), vaultFile.filename().string().c_str(),
                                true);
  });
  // A timeout is the expected result: after 200 ms the move must still be waiting. An early answer
  // would mean it had decided on the state before the release.
  EXPECT_EQ(move.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << "the move waits for the release";
  // Ending the operation keeps the release and frees the lock, and only then can the move go on
  // and read the new state.
  ASSERT_TRUE(other.Database().EndSaveOperation().IsOk());
  EXPECT_NE(move.get(), 0);
  EXPECT_EQ(KORTestReadFile(vaultFile), "plate") << "the released document's vault file is untouched";
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(work) / "forged.KORPart"));
}

}  // namespace
