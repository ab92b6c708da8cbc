// What the module does before the PDM client runs an operation started in its own window, against a fresh PDM
// installation and host documents on disk, with the objects and tasks lists shaped as the PDM sends them: a
// release maps its values into the documents open in session and saves them, the vault's copy of a checked-in
// drawing included; the documents the operation replaces are put aside and come back; a declined environment
// check refuses the operation and leaves the session as it was; the save of new documents before a check in.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CCADDllAppTestSupport.h"
#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "KORFrame.h"
#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORPdmDatabase.h"
#include "KORPdmObjectStore.h"
#include "KORSession.h"
#include "KORTestFiles.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORUndo.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiUnloadServices.h"
#include "WinConnectionPoint.h"
#include "WinDispatchObject.h"
#include "engine/KORVtiEventsSink.h"
#include "engine/KORVtiPostProcessManager.h"
#include "engine/KORVtiVtEventBeforeRun.h"
#include "engine/KORVtiVtEventHandlers.h"
#include "engine/KORVtiVtEventsServices.h"
#include "items/KOREDBItemInPDM.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "save/KORVtiSaveInVantorel.h"

namespace {

namespace fs = std::filesystem;

// Answers a single member, Completed, with the value given at construction. That value is captured
// by copy, so the object does not depend on the caller's variable.
class FinishedOperation final : public KORDispatchObject {
 public:
  explicit FinishedOperation(bool completed) : KORDispatchObject(u"VtFinishedOperation", {}) {
    AddGetter(u"Completed", KORVtDispId::FinishedOperation::Completed,
              [completed](const KORDispatchArgs&) { return KORVariant(completed); });
  }
};

// One record of the tasks list.
struct Task {
  // The optional third argument is the file status, so Task(ref, "VIEW", 2) is a view whose row
  // carries status 2, and the other members keep the defaults below. The operation name is kept as
  // a bare pointer: pass a string literal or something that outlives the task.
  Task(KORPdmObjectRef object, const char* name, long fileStatus = 0) : ref(object), operation(name), status(fileStatus) {}
  KORPdmObjectRef ref;
  const char* operation;
  std::string directory;  // where the file is after the operation; the local folder when empty
  // Written to NM_FILE_OPER_STATUS. In the tests below, 2 makes BeforeRun put the document aside
  // if it is unmodified, while 0 leaves it in session unless an undo check out runs.
  long status = 0;
  long overwrite = 0;
  long keepCheckedOut = 0;
  long keepLocalCopy = 1;
};

// The handlers keep their state in statics: pending flags, stored paths, options, operation
// identifiers and the undo lock. The fixture therefore clears it on both sides of each test, so
// that nothing a test leaves half-way reaches the next one.
class KORVtiVtEventBeforeRunTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("before run test");
    KOREDBItemInPDM::ResetStatics();
    ResetReporter();
    KORUIJournal::Instance().Reset();
    KORVtiResetEnvironmentCheck();
    KORVtiUnloadReloadManager::Reset();
    KORVtiPostProcessManager::ResetAll();
    KORVtiOperationAndOptionsManager::Reset();
    KORVtiVtEventsServices::ResetOperationIDList();
  }
  void TearDown() override {
    // Several tests call BeforeRun and never Finish, so an operation may still be open here. It is
    // given up first, while the session and its documents still exist.
    KORVtiVtEventAbandonLifeCycleOperation();
    // The references go before the session ends, so that no document is held by the fixture beyond
    // its session.
    _documents.clear();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KORApplicationFrame::Destroy();
    KOREDBItemInPDM::ResetStatics();
    ResetReporter();
    KORUIJournal::Instance().Reset();
    KORVtiResetEnvironmentCheck();
    KORVtiUnloadReloadManager::Reset();
    KORVtiPostProcessManager::ResetAll();
    KORVtiOperationAndOptionsManager::Reset();
    KORVtiVtEventsServices::ResetOperationIDList();
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }

  // The folder is made on each call, which does nothing when it already exists, so callers need
  // not prepare it. The file itself is not created.
  std::string Work(const std::string& name) const {
    fs::create_directories(fs::path(Folder()) / "work");
    return (fs::path(Folder()) / "work" / name).string();
  }
  // A document saved on disk and made a PDM object in that state.
  KORPdmObjectRef InPdm(const std::string& type, const std::string& name, int state) {
    // The fixture keeps the reference, so the new document is _documents.back() for the caller. A
    // test that expects the document to be put aside takes its path from there and then clears the
    // list.
    _documents.push_back(KORVtiTestSaved(type, Work(name)));
    return KORVtiTestInPdm(CoreSession(), _documents.back(), state);
  }
  // The attribute list is left empty, and Tasks and Text then find every column they ask for in
  // the record. If the read fails, the expectation reports it and an empty record comes back.
  static KORPdmRecord Data(KORPdmObjectRef ref) {
    KORPdmRecord record;
    EXPECT_TRUE(CoreSession().ObjectStore().GetAttributes(ref, {}, record).IsOk());
    return record;
  }
  static std::string Text(KORPdmObjectRef ref, const char* attribute) { return Data(ref).GetValue(attribute).AsString(); }
  static IVtSession Session() { return (*VtCADInterface).GetSession(); }
  // The lists carry the operation as a number in a small integer column, hence the name looked up
  // and returned as a short.
  static short Id(const char* operation) { return S_GetOperIdByName(operation); }

  // The objects list: every attribute of each object as the PDM holds it now, the operation run on it and, for a
  // release, the approver and date it writes.
  static IVtRecordList Objects(const std::vector<KORPdmObjectRef>& refs, const char* operation) {
    IVtRecordList list;
    EXPECT_EQ(AttachVtRecordList(list), 0);
    // OPERATION_ID is not taken from the object's own data, so its column is added here, before
    // the first record is copied in.
    RecListAddHeader(list, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    for (const KORPdmObjectRef& ref : refs) {
      IVtObject object = Session().GetObjectStore().RetrieveObject(ref.classId, ref.objectId);
      EXPECT_TRUE(object.IsBound());
      EXPECT_EQ(list.CopyVtRecord(object.GetData(), 0), 0);
      // The copied record lands at the end, so its row is the new count less one: after the first
      // copy the count is 1 and the values below go to row 0.
      const long row = list.GetRecordCount() - 1;
      EXPECT_EQ(list.SetValueAsSmallInt("OPERATION_ID", row, Id(operation)), 0);
      // Only a release writes these two. The mapping takes its values from this list, which is why
      // the release test finds "admin" in the drawing although BeforeRun is called before the PDM
      // approves anything.
      if (std::string(operation) == "APPROVE") {
        EXPECT_EQ(list.SetValueAsString("RQX_APPROVED_BY", row, "admin"), 0);
        // The date goes in as a plain LONG in a variant, counted in seconds as std::time gives it,
        // not as text.
        EXPECT_EQ(list.SetValue("APPROVAL_DATE", row, KORVariant(LONG(std::time(nullptr)))), 0);
      }
    }
    return list;
  }
  static IVtRecordList Tasks(const std::vector<Task>& tasks) {
    IVtRecordList list;
    EXPECT_EQ(AttachVtRecordList(list), 0);
    // A value is set by column name, so the names here must match those in the setters below to
    // the letter, the mixed case of FIlE_OVERWRITE included.
    for (const char* column : {"CLASS_ID", "OPERATION_ID", "NM_FILE_OPER_STATUS", "FIlE_OVERWRITE",
                               "RQX_KEEP_CHECKEDOUT", "RQX_KEEP_LOCAL_COPY", "CHECKININ_MODE"})
      RecListAddHeader(list, column, KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(list, "OBJECT_ID", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
    for (const char* column : {"FILE_NAME", "CAD_REF_FILE_NAME", "DIRECTORY", "CAD_REF_DIRECTORY", "RQX_COMPONENT_NAME",
                               "REVISION"})
      RecListAddHeader(list, column, KORVtiColumn::TextSize, KORVtiColumn::TextType);
    long row = 0;
    // Rows are not added by a call of their own: setting a value at the next row number is enough.
    // Two tasks with the same object give two rows with the same file, which the two-tasks test
    // relies on.
    for (const Task& task : tasks) {
      const KORPdmRecord data = Data(task.ref);
      EXPECT_EQ(list.SetValueAsSmallInt("CLASS_ID", row, task.ref.classId), 0);
      EXPECT_EQ(list.SetValueAsInteger("OBJECT_ID", row, task.ref.objectId), 0);
      EXPECT_EQ(list.SetValueAsSmallInt("OPERATION_ID", row, Id(task.operation)), 0);
      // DIRECTORY is missing from this loop on purpose. In the object's own data it is the folder
      // inside the vault, as VaultFileOf uses it, whereas in a task it is where the local file
      // will be.
      for (const char* column : {"FILE_NAME", "CAD_REF_FILE_NAME", "CAD_REF_DIRECTORY", "RQX_COMPONENT_NAME", "REVISION"})
        EXPECT_EQ(list.SetValueAsString(column, row, KORUnicodeString::FromUTF8(data.GetValue(column).AsString())), 0);
      // With no directory in the task, DIRECTORY equals CAD_REF_DIRECTORY and the operation leaves
      // the file where the session's document has it. A folder given in the task makes the two
      // columns differ.
      EXPECT_EQ(list.SetValueAsString("DIRECTORY", row,
                                      KORUnicodeString::FromUTF8(task.directory.empty()
                                                                     ? data.GetValue("CAD_REF_DIRECTORY").AsString()
                                                                     : task.directory)),
                0);
      EXPECT_EQ(list.SetValueAsSmallInt("NM_FILE_OPER_STATUS", row, short(task.status)), 0);
      EXPECT_EQ(list.SetValueAsSmallInt("FIlE_OVERWRITE", row, short(task.overwrite)), 0);
      EXPECT_EQ(list.SetValueAsSmallInt("RQX_KEEP_CHECKEDOUT", row, short(task.keepCheckedOut)), 0);
      EXPECT_EQ(list.SetValueAsSmallInt("RQX_KEEP_LOCAL_COPY", row, short(task.keepLocalCopy)), 0);
      EXPECT_EQ(list.SetValueAsSmallInt("CHECKININ_MODE", row, 1), 0);
      ++row;
    }
    return list;
  }
  // Calls the handler directly, so no advised sink is needed, and returns its own status rather
  // than what a sink would answer. The local pointer keeps the operation object alive until the
  // handler returns.
  static HRESULT Finish(bool completed) {
    const KORComPtr<FinishedOperation> operation = KORMakeComObject<FinishedOperation>(completed);
    return KORVtiVtEventOnFinishLifeCycleOperation(
        Session(), IVtFinishedOperation(KORComPtr<IDispatch>(static_cast<IDispatch*>(operation.Get()))));
  }
  static std::string Parameter(const KORDocumentRef& document, const char* name) {
    const KORParameter* found = document ? document->Parameters().Find(name) : nullptr;
    return found ? found->value : "<none>";
  }
  static bool InSession(const std::string& path) { return KORSession::GetPtrSession()->FindDocumentByPath(path) != nullptr; }
  // Reads the flags as they stand at the call. A test that ends an operation must ask after
  // Finish, since BeforeRun raises flags, such as masks for a release, that stay up until then.
  static bool NothingPending() {
    const KORVtiPostProcessManager::Flags& f = KORVtiPostProcessManager::Pending();
    return !f.reroute && !f.mapping && !f.commandHeaders && !f.masks && !f.windowNames && !f.emptyUndo &&
           !f.keepCheckedOutMapping;
  }

  // The documents a test has made and still holds. Tests clear it when the module is to unload a
  // document, and TearDown clears it before the session ends.
  std::vector<KORDocumentRef> _documents;
};

// The drawing a user releases in the PDM's window while it is open, checked in, in the session.
class KORVtiReleaseInPdmWindowTest : public KORVtiVtEventBeforeRunTest {
 protected:
  // Gives back a drawing that is open, unmodified and checked in, with its PDM reference in ref.
  // The order matters: sheet, view and parameters are added first, then saved, then taken into the
  // PDM, so that the local file and the vault's copy both hold the parameters to be filled.
  KORDocumentRef CheckedInDrawing(KORPdmObjectRef& ref) {
    KORDocumentRef drawing = KORVtiTestSaved("KORDrawing", Work("Plan.KORDrawing"));
    KORDrawingSheetRef sheet;
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
    KORDrawingViewRef view;
    EXPECT_EQ(sheet->AddView("Background", view), S_OK);
    for (const char* name : {"TB_APPROVED_BY", "REV_LETTER_0", "REV_APPROVED_BY_0", "REV_DATE_0"}) {
      KORParameter p;
      p.name = name;
      // A placeholder that no mapping writes in these tests, so a parameter still at "?" was not
      // reached.
      p.value = "?";
      EXPECT_EQ(drawing->Parameters().Add(p), S_OK);
    }
    EXPECT_EQ(KORDocumentServices::Save(drawing), S_OK);
    ref = KORVtiTestInPdm(CoreSession(), drawing, KORPdmState::CheckedIn);
    _documents.push_back(drawing);
    return drawing;
  }
  // Builds the path from the attributes as they are at the call. The release test asks again after
  // Approve instead of reusing an earlier path, so a change the release makes to the folder or
  // file name is followed.
  static std::string VaultFileOf(KORPdmObjectRef ref) {
    return (fs::path(CoreSession().Database().VaultFolder()) / Text(ref, "DIRECTORY") / Text(ref, "FILE_NAME")).string();
  }
};

// Follows one release through its three stages: BeforeRun maps and saves, the PDM approves, Finish
// clears up. The two files are then read in a fresh session, since the open drawing alone would
// not show what reached the disk.
TEST_F(KORVtiReleaseInPdmWindowTest, TheReleasesValuesAreMappedIntoTheOpenDrawingAndItsFileInTheVault) {
  ConnectModule();
  KORPdmObjectRef ref;
  KORDocumentRef drawing = CheckedInDrawing(ref);
  const std::string local = drawing->GetPhysicalPath();
  // The precondition that gives the test its point: the module has to write into a file that is
  // read-only, then leave it read-only, which is checked again after BeforeRun.
  ASSERT_EQ(KORVtiIsReadOnlyFile(KORUnicodeString::FromUTF8(local)), 1) << "the check in left a read-only copy";

  ASSERT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({ref}, "APPROVE"), Tasks({Task(ref, "APPROVE")})), S_OK)
      << KORUIJournal::Instance().Print();

  // The drawing asked is the object held since before the call, so the values were written into
  // the open document itself and not into a copy loaded later.
  EXPECT_EQ(Parameter(drawing, "TB_APPROVED_BY"), "admin");
  EXPECT_EQ(Parameter(drawing, "REV_LETTER_0"), "A") << "the revision block's current row";
  EXPECT_EQ(Parameter(drawing, "REV_APPROVED_BY_0"), "admin");
  // The date follows the clock and its text form is not at issue here, so it is enough that the
  // placeholder is gone.
  EXPECT_NE(Parameter(drawing, "REV_DATE_0"), "?");
  EXPECT_TRUE(drawing->IsReadOnly());
  EXPECT_EQ(KORVtiIsReadOnlyFile(KORUnicodeString::FromUTF8(local)), 1) << "the local copy is read-only again";
  EXPECT_TRUE(KORVtiPostProcessManager::Pending().masks);
  EXPECT_TRUE(KORVtiVtEventIsUndoLocked()) << "until the operation ends";

  // The PDM releases, then ends the operation.
  ASSERT_TRUE(CoreSession().LifeCycle().Approve(ref).IsOk());
  EXPECT_EQ(Finish(true), S_OK);
  EXPECT_TRUE(NothingPending());
  EXPECT_FALSE(KORVtiVtEventIsUndoLocked());
  EXPECT_TRUE(InSession(local));

  // What the vault holds carries the release, read without the PDM's help.
  const std::string vault = VaultFileOf(ref);
  // Both paths are taken before this point because VaultFileOf needs the PDM. Then all references
  // to the drawing go and the session ends: a drawing still in session would answer from memory,
  // and the test would pass without the files having been written.
  KORVtiCADDllApp->ResetOnDisconnect();
  _documents.clear();
  drawing = nullptr;
  KORSession::End();
  KORSession::Create("reader");
  for (const std::string& path : {vault, local}) {
    SCOPED_TRACE(path);
    KORDocumentRef read;
    ASSERT_EQ(KORDocumentServices::Open(path, read), S_OK) << KORDocumentServices::GetLastError();
    EXPECT_EQ(Parameter(read, "TB_APPROVED_BY"), "admin");
    EXPECT_EQ(Parameter(read, "REV_APPROVED_BY_0"), "admin");
    EXPECT_EQ(Parameter(read, "REV_LETTER_0"), "A");
    (void)KORVtiUnload(read, 0);
  }
}

