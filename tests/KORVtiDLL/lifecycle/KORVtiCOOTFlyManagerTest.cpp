// Check out on the fly against a fresh PDM installation: documents noted when modified, proposed once the
// host is idle in one question (answered in the journal) or, without user interface, noted as events.
#include <filesystem>

#include "KORApplication.h"
#include "KORMsgCatalog.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORVtiSaveFixture.h"
#include "KORVtiToolsOptions.h"
#include "automation/KORVtiVB.h"
#include "engine/CCADDllApp.h"
#include "lifecycle/KORVtiCOOTFlyManager.h"

namespace fs = std::filesystem;

namespace {

// The module's own message catalogue, so that the question reads as users read it.
class ModuleCatalog {
 public:
  // The member _path is constructed before this body runs, so the cache is dropped with the
  // module's catalogue path already in place and the next message lookup starts afresh.
  ModuleCatalog() { KORMsgCatalog::ResetCache(); }
  // The body runs before _path is destroyed. Dropping the cache here keeps messages read from the
  // module's catalogue from reaching tests that run later in the same process.
  ~ModuleCatalog() { KORMsgCatalog::ResetCache(); }

 private:
  KORTestEnv _path{"KORMsgCatalogPath", KOR_TEST_SOURCE_DIR "/resources"};
};

// A failed ASSERT leaves only this helper, not the test that called it, so a caller would carry on
// with the option unchanged and the failure recorded.
void SetAutoCheckOut(int on) {
  KORBaseUnknown_var controller;
  ASSERT_EQ(GetKORVtiVantorelSettingCtrl(KORIVtiVantorelSettingAtt::ClassId(), controller), S_OK);
  ASSERT_EQ(KORIVtiVantorelSettingAtt_var(controller.get())->SetAutoCheckOut(on), S_OK);
}

class KORVtiCOOTFlyManagerTest : public KORVtiSaveTestBase {
 protected:
  // The manager's pending list and the event list are static and outlive a test, so both are
  // emptied before each one. The base comes first because it sets up the installation that the
  // rest works against.
  void SetUp() override {
    KORVtiSaveTestBase::SetUp();
    KORVtiCOOTFlyManager::Reset();
    KORVtiVB::ClearEventList();
    // With the option off AddDoc still answers S_OK but notes nothing, so every test here needs it
    // on unless it switches it off itself.
    SetAutoCheckOut(1);
  }
  // Undoes SetUp in reverse: the option and the static lists are put back while the base's
  // installation still stands.
  void TearDown() override {
    SetAutoCheckOut(0);
    KORVtiCOOTFlyManager::Reset();
    KORVtiVB::ClearEventList();
    KORVtiSaveTestBase::TearDown();
  }
  // A saved part whose PDM object is in that state.
  KORDocumentRef InState(const std::string& path, int state) {
    // The path may lie in a subfolder that does not exist yet, as "temp" and "temporary" do in the
    // test of the temporary folder.
    fs::create_directories(fs::path(path).parent_path());
    _documents.push_back(KORVtiTestSaved("KORPart", path));
    // Each call adds one reference, so refs[i] belongs to the document of the i-th InState call,
    // counted from 0. State(i) depends on that order.
    refs.push_back(KORVtiTestInPdm(CoreSession(), _documents.back(), state));
    return _documents.back();
  }
  // Copies the manager's list into UTF-8 strings, so that a test can compare it as a whole, order
  // and number included.
  static std::vector<std::string> Pending() {
    KORListValKORUnicodeString paths;
    KORVtiCOOTFlyManager::GetPendingDocs(paths);
    std::vector<std::string> out;
    for (const KORUnicodeString& path : paths) out.push_back(path.ToUTF8());
    return out;
  }
  // Asks the object store each time, so the answer is what the PDM holds now and not what the open
  // document last knew.
  short State(size_t i) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(refs[i], info).IsOk());
    return info.state;
  }
  std::vector<KORPdmObjectRef> refs;
  // As a fixture member it is built before SetUp and destroyed after TearDown, so the module's
  // messages are in force for the whole test.
  ModuleCatalog catalog;
};

}  // namespace

