// The end of a life-cycle operation run in the PDM's own window, against a fresh PDM installation and host
// documents on disk: the documents put aside for the operation come back, what was pending is done once and
// cleared, an operation that did not complete or a post-process that throws leaves nothing behind, and a
// document modified in session is not replaced by the vault's file.
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "CCADDllAppTestSupport.h"
#include "KORIDBItemInPDM.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORDocumentServices.h"
#include "KORMsgCatalog.h"
#include "KORSession.h"
#include "KORSysGlobalDictionary.h"
#include "KORTestEnv.h"
#include "KORTestFiles.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiUnloadServices.h"
#include "WinConnectionPoint.h"
#include "WinDispatchObject.h"
#include "engine/CCADDllApp.h"
#include "engine/KORVtiEventsSink.h"
#include "engine/KORVtiPostProcessManager.h"
#include "engine/KORVtiVtEventHandlers.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "save/KORVtiSaveInVantorel.h"
#include "session/KORVtiBehaviorTables.h"

namespace {

namespace fs = std::filesystem;
using Flags = KORVtiPostProcessManager::Flags;

// The end of an operation as the PDM reports it, carried out or not.
class FinishedOperation final : public KORDispatchObject {
 public:
  explicit FinishedOperation(bool completed) : KORDispatchObject(u"VtFinishedOperation", {}) {
    AddGetter(u"Completed", KORVtDispId::FinishedOperation::Completed,
              [completed](const KORDispatchArgs&) { return KORVariant(completed); });
  }
};

class KORVtiPostProcessTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("post-process test");
    KORVtiSetUI(1);
    KORSysGlobalDictionary::Get().Reset();
    KORMsgCatalog::ResetCache();
    _catalogues.emplace("KORMsgCatalogPath", KOR_TEST_SOURCE_DIR "/resources");
    _reffiles.emplace("KORReffilesPath", KOR_TEST_SOURCE_DIR "/resources");
    KORVtiResetLinkBehaviors();
    KORVtiUnloadReloadManager::Reset();
    KORVtiPostProcessManager::ResetAll();
  }
  void TearDown() override {
    _engine = nullptr;
    KORVtiResetVtEventsSink();
    KORVtiUnloadReloadManager::Reset();
    KORVtiPostProcessManager::ResetAll();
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
  KORDocumentRef SavedPart(const std::string& name) {
    const fs::path where = fs::path(Folder()) / "work";
    fs::create_directories(where);
    _documents.push_back(KORVtiTestSaved("KORPart", (where / name).string()));
    KORIDBItemInt_var item(_documents.back()->GetObject());
    EXPECT_EQ(VantorelSave(item, nullptr), S_OK);
    return _documents.back();
  }
  static KORPdmObjectRef ObjectOf(const KORDocumentRef& document) {
    KORIDBItemInPDM_var inPdm(document->GetObject());
    int32_t objectId = 0;
    int16_t classId = 0;
    EXPECT_TRUE(inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId)));
    return {classId, objectId};
  }
  // What the analysis of an operation does before the PDM replaces the file: the document put aside.
  void PutAside(KORDocumentRef& document) {
    const std::string path = document->GetPhysicalPath();
    ASSERT_EQ(KORVtiUnloadReloadManager::StoreAndUnload({document}), S_OK);
    std::erase(_documents, document);
    document = nullptr;
    ASSERT_EQ(KORSession::GetPtrSession()->FindDocumentByPath(path), nullptr);
  }
  static bool NothingPending() {
    const Flags& flags = KORVtiPostProcessManager::Pending();
    return !flags.reroute && !flags.mapping && !flags.commandHeaders && !flags.masks && !flags.windowNames &&
           !flags.emptyUndo;
  }
  static KORFireResult FireFinish(KORVariant session, bool completed) {
    KORComPtr<IConnectionPoint> found = KORVtiFindVtEventsConnectionPoint(DIID_IVtCADEvents);
    auto* point = found ? dynamic_cast<KORConnectionPoint*>(found.Get()) : nullptr;
    EXPECT_NE(point, nullptr);
    const KORComPtr<FinishedOperation> operation = KORMakeComObject<FinishedOperation>(completed);
    const KORVariant args[] = {std::move(session), KORVariant(static_cast<IDispatch*>(operation.Get()))};
    std::vector<KORFireResult> heard =
        point ? point->Fire(KORVtDispId::CADEvents::OnFinishLifeCycleOperation, args) : std::vector<KORFireResult>{};
    EXPECT_EQ(heard.size(), 1u);
    return heard.empty() ? KORFireResult{} : heard.front();
  }
  static bool AnsweredFailure(const KORFireResult& heard) {
    return FAILED(heard.status) || (heard.result.vt == VT_I4 && heard.result.lVal == 1);
  }
  static IVtSession Session() {
    IVtSession session = (*VtCADInterface).GetSession();
    EXPECT_TRUE(session.IsBound());
    return session;
  }
  std::vector<KORDocumentRef> _documents;

 private:
  KORIVtiEngineInt_var _engine;
  std::optional<KORTestEnv> _catalogues;
  std::optional<KORTestEnv> _reffiles;
};

