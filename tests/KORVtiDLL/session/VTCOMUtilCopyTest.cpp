// Copies of PDM documents to the work folder against a fresh PDM installation: files used where they lie,
// copies from the vault confirmed by the PDM, refusals that leave the path and the local files as they were,
// open-file options that never outlive a copy, and the look-up of a document's revisions.
#include <filesystem>

#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORTestFiles.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORVtiDlgService.h"
#include "session/KORVtiCopyFile.h"
#include "KORVtiPdmFixture.h"

namespace {

namespace fs = std::filesystem;
namespace C = KORPdmDefaultClass;

// Looks at the owner's write bit alone. A missing file gives false, because its permissions are
// reported as unknown, which has all the bits set; a true result therefore also shows that the
// file exists.
bool ReadOnly(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}
// Takes away the three write bits and leaves the others as they are, so the file can still be read
// and compared.
void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove);
}

class VTCOMUtilCopyTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    Connect();
  }
  // A part made by another designer in a folder of their own, taken to the state asked (0 to 4).
  KORPdmObjectRef Part(const std::string& name, int state, const std::string& content = "") {
    return Document(C::Part, "KORPart", name, state, content);
  }
  // State 0 is new, 1 checked in, 2 checked in and out again, 3 approved, and 4 approved and then
  // followed by a newer approved release. The states build on each other: 4 passes through
  // check-in, approval and the new release in turn.
  KORPdmObjectRef Document(int16_t classId, const char* type, const std::string& name, int state,
                           const std::string& content = "") {
    const fs::path folder = fs::path(Folder()) / "author";
    fs::create_directories(folder);
    const std::string path = (folder / name).string();
    // Without content the file holds its own name, so files of different documents differ and none
    // is empty.
    KORTestWriteFile(path, content.empty() ? name : content);
    KORPdmRecord record;
    (void)record.SetValue("FILE_NAME", KORPdmValue(path));
    (void)record.SetValue("FILE_TYPE", KORPdmValue(type));
    KORPdmObjectRef ref;
    auto made = CoreSession().ObjectStore().CreateObject(classId, record, ref);
    EXPECT_TRUE(made.IsOk()) << made.Message();
    KORPdmLifeCycle life = CoreSession().LifeCycle();
    if (state >= 1) {
      EXPECT_TRUE(life.CheckIn(ref).IsOk());
    }
    // Tested for equality, unlike the steps around it, because states 3 and 4 go on from the
    // checked-in document and must not be checked out.
    if (state == 2) {
      EXPECT_TRUE(life.CheckOut(ref).IsOk());
    }
    if (state >= 3) {
      EXPECT_TRUE(life.Approve(ref).IsOk());
    }
    // The newer release is approved too, but the caller still gets the reference to the first one,
    // which is now the obsolete one.
    if (state == 4) {
      KORPdmObjectRef next;
      EXPECT_TRUE(life.NewRelease(ref, next).IsOk());
      EXPECT_TRUE(life.CheckIn(next).IsOk());
      EXPECT_TRUE(life.Approve(next).IsOk());
    }
    return ref;
  }
  std::string AuthorFile(const std::string& name) const { return (fs::path(Folder()) / "author" / name).string(); }
  // Works out where a copy in the work folder would lie without creating anything. Paths are
  // compared as text here, so both sides are normalised first.
  std::string WorkCopy(const std::string& name) const {
    return (fs::path(CoreSession().DefaultWorkFolder()) / name).lexically_normal().string();
  }
  // Reads the record from the store at the time of the call, so the work path and vault file
  // belong to the document's present state.
  static KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
    return info;
  }
  // IndexOf gives a negative number when the session's global data has no such entry.
  static bool OptionsLeft() {
    return VtCADInterface->GetSession().GetGlobalData().IndexOf("vntlOpenFileParameters") >= 0;
  }
  static std::string Normal(const KORUnicodeString& path) { return fs::path(path.ToUTF8()).lexically_normal().string(); }
};

// ---- One document.

struct InPlaceCase {
  const char* name;
  int state;
};

class VTCOMUtilCopyInPlaceTest : public VTCOMUtilCopyTest, public ::testing::WithParamInterface<InPlaceCase> {};

TEST_P(VTCOMUtilCopyInPlaceTest, ANewOrCheckedOutDocumentIsUsedWhereItLies) {
  const KORPdmObjectRef ref = Part("bolt.KORPart", GetParam().state);
  KORUnicodeString path;
  ASSERT_EQ(S_CopyFile2WORK(ref.objectId, ref.classId, path, 0, 0), S_OK);
  // The path must be the document's own work path, in the author's folder, rather than one in the
  // session's work folder.
  EXPECT_EQ(Normal(path), fs::path(Info(ref).WorkPath()).lexically_normal().string());
  EXPECT_FALSE(fs::exists(WorkCopy("bolt.KORPart"))) << "nothing is copied";
}

