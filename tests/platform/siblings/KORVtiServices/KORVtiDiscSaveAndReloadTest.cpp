// The disc-save manager writing real files with one injected failure, and unload then reload of documents
// after their file changed on disk, rerouted or in place.
#include "KORDocumentsFixture.h"

#include "KORVtiDocServices.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiUnloadServices.h"
#include "KORVtjDiscSaveManager.h"

#include <KORProduct.h>

namespace {

// Drives two sequences over real files. For saving, documents are stacked, ManageDirtyDocuments
// drops those with nothing to write and refuses read-only ones, and DoSave writes the rest as one
// batch and empties the stack. For reloading, StoreAndUnload takes documents out of the session
// and remembers their paths, Reroute may change a path, and Access reopens them in the stored
// order. The stack, the injected failures and the reported errors are static or shared state, so
// the fixture resets them on both sides of each test.
class KORVtiDiscSaveTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    KORVtjDiscSaveManager::Reset();
    KORVtjDiscSaveManager::ClearInjectedFailures();
    ResetReporter();
  }
  void TearDown() override {
    KORVtjDiscSaveManager::Reset();
    KORVtjDiscSaveManager::ClearInjectedFailures();
    ResetReporter();
    KORDocumentsFixture::TearDown();
  }
  // The part number serves as the mark of a file's content, telling which file a document was read
  // from. The document must have a root product.
  static std::string PartNumber(const KORDocumentRef& document) {
    return document->GetRootProduct()->Texts().partNumber;
  }
};

