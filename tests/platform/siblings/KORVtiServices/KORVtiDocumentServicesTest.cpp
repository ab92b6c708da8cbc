// Document helpers over files on disk: previews beside the document and their time-stamp test, read-only
// attributes and touch, components added under a product, the unload test, the pair-list comparison.
#include "KORDocumentsFixture.h"

#include "KORVtiDocServices.h"
#include "KORVtiPreviewServices.h"
#include "KORVtiSessionServices.h"
#include "KORVtiUnloadServices.h"

#include <KORProduct.h>
#include <KORUndo.h>

#include <thread>

namespace {

// Adds to the documents fixture what these tests need to work with paths as host strings and to
// control file times without waiting.
class KORVtiDocumentServicesTest : public KORDocumentsFixture {
 protected:
  static KORUnicodeString U(const std::string& text) { return KORUnicodeString::FromUTF8(text); }
  // Moves the file's time a few seconds on, so time-stamp comparisons do not depend on clock resolution.
  static void AgeForward(const std::string& path, int seconds) {
    // The shift is counted from the file's own time and not from now, so the result is later than
    // its last write by exactly the given seconds.
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(seconds));
  }
};

// Walks the preview through its states: absent, fresh, then stale because the document's file
// became newer. The refusals follow: an unsaved document has no place for a preview, and a format
// holding a path is rejected.
TEST_F(KORVtiDocumentServicesTest, PreviewIsARealFileBesideTheDocumentAndGoesStaleWhenTheFileChanges) {
  KORDocumentRef assembly = SavedAssembly("Asm.KORProduct", {SavedPart("A.KORPart", "A")});
  EXPECT_EQ(KORVtiPreviewServices::IsPreviewUpToDate(assembly.get(), "cgm"), 0) << "none yet";
  ASSERT_EQ(KORVtiPreviewServices::CreateDocumentPreview(assembly.get(), "cgm"), S_OK);
  const std::string preview = Path("Asm.KORProduct.cgm");
  ASSERT_TRUE(std::filesystem::exists(preview));
  EXPECT_NE(ReadFile(preview).find("Asm.KORProduct"), std::string::npos);
  EXPECT_NE(ReadFile(preview).find("component "), std::string::npos);
  EXPECT_EQ(KORVtiPreviewServices::IsPreviewUpToDate(assembly.get(), "cgm"), 1);
  // Only the document's time moves, five seconds past its last write. The preview keeps its own
  // time and so becomes the older of the two.
  AgeForward(Path("Asm.KORProduct"), 5);
  EXPECT_EQ(KORVtiPreviewServices::IsPreviewUpToDate(assembly.get(), "cgm"), 0) << "the document was written since";

  KORDocumentRef unsaved = New("KORPart");
  EXPECT_EQ(KORVtiPreviewServices::CreateDocumentPreview(unsaved.get(), "cgm"), E_FAIL);
  EXPECT_EQ(KORVtiPreviewServices::CreateDocumentPreview(assembly.get(), "../x"), E_INVALIDARG)
      << "a format is an extension, never a path";
  EXPECT_EQ(KORVtiPreviewServices::CreateDocumentPreview(nullptr, "cgm"), E_FAIL);
}

// Takes one document after another through the four severities: not relevant, synchronized, not
// synchronized and missing. The comparison is with the file as the document last read or wrote it,
// so a save brings it back in step.
TEST_F(KORVtiDocumentServicesTest, SynchroWithDiskFollowsTheFileAsTheDocumentLastReadOrWroteIt) {
  // The value starts at -1 so that a call which reports S_OK without setting the severity does not
  // pass unnoticed.
  auto severity = [](const KORDocumentRef& document) {
    int value = -1;
    EXPECT_EQ(KORVtiSessionServices::CheckDocSynchroWithDisk(document, value), S_OK);
    return value;
  };
  EXPECT_EQ(severity(New("KORPart")), KORVtiSynchroNotRelevant) << "never read nor written";

  SaveAssemblyOfTwoParts();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef part = Open(Path("A.KORPart"));
  EXPECT_EQ(severity(assembly), KORVtiSynchroSynchronized);
  EXPECT_EQ(severity(part), KORVtiSynchroSynchronized);

  // Another user writes the file behind the session; saving it again puts the document back in step.
  AgeForward(Path("A.KORPart"), 5);
  // Nothing changed in the session; the file's later time alone makes the document out of step.
  EXPECT_EQ(severity(part), KORVtiSynchroNotSynchronized);
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK) << KORDocumentServices::GetLastError();
  EXPECT_EQ(severity(part), KORVtiSynchroSynchronized);

  // The assembly is still open, so a vanished file is told apart from a document that never had
  // one.
  std::filesystem::remove(Path("Asm.KORProduct"));
  EXPECT_EQ(severity(assembly), KORVtiSynchroMissing);

  // On a null document the call fails but still sets the severity, so the -1 must be replaced.
  int none = -1;
  EXPECT_EQ(KORVtiSessionServices::CheckDocSynchroWithDisk(nullptr, none), E_FAIL);
  EXPECT_EQ(none, KORVtiSynchroNotRelevant);
}

