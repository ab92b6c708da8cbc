// The life-cycle operations against a fresh PDM installation and host documents on disk: both roads (the
// PDM's dialog with the user interface, the operation on the object tree without it), refusals that change
// nothing, revisions that are not the latest set aside, and the multiple operations into each item's folder.
#include <filesystem>
#include <fstream>
#include <optional>

#include <gtest/gtest.h>

#include "CCADDllAppTestSupport.h"
#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORSession.h"
#include "KORSysGlobalDictionary.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtjDiscSaveManager.h"
#include "KORTestLabel.h"
#include "KORMsgCatalog.h"
#include "KORTestEnv.h"
#include "session/KORVtiBehaviorTables.h"
#include "engine/CCADDllApp.h"
#include "engine/KORVtiEventsSink.h"
#include "lifecycle/KORVtiLifeCycleOperations.h"
#include "lifecycle/KORVtiLifeCycleServices.h"
#include "lifecycle/KORVtiMacroManagement.h"
#include "save/KORVtiSaveInVantorel.h"

namespace {

namespace fs = std::filesystem;

class KORVtiLifeCycleTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("life-cycle test");
    KORVtiSetUI(1);
    KORSysGlobalDictionary::Get().Reset();
    // The module's catalogues, and the link behaviours a product's save links its parts by.
    KORMsgCatalog::ResetCache();
    _catalogues.emplace("KORMsgCatalogPath", KOR_TEST_SOURCE_DIR "/resources");
    _reffiles.emplace("KORReffilesPath", KOR_TEST_SOURCE_DIR "/resources");
    KORVtiResetLinkBehaviors();
  }
  void TearDown() override {
    _engine = nullptr;
    KORVtiResetVtEventsSink();
    _documents.clear();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KORSysGlobalDictionary::Get().Reset();
    KORVtiSetUI(1);
    _catalogues.reset();
    _reffiles.reset();
    KORMsgCatalog::ResetCache();
    KORVtiResetLinkBehaviors();
    KORVtiPdmTest::TearDown();
  }
  KORIVtiEngineInt_var& Engine() {
    if (!_engine) _engine = KORVtiTestEngine();
    EXPECT_TRUE(_engine);
    return _engine;
  }
  KORDocumentRef Document(const std::string& type, const std::string& name, const std::vector<KORDocumentRef>& parts = {},
                          const std::string& folder = "work") {
    const fs::path where = fs::path(Folder()) / folder;
    fs::create_directories(where);
    _documents.push_back(KORVtiTestSaved(type, (where / name).string(), parts));
    return _documents.back();
  }
  // A product of two parts, saved into the PDM (new objects).
  KORIDBItemInt_var SavedProduct() {
    KORDocumentRef plate = Document("KORPart", "plate.KORPart");
    KORDocumentRef pin = Document("KORPart", "pin.KORPart");
    KORDocumentRef product = Document("KORProduct", "hinge.KORProduct", {plate, pin});
    KORIDBItemInt_var item(product->GetObject());
    EXPECT_EQ(VantorelSave(item, nullptr), S_OK);
    return item;
  }
  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInt_var(document->GetObject()); }
  static KORPdmObjectRef ObjectOf(const KORIDBItemInt_var& item) {
    KORIDBItemInPDM_var inPdm(item.get());
    int32_t objectId = 0;
    int16_t classId = 0;
    EXPECT_TRUE(inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId)));
    return {classId, objectId};
  }
  static KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
    return info;
  }
  // Every document object's state, in the PDM's order.
  static std::vector<int> States() {
    std::vector<KORPdmObjectInfo> all;
    EXPECT_TRUE(CoreSession().ObjectStore().ListObjects(all).IsOk());
    std::vector<int> states;
    for (const KORPdmObjectInfo& info : all)
      if (!info.fileName.empty()) states.push_back(info.state);
    return states;
  }
  static int Shown(const std::string& window) {
    int shown = 0;
    for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor(window))
      shown += entry.event == "show" || entry.event == "modal";
    return shown;
  }
  static void Answer(const char* window, const char* answer) {
    std::string error;
    ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText(window, answer, error)) << error;
  }
  std::vector<KORDocumentRef> _documents;

 private:
  KORIVtiEngineInt_var _engine;
  std::optional<KORTestEnv> _catalogues;
  std::optional<KORTestEnv> _reffiles;
};