// The counterpart of the release above: the same call still returns S_OK, so the release goes on,
// but unsaved changes in session keep the mapped values out of the vault's file.
TEST_F(KORVtiReleaseInPdmWindowTest, ADrawingModifiedInSessionIsNotWrittenToTheVaultAndTheUserIsWarned) {
  ConnectModule();
  KORPdmObjectRef ref;
  KORDocumentRef drawing = CheckedInDrawing(ref);
  const std::string vault = VaultFileOf(ref);
  // The whole content is kept, so any write to the vault's file shows, not just a changed
  // parameter.
  const std::string before = KORTestReadFile(vault);
  drawing->SetDirty(1);
  // The warning expects a button, and the standing answer supplies OK so that the call can return.
  // It is set before BeforeRun and taken away at the end of the test.
  KORUIJournal::Instance().SetStandingAnswer("DialogNotify", KORUIAnswer::Button(KORUIButtonOK));

  ASSERT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({ref}, "APPROVE"), Tasks({Task(ref, "APPROVE")})), S_OK);

  EXPECT_EQ(KORTestReadFile(vault), before);
  EXPECT_EQ(KORVtiTestShown("DialogNotify"), 1);
  EXPECT_TRUE(InSession(drawing->GetPhysicalPath()));
  KORUIJournal::Instance().ClearStandingAnswer("DialogNotify");
}

