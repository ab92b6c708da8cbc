// The global refresh against a fresh PDM installation and real documents: a product with two parts in the
// PDM, the comparison of each with what the PDM holds (a newer save of the same revision is only a strictly
// newer time), the refresh bringing the newer file from the vault and leaving the rest alone, a document whose
// vault file is gone failing alone and coming back as it was, a modified document kept with its changes, and
// the documents waiting for check out on the fly processed by the refresh.
#include <chrono>
#include <filesystem>

#include "KORIGenericProcessInfoNew.h"
#include "KORTestFiles.h"
#include "KORTraceChannel.h"
#include "KORVtiTraces.h"
#include "KORVtiGlobalRefreshMonitor.h"
#include "KORVtiSaveFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiUnloadServices.h"
#include "lifecycle/KORVtiCOOTFlyManager.h"
#include "session/KORVtiSessionHooks.h"
#include "refresh/KORVtiGRError.h"
#include "refresh/KORVtiGenericDialog.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"
#include "refresh/KORVtiGlobalRefreshManager.h"

namespace fs = std::filesystem;
namespace A = KORVtiReplaceAction;

namespace {

// Builds a product with a bolt and a nut in session and in the PDM. The tests rely on fixed
// positions: refs[0] is the bolt, refs[1] the nut and refs[2] the product, and derived fixtures
// append theirs behind these.
class KORVtiGlobalRefreshTest : public KORVtiSaveTestBase {
 protected:
  void SetUp() override {
    KORVtiSaveTestBase::SetUp();
    KORVtiUnloadReloadManager::Reset();
    bolt = Part("Bolt.KORPart");
    nut = Part("Nut.KORPart");
    // What another user checked in later: the bolt's file as it is with his change.
    bolt->SetDocProperty("Note", "theirs");
    // The bolt is saved twice. The bytes of the first save are kept in theirs, a valid file of the
    // same document with another Note; the second save leaves "mine" in the working file that goes
    // into the PDM.
    ASSERT_EQ(KORDocumentServices::Save(bolt), S_OK);
    theirs = KORTestReadFile(bolt->GetPhysicalPath());
    bolt->SetDocProperty("Note", "mine");
    ASSERT_EQ(KORDocumentServices::Save(bolt), S_OK);
    // The bolt is placed twice in the product, so a walk over its components meets it twice
    // although it has to give one row.
    product = KORVtiTestSaved("KORProduct", Work("Joint.KORProduct"), {bolt, nut, bolt});
    // The order of this list fixes the indexes of refs and must stay as it is.
    for (const KORDocumentRef& document : {bolt, nut, product}) refs.push_back(KORVtiTestInPdm(CoreSession(), document, 0));
    // The hook runs after the three documents have their refs, which it needs for links, and
    // before the state change. What it appends to refs is moved to state 1 by the loop below as
    // well.
    BeforeCheckIn();
    for (KORPdmObjectRef ref : refs) ToState(ref, 1);
  }
  // What the PDM holds besides the three documents, made while they are new.
  virtual void BeforeCheckIn() {}
  static void Link(KORPdmObjectRef parent, KORPdmObjectRef child) {
    int32_t linkId = 0;
    // A fatal assertion leaves just this helper, not the test that called it, so a failed link is
    // reported while the set-up goes on.
    const KORPdmStatus status = CoreSession().ObjectStore().CreateLink(parent, KORPdmLinkSpec{child, "RQX_KORVA_COMPOSEDOF", 1, {}}, linkId);
    ASSERT_TRUE(status.IsOk()) << status.Message();
  }
  void TearDown() override {
    // The managers are reached through static calls, so a pending path or unload state left by one
    // test would otherwise be met by the next.
    KORVtiCOOTFlyManager::Reset();
    KORVtiUnloadReloadManager::Reset();
    KORVtiSaveTestBase::TearDown();
  }

