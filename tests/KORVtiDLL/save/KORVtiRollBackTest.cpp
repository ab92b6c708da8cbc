// The roll back after a failed disk save against a fresh PDM installation and real documents: a product and
// its two parts, all checked out, saved with changes only in session while the disk save fails. The question
// is answered yes or no through the UI journal, the undo check out fails at its PDM call or is refused for
// parts the product uses, and without user interface nothing is undone; after each the PDM and the local
// files are checked.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "KORPdmFaults.h"
#include "KORTestFiles.h"
#include "KORUIJournal.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiSaveFixture.h"
#include "KORVtiUnloadServices.h"
#include "KORVtjDiscSaveManager.h"
#include "save/KORVtiSaveInVantorel.h"

namespace {

// Makes a product and its two parts known to the PDM before each test and records the vault file
// and local file of each. A test then queues its answers in the UI journal, marks some documents
// as changed, injects a disk failure and saves, in that order, because the save asks its questions
// while it runs. Afterwards the helpers compare the PDM state, the file on disk and the loaded
// document with what SetUp recorded. The three vectors are parallel: index 0 is the plate, 1 the
// pin and 2 the product.
class KORVtiRollBackTest : public KORVtiSaveTestBase {
 protected:
  void SetUp() override {
    KORVtiSaveTestBase::SetUp();
    KORVtiUnloadReloadManager::Reset();
    KORUIJournal::Instance().Reset();
    plate = Part("Plate.KORPart");
    pin = Part("Pin.KORPart");
    product = KORVtiTestSaved("KORProduct", Work("Clamp.KORProduct"), {plate, pin});
    // The order of this list fixes the indexes that the tests pass to ExpectKept and
    // ExpectUntouched, so a new document belongs at its end.
    for (const KORDocumentRef& document : {plate, pin, product}) {
      refs.push_back(KORVtiTestInPdm(CoreSession(), document, 2));
      // Both contents are read before anything changes. An undo is expected to bring back the
      // vault content, and a kept document the local one.
      vault.push_back(KORTestReadFile(Info(refs.back()).vaultFile));
      local.push_back(KORTestReadFile(document->GetPhysicalPath()));
    }
  }
  // Faults, journal and reports are reached through global accessors, not fixture members, so a
  // leftover PDM fault or an unused answer would otherwise carry over into the next test.
  void TearDown() override {
    KORPdmRunningClient()->Faults().ClearAll();
    KORVtiUnloadReloadManager::Reset();
    KORUIJournal::Instance().Reset();
    ResetReporter();
    KORVtiSaveTestBase::TearDown();
  }

  // The user's work since the check out, only in session, and a disk save that fails on the first document.
  void ChangeAndFailOn(const std::vector<KORDocumentRef>& documents) {
    for (const KORDocumentRef& document : documents) {
      document->SetDocProperty("Note", "changed in session");
      // A fatal assertion leaves only this helper: the calling test would go on with no failure
      // injected.
      ASSERT_TRUE(document->IsDirty());
    }
    // The list must not be empty, since its first entry is the one that fails. The other documents
    // are only marked as changed.
    KORVtjDiscSaveManager::InjectFailure(documents.front()->GetPhysicalPath());
  }
  KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
    return info;
  }
  // Looks the document up by path, so after an unload and reload it returns the newly loaded
  // document, while the fixture's own reference still names the earlier one.
  static KORDocumentRef InSession(const std::string& path) { return KORSession::GetPtrSession()->FindDocumentByPath(path); }
  static std::vector<std::string> Shown(const std::string& window) {
    std::vector<std::string> texts;
    // Entries for the answers are skipped, so the size of the result is the number of questions
    // shown, whether or not they were answered.
    for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor(window))
      if (entry.event != "answer") texts.push_back(entry.title + ": " + entry.text);
    return texts;
  }
  // Reduces each reported path to its file name, so expectations do not depend on the work folder.
  // The names come in report order, which is why tests expecting two of them sort first.
  static std::vector<std::string> ReportedFor(const std::string& key) {
    std::vector<std::string> files;
    for (const KORVtiReportError& error : KORVtiReportWindowManager::Get().Errors())
      if (error.GetKey() == key.c_str())
        files.push_back(std::filesystem::path(error.GetDocument().ToUTF8()).filename().string());
    return files;
  }
  // A document as the failed save left it: checked out, its local file the user's, its changes still in
  // session, and taken again by the next save.
  void ExpectKept(size_t i, const KORDocumentRef& before) {
    SCOPED_TRACE(before->GetPhysicalPath());
    EXPECT_EQ(Info(refs[i]).state, KORPdmState::CheckedOut);
    EXPECT_EQ(KORTestReadFile(before->GetPhysicalPath()), local[i]) << "the local file is not overwritten";
    // Compares the references, not the paths: a document reloaded from disk would have the same
    // path but would have lost the changes in session.
    EXPECT_EQ(InSession(before->GetPhysicalPath()), before) << "the document stays loaded";
    EXPECT_TRUE(before->IsDirty()) << "its changes in session are kept";
    EXPECT_EQ(KORVtiIsDBDirty(ItemOf(before)), 1);
  }
  // A document the save did not touch.
  void ExpectUntouched(size_t i, const KORDocumentRef& document) {
    // Checks the PDM state and the local file only, and says nothing about the document in
    // session.
    SCOPED_TRACE(document->GetPhysicalPath());
    EXPECT_EQ(Info(refs[i]).state, KORPdmState::CheckedOut);
    EXPECT_EQ(KORTestReadFile(document->GetPhysicalPath()), local[i]);
  }

  KORDocumentRef plate, pin, product;
  std::vector<KORPdmObjectRef> refs;
  std::vector<std::string> vault, local;
};

}  // namespace