// AddDoc is called by hand here, as no document callbacks are attached. The test follows one path
// through noting, the idle subscription, the question and the emptied list.
TEST_F(KORVtiCOOTFlyManagerTest, AModifiedDocumentIsNotedOnceAndProposedWhenTheHostIsIdle) {
  KORDocumentRef part = InState(Work("Crank.KORPart"), KORPdmState::CheckedIn);
  SetAutoCheckOut(0);
  EXPECT_EQ(KORVtiCOOTFlyManager::AddDoc(part), S_OK);
  EXPECT_TRUE(Pending().empty()) << "auto check out off";
  SetAutoCheckOut(1);

  // Gives the document a modification to be noted for. The call made before it, with the option
  // off, left no trace that could count towards the list.
  part->SetDocProperty("Note", "changed");
  EXPECT_EQ(KORVtiCOOTFlyManager::AddDoc(part), S_OK);
  EXPECT_EQ(KORVtiCOOTFlyManager::AddDoc(part), S_OK);
  EXPECT_EQ(Pending(), std::vector<std::string>{Work("Crank.KORPart")}) << "modified twice, noted once";
  // Two AddDoc calls share one idle subscription; a second one would bring the proposal up twice.
  EXPECT_EQ(KORApplication::MainApplication()->SubscriptionCount(KORApplication::Idle), 1u);

  // The interface is switched on only now, just before the pump that delivers the idle
  // notification, because it decides between a question and an event.
  KORVtiSetUI(1);
  KORApplication::MainApplication()->Pump();
  EXPECT_TRUE(Pending().empty());
  EXPECT_EQ(KORApplication::MainApplication()->SubscriptionCount(KORApplication::Idle), 0u) << "proposed once";
  const auto asked = KORUIJournal::Instance().EntriesFor("GlobalCheckOut");
  ASSERT_FALSE(asked.empty());
  KORUnicodeString name;
  // The question names the document by the PDM item's display name, not by its file path, so the
  // expected text is built from the same source.
  KORIDBItemInPDM_var(part->GetObject())->GetDisplayName(name);
  EXPECT_NE(asked.front().text.find("To check out:\n" + name.ToUTF8() + "\n"), std::string::npos) << asked.front().text;
  EXPECT_NE(asked.front().text.find("Check out this document now?"), std::string::npos) << asked.front().text;
  // No answer was queued for the dialog, so the journal's default applies and the object must stay
  // as it was.
  EXPECT_EQ(State(0), KORPdmState::CheckedIn) << "declined by default: nothing checked out";
}

// Here AddDoc is not called by the test: once the callbacks are attached, the property change
// alone must bring the document into the pending list.
TEST_F(KORVtiCOOTFlyManagerTest, TheFirstModificationOfADocumentHandsItOver) {
  KORDocumentRef part = InState(Work("Crank.KORPart"), KORPdmState::CheckedIn);
  KORVtiCADDllApp->AddDocumentCallbacks(part);
  part->SetDocProperty("Note", "changed");
  EXPECT_EQ(Pending(), std::vector<std::string>{Work("Crank.KORPart")});
}

TEST_F(KORVtiCOOTFlyManagerTest, WithoutUserInterfaceTheProposalIsAnEventAndNothingIsCheckedOut) {
  KORDocumentRef part = InState(Work("Crank.KORPart"), KORPdmState::CheckedIn);
  part->SetDocProperty("Note", "changed");
  ASSERT_EQ(KORVtiCOOTFlyManager::AddDoc(part), S_OK);
  KORApplication::MainApplication()->Pump();
  // Starts at 0, so that the 1 expected below can only come from the search having found the
  // event.
  int position = 0;
  KORVtiVB::FindEvent("COOTFly proposed on document Crank.KORPart", position);
  EXPECT_EQ(position, 1);
  // The event replaces the question: the journal must hold no entry for the dialog at all.
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("GlobalCheckOut").empty());
  EXPECT_EQ(State(0), KORPdmState::CheckedIn);
}

TEST_F(KORVtiCOOTFlyManagerTest, DocumentsInThePdmsTemporaryFolderAreNeverProposed) {
  KORDocumentRef inside = InState((fs::path(Folder()) / "temp" / "Copy.KORPart").string(), KORPdmState::CheckedIn);
  // A refusal is E_FAIL, unlike the S_OK given when the option is off, so a caller can tell the
  // two apart although neither notes anything.
  EXPECT_EQ(KORVtiCOOTFlyManager::AddDoc(inside), E_FAIL);
  EXPECT_TRUE(Pending().empty());
  // A folder whose name only begins like the temporary folder's is another folder.
  KORDocumentRef beside = InState((fs::path(Folder()) / "temporary" / "Own.KORPart").string(), KORPdmState::CheckedIn);
  // The path with "temporary" starts with the same characters as the one with "temp", so a bare
  // comparison of prefixes would wrongly refuse this document.
  EXPECT_EQ(KORVtiCOOTFlyManager::AddDoc(beside), S_OK);
  EXPECT_EQ(Pending().size(), 1u);
}

