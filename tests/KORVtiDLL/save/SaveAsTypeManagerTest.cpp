// The save of a document as another document type against a fresh PDM installation and host documents on
// disk: the new object of the exchange class, its file in the work folder and the exchange link; the name
// chosen when the first one is taken; and that a refusal or a failure after the PDM save leaves neither the
// new object nor a file behind, and that the source's exchange links survive a child the table cannot type.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "KORFileBatch.h"
#include "KORIDBItemInPDM.h"
#include "KORSession.h"
#include "KORTestEnv.h"
#include "KORTestFiles.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "SaveAsTypeManager.h"
#include "engine/CCADDllApp.h"
#include "session/KORVtiBehaviorTables.h"

namespace {

namespace fs = std::filesystem;

// The progress window's range and positions, as the save sets them.
class RecordedProgress final : public KORIProgressTaskUI {
 public:
  // The range is kept as one text, so 0 and 3 read as "0..3", and a later call replaces it.
  HRESULT SetRange(int minimum, int maximum) override {
    range = std::to_string(minimum) + ".." + std::to_string(maximum);
    return S_OK;
  }
  // Positions are appended and not overwritten, so a step that is skipped, repeated or out of
  // order shows when a test compares the whole list with {1, 2, 3}.
  HRESULT SetProgress(int position) override {
    positions.push_back(position);
    return S_OK;
  }
  HRESULT SetComment(const std::string&) override { return S_OK; }
  HRESULT SetObject(const std::string&) override { return S_OK; }
  std::string range;
  std::vector<int> positions;
};

// The set-up does not connect to the PDM. Each test calls ConnectModule itself, because one of
// them first needs the unconnected state. PartInPdm must come before ExchangeChildren and
// ExchangeChildInPdm, since both work on the part it stores in _part.
class SaveAsTypeManagerTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("save as type test");
    // Drops an exchange table that an earlier test may have loaded from its own folder, before
    // this test writes its lines.
    KORVtiResetClassBehaviorsForExchange();
    // The user interface on, so that messages are shown; the PDM's save dialog is answered by its default.
    KORVtiSetUI(1);
    const fs::path reffiles = fs::path(Folder()).parent_path() / "reffiles";
    // The stream that writes the table does not create folders, so both levels must exist first.
    fs::create_directories(reffiles / "vantorel");
    // "odd" is a type whose extension the PDM does not confirm.
    std::ofstream(reffiles / "vantorel" / "ClassBehaviorsForExchange.txt")
        << "KORPart;cgr;cgr;cgr;RQX_KORVA_REPRESENT\nKORPart;model;model;model;RQX_KORVA_MODEL\n"
           "KORPart;odd;cgr;odd;RQX_KORVA_REPRESENT\n";
    _reffiles.emplace("KORReffilesPath", reffiles.string().c_str());
    // The handle holds the recorder for the whole test, and the raw pointer is there only to pass
    // it on and to read what it recorded.
    _progressHandle.Attach(_progress = new RecordedProgress);
    // Cleared last, so that nothing shown during the set-up counts as a message of the save; the
    // first test expects the journal to be wholly empty.
    KORUIJournal::Instance().ClearEntries();
  }
  // Runs even when an ASSERT ended the test early, so the disk and PDM faults a test set are
  // lifted here and cannot reach the next one.
  void TearDown() override {
    KORFileBatch::SetFaultHook({});
    // No PDM client need be running at this point, so the pointer is checked before its faults are
    // cleared.
    if (KORPdmClient* client = KORPdmRunningClient()) client->Faults().ClearAll();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KORVtiSetUI(1);
    // The variable goes before the table is cleared, so that a later load does not find this
    // test's folder again.
    _reffiles.reset();
    KORVtiResetClassBehaviorsForExchange();
    KORVtiPdmTest::TearDown();
  }

  fs::path Work() const { return fs::path(Folder()) / "work"; }
  // A part saved on disk in the work folder, with its PDM object made as an earlier save leaves it.
  KORIDBItemInt_var PartInPdm(const std::string& name) {
    // An existing folder is no error here, so a test may call this after it has created the folder
    // itself.
    fs::create_directories(Work());
    // The reference stays in _documents for the whole test, and tests reach the part of the latest
    // call through back().
    _documents.push_back(KORVtiTestSaved("KORPart", (Work() / name).string()));
    _part = KORVtiTestInPdm(CoreSession(), _documents.back());
    return KORIDBItemInt_var(_documents.back()->GetObject());
  }
  // Each call builds its own manager, so a second try in one test takes nothing over from the
  // first. The recorder is shared, though: two saves would add their positions to one list, and
  // the tests that compare positions therefore save once.
  HRESULT SaveAs(const KORIDBItemInt_var& item, const char* type, int link = 1) {
    SaveAsTypeManager manager(item, KORUnicodeString::FromUTF8(type), link);
    return manager.VantorelSaveAsType(_progress);
  }
  // Objects without a file name are left out, so with one part in the PDM a size of 1 means that
  // the save added no document. If the listing fails, the expectation is recorded and the answer
  // is an empty list.
  static std::vector<KORPdmObjectInfo> Documents() {
    std::vector<KORPdmObjectInfo> all, documents;
    EXPECT_TRUE(CoreSession().ObjectStore().ListObjects(all).IsOk());
    std::copy_if(all.begin(), all.end(), std::back_inserter(documents),
                 [](const KORPdmObjectInfo& info) { return !info.fileName.empty(); });
    return documents;
  }
  // Compares the file name alone, not the folder, and answers with a copy of the first match, or
  // with nothing when no document has the name.
  static std::optional<KORPdmObjectInfo> DocumentOf(const std::string& fileName) {
    for (const KORPdmObjectInfo& info : Documents())
      if (info.fileName == fileName) return info;
    return std::nullopt;
  }
  // The objects the part is linked to by exchange links.
  std::vector<int32_t> ExchangeChildren() const {
    std::vector<KORPdmLink> links;
    EXPECT_TRUE(CoreSession().ObjectStore().GetLinks(_part, {"RQX_KOR_EXCHANGE_LNK"}, links).IsOk());
    std::vector<int32_t> children;
    for (const KORPdmLink& link : links) children.push_back(link.child.objectId);
    // Sorted so that comparisons do not depend on the order in which the store lists links; an
    // expected list with several ids must be sorted as well.
    std::sort(children.begin(), children.end());
    return children;
  }
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    // The iterator promises no order, hence the sort below. It lists whatever is in the folder, so
    // a temporary file left by a failed write would also spoil a comparison.
    for (const auto& entry : fs::directory_iterator(Work())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static bool Shown(const char* window) { return !KORUIJournal::Instance().EntriesFor(window).empty(); }
  // An exchange object of the part made as an earlier save as type leaves it, linked to the part.
  int32_t ExchangeChildInPdm(const std::string& fileName) {
    // The file type is recorded as cgr whatever the name says, so a child called "cover.xyz"
    // differs from a normal one only by its extension.
    KORPdmObjectRef ref;
    const KORPdmStatus made = CoreSession().ObjectStore().CreateObject(
        KORPdmDefaultClass::Exchange, KORPdmDocumentRecord((Work() / fileName).string(), {}, "RQX_KORVA_REPRESENT", "cgr"), ref);
    EXPECT_TRUE(made.IsOk()) << made.Message();
    int32_t linkId = 0;
    EXPECT_TRUE(CoreSession().ObjectStore().CreateLink(_part, {ref, "RQX_KOR_EXCHANGE_LNK", 1, {}}, linkId).IsOk());
    return ref.objectId;
  }

  // Optional because its value depends on the installation folder, which is known only during the
  // set-up.
  std::optional<KORTestEnv> _reffiles;
  RecordedProgress* _progress = nullptr;
  KORIProgressTaskUI_var _progressHandle;
  std::vector<KORDocumentRef> _documents;
  // The PDM identity of the part from the latest PartInPdm call, used as the parent of the
  // exchange links.
  KORPdmObjectRef _part;
};