TEST_F(KORVtiDiscSaveTest, TheStackIsWrittenAllOrNone) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  KORDocumentRef b = SavedPart("B.KORPart", "B");
  KORDocumentRef clean = SavedPart("C.KORPart", "C");
  ASSERT_EQ(a->GetRootProduct()->SetPartNumber("A-2"), S_OK);
  ASSERT_EQ(b->GetRootProduct()->SetPartNumber("B-2"), S_OK);
  // Read after the part numbers changed: the change is in memory only, so these are the contents
  // as last saved.
  const std::string aBefore = ReadFile(Path("A.KORPart"));
  const std::string bBefore = ReadFile(Path("B.KORPart"));

  const auto stackAll = [&] {
    EXPECT_EQ(KORVtjDiscSaveManager::AddDoc(a, 0, "", "A", 0), S_OK);
    EXPECT_EQ(KORVtjDiscSaveManager::AddDoc(b, 0, "", "B", 0), S_OK);
    EXPECT_EQ(KORVtjDiscSaveManager::AddDoc(clean, 0, "", "C", 0), S_OK);
    EXPECT_EQ(KORVtjDiscSaveManager::AddDoc(a, 0, "", "A", 0), S_OK) << "stacked once";
    // Stacking a document again with another mode and path updates its entry instead of adding
    // one. The five calls therefore leave three entries, with a now going to A-2.KORPart.
    EXPECT_EQ(KORVtjDiscSaveManager::AddDoc(a, 2, KORUnicodeString::FromUTF8(Path("A-2.KORPart")), "A", 0), S_OK);
  };
  stackAll();
  std::vector<KORDocumentRef> stacked;
  KORRawCollint modes;
  KORListValKORUnicodeString paths;
  KORVtjDiscSaveManager::StackedDocuments(stacked, modes, paths);
  ASSERT_EQ(stacked.size(), 3u);
  // The modes count from 1 while the vector counts from 0, so modes[1] belongs to stacked[0],
  // which is a. The 2 of its last call has replaced the 0 of its first; b and the clean document
  // were stacked with 0.
  EXPECT_EQ(modes[1], 2);

  ASSERT_EQ(KORVtjDiscSaveManager::ManageDirtyDocuments(), 0);
  KORVtjDiscSaveManager::StackedDocuments(stacked, modes, paths);
  EXPECT_EQ(stacked, (std::vector<KORDocumentRef>{a, b})) << "the clean document has nothing to write";

  // The failure is set on the second document, so a comes before it in the batch and must still be
  // left as it was.
  KORVtjDiscSaveManager::InjectFailure(Path("B.KORPart"));
  std::vector<KORDocumentRef> saved, reset, failed;
  EXPECT_EQ(KORVtjDiscSaveManager::DoSave(nullptr, "", saved, reset, failed), E_FAIL)
      << "a failed document is no success";
  EXPECT_TRUE(saved.empty());
  EXPECT_TRUE(reset.empty());
  EXPECT_EQ(failed, (std::vector<KORDocumentRef>{a, b})) << "the whole batch failed";
  EXPECT_EQ(a->GetPhysicalPath(), Path("A.KORPart")) << "not moved by a save that did not happen";
  EXPECT_FALSE(std::filesystem::exists(Path("A-2.KORPart")));
  EXPECT_EQ(ReadFile(Path("A.KORPart")), aBefore);
  EXPECT_EQ(ReadFile(Path("B.KORPart")), bBefore);
  EXPECT_TRUE(a->IsDirty());
  EXPECT_TRUE(b->IsDirty());
  KORVtjDiscSaveManager::StackedDocuments(stacked, modes, paths);
  EXPECT_TRUE(stacked.empty()) << "the stack is emptied by the save";

  KORVtjDiscSaveManager::ClearInjectedFailures();
  // The failed save emptied the stack, so a second attempt has to stack everything and filter the
  // unchanged document again.
  stackAll();
  ASSERT_EQ(KORVtjDiscSaveManager::ManageDirtyDocuments(), 0);
  // The same three lists are passed a second time, with failed still holding a and b. Finding it
  // empty below shows that DoSave clears what it is given.
  EXPECT_EQ(KORVtjDiscSaveManager::DoSave(nullptr, "", saved, reset, failed), S_OK);
  EXPECT_EQ(saved, (std::vector<KORDocumentRef>{a, b}));
  // Only a is listed, having gone from A.KORPart to A-2.KORPart; b was written at its own path.
  EXPECT_EQ(reset, std::vector<KORDocumentRef>{a}) << "written under a new path";
  EXPECT_TRUE(failed.empty());
  EXPECT_EQ(a->GetPhysicalPath(), Path("A-2.KORPart"));
  EXPECT_EQ(ReadFile(Path("A.KORPart")), aBefore) << "a save under a new path leaves the old file";
  EXPECT_NE(ReadFile(Path("B.KORPart")), bBefore);
  EXPECT_FALSE(b->IsDirty());
}

// A document whose file cannot be written (its new folder is missing) fails the whole list, as a full disk would.
TEST_F(KORVtiDiscSaveTest, ADocumentThatCannotBeWrittenLeavesEveryOldFileAndIsReported) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  KORDocumentRef b = SavedPart("B.KORPart", "B");
  ASSERT_EQ(a->GetRootProduct()->SetPartNumber("A-2"), S_OK);
  ASSERT_EQ(b->GetRootProduct()->SetPartNumber("B-2"), S_OK);
  const std::string aBefore = ReadFile(Path("A.KORPart"));
  const std::string bBefore = ReadFile(Path("B.KORPart"));
  KORVtjDiscSaveManager::AddDoc(a, 1, "", "A", 0);
  // Nothing creates the folder "missing". The step before the save does not notice it and still
  // returns 0, so the failure comes up in DoSave, when a could have been written by itself.
  KORVtjDiscSaveManager::AddDoc(b, 2, KORUnicodeString::FromUTF8(Path("missing/B.KORPart")), "B", 0);
  ASSERT_EQ(KORVtjDiscSaveManager::ManageDirtyDocuments(), 0);

  std::vector<KORDocumentRef> saved, reset, failed;
  EXPECT_EQ(KORVtjDiscSaveManager::DoSave(nullptr, "", saved, reset, failed), E_FAIL);
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(failed, (std::vector<KORDocumentRef>{a, b}));
  EXPECT_EQ(ReadFile(Path("A.KORPart")), aBefore) << "the document that could be written was not either";
  EXPECT_EQ(ReadFile(Path("B.KORPart")), bBefore);
  EXPECT_EQ(b->GetPhysicalPath(), Path("B.KORPart"));
  EXPECT_TRUE(a->IsDirty());
  // A leading dot is what marks a temporary here. The iterator looks at the test folder itself and
  // does not go down into subfolders.
  for (const auto& entry : std::filesystem::directory_iterator(_folder))
    EXPECT_NE(entry.path().filename().string().front(), '.') << "no temporary stays: " << entry.path();
  const auto& errors = KORVtiReportWindowManager::Get().Errors();
  // Two documents failed but one error is reported, and its text has to name the path that caused
  // it.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].GetKey().Std(), "DiscSaveFailed");
  EXPECT_NE(errors[0].GetText().ToUTF8().find("missing"), std::string::npos) << errors[0].GetText().ToUTF8();
}

