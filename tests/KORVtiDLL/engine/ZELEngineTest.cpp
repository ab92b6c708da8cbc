// The engine the host's integration layer drives, after a real connect to a fresh PDM installation: the PDM
// identity of items and the storage name it gives them, and the refresh of PDM information in the session,
// on its own and as the provider starts it after a PDM failure it can recover from.
#include <filesystem>
#include <fstream>
#include <optional>

#include "CCADDllAppTestSupport.h"
#include "KORTestEnv.h"
#include "KORDocEnvironment.h"
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"
#include "KORIVtiEngineManager.h"
#include "KORPdmStates.h"
#include "KORMsgCatalog.h"
#include "KORSession.h"
#include "KORTreeView.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "ZELEngine.h"
#include "display/KORVtiMasks.h"
#include "engine/KORVtiEventsSink.h"
#include "engine/KORVtiZELProvider.h"
#include "session/KORVtiFeatureSwitches.h"

namespace {

namespace fs = std::filesystem;

class ZELEngineTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("engine test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
    // The state tooltips, without which no mask is chosen.
    KORVtiStateToolTips->RemoveAll();
    KORMsgCatalog::ResetCache();
    _catalogues.emplace("KORMsgCatalogPath", KOR_TEST_SOURCE_DIR "/resources");
    KORTreeView::ForgetRedraws();
  }
  void TearDown() override {
    _engine = nullptr;
    if (KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv()) tables->ClearTables();
    KORSession::End();
    KORVtiResetVtEventsSink();
    KORVtiSetUI(1);
    KORTreeView::ForgetRedraws();
    KORVtiStateToolTips->RemoveAll();
    _catalogues.reset();
    KORMsgCatalog::ResetCache();
    KORVtiPdmTest::TearDown();
  }

  KORIVtiEngineInt_var& Engine() {
    if (!_engine) _engine = KORVtiTestEngine();
    EXPECT_TRUE(_engine);
    return _engine;
  }
  void ConnectThroughEngine() {
    ASSERT_EQ(KORVtiTestConnectThroughEngine(), S_OK) << KORUIJournal::Instance().Print();
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }
  KORDocumentRef SavedInWork(const std::string& name) {
    const fs::path work = fs::path(Folder()) / "work";
    fs::create_directories(work);
    return KORVtiTestSaved("KORPart", (work / name).string());
  }
  // A saved part held by the PDM in `state`, attached to the Holvane environment under its PDM identity.
  KORDocumentRef InHolvane(const std::string& name, int state, KORPdmObjectRef* made = nullptr) {
    KORDocumentRef document = SavedInWork(name);
    const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), document, state);
    if (made) *made = ref;
    // A check out puts the vault's copy in the work folder: the document is written over it again.
    if (state == KORPdmState::CheckedOut) {
      EXPECT_EQ(KORDocumentServices::Save(document), S_OK) << KORDocumentServices::GetLastError();
    }
    KORUnicodeString storage;
    EXPECT_EQ(KORHolvaneDocId::ComputeStorageName(ref.classId, ref.objectId, storage), S_OK);
    EXPECT_EQ(KORGetHolvaneDocEnv()->RegisterStorageName(storage, KORUnicodeString::FromUTF8(document->GetPhysicalPath())),
              S_OK);
    KORIDocId id;
    EXPECT_EQ(KORHolvaneDocId::ComputeIdentifier(storage, id), S_OK);
    EXPECT_EQ(PutHolvaneEnv(document, id), S_OK);
    return document;
  }
  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInt_var(document->GetObject()); }
  static int Shown(const std::string& window) {
    int shown = 0;
    for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor(window))
      shown += entry.event == "show" || entry.event == "modal";
    return shown;
  }

 private:
  KORIVtiEngineInt_var _engine;
  std::optional<KORTestEnv> _catalogues;
};

TEST_F(ZELEngineTest, AnItemsPdmIdentityAndStorageNameAreAnsweredOnlyWhileConnected) {
  KORDocumentRef part = SavedInWork("Bracket.KORPart");
  int32_t objectId = -1;
  int16_t classId = -1;
  KORUnicodeString storage("unchanged");
  EXPECT_EQ(Engine()->GetItemObjectID(ItemOf(part), objectId), E_FAIL);
  EXPECT_EQ(Engine()->GetItemClassID(ItemOf(part), classId), E_FAIL);
  EXPECT_EQ(Engine()->GetStorageName(ItemOf(part), storage), E_FAIL);

  ConnectThroughEngine();
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part, KORPdmState::CheckedIn);
  ASSERT_EQ(Engine()->GetItemObjectID(ItemOf(part), objectId), S_OK);
  ASSERT_EQ(Engine()->GetItemClassID(ItemOf(part), classId), S_OK);
  EXPECT_EQ(objectId, ref.objectId);
  EXPECT_EQ(classId, ref.classId);
  ASSERT_EQ(Engine()->GetStorageName(ItemOf(part), storage), S_OK);
  EXPECT_EQ(storage.ToUTF8(), "Holvane://DBExtractor?CLASSID.EQ." + std::to_string(ref.classId) + ".AND.OBJECTID.EQ." +
                                  std::to_string(ref.objectId) + ".AND.Vers.EQ.1");
  int16_t backClass = 0;
  int32_t backObject = 0;
  ASSERT_TRUE(KORHolvaneDocId::ParseStorageName(storage, backClass, backObject)) << "the environment reads it back";
  EXPECT_EQ(backObject, ref.objectId);

  KORDocumentRef stray = SavedInWork("Stray.KORPart");
  EXPECT_EQ(Engine()->GetStorageName(ItemOf(stray), storage), E_FAIL) << "no PDM object, no storage name";
  EXPECT_EQ(Engine()->GetItemObjectID(KORIDBItemInt_var(), objectId), E_FAIL);
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
}