TEST_F(SaveAsTypeManagerTest, WhatItCannotStartWithEndsAtOnceAndChangesNothing) {
  fs::create_directories(Work());
  _documents.push_back(KORVtiTestSaved("KORPart", (Work() / "alone.KORPart").string()));
  KORIDBItemInt_var part(_documents.back()->GetObject());
  EXPECT_EQ(SaveAs(part, "cgr"), E_FAIL) << "not connected";
  // The first attempt ran before this call, so it was refused for the missing connection; the
  // later ones can fail only through their own argument.
  ConnectModule();
  EXPECT_EQ(SaveAs(nullptr, "cgr"), E_FAIL);
  EXPECT_EQ(SaveAs(part, ""), E_FAIL);
  // The manager is built by hand because the SaveAs helper passes the recorder and so cannot test
  // a null progress window.
  SaveAsTypeManager manager(part, u"cgr", 1);
  EXPECT_EQ(manager.VantorelSaveAsType(nullptr), E_FAIL);
  EXPECT_TRUE(Documents().empty());
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"alone.KORPart"}));
  EXPECT_TRUE(KORUIJournal::Instance().Entries().empty()) << "no message";
}

TEST_F(SaveAsTypeManagerTest, ThePartGetsItsExchangeObjectItsFileAndTheLinkAndTheSaveAnswersSuccess) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("bracket.KORPart");
  EXPECT_EQ(SaveAs(part, "cgr"), S_OK);
  const auto made = DocumentOf("bracket.cgr");
  // An ASSERT, because the result is dereferenced below and an empty optional must end the test
  // here.
  ASSERT_TRUE(made);
  EXPECT_EQ(made->ref.classId, KORPdmDefaultClass::Exchange);
  EXPECT_EQ(made->state, KORPdmState::New);
  EXPECT_EQ(fs::path(made->directory), Work());
  EXPECT_EQ(ExchangeChildren(), (std::vector<int32_t>{made->ref.objectId}));
  EXPECT_EQ(_progress->range, "0..3");
  // With the link flag set there are three steps, and the link is the third: without it the range
  // is 0..2 and the positions stop at 2.
  EXPECT_EQ(_progress->positions, (std::vector<int>{1, 2, 3}));
  KORDocumentRef copy;
  ASSERT_EQ(KORDocumentServices::Open((Work() / "bracket.cgr").string(), copy), S_OK);
  EXPECT_EQ(copy->GetType(), "cgr");
  // A different UUID shows that the file is a document of its own and not the source under another
  // name.
  EXPECT_NE(copy->GetUUID(), _documents.back()->GetUUID());
  EXPECT_FALSE(Shown("RecordlistPreparationFailed"));
}

