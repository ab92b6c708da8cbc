// The life-cycle services' copies from the vault against a fresh PDM installation: objects bound for the work
// folder and objects bound for folders of their own, each to its own folder, with their children, whole or
// not at all.
#include <filesystem>

#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORTestFiles.h"
#include "KORUIJournal.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmFixture.h"
#include "engine/KORVtiEventsSink.h"
#include "lifecycle/KORVtiLifeCycleServices.h"

namespace {

namespace fs = std::filesystem;
namespace C = KORPdmDefaultClass;

// Adds to the PDM fixture a connected session with the interface on, and helpers that make vault
// objects and target folders.
class KORVtiLifeCycleServicesCopyTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    Connect();
    // Notices are dialogs, so a count of zero proves something only while the interface is on; the
    // test that runs without it switches it off itself.
    KORVtiSetUI(1);
  }
  // The interface setting is put back to off before the base takes the installation down, so it
  // does not leak into other tests.
  void TearDown() override {
    KORVtiSetUI(0);
    KORVtiPdmTest::TearDown();
  }
  // A document made by another designer in their own folder, checked in (1) or left checked out (2).
  KORPdmObjectRef Document(int16_t classId, const char* type, const std::string& name, int state) {
    const std::string path = Author(name);
    fs::create_directories(fs::path(path).parent_path());
    // The file's content is its own name, so a copy can be recognised by what it contains as well
    // as by where it lies.
    KORTestWriteFile(path, name);
    KORPdmRecord record;
    (void)record.SetValue("FILE_NAME", KORPdmValue(path));
    (void)record.SetValue("FILE_TYPE", KORPdmValue(type));
    KORPdmObjectRef ref;
    // EXPECT is used throughout, because ASSERT returns without a value and so cannot stand in a
    // function that returns a reference.
    EXPECT_TRUE(CoreSession().ObjectStore().CreateObject(classId, record, ref).IsOk());
    KORPdmLifeCycle life = CoreSession().LifeCycle();
    // The check-in happens for both states, so the vault has a file even for an object that is
    // then taken out again.
    EXPECT_TRUE(life.CheckIn(ref).IsOk());
    if (state == 2) {
      EXPECT_TRUE(life.CheckOut(ref).IsOk());
    }
    return ref;
  }
  KORPdmObjectRef Part(const std::string& name, int state = 1) { return Document(C::Part, "KORPart", name, state); }
  std::string Author(const std::string& name) const { return (fs::path(Folder()) / "author" / name).string(); }
  // Creates the folder as well, because a copy into a folder that does not exist is refused.
  std::string Target(const std::string& folder) const {
    const std::string path = (fs::path(Folder()) / folder).string();
    fs::create_directories(path);
    return path;
  }
  static std::string WorkFolder() { return VtCADInterface->GetDefaultWorkFolder().ToUTF8(); }
  // Paths can differ in form alone, for instance by a doubled separator after a folder given with
  // a trailing slash; normalising both sides leaves only real differences.
  static std::string Normal(const KORUnicodeString& path) { return fs::path(path.ToUTF8()).lexically_normal().string(); }
  // Counts journal entries rather than dialogs, so the tests compare it only with zero.
  static size_t Notices() { return KORUIJournal::Instance().EntriesFor("CopyNotifyDlg").size(); }
  static KORListValKORUnicodeString Texts(std::initializer_list<std::string> texts) {
    KORListValKORUnicodeString list;
    for (const std::string& text : texts) list.Append(KORUnicodeString::FromUTF8(text));
    return list;
  }
};

TEST_F(KORVtiLifeCycleServicesCopyTest, TheWorkFolderInAnyFormTakesTheWorkFolderCopyWithoutNotice) {
  const KORPdmObjectRef a = Part("a.KORPart"), b = Part("b.KORPart"), c = Part("c.KORPart");
  KORListValKORUnicodeString paths;
  // The work folder is given in three forms: plain, with a trailing slash and as an empty text.
  // All three must lead to the same place.
  ASSERT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({a.objectId, b.objectId, c.objectId}, {a.classId, b.classId, c.classId},
                                                        Texts({WorkFolder(), WorkFolder() + "/", ""}), paths, 0, 0, 1),
            S_OK);
  ASSERT_EQ(paths.Size(), 3);
  // The answer keeps the order of the objects and counts from 1, so paths[1] is a and paths[3] is
  // c.
  EXPECT_EQ(Normal(paths[1]), (fs::path(WorkFolder()) / "a.KORPart").lexically_normal().string());
  EXPECT_EQ(Normal(paths[3]), (fs::path(WorkFolder()) / "c.KORPart").lexically_normal().string());
  // Reading the text back proves that b's own file was copied, not merely that a file of that name
  // exists.
  EXPECT_EQ(KORTestReadFile(Normal(paths[2])), "b.KORPart");
  EXPECT_EQ(Notices(), 0u);
}