// Both roads take a product with its parts through check in and release; only the user-interface road shows
// the PDM's dialog.
class KORVtiLifeCycleRoadTest : public KORVtiLifeCycleTest, public ::testing::WithParamInterface<int> {};

TEST_P(KORVtiLifeCycleRoadTest, AProductWithItsPartsIsCheckedInThenReleasedThroughTheEngine) {
  ConnectModule();
  KORIDBItemInt_var product = SavedProduct();
  KORVtiSetUI(GetParam());
  EXPECT_EQ(Engine()->LifeCycleCheckIn(product, nullptr), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_EQ(States(), (std::vector<int>{1, 1, 1}));
  for (const KORPdmObjectInfo& info : {Info(ObjectOf(product))}) {
    EXPECT_TRUE(fs::is_regular_file(info.vaultFile)) << info.vaultFile;
  }
  int state = -1;
  ASSERT_EQ(KORIDBItemInPDM_var(product.get())->GetState(state), S_OK);
  EXPECT_EQ(state, KORPdmState::CheckedIn) << "the item reads its state again after the operation";
  EXPECT_EQ(Engine()->LifeCycleRelease(product, nullptr), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_EQ(States(), (std::vector<int>{3, 3, 3}));
  EXPECT_EQ(Shown("VantorelLifeCycle"), GetParam() ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, KORVtiLifeCycleRoadTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param ? std::string("WithUserInterface") : std::string("WithoutUserInterface");
                         });

TEST_F(KORVtiLifeCycleTest, DisconnectedOrWithoutAnItemEveryOperationIsRefused) {
  KORIDBItemInt_var part = ItemOf(Document("KORPart", "alone.KORPart"));
  unsigned char tree = 0;
  EXPECT_EQ(KORVtiVantorelCheckInRelease(part, nullptr, "CHECKIN"), E_FAIL);
  EXPECT_EQ(KORVtiVantorelCheckOutNewRelease(part, "CHECKOUT", tree), E_FAIL);
  KORListValKORBaseUnknown_var items;
  items.Append(KORBaseUnknown_var(part.get()));
  EXPECT_EQ(KORVtiVantorelMultipleCheckOutNewRelease(items, "CHECKOUT", 1), E_FAIL);
  KORVtiMacroManagement macro;
  EXPECT_EQ(macro.CheckIn(part), E_ABORT);
  ConnectModule();
  EXPECT_EQ(KORVtiVantorelCheckInRelease(nullptr, nullptr, "CHECKIN"), E_FAIL);
  EXPECT_EQ(macro.CheckIn(nullptr), E_INVALIDARG);
  EXPECT_EQ(macro.CheckOut(IVtObject(), tree), E_INVALIDARG);
  EXPECT_EQ(KORVtiVantorelMultipleCheckOutNewRelease(KORListValKORBaseUnknown_var(), "CHECKOUT", 1), S_FALSE);
}

// The PDM refuses a release by a user without the right: the silent road answers the failure instead of
// reporting success, the dialog road shows the PDM's reason; neither changes anything.
TEST_P(KORVtiLifeCycleRoadTest, AReleaseByAUserWithoutTheRightIsRefusedAndChangesNothing) {
  ConnectModule();
  ASSERT_TRUE(CoreSession().Database().AddUser("bob", "bobsecret", false, KORPdmHashStrength::Minimum).IsOk());
  ASSERT_TRUE(CoreSession().Database().SetOperationRight("bob", "APPROVE", false).IsOk());
  KORIDBItemInt_var product = SavedProduct();
  ASSERT_EQ(KORVtiVantorelCheckInRelease(product, nullptr, "CHECKIN"), S_OK);
  // The same documents, in the session of another user of the PDM.
  KORVtiCADDllApp->ResetOnDisconnect();
  VtCADInterface->Release();
  Connect("bob", "bobsecret");
  KORVtiCADDllApp->InitAtConnection();
  KORIDBItemInPDM_var(product.get())->ResetAll();
  KORUIJournal::Instance().ClearEntries();
  KORVtiSetUI(GetParam());
  EXPECT_EQ(KORVtiVantorelCheckInRelease(product, nullptr, "RELEASE"), E_FAIL);
  EXPECT_EQ(States(), (std::vector<int>{1, 1, 1}));
  bool toldWhy = false;
  for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor("VantorelMessage"))
    toldWhy = toldWhy || entry.text.find("has no right to APPROVE") != std::string::npos;
  EXPECT_EQ(toldWhy, GetParam() == 1) << KORUIJournal::Instance().Print();
}

// A check out or new release of a revision that is not the latest is refused before the PDM is asked.
TEST_F(KORVtiLifeCycleTest, ACheckOutOfARevisionThatIsNotTheLatestIsRefusedWithThePanel) {
  ConnectModule();
  KORIDBItemInt_var part = ItemOf(Document("KORPart", "crank.KORPart"));
  ASSERT_EQ(VantorelSave(part, nullptr), S_OK);
  const KORPdmObjectRef first = ObjectOf(part);
  ToState(first, KORPdmState::Released);
  KORPdmObjectRef second;
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(first, second).IsOk());
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(second).IsOk());
  // The session still holds the first revision.
  ASSERT_EQ(KORIDBItemInPDM_var(part.get())->SetClassIDObjectID(first.objectId, first.classId), S_OK);
  unsigned char tree = 0;
  for (const char* operation : {"CHECKOUT", "NEWRELEASE"}) {
    SCOPED_TRACE(operation);
    KORUIJournal::Instance().ClearEntries();
    EXPECT_EQ(KORVtiVantorelCheckOutNewRelease(part, operation, tree), E_FAIL);
    EXPECT_EQ(Shown("CheckOut impossible"), 1);
    EXPECT_EQ(Shown("VantorelLifeCycle"), 0);
    EXPECT_EQ(Info(first).state, KORPdmState::Released);
    EXPECT_EQ(Info(second).state, KORPdmState::CheckedIn);
  }
}