// The read-only query has three answers: 1 for read-only, 0 for writable and -1 for no such file.
// A caller that tests it as a plain boolean would take a missing file for a read-only one.
TEST_F(KORVtiDocumentServicesTest, ReadOnlyAttributeAndTouch) {
  SavedPart("A.KORPart", "A");
  const KORUnicodeString path = U(Path("A.KORPart"));
  EXPECT_EQ(KORVtiIsReadOnlyFile(path), 0);
  ASSERT_EQ(KORVtiSetReadOnlyAttribute(path, 1), S_OK);
  EXPECT_EQ(KORVtiIsReadOnlyFile(path), 1);
  // The attribute is cleared again before the file's time is changed below.
  ASSERT_EQ(KORVtiSetReadOnlyAttribute(path, 0), S_OK);
  EXPECT_EQ(KORVtiIsReadOnlyFile(path), 0);
  EXPECT_EQ(KORVtiIsReadOnlyFile(U(Path("None.KORPart"))), -1);
  EXPECT_EQ(KORVtiSetReadOnlyAttribute(U(Path("None.KORPart")), 1), E_FAIL);

  // The time is set an hour back first; otherwise a touch right after the save could give an equal
  // time and fail the strict comparison.
  std::filesystem::last_write_time(Path("A.KORPart"), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  const auto before = std::filesystem::last_write_time(Path("A.KORPart"));
  ASSERT_EQ(KORVtiTouch(path), S_OK);
  EXPECT_GT(std::filesystem::last_write_time(Path("A.KORPart")), before);
  EXPECT_EQ(KORVtiTouch(U(Path("None.KORPart"))), E_FAIL);
}

// Two files under two products give four components, but only two documents behind them.
TEST_F(KORVtiDocumentServicesTest, SelectedFilesBecomeComponentsOfEachProduct) {
  SavedPart("A.KORPart", "A");
  SavedPart("B.KORPart", "B");
  // The parts must not be open beforehand, so that the call has to open them from their paths.
  FreshSession();
  KORDocumentRef first = New("KORProduct");
  KORDocumentRef second = New("KORProduct");
  KORListValKORUnicodeString paths;
  paths.Append(U(Path("A.KORPart")));
  paths.Append(U(Path("B.KORPart")));
  std::vector<KORDocumentRef> added;
  // The added documents are listed product by product: A and B for the first, then A and B for the
  // second. That is why entries 0 and 2 are the same document.
  ASSERT_EQ(KORVtiAddSelectedComponents(paths, {first, second}, &added), S_OK);
  EXPECT_EQ(added.size(), 4u);
  EXPECT_EQ(first->GetRootProduct()->GetChildren().size(), 2u);
  EXPECT_EQ(second->GetRootProduct()->GetChildren().size(), 2u);
  EXPECT_EQ(added[0], added[2]) << "a file already opened is the same document";

  paths.Append(U(Path("Missing.KORPart")));
  // A and B are inserted a second time before the missing file makes the call fail, so the first
  // product goes from two children to four. E_FAIL therefore does not mean that nothing changed,
  // and the same file may occur repeatedly under one product. The output list may be null.
  EXPECT_EQ(KORVtiAddSelectedComponents(paths, {first}, nullptr), E_FAIL);
  EXPECT_EQ(first->GetRootProduct()->GetChildren().size(), 4u) << "what could be inserted stays";
}

// The reason is a number: 0 when nothing forbids the unload, 1 for a locked document, 2 for one
// another document points at. The modified flag is reported apart, and being modified does not
// forbid the unload by itself.
TEST_F(KORVtiDocumentServicesTest, UnloadTestGivesTheReasonAndTheModifiedFlag) {
  SaveAssemblyOfTwoParts();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORDocumentRef a;
  // A was opened through the assembly, so it is fetched from the session and not opened again.
  KORDocumentServices::GetDocumentInSession(Path("A.KORPart"), a);
  int forbidden = -1, modified = -1;
  ASSERT_EQ(KORVtiIsDocUnloadable(a, forbidden, modified), S_OK);
  EXPECT_EQ(forbidden, 2) << "pointed at by the assembly";
  ASSERT_EQ(assembly->GetRootProduct()->SetPartNumber("ASM-2"), S_OK);
  ASSERT_EQ(KORVtiIsDocUnloadable(assembly, forbidden, modified), S_OK);
  EXPECT_EQ(forbidden, 0);
  EXPECT_EQ(modified, 1);
  // The lock alone moves the reason from 0 to 1, as the assembly is otherwise unchanged since the
  // check before.
  KORLockDocument(assembly);
  KORVtiIsDocUnloadable(assembly, forbidden, modified);
  EXPECT_EQ(forbidden, 1);
  KORUnLockDocument(assembly);
  EXPECT_EQ(KORVtiIsDocUnloadable(nullptr, forbidden, modified), E_FAIL);

  // A transaction has to exist first, or the empty list below would prove nothing.
  ASSERT_EQ(Session().Undo().NewTransaction(assembly, "Edit"), S_OK);
  KORVtiEmptyUndo();
  EXPECT_TRUE(Session().Undo().Transactions().empty());
}

// One undo list is shared by all documents, so emptying it for some means picking their steps out
// from between the others.
TEST_F(KORVtiDocumentServicesTest, EmptyingTheUndoOfSomeDocumentsLeavesTheOthersUndo) {
  KORDocumentRef a = New("KORPart");
  KORDocumentRef b = New("KORPart");
  KORDocumentRef c = New("KORProduct");
  // The steps are interleaved on purpose: A1, B1, A2, C1, B2. Taking out those of b and c must
  // close the gaps and leave A1, A2.
  for (const auto& [document, name] : {std::pair{a, "A1"}, {b, "B1"}, {a, "A2"}, {c, "C1"}, {b, "B2"}})
    ASSERT_EQ(Session().Undo().NewTransaction(document, name), S_OK);
  // A null entry in the list is passed over, and c after it is still handled.
  KORVtiEmptyUndoEditorsOfDocuments({b, nullptr, c});
  std::vector<std::string> left;
  for (const auto& step : Session().Undo().Transactions()) left.push_back(step.name);
  EXPECT_EQ(left, (std::vector<std::string>{"A1", "A2"})) << "a's steps stay, in order";
  // An empty list means no documents, not all of them, so both steps of a remain.
  KORVtiEmptyUndoEditorsOfDocuments({});
  EXPECT_EQ(Session().Undo().Transactions().size(), 2u);
  EXPECT_EQ(KORAfrEmptyUndoOfDocument(nullptr), E_INVALIDARG);
}

// Entry i of an objects list and entry i of the classes list beside it form one pair. The expected
// result is 0 for the same pairs and 1 for a difference.
struct CoupleCase {
  const char* label;
  KORRawCollint objects1, classes1, objects2, classes2;
  int different;
};

class CouplesModuloQuantity : public ::testing::TestWithParam<CoupleCase> {};

// Order and repetition do not count, only which pairs occur at all.
TEST_P(CouplesModuloQuantity, SamePairsWhateverTheirCount) {
  const CoupleCase& c = GetParam();
  EXPECT_EQ(KORVtiCompareTwoCouplesOfListModuloQuantity(c.objects1, c.classes1, c.objects2, c.classes2), c.different);
}

// In "Repeated", (1,10), (1,10), (2,10) equals (2,10), (1,10), as both hold the same two distinct
// pairs. "OneMore" differs by (3,10), found on the second side only. "UnevenPair" has two objects
// but one class, so its pairs cannot be formed and the answer is 1 even though both sides are
// identical.
INSTANTIATE_TEST_SUITE_P(
    Lists, CouplesModuloQuantity,
    ::testing::Values(CoupleCase{"Equal", {1, 2}, {10, 10}, {1, 2}, {10, 10}, 0},
                      CoupleCase{"OtherOrder", {1, 2}, {10, 10}, {2, 1}, {10, 10}, 0},
                      CoupleCase{"Repeated", {1, 1, 2}, {10, 10, 10}, {2, 1}, {10, 10}, 0},
                      CoupleCase{"OtherClass", {1}, {10}, {1}, {11}, 1},
                      CoupleCase{"OneMore", {1}, {10}, {1, 3}, {10, 10}, 1},
                      CoupleCase{"BothEmpty", {}, {}, {}, {}, 0},
                      CoupleCase{"UnevenPair", {1, 2}, {10}, {1, 2}, {10}, 1}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
