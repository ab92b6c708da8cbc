// Setting repositories: typed values across a reopen, rollback, administrator values and locks, bad files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "KORDirectory.h"
#include "KORSettingRepository.h"
#include "KORTestEnv.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"
#include "KORTestGuard.h"
#include "KORTestLabel.h"

namespace {

// Exercises setting repositories against real files in a temporary folder: a test writes values
// through a repository handle or plants a file by hand, then reads them back. The fixture points
// KOR_SETTINGS_DIR at a settings subfolder, and since repositories are cached in process-wide
// state, that cache is emptied before and after each test. The usual path is GetRepository,
// WriteSetting, SaveRepository, Reopen, ReadSetting; without the Reopen a read would only show
// what is held in memory. Administrator values come from a second file beside the user's, with a
// suffix of its own.
class KORSettingRepositoryTest : public ::testing::Test {
 protected:
  KORSettingRepositoryTest() : env("KOR_SETTINGS_DIR", dir.File("settings")) { KORSettingRepository::ReleaseAll(); }
  // This body runs before the members are destroyed, so the instances go while the variable and
  // the folder are still in place.
  ~KORSettingRepositoryTest() override { KORSettingRepository::ReleaseAll(); }

  // What a new process would see: no instance in memory, only the files.
  static KORSettingRepositoryHandle Reopen(const char* name) {
    KORSettingRepository::ReleaseAll();
    // Create is 1 here, so a name without a file gives an empty repository and not null; a test of
    // absence has to pass 0 itself.
    return KORSettingRepository::GetRepository(name, 0, 1);
  }
  // The administrator's file, as the administrator's tooling leaves it.
  std::string WriteAdminFile(const char* name, const std::string& lines) const {
    // The header line is added here, so callers pass the entries alone: key, type, lock mark and
    // value, parted by tabs and ended by a newline. L marks a locked value and - an unlocked one.
    return dir.Write(std::string("settings/") + name + ".KORAdminSettings", "KORSettings 1\n" + lines);
  }