struct SetAsideCase {
  const char* label;
  int ui;
  bool allOld;
  const char* answer;      // the answer to the panel, when one shows
  HRESULT expected;
  const char* panelKey;    // empty when no panel shows
  int checkedOut;          // of the latest revisions given
};

class KORVtiLifeCycleSetAsideTest : public KORVtiLifeCycleTest, public ::testing::WithParamInterface<SetAsideCase> {};

// Items that are not the latest revision are set aside from a multiple check out; the user is told and may go
// on with the others. Without user interface the report says which were left out.
TEST_P(KORVtiLifeCycleSetAsideTest, OlderRevisionsAreSetAsideFromAMultipleCheckOut) {
  const SetAsideCase& c = GetParam();
  ConnectModule();
  KORIDBItemInt_var old = ItemOf(Document("KORPart", "old.KORPart"));
  KORIDBItemInt_var latest = ItemOf(Document("KORPart", "latest.KORPart"));
  ASSERT_EQ(VantorelSave(old, nullptr), S_OK);
  ASSERT_EQ(VantorelSave(latest, nullptr), S_OK);
  const KORPdmObjectRef first = ObjectOf(old);
  ToState(first, KORPdmState::Released);
  KORPdmObjectRef second;
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(first, second).IsOk());
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(second).IsOk());
  ASSERT_EQ(KORIDBItemInPDM_var(old.get())->SetClassIDObjectID(first.objectId, first.classId), S_OK);
  ToState(ObjectOf(latest), KORPdmState::CheckedIn);
  KORListValKORBaseUnknown_var items;
  items.Append(KORBaseUnknown_var(old.get()));
  if (!c.allOld) items.Append(KORBaseUnknown_var(latest.get()));
  if (*c.answer) Answer("CheckOut impossible", c.answer);
  ResetReporter();
  KORVtiSetUI(c.ui);
  EXPECT_EQ(KORVtiVantorelMultipleCheckOutNewRelease(items, "CHECKOUT", 1), c.expected);
  const auto panels = KORUIJournal::Instance().EntriesFor("CheckOut impossible");
  if (*c.panelKey) {
    ASSERT_FALSE(panels.empty());
    EXPECT_NE(panels.front().text.find("old.KORPart"), std::string::npos) << panels.front().text;
  } else {
    EXPECT_TRUE(panels.empty());
  }
  if (!c.ui) {
    ASSERT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u) << "the item left out is reported";
    EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().front().GetKey(), "MultiCheckOutNotLatestRev");
  }
  EXPECT_EQ(Info(first).state, KORPdmState::Released);
  EXPECT_EQ(Info(ObjectOf(latest)).state, c.checkedOut ? KORPdmState::CheckedOut : KORPdmState::CheckedIn);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KORVtiLifeCycleSetAsideTest,
    ::testing::Values(SetAsideCase{"SomeGoOnWhenTheUserSaysYes", 1, false, "Yes", S_OK, "MultiCheckOutNotLatestRev", 1},
                      SetAsideCase{"NoneGoWhenTheUserSaysNo", 1, false, "No", E_ABORT, "MultiCheckOutNotLatestRev", 0},
                      SetAsideCase{"AllSetAsideStops", 1, true, "", E_ABORT, "AllCheckOutNotLatestRev", 0},
                      SetAsideCase{"WithoutUserInterfaceTheReportTellsAndTheOthersGo", 0, false, "", S_OK, "", 1}),
    [](const ::testing::TestParamInfo<SetAsideCase>& info) { return std::string(info.param.label); });