// Whether a copy from the vault puts the document aside to reopen it from the copied file: not when the copy
// leaves the local file as it is, unless an undo check out runs.
struct CopyCase {
  const char* label;
  long status;
  bool undoCheckOut;
  bool putAside;
};

class KORVtiCopyBeforeRunTest : public KORVtiVtEventBeforeRunTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(KORVtiCopyBeforeRunTest, TheDocumentIsPutAsideOnlyWhenItsFileIsReplaced) {
  ConnectModule();
  const KORPdmObjectRef ref = InPdm("KORPart", "pin.KORPart", KORPdmState::CheckedIn);
  const std::string path = _documents.back()->GetPhysicalPath();
  // Only the path is kept from here. The document may be unloaded and later reopened from its
  // file, so the checks look it up by path and do not rely on the object made above.
  _documents.clear();
  // Set before BeforeRun, which reads it once and clears it: after the call the value is 0 in
  // every case, so a later operation is not taken for an undo check out.
  KORVtiOperationAndOptionsManager::SetUndoCheckOutValue(GetParam().undoCheckOut);
  Task copy(ref, "CopyFile");
  copy.status = GetParam().status;

  ASSERT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({ref}, "CopyFile"), Tasks({copy})), S_OK);

  // The two checks go together: a document missing from the session must have its path stored, or
  // Finish could not bring it back, and one left in session must not be stored.
  EXPECT_EQ(!InSession(path), GetParam().putAside);
  EXPECT_EQ(KORVtiUnloadReloadManager::StoredPaths().size(), GetParam().putAside ? 1u : 0u);
  EXPECT_EQ(KORVtiOperationAndOptionsManager::AmIInUndoCheckOutOperation(), 0) << "the report is taken";
  EXPECT_EQ(Finish(true), S_OK);
  EXPECT_TRUE(InSession(path)) << "back in session after the operation";
  EXPECT_TRUE(KORVtiUnloadReloadManager::StoredPaths().empty());
  EXPECT_FALSE(KORVtiVtEventIsUndoLocked());
}