TEST_F(SaveAsTypeManagerTest, WithoutTheLinkFlagNoLinkIsWrittenAndTheRangeEndsAtTwo) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("flange.KORPart");
  EXPECT_EQ(SaveAs(part, "model", 0), S_OK);
  EXPECT_TRUE(DocumentOf("flange.model"));
  EXPECT_TRUE(ExchangeChildren().empty());
  EXPECT_EQ(_progress->range, "0..2");
  EXPECT_EQ(_progress->positions, (std::vector<int>{1, 2}));
}

TEST_F(SaveAsTypeManagerTest, ANameTakenOnDiskOrByADocumentOfThePdmIsPassedOverAndNoFileIsOverwritten) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("hinge.KORPart");
  // The text is no host document, so any write over the file shows in the comparison after the
  // save.
  KORTestWriteFile((Work() / "hinge.cgr").string(), "someone else's\n");
  // The PDM holds a document of the next name, its file elsewhere: its object must not be the one saved.
  KORPdmObjectRef held;
  ASSERT_TRUE(CoreSession()
                  .ObjectStore()
                  .CreateObject(KORPdmDefaultClass::Exchange,
                                KORPdmDocumentRecord((fs::path(Folder()) / "hinge_1.cgr").string(), {}, "RQX_KORVA_REPRESENT", "cgr"), held)
                  .IsOk());
  // The names are tried in turn: hinge.cgr is on disk, hinge_1.cgr is held by the PDM for another
  // folder, so hinge_2.cgr is the first one free in both places.
  EXPECT_EQ(SaveAs(part, "cgr"), S_OK);
  EXPECT_EQ(KORTestReadFile((Work() / "hinge.cgr").string()), "someone else's\n");
  EXPECT_FALSE(fs::exists(Work() / "hinge_1.cgr"));
  const auto made = DocumentOf("hinge_2.cgr");
  ASSERT_TRUE(made);
  EXPECT_TRUE(fs::exists(Work() / "hinge_2.cgr"));
  EXPECT_EQ(ExchangeChildren(), (std::vector<int32_t>{made->ref.objectId}));
}