// Each object of a multiple check out goes back to its own item's folder, not to the last one's.
TEST_F(KORVtiLifeCycleTest, AMultipleCheckOutPutsEachFileInItsOwnItemsFolder) {
  ConnectModule();
  KORIDBItemInt_var left = ItemOf(Document("KORPart", "left.KORPart", {}, "work/a"));
  KORIDBItemInt_var right = ItemOf(Document("KORPart", "right.KORPart", {}, "work/b"));
  KORListValKORBaseUnknown_var items;
  for (const KORIDBItemInt_var& item : {left, right}) {
    ASSERT_EQ(VantorelSave(item, nullptr), S_OK);
    ToState(ObjectOf(item), KORPdmState::CheckedIn);
    items.Append(KORBaseUnknown_var(item.get()));
  }
  KORVtiSetUI(0);
  EXPECT_EQ(KORVtiLifeCycleServices::MultipleCheckOut(items, 1), S_OK);
  for (const auto& [item, folder] : {std::pair{left, "a"}, std::pair{right, "b"}}) {
    const KORPdmObjectInfo info = Info(ObjectOf(item));
    EXPECT_EQ(info.state, KORPdmState::CheckedOut);
    EXPECT_EQ(fs::path(info.directory).filename(), folder) << info.directory;
  }
  EXPECT_FALSE(fs::exists(fs::path(Folder()) / "work" / "b" / "left.KORPart"));
  // Nothing left in a state to check out: nothing to do.
  EXPECT_EQ(KORVtiLifeCycleServices::MultipleCheckOut(items, 1), S_FALSE);
}

TEST(KORVtiPrepareCheckInOrReleaseGate, RunsFrom517ServicePack4AndOn) {
  struct Case {
    int version, servicePack;
    bool runs;
  };
  for (const Case& c : {Case{516, 9, false}, Case{517, 3, false}, Case{517, 4, true}, Case{518, 0, true}, Case{524, 2, true}}) {
    SCOPED_TRACE(std::to_string(c.version) + " SP" + std::to_string(c.servicePack));
    EXPECT_EQ(KORVtiNeedsPrepareCheckInOrRelease(c.version, c.servicePack), c.runs);
  }
}

}  // namespace

