// The undo check out against a fresh PDM installation and real documents: an assembly with its children,
// each file in its own folder, a revision made by a new release, the user's consent for modified documents, a
// document undone with the documents that hold it in session once they are saved, and a failure at each PDM
// call leaving the PDM and the local files as they were or wholly undone.
#include <algorithm>
#include <filesystem>

#include "KORMsgCatalog.h"
#include "KORPdmFaults.h"
#include "KORTestEnv.h"
#include "KORTestFiles.h"
#include "KORUIJournal.h"
#include "KORVtiSaveFixture.h"
#include "KORVtiUnloadServices.h"
#include "lifecycle/KORVtiUndoCheckOut.h"

namespace fs = std::filesystem;

namespace {

// Works on four documents that are in the PDM, in session and saved with a user change. The lists
// refs and saved share the order bolt, nut, product, washer, and Paths() gives the first three in
// that same order, so a test can use one index for all of them. A document added to one list must
// take the same place in the others.
class KORVtiUndoCheckOutTest : public KORVtiSaveTestBase {
 protected:
  void SetUp() override {
    KORVtiSaveTestBase::SetUp();
    // The manager's stored paths are shared by the whole process, so they are emptied before each
    // test and after it; paths left by an earlier test would spoil the check that none remain.
    KORVtiUnloadReloadManager::Reset();
    // The folder has to exist before the bolt is saved into it. The bolt sits apart from the nut
    // and the product so that a file restored into the wrong folder shows.
    fs::create_directories(Work("parts"));
    bolt = Part("parts/Bolt.KORPart");
    nut = Part("Nut.KORPart");
    product = KORVtiTestSaved("KORProduct", Work("Joint.KORProduct"), {bolt, nut});
    washer = Part("Washer.KORPart");
    for (const KORDocumentRef& document : {bolt, nut, product, washer})
      refs.push_back(KORVtiTestInPdm(CoreSession(), document, 2));
    // What the user did while the documents were checked out: changes saved to disk.
    for (const KORDocumentRef& document : {bolt, nut, product, washer}) {
      // The change comes after the document was put into the PDM, so the local file can be told
      // from the vault's copy.
      document->SetDocProperty("Note", "changed");
      ASSERT_EQ(KORDocumentServices::Save(document), S_OK);
      // Read back after the save: this is the content a refused or failed undo must leave on disk.
      saved.push_back(KORTestReadFile(document->GetPhysicalPath()));
    }
  }
  // Faults go first, because a test that stopped at a failed assertion may leave one armed, and it
  // would strike the calls made while cleaning up.
  void TearDown() override {
    KORPdmRunningClient()->Faults().ClearAll();
    KORVtiUnloadReloadManager::Reset();
    KORVtiSaveTestBase::TearDown();
  }

  // Asks the store anew at each call, so the state is the one held now. If the object is gone the
  // test is marked failed, and the caller still gets a default info.
  KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
    return info;
  }
  // Looks the document up by path because an undo unloads and reloads: the members bolt, nut and
  // product may then refer to documents that have left the session.
  static KORDocumentRef InSession(const std::string& path) { return KORSession::GetPtrSession()->FindDocumentByPath(path); }
  KORIDBItemInt_var ProductItem() const { return ItemOf(InSession(Work("Joint.KORProduct"))); }
  std::vector<std::string> Paths() const {
    return {Work("parts/Bolt.KORPart"), Work("Nut.KORPart"), Work("Joint.KORProduct")};
  }

  // The documents as SetUp made them. After an undo take them from InSession() instead.
  KORDocumentRef bolt, nut, product, washer;  // the washer is in no assembly
  std::vector<KORPdmObjectRef> refs;
  std::vector<std::string> saved;
};

}  // namespace