TEST_F(KORVtiRollBackTest, AnAcceptedRollBackUndoesTheCheckOutOfTheFailedDocumentAndTheSaveStillFails) {
  KORVtiSetUI(1);
  ChangeAndFailOn({product});
  // Two answers are needed: one accepts the roll back, the other accepts losing the changes in
  // session.
  KORUIJournal::Instance().QueueAnswer("NotifyDlg", KORUIAnswer::Button(KORUIButtonYes));
  KORUIJournal::Instance().QueueAnswer("UndoCOUnloadDirty", KORUIAnswer::Button(KORUIButtonYes));
  const HRESULT saved = VantorelSave(ItemOf(product), nullptr);
  EXPECT_TRUE(FAILED(saved)) << "a file was not written: the save did not succeed, rolled back or not";
  // E_ABORT is itself a failure code, so FAILED alone would not tell a failed save from a declined
  // one.
  EXPECT_NE(saved, E_ABORT);
  EXPECT_EQ(Shown("NotifyDlg"),
            (std::vector<std::string>{"Save Disk Error: Critical errors during Save disk, do you want do a roll back\n"
                                      "Clamp.KORProduct\n"}));
  EXPECT_EQ(Shown("UndoCOUnloadDirty").size(), 1u) << "the changes in session are lost only with consent";

  EXPECT_EQ(Info(refs[2]).state, KORPdmState::CheckedIn);
  EXPECT_EQ(KORTestReadFile(Work("Clamp.KORProduct")), vault[2]) << "the file of the revision before the check out";
  // The lookup is repeated because the product reference was taken before the unload.
  const KORDocumentRef reloaded = InSession(Work("Clamp.KORProduct"));
  ASSERT_TRUE(reloaded) << "reloaded from that file";
  EXPECT_FALSE(reloaded->IsDirty());
  ExpectUntouched(0, plate);
  ExpectUntouched(1, pin);
}