// Documents follow their PDM state: checked out is written, checked in, released and obsolete are read;
// unsaved documents are left alone.
TEST_F(ZELEngineTest, TheRefreshGivesDocumentsInStepTheReadOnlySettingOfTheirPdmState) {
  ConnectThroughEngine();
  struct Case {
    const char* what;
    int state;
    int readOnlyBefore;
    int readOnlyAfter;
  };
  const Case cases[] = {
      {"checked in, writable", KORPdmState::CheckedIn, 0, 1},
      {"released, writable", KORPdmState::Released, 0, 1},
      {"checked out, read-only", KORPdmState::CheckedOut, 1, 0},
      {"new, read-only", KORPdmState::New, 1, 1},
  };
  std::vector<std::pair<const Case*, KORDocumentRef>> documents;
  int n = 0;
  for (const Case& c : cases) {
    KORDocumentRef document = InHolvane("State" + std::to_string(n++) + ".KORPart", c.state);
    document->SetReadOnly(c.readOnlyBefore);
    documents.emplace_back(&c, document);
  }
  KORDocumentRef unsaved;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", unsaved), S_OK);
  EXPECT_EQ(Engine()->RefreshInfo(), S_OK);
  for (const auto& [c, document] : documents) {
    SCOPED_TRACE(c->what);
    EXPECT_EQ(document->IsReadOnly() ? 1 : 0, c->readOnlyAfter);
    EXPECT_EQ(document->GetDocEnvironment(), KORHolvaneEnvironmentName) << "in step: it stays the PDM's";
  }
  EXPECT_FALSE(unsaved->IsReadOnly());
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
}