TEST_F(KORVtiUndoCheckOutTest, AnAssemblyWithItsChildrenComesBackFromTheVaultEachFileIntoItsOwnFolder) {
  std::vector<std::string> vault;
  // Taken before the undo, so the expected content does not depend on what the undo does to the
  // vault.
  for (KORPdmObjectRef ref : refs) vault.push_back(KORTestReadFile(Info(ref).vaultFile));
  // In these tests 1 goes with the undo of a tree and 0 with that of one document.
  ASSERT_EQ(KORVtiUndoCheckOut(ProductItem(), 1, KORVtiUndoCheckOutOfTree), S_OK);
  for (size_t i = 0; i < Paths().size(); ++i) {
    SCOPED_TRACE(Paths()[i]);
    EXPECT_EQ(Info(refs[i]).state, KORPdmState::CheckedIn);
    EXPECT_EQ(KORTestReadFile(Paths()[i]), vault[i]) << "the file of the revision before the check out";
    KORDocumentRef reloaded = InSession(Paths()[i]);
    ASSERT_TRUE(reloaded) << "reloaded";
    EXPECT_FALSE(reloaded->IsDirty());
  }
  EXPECT_FALSE(fs::exists(Work("Bolt.KORPart"))) << "the bolt's file went to its own folder, not another item's";
  // Each path noted for reloading was taken up again, so nothing waits for a later operation.
  EXPECT_TRUE(KORVtiUnloadReloadManager::StoredPaths().empty());
}

TEST_F(KORVtiUndoCheckOutTest, ACheckedInAssemblyOverCheckedOutPartsIsReloadedWithThem) {
  // Only the product is checked in; the bolt and the nut below it stay checked out and are what
  // the undo has to find.
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(refs[2]).IsOk());
  const KORDocumentRef before = InSession(Work("Joint.KORProduct"));
  ASSERT_EQ(KORVtiUndoCheckOut(ProductItem(), 1, KORVtiUndoCheckOutOfTree), S_OK);
  EXPECT_EQ(Info(refs[0]).state, KORPdmState::CheckedIn);
  EXPECT_EQ(Info(refs[1]).state, KORPdmState::CheckedIn);
  EXPECT_EQ(Info(refs[2]).state, KORPdmState::CheckedIn);
  for (const std::string& path : Paths()) {
    SCOPED_TRACE(path);
    KORDocumentRef reloaded = InSession(path);
    ASSERT_TRUE(reloaded);
    EXPECT_FALSE(reloaded->IsDirty());
  }
  EXPECT_NE(InSession(Work("Joint.KORProduct")), before) << "the assembly went out and came back with its parts";
  EXPECT_EQ(KORTestReadFile(Work("Joint.KORProduct")), saved[2]) << "its own file, checked in, is left as it is";
}

TEST_F(KORVtiUndoCheckOutTest, TheUndoOfANewReleaseRemovesTheRevisionAndRestoresTheOneBefore) {
  KORPdmLifeCycle life = CoreSession().LifeCycle();
  const KORPdmObjectRef first = refs[3];
  ASSERT_TRUE(life.CheckIn(first).IsOk());
  // The released content expected back at the end, read before a second revision exists.
  const std::string released = KORTestReadFile(Info(first).vaultFile);
  ASSERT_TRUE(life.Approve(first).IsOk());
  KORPdmObjectRef second;
  ASSERT_TRUE(life.NewRelease(first, second).IsOk());
  KORDocumentRef document = InSession(Work("Washer.KORPart"));
  ASSERT_TRUE(document);
  // The item has learnt about the first revision; forgetting that makes the undo look up the
  // second one.
  KORIDBItemInPDM_var(document->GetObject())->ResetAll();
  // Makes the local file differ from the released one, so that its restoration can be seen.
  document->SetDocProperty("Note", "revision B");
  ASSERT_EQ(KORDocumentServices::Save(document), S_OK);

  ASSERT_EQ(KORVtiUndoCheckOut(ItemOf(document), 0, KORVtiUndoCheckOutOfOneDocument), S_OK);
  // Only receives the result; the check is that the retrieval fails.
  KORPdmObjectInfo gone;
  EXPECT_FALSE(CoreSession().ObjectStore().RetrieveObject(second, gone).IsOk()) << "the new revision is removed";
  EXPECT_TRUE(Info(first).IsLatest());
  EXPECT_EQ(Info(first).state, KORPdmState::Released);
  EXPECT_EQ(KORTestReadFile(Work("Washer.KORPart")), released);
  EXPECT_TRUE(InSession(Work("Washer.KORPart")));
}