// Status 0 alone keeps the document in session with no stored path. Status 2 puts it aside with
// one stored path. Status 0 with the undo flag also puts it aside, so the flag outweighs the
// status.
INSTANTIATE_TEST_SUITE_P(Copies, KORVtiCopyBeforeRunTest,
                         ::testing::Values(CopyCase{"LeftAsItIs", 0, false, false},
                                           CopyCase{"ReadOnlyCopyReplaced", 2, false, true},
                                           CopyCase{"LeftAsItIsDuringAnUndoCheckOut", 0, true, true}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.label); });

// A check out that replaces the read-only copy of a document in session puts the document aside and reopens
// it, unless the user changed it in session: it then stays as it is, changes kept, and is the user's to edit
// once the PDM holds it checked out.
struct CheckOutCase {
  const char* label;
  bool modified;
};

class KORVtiCheckOutBeforeRunTest : public KORVtiVtEventBeforeRunTest,
                                    public ::testing::WithParamInterface<CheckOutCase> {};

TEST_P(KORVtiCheckOutBeforeRunTest, AChangeInSessionOutlivesTheCheckOut) {
  ConnectModule();
  const KORPdmObjectRef ref = InPdm("KORPart", "pin.KORPart", KORPdmState::CheckedIn);
  // This reference is held through the whole test, so the object's address cannot be reused and
  // the comparison by identity below is sound.
  const KORDocumentRef document = _documents.back();
  const std::string path = document->GetPhysicalPath();
  document->SetReadOnly(1);
  // Setting the property also makes the document dirty, which is what BeforeRun goes by. The
  // property's value serves later to show that the change itself survived, not just the dirty
  // mark.
  if (GetParam().modified) {
    ASSERT_EQ(document->SetDocProperty("Note", "changed in session"), S_OK);
  }
  _documents.clear();
  const Task checkOut(ref, "CHECKOUT", 2);

  ASSERT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({ref}, "CHECKOUT"), Tasks({checkOut})), S_OK);
  // When the document was put aside the lookup finds nothing and the comparison is false. When it
  // was modified, the very same object must still be there.
  EXPECT_EQ(KORSession::GetPtrSession()->FindDocumentByPath(path) == document, GetParam().modified);
  // The PDM's own part, done between the two handlers as in a real operation, into the folder the
  // file already lies in. Finish can lift the read-only mark only once the object is checked out.
  ASSERT_TRUE(CoreSession().LifeCycle().CheckOut(ref, fs::path(path).parent_path().string()).IsOk());
  EXPECT_EQ(Finish(true), S_OK);

  const KORDocumentRef after = KORSession::GetPtrSession()->FindDocumentByPath(path);
  ASSERT_TRUE(after) << "in session after the check out";
  // Unmodified, the document comes back clean from its file. Modified, it is still dirty, so the
  // check out neither saved nor dropped the user's change.
  EXPECT_EQ(after->IsDirty(), GetParam().modified);
  // ReloadModifiedDoc is the message for a modified document whose file is not replaced by the
  // vault's copy. Here it would be noise, in both cases.
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("ReloadModifiedDoc").empty()) << "nothing to tell: nothing lost";
  if (GetParam().modified) {
    std::string note;
    ASSERT_EQ(after->GetDocProperty("Note", note), S_OK);
    EXPECT_EQ(note, "changed in session");
    // The test made the document read-only before the check out. Since it was never reopened, the
    // end of the operation has to change the mark on the object in session.
    EXPECT_FALSE(after->IsReadOnly()) << "checked out";
  }
}