// A check in run through the PDM's dialog ends with the post-process: a document put aside for it is back in
// session and nothing stays pending or stored.
TEST_F(KORVtiPostProcessTest, TheEndOfACheckInBringsBackTheDocumentsPutAsideForIt) {
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  KORDocumentRef checkedIn = SavedPart("lever.KORPart");
  KORDocumentRef aside = SavedPart("pin.KORPart");
  const std::string asidePath = aside->GetPhysicalPath();
  PutAside(aside);
  KORVtiPostProcessManager::Pending().reroute = true;
  KORVtiPostProcessManager::Pending().masks = true;
  KORVtiPostProcessManager::Pending().windowNames = true;
  KORVtiOperationAndOptionsManager::SetKeepLocCopy(1);

  EXPECT_EQ(Engine()->LifeCycleCheckIn(KORIDBItemInt_var(checkedIn->GetObject()), nullptr), S_OK)
      << KORUIJournal::Instance().Print();

  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(ObjectOf(checkedIn), info).IsOk());
  EXPECT_EQ(info.state, KORPdmState::CheckedIn);
  EXPECT_NE(KORSession::GetPtrSession()->FindDocumentByPath(asidePath), nullptr) << "reopened from its file";
  EXPECT_TRUE(KORVtiUnloadReloadManager::StoredPaths().empty());
  EXPECT_TRUE(NothingPending());
  EXPECT_EQ(KORVtiOperationAndOptionsManager::GetKeepLocCopy(), 0);
  EXPECT_TRUE(KORVtiIsVtEventsSinkAdvised()) << "the sink hears the next operation";
}

// Whatever ends the operation, nothing of it waits for the next one: documents put aside come back as their
// files are, and the flags are cleared. Only an end that says the operation did not complete, or a
// post-process that failed, is answered as a failure; an end the module cannot read is not.
struct EndCase {
  const char* label;
  bool completed;
  bool sessionReadable;
  bool reroutePending;
  bool failureAnswered;
};

class KORVtiPostProcessEndTest : public KORVtiPostProcessTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(KORVtiPostProcessEndTest, NothingIsLeftPendingOrStored) {
  ConnectModule();
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  KORDocumentRef aside = SavedPart("pin.KORPart");
  const std::string path = aside->GetPhysicalPath();
  PutAside(aside);
  KORVtiPostProcessManager::Pending() = Flags{GetParam().reroutePending, true, true, true, true, true};
  // A session object that answers none of the session's members makes the post-process throw.
  IVtRecordList bare;
  ASSERT_EQ(AttachVtRecordList(bare), 0);
  const KORVariant session = GetParam().sessionReadable ? Session().AsArgument() : bare.AsArgument();