TEST_F(KORVtiUndoCheckOutTest, AModifiedDocumentIsUndoneOnlyWithTheUsersConsent) {
  KORVtiSetUI(1);
  KORDocumentRef document = InSession(Work("Washer.KORPart"));
  document->SetDocProperty("Note", "not saved yet");
  ASSERT_TRUE(document->IsDirty());
  // The confirmation goes by; the question about the modified document is declined.
  KORUIJournal::Instance().QueueAnswer("UndoCOUnloadDirty", KORUIAnswer::Button(KORUIButtonNo));
  EXPECT_EQ(KORVtiUndoCheckOut(ItemOf(document), 0, KORVtiUndoCheckOutOfOneDocument), E_FAIL);
  EXPECT_EQ(KORTestReadFile(Work("Washer.KORPart")), saved[3]) << "the local file is unchanged";
  EXPECT_EQ(Info(refs[3]).state, KORPdmState::CheckedOut);
  EXPECT_EQ(InSession(Work("Washer.KORPart")), document);
  EXPECT_TRUE(document->IsDirty()) << "the change in session is kept";
  EXPECT_FALSE(KORUIJournal::Instance().EntriesFor("Undo CheckOut").empty());

  // Children of an undo with children are asked about as well.
  KORDocumentRef nutInSession = InSession(Work("Nut.KORPart"));
  nutInSession->SetDocProperty("Note", "not saved yet");
  KORUIJournal::Instance().QueueAnswer("UndoCOUnloadDirty", KORUIAnswer::Button(KORUIButtonNo));
  // The product itself has no unsaved change here. The question comes from the nut, and declining
  // it stops the undo of the whole tree.
  EXPECT_EQ(KORVtiUndoCheckOut(ProductItem(), 1, KORVtiUndoCheckOutOfTree), E_FAIL);
  EXPECT_EQ(Info(refs[1]).state, KORPdmState::CheckedOut);
  EXPECT_EQ(KORTestReadFile(Work("Nut.KORPart")), saved[1]);
  EXPECT_TRUE(nutInSession->IsDirty());

  // The same washer as in the first attempt, now with consent: its unsaved change is given up. The
  // nut is still modified but takes no part in this undo.
  KORUIJournal::Instance().QueueAnswer("UndoCOUnloadDirty", KORUIAnswer::Button(KORUIButtonYes));
  EXPECT_EQ(KORVtiUndoCheckOut(ItemOf(document), 0, KORVtiUndoCheckOutOfOneDocument), S_OK);
  EXPECT_EQ(Info(refs[3]).state, KORPdmState::CheckedIn);
}

TEST_F(KORVtiUndoCheckOutTest, ADocumentOthersPointAtIsUndoneWithThemOnceTheirChangesAreSaved) {
  KORVtiSetUI(1);
  // The wording is checked below, so the real catalogue is used; the cache is dropped afterwards
  // so that texts read earlier do not hide it.
  KORTestEnv catalogues("KORMsgCatalogPath", KOR_TEST_SOURCE_DIR "/resources");
  KORMsgCatalog::ResetCache();
  // The product holding the nut has changes of its own in session: the undo is refused and names it.
  product->SetDocProperty("Note", "not saved yet");
  EXPECT_EQ(KORVtiUndoCheckOut(ItemOf(InSession(Work("Nut.KORPart"))), 0, KORVtiUndoCheckOutOfOneDocument), E_FAIL);
  const auto shown = KORUIJournal::Instance().EntriesFor("Warning");
  ASSERT_FALSE(shown.empty()) << "the command-aborted warning";
  EXPECT_EQ(shown.front().title, "\"Undo Check Out\" command aborted");
  // The line break on both sides of the name shows that the product stands first in the list, on a
  // line of its own.
  EXPECT_NE(shown.front().text.find("save operation on documents:\nJoint.KORProduct\n"), std::string::npos)
      << shown.front().text;
  EXPECT_EQ(shown.front().text.find("Nut.KORPart"), std::string::npos) << "saving the nut would not help";
  EXPECT_EQ(Info(refs[1]).state, KORPdmState::CheckedOut);
  EXPECT_EQ(KORTestReadFile(Work("Nut.KORPart")), saved[1]);
  EXPECT_TRUE(product->IsDirty()) << "the product's change is kept";

  // Saved, the product goes out of session with the nut and comes back pointing at the nut's restored file.
  ASSERT_EQ(KORDocumentServices::Save(product), S_OK);
  // Read again here because this save made saved[2] out of date.
  const std::string productFile = KORTestReadFile(Work("Joint.KORProduct"));
  EXPECT_EQ(KORVtiUndoCheckOut(ItemOf(InSession(Work("Nut.KORPart"))), 0, KORVtiUndoCheckOutOfOneDocument), S_OK);
  EXPECT_EQ(Info(refs[1]).state, KORPdmState::CheckedIn);
  EXPECT_EQ(KORTestReadFile(Work("Nut.KORPart")), KORTestReadFile(Info(refs[1]).vaultFile));
  EXPECT_EQ(Info(refs[2]).state, KORPdmState::CheckedOut) << "the product's own check out stays";
  EXPECT_EQ(KORTestReadFile(Work("Joint.KORProduct")), productFile);
  KORDocumentRef reloaded = InSession(Work("Joint.KORProduct"));
  ASSERT_TRUE(reloaded) << "the product is in session again";
  EXPECT_FALSE(reloaded->IsDirty());
  // Compared by identity with the nut found in session now, so a product still holding the nut
  // from before the undo would fail.
  const std::vector<KORDocumentRef> pointed = reloaded->IsPointingAt();
  EXPECT_NE(std::find(pointed.begin(), pointed.end(), InSession(Work("Nut.KORPart"))), pointed.end())
      << "it points at the nut reloaded from the vault's file";
}