namespace {

// A checked-out part changed in session and not saved: the PDM's start event saves it before the check in,
// so the vault takes the change.
TEST_F(KORVtiLifeCycleTest, ACheckInThroughThePdmsDialogSavesTheChangedDocumentFirst) {
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  KORDocumentRef document = Document("KORPart", "lever.KORPart");
  const std::string path = document->GetPhysicalPath();
  KORIDBItemInt_var part = ItemOf(document);
  ASSERT_EQ(VantorelSave(part, nullptr), S_OK);
  ASSERT_EQ(KORVtiVantorelCheckInRelease(part, nullptr, "CHECKIN"), S_OK);
  part = ItemOf(KORSession::GetPtrSession()->FindDocumentByPath(path));
  ASSERT_EQ(Engine()->LifeCycleCheckOut(part), S_OK);
  // The check in and the check out put the document aside and reopen it from the file they leave.
  document = KORSession::GetPtrSession()->FindDocumentByPath(path);
  ASSERT_TRUE(document);
  part = ItemOf(document);
  ASSERT_EQ(Info(ObjectOf(part)).state, KORPdmState::CheckedOut);
  ASSERT_EQ(document->GetRootProduct()->SetDescription("longer lever"), S_OK);
  ASSERT_EQ(KORVtiVantorelCheckInRelease(part, nullptr, "CHECKIN"), S_OK) << KORUIJournal::Instance().Print();
  const KORPdmObjectInfo info = Info(ObjectOf(part));
  EXPECT_EQ(info.state, KORPdmState::CheckedIn);
  std::ifstream vault(info.vaultFile);
  const std::string content((std::istreambuf_iterator<char>(vault)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("longer lever"), std::string::npos) << "the vault holds the file saved at the start";
}

// With the save of the pointing documents switched on, a check in whose product pointing at the part fails
// to save is refused: the part is stored, but the PDM must not take it while the product lags behind.
TEST_F(KORVtiLifeCycleTest, ACheckInWhosePointingDocumentFailedToSaveIsRefused) {
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  KORTestEnv pointing("KORVTI_ROLLBACK_IMPROVE_SAVE_DURING_CHECKIN", "1");
  KORDocumentRef plate = Document("KORPart", "plate.KORPart");
  KORDocumentRef hinge = Document("KORProduct", "hinge.KORProduct", {plate});
  ASSERT_EQ(VantorelSave(ItemOf(hinge), nullptr), S_OK);
  hinge->SetDirty(1);
  plate->SetDirty(1);
  KORVtjDiscSaveManager::InjectFailure(hinge->GetPhysicalPath());
  const KORPdmObjectRef ref = ObjectOf(ItemOf(plate));
  EXPECT_FALSE(SUCCEEDED(KORVtiVantorelCheckInRelease(ItemOf(plate), nullptr, "CHECKIN")) &&
               Info(ref).state == KORPdmState::CheckedIn)
      << KORUIJournal::Instance().Print();
  KORVtjDiscSaveManager::ClearInjectedFailures();
  EXPECT_EQ(Info(ref).state, KORPdmState::New) << "the part is not checked in without its product";
}

// A check in cancelled in the PDM's dialog changes nothing and switches the keep options off.
TEST_F(KORVtiLifeCycleTest, ACancelledLifeCycleDialogChangesNothing) {
  ConnectModule();
  KORIDBItemInt_var product = SavedProduct();
  KORVtiOperationAndOptionsManager::SetKeepCO(1);
  Answer("VantorelLifeCycle", "Cancel");
  EXPECT_EQ(KORVtiVantorelCheckInRelease(product, nullptr, "CHECKIN"), E_FAIL);
  EXPECT_EQ(States(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(KORVtiOperationAndOptionsManager::GetKeepCO(), 0);
}

}  // namespace

namespace {

// A release of a checked-in product whose checked-out part has unsaved changes asks first; declined, nothing
// is released (the unsaved part would otherwise be released as the PDM last saw it). Accepted, the part is
// saved and everything is released.
TEST_F(KORVtiLifeCycleTest, AReleaseOnModifiedDocumentsDeclinedReleasesNothing) {
  ConnectModule();
  KORDocumentRef plate = Document("KORPart", "plate.KORPart");
  KORDocumentRef pin = Document("KORPart", "pin.KORPart");
  KORDocumentRef hinge = Document("KORProduct", "hinge.KORProduct", {plate, pin});
  KORIDBItemInt_var product = ItemOf(hinge);
  ASSERT_EQ(VantorelSave(product, nullptr), S_OK);
  ASSERT_EQ(KORVtiVantorelCheckInRelease(product, nullptr, "CHECKIN"), S_OK);
  unsigned char tree = 0;
  ASSERT_EQ(KORVtiVantorelCheckOutNewRelease(ItemOf(plate), "CHECKOUT", tree), S_OK);
  for (const KORDocumentRef& document : {plate, pin, hinge}) KORIDBItemInPDM_var(document->GetObject())->ResetAll();
  ASSERT_EQ(plate->GetRootProduct()->SetDescription("thicker plate"), S_OK);
  KORVtiMacroManagement macro;
  Answer("GlobalCheckOut", "No");
  EXPECT_EQ(macro.Approve(product), E_ABORT);
  EXPECT_EQ(Shown("GlobalCheckOut"), 1);
  EXPECT_EQ(Info(ObjectOf(product)).state, KORPdmState::CheckedIn);
  EXPECT_EQ(Info(ObjectOf(ItemOf(plate))).state, KORPdmState::CheckedOut);

  Answer("GlobalCheckOut", "Yes");
  EXPECT_EQ(macro.Approve(product), S_OK);
  EXPECT_EQ(States(), (std::vector<int>{3, 3, 3}));
  std::ifstream vault(Info(ObjectOf(ItemOf(plate))).vaultFile);
  const std::string content((std::istreambuf_iterator<char>(vault)), std::istreambuf_iterator<char>());
  EXPECT_NE(content.find("thicker plate"), std::string::npos) << "the part was saved before its release";
}

}  // namespace

namespace {

// A part used by a released product that a checked-out assembly uses: the warning before its check out names
// the released product (which will not follow the part), not the assembly; declined, nothing is checked out.
TEST_F(KORVtiLifeCycleTest, TheCheckOutWarningNamesTheReleasedDocumentsBetweenThePartAndAnEditableOne) {
  KORTestEnv warning("KORVTI_CHECK_OUT_WARNING_MESSAGE", "1");
  ConnectModule();
  KORDocumentRef shaft = Document("KORPart", "shaft.KORPart");
  KORDocumentRef drive = Document("KORProduct", "drive.KORProduct", {shaft});
  KORDocumentRef machine = Document("KORProduct", "machine.KORProduct", {drive});
  ASSERT_EQ(VantorelSave(ItemOf(machine), nullptr), S_OK);
  ToState(ObjectOf(ItemOf(shaft)), KORPdmState::CheckedIn);
  ToState(ObjectOf(ItemOf(drive)), KORPdmState::Released);
  for (const KORDocumentRef& document : {shaft, drive, machine}) KORIDBItemInPDM_var(document->GetObject())->ResetAll();

  std::vector<KORDocumentRef> between, visited;
  ASSERT_EQ(KORVtiGetPointedByDocuments(shaft, between, visited), S_OK);
  EXPECT_EQ(between, (std::vector<KORDocumentRef>{drive}));

  // The panel offers OK only; closing it declines.
  Answer("CheckOutWarning", "Close");
  unsigned char tree = 0;
  EXPECT_EQ(KORVtiVantorelCheckOutNewRelease(ItemOf(shaft), "CHECKOUT", tree), E_FAIL);
  const auto shown = KORUIJournal::Instance().EntriesFor("CheckOutWarning");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.front().text.find("drive.KORProduct"), std::string::npos) << shown.front().text;
  EXPECT_EQ(shown.front().text.find("machine.KORProduct"), std::string::npos) << shown.front().text;
  EXPECT_EQ(Info(ObjectOf(ItemOf(shaft))).state, KORPdmState::CheckedIn);
}

}  // namespace

namespace {

struct TreeCase {
  const char* label;
  bool extended;
  std::vector<int> states;  // product, then its parts
};

class KORVtiLifeCycleTreeTest : public KORVtiLifeCycleTest, public ::testing::WithParamInterface<TreeCase> {};

// Without user interface the engine's extended check out asks the PDM for the whole tree, the plain one for
// the product alone.
TEST_P(KORVtiLifeCycleTreeTest, TheExtendedCheckOutTakesTheTreeAlong) {
  ConnectModule();
  KORIDBItemInt_var product = SavedProduct();
  ASSERT_EQ(KORVtiVantorelCheckInRelease(product, nullptr, "CHECKIN"), S_OK);
  KORVtiSetUI(0);
  EXPECT_EQ(GetParam().extended ? Engine()->LifeCycleCheckOutEx(product) : Engine()->LifeCycleCheckOut(product), S_OK);
  std::vector<int> states{Info(ObjectOf(product)).state};
  for (const KORDocumentRef& part : {_documents[0], _documents[1]}) states.push_back(Info(ObjectOf(ItemOf(part))).state);
  EXPECT_EQ(states, GetParam().states);
}

INSTANTIATE_TEST_SUITE_P(Forms, KORVtiLifeCycleTreeTest,
                         ::testing::Values(TreeCase{"Plain", false, {2, 1, 1}}, TreeCase{"Extended", true, {2, 2, 2}}),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// With the light life-cycle screen preferred, a multiple new release runs in the PDM's life-cycle view
// instead of its dialog: each released part gets its next revision, checked out, in its own folder.
TEST_F(KORVtiLifeCycleTest, AMultipleNewReleaseOnTheLightScreenRunsInTheLifeCycleView) {
  ConnectModule();
  ASSERT_TRUE(CoreSession().SetConfigValue("$User\\Life Cycle SetUp\\UseLightLifeCycleScreen", "NO").IsOk());
  KORListValKORBaseUnknown_var items;
  std::vector<KORPdmObjectRef> released;
  for (const char* name : {"cam.KORPart", "follower.KORPart"}) {
    KORIDBItemInt_var item = ItemOf(Document("KORPart", name));
    ASSERT_EQ(VantorelSave(item, nullptr), S_OK);
    released.push_back(ObjectOf(item));
    ToState(released.back(), KORPdmState::Released);
    items.Append(KORBaseUnknown_var(item.get()));
  }
  EXPECT_EQ(KORVtiVantorelMultipleCheckOutNewRelease(items, "NEWRELEASE", 1), S_OK);
  EXPECT_EQ(Shown("VantorelLifeCycle"), 0) << "the light screen shows no dialog";
  for (KORPdmObjectRef ref : released) {
    KORPdmObjectRef latest;
    ASSERT_TRUE(CoreSession().ObjectStore().LastRevision(ref, latest));
    EXPECT_NE(latest, ref);
    const KORPdmObjectInfo info = Info(latest);
    EXPECT_EQ(info.state, KORPdmState::CheckedOut);
    EXPECT_EQ(info.revision, "B");
    EXPECT_EQ(Info(ref).state, KORPdmState::Released);
  }
}

}  // namespace

namespace {

// After a check out of the product alone, the session follows it: the product is writable and checked out
// again read from the PDM, while its checked-in parts keep what they had read (no look-up of each of them)
// and stay read-only. Another check in of the whole tree makes every one of them follow.
TEST_F(KORVtiLifeCycleTest, TheSessionFollowsTheDocumentsTheOperationTookPartIn) {
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  KORVtiSetUI(0);
  std::vector<KORDocumentRef> parts;
  for (int i = 0; i < 6; ++i) parts.push_back(Document("KORPart", "p" + std::to_string(i) + ".KORPart"));
  KORDocumentRef product = Document("KORProduct", "frame.KORProduct", parts);
  const std::string path = product->GetPhysicalPath();
  ASSERT_EQ(VantorelSave(ItemOf(product), nullptr), S_OK);
  ASSERT_EQ(Engine()->LifeCycleCheckIn(ItemOf(product), nullptr), S_OK) << KORUIJournal::Instance().Print();
  product = KORSession::GetPtrSession()->FindDocumentByPath(path);
  ASSERT_TRUE(product);
  for (const KORDocumentRef& part : parts) {
    int state = -2;
    ASSERT_EQ(KORIDBItemInPDM_var(part->GetObject())->GetState(state), S_OK);
    EXPECT_EQ(state, KORPdmState::CheckedIn) << "the whole tree followed the check in";
    EXPECT_TRUE(part->IsReadOnly());
  }

  KORPdmRunningClient()->Faults().ResetCalls();
  ASSERT_EQ(Engine()->LifeCycleCheckOut(ItemOf(product)), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_LT(KORPdmRunningClient()->Faults().Calls("FindObject"), static_cast<int>(parts.size()))
      << "the parts the check out left alone are not looked up again";
  product = KORSession::GetPtrSession()->FindDocumentByPath(path);
  ASSERT_TRUE(product);
  int state = -2;
  ASSERT_EQ(KORIDBItemInPDM_var(product->GetObject())->GetState(state), S_OK);
  EXPECT_EQ(state, KORPdmState::CheckedOut);
  EXPECT_FALSE(product->IsReadOnly());
  for (const KORDocumentRef& part : parts) {
    ASSERT_EQ(KORIDBItemInPDM_var(part->GetObject())->GetState(state), S_OK);
    EXPECT_EQ(state, KORPdmState::CheckedIn);
    EXPECT_TRUE(part->IsReadOnly());
  }
}

// A multiple check out over two folders whose second run the PDM cannot carry out (the vault lost the file of
// that folder's part): the first folder's part stays checked out, the report names each document done and
// not done, and the mapping that the first run left to do is kept; with both runs failed nothing is kept.
struct PartlyDoneCase {
  const char* label;
  int ui;
  bool bothFail;
};
class KORVtiLifeCyclePartlyDoneTest : public KORVtiLifeCycleTest, public ::testing::WithParamInterface<PartlyDoneCase> {};

TEST_P(KORVtiLifeCyclePartlyDoneTest, AMultipleCheckOutFailedInOneFolderReportsEachDocumentAndKeepsWhatWasDone) {
  const PartlyDoneCase& c = GetParam();
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  KORIDBItemInt_var left = ItemOf(Document("KORPart", "left.KORPart", {}, "work/a"));
  KORIDBItemInt_var right = ItemOf(Document("KORPart", "right.KORPart", {}, "work/b"));
  KORListValKORBaseUnknown_var items;
  std::vector<KORPdmObjectRef> refs;
  for (const KORIDBItemInt_var& item : {left, right}) {
    ASSERT_EQ(VantorelSave(item, nullptr), S_OK);
    refs.push_back(ObjectOf(item));
    ToState(refs.back(), KORPdmState::CheckedIn);
    items.Append(KORBaseUnknown_var(item.get()));
  }
  fs::remove(Info(refs[1]).vaultFile);
  if (c.bothFail) fs::remove(Info(refs[0]).vaultFile);
  KORVtiSetUI(c.ui);
  KORVtiOperationAndOptionsManager::SetMapTodoAfterCORelease(0);
  KORUIJournal::Instance().ClearEntries();

  EXPECT_EQ(KORVtiVantorelMultipleCheckOutNewRelease(items, "CHECKOUT", 1), E_FAIL);

  EXPECT_EQ(Info(refs[0]).state, c.bothFail ? KORPdmState::CheckedIn : KORPdmState::CheckedOut);
  EXPECT_EQ(Info(refs[1]).state, KORPdmState::CheckedIn);
  std::vector<std::pair<std::string, std::string>> reported;
  for (const KORVtiReportError& entry : KORVtiReportWindowManager::Get().Errors())
    reported.emplace_back(entry.GetKey().ConvertToChar(), fs::path(entry.GetText().ToUTF8()).filename().string());
  if (c.bothFail) {
    EXPECT_TRUE(reported.empty()) << "nothing was done: the operation failed as a whole";
    EXPECT_EQ(KORVtiOperationAndOptionsManager::GetMapTodoAfterCORelease(), 0);
  } else {
    EXPECT_EQ(reported, (std::vector<std::pair<std::string, std::string>>{{"MultiCheckOutDone", "left.KORPart"},
                                                                          {"MultiCheckOutNotDone", "right.KORPart"}}));
    EXPECT_EQ(KORVtiOperationAndOptionsManager::GetMapTodoAfterCORelease(), 1)
        << "the mapping the done folder's run left is not dropped";
    EXPECT_EQ(Shown("VantorelReport"), c.ui) << "the user is shown the report when there is one to see it";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KORVtiLifeCyclePartlyDoneTest,
                         ::testing::Values(PartlyDoneCase{"ThroughTheDialogs", 1, false},
                                           PartlyDoneCase{"WithoutUserInterface", 0, false},
                                           PartlyDoneCase{"NothingDone", 1, true}),
                         [](const ::testing::TestParamInfo<PartlyDoneCase>& info) { return std::string(info.param.label); });

// A cancel in the second folder's dialog: the first folder stays done, the cancelled folder is named not done.
TEST_F(KORVtiLifeCycleTest, AMultipleCheckOutCancelledInTheSecondFolderNamesWhatWasNotDone) {
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  KORListValKORBaseUnknown_var items;
  std::vector<KORPdmObjectRef> refs;
  for (const auto& [name, folder] : {std::pair{"left.KORPart", "work/a"}, std::pair{"right.KORPart", "work/b"}}) {
    KORIDBItemInt_var item = ItemOf(Document("KORPart", name, {}, folder));
    ASSERT_EQ(VantorelSave(item, nullptr), S_OK);
    refs.push_back(ObjectOf(item));
    ToState(refs.back(), KORPdmState::CheckedIn);
    items.Append(KORBaseUnknown_var(item.get()));
  }
  Answer("VantorelLifeCycle", "OK");
  Answer("VantorelLifeCycle", "Cancel");
  EXPECT_EQ(KORVtiVantorelMultipleCheckOutNewRelease(items, "CHECKOUT", 1), E_ABORT);
  EXPECT_EQ(Info(refs[0]).state, KORPdmState::CheckedOut);
  EXPECT_EQ(Info(refs[1]).state, KORPdmState::CheckedIn);
  std::vector<std::string> keys;
  for (const KORVtiReportError& entry : KORVtiReportWindowManager::Get().Errors()) keys.push_back(entry.GetKey().ConvertToChar());
  EXPECT_EQ(keys, (std::vector<std::string>{"MultiCheckOutDone", "MultiCheckOutNotDone"}));
}

}  // namespace