TEST_F(KORVtiDiscSaveTest, ReadOnlyDocumentIsRefusedBeforeAnythingIsWritten) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  // The change comes first, so that the document is dirty and cannot be dropped as having nothing
  // to write. The refusal then comes from its being read-only, before DoSave is called at all.
  ASSERT_EQ(a->GetRootProduct()->SetPartNumber("A-2"), S_OK);
  a->SetReadOnly(1);
  KORVtjDiscSaveManager::AddDoc(a, 1, "", "A", 0);
  EXPECT_NE(KORVtjDiscSaveManager::ManageDirtyDocuments(), 0);
  ASSERT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors()[0].GetKey().Std(), "DiscSaveReadOnly");
}

TEST_F(KORVtiDiscSaveTest, UnloadThenReloadGivesTheFilesNewContent) {
  SaveAssemblyOfTwoParts();
  // These two files only supply new content for later. They are saved before the fresh session so
  // that they are not among its documents, which the check for an empty session below needs.
  SavedPart("Other.KORPart", "CHANGED");
  SavedPart("Moved.KORPart", "MOVED");
  FreshSession();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef a, b;
  ASSERT_EQ(KORDocumentServices::GetDocumentInSession(Path("A.KORPart"), a), S_OK);
  ASSERT_EQ(KORDocumentServices::GetDocumentInSession(Path("B.KORPart"), b), S_OK);

  KORVtiUnloadReloadManager manager;
  EXPECT_EQ(KORVtiUnloadDocuments::IsDocUnloadable(a), 0) << "the assembly points at it";
  // One document that cannot go refuses the whole call. With the assembly in the same list, as
  // below, the document pointing at a goes too and the call succeeds.
  EXPECT_EQ(manager.StoreAndUnload({a}), E_FAIL);
  EXPECT_TRUE(Session().Contains(a)) << "a refused unload unloads nothing";

  ASSERT_EQ(manager.StoreAndUnload({a, b, assembly}), S_OK);
  EXPECT_TRUE(Session().GetDocuments().empty());
  // The test gives up its own references, so that it holds none of the old documents when the
  // files are opened again.
  a.reset();
  b.reset();
  assembly.reset();

  // The PDM changes A's file in place and moves B to another file.
  std::filesystem::copy_file(Path("Other.KORPart"), Path("A.KORPart"), std::filesystem::copy_options::overwrite_existing);
  // A path can be rerouted only while it is stored: B was unloaded above, whereas None.KORPart
  // never was and is refused.
  ASSERT_EQ(manager.Reroute(Path("B.KORPart"), Path("Moved.KORPart")), S_OK);
  EXPECT_EQ(manager.Reroute(Path("None.KORPart"), Path("x")), E_FAIL);

  std::vector<KORDocumentRef> reopened;
  ASSERT_EQ(manager.Access(reopened), S_OK);
  ASSERT_EQ(reopened.size(), 3u);
  // The order is that of the unload call: a, b, then the assembly.
  EXPECT_EQ(PartNumber(reopened[0]), "CHANGED") << "reopened from the file as it is now";
  EXPECT_EQ(PartNumber(reopened[1]), "MOVED") << "reopened from the rerouted file";
  EXPECT_TRUE(manager.StoredPaths().empty());
}