TEST_F(KORVtiLifeCycleServicesCopyTest, EachObjectGoesToItsOwnFolderWithItsChildren) {
  const KORPdmObjectRef wheel = Part("wheel.KORPart"), bolt = Part("bolt.KORPart"), nut = Part("nut.KORPart");
  const KORPdmObjectRef cart = Document(C::Product, "KORProduct", "cart.KORProduct", 1);
  // The cart was checked in before its links were made: take it out and in again with them.
  ASSERT_TRUE(CoreSession().LifeCycle().CheckOut(cart).IsOk());
  int32_t link = 0;
  // The link is made while the cart is checked out, and the check-in that follows stores it, so
  // the later copy finds wheel as the cart's child.
  ASSERT_TRUE(CoreSession().ObjectStore().CreateLink(cart, KORPdmLinkSpec{wheel, "RQX_KORVA_COMPOSEDOF", 1, {}}, link).IsOk());
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(cart).IsOk());
  const std::string first = Target("first"), second = Target("second");
  KORListValKORUnicodeString paths;
  // The order is folder, work folder, folder, so a copy that handled the two kinds in separate
  // groups must still give each path its own place in the answer. The second of the last three
  // arguments asks for the children.
  ASSERT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({cart.objectId, nut.objectId, bolt.objectId},
                                                        {cart.classId, nut.classId, bolt.classId}, Texts({first, "", second}),
                                                        paths, 0, 1, 1),
            S_OK);
  EXPECT_GT(Notices(), 0u) << "the notice before a copy with children";
  ASSERT_EQ(paths.Size(), 3);
  EXPECT_EQ(Normal(paths[1]), (fs::path(first) / "cart.KORProduct").string());
  EXPECT_EQ(Normal(paths[2]), (fs::path(WorkFolder()) / "nut.KORPart").lexically_normal().string());
  EXPECT_EQ(Normal(paths[3]), (fs::path(second) / "bolt.KORPart").string());
  // wheel was not asked for and has no path in the answer, which holds three entries; it arrives
  // only through the cart's link.
  EXPECT_TRUE(fs::exists(fs::path(first) / "wheel.KORPart")) << "the product's child comes with it";
  EXPECT_TRUE(fs::exists(fs::path(second) / "bolt.KORPart"));
  // Each folder is checked for the other object's file too, since paths alone would not show a
  // stray copy.
  EXPECT_FALSE(fs::exists(fs::path(second) / "cart.KORProduct")) << "one object's folder does not stand in for another's";
  EXPECT_FALSE(fs::exists(fs::path(first) / "bolt.KORPart"));
  EXPECT_TRUE(fs::exists(Normal(paths[2])));
}

TEST_F(KORVtiLifeCycleServicesCopyTest, ACheckedOutObjectKeepsItsOwnFileAndWithoutInterfaceNoNoticeIsShown) {
  KORVtiSetUI(0);
  // State 2 leaves the part checked out, with its file in the author's folder.
  const KORPdmObjectRef axle = Part("axle.KORPart", 2);
  const std::string elsewhere = Target("elsewhere");
  KORListValKORUnicodeString paths;
  ASSERT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({axle.objectId}, {axle.classId}, Texts({elsewhere}), paths, 0, 0, 1),
            S_OK);
  ASSERT_EQ(paths.Size(), 1);
  // The answer names the author's existing file and not the folder asked for, so a caller must use
  // the returned path rather than build one.
  EXPECT_EQ(Normal(paths[1]), fs::path(Author("axle.KORPart")).lexically_normal().string());
  EXPECT_FALSE(fs::exists(fs::path(elsewhere) / "axle.KORPart"));
  EXPECT_EQ(Notices(), 0u);
}

TEST_F(KORVtiLifeCycleServicesCopyTest, AFailedCopyEmptiesTheAnswerAndCopiesNothing) {
  const KORPdmObjectRef good = Part("good.KORPart"), lost = Part("lost.KORPart");
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(lost, info).IsOk());
  // Only the vault file goes; the object's record stays, so the failure concerns the copying and
  // not an unknown object.
  fs::remove(info.vaultFile);
  const std::string elsewhere = Target("elsewhere");
  // Starts with an entry, so an empty list afterwards shows that the call cleared it.
  KORListValKORUnicodeString paths{"stale"};
  EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({good.objectId, lost.objectId}, {good.classId, lost.classId},
                                                        Texts({elsewhere, elsewhere}), paths, 0, 0, 1),
            E_FAIL);
  EXPECT_EQ(paths.Size(), 0);
  // good comes first in the list and could be copied by itself; its absence shows that the failure
  // of lost holds for both.
  EXPECT_FALSE(fs::exists(fs::path(elsewhere) / "good.KORPart")) << "whole or not at all";

  // The same pair bound for the work folder must fail alike, as that copy is asked for in another
  // way.
  EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({good.objectId, lost.objectId}, {good.classId, lost.classId},
                                                        Texts({"", ""}), paths, 0, 0, 1),
            E_FAIL);
  EXPECT_EQ(paths.Size(), 0);
}