  // The order of these two matters: members are built top down, so dir exists when env's
  // initialiser calls dir.File, and env is destroyed before the folder goes.
  KORTestFolder dir;
  KORTestEnv env;
};

TEST_F(KORSettingRepositoryTest, OneInstancePerNameInTheProcess) {
  auto a = KORSettingRepository::GetRepository("VantorelScripts", 0, 1);
  auto b = KORSettingRepository::GetRepository("VantorelScripts", 0, 1);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_NE(KORSettingRepository::GetRepository("ProductStructure"), a);
}

TEST_F(KORSettingRepositoryTest, SavedValuesOfEveryTypeAreFoundByTheNextProcess) {
  auto repo = KORSettingRepository::GetRepository("VantorelScripts", 0, 1);
  KORListValKORUnicodeString list;
  // The items hold what a file of lines and tabs could lose: a tab, an empty item, and then a
  // backslash followed by the letter n next to a real newline. If those two were not told apart in
  // the file, the last item would come back changed.
  list.Append("first\tcell");
  list.Append("");
  list.Append("\xE9\x83\xA8\\n\nend");
  ASSERT_EQ(repo->WriteSetting("FunctionName01", KORUnicodeString("Main \xC3\xA9t\xC3\xA9")), 0);
  // A plain literal has to land as text. By the language's rules a pointer converts to bool more
  // readily than to a class object, so an overload set without one for character pointers would
  // store a flag here.
  ASSERT_EQ(repo->WriteSetting("FileName01", "/scripts/a b.vbs"), 0);
  ASSERT_EQ(repo->WriteSetting("IdentType", 0), 0);
  ASSERT_EQ(repo->WriteSetting("UIShow", true), 0);
  // 0.1 has no exact binary form, so the equality test below holds only if the file carries enough
  // digits to restore the same double.
  ASSERT_EQ(repo->WriteSetting("Ratio", 0.1), 0);
  ASSERT_EQ(repo->WriteSetting("Files", list), 0);
  ASSERT_EQ(repo->SaveRepository(), 0);

  auto next = Reopen("VantorelScripts");
  ASSERT_NE(next, repo) << "a new instance, read from the file";
  KORUnicodeString text;
  // Starts at a value other than the saved 0, as flag starts at false for a saved true, so a read
  // that does nothing is noticed.
  int number = -1;
  bool flag = false;
  double ratio = 0;
  KORListValKORUnicodeString back;
  EXPECT_EQ(next->ReadSetting("FunctionName01", text), 0);
  EXPECT_EQ(text, KORUnicodeString("Main \xC3\xA9t\xC3\xA9"));
  EXPECT_EQ(next->ReadSetting("FileName01", text), 0);
  EXPECT_EQ(text, KORUnicodeString("/scripts/a b.vbs"));
  EXPECT_EQ(next->ReadSetting("IdentType", number), 0);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(next->ReadSetting("UIShow", flag), 0);
  EXPECT_TRUE(flag);
  EXPECT_EQ(next->ReadSetting("Ratio", ratio), 0);
  EXPECT_EQ(ratio, 0.1) << "doubles read back exactly";
  EXPECT_EQ(next->ReadSetting("Files", back), 0);
  EXPECT_EQ(back, list);
}

TEST_F(KORSettingRepositoryTest, AnotherProcessReadsWhatThisOneSaved) {
  auto repo = KORSettingRepository::GetRepository("ProductStructure");
  ASSERT_EQ(repo->WriteSetting("IdentType", 3), 0);
  ASSERT_EQ(repo->SaveRepository(), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child starts from the files only, as a new host process would.
    KORSettingRepository::ReleaseAll();
    int value = 0;
    // Create is 0, so a file that is not found gives a null handle and exit code 1, not an empty
    // repository.
    const auto again = KORSettingRepository::GetRepository("ProductStructure", 0, 0);
    // The result travels as the exit code, because a failed expectation in the child would not
    // reach the parent's test run. _exit also skips static destructors and exit handlers, so the
    // child does not tear down what it shares with the parent, such as the temporary folder.
    _exit(again && again->ReadSetting("IdentType", value) == 0 && value == 3 ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // The exit code means something only after a normal exit, so WIFEXITED comes first; a child
  // killed by a signal fails here too.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(KORSettingRepositoryTest, UnsavedValuesDoNotReachTheNextProcess) {
  auto repo = KORSettingRepository::GetRepository("Unsaved");
  repo->WriteSetting("Key", "value");
  // Commit moves the rollback point in memory and does not write the file. With no SaveRepository
  // the reopened repository has no such key, hence -1 below.
  repo->Commit(0);
  KORUnicodeString text("untouched");
  EXPECT_EQ(Reopen("Unsaved")->ReadSetting("Key", text), -1);
  EXPECT_EQ(text, KORUnicodeString("untouched"));
}

TEST_F(KORSettingRepositoryTest, ReadsOfAbsentOrOtherTypedKeysLeaveTheOutputAlone) {
  auto repo = KORSettingRepository::GetRepository("Types");
  repo->WriteSetting("Text", "12");
  int number = 5;
  // The two failures are told apart: -2 for a key that holds another type, -1 for a key that is
  // not there. The text 12 is not converted, although it would parse as a number.
  EXPECT_EQ(repo->ReadSetting("Text", number), -2);
  EXPECT_EQ(repo->ReadSetting("Missing", number), -1);
  EXPECT_EQ(number, 5);
}

TEST_F(KORSettingRepositoryTest, RollbackReturnsToTheLastCommit) {
  auto repo = KORSettingRepository::GetRepository("VantorelScripts");
  repo->WriteSetting("FunctionName01", "Committed");
  repo->Commit(0);
  repo->WriteSetting("FunctionName01", "Changed");
  repo->WriteSetting("FunctionName02", "New");
  // Undoes both kinds of change made since the commit: FunctionName01 gets its old value back, and
  // FunctionName02, first written afterwards, is gone and not merely empty.
  repo->Rollback();
  KORUnicodeString text;
  EXPECT_EQ(repo->ReadSetting("FunctionName01", text), 0);
  EXPECT_EQ(text, KORUnicodeString("Committed"));
  EXPECT_FALSE(repo->HasSetting("FunctionName02"));
}

TEST_F(KORSettingRepositoryTest, AdministratorLockRefusesUserWritesAndWins) {
  WriteAdminFile("VantorelScripts", "Script01\ttext\tL\tadmin\nScript02\ttext\t-\tdefault\n");
  auto repo = KORSettingRepository::GetRepository("VantorelScripts");
  EXPECT_EQ(repo->GetLock("Script01"), 1);
  EXPECT_EQ(repo->GetLock("Script02"), 0);
  EXPECT_EQ(repo->WriteSetting("Script01", "user"), -1);
  EXPECT_EQ(repo->RemoveSetting("Script01"), -1);
  KORUnicodeString text;
  EXPECT_EQ(repo->ReadSetting("Script01", text), 0);
  EXPECT_EQ(text, KORUnicodeString("admin"));
  EXPECT_EQ(repo->ReadSetting("Script02", text), 0);
  EXPECT_EQ(text, KORUnicodeString("default")) << "an unlocked administrator value is the default";
  // For an unlocked key the user's value covers the administrator's: Script02 reads default up to
  // this write and user after it.
  EXPECT_EQ(repo->WriteSetting("Script02", "user"), 0);
  EXPECT_EQ(repo->ReadSetting("Script02", text), 0);
  EXPECT_EQ(text, KORUnicodeString("user"));
  // The third argument asks for a lock. Script03 is in neither file, so the refusal comes from
  // that argument and not from a lock already there.
  EXPECT_EQ(repo->WriteSetting("Script03", "x", 1), -1) << "users cannot lock";
}

TEST_F(KORSettingRepositoryTest, LockedKeyInTheUserFileStillReadsTheAdministratorValue) {
  // The user's file holds a value for a key that is locked, as when the lock is set after the user
  // saved. No write takes place that could be refused, so the lock has to win when the values are
  // loaded or read.
  dir.Write("settings/Locked.KORSettings", "KORSettings 1\nKey\ttext\t-\tuser\n");
  WriteAdminFile("Locked", "Key\ttext\tL\tadmin\n");
  KORUnicodeString text;
  EXPECT_EQ(KORSettingRepository::GetRepository("Locked")->ReadSetting("Key", text), 0);
  EXPECT_EQ(text, KORUnicodeString("admin"));
}

TEST_F(KORSettingRepositoryTest, ResetToAdministratorValues) {
  WriteAdminFile("WithAdmin", "Script01\ttext\t-\tadmin\n");
  auto repo = KORSettingRepository::GetRepository("WithAdmin");
  repo->WriteSetting("Script01", "user");
  repo->WriteSetting("Other", "user");
  // Script01 falls back to the administrator's value, while Other, which the administrator's file
  // does not name, disappears.
  ASSERT_EQ(repo->ResetToAdminValues(), 0);
  KORUnicodeString text;
  EXPECT_EQ(repo->ReadSetting("Script01", text), 0);
  EXPECT_EQ(text, KORUnicodeString("admin"));
  EXPECT_FALSE(repo->HasSetting("Other"));

  auto without = KORSettingRepository::GetRepository("NoAdmin");
  without->WriteSetting("Script01", "user");
  // This name has no administrator file, so there is nothing to return to and the call gives -1.
  EXPECT_EQ(without->ResetToAdminValues(), -1);
  EXPECT_TRUE(without->HasSetting("Script01")) << "a failed reset changes nothing";
}

TEST_F(KORSettingRepositoryTest, AdministratorLevelWritesTheAdministratorFile) {
  // At this level a save goes to the administrator's file, and the lock argument that is refused
  // to users is accepted.
  auto admin = KORSettingRepository::GetRepository("Shared", KORSettingRepository::Administrator, 1);
  ASSERT_NE(admin, nullptr);
  ASSERT_EQ(admin->WriteSetting("Script01", "locked value", 1), 0);
  ASSERT_EQ(admin->SaveRepository(), 0);
  auto user = Reopen("Shared");
  EXPECT_EQ(user->GetLock("Script01"), 1);
  EXPECT_EQ(user->WriteSetting("Script01", "mine"), -1);
  ASSERT_EQ(user->SaveRepository(), 0);
  EXPECT_EQ(KORTestReadFile(dir.File("settings/Shared.KORAdminSettings")),
            "KORSettings 1\nScript01\ttext\tL\tlocked value\n")
      << "a user save never touches the administrator's file";
}

TEST_F(KORSettingRepositoryTest, CreateZeroGivesNullWhenNoFileExists) {
  EXPECT_EQ(KORSettingRepository::GetRepository("NeverSaved", 0, 0), nullptr);
  // Saving a repository without a single setting still makes a file, which is what lets the last
  // call find it with create 0.
  auto repo = KORSettingRepository::GetRepository("NeverSaved", 0, 1);
  repo->SaveRepository();
  EXPECT_NE(Reopen("NeverSaved"), nullptr);
  // Reopen has just put an instance in memory; without this step the last call could be answered
  // from there and not from the file.
  KORSettingRepository::ReleaseAll();
  EXPECT_NE(KORSettingRepository::GetRepository("NeverSaved", 0, 0), nullptr);
}

class RepositoryNames : public KORSettingRepositoryTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(RepositoryNames, NamesThatAreNotPlainFileNamesAreRefused) {
  EXPECT_EQ(KORSettingRepository::GetRepository(GetParam()), nullptr) << GetParam();
}

// These names would lead out of the settings folder or do not make a plain file name: the empty
// name, the two dot entries, both separators, an absolute path and a control character. The
// backslash is refused even though Linux allows it in a file name.
INSTANTIATE_TEST_SUITE_P(Unsafe, RepositoryNames,
                         ::testing::Values("", ".", "..", "../outside", "a/b", "a\\b", "/etc/passwd", "tab\tname"),
                         [](const auto& info) { return KORTestLabel(info.param); });

TEST_F(KORSettingRepositoryTest, KeysWithLineBreaksAreRefusedSoTheFileStaysReadable) {
  auto repo = KORSettingRepository::GetRepository("Keys");
  // A newline would split the entry over two lines and a tab would shift its fields, so such keys
  // are turned down at the write, before they can reach the file.
  EXPECT_EQ(repo->WriteSetting("bad\nkey", "x"), -1);
  EXPECT_EQ(repo->WriteSetting("bad\tkey", "x"), -1);
  EXPECT_EQ(repo->WriteSetting("", "x"), -1);
  EXPECT_EQ(repo->WriteSetting("good key", "line1\nline2"), 0);
  repo->SaveRepository();
  KORUnicodeString text;
  EXPECT_EQ(Reopen("Keys")->ReadSetting("good key", text), 0);
  EXPECT_EQ(text, KORUnicodeString("line1\nline2"));
}

TEST_F(KORSettingRepositoryTest, DamagedFileLosesNothing) {
  // One good entry, one line without fields and one int whose value is not a number: the first has
  // to load although the others cannot.
  const std::string original = "KORSettings 1\nGood\tint\t-\t7\nBroken line\nNotInt\tint\t-\tseven\n";
  const std::string path = dir.Write("settings/Damaged.KORSettings", original);
  auto repo = KORSettingRepository::GetRepository("Damaged");
  ASSERT_NE(repo, nullptr);
  int value = 0;
  EXPECT_EQ(repo->ReadSetting("Good", value), 0);
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(repo->HasSetting("NotInt"));
  repo->WriteSetting("New", 1);
  // The save writes what is in memory, which lacks the unreadable lines, so by now the whole
  // original must stand in a file of the same name with .bad added.
  ASSERT_EQ(repo->SaveRepository(), 0);
  EXPECT_EQ(KORTestReadFile(path + ".bad"), original) << "the unreadable lines are kept aside";
  EXPECT_EQ(Reopen("Damaged")->ReadSetting("New", value), 0);
}

// A pipe put where a settings file belongs would block the session's start for ever: it is unreadable.
TEST_F(KORSettingRepositoryTest, APipeInPlaceOfTheFileIsRefusedWithoutHanging) {
  // mkfifo does not make missing parent folders, and nothing in this test has created the settings
  // folder yet.
  std::filesystem::create_directories(dir.File("settings"));
  ASSERT_EQ(mkfifo(dir.File("settings/Piped.KORSettings").c_str(), 0600), 0);
  // Opening a pipe to read normally waits for a writer, and none comes here, so the guard is set
  // up before the call that could hang.
  KORTestGuard guard("opening settings that are a pipe");
  EXPECT_EQ(KORSettingRepository::GetRepository("Piped"), nullptr);
}

// Without a folder named, each account keeps its settings in a folder of its own, made for it alone.
TEST(KORSettingRepositoryFolder, EachAccountHasItsOwnFolder) {
  KORTestFolder dir;
  KORTestEnv named("KOR_SETTINGS_DIR", nullptr);
  KORTestEnv home("HOME", dir.Path().c_str());
  {
    // With no XDG_CONFIG_HOME the folder falls under .config in HOME. The inner scope ends this
    // override before the next one is made.
    KORTestEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(KORSettingRepository::GetSettingsDirectory().ToUTF8(), dir.File(".config/KORSettings"));
  }
  KORTestEnv config("XDG_CONFIG_HOME", dir.File("config").c_str());
  EXPECT_EQ(KORSettingRepository::GetSettingsDirectory().ToUTF8(), dir.File("config/KORSettings"));
  // There is no fixture here, so the test drops the cached instances itself, before it opens its
  // own and again after the save.
  KORSettingRepository::ReleaseAll();
  auto repo = KORSettingRepository::GetRepository("Own");
  ASSERT_NE(repo, nullptr);
  repo->WriteSetting("Key", 1);
  ASSERT_EQ(repo->SaveRepository(), 0);
  KORSettingRepository::ReleaseAll();
  struct stat st {};
  ASSERT_EQ(stat(dir.File("config/KORSettings").c_str(), &st), 0);
  // 077 picks the bits for group and others: a mode of 0700 leaves 0, while 0755 would leave 055.
  EXPECT_EQ(st.st_mode & 077, 0u) << "no other account reads or writes it";
}

TEST_F(KORSettingRepositoryTest, ReloadDropsUnsavedChanges) {
  auto repo = KORSettingRepository::GetRepository("Reload");
  repo->WriteSetting("Key", "saved");
  repo->SaveRepository();
  repo->WriteSetting("Key", "unsaved");
  ASSERT_EQ(repo->Reload(), 0);
  KORUnicodeString text;
  repo->ReadSetting("Key", text);
  EXPECT_EQ(text, KORUnicodeString("saved"));
  EXPECT_EQ(KORListDirectory(KORSettingRepository::GetSettingsDirectory()).Size(), 1)
      << "saving leaves no temporary file";
}

}  // namespace