// The lists an operation's analysis hands over: only what it puts aside is unloaded, found by its path or, when
// the path names the file's new place, by file name and document identity; one that comes back from its new
// place is reopened from there.
TEST_F(KORVtiDiscSaveTest, ThePathListsPutAsideWhatTheirValuesSay) {
  KORDocumentRef kept = SavedPart("Kept.KORPart", "KEPT");
  KORDocumentRef aside = SavedPart("Aside.KORPart", "ASIDE");
  KORDocumentRef moved = SavedPart("Moved.KORPart", "MOVED");
  // The folder exists but the file is not in it yet, so the document cannot be found by this path
  // during the unload.
  std::filesystem::create_directories(Path("next"));
  const std::string newPlace = Path("next/Moved.KORPart");
  KORVtiUnloadReloadManager manager;

  EXPECT_EQ(manager.StoreAndUnload({Path("Aside.KORPart")}, {}, {KORVtiStoreValue::PutAside}, {0}), E_FAIL)
      << "lists of different lengths";
  EXPECT_TRUE(Session().Contains(aside));

  // The lists run in parallel, one entry per document. The first is kept in the session, and the
  // second is found by its path. The third path is not where the document lies, so it is matched
  // by the file name Moved.KORPart together with its UUID.
  ASSERT_EQ(manager.StoreAndUnload({Path("Kept.KORPart"), Path("Aside.KORPart"), newPlace}, {"", "", moved->GetUUID()},
                                   {KORVtiStoreValue::Keep, KORVtiStoreValue::PutAside, KORVtiStoreValue::PutAside},
                                   {KORVtiReloadValue::FromItsFile, KORVtiReloadValue::FromItsFile,
                                    KORVtiReloadValue::FromNewPlace}),
            S_OK);
  EXPECT_TRUE(Session().Contains(kept));
  EXPECT_FALSE(Session().Contains(aside));
  EXPECT_FALSE(Session().Contains(moved));
  // The third document is remembered under its new path, not the one it was loaded from, and the
  // kept document is not stored.
  EXPECT_EQ(manager.StoredPaths(), (std::vector<std::string>{Path("Aside.KORPart"), newPlace}));
  aside.reset();
  moved.reset();

  // The operation puts the file at its new place.
  std::filesystem::copy_file(Path("Moved.KORPart"), newPlace);
  std::vector<KORDocumentRef> reopened;
  ASSERT_EQ(manager.Access(reopened), S_OK);
  ASSERT_EQ(reopened.size(), 2u);
  // The copy leaves the file at its old place too, so both could be opened; the physical path
  // shows which one was.
  EXPECT_EQ(reopened[1]->GetPhysicalPath(), newPlace);
}

TEST_F(KORVtiDiscSaveTest, EmptyingForgetsWhatIsStoredAndRemembered) {
  KORDocumentRef aside = SavedPart("Aside.KORPart", "ASIDE");
  KORVtiUnloadReloadManager manager;
  ASSERT_EQ(manager.StoreAndUnload({aside}), S_OK);
  manager.EmptyAll();
  EXPECT_TRUE(manager.StoredPaths().empty());
  EXPECT_TRUE(manager.ContextPaths().empty());
  std::vector<KORDocumentRef> reopened;
  // Having nothing stored is no failure: Access succeeds and returns an empty list.
  EXPECT_EQ(manager.Access(reopened), S_OK);
  EXPECT_TRUE(reopened.empty());
}

}  // namespace
