// The host-event subscriber's work on the PDM identity of document items, over host documents on disk whose
// PDM objects are made as an earlier save would have left them: a rename, a document that leaves the Holvane
// environment, new UUIDs, and the host-environment check at the end of a File-menu open with the unload of
// a document the user refused.
#include "engine/CCADDllApp.h"
#include "CCADDllAppTestSupport.h"
#include "KORDocumentServices.h"
#include "items/KOREDBItemInPDM.h"
#include "KORHolvaneDocId.h"
#include "KORPdmObjectStore.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "session/KORVantorelServices.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "engine/KORVtiEventsSink.h"
#include "open/KORVtiOnInitializeDocument.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiUnloadServices.h"
#include "KORPdmTestInstallation.h"

namespace {

namespace C = KORPdmDefaultClass;

// Each test starts with a host session in the File environment mode, a live PDM connection and no
// document open. The item state these tests set and read can outlast a document, so the statics
// are reset on both sides of a test.
class CCADDllAppItemsTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KOREDBItemInPDM::ResetStatics();
    KORVtiResetEnvironmentCheck();
    KORVtiSetUI(1);
    KORSession::Create("subscriber items test");
    UseHolvaneDocEnvMode(0);
    // A database that records host environments, catalogued before the client starts.
    KORVtiTestCatalogueVersion(Folder(), "5.19.1");
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // connection without checking it.
    ASSERT_EQ(KORVtiTestConnectThroughEngine(), S_OK);
  }
  void TearDown() override {
    // A failed connect leaves nothing to disconnect. The disconnect comes first because the
    // session is ended right after it.
    if (KORVtiIsConnected()) Engine()->Disconnect();
    KORSession::End();
    KORVtiResetVtEventsSink();
    KOREDBItemInPDM::ResetStatics();
    KORVtiResetEnvironmentCheck();
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }

  static KORIVtiEngineInt_var Engine() { return KORVtiTestEngine(); }
  std::string WorkPath(const std::string& name) const {
    return (std::filesystem::path(Folder()) / "work" / name).string();
  }
  // A document saved in the work folder, as a PDM save leaves it, with its PDM object made (new), stored
  // under the environment named (none: no environment).
  KORDocumentRef SavedInPdm(const std::string& type, const std::string& name, const char* environment = nullptr,
                            const std::vector<KORDocumentRef>& components = {}) {
    KORDocumentRef document = KORVtiTestSaved(type, WorkPath(name), components);
    const std::string behavior = KORVtiTestBehaviorOf(type);
    KORPdmRecord record = KORPdmDocumentRecord(document->GetPhysicalPath(), {}, behavior, type);
    KORPdmObjectStore store = CoreSession().ObjectStore();
    // The environment goes into the record before CreateObject, since the object is created from
    // that record.
    if (environment) KORVtiTestStoreUnderEnvironment(store, record, environment);
    KORPdmObjectRef ref;
    const KORPdmStatus status = store.CreateObject(KORVtiTestClassOf(type), record, ref);
    // This is an EXPECT because a fatal assertion cannot be used in a function that returns a
    // value; the document comes back even when the creation failed.
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return document;
  }
  static KORIDBItemInPDM_var PdmOf(const KORDocumentRef& document) {
    return KORIDBItemInPDM_var(document->GetObject());
  }
  // The item's state: held or asked of the PDM; -99 when it cannot tell.
  static int StateOf(const KORDocumentRef& document) {
    // The states used here run from -1 to 4, so -99 cannot be mistaken for one of them.
    int state = -99;
    return SUCCEEDED(PdmOf(document)->GetState(state)) ? state : -99;
  }
  static int Questions() { return KORVtiTestShown("KORVA Environment"); }
};

TEST_F(CCADDllAppItemsTest, ARenamedDocumentIsNoLongerItsPdmObject) {
  KORDocumentRef part = SavedInPdm("KORPart", "A.KORPart");
  KORVtiOnInitializeDocument(part);
  ASSERT_EQ(StateOf(part), 0);
  // The three lists run in parallel and describe one link: object 1, of the part class, not
  // contextual. It gives the rename something to forget.
  KORRawCollint objects{1}, classes{C::Part}, contextual{0};
  ASSERT_EQ(PdmOf(part)->SetDBLinks(objects, classes, contextual), S_OK);

  ASSERT_EQ(KORDocumentServices::SaveAs(part, WorkPath("B.KORPart")), S_OK);
  // Held as not in the PDM, without asking it; its links forgotten.
  EXPECT_EQ(StateOf(part), -1);
  // The lists passed in still hold the values set above, so finding them empty shows that the call
  // cleared them and did not merely leave them alone.
  ASSERT_EQ(PdmOf(part)->GetDBLinks(objects, classes, contextual), S_OK);
  EXPECT_TRUE(objects.IsEmpty() && classes.IsEmpty() && contextual.IsEmpty());
}