  std::string VaultOf(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
    return info.vaultFile;
  }
  // The bolt's vault copy is the other user's, saved after the file the session holds.
  void TheirSaveOfTheBolt() {
    // Write permission is added first, since a vault file that is read-only could not be
    // overwritten.
    fs::permissions(VaultOf(refs[0]), fs::perms::owner_write, fs::perm_options::add);
    KORTestWriteFile(VaultOf(refs[0]), theirs);
    // Ageing the session's file by 100 seconds makes the PDM's save strictly newer, whatever the
    // resolution of the file system's clock. Two saves within the same tick could otherwise
    // compare as equal, which counts as not newer.
    Older(bolt->GetPhysicalPath());
  }
  static void Older(const std::string& path) {
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(100));
  }
  static KORDocumentRef InSession(const std::string& path) { return KORSession::GetPtrSession()->FindDocumentByPath(path); }
  // A null document gives an empty note, so a document missing after a refresh shows up as a
  // failed comparison and not as a crash.
  static std::string Note(const KORDocumentRef& document) {
    std::string note;
    if (document) document->GetDocProperty("Note", note);
    return note;
  }
  // Row by row: the file name of its item and its action.
  static std::vector<std::pair<std::string, int>> Rows(const KORVtiGlobalRefreshManager& manager) {
    // The manager fills the two lists in step: items[i] and rows[i] belong to the same document.
    // The loop is bounded by the items alone, so a shorter list of rows would be read past its
    // end.
    KORListValKORBaseUnknown_var items, rows;
    manager.GetListOfDBItems(items);
    EXPECT_EQ(manager.GetListOfGenericProcessInfo(rows), S_OK);
    std::vector<std::pair<std::string, int>> out;
    for (int i = 1; i <= items.Size(); ++i) {
      KORUnicodeString path;
      // An item without the interface leaves the path empty but still adds its pair, so the later
      // rows keep their positions.
      if (KORIDBItemInt_var item(items[i].get()); item) item->GetFilePath(path);
      out.emplace_back(fs::path(path.ToUTF8()).filename().string(), KORIGenericProcessInfoNew_var(rows[i].get())->GetReplaceAction());
    }
    return out;
  }
  // Rows count from 1 and the product comes first, so in these tests row 2 is the bolt.
  static KORIGenericProcessInfoNew_var RowOf(const KORVtiGlobalRefreshManager& manager, int at) {
    KORListValKORBaseUnknown_var rows;
    manager.GetListOfGenericProcessInfo(rows);
    return KORIGenericProcessInfoNew_var(rows[at].get());
  }

  // Tests whose refresh replaces documents set bolt and product to null first and look the
  // documents up by path afterwards, because the old pointers would not name the reloaded ones.
  KORDocumentRef bolt, nut, product;
  std::vector<KORPdmObjectRef> refs;
  std::string theirs;
};

using RowList = std::vector<std::pair<std::string, int>>;

}  // namespace

// The product holds three components, bolt, nut and bolt again, yet there are three rows in all
// with its own. A row whose action is None carries no error.
TEST_F(KORVtiGlobalRefreshTest, NothingNewerInThePdmProposesNothingAndADocumentReachedTwiceHasOneRow) {
  KORVtiGlobalRefreshManager manager(ItemOf(product));
  ASSERT_EQ(manager.InitRefresh(), S_OK);
  EXPECT_EQ(Rows(manager), (RowList{{"Joint.KORProduct", A::None}, {"Bolt.KORPart", A::None}, {"Nut.KORPart", A::None}}))
      << "a file as old as the PDM's last save of it is not older";
  KORError* error = nullptr;
  RowOf(manager, 2)->GetError(error);
  EXPECT_EQ(error, nullptr);
}

TEST_F(KORVtiGlobalRefreshTest, ANewerSaveInThePdmIsBroughtFromTheVaultAndTheRestIsLeftAlone) {
  TheirSaveOfTheBolt();
  const KORDocumentRef nutBefore = nut;
  KORVtiGlobalRefreshManager manager(ItemOf(product));
  ASSERT_EQ(manager.InitRefresh(), S_OK);
  EXPECT_EQ(Rows(manager), (RowList{{"Joint.KORProduct", A::None}, {"Bolt.KORPart", A::Refresh}, {"Nut.KORPart", A::None}}));
  KORError* error = nullptr;
  // The proposal's message is on the row as soon as InitRefresh returns; Refresh is not needed for
  // it.
  RowOf(manager, 2)->GetError(error);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), KORString("INF_101"));
  // This reference keeps the old document object alive through the refresh. Were it freed, the
  // reloaded one might get the same address and the comparison of the two pointers would prove
  // nothing.
  const KORDocumentRef held = bolt;
  bolt = nullptr;
  product = nullptr;
  ASSERT_EQ(manager.Refresh(), S_OK);
  const KORDocumentRef reloaded = InSession(Work("Bolt.KORPart"));
  ASSERT_TRUE(reloaded);
  EXPECT_NE(reloaded, held) << "the bolt came back from its new file";
  EXPECT_EQ(Note(reloaded), "theirs");
  // Comparing the bytes shows that the file itself was replaced by the vault's copy, not just the
  // property in session.
  EXPECT_EQ(KORTestReadFile(Work("Bolt.KORPart")), theirs);
  EXPECT_EQ(InSession(Work("Nut.KORPart")), nutBefore) << "the nut was not reloaded";
  ASSERT_TRUE(InSession(Work("Joint.KORProduct")));
  EXPECT_EQ(RowOf(manager, 2)->GetReplaceAction(), A::Refresh);
  KORString key;
  // The cast holds because the manager's rows are of this class. The argument 0 asks for the
  // result's key, which is the proposal's with ".AfterRefresh" added.
  EXPECT_EQ(static_cast<KORVtiGlobalRefreshInfoNew*>(RowOf(manager, 2)->GetImpl())->ReplaceActionKey(0).Std(),
            "ReplaceAction.Refresh.AfterRefresh");
}