// Every object is looked at before anything is copied: one the PDM does not hold, bound for the work folder,
// fails the copy before the other's tree reaches its folder, and the answer stays empty.
TEST_F(KORVtiLifeCycleServicesCopyTest, AnObjectTheCopyCannotTakeFailsItBeforeAnyFileIsCopied) {
  const KORPdmObjectRef good = Part("good.KORPart");
  const int32_t missing = good.objectId + 1000;
  const std::string elsewhere = Target("elsewhere");
  // Both orders are run, because a check made object by object during the copying would pass with
  // the missing one first and fail with it last.
  for (const bool missingFirst : {false, true}) {
    SCOPED_TRACE(missingFirst ? "the missing object first" : "the missing object last");
    KORListValKORUnicodeString paths{"stale"};
    const KORRawCollint ids = missingFirst ? KORRawCollint{missing, good.objectId} : KORRawCollint{good.objectId, missing};
    // The folders swap along with the ids, so the missing object is bound for the work folder in
    // both rounds and good for the other folder.
    const KORListValKORUnicodeString folders = missingFirst ? Texts({"", elsewhere}) : Texts({elsewhere, ""});
    EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault(ids, {good.classId, good.classId}, folders, paths, 0, 0, 1),
              E_FAIL);
    EXPECT_EQ(paths.Size(), 0);
    EXPECT_FALSE(fs::exists(fs::path(elsewhere) / "good.KORPart")) << "a tree copied before the failure";
  }
}

TEST_F(KORVtiLifeCycleServicesCopyTest, ListsThatDoNotMatchOrAFolderThatCannotBeWrittenAreRefused) {
  const KORPdmObjectRef a = Part("a.KORPart");
  // Unlike a failed copy, which empties the list, a call refused for its arguments leaves it as it
  // was.
  KORListValKORUnicodeString paths{"untouched"};
  // Two ids stand against one class id. The id 7 need not exist, since the lengths are refused
  // first.
  EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({a.objectId, 7}, {a.classId}, {}, paths, 0, 0, 1), E_INVALIDARG);
  EXPECT_EQ(paths.Size(), 1);
  // One object with two folders is refused as well.
  EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({a.objectId}, {a.classId}, Texts({"", ""}), paths, 0, 0, 1),
            E_INVALIDARG);
  // Nothing to copy is no error: 1 is the value of COM's S_FALSE, which counts as success, so a
  // caller that needs files must compare with S_OK.
  EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVaultPropagate({}, {}, {}, paths, 0, 0, 1), 1);
  const std::string missing = (fs::path(Folder()) / "no such folder").string();
  EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVaultPropagate({a.objectId}, {a.classId}, Texts({missing}), paths, 0, 0, 1),
            E_FAIL);
  // The refusal must not create the folder on the way.
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(KORVtiLifeCycleServicesCopyTest, TheLightWeightOptionLivesOnlyDuringTheCopy) {
  const KORPdmObjectRef a = Part("a.KORPart");
  const std::string elsewhere = Target("elsewhere");
  // The option is the first of the last three arguments; each of its three values must leave the
  // session's global data the same.
  for (int option : {-1, 0, 1}) {
    KORListValKORUnicodeString paths;
    // Every round starts with an empty folder, so no copy meets the file left by the round before.
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    ASSERT_EQ(KORVtiLifeCycleServices::CopyFilesFromVaultPropagate({a.objectId}, {a.classId}, Texts({elsewhere}), paths,
                                                                   option, 0, 0),
              S_OK)
        << option;
    // A negative index means the entry is absent, so the next round and any later open start
    // without it.
    EXPECT_LT(VtCADInterface->GetSession().GetGlobalData().IndexOf("vntlOpenFileParameters"), 0) << option;
  }
}

TEST_F(KORVtiLifeCycleServicesCopyTest, ThePausedEventsSinkIsAdvisedAgainAfterTheCopies) {
  // The sink has to be advised beforehand, otherwise its state after the copy would show nothing.
  ASSERT_EQ(KORVtiAdviseVtEvents(), S_OK);
  ASSERT_TRUE(KORVtiIsVtEventsSinkAdvised());
  const KORPdmObjectRef a = Part("a.KORPart"), b = Part("b.KORPart");
  const std::string elsewhere = Target("elsewhere");
  KORListValKORUnicodeString paths;
  // One object goes to a folder of its own and one to the work folder, so both ways of copying run
  // before the sink is looked at.
  ASSERT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({a.objectId, b.objectId}, {a.classId, b.classId},
                                                        Texts({elsewhere, ""}), paths, 0, 1, 1),
            S_OK);
  EXPECT_TRUE(KORVtiIsVtEventsSinkAdvised());
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(b, info).IsOk());
  fs::remove(info.vaultFile);
  // The empty folder list passes the check on lengths, as the answer is E_FAIL from the lost vault
  // file and not E_INVALIDARG.
  EXPECT_EQ(KORVtiLifeCycleServices::CopyFilesFromVault({b.objectId}, {b.classId}, {}, paths, 0, 1, 1), E_FAIL);
  EXPECT_TRUE(KORVtiIsVtEventsSinkAdvised()) << "a failed copy gives the sink back too";
  // Ends the subscription made at the start, so that later tests do not begin with an advised
  // sink.
  EXPECT_EQ(KORVtiUnadviseVtEvents(), S_OK);
}

}  // namespace
