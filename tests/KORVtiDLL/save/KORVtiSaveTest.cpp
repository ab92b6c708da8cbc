// The save entries against a fresh PDM installation and host documents on disk: what a save refuses, the
// brackets it opens (transaction key, PDM save operation, batch mode) closed on every way out, the PDM's
// save dialog cancelled, and the check that keeps documents of the temporary folder out of the PDM.
#include <algorithm>
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "KORIDBItem.h"
#include "KORPdmClient.h"
#include "KORIDBItemInPDM.h"
#include "KORSession.h"
#include "KORSysGlobalDictionary.h"
#include "KORFrame.h"
#include "KORTestFiles.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiSaveEntries.h"
#include "engine/CCADDllApp.h"
#include "save/KORVtiSaveInVantorel.h"
#include "save/KORVtiSaveSingleItem.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr const char* Key = "VANTOREL_TRANSACTION";

class KORVtiSaveTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("save test");
    KORVtiSetUI(1);
    KORSysGlobalDictionary::Get().Reset();
  }
  void TearDown() override {
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KORSysGlobalDictionary::Get().Reset();
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }
  KORIDBItemInt_var Part(const std::string& name, const std::string& folder = "work") {
    const std::filesystem::path where = std::filesystem::path(Folder()) / folder;
    std::filesystem::create_directories(where);
    _documents.push_back(KORVtiTestSaved("KORPart", (where / name).string()));
    return KORIDBItemInt_var(_documents.back()->GetObject());
  }
  // The documents' objects the PDM holds.
  static size_t DocumentObjects() {
    std::vector<KORPdmObjectInfo> all;
    EXPECT_TRUE(CoreSession().ObjectStore().ListObjects(all).IsOk());
    return std::count_if(all.begin(), all.end(), [](const KORPdmObjectInfo& info) { return !info.fileName.empty(); });
  }
  static bool Shown(const char* window) { return !KORUIJournal::Instance().EntriesFor(window).empty(); }
  static KORPdmObjectRef ObjectOf(const KORIDBItemInt_var& item) {
    KORIDBItemInPDM_var inPdm(item.get());
    int32_t objectId = 0;
    int16_t classId = 0;
    EXPECT_TRUE(inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId)));
    return {classId, objectId};
  }
  static std::string InPdm(KORPdmObjectRef ref, const char* attribute) {
    KORPdmRecord record;
    EXPECT_TRUE(CoreSession().ObjectStore().GetAttributes(ref, {attribute}, record).IsOk()) << attribute;
    return record.GetValue(attribute).AsString();
  }
  static std::string Property(const KORIDBItemInt_var& item, const char* name) {
    KORIDBItem_var properties(item.get());
    KORListValKORUnicodeString names, values;
    names.Append(KORUnicodeString::FromUTF8(name));
    if (!properties || FAILED(properties->GetProperties(names, values, 0))) return "<none>";
    const int at = names.Locate(KORUnicodeString::FromUTF8(name));
    return at ? values[at].ToUTF8() : "<none>";
  }
  std::vector<KORDocumentRef> _documents;
};

TEST_F(KORVtiSaveTest, ASaveWhileDisconnectedIsRefusedAndChangesNothing) {
  KORIDBItemInt_var part = Part("alone.KORPart");
  AddErrorToReport("ERR_0012", "KORVantorelIntegration", "from before");
  EXPECT_EQ(VantorelSave(part, nullptr), E_FAIL);
  EXPECT_EQ(VantorelSave(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u) << "the report is not reset";
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains(Key));
}

TEST_F(KORVtiSaveTest, ANewDocumentBecomesANewObjectAndTheKeySetBeforeIsRemoved) {
  ConnectModule();
  KORIDBItemInt_var part = Part("bolt.KORPart");
  // An outer operation (a global refresh) holds the key: the save's end removes it all the same.
  ASSERT_EQ(KORSysGlobalDictionary::Get().Add(Key, KORBaseUnknown_var()), S_OK);
  EXPECT_EQ(VantorelSave(part, nullptr), S_OK);
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains(Key));
  EXPECT_EQ(DocumentObjects(), 1u);
  int state = -99;
  EXPECT_EQ(KORIDBItemInPDM_var(part.get())->GetState(state), S_OK);
  EXPECT_EQ(state, KORPdmState::New);
  EXPECT_EQ(KORVtiIsDBDirty(part), 0) << "the PDM keeps the file's time: nothing to save again";
  EXPECT_FALSE(Shown("Vantorel Save Interrupted"));
}