INSTANTIATE_TEST_SUITE_P(CheckOuts, KORVtiCheckOutBeforeRunTest,
                         ::testing::Values(CheckOutCase{"ReopenedFromItsFile", false},
                                           CheckOutCase{"KeptWithItsChanges", true}),
                         [](const ::testing::TestParamInfo<CheckOutCase>& info) { return std::string(info.param.label); });

// Two tasks for the same file make one entry: the later one takes over only from one that left the document
// alone.
struct TwiceCase {
  const char* label;
  long firstStatus;
  long secondStatus;
  bool putAside;
};

class KORVtiTwoTasksOneFileTest : public KORVtiVtEventBeforeRunTest, public ::testing::WithParamInterface<TwiceCase> {};

// Both tasks name the same object, hence the same file and folder, and differ only in status.
// There is no Finish here, so the state seen is the one BeforeRun leaves, and TearDown gives the
// operation up.
TEST_P(KORVtiTwoTasksOneFileTest, OneEntryKeepsThePuttingAside) {
  ConnectModule();
  const KORPdmObjectRef ref = InPdm("KORPart", "pin.KORPart", KORPdmState::CheckedIn);
  const std::string path = _documents.back()->GetPhysicalPath();
  _documents.clear();
  Task first(ref, "VIEW");
  first.status = GetParam().firstStatus;
  Task second(ref, "VIEW");
  second.status = GetParam().secondStatus;

  ASSERT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({ref}, "VIEW"), Tasks({first, second})), S_OK);

  EXPECT_EQ(!InSession(path), GetParam().putAside);
  // Two tasks must never store the path twice, which would have the document reopened twice at the
  // end.
  EXPECT_EQ(KORVtiUnloadReloadManager::StoredPaths().size(), GetParam().putAside ? 1u : 0u);
}

// With 0 then 2, the first leaves the document alone, so the second takes over and it is put
// aside. With 2 then 0, the later 0 does not undo the first. With 0 and 0, it stays in session.
INSTANTIATE_TEST_SUITE_P(Tasks, KORVtiTwoTasksOneFileTest,
                         ::testing::Values(TwiceCase{"TheSecondTakesOverFromOneLeftAlone", 0, 2, true},
                                           TwiceCase{"TheFirstPuttingAsideIsKept", 2, 0, true},
                                           TwiceCase{"NeitherPutsAside", 0, 0, false}),
                         [](const ::testing::TestParamInfo<TwiceCase>& info) { return std::string(info.param.label); });

TEST_F(KORVtiVtEventBeforeRunTest, TasksWithoutFilesGiveNothingToDo) {
  ConnectModule();
  const KORPdmObjectRef ref = InPdm("KORPart", "pin.KORPart", KORPdmState::CheckedIn);
  IVtRecordList tasks = Tasks({Task(ref, "VIEW", 2)});
  // Status 2 would otherwise put the document aside. Blanking the file name after the list is
  // built makes the missing name the only reason that nothing happens.
  ASSERT_EQ(tasks.SetValueAsString("FILE_NAME", 0, ""), 0);

  EXPECT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({ref}, "VIEW"), tasks), S_OK);

  EXPECT_TRUE(InSession(_documents.back()->GetPhysicalPath()));
  EXPECT_FALSE(KORVtiPostProcessManager::Pending().reroute);
  EXPECT_EQ(KORVtiMappingDocManager::IsPending(), 0);
}