INSTANTIATE_TEST_SUITE_P(States, VTCOMUtilCopyInPlaceTest,
                         ::testing::Values(InPlaceCase{"new", 0}, InPlaceCase{"checked_out", 2}), KORTestCaseName());

struct VaultCase {
  const char* name;
  int state;
};

class VTCOMUtilCopyFromVaultTest : public VTCOMUtilCopyTest, public ::testing::WithParamInterface<VaultCase> {};

TEST_P(VTCOMUtilCopyFromVaultTest, ADocumentInTheVaultIsCopiedReadOnlyIntoTheWorkFolder) {
  const KORPdmObjectRef ref = Part("gear.KORPart", GetParam().state, "gear as checked in");
  KORUnicodeString path;
  ASSERT_EQ(S_CopyFile2WORK(ref.objectId, ref.classId, path, 0, 1), S_OK);
  EXPECT_EQ(Normal(path), WorkCopy("gear.KORPart"));
  EXPECT_EQ(KORTestReadFile(WorkCopy("gear.KORPart")), "gear as checked in");
  // The read-only mark matters to later copies: a read-only file in the work folder may be
  // replaced, a writable one counts as the user's changes.
  EXPECT_TRUE(ReadOnly(WorkCopy("gear.KORPart")));
  EXPECT_FALSE(OptionsLeft()) << "the open-file options live only during the copy";
}

INSTANTIATE_TEST_SUITE_P(States, VTCOMUtilCopyFromVaultTest,
                         ::testing::Values(VaultCase{"checked_in", 1}, VaultCase{"released", 3}, VaultCase{"obsolete", 4}),
                         KORTestCaseName());

TEST_F(VTCOMUtilCopyTest, AFailedCopyGivesNoPathAndLeavesNoOptions) {
  const KORPdmObjectRef ref = Part("gear.KORPart", 1);
  // A path left by an earlier call: a failure must not leave it looking like the copy's answer.
  KORUnicodeString path = "/stale/earlier.KORPart";
  // The record still says checked in while its file is gone, so the look-up succeeds and the
  // failure comes from the copy.
  fs::remove(Info(ref).vaultFile);
  EXPECT_EQ(S_CopyFile2WORK(ref.objectId, ref.classId, path, 0, 0), E_FAIL) << "the vault file is missing";
  EXPECT_EQ(path.ToUTF8(), "/stale/earlier.KORPart");
  EXPECT_FALSE(fs::exists(WorkCopy("gear.KORPart")));
  EXPECT_FALSE(OptionsLeft());

  // Here the look-up itself finds nothing, a different way to fail, and the path must be left
  // alone just the same.
  EXPECT_EQ(S_CopyFile2WORK(987654, C::Part, path, 0, 0), E_FAIL) << "no such object";
  EXPECT_EQ(path.ToUTF8(), "/stale/earlier.KORPart");
}

TEST_F(VTCOMUtilCopyTest, AModifiedLocalFileIsNeitherReplacedNorTakenForTheCopy) {
  const KORPdmObjectRef ref = Part("gear.KORPart", 1, "vault content");
  fs::create_directories(fs::path(WorkCopy("gear.KORPart")).parent_path());
  // The file is left writable, and that is what marks it as changed locally.
  KORTestWriteFile(WorkCopy("gear.KORPart"), "my unsaved changes");
  KORUnicodeString path;
  EXPECT_EQ(S_CopyFile2WORK(ref.objectId, ref.classId, path, 0, 0), E_FAIL);
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_EQ(KORTestReadFile(WorkCopy("gear.KORPart")), "my unsaved changes");
}

TEST_F(VTCOMUtilCopyTest, AStaleReadOnlyCopyIsReplacedByTheVaultsFile) {
  const KORPdmObjectRef ref = Part("gear.KORPart", 1, "version 2");
  fs::create_directories(fs::path(WorkCopy("gear.KORPart")).parent_path());
  KORTestWriteFile(WorkCopy("gear.KORPart"), "version 1");
  // This line is what separates the case from the one before: the content differs from the vault
  // in both, but a read-only file cannot hold the user's edits and may be overwritten.
  MakeReadOnly(WorkCopy("gear.KORPart"));
  KORUnicodeString path;
  ASSERT_EQ(S_CopyFile2WORK(ref.objectId, ref.classId, path, 0, 0), S_OK);
  EXPECT_EQ(KORTestReadFile(Normal(path)), "version 2");
}