TEST_F(SaveAsTypeManagerTest, ATargetWhoseExtensionThePdmDoesNotConfirmStoresNothing) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("pin.KORPart");
  // The table gives "odd" the file type cgr but the extension odd, so the type is found and the
  // save stops at the extension.
  EXPECT_EQ(SaveAs(part, "odd"), E_FAIL);
  EXPECT_TRUE(Shown("RecordlistPreparationFailed"));
  // The one document left is the source part itself.
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"pin.KORPart"}));
}

TEST_F(SaveAsTypeManagerTest, AFailedPdmSaveShowsItsMessageAndStoresNothing) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("rod.KORPart");
  // The fault makes the PDM's own save fail, so this failure comes before there is a new object or
  // file to take back.
  KORPdmRunningClient()->Faults().FailWithStatus("Save", 1);
  EXPECT_EQ(SaveAs(part, "cgr"), E_FAIL);
  EXPECT_TRUE(Shown("SaveAsTypeInVTFailed"));
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"rod.KORPart"}));
}

// A disk save that fails at one of its steps.
struct DiskFailure {
  const char* name;
  KORFileBatchStep step;
};

// The new object is taken back and no file is left, not even one the write had already put in place before
// it failed.
class SaveAsTypeDiskFailureTest : public SaveAsTypeManagerTest, public ::testing::WithParamInterface<DiskFailure> {};

TEST_P(SaveAsTypeDiskFailureTest, LeavesNeitherTheNewObjectNorAFile) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("plate.KORPart");
  const KORFileBatchStep failing = GetParam().step;
  // The hook answers with an errno value: EIO makes the chosen step fail, 0 lets the others go on.
  // It ignores the path, so the step fails for whichever file reaches it.
  KORFileBatch::SetFaultHook([failing](KORFileBatchStep step, const std::string&) { return step == failing ? EIO : 0; });
  EXPECT_EQ(SaveAs(part, "cgr"), E_FAIL);
  // The hook must go before the second save below, which has to succeed.
  KORFileBatch::SetFaultHook({});
  EXPECT_TRUE(Shown("SaveAsTypeOnDiscFailed"));
  EXPECT_EQ(Documents().size(), 1u) << "the new object is deleted";
  EXPECT_TRUE(ExchangeChildren().empty());
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"plate.KORPart"}));
  // Nothing stands in the way of the next try.
  EXPECT_EQ(SaveAs(part, "cgr"), S_OK);
  // The second try gets plate.cgr and not plate_1.cgr, which shows that neither a file nor a PDM
  // object still holds the first name.
  EXPECT_TRUE(DocumentOf("plate.cgr"));
}

// The steps are listed by hand, so a step added to KORFileBatchStep is not covered until it gets a
// line here.
INSTANTIATE_TEST_SUITE_P(EachStep, SaveAsTypeDiskFailureTest,
                         ::testing::Values(DiskFailure{"create", KORFileBatchStep::Create},
                                           DiskFailure{"write", KORFileBatchStep::Write},
                                           DiskFailure{"flush", KORFileBatchStep::Flush},
                                           DiskFailure{"rename", KORFileBatchStep::Rename},
                                           DiskFailure{"flush folder", KORFileBatchStep::FlushFolder}),
                         KORTestCaseName());