// The host-environment check of the first file of a copy: a user who stops there refuses the operation, and
// the session is as it was; the files after it are not checked.
class KORVtiBeforeRunEnvironmentTest : public KORVtiVtEventBeforeRunTest {
 protected:
  // Used in place of ConnectModule. What the module remembers and the client's registration are
  // dropped before the catalogue's version is set, so that the connection is made afresh against
  // it. The setting that turns on the check at opening is written last, before any operation runs.
  void ConnectWithOpenCheck() {
    KORVtiForgetModuleState();
    KORPdmUnregisterAutomation();
    KORVtiTestCatalogueVersion(Folder(), "5.19.2");
    Register();
    ConnectModule();
    VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnOpen, "true");
  }
  // A part saved on disk whose PDM object was stored under another host environment.
  KORPdmObjectRef PartOfAnotherEnvironment(const std::string& name) {
    // The record is built from the saved file and given the other environment before CreateObject,
    // because the object is stored with what the record holds then. The object is checked in
    // afterwards, as the source of a copy would be.
    _documents.push_back(KORVtiTestSaved("KORPart", Work(name)));
    KORPdmRecord record = KORPdmDocumentRecord(_documents.back()->GetPhysicalPath(), {}, KORVtiTestBehaviorOf("KORPart"),
                                               "KORPart");
    KORPdmObjectStore store = CoreSession().ObjectStore();
    KORVtiTestStoreUnderEnvironment(store, record, "Styling");
    KORPdmObjectRef ref;
    EXPECT_TRUE(store.CreateObject(KORPdmDefaultClass::Part, record, ref).IsOk());
    KORVtiTestToState(CoreSession(), ref, KORPdmState::CheckedIn);
    return ref;
  }
};

// Both files would ask the same question, so one dialog shown for two tasks proves that the
// refusal stops the analysis at the first file. Status 2 in both means that, without the refusal,
// they would be put aside.
TEST_F(KORVtiBeforeRunEnvironmentTest, DecliningTheFirstFilesCheckRefusesTheCopyAndLeavesTheSessionAsItWas) {
  ConnectWithOpenCheck();
  const KORPdmObjectRef first = PartOfAnotherEnvironment("first.KORPart");
  const KORPdmObjectRef second = PartOfAnotherEnvironment("second.KORPart");
  Task one(first, "CopyFile");
  one.status = 2;
  Task two(second, "CopyFile");
  two.status = 2;
  const std::string path = _documents.front()->GetPhysicalPath();
  KORUIJournal::Instance().SetStandingAnswer("KORVA Environment1", KORUIAnswer::Button(KORUIButtonNo));

  EXPECT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({first, second}, "CopyFile"), Tasks({one, two})), E_FAIL);

  EXPECT_EQ(KORVtiTestShown("KORVA Environment1"), 1) << "the files after the first are not checked";
  EXPECT_TRUE(InSession(path));
  EXPECT_TRUE(KORVtiUnloadReloadManager::StoredPaths().empty());
  EXPECT_TRUE(NothingPending());
  EXPECT_FALSE(KORVtiVtEventIsUndoLocked());
  // The lock is checked twice: the module's own note of it above, and the session's undo itself
  // here. Either one left behind would block the user's undo after a refused operation.
  EXPECT_FALSE(KORSession::GetPtrSession()->Undo().IsLocked());
  // A declined check must not hold off later ones. Only an accepted one does, as the test of the
  // accepted check shows.
  EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenSuppressed(), 0);
  KORUIJournal::Instance().ClearStandingAnswer("KORVA Environment1");
}

TEST_F(KORVtiBeforeRunEnvironmentTest, TheSinkAnswersTheRefusalToThePdm) {
  ConnectWithOpenCheck();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  const KORPdmObjectRef first = PartOfAnotherEnvironment("first.KORPart");
  Task one(first, "CopyFile");
  one.status = 2;
  KORUIJournal::Instance().SetStandingAnswer("KORVA Environment1", KORUIAnswer::Button(KORUIButtonNo));
  KORComPtr<IConnectionPoint> found = KORVtiFindVtEventsConnectionPoint(DIID_IVtCADEvents);
  // IConnectionPoint has no call that raises an event, so the test needs the class behind it to
  // fire one as the PDM would. A null result fails the test at once.
  auto* point = found ? dynamic_cast<KORConnectionPoint*>(found.Get()) : nullptr;
  ASSERT_NE(point, nullptr);
  const IVtRecordList objects = Objects({first}, "CopyFile");
  const IVtRecordList tasks = Tasks({one});
  // The event's three arguments in the order the handler takes them: session, objects, tasks. The
  // lists stay in locals until the event has been answered.
  const KORVariant args[] = {Session().AsArgument(), objects.AsArgument(), tasks.AsArgument()};

  const std::vector<KORFireResult> heard = point->Fire(KORVtDispId::CADEvents::BeforeRun, args);

  ASSERT_EQ(heard.size(), 1u);
  // Called directly, the handler returns E_FAIL. Through the sink the refusal travels in the
  // result variant, as the integer 1, and that is where the PDM's side reads it.
  EXPECT_TRUE(heard.front().result.vt == VT_I4 && heard.front().result.lVal == 1);
  EXPECT_TRUE(InSession(_documents.front()->GetPhysicalPath()));
  EXPECT_FALSE(KORVtiVtEventIsUndoLocked());
  KORUIJournal::Instance().ClearStandingAnswer("KORVA Environment1");
  // The fixture's TearDown does not reset the sink, so a test that advises it does so itself.
  KORVtiResetVtEventsSink();
}