TEST_F(KORVtiUndoCheckOutTest, AFailureAtEachPdmCallLeavesThePdmAndTheFilesConsistent) {
  std::vector<std::string> vault;
  for (KORPdmObjectRef ref : refs) vault.push_back(KORTestReadFile(Info(ref).vaultFile));
  KORPdmFaults& faults = KORPdmRunningClient()->Faults();
  bool done = false;
  // Each round makes a later PDM call fail. If the undo made 12 calls, round 12 would strike the
  // last and round 13 would meet no fault. The limit of 200 ends the walk if no round succeeds,
  // and the check after the loop then fails.
  for (int call = 1; call < 200 && !done; ++call) {
    SCOPED_TRACE("failing call " + std::to_string(call));
    // The count starts again so that the number means the nth call of this undo, not of the
    // preparation before it.
    faults.ResetCalls();
    faults.FailCallNumber(call);
    const HRESULT hr = KORVtiUndoCheckOut(ProductItem(), 1, KORVtiUndoCheckOutOfTree);
    // Cleared before the checks, which call the PDM themselves.
    faults.ClearAll();
    // The bolt's state sets what is expected of the other two: a mixture of undone and checked out
    // documents fails.
    const bool undone = Info(refs[0]).state == KORPdmState::CheckedIn;
    for (size_t i = 0; i < Paths().size(); ++i) {
      SCOPED_TRACE(Paths()[i]);
      EXPECT_EQ(Info(refs[i]).state == KORPdmState::CheckedIn, undone) << "all undone or none";
      EXPECT_EQ(KORTestReadFile(Paths()[i]), undone ? vault[i] : saved[i]);
      EXPECT_TRUE(InSession(Paths()[i])) << "no document is left unloaded";
    }
    if (undone) {
      // An undo can be complete in the PDM and still return a failure; the walk then goes on with
      // the next call.
      done = SUCCEEDED(hr);
      // Back to checked out with the user's files for the next call.
      for (size_t i = 0; i < Paths().size(); ++i) {
        ASSERT_TRUE(CoreSession().LifeCycle().CheckOut(refs[i]).IsOk());
        // The restored file may be read-only, which would keep the user's content from being
        // written back.
        fs::permissions(Paths()[i], fs::perms::owner_write, fs::perm_options::add);
        KORTestWriteFile(Paths()[i], saved[i]);
      }
      // A second pass, once all the files are back: the documents in session still hold the
      // vault's content and have to be read again.
      for (const std::string& path : Paths()) {
        KORDocumentRef document = InSession(path);
        KORVtiUnload(document, 0);
        KORDocumentRef again;
        ASSERT_EQ(KORVtiLoad(KORUnicodeString::FromUTF8(path), again), S_OK);
      }
    }
  }
  EXPECT_TRUE(done) << "the walk reached an undo with no failure";
}