TEST_F(CCADDllAppItemsTest, ADocumentThatLeavesTheHolvaneEnvironmentForgetsWhatItsItemsHeld) {
  KORDocumentRef part = SavedInPdm("KORPart", "H.KORPart");
  KORUnicodeString storageName;
  ASSERT_EQ(KORHolvaneDocId::ComputeStorageName(C::Part, 99, storageName), S_OK);
  KORIDocId id;
  ASSERT_EQ(KORHolvaneDocId::ComputeIdentifier(storageName, id), S_OK);
  ASSERT_EQ(PutHolvaneEnv(part, id), S_OK);
  // The Holvane name callback is subscribed directly here, without running the whole document
  // initialisation.
  KORVtiCADDllApp->AddHolvaneDocumentCallback(part);
  // The PDM would answer 0 for this part. Holding 2 tells the two outcomes apart: 2 means the held
  // value was used, 0 means the PDM was asked again.
  ASSERT_EQ(PdmOf(part)->SetState(2), S_OK);

  // A name given again while it stays in the environment: what the items hold stays.
  KORSendNotification<KORNameModificationNotification>(part->GetObject(), [&](KORNameModificationNotification& n) {
    n.SetDocument(part);
    // The old and new names are the same, so the notification carries no rename and the
    // environment alone can make a difference.
    n.SetNames(part->GetPhysicalPath(), part->GetPhysicalPath());
  });
  EXPECT_EQ(StateOf(part), 2);

  KORVtiSetFileDocEnvironment(part);
  EXPECT_EQ(StateOf(part), 0) << "asked of the PDM again";
}

TEST_F(CCADDllAppItemsTest, DocumentsGivenNewUUIDsForgetWhatTheirItemsHeld) {
  KORDocumentRef part = SavedInPdm("KORPart", "U.KORPart");
  KORDocumentRef other = SavedInPdm("KORPart", "V.KORPart");
  // Both items hold 2 while the PDM would answer 0, and just one of the documents is listed in the
  // notification. The other shows that the reset follows the list and does not sweep the session.
  ASSERT_EQ(PdmOf(part)->SetState(2), S_OK);
  ASSERT_EQ(PdmOf(other)->SetState(2), S_OK);
  KORSendNotification<KORReplaceUUIDsNotification>(KORSession::GetPtrSession(), [&](KORReplaceUUIDsNotification& n) {
    n.SetListOfDocuments({part});
  });
  EXPECT_EQ(StateOf(part), 0);
  EXPECT_EQ(StateOf(other), 2);
}

TEST_F(CCADDllAppItemsTest, AChangeOfPointedRevisionRecomputesTheLinksOfCheckedInAndReleasedItemsOnly) {
  KORDocumentRef product = SavedInPdm("KORProduct", "R.KORProduct");
  KORVtiOnInitializeDocument(product);
  // Reads the number of calls the performance manager has counted for the links check. No entry at
  // all means it has not run since the last reset, hence 0.
  auto recomputed = [] {
    for (const KORVtiPerfoResult& result : KORVtiPerfoManager::Results())
      if (result.category == "KOREDBItemInPDM" && result.label == "IsDBLinksDirty") return result.calls;
    return 0;
  };
  KORVtiPerfoManager::Start();
  for (int state : {-1, 0, 1, 2, 3, 4}) {
    SCOPED_TRACE(state);
    // The counters are cleared in each round, so the expected value is 1 or 0 and not a running
    // total. Calls made by SetState itself would be counted too.
    KORVtiPerfoManager::Reset();
    ASSERT_EQ(PdmOf(product)->SetState(state), S_OK);
    KORSendNotification<KORVtiChangeOfPointedRevisionMaybeNotification>(
        product->GetObject(), [&](KORVtiChangeOfPointedRevisionMaybeNotification& n) { n.SetDocument(product); });
    // The condition groups as (state is 1 or 3) ? 1 : 0, so the states -1, 0, 2 and 4 expect no
    // recomputation.
    EXPECT_EQ(recomputed(), state == 1 || state == 3 ? 1 : 0);
  }
  KORVtiPerfoManager::Stop();
  KORVtiPerfoManager::Reset();
}