TEST_F(SaveAsTypeManagerTest, ANewObjectThePdmWillNotDeleteIsNamedInTheSaveReport) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("clip.KORPart");
  KORFileBatch::SetFaultHook([](KORFileBatchStep step, const std::string&) { return step == KORFileBatchStep::Write ? ENOSPC : 0; });
  // Two faults together: the full disk fails the write after the PDM has made the object, and this
  // one then fails its deletion.
  KORPdmRunningClient()->Faults().FailWithStatus("DeleteEx", 1);
  EXPECT_EQ(SaveAs(part, "cgr"), E_FAIL);
  const auto kept = DocumentOf("clip.cgr");
  ASSERT_TRUE(kept);
  // The report must carry both the key and the object's id, since the id is what lets the user
  // find the object that stayed behind.
  bool named = false;
  for (const KORVtiReportError& error : KORVtiReportWindowManager::Get().Errors())
    named = named || (error.GetKey() == "SaveAsTypeNewObjectKept" &&
                      error.GetText().ToUTF8().find(std::to_string(kept->ref.objectId)) != std::string::npos);
  EXPECT_TRUE(named);
  // The file is removed even though its object could not be.
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"clip.KORPart"}));
}

TEST_F(SaveAsTypeManagerTest, TheSourcesExchangeLinksAreKeptEvenToAChildOfATypeTheTableDoesNotKnow) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("cover.KORPart");
  // The table written by the set-up has no line for the extension xyz, so the save cannot tell
  // this child's type.
  const int32_t odd = ExchangeChildInPdm("cover.xyz");
  const int32_t light = ExchangeChildInPdm("cover_old.cgr");
  EXPECT_EQ(SaveAs(part, "model"), S_OK);
  const auto made = DocumentOf("cover.model");
  ASSERT_TRUE(made);
  // Both earlier children and the new object must be linked: the update adds the new link without
  // losing one it cannot classify.
  std::vector<int32_t> expected{odd, light, made->ref.objectId};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ExchangeChildren(), expected);
}

TEST_F(SaveAsTypeManagerTest, AChildThatCannotBeReadStopsTheLinkUpdateBeforeItDropsALink) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("lid.KORPart");
  const int32_t earlier = ExchangeChildInPdm("lid_old.cgr");
  // The PDM save and the disk save still go through; the fault strikes when the link update reads
  // the existing children.
  KORPdmRunningClient()->Faults().FailWithError("RetrieveAttributes", "the PDM server went away");
  EXPECT_EQ(SaveAs(part, "cgr"), E_FAIL);
  // Cleared before the checks, so that they read the PDM undisturbed.
  KORPdmRunningClient()->Faults().ClearAll();
  EXPECT_TRUE(Shown("SaveAsTypeUpdateLinksFailed"));
  EXPECT_EQ(ExchangeChildren(), (std::vector<int32_t>{earlier}));
  // Unlike after a disk failure, nothing is taken back here: only the new link is missing.
  EXPECT_TRUE(DocumentOf("lid.cgr")) << "the new document and its file stay";
  EXPECT_TRUE(fs::exists(Work() / "lid.cgr"));
}

// What the user answers in the PDM's save dialog and to the question of replacing a file.
class SaveAsTypeDialogTest : public SaveAsTypeManagerTest {
 protected:
  // Answers must be queued before the save that opens the window. A failed ASSERT in here ends
  // only this helper, not the calling test, though the test still counts as failed.
  static void Answer(const char* window, const char* text) {
    std::string error;
    ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText(window, text, error)) << error;
  }
};

TEST_F(SaveAsTypeDialogTest, ACancelledPdmSaveIsARefusalWithoutMessageAndStoresNothing) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("nut.KORPart");
  Answer("VantorelSave", "Cancel");
  // E_ABORT stands for the user's own refusal, whereas the failures in the other tests give E_FAIL
  // and a message.
  EXPECT_EQ(SaveAs(part, "cgr"), E_ABORT);
  EXPECT_FALSE(Shown("SaveAsTypeInVTFailed"));
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"nut.KORPart"}));
}