TEST_F(KORVtiSaveTest, APartsMappedPropertiesReachItsNewObjectAndAreMappedBackWithoutError) {
  ConnectModule();
  KORIDBItemInt_var part = Part("plate.KORPart");
  KORIDBItem_var properties(part.get());
  ASSERT_TRUE(properties);
  ASSERT_EQ(properties->SetProperty(u"CN_PART_NUMBER", u"PL-100"), S_OK);
  ASSERT_EQ(properties->SetProperty(u"CN_DESCRIPTIONREF", u"Base plate"), S_OK);
  ResetReporter();
  EXPECT_EQ(VantorelSave(part, nullptr), S_OK);
  const KORPdmObjectRef ref = ObjectOf(part);
  EXPECT_EQ(InPdm(ref, "RQX_PART_NUMBER"), "PL-100");
  EXPECT_EQ(InPdm(ref, "RQX_DESCRIPTION"), "Base plate");
  EXPECT_EQ(Property(part, "CN_PART_NUMBER"), "PL-100") << "the new object's attributes mapped back keep the value";
  EXPECT_NE(InPdm(ref, "RQX_CAD_TIMESTAMP"), "") << "the CAD time stamp is written after the save";
  for (const KORVtiReportError& error : KORVtiReportWindowManager::Get().Errors())
    EXPECT_NE(error.GetKey(), "ERR_0013") << "the PDM's attributes were mapped into the document";
}

// A PDM that refuses the end of its save operation has kept none of its saves, whatever they answered: the
// files are not written, and the report names each document it did not store.
TEST_F(KORVtiSaveTest, ASaveOperationWhoseEndThePdmRefusesWritesNoFileAndNamesTheDocumentsNotStored) {
  ConnectModule();
  KORIDBItemInt_var part = Part("shim.KORPart");
  ASSERT_EQ(VantorelSave(part, nullptr), S_OK);
  ASSERT_EQ(KORIDBItem_var(part.get())->SetProperty(u"CN_PART_NUMBER", u"SH-2"), S_OK);
  KORUnicodeString path;
  part->GetFilePath(path);
  const std::string before = KORTestReadFile(path.ToUTF8());
  KORPdmRunningClient()->Faults().FailWithStatus("EndSaveOperation", 1, "the database cannot be written");
  EXPECT_EQ(VantorelSave(part, nullptr), E_FAIL);
  KORPdmRunningClient()->Faults().ClearAll();
  EXPECT_EQ(KORTestReadFile(path.ToUTF8()), before) << "the file is written only for what the PDM kept";
  EXPECT_TRUE(Shown("Vantorel Save Interrupted"));
  std::vector<std::string> named;
  for (const KORVtiReportError& error : KORVtiReportWindowManager::Get().Errors())
    if (error.GetKey() == "SaveNotStored") named.push_back(error.GetMessage().ToUTF8());
  ASSERT_EQ(named.size(), 1u);
  EXPECT_NE(named[0].find(path.ToUTF8()), std::string::npos) << named[0];
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains(Key));
  EXPECT_EQ(Property(part, "CN_PART_NUMBER"), "SH-2") << "the change stays in session, to be saved again";
}

// Saves outside an operation would be kept one by one: a PDM that refuses to open one gets no save at all.
TEST_F(KORVtiSaveTest, ASaveOperationThePdmRefusesToOpenStoresNothingAndSaysSo) {
  ConnectModule();
  KORIDBItemInt_var part = Part("spacer.KORPart");
  KORPdmRunningClient()->Faults().FailWithStatus("BeginSaveOperation", 1, "no operation now");
  KORPdmRunningClient()->Faults().ResetCalls();
  EXPECT_EQ(VantorelSave(part, nullptr), E_FAIL);
  KORPdmRunningClient()->Faults().ClearAll();
  EXPECT_EQ(KORPdmRunningClient()->Faults().Calls("EndSaveOperation"), 1) << "a refused begin is ended all the same";
  EXPECT_EQ(DocumentObjects(), 0u);
  EXPECT_TRUE(Shown("Vantorel Save Interrupted"));
  std::vector<std::string> keys;
  for (const KORVtiReportError& error : KORVtiReportWindowManager::Get().Errors()) keys.push_back(error.GetKey().ConvertToChar());
  EXPECT_EQ(keys, std::vector<std::string>{"SaveOperationFailed"});
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains(Key));
}