TEST_F(CCADDllAppItemsTest, TheSaveCheckAsksEvenWithTheOpenCheckSuppressedAndNoRefusesTheSave) {
  VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnOpen, "true");
  VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnSave, "true");
  KORDocumentRef part = SavedInPdm("KORPart", "S.KORPart", "Styling");
  KORIDBItemInt_var item(part->GetObject());
  // A standing answer serves repeated questions, unlike a queued one. The journal is a shared
  // instance, so the answer is withdrawn at the end of the test.
  KORUIJournal::Instance().SetStandingAnswer("KORVA Environment", KORUIAnswer::Button(KORUIButtonNo));
  {
    // The suppression lasts as long as this object, and the braces end it before the save
    // suppression is tried. A suppressed check returns 1, meaning go on, without asking; a No
    // gives 0.
    KORVtiEnvironmentCheckSuppression openSuppressed(KORVtiEnvironmentCheckSuppression::Open);
    EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpen(item), 1);
    EXPECT_EQ(Questions(), 0);
    EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnSave(item), 0);
    EXPECT_EQ(Questions(), 1);
    const auto asked = KORUIJournal::Instance().EntriesFor("KORVA Environment");
    ASSERT_FALSE(asked.empty());
    EXPECT_NE(asked.front().text.find("Do you want to save with this environment?"), std::string::npos);
  }
  {
    KORVtiEnvironmentCheckSuppression saveSuppressed(KORVtiEnvironmentCheckSuppression::Save);
    EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnSave(item), 1);
    // The two suppressions are independent: with the save check silenced the open check still
    // asks, and the standing No refuses.
    EXPECT_EQ(KORVtiCheckKORVAEnvironmentOnOpen(item), 0);
  }
  KORUIJournal::Instance().ClearStandingAnswer("KORVA Environment");
}

TEST_F(CCADDllAppItemsTest, ARefusedEnvironmentUnloadsTheOpenedDocumentAtTheEndOfTheFileMenuOpen) {
  VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnOpen, "true");
  struct Case {
    const char* what;
    KORUIButton answer;
    bool stays;
  };
  int i = 0;
  for (const Case& c : {Case{"went on", KORUIButtonYes, true}, Case{"refused", KORUIButtonNo, false}}) {
    SCOPED_TRACE(c.what);
    // Questions() counts journal entries, so those of the previous round have to go before this
    // one is counted.
    KORUIJournal::Instance().ClearEntries();
    const std::string name = "E" + std::to_string(i++) + ".KORPart";
    KORDocumentRef saved = SavedInPdm("KORPart", name, "Styling");
    const std::string path = saved->GetPhysicalPath();
    // The document leaves the session so that the File-menu open has to load it from disk.
    ASSERT_EQ(KORDocumentServices::Remove(saved), S_OK);
    saved.reset();
    // The answer is queued beforehand because the question is put while Open is still running.
    KORUIJournal::Instance().QueueAnswer("KORVA Environment", KORUIAnswer::Button(c.answer));
    KORDocumentRef opened;
    // A refusal is no failure of the open: Open still returns S_OK, and the unload shows in the
    // session's contents.
    ASSERT_EQ(KORFileMenuMethods::Open(path, opened), S_OK);
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(KORSession::GetPtrSession()->Contains(opened), c.stays);
    EXPECT_EQ(KORVtiCADDllApp->GetRefusedDocument(), nullptr);
    if (c.stays) {
      ASSERT_EQ(KORDocumentServices::Remove(opened), S_OK);
    }
  }
}

TEST_F(CCADDllAppItemsTest, OnlyTheDocumentOpenedIsCheckedNotThoseItPointsAt) {
  VR_WritePrivateProfileString(KORVtiSettings::CheckEnvironmentOnOpen, "true");
  // All three documents are stored under the named environment, so a check of the parts as well
  // would raise the number of questions above 1.
  KORDocumentRef a = SavedInPdm("KORPart", "PA.KORPart", "Styling");
  KORDocumentRef b = SavedInPdm("KORPart", "PB.KORPart", "Styling");
  KORDocumentRef assembly = SavedInPdm("KORProduct", "PAsm.KORProduct", "Styling", {a, b});
  const std::string path = assembly->GetPhysicalPath();
  // With 1 as second argument the parts leave together with the assembly, as the empty session
  // asserted below confirms.
  ASSERT_EQ(KORDocumentServices::Remove(assembly, 1), S_OK);
  assembly.reset();
  a.reset();
  b.reset();
  ASSERT_TRUE(KORSession::GetPtrSession()->GetDocuments().empty());

  KORUIJournal::Instance().ClearEntries();
  KORUIJournal::Instance().QueueAnswer("KORVA Environment", KORUIAnswer::Button(KORUIButtonNo));
  KORDocumentRef opened;
  ASSERT_EQ(KORFileMenuMethods::Open(path, opened), S_OK);
  EXPECT_EQ(Questions(), 1);
  // The refused assembly is unloaded; the parts it brought stay, as the unload of one document leaves them.
  EXPECT_FALSE(KORSession::GetPtrSession()->Contains(opened));
}

}  // namespace