TEST_F(KORVtiRollBackTest, ADeclinedRollBackListsTheFailedDocumentsKeepsThemAndAbortsTheSave) {
  KORVtiSetUI(1);
  // The failure is injected for the plate alone, yet the pin must be listed and kept as well.
  ChangeAndFailOn({plate, pin});
  KORUIJournal::Instance().QueueAnswer("NotifyDlg", KORUIAnswer::Button(KORUIButtonNo));
  EXPECT_EQ(VantorelSave(ItemOf(product), nullptr), E_ABORT);
  const std::vector<std::string> asked = Shown("NotifyDlg");
  ASSERT_EQ(asked.size(), 1u);
  // The line break on each side makes the name match a whole line, and searching for each name
  // separately leaves their order open.
  EXPECT_NE(asked[0].find("\nPlate.KORPart\n"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("\nPin.KORPart\n"), std::string::npos) << asked[0];
  EXPECT_TRUE(Shown("UndoCOUnloadDirty").empty());
  ExpectKept(0, plate);
  ExpectKept(1, pin);
  ExpectUntouched(2, product);
}

TEST_F(KORVtiRollBackTest, WithoutUserInterfaceNothingIsUndoneAndTheKeptDocumentsAreReported) {
  // No user interface is switched on and no answer is queued here, unlike in the other tests.
  ChangeAndFailOn({plate, pin});
  const HRESULT saved = VantorelSave(ItemOf(product), nullptr);
  EXPECT_TRUE(FAILED(saved));
  // Nobody declined anything, so the result must not look like a cancelled save.
  EXPECT_NE(saved, E_ABORT);
  ExpectKept(0, plate);
  ExpectKept(1, pin);
  ExpectUntouched(2, product);
  std::vector<std::string> reported = ReportedFor("DiskSaveFailure.KeptCheckedOut");
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, (std::vector<std::string>{"Pin.KORPart", "Plate.KORPart"}));
}

TEST_F(KORVtiRollBackTest, AnUndoThatFailsAtThePdmIsReportedAsAFailureAndLosesNothing) {
  KORVtiSetUI(1);
  ChangeAndFailOn({product});
  KORUIJournal::Instance().QueueAnswer("NotifyDlg", KORUIAnswer::Button(KORUIButtonYes));
  KORUIJournal::Instance().QueueAnswer("UndoCOUnloadDirty", KORUIAnswer::Button(KORUIButtonYes));
  // Both questions are accepted, so the undo gets as far as this PDM call and fails only there.
  KORPdmRunningClient()->Faults().FailWithError("GroupUndoCheckOutEx", "the PDM is gone");
  const HRESULT saved = VantorelSave(ItemOf(product), nullptr);
  EXPECT_TRUE(FAILED(saved));
  EXPECT_NE(saved, E_ABORT);
  // Without this check, an undo refused before the PDM was called could pass for the failure meant
  // here.
  EXPECT_GT(KORPdmRunningClient()->Faults().Calls("GroupUndoCheckOutEx"), 0) << "the undo reached the PDM";
  EXPECT_EQ(ReportedFor("UndoCheckOutIReport.Error"), std::vector<std::string>{"Clamp.KORProduct"});
  ExpectKept(2, product);
  ExpectUntouched(0, plate);
  ExpectUntouched(1, pin);
}

TEST_F(KORVtiRollBackTest, PartsTheLoadedProductUsesAreNotUndoneAloneAndAreReported) {
  KORVtiSetUI(1);
  ChangeAndFailOn({plate, pin});
  // Only the roll back question gets an answer, because the undo is expected to be refused while
  // the loaded product still uses the parts.
  KORUIJournal::Instance().QueueAnswer("NotifyDlg", KORUIAnswer::Button(KORUIButtonYes));
  const HRESULT saved = VantorelSave(ItemOf(product), nullptr);
  EXPECT_TRUE(FAILED(saved));
  EXPECT_NE(saved, E_ABORT);
  std::vector<std::string> reported = ReportedFor("UndoCheckOutIReport.Error");
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, (std::vector<std::string>{"Pin.KORPart", "Plate.KORPart"}));
  ExpectKept(0, plate);
  ExpectKept(1, pin);
  ExpectUntouched(2, product);
}

TEST_F(KORVtiRollBackTest, AFailedDocumentThatIsNotCheckedOutAsksNothingAndIsTakenAgain) {
  KORVtiSetUI(1);
  // The washer is not put into the PDM as SetUp does with the others, so it has no check out and
  // no index in the vectors. That is why ExpectKept cannot be used for it.
  KORDocumentRef washer = Part("Washer.KORPart");
  ChangeAndFailOn({washer});
  const HRESULT saved = VantorelSave(ItemOf(washer), nullptr);
  EXPECT_TRUE(FAILED(saved));
  EXPECT_NE(saved, E_ABORT);
  EXPECT_TRUE(Shown("NotifyDlg").empty()) << "no check out to undo";
  EXPECT_EQ(KORVtiIsDBDirty(ItemOf(washer)), 1) << "the next save takes it again";
  EXPECT_TRUE(InSession(Work("Washer.KORPart"))->IsDirty());
}