// An analysis that stops half-way on a PDM that does not answer gives back what it took and refuses.
TEST_F(KORVtiVtEventBeforeRunTest, AnAnalysisThatThrowsHalfWayGivesBackTheUndoAndRefuses) {
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  const KORPdmObjectRef ref = InPdm("KORPart", "pin.KORPart", KORPdmState::CheckedIn);
  KORComPtr<IConnectionPoint> found = KORVtiFindVtEventsConnectionPoint(DIID_IVtCADEvents);
  auto* point = found ? dynamic_cast<KORConnectionPoint*>(found.Get()) : nullptr;
  ASSERT_NE(point, nullptr);
  // A session that answers none of a session's members.
  IVtRecordList bare;
  // The list is attached so that it is a real object. An argument that is no object would be let
  // pass by the sink as unreadable, and the analysis would never start.
  ASSERT_EQ(AttachVtRecordList(bare), 0);
  const IVtRecordList objects = Objects({ref}, "VIEW");
  const IVtRecordList tasks = Tasks({Task(ref, "VIEW", 2)});
  const KORVariant args[] = {bare.AsArgument(), objects.AsArgument(), tasks.AsArgument()};

  const std::vector<KORFireResult> heard = point->Fire(KORVtDispId::CADEvents::BeforeRun, args);

  ASSERT_EQ(heard.size(), 1u);
  // The exception must not leave the sink. It is turned into the same answer as a refusal, so the
  // PDM does not run an operation whose analysis was not completed.
  EXPECT_TRUE(heard.front().result.vt == VT_I4 && heard.front().result.lVal == 1);
  EXPECT_FALSE(KORVtiVtEventIsUndoLocked());
  EXPECT_FALSE(KORSession::GetPtrSession()->Undo().IsLocked());
  // Status 2 would have put the document aside, so finding it in session shows that the failure
  // left it there or brought it back.
  EXPECT_TRUE(InSession(_documents.back()->GetPhysicalPath()));
  EXPECT_TRUE(NothingPending());
  KORVtiResetVtEventsSink();
}

TEST_F(KORVtiBeforeRunEnvironmentTest, AnAcceptedCheckHoldsTheOthersOffUntilTheOperationEnds) {
  ConnectWithOpenCheck();
  const KORPdmObjectRef first = PartOfAnotherEnvironment("first.KORPart");
  Task one(first, "CopyFile");
  one.status = 2;
  KORUIJournal::Instance().SetStandingAnswer("KORVA Environment1", KORUIAnswer::Button(KORUIButtonYes));

  EXPECT_EQ(KORVtiVtEventBeforeRun(Session(), Objects({first}, "CopyFile"), Tasks({one})), S_OK);
  // The suppression outlives BeforeRun and is lifted by Finish. If it stayed, files opened later
  // by the user would no longer be checked.
  EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenSuppressed(), 1);
  EXPECT_EQ(Finish(true), S_OK);
  EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenSuppressed(), 0);
  KORUIJournal::Instance().ClearStandingAnswer("KORVA Environment1");
}