// A document whose file changed behind the session leaves the Holvane environment with the critical message;
// one whose file is gone also loses its save flag, and alone it brings only the warning.
TEST_F(ZELEngineTest, TheRefreshMovesDocumentsOutOfStepToTheFileEnvironmentAndTellsTheUserOnce) {
  struct Case {
    const char* what;
    bool changed;
    bool missing;
    int ui;
    int critical;
    int warning;
  };
  const Case cases[] = {
      {"changed and missing", true, true, 1, 1, 0},
      {"missing only", false, true, 1, 0, 1},
      {"changed, without user interface", true, false, 0, 0, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORSession::Create("engine test");
    KORUIJournal::Instance().ClearEntries();
    ConnectThroughEngine();
    const std::string tag = std::to_string(n++);
    KORDocumentRef changed, missing;
    if (c.changed) {
      changed = InHolvane("Changed" + tag + ".KORPart", KORPdmState::CheckedIn);
      std::ofstream(changed->GetPhysicalPath(), std::ios::app) << "\n";
    }
    if (c.missing) {
      missing = InHolvane("Missing" + tag + ".KORPart", KORPdmState::CheckedIn);
      fs::remove(missing->GetPhysicalPath());
    }
    KORVtiSetUI(c.ui);
    EXPECT_EQ(Engine()->RefreshInfo(), S_OK);
    KORVtiSetUI(1);
    EXPECT_EQ(Shown("CriticalErrorRefreshIcons"), c.critical) << KORUIJournal::Instance().Print();
    EXPECT_EQ(Shown("CriticalErrorRefreshIconsWarning"), c.warning);
    if (changed) {
      EXPECT_NE(changed->GetDocEnvironment(), KORHolvaneEnvironmentName);
      EXPECT_EQ(changed->GetSaveFlag(), 1);
    }
    if (missing) {
      EXPECT_NE(missing->GetDocEnvironment(), KORHolvaneEnvironmentName);
      EXPECT_EQ(missing->GetSaveFlag(), 0) << "only a new save keeps its content";
    }
    EXPECT_EQ(Engine()->Disconnect(), S_OK);
  }
}

// The provider answers a PDM failure that left the session alive with one refresh: what the documents
// buffered of the PDM is dropped, so masks and read-only settings show the PDM as it is now.
TEST_F(ZELEngineTest, ARecoverablePdmFailureLeavesMasksReadOnlyStatesAndOutOfStepDocumentsRefreshed) {
  ConnectThroughEngine();
  KORPdmObjectRef ref;
  KORDocumentRef part = InHolvane("Refreshed.KORPart", KORPdmState::CheckedIn, &ref);
  KORDocumentRef changed = InHolvane("Touched.KORPart", KORPdmState::CheckedIn);
  KORIDBItemInPDM_var identity(part->GetObject());
  KORVtiLoadToolTips();
  EXPECT_EQ(KORVtiGetItemMask(identity).ToUTF8(), "I_MaskCheckedIn");
  // Another user's work in the PDM, and a file touched behind the session.
  ASSERT_TRUE(CoreSession().LifeCycle().Approve(ref).IsOk());
  part->SetReadOnly(0);
  std::ofstream(changed->GetPhysicalPath(), std::ios::app) << "\n";
  KORTreeView::ForgetRedraws();

  KORIVtiProvider_var provider(Engine().get());
  ASSERT_TRUE(provider);
  ASSERT_EQ(KORVtiProbeVtSession(), 2);
  provider->CatchFatalException("Check Out");
  EXPECT_EQ(KORVtiIsConnected(), 1) << "the session answered: the connection stays";
  EXPECT_EQ(KORVtiGetItemMask(identity).ToUTF8(), "I_MaskReleased1");
  EXPECT_TRUE(part->IsReadOnly());
  EXPECT_NE(changed->GetDocEnvironment(), KORHolvaneEnvironmentName);
  EXPECT_FALSE(KORTreeView::RecordedRedraws().empty()) << "the trees drawn again";
  EXPECT_EQ(Shown("CriticalErrorRefreshIcons"), 1);
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
}

// The probe asks each process-wide PDM object whether the session behind it still answers: the client's
// sessions, the engine of the session, and the integration the specific store serves.
TEST_F(ZELEngineTest, TheProbeTellsANoObjectAnAnsweringAndALostSessionApart) {
  EXPECT_EQ(KORVtiProbeVtSession(), 1) << "nothing bound";
  ConnectThroughEngine();
  ASSERT_EQ(AttachVtSpecificIntegrationStore(), 0);
  EXPECT_EQ(KORVtiProbeVtSession(), 2);

  // A store of another integration of the database answers for that one, not for this host.
  ASSERT_TRUE(CoreSession().Database().RegisterIntegration("OTHERCAD").IsOk());
  IVtIntegrationStore store;
  ASSERT_EQ(AttachVtInteg(store), 0);
  *KORVtiGlobalSpecificIntegrationStore = store.GetSpecificIntegrationStore("OTHERCAD");
  ASSERT_TRUE(KORVtiGlobalSpecificIntegrationStore->IsBound());
  EXPECT_EQ(KORVtiProbeVtSession(), 3);
  KORVtiGlobalSpecificIntegrationStore->Release();

  // A client gone raises on every call.
  KORPdmRunningClient()->Faults().Die();
  EXPECT_EQ(KORVtiProbeVtSession(), 4);
  KORVtiReleaseVantorelObjects();
  EXPECT_EQ(KORVtiProbeVtSession(), 1);
}

// The work folder is the CAD-integration object's, read when asked; there is none without a session.
TEST_F(ZELEngineTest, TheWorkDirectoryIsThePdmSessionsDefaultWorkFolder) {
  KORIVtiProvider_var provider(Engine().get());
  ASSERT_TRUE(provider);
  KORUnicodeString path("unchanged");
  EXPECT_EQ(provider->GetWorkDirectory(path), E_FAIL);
  EXPECT_TRUE(path.IsEmpty());
  ConnectThroughEngine();
  ASSERT_EQ(provider->GetWorkDirectory(path), S_OK);
  EXPECT_EQ(path, VtCADInterface->GetDefaultWorkFolder());
  EXPECT_FALSE(path.IsEmpty());
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(provider->GetWorkDirectory(path), E_FAIL);
}


// A document closed in the session (as a check out replaces the one it reloads) is not saved: the save fails
// and tells which document, and the PDM gets nothing of it; the same document in session saves.
TEST_F(ZELEngineTest, TheSaveOfADocumentNoLongerInSessionFailsAndSavesNothing) {
  ConnectThroughEngine();
  KORDocumentRef closed = SavedInWork("Closed.KORPart");
  const KORIDBItemInt_var item = ItemOf(closed);
  ASSERT_EQ(KORDocumentServices::Remove(closed), S_OK);
  KORVtiSetUI(0);
  EXPECT_EQ(Engine()->Save(item, nullptr), E_FAIL);
  ASSERT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors()[0].GetKey().Std(), "SaveNotInSession");
  EXPECT_NE(KORVtiReportWindowManager::Get().Errors()[0].GetText().ToUTF8().find("Closed"), std::string::npos);
  int32_t objectId = 0;
  EXPECT_TRUE(FAILED(Engine()->GetItemObjectID(item, objectId)) || objectId <= 0)
      << "nothing of the closed document reached the PDM";

  KORDocumentRef open = SavedInWork("Open.KORPart");
  EXPECT_EQ(Engine()->Save(ItemOf(open), nullptr), S_OK) << KORUIJournal::Instance().Print();
  ASSERT_EQ(Engine()->GetItemObjectID(ItemOf(open), objectId), S_OK);
  EXPECT_GT(objectId, 0) << "the one in session is saved";
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
}

}  // namespace