TEST_F(VTCOMUtilCopyTest, APdmErrorDuringTheCopyTakesTheOptionsOutAgain) {
  const KORPdmObjectRef ref = Part("gear.KORPart", 1);
  // The error strikes in the copy call, when the options are already in the session, so the
  // failing path has to take them out as well.
  KORPdmRunningClient()->Faults().FailWithError("MultipleGet", "the PDM lost its database");
  KORUnicodeString path;
  EXPECT_EQ(S_CopyFile2WORK(ref.objectId, ref.classId, path, 1, 1), E_FAIL);
  KORPdmRunningClient()->Faults().ClearAll();
  EXPECT_TRUE(path.IsEmpty());
  EXPECT_FALSE(OptionsLeft());
}

// ---- Lists.

TEST_F(VTCOMUtilCopyTest, AListCopiesTheDocumentsInTheVaultInOneCallAndKeepsTheOrder) {
  // The checked-out document stands between two vault documents, so its path must be put into the
  // middle of the result although it takes no part in the copy.
  const KORPdmObjectRef first = Part("a.KORPart", 1), middle = Part("b.KORPart", 2), last = Part("c.KORPart", 3);
  // Creating the parts may have made calls of its own; counting starts again so that the number
  // below belongs to the list copy.
  KORPdmRunningClient()->Faults().ResetCalls();
  KORListValKORUnicodeString paths;
  ASSERT_EQ(S_CopyFile2WORK_With_List({first.objectId, middle.objectId, last.objectId},
                                      {first.classId, middle.classId, last.classId}, paths),
            S_OK);
  ASSERT_EQ(paths.Size(), 3);
  // The list counts from 1, so entry 1 belongs to the first document passed in.
  EXPECT_EQ(Normal(paths[1]), WorkCopy("a.KORPart"));
  EXPECT_EQ(Normal(paths[2]), fs::path(Info(middle).WorkPath()).lexically_normal().string());
  EXPECT_EQ(Normal(paths[3]), WorkCopy("c.KORPart"));
  // Two documents come from the vault, so copying them one by one would count 2 here.
  EXPECT_EQ(KORPdmRunningClient()->Faults().Calls("MultipleGet"), 1);
  EXPECT_FALSE(OptionsLeft());
}

TEST_F(VTCOMUtilCopyTest, ListsOfUnequalLengthOrNoDocumentCopyNothing) {
  // Filled beforehand, so that a call which clears the list before checking its arguments would be
  // noticed.
  KORListValKORUnicodeString paths{"untouched"};
  EXPECT_EQ(S_CopyFile2WORK_With_List({1, 2}, {C::Part}, paths), E_INVALIDARG);
  ASSERT_EQ(paths.Size(), 1);
  EXPECT_EQ(paths[1].ToUTF8(), "untouched");
  // An empty request gives 1, which is neither S_OK nor a failure code: SUCCEEDED holds for it, so
  // a caller who cares must compare the value.
  EXPECT_EQ(S_CopyFile2WORK_With_List({}, {}, paths), 1);
}

TEST_F(VTCOMUtilCopyTest, AListWithOneFileMissingFromTheVaultCopiesNoneAndSaysSo) {
  const KORPdmObjectRef good = Part("a.KORPart", 1), mine = Part("b.KORPart", 0), lost = Part("c.KORPart", 1);
  // Just one of the two vault files is missing, so the first document could have been copied by
  // itself; the checks below show that it is not.
  fs::remove(Info(lost).vaultFile);
  KORListValKORUnicodeString paths;
  EXPECT_EQ(S_CopyFile2WORK_With_List({good.objectId, mine.objectId, lost.objectId},
                                      {good.classId, mine.classId, lost.classId}, paths),
            E_FAIL);
  ASSERT_EQ(paths.Size(), 3) << "one entry per document whatever happened";
  EXPECT_TRUE(paths[1].IsEmpty());
  // The new document needs no copy, so its path is still given although the call as a whole fails.
  EXPECT_EQ(Normal(paths[2]), fs::path(AuthorFile("b.KORPart")).lexically_normal().string());
  EXPECT_TRUE(paths[3].IsEmpty());
  EXPECT_FALSE(fs::exists(WorkCopy("a.KORPart"))) << "all copies or none";
  EXPECT_FALSE(OptionsLeft());
}