// Before a check in from the PDM's window, the new documents of its files are saved first unless they are
// children of the current document (the start of the operation saves those).
class KORVtiCheckLockingTest : public KORVtiVtEventBeforeRunTest {
 protected:
  static IVtRecordList Files(const std::vector<KORDocumentRef>& documents) {
    IVtRecordList files;
    EXPECT_EQ(AttachVtRecordList(files), 0);
    RecListAddHeader(files, "CLASS_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(files, "OBJECT_ID", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
    RecListAddHeader(files, "FILE_NAME", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    RecListAddHeader(files, "DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    long row = 0;
    for (const KORDocumentRef& document : documents) {
      // The identity comes from the document itself, so each one must already be a PDM object. One
      // that was never saved there fails the expectation and gives a row of zeros.
      KORIDBItemInPDM_var inPdm(document->GetObject());
      int32_t objectId = 0;
      int16_t classId = 0;
      EXPECT_TRUE(inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId)));
      const fs::path path(document->GetPhysicalPath());
      EXPECT_EQ(files.SetValueAsSmallInt("CLASS_ID", row, classId), 0);
      EXPECT_EQ(files.SetValueAsInteger("OBJECT_ID", row, objectId), 0);
      EXPECT_EQ(files.SetValueAsString("FILE_NAME", row, KORUnicodeString::FromUTF8(path.filename().string())), 0);
      EXPECT_EQ(files.SetValueAsString("DIRECTORY", row, KORUnicodeString::FromUTF8(path.parent_path().string())), 0);
      ++row;
    }
    return files;
  }
  // Makes one row for each row of files, in the same order and with the same identity, and gives
  // them all the same operation.
  static IVtRecordList Operations(const IVtRecordList& files, const char* operation) {
    IVtRecordList operations;
    EXPECT_EQ(AttachVtRecordList(operations), 0);
    RecListAddHeader(operations, "CLASS_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(operations, "OBJECT_ID", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
    RecListAddHeader(operations, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    for (long row = 0; row < files.GetRecordCount(); ++row) {
      // The class is read as a long although its column is a small integer, then narrowed again
      // for the new list, whose column has the same type.
      long objectId = 0, classId = 0;
      EXPECT_EQ(files.GetValueAsInteger("OBJECT_ID", row, objectId), 0);
      EXPECT_EQ(files.GetValueAsInteger("CLASS_ID", row, classId), 0);
      EXPECT_EQ(operations.SetValueAsSmallInt("CLASS_ID", row, short(classId)), 0);
      EXPECT_EQ(operations.SetValueAsInteger("OBJECT_ID", row, objectId), 0);
      EXPECT_EQ(operations.SetValueAsSmallInt("OPERATION_ID", row, Id(operation)), 0);
    }
    return operations;
  }
  // A part saved into the PDM as a new object, then changed in session.
  KORDocumentRef ChangedNewPart(const std::string& name) {
    // The save into the PDM comes first because Files needs the identity it gives. The document is
    // then only marked dirty, so IsDirty tells later whether the module has saved it again.
    _documents.push_back(KORVtiTestSaved("KORPart", Work(name)));
    EXPECT_EQ(VantorelSave(KORIDBItemInt_var(_documents.back()->GetObject()), nullptr), S_OK);
    _documents.back()->SetDirty(1);
    return _documents.back();
  }
};

TEST_F(KORVtiCheckLockingTest, ANewDocumentOutsideTheCurrentTreeIsSavedFirstAndAChildIsNot) {
  ConnectModule();
  // Without the frame there is no editor, and without an editor no current document whose children
  // could be told from the others.
  KORApplicationFrame::Create();
  KORDocumentRef child = ChangedNewPart("child.KORPart");
  KORDocumentRef outside = ChangedNewPart("outside.KORPart");
  // The product is built around child alone, so outside belongs to no tree of the current document
  // although both parts are in the same files list.
  _documents.push_back(KORVtiTestSaved("KORProduct", Work("top.KORProduct"), {child}));
  KORDocumentRef top = _documents.back();
  KORFrmEditorRef editor;
  ASSERT_EQ(KORApplicationFrame::GetFrame()->OpenEditor(top, editor), S_OK);
  const IVtRecordList files = Files({child, outside});

  // These run before the check in because a check in saves outside and clears the dirty mark the
  // loop relies on. The files are the same each time, so the operation alone makes the difference.
  for (const char* other : {"CHECKOUT", "NEWRELEASE"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(KORVtiVtEventCheckLocking(files, Operations(files, other)), S_OK);
    EXPECT_TRUE(outside->IsDirty()) << "no check in, nothing saved";
  }
  EXPECT_EQ(KORVtiVtEventCheckLocking(files, Operations(files, "CHECKIN")), S_OK);

  EXPECT_FALSE(outside->IsDirty()) << "saved into the PDM first";
  EXPECT_TRUE(child->IsDirty()) << "left to the start of the operation";
}

TEST_F(KORVtiCheckLockingTest, WithoutACurrentDocumentNothingIsSavedAndTheCheckInGoesOn) {
  ConnectModule();
  // A frame but no editor in it, hence no current document. The module then cannot tell children
  // from the rest, saves nothing and still answers S_OK, so the check in is not held up.
  KORApplicationFrame::Create();
  KORDocumentRef outside = ChangedNewPart("outside.KORPart");
  const IVtRecordList files = Files({outside});

  EXPECT_EQ(KORVtiVtEventCheckLocking(files, Operations(files, "CHECKIN")), S_OK);
  EXPECT_TRUE(outside->IsDirty());
}

// What the items of a path forget of their PDM identity before an operation changes it.
struct ResetCase {
  const char* label;
  int reset;
  bool listsMatch;
  bool stateReadAgain;
  bool identityReadAgain;
};

class KORVtiResetDBItemTest : public KORVtiVtEventBeforeRunTest, public ::testing::WithParamInterface<ResetCase> {};

// Works in two rounds, each leaving the item with something outdated, resetting it and asking
// again: first the state, then the identity. An answer that is still outdated means the reset did
// not forget that part.
TEST_P(KORVtiResetDBItemTest, EachResetValueForgetsWhatItSays) {
  const ResetCase& c = GetParam();
  ConnectModule();
  const KORPdmObjectRef ref = InPdm("KORPart", "pin.KORPart", KORPdmState::New);
  KORDocumentRef part = _documents.back();
  KORIDBItemInPDM_var inPdm(part->GetObject());
  ASSERT_TRUE(inPdm);
  int state = -1;
  // This first reading is needed: it makes the item remember New. Without it the next reading
  // would go to the PDM in any case, and the cases that forget nothing could not be told apart.
  ASSERT_EQ(inPdm->GetState(state), S_OK);
  ASSERT_EQ(state, KORPdmState::New);
  std::vector<int> resets{c.reset};
  // Paths, reset values and UUIDs are parallel lists of one entry each. The second reset value
  // makes the lengths 1, 2 and 1, and the whole call must then have no effect.
  if (!c.listsMatch) resets.push_back(c.reset);
  KORUnicodeString uuid;
  KORIDBItemInt_var(part->GetObject())->GetUUID(uuid);
  // The lists are captured by reference, so both rounds send the same reset value for the same
  // item.
  auto reset = [&] { KORVtiVtEventsServices::ResetDBItemInPDMs({part->GetPhysicalPath()}, resets, {uuid.ToUTF8()}); };

  // The PDM moves on behind the item's back.
  ToState(ref, KORPdmState::CheckedIn);
  reset();
  ASSERT_EQ(inPdm->GetState(state), S_OK);
  // With reset value 0 the item still says New although the PDM has the object checked in. With 2
  // it asks again and says CheckedIn.
  EXPECT_EQ(state == KORPdmState::CheckedIn, c.stateReadAgain);

  // The item holds a wrong identity.
  ASSERT_EQ(inPdm->SetClassIDObjectID(ref.objectId + 1000, ref.classId), S_OK);
  reset();
  int32_t objectId = 0;
  ASSERT_EQ(inPdm->GetObjectID(objectId), S_OK);
  // For an object 7 the item holds 1007 before the reset. If the identity is forgotten it finds 7
  // again, otherwise it goes on answering 1007.
  EXPECT_EQ(objectId == ref.objectId, c.identityReadAgain);
}

// Value 2 is the one that separates the two rounds: the state is read again but the wrong identity
// stays. Values 1, 3 and 4 look alike here, since only state and identity are checked. The last
// case repeats value 1 with lists that do not match and must behave like value 0.
INSTANTIATE_TEST_SUITE_P(
    Resets, KORVtiResetDBItemTest,
    ::testing::Values(ResetCase{"Nothing", 0, true, false, false}, ResetCase{"Everything", 1, true, true, true},
                      ResetCase{"TheState", 2, true, true, false}, ResetCase{"StateAndIdentity", 3, true, true, true},
                      ResetCase{"StateIdentityAndLinks", 4, true, true, true},
                      ResetCase{"ListsOfDifferentLengths", 1, false, false, false}),
    [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.label); });

}  // namespace