TEST_F(KORVtiGlobalRefreshTest, ADocumentWhoseVaultFileIsGoneFailsAloneAndComesBackAsItWas) {
  TheirSaveOfTheBolt();
  // The vault file is removed after the other user's save has been written to it, as that helper
  // needs the file to exist. The session's file is aged all the same, so the bolt still counts as
  // out of date.
  fs::remove(VaultOf(refs[0]));
  const bool advised = KORVtiVtEventsAdvised();
  // Both the state of the events sink and the bolt's bytes are taken before the refresh, to be
  // compared with what it leaves behind.
  const std::string mine = KORTestReadFile(Work("Bolt.KORPart"));
  KORVtiGlobalRefreshManager manager(ItemOf(product));
  ASSERT_EQ(manager.InitRefresh(), S_OK);
  bolt = nullptr;
  product = nullptr;
  // The call succeeds although one document fails: a single failure is told by that document's
  // row, so a caller has to look at the rows and not just at the return value.
  ASSERT_EQ(manager.Refresh(), S_OK);
  const KORDocumentRef back = InSession(Work("Bolt.KORPart"));
  ASSERT_TRUE(back) << "a failed copy leaves no document out of session";
  EXPECT_EQ(Note(back), "mine");
  EXPECT_EQ(KORTestReadFile(Work("Bolt.KORPart")), mine);
  ASSERT_TRUE(InSession(Work("Joint.KORProduct")));
  KORIGenericProcessInfoNew_var row = RowOf(manager, 2);
  // InitRefresh had no complaint about the missing file; the action turns to Failed during
  // Refresh, and the row's error becomes ERR_110.
  EXPECT_EQ(row->GetReplaceAction(), A::Failed);
  KORError* error = nullptr;
  row->GetError(error);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), KORString("ERR_110"));
  ASSERT_EQ(error->GetParameters().Size(), 1);
  EXPECT_EQ(error->GetParameters()[1], KORUnicodeString("Bolt.KORPart")) << "the failure names the document";
  EXPECT_EQ(KORVtiVtEventsAdvised(), advised) << "the events sink is as it was before the refresh";
}

TEST_F(KORVtiGlobalRefreshTest, AModifiedDocumentIsKeptWithItsChangesAndNamed) {
  TheirSaveOfTheBolt();
  // The change is made in session and not saved, so reloading the bolt from any file would lose
  // it.
  bolt->SetDocProperty("Note", "changed in session");
  KORVtiGlobalRefreshManager manager(ItemOf(product));
  ASSERT_EQ(manager.InitRefresh(), S_OK);
  KORIGenericProcessInfoNew_var row = RowOf(manager, 2);
  // The action stays Refresh even though the document will be kept. What tells the two apart is
  // the not-unloadable status, and with the modified flag it leads to ERR_103.
  EXPECT_EQ(row->GetReplaceAction(), A::Refresh);
  EXPECT_EQ(row->GetNotUnloadableStatus(), KORVtiNotUnloadableModified);
  KORError* error = nullptr;
  row->GetError(error);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), KORString("ERR_103"));
  ASSERT_EQ(manager.Refresh(), S_OK);
  // The bolt must be the same object as before, not a reloaded one, which is why this test keeps
  // its pointer.
  EXPECT_EQ(InSession(Work("Bolt.KORPart")), bolt);
  EXPECT_EQ(Note(bolt), "changed in session");
}