TEST_F(VTCOMUtilCopyTest, AnUnknownDocumentInAListLeavesItsEntryEmpty) {
  const KORPdmObjectRef good = Part("a.KORPart", 1);
  KORListValKORUnicodeString paths;
  // Unlike a missing vault file, an unknown object does not hold back the others: the first
  // document is copied and its path given, yet the call returns E_FAIL. A caller should look at
  // the entries as well as the result.
  EXPECT_EQ(S_CopyFile2WORK_With_List({good.objectId, 987654}, {good.classId, C::Part}, paths), E_FAIL);
  ASSERT_EQ(paths.Size(), 2);
  EXPECT_EQ(Normal(paths[1]), WorkCopy("a.KORPart"));
  EXPECT_TRUE(paths[2].IsEmpty());
}

// ---- Copies from the vault into a folder of the caller's choice.

class KORVtiCopyFileTest : public VTCOMUtilCopyTest {
 protected:
  // The copy notice appears only with the user interface on, so it is switched on here and off
  // again in TearDown before the session is closed.
  void SetUp() override {
    VTCOMUtilCopyTest::SetUp();
    KORVtiSetUI(1);
  }
  void TearDown() override {
    KORVtiSetUI(0);
    VTCOMUtilCopyTest::TearDown();
  }
  // A checked-in product made of two parts, one checked in, one checked out, as another designer left them.
  struct Product {
    KORPdmObjectRef product, wheel, axle;
  };
  Product MakeProduct() {
    // Members in braces are initialised from left to right, so both parts exist before the product
    // is made. The wheel is in the vault and the axle is checked out.
    Product p{KORPdmObjectRef{}, Part("wheel.KORPart", 1, "wheel"), Part("axle.KORPart", 2, "axle")};
    // Made as a new document, because the links are added first and the product is checked in with
    // them below.
    p.product = Document(C::Product, "KORProduct", "cart.KORProduct", 0, "cart");
    for (KORPdmObjectRef child : {p.wheel, p.axle}) {
      int32_t link = 0;
      auto linked = CoreSession().ObjectStore().CreateLink(p.product, KORPdmLinkSpec{child, "RQX_KORVA_COMPOSEDOF", 1, {}}, link);
      EXPECT_TRUE(linked.IsOk()) << linked.Message();
    }
    EXPECT_TRUE(CoreSession().LifeCycle().CheckIn(p.product).IsOk());
    return p;
  }
  static size_t Notices() { return KORUIJournal::Instance().EntriesFor("CopyNotifyDlg").size(); }
  // Names the folder but does not create it, so a test can tell from its existence whether
  // anything was copied.
  std::string Elsewhere() const { return (fs::path(Folder()) / "elsewhere").string(); }
};

TEST_F(KORVtiCopyFileTest, TheWorkFolderOrNoFolderTakesThePlainCopyWithoutNotice) {
  const KORPdmObjectRef gear = Part("gear.KORPart", 3, "gear");
  for (const KORUnicodeString& given : {KORUnicodeString(), VtCADInterface->GetDefaultWorkFolder()}) {
    // The folder is passed by reference and may be rewritten by the call, so each round works on a
    // copy of its own.
    KORUnicodeString folder = given, path;
    ASSERT_EQ(KORVtiCopyFile(gear.objectId, gear.classId, path, folder, 1), S_OK);
    EXPECT_EQ(Normal(path), WorkCopy("gear.KORPart"));
  }
  EXPECT_EQ(Notices(), 0u);
}

TEST_F(KORVtiCopyFileTest, AnotherFolderGetsTheObjectWithItsChildrenAfterOneNotice) {
  const Product p = MakeProduct();
  KORUnicodeString folder = KORUnicodeString::FromUTF8(Elsewhere()), path;
  ASSERT_EQ(KORVtiCopyFile(p.product.objectId, p.product.classId, path, folder, 1), S_OK);
  // The exact number is not pinned; it is kept as the mark against which the copy without user
  // interface is compared.
  const size_t shown = Notices();
  EXPECT_GT(shown, 0u);
  EXPECT_EQ(Normal(path), (fs::path(Elsewhere()) / "cart.KORProduct").string());
  // The folder comes back changed: the caller's text is replaced by the same folder with a slash
  // at the end.
  EXPECT_EQ(Normal(folder), fs::path(Elsewhere()).lexically_normal().string() + "/") << "in the host's path form";
  EXPECT_EQ(KORTestReadFile(Elsewhere() + "/cart.KORProduct"), "cart");
  EXPECT_EQ(KORTestReadFile(Elsewhere() + "/wheel.KORPart"), "wheel");
  EXPECT_TRUE(ReadOnly(Elsewhere() + "/wheel.KORPart"));
  EXPECT_FALSE(fs::exists(Elsewhere() + "/axle.KORPart")) << "a checked-out child is used where it lies";

  KORVtiSetUI(0);
  // The first copy's files must go, or the check for the wheel below would pass without a second
  // copy. The folder string is used again in the form the first call gave it.
  fs::remove_all(Elsewhere());
  ASSERT_EQ(KORVtiCopyFile(p.product.objectId, p.product.classId, path, folder, 1), S_OK);
  EXPECT_EQ(Notices(), shown) << "no notice without user interface";
  EXPECT_TRUE(fs::exists(Elsewhere() + "/wheel.KORPart"));
}