  const KORFireResult heard = FireFinish(session, GetParam().completed);

  EXPECT_EQ(AnsweredFailure(heard), GetParam().failureAnswered);
  EXPECT_TRUE(NothingPending());
  EXPECT_TRUE(KORVtiUnloadReloadManager::StoredPaths().empty());
  EXPECT_NE(KORSession::GetPtrSession()->FindDocumentByPath(path), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ends, KORVtiPostProcessEndTest,
                         ::testing::Values(EndCase{"Completed", true, true, true, false},
                                           EndCase{"NotCompleted", false, true, true, true},
                                           EndCase{"RerouteThrows", true, false, true, true},
                                           EndCase{"MappingThrowsBeforeAnyReroute", true, false, false, true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.label); });

TEST_F(KORVtiPostProcessTest, AnEndThatCannotBeReadIsLetPassButClearsWhatWasPending) {
  ConnectModule();
  KORVtiPostProcessManager::Pending().reroute = true;
  IVtRecordList bare;
  ASSERT_EQ(AttachVtRecordList(bare), 0);
  EXPECT_EQ(KORVtiVtEventOnFinishLifeCycleOperation(Session(), IVtFinishedOperation(bare.Object())), S_OK);
  EXPECT_TRUE(NothingPending());
}

// A file brought back for the operation is copied again from the vault, unless the session holds its
// document modified: those changes stay, and the user is told.
class KORVtiPostProcessModifiedTest : public KORVtiPostProcessTest, public ::testing::WithParamInterface<int> {};

TEST_P(KORVtiPostProcessModifiedTest, AModifiedDocumentIsNotReplacedByTheVaultsFile) {
  ConnectModule();
  KORVtiSetUI(GetParam());
  KORDocumentRef document = SavedPart("lever.KORPart");
  const std::string path = document->GetPhysicalPath();
  const KORPdmObjectRef ref = ObjectOf(document);
  ToState(ref, KORPdmState::CheckedIn);
  ASSERT_EQ(KORVtiSaveDocAndPointingDocs::SetOperationFiles({KORUnicodeString::FromUTF8(path)}, {ref.objectId},
                                                            {ref.classId}),
            S_OK);
  PutAside(document);
  // Opened again before the operation ends, changed and saved on disk only, then changed again.
  KORDocumentRef again;
  ASSERT_EQ(KORVtiLoad(KORUnicodeString::FromUTF8(path), again), S_OK);
  _documents.push_back(again);
  ASSERT_EQ(again->GetRootProduct()->SetDescription("local lever"), S_OK);
  fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
  again->SetReadOnly(0);
  ASSERT_EQ(KORDocumentServices::Save(again), S_OK) << KORDocumentServices::GetLastError();
  ASSERT_EQ(again->GetRootProduct()->SetDescription("longer lever"), S_OK);
  ASSERT_EQ(KORGetDocumentDirtyStatus(again), 3);
  KORVtiPostProcessManager::Pending().reroute = true;

  EXPECT_EQ(KORVtiPostProcessManager::PerformActionLogged(Session()), S_OK);

  EXPECT_EQ(KORSession::GetPtrSession()->FindDocumentByPath(path), again);
  EXPECT_EQ(KORGetDocumentDirtyStatus(again), 3) << "its changes are kept";
  EXPECT_NE(KORTestReadFile(path).find("local lever"), std::string::npos) << "the vault's file is not copied over it";
  int shown = 0;
  for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor("ReloadModifiedDoc"))
    shown += entry.event == "show" || entry.event == "modal";
  EXPECT_EQ(shown, GetParam());
  (void)KORVtiSaveDocAndPointingDocs::SetOperationFiles({}, {}, {});
}

INSTANTIATE_TEST_SUITE_P(Modes, KORVtiPostProcessModifiedTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param ? std::string("WithUserInterface") : std::string("WithoutUserInterface");
                         });

}  // namespace