TEST_F(KORVtiGlobalRefreshTest, TheRefreshProcessesTheDocumentsWaitingForCheckOutOnTheFly) {
  TheirSaveOfTheBolt();
  // The nut's path goes straight into the pending list, without a dialog or command, so the
  // refresh is all that can empty it.
  KORVtiCOOTFlyPendingPaths->Append(KORUnicodeString::FromUTF8(Work("Nut.KORPart")));
  bolt = nullptr;
  product = nullptr;
  // Setting the fixture's pointers to null does not take the documents out of session, so the
  // product can still be found by path. The 0 runs the refresh at once, without a dialog.
  ASSERT_EQ(KORVtiRunGlobalRefresh(ItemOf(InSession(Work("Joint.KORProduct"))), 0), S_OK);
  KORListValKORUnicodeString pending;
  KORVtiCOOTFlyManager::GetPendingDocs(pending);
  EXPECT_TRUE(pending.IsEmpty());
  EXPECT_EQ(Note(InSession(Work("Bolt.KORPart"))), "theirs");
  // The transaction entry must be gone from the global dictionary when the refresh is over; the
  // test with the dialog checks the same after OK.
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains("VANTOREL_TRANSACTION"));
}

TEST_F(KORVtiGlobalRefreshTest, ARefreshWithoutDialogNamesTheDocumentThatFailedInTheOperationReport) {
  TheirSaveOfTheBolt();
  fs::remove(VaultOf(refs[0]));
  // The report is shared by the process: it is emptied here so that an entry found below comes
  // from this refresh, and again at the end so that later tests do not meet this one's.
  ResetReporter();
  bolt = nullptr;
  product = nullptr;
  ASSERT_EQ(KORVtiRunGlobalRefresh(ItemOf(InSession(Work("Joint.KORProduct"))), 0), S_OK);
  bool named = false;
  // Entries other than the expected one are allowed. The number of parameters is checked before
  // index 1 is read, and the key has the ".AfterRefresh" ending that the error on the row lacks.
  for (const KORVtiReportError& entry : KORVtiReportWindowManager::Get().Errors())
    named = named || (entry.GetKey() == KORString("ERR_110.AfterRefresh") && entry.GetParameters().Size() == 1 &&
                      entry.GetParameters()[1] == KORUnicodeString("Bolt.KORPart"));
  EXPECT_TRUE(named) << "the report names the document whose refresh failed";
  EXPECT_EQ(Note(InSession(Work("Bolt.KORPart"))), "mine");
  ResetReporter();
}

namespace {

// The PDM's structure of the product: the bolt and a washer the session does not hold are linked below it, the
// nut no longer is; with `cycle`, a sub-assembly linked below the product holds the product again.
class KORVtiGlobalRefreshStructureTest : public KORVtiGlobalRefreshTest {
 protected:
  void BeforeCheckIn() override {
    // The washer is saved and put into the PDM, then removed from the session, so it is known to
    // the PDM alone. Its ref becomes refs[3].
    KORDocumentRef washer = KORVtiTestSaved("KORPart", Work("Washer.KORPart"));
    refs.push_back(KORVtiTestInPdm(CoreSession(), washer, 0));
    ASSERT_EQ(KORDocumentServices::Remove(washer), S_OK);
    Link(refs[2], refs[0]);
    Link(refs[2], refs[3]);
    // The sub-assembly becomes refs[4], and the two links close the ring: product to sub-assembly
    // and sub-assembly back to product.
    if (cycle) {
      KORDocumentRef sub = KORVtiTestSaved("KORProduct", Work("Sub.KORProduct"));
      refs.push_back(KORVtiTestInPdm(CoreSession(), sub, 0));
      ASSERT_EQ(KORDocumentServices::Remove(sub), S_OK);
      Link(refs[2], refs[4]);
      Link(refs[4], refs[2]);
    }
  }
  bool cycle = false;
};

class KORVtiGlobalRefreshCycleTest : public KORVtiGlobalRefreshStructureTest {
 protected:
  void SetUp() override {
    // The flag has to be set before the base SetUp, since that is what calls BeforeCheckIn, where
    // the flag is read.
    cycle = true;
    KORVtiGlobalRefreshStructureTest::SetUp();
  }
};

}  // namespace