TEST_F(KORVtiSaveTest, ACancelledSaveDialogStoresNothingAndShowsNoInterruption) {
  ConnectModule();
  KORIDBItemInt_var part = Part("nut.KORPart");
  std::string error;
  ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText("VantorelSave", "Cancel", error)) << error;
  EXPECT_EQ(VantorelSave(part, nullptr), E_ABORT);
  EXPECT_EQ(DocumentObjects(), 0u);
  EXPECT_FALSE(Shown("Vantorel Save Interrupted"));
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains(Key));
}

TEST_F(KORVtiSaveTest, APdmErrorInsideTheSaveEndsTheSaveOperationAndRemovesTheKey) {
  ConnectModule();
  KORIDBItemInt_var part = Part("washer.KORPart");
  KORPdmRunningClient()->Faults().FailWithError("Save", "the PDM server went away");
  EXPECT_EQ(VantorelSave(part, nullptr), E_FAIL);
  EXPECT_TRUE(Shown("Vantorel Save Interrupted"));
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains(Key));
  KORPdmRunningClient()->Faults().ClearAll();
  // The save operation was ended: a new save is a transaction of its own, kept at its end.
  EXPECT_EQ(VantorelSave(part, nullptr), S_OK);
  EXPECT_EQ(DocumentObjects(), 1u);
}

// Another user's save operation holds the PDM's database past the wait: the save stores nothing, saves no
// document outside a save operation, and says that the PDM is busy; once the other ends, it goes through.
TEST_F(KORVtiSaveTest, ASaveWhileAnotherUsersOperationHoldsThePdmIsRefusedAsBusyStoringNothing) {
  ConnectModule();
  KORIDBItemInt_var part = Part("busy.KORPart");
  std::unique_ptr<KORPdmClient> other;
  ASSERT_TRUE(KORPdmClient::Start(Folder(), other).IsOk());
  KORPdmSession& otherUser = other->CreateSession();
  ASSERT_TRUE(otherUser.OpenDatabaseConnection("VANTOREL", KORTestPdmInstallation::kConnectionPassword).IsOk());
  otherUser.Database().BeginSaveOperation();
  CoreSession().Database().SetBusyWait(std::chrono::milliseconds(50));
  EXPECT_EQ(VantorelSave(part, nullptr), E_FAIL);
  ASSERT_TRUE(Shown("Vantorel Busy"));
  EXPECT_NE(KORUIJournal::Instance().EntriesFor("Vantorel Busy").front().text.find("The PDM is busy"), std::string::npos);
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains(Key));
  ASSERT_TRUE(otherUser.Database().EndSaveOperation().IsOk());
  EXPECT_EQ(DocumentObjects(), 0u);
  CoreSession().Database().SetBusyWait(std::chrono::seconds(60));
  EXPECT_EQ(VantorelSave(part, nullptr), S_OK);
  EXPECT_EQ(DocumentObjects(), 1u);
}

TEST_F(KORVtiSaveTest, WithoutUserInterfaceBatchModeIsOnForTheSaveOnlyWhenItWasOff) {
  ConnectModule();
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  ASSERT_TRUE(connection);
  KORVtiSetUI(0);
  for (int before : {0, 1}) {
    SCOPED_TRACE(before);
    connection->SetBatchMode(before);
    EXPECT_EQ(VantorelSave(Part("batch" + std::to_string(before) + ".KORPart"), nullptr), S_OK);
    EXPECT_EQ(connection->GetBatchMode(), before);
  }
  EXPECT_FALSE(Shown("VantorelSave")) << "no PDM dialog without user interface";
  EXPECT_EQ(DocumentObjects(), 2u);
}

TEST_F(KORVtiSaveTest, OnlyDocumentsInsideTheTemporaryFolderAreKeptOutOfThePdm) {
  ConnectModule();
  unsigned char newItem = 0;
  ResetReporter();
  EXPECT_EQ(KORVtiSaveSingleItem::CheckDocument(Part("scratch.KORPart", "temp"), newItem), E_FAIL);
  ASSERT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().front().GetKey(), "ERR_0021");
  // A folder whose name only begins like the temporary folder's is another folder.
  EXPECT_EQ(KORVtiSaveSingleItem::CheckDocument(Part("kept.KORPart", "temporary-designs"), newItem), S_OK);
  EXPECT_EQ(newItem, 1);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
}