TEST_F(KORVtiCopyFileTest, ACheckedOutObjectIsNotCopiedAndTheFolderBecomesItsOwn) {
  const KORPdmObjectRef axle = Part("axle.KORPart", 2);
  KORUnicodeString folder = KORUnicodeString::FromUTF8(Elsewhere()), path;
  ASSERT_EQ(KORVtiCopyFile(axle.objectId, axle.classId, path, folder, 0), S_OK);
  EXPECT_EQ(Normal(path), fs::path(AuthorFile("axle.KORPart")).lexically_normal().string());
  // The folder argument is overwritten with the place where the file really is, so path and folder
  // agree even though the caller asked for somewhere else.
  EXPECT_EQ(Normal(folder), (fs::path(Folder()) / "author").lexically_normal().string() + "/");
  EXPECT_FALSE(fs::exists(Elsewhere()));
}

TEST_F(KORVtiCopyFileTest, AFailedTreeCopyGivesNoPathAndCopiesNothing) {
  const Product p = MakeProduct();
  fs::remove(Info(p.wheel).vaultFile);
  KORUnicodeString folder = KORUnicodeString::FromUTF8(Elsewhere()), path = "/stale/earlier";
  // The three failures here give different results: 1 when the copy itself fails, E_INVALIDARG
  // when no folder is given, and E_FAIL when the object is unknown. A bare FAILED test would miss
  // the first, since 1 is not a failure code.
  EXPECT_EQ(KORVtiCopyFileWithChildren(p.product.objectId, p.product.classId, path, folder), 1);
  EXPECT_EQ(path.ToUTF8(), "/stale/earlier");
  EXPECT_FALSE(fs::exists(Elsewhere() + "/cart.KORProduct")) << "the tree is copied whole or not at all";
  EXPECT_FALSE(OptionsLeft());

  KORUnicodeString none;
  EXPECT_EQ(KORVtiCopyFileWithChildren(p.product.objectId, p.product.classId, path, none), E_INVALIDARG);
  EXPECT_EQ(KORVtiCopyFileWithChildren(987654, C::Part, path, folder), E_FAIL);
}

TEST_F(KORVtiCopyFileTest, AChangedFileInTheTargetFolderStopsTheTreeCopy) {
  const Product p = MakeProduct();
  fs::create_directories(Elsewhere());
  // Left writable, so it counts as changed, by the same rule as in the work folder.
  KORTestWriteFile(Elsewhere() + "/wheel.KORPart", "my own wheel");
  KORUnicodeString folder = KORUnicodeString::FromUTF8(Elsewhere()), path;
  EXPECT_EQ(KORVtiCopyFileWithChildren(p.product.objectId, p.product.classId, path, folder), 1);
  EXPECT_EQ(KORTestReadFile(Elsewhere() + "/wheel.KORPart"), "my own wheel");
  // Nothing stood in the way of the product's own file, but one blocked child holds back the whole
  // tree.
  EXPECT_FALSE(fs::exists(Elsewhere() + "/cart.KORProduct"));
}

// ---- Revisions.

TEST_F(VTCOMUtilCopyTest, TheSecondEntryOfADocumentsRevisions) {
  const KORPdmObjectRef single = Part("single.KORPart", 3);
  // A value no real look-up gives, so that an output written in spite of the failure would show.
  long objectId = -5;
  short classId = -5;
  // With one release there is no second entry, and the result is 1 with the output left alone.
  EXPECT_EQ(S_GetRevisionFromAllRevisions(single.objectId, single.classId, objectId, classId), 1);
  EXPECT_EQ(objectId, -5);

  KORPdmObjectRef next;
  // The new release is neither checked in nor approved, and it already counts as the second entry.
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(single, next).IsOk());
  EXPECT_EQ(S_GetRevisionFromAllRevisions(single.objectId, single.classId, objectId, classId), 0);
  EXPECT_EQ(objectId, next.objectId);
  EXPECT_EQ(classId, next.classId);
  // An unknown object gives the same 1 as a document with a single revision, so the result alone
  // does not tell the two apart.
  EXPECT_EQ(S_GetRevisionFromAllRevisions(987654, C::Part, objectId, classId), 1);
}

}  // namespace