TEST_F(KORVtiGlobalRefreshStructureTest, ANewerProductWalksThePdmsStructureForDocumentsToInsertAndToRemove) {
  // Ageing the product's file alone is enough to propose its refresh; the bolt, whose file is left
  // as it was, stays at None.
  Older(product->GetPhysicalPath());
  KORVtiGlobalRefreshManager manager(ItemOf(product));
  ASSERT_EQ(manager.InitRefresh(), S_OK);
  // Documents of the session come first and those to insert follow, so the washer is row 4. The
  // nut gets Remove because the PDM's product has no link to it.
  EXPECT_EQ(Rows(manager), (RowList{{"Joint.KORProduct", A::Refresh},
                                    {"Bolt.KORPart", A::None},
                                    {"Nut.KORPart", A::Remove},
                                    {"Washer.KORPart", A::Insert}}));
  KORError* error = nullptr;
  RowOf(manager, 4)->GetError(error);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->GetKey(), KORString("WRN_104"));
}

TEST_F(KORVtiGlobalRefreshCycleTest, APdmStructureThatHoldsItselfIsRefusedNotWalkedForever) {
  Older(product->GetPhysicalPath());
  KORTraceChannel* channel = &GetTraceVtiGR();
  // The channel is switched on before the walk so that the reason for the refusal is traced;
  // E_FAIL alone would not tell a cycle from another failure.
  channel->SetOn(true);
  KORTraceCapture capture("KORVtiGR");
  KORVtiGlobalRefreshManager manager(ItemOf(product));
  EXPECT_EQ(manager.InitRefresh(), E_FAIL);
  channel->SetOn(false);
  std::string seen;
  for (const KORString& line : capture.Texts()) seen += line.Std() + "\n";
  EXPECT_TRUE(capture.Contains("links an object to itself")) << "refused for the cycle, not for another reason:\n" << seen;
  // The whole run without a dialog has to stop at the same refusal, before it unloads anything.
  EXPECT_EQ(KORVtiRunGlobalRefresh(ItemOf(product), 0), E_FAIL);
  EXPECT_EQ(InSession(Work("Joint.KORProduct")), product) << "nothing was unloaded";
}

TEST_F(KORVtiGlobalRefreshTest, OnlyTheWaitingProposalsOKRefreshesAndCancelChangesNothing) {
  TheirSaveOfTheBolt();
  KORVtiGlobalRefreshMonitor* monitor = theKORVtiGlobalRefreshMonitor();
  // With 1 the call returns as soon as the proposal is open, so S_OK means that the dialog waits,
  // not that a refresh took place.
  ASSERT_EQ(monitor->Process(ItemOf(product), 1), S_OK);
  KORCommandRef<KORVtiGenericDialog> first = monitor->WaitingDialog();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->GetButtonSensitivity(KORUIButtonOK), KORDlgEnable);
  // The user starts the refresh again while the first proposal is open: that one's answer is void.
  ASSERT_EQ(monitor->Process(ItemOf(product), 1), S_OK);
  // The first reference keeps the replaced dialog alive, so its OK can still be pressed after the
  // second one has taken its place.
  KORCommandRef<KORVtiGenericDialog> second = monitor->WaitingDialog();
  ASSERT_TRUE(second);
  ASSERT_NE(second.Get(), first.Get());
  EXPECT_FALSE(first->IsVisible());
  first->Answer(KORUIAnswer::Button(KORUIButtonOK));
  EXPECT_EQ(InSession(Work("Bolt.KORPart")), bolt) << "the old proposal's OK refreshed nothing";
  // A stale answer must neither run nor free the manager, because by now it belongs to the second
  // proposal.
  ASSERT_NE(monitor->Manager(), nullptr) << "and left the new refresh prepared";
  second->Answer(KORUIAnswer::Button(KORUIButtonCancel));
  EXPECT_EQ(monitor->Manager(), nullptr) << "Cancel frees the prepared rows";
  EXPECT_EQ(InSession(Work("Bolt.KORPart")), bolt);
  EXPECT_EQ(Note(bolt), "mine");

  ASSERT_EQ(monitor->Process(ItemOf(product), 1), S_OK);
  KORCommandRef<KORVtiGenericDialog> third = monitor->WaitingDialog();
  ASSERT_TRUE(third);
  bolt = nullptr;
  product = nullptr;
  // The refresh runs inside Answer, so its results can be checked right after it, and the manager
  // is freed after OK just as it is after Cancel.
  third->Answer(KORUIAnswer::Button(KORUIButtonOK));
  EXPECT_EQ(Note(InSession(Work("Bolt.KORPart"))), "theirs");
  EXPECT_EQ(monitor->Manager(), nullptr);
  EXPECT_FALSE(KORSysGlobalDictionary::Get().Contains("VANTOREL_TRANSACTION"));
}