TEST_F(KORVtiCOOTFlyManagerTest, AReleasedDocumentWhoseAttributesChangedGoesToANewRelease) {
  KORDocumentRef released = InState(Work("Lever.KORPart"), KORPdmState::Released);
  KORDocumentRef modified = InState(Work("Crank.KORPart"), KORPdmState::CheckedIn);
  // Only the mapping is marked dirty; the released document itself gets no property change, unlike
  // the checked-in one on the next line.
  KORVtiSetMappingDirty(released);
  modified->SetDocProperty("Note", "changed");
  KORListValKORBaseUnknown_var checkOut, newRelease;
  KORUnicodeString message;
  // Sorting is called directly, without AddDoc or the idle step, so the two result lists show the
  // decision alone.
  ASSERT_EQ(KORVtiCOOTFlyManager::SortDocuments({released, modified}, checkOut, newRelease, message), S_OK);
  ASSERT_EQ(newRelease.Size(), 1);
  // These lists count from 1, and the entry must be the very object of the document, which is why
  // pointers are compared.
  EXPECT_EQ(newRelease[1].get(), released->GetObject());
  ASSERT_EQ(checkOut.Size(), 1);
  EXPECT_EQ(checkOut[1].get(), modified->GetObject());
}

TEST_F(KORVtiCOOTFlyManagerTest, AnsweredYesTheNewReleaseRunsBeforeTheCheckOut) {
  KORDocumentRef released = InState(Work("Lever.KORPart"), KORPdmState::Released);
  KORDocumentRef checkedIn = InState(Work("Crank.KORPart"), KORPdmState::CheckedIn);
  for (const KORDocumentRef& document : {released, checkedIn}) {
    document->SetDocProperty("Note", "changed");
    ASSERT_EQ(KORVtiCOOTFlyManager::AddDoc(document), S_OK);
  }
  KORVtiSetUI(1);
  // A queued answer serves one question, which is enough for the proposal. The life-cycle dialog
  // opens once per operation, so it gets a standing answer instead.
  KORUIJournal::Instance().QueueAnswer("GlobalCheckOut", KORUIAnswer::Button(KORUIButtonYes));
  KORUIJournal::Instance().SetStandingAnswer("VantorelLifeCycle", KORUIAnswer::Button(KORUIButtonOK));
  KORApplication::MainApplication()->Pump();
  // The journal is a single shared instance; a standing answer left in it would go on answering
  // dialogs in later tests.
  KORUIJournal::Instance().ClearStandingAnswer("VantorelLifeCycle");
  std::vector<std::string> operations;
  // Only "show" entries are kept, because the journal may record other events for the same dialog
  // and each operation should count once, in the order shown.
  for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor("VantorelLifeCycle"))
    if (entry.event == "show") operations.push_back(entry.title);
  EXPECT_EQ(operations, (std::vector<std::string>{"NEWRELEASE", "CHECKOUT"}));
  KORPdmObjectRef latest;
  ASSERT_TRUE(CoreSession().ObjectStore().LastRevision(refs[0], latest).IsOk());
  EXPECT_NE(latest, refs[0]) << "a new release of the released document";
  // Index 1 is Crank.KORPart, the second document made. It is checked out as it is, while
  // Lever.KORPart at index 0 gets a new revision.
  EXPECT_EQ(State(1), KORPdmState::CheckedOut);
}

namespace {
// One row gives the number of names handed in, the number expected in the text and whether "..."
// must appear.
struct EllipsisCase {
  const char* name;
  int names;
  int listed;
  bool ellipsis;
};
class KORVtiCOOTFlyMessageTest : public testing::TestWithParam<EllipsisCase> {};
}  // namespace

TEST_P(KORVtiCOOTFlyMessageTest, TheQuestionListsAtMostTenNamesAndSaysWhenSomeAreLeftOut) {
  const EllipsisCase& c = GetParam();
  // This suite does not use the fixture above, so it needs a catalogue of its own for the text to
  // be found.
  ModuleCatalog catalog;
  KORListValKORUnicodeString checkedIn;
  // Each name ends in "#", so counting that character counts the names listed. Twelve names run
  // from Doc1# to Doc12#, and ten marks are expected in the text.
  for (int i = 1; i <= c.names; ++i) checkedIn.Append(KORUnicodeString::FromUTF8("Doc" + std::to_string(i) + "#"));
  KORUnicodeString message;
  KORVtiCOOTFlyManager::BuildMessage({}, checkedIn, {}, {}, {}, {}, message);
  const std::string text = message.ToUTF8();
  int listed = 0;
  // The search resumes one character past the last hit; starting again at the hit itself would
  // never end.
  for (std::size_t at = text.find('#'); at != std::string::npos; at = text.find('#', at + 1)) ++listed;
  EXPECT_EQ(listed, c.listed) << text;
  EXPECT_EQ(text.find("...") != std::string::npos, c.ellipsis) << text;
}

// Ten is the edge: all ten are listed without "...", while twelve still list ten and add it. The
// first field must be a unique, valid test name.
INSTANTIATE_TEST_SUITE_P(Names, KORVtiCOOTFlyMessageTest,
                         testing::Values(EllipsisCase{"One", 1, 1, false}, EllipsisCase{"Nine", 9, 9, false},
                                         EllipsisCase{"Ten", 10, 10, false}, EllipsisCase{"Twelve", 12, 10, true}),
                         KORTestCaseName());