TEST_F(SaveAsTypeDialogTest, AnExistingFileNamedInThePdmDialogIsReplacedOnlyWithTheUsersLeave) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("gear.KORPart");
  KORTestWriteFile((Work() / "theirs.cgr").string(), "someone else's\n");
  Answer("VantorelSave", "type FileName \"theirs.cgr\", OK");
  Answer("SaveAsTypeReplaceFile", "No");
  EXPECT_EQ(SaveAs(part, "cgr"), E_ABORT);
  EXPECT_EQ(KORTestReadFile((Work() / "theirs.cgr").string()), "someone else's\n");
  EXPECT_FALSE(DocumentOf("theirs.cgr")) << "the object the PDM made for it is deleted";
  EXPECT_TRUE(ExchangeChildren().empty());

  // Both answers are queued anew, since the second save opens both windows again.
  Answer("VantorelSave", "type FileName \"theirs.cgr\", OK");
  Answer("SaveAsTypeReplaceFile", "Yes");
  EXPECT_EQ(SaveAs(part, "cgr"), S_OK);
  // The foreign text is gone and the file now carries the host's type entry, so it was really
  // rewritten.
  EXPECT_NE(KORTestReadFile((Work() / "theirs.cgr").string()).find("type=\"cgr\""), std::string::npos);
  const auto made = DocumentOf("theirs.cgr");
  ASSERT_TRUE(made);
  EXPECT_EQ(ExchangeChildren(), (std::vector<int32_t>{made->ref.objectId}));
}

TEST_F(SaveAsTypeDialogTest, ANameTypedWithoutTheTargetsExtensionIsNotWrittenAndItsObjectIsTakenBack) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("cam.KORPart");
  // A name of the host's own type would make the save move the document in session onto it.
  Answer("VantorelSave", "type FileName \"other.KORPart\", OK");
  EXPECT_EQ(SaveAs(part, "cgr"), E_FAIL);
  // The typed name has no folder, yet this is the message for it: the same window also reports a
  // wrong extension.
  EXPECT_TRUE(Shown("SaveAsTypeOutsideWorkFolder"));
  EXPECT_EQ(Documents().size(), 1u);
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"cam.KORPart"}));
  // The source must still stand at its own path, not at the typed one.
  EXPECT_EQ(fs::path(_documents.back()->GetPhysicalPath()), Work() / "cam.KORPart");
}

TEST_F(SaveAsTypeDialogTest, ARefusalAfterThePdmTookTheNameOfADocumentItHeldDeletesNoObjectTheSaveDidNotMake) {
  ConnectModule();
  KORIDBItemInt_var part = PartInPdm("shaft.KORPart");
  KORPdmObjectRef held;
  ASSERT_TRUE(CoreSession()
                  .ObjectStore()
                  .CreateObject(KORPdmDefaultClass::Exchange,
                                KORPdmDocumentRecord((Work() / "far.cgr").string(), {}, "RQX_KORVA_REPRESENT", "cgr"), held)
                  .IsOk());
  // The name is taken twice, by a PDM object and by a file on disk, so the question of replacing
  // the file comes up for an object that existed before the save.
  KORTestWriteFile((Work() / "far.cgr").string(), "kept\n");
  // The PDM saves into the document it holds under the typed name.
  Answer("VantorelSave", "type FileName \"far.cgr\", OK");
  Answer("SaveAsTypeReplaceFile", "No");
  EXPECT_EQ(SaveAs(part, "cgr"), E_ABORT);
  EXPECT_EQ(KORTestReadFile((Work() / "far.cgr").string()), "kept\n");
  const auto still = DocumentOf("far.cgr");
  ASSERT_TRUE(still);
  // The same id shows that the object was left alone, not deleted and made again. In the refusal
  // for theirs.cgr the object was the save's own and had to go.
  EXPECT_EQ(still->ref.objectId, held.objectId);
  EXPECT_TRUE(ExchangeChildren().empty());
}

}  // namespace