// The one-item save scripts run answers what the PDM did: a refused item is no success.
TEST_F(KORVtiSaveTest, TheOneItemSaveStoresAnItemAndFailsForOneTheDocumentCheckRefuses) {
  ConnectModule();
  ResetReporter();
  IVtRecordList refusedList, storedList;
  ASSERT_EQ(AttachVtRecordList(refusedList), 0);
  ASSERT_EQ(AttachVtRecordList(storedList), 0);
  KORIDBItemInt_var scratch = Part("scratch.KORPart", "temp");
  ASSERT_EQ(RecListAddRecord(refusedList, scratch), S_OK);
  EXPECT_EQ(KORVtiOneDBItemSave(scratch, refusedList), E_FAIL);
  EXPECT_EQ(DocumentObjects(), 0u);
  ASSERT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().front().GetKey(), "ERR_0021") << "the report says why";
  // The caller gives the item's one record, as the save entries do.
  KORIDBItemInt_var washer = Part("washer.KORPart");
  ASSERT_EQ(RecListAddRecord(storedList, washer), S_OK);
  EXPECT_EQ(KORVtiOneDBItemSave(washer, storedList), S_OK);
  EXPECT_EQ(DocumentObjects(), 1u);
}

}  // namespace

// A save as of a document the PDM holds into the PDM's work folder, on each road a user takes: the PDM's
// dialog left to its default answer, a name typed into it, and no user interface. The document becomes a new
// object of the file the PDM named, written there, its editor found running under that file; the first
// object and its file stay as they were.
struct SaveAsCase {
  const char* name;
  int ui;
  const char* answer;  // the PDM save dialog's answer; empty for its default
  const char* stored;  // the file the document is stored in
};

class KORVtiSaveAsTest : public KORVtiSaveTest, public ::testing::WithParamInterface<SaveAsCase> {
 protected:
  void TearDown() override {
    KORApplicationFrame::Destroy();
    KORVtiSaveTest::TearDown();
  }
};

TEST_P(KORVtiSaveAsTest, TheDocumentBecomesANewObjectOfTheFileThePdmNamed) {
  const SaveAsCase& c = GetParam();
  ConnectModule();
  KORIDBItemInt_var part = Part("bolt.KORPart");
  ASSERT_EQ(VantorelSave(part, nullptr), S_OK);
  const KORPdmObjectRef first = ObjectOf(part);
  const std::string original = (std::filesystem::path(Folder()) / "work" / "bolt.KORPart").string();
  const std::string before = KORTestReadFile(original);
  KORApplicationFrame& frame = KORApplicationFrame::Create();
  KORFrmEditorRef editor;
  ASSERT_EQ(frame.OpenEditor(_documents.back(), editor), S_OK);
  ASSERT_EQ(frame.SetCurrentEditor(editor), S_OK);
  KORVtiSetUI(c.ui);
  KORUIJournal::Instance().ClearEntries();
  if (*c.answer) {
    std::string error;
    ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText("VantorelSave", c.answer, error)) << error;
  }
  EXPECT_EQ(VantorelSaveAs(part, nullptr), S_OK);
  EXPECT_EQ(Shown("VantorelSave"), c.ui != 0) << "the PDM's dialog only with the user interface";
  EXPECT_FALSE(Shown("Vantorel Save Interrupted"));
  const std::string stored = (std::filesystem::path(CoreSession().DefaultWorkFolder()) / c.stored).string();
  const KORPdmObjectRef second = ObjectOf(part);
  EXPECT_FALSE(second == first) << "a new object";
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(second, info).IsOk());
  EXPECT_EQ(info.fileName, c.stored);
  EXPECT_TRUE(std::filesystem::exists(stored)) << stored;
  EXPECT_EQ(_documents.back()->GetPhysicalPath(), stored) << "the document is the new file's now";
  EXPECT_EQ(KORFrmEditor::FindRunning(stored), editor) << "its editor is found running under the new file";
  EXPECT_EQ(KORTestReadFile(original), before) << "the first file is untouched";
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(first, info).IsOk());
  EXPECT_EQ(info.fileName, "bolt.KORPart");
}

INSTANTIATE_TEST_SUITE_P(
    Roads, KORVtiSaveAsTest,
    ::testing::Values(SaveAsCase{"TheDialogsDefaultAnswer", 1, "", "Document1.KORPart"},
                      SaveAsCase{"ANameTypedInTheDialog", 1, "type FileName \"bolt-2.KORPart\", OK", "bolt-2.KORPart"},
                      SaveAsCase{"WithoutUserInterface", 0, "", "Document1.KORPart"}),
    KORTestCaseName());
