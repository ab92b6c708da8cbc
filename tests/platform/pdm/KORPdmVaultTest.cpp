// The vault as check in fills it and copies read it: a folder per check in holding the file under its
// FILE_NAME with its previews and light file, the record columns that name it, and copies that are all or
// none and never replace a changed local file.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORFileBatch.h"
#include "KORPdmTestInstallation.h"

namespace C = KORPdmDefaultClass;
namespace fs = std::filesystem;

namespace {

class KORPdmVaultTest : public KORPdmDesignerTest {
 protected:
  KORPdmObjectStore store = session.ObjectStore();
  KORPdmLifeCycle life = session.LifeCycle();

  KORPdmObjectRef Part(const std::string& name, const std::string& content) {
    KORPdmObjectRef ref;
    auto status = store.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile(name, content), {}, "RQX_KORVA_PART", "KORPart"), ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    EXPECT_TRUE(store.RetrieveObject(ref, info).IsOk());
    return info;
  }
  KORPdmRecord Record(KORPdmObjectRef ref) {
    KORPdmRecord record;
    EXPECT_TRUE(store.GetAttributes(ref, {"DIRECTORY", "FILE_NAME", "VAULT_OBJECT_ID", "CAD_REF_DIRECTORY"}, record).IsOk());
    return record;
  }
  fs::path VaultFolderOf(KORPdmObjectRef ref) {
    return fs::path(session.Database().VaultFolder()) / Record(ref).GetValue("DIRECTORY").AsString();
  }
  static void Ok(const KORPdmStatus& status) { ASSERT_TRUE(status.IsOk()) << status.Message(); }
  static bool ReadOnly(const std::string& path) {
    return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
  }
};

}  // namespace

TEST_F(KORPdmVaultTest, CheckInKeepsTheFileWithItsPreviewsAndLightFileInAFolderOfItsOwn) {
  const KORPdmObjectRef gear = Part("gear.KORPart", "gear");
  pdm.WorkFile("gear.KORPart.jpg", "picture");
  pdm.WorkFile("gear.KORPart.cgr", "light");
  pdm.WorkFile("gear.KORPart.txt", "not a preview of parts");
  Ok(life.CheckIn(gear));

  const KORPdmRecord record = Record(gear);
  EXPECT_EQ(record.GetValue("VAULT_OBJECT_ID").AsInteger().value_or(0), KORPdmLocalVaultId);
  EXPECT_EQ(record.GetValue("FILE_NAME").AsString(), "gear.KORPart");
  EXPECT_EQ(fs::path(record.GetValue("CAD_REF_DIRECTORY").AsString()), fs::path(pdm.WorkFolder())) << "where the user works";
  const fs::path folder = VaultFolderOf(gear);
  ASSERT_FALSE(record.GetValue("DIRECTORY").AsString().empty());
  EXPECT_TRUE(fs::path(record.GetValue("DIRECTORY").AsString()).is_relative()) << "a folder of the vault";
  EXPECT_EQ(KORPdmTestInstallation::Read((folder / "gear.KORPart").string()), "gear");
  EXPECT_EQ(KORPdmTestInstallation::Read((folder / "gear.KORPart.jpg").string()), "picture");
  EXPECT_EQ(KORPdmTestInstallation::Read((folder / "gear.KORPart.cgr").string()), "light");
  EXPECT_FALSE(fs::exists(folder / "gear.KORPart.txt"));
  EXPECT_FALSE(fs::exists(folder / "gear.KORPart.cgm")) << "only the previews the document has";
  EXPECT_TRUE(ReadOnly((folder / "gear.KORPart.cgr").string()));
  EXPECT_EQ(fs::path(Info(gear).vaultFile), folder / "gear.KORPart");
}

TEST_F(KORPdmVaultTest, TheVaultFolderFollowsTheLifeCycle) {
  const KORPdmObjectRef gear = Part("gear.KORPart", "one");
  pdm.WorkFile("gear.KORPart.cgr", "light one");
  Ok(life.CheckIn(gear));
  const fs::path first = VaultFolderOf(gear);

  Ok(life.CheckOut(gear));
  EXPECT_EQ(fs::path(Record(gear).GetValue("DIRECTORY").AsString()), fs::path(pdm.WorkFolder())) << "checked out: where it lies";
  fs::permissions(Info(gear).WorkPath(), fs::perms::owner_write, fs::perm_options::add);
  pdm.WorkFile("gear.KORPart", "two");
  Ok(life.UndoCheckOut(gear));
  EXPECT_EQ(VaultFolderOf(gear), first) << "back in the vault folder it had";
  EXPECT_EQ(KORPdmTestInstallation::Read(Info(gear).WorkPath()), "one");

  Ok(life.CheckOut(gear));
  fs::permissions(Info(gear).WorkPath(), fs::perms::owner_write, fs::perm_options::add);
  pdm.WorkFile("gear.KORPart", "two");
  Ok(life.CheckIn(gear));
  const fs::path second = VaultFolderOf(gear);
  EXPECT_NE(second, first);
  EXPECT_FALSE(fs::exists(first)) << "the replaced copy goes with its previews";
  EXPECT_EQ(KORPdmTestInstallation::Read((second / "gear.KORPart").string()), "two");
  EXPECT_TRUE(fs::exists(second / "gear.KORPart.cgr"));
}

TEST_F(KORPdmVaultTest, ACopyOfSeveralObjectsIsAllOrNone) {
  const KORPdmObjectRef a = Part("a.KORPart", "a"), b = Part("b.KORPart", "b");
  Ok(life.CheckIn(a));
  Ok(life.CheckIn(b));
  const std::string target = pdm.Path("elsewhere");
  fs::remove(Info(b).vaultFile);
  std::vector<std::string> paths;
  EXPECT_FALSE(life.CopyFromVault({a, b}, {target}, paths).IsOk());
  EXPECT_TRUE(paths.empty());
  EXPECT_FALSE(fs::exists(fs::path(target) / "a.KORPart"));

  Ok(life.CopyFromVault({a, a}, {target}, paths));
  ASSERT_EQ(paths.size(), 2u) << "an object named twice is copied once, both entries get its path";
  EXPECT_EQ(paths[0], paths[1]);
  EXPECT_TRUE(ReadOnly(paths[0]));
}

TEST_F(KORPdmVaultTest, ACopyNeverReplacesAChangedLocalFile) {
  const KORPdmObjectRef a = Part("a.KORPart", "vault");
  Ok(life.CheckIn(a));
  const std::string target = pdm.Path("elsewhere");
  fs::create_directories(target);
  const std::string mine = (fs::path(target) / "a.KORPart").string();
  KORTestWriteFile(mine, "my changes");
  std::string path;
  EXPECT_FALSE(life.CopyFromVault(a, target, path).IsOk());
  EXPECT_EQ(KORPdmTestInstallation::Read(mine), "my changes");

  KORTestWriteFile(mine, "vault");  // the same content as the vault's: nothing is lost by the copy
  Ok(life.CopyFromVault(a, target, path));
  EXPECT_TRUE(ReadOnly(mine));
}

namespace {

// The database's own word on the object, read apart from the client, as another program would after a
// power loss.
int64_t StateOnDisk(const std::string& databaseFile, KORPdmObjectRef ref) {
  sqlite3* db = nullptr;
  int64_t state = -1;
  if (sqlite3_open_v2(databaseFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT STATE FROM RQX_KORVA_PART WHERE OBJECT_ID=?", -1, &select, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(select, 1, ref.objectId);
      if (sqlite3_step(select) == SQLITE_ROW) state = sqlite3_column_int64(select, 0);
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return state;
}

struct HookGuard {
  ~HookGuard() { KORFileBatch::SetFaultHook({}); }
};

// Records the name of every file and folder flushed, each flush checking that the objects are still new in the
// database file (nothing committed before its files are on disk).
void RecordFlushes(std::vector<std::string>& flushed, const std::string& databaseFile, std::vector<KORPdmObjectRef> stillNew) {
  KORFileBatch::SetFaultHook([&flushed, databaseFile, stillNew](KORFileBatchStep step, const std::string& path) {
    if (step == KORFileBatchStep::Flush || step == KORFileBatchStep::FlushFolder) {
      flushed.push_back(fs::path(path).filename().string());
      for (const KORPdmObjectRef ref : stillNew)
        EXPECT_EQ(StateOnDisk(databaseFile, ref), KORPdmState::New) << "flushed after the commit: " << path;
    }
    return 0;
  });
}

}  // namespace

// A check in flushes the vault's file, its folder and the vault before the database says checked in: each
// flush finds the object still new on disk, and a flush that fails leaves it new, the vault without its
// folder and the work file as it was.
TEST_F(KORPdmVaultTest, CheckInFlushesTheVaultFilesBeforeTheDatabaseRecordsThem) {
  const KORPdmObjectRef ref = Part("Durable.KORPart", "durable part");
  pdm.WorkFile("Durable.KORPart.jpg", "preview");
  const std::string databaseFile = session.Database().File();
  const std::string vault = session.Database().VaultFolder();
  HookGuard guard;
  std::vector<std::string> flushed;
  RecordFlushes(flushed, databaseFile, {ref});
  Ok(life.CheckIn(ref));
  EXPECT_EQ(StateOnDisk(databaseFile, ref), KORPdmState::CheckedIn);
  const std::string folder = VaultFolderOf(ref).filename().string();
  EXPECT_EQ(flushed, (std::vector<std::string>{"Durable.KORPart", "Durable.KORPart.jpg", folder,
                                               fs::path(vault).filename().string()}));

  // A flush refused at each of its steps: nothing recorded, nothing left in the vault.
  for (const KORFileBatchStep failing : {KORFileBatchStep::Flush, KORFileBatchStep::Rename, KORFileBatchStep::FlushFolder}) {
    SCOPED_TRACE(static_cast<int>(failing));
    const KORPdmObjectRef other = Part("Torn" + std::to_string(static_cast<int>(failing)) + ".KORPart", "torn part");
    const std::string before = pdm.Snapshot();
    KORFileBatch::SetFaultHook([&](KORFileBatchStep step, const std::string&) { return step == failing ? EIO : 0; });
    const KORPdmStatus status = life.CheckIn(other);
    KORFileBatch::SetFaultHook({});
    EXPECT_FALSE(status.IsOk());
    EXPECT_EQ(StateOnDisk(databaseFile, other), KORPdmState::New);
    EXPECT_EQ(pdm.Snapshot(), before) << status.Message();
  }
}

// A check in of several objects is one transaction, all or none: every vault file and each vault folder is
// flushed once, all before the one commit. An object refused (its work file gone) checks none of them in and
// leaves no vault folder; so does a flush that fails.
TEST_F(KORPdmVaultTest, AGroupCheckInFlushesEveryVaultFileOnceBeforeItsOneCommit) {
  const KORPdmObjectRef axle = Part("Axle.KORPart", "axle");
  const KORPdmObjectRef lost = Part("Lost.KORPart", "lost");
  const KORPdmObjectRef wheel = Part("Wheel.KORPart", "wheel");
  fs::remove(Info(lost).WorkPath());
  const std::string databaseFile = session.Database().File();
  const std::string vault = session.Database().VaultFolder();
  const std::string before = pdm.Snapshot();
  size_t refusedAt = 0;
  EXPECT_FALSE(life.GroupCheckIn({axle, lost, wheel}, &refusedAt).IsOk());
  EXPECT_EQ(refusedAt, 1u) << "the missing work file refuses its object";
  EXPECT_EQ(pdm.Snapshot(), before) << "none of the group is checked in, no vault folder is left";

  HookGuard guard;
  std::vector<std::string> flushed;
  RecordFlushes(flushed, databaseFile, {axle, wheel});
  Ok(life.GroupCheckIn({axle, wheel}, &refusedAt));
  EXPECT_EQ(refusedAt, 2u);
  EXPECT_EQ(StateOnDisk(databaseFile, axle), KORPdmState::CheckedIn);
  EXPECT_EQ(StateOnDisk(databaseFile, wheel), KORPdmState::CheckedIn);
  EXPECT_EQ(flushed, (std::vector<std::string>{"Axle.KORPart", "Wheel.KORPart", VaultFolderOf(axle).filename().string(),
                                               VaultFolderOf(wheel).filename().string(), fs::path(vault).filename().string()}));

  const KORPdmObjectRef hub = Part("Hub.KORPart", "hub");
  const KORPdmObjectRef rim = Part("Rim.KORPart", "rim");
  const std::string unflushed = pdm.Snapshot();
  KORFileBatch::SetFaultHook([](KORFileBatchStep step, const std::string&) { return step == KORFileBatchStep::Rename ? EIO : 0; });
  EXPECT_FALSE(life.GroupCheckIn({hub, rim}).IsOk());
  KORFileBatch::SetFaultHook({});
  EXPECT_EQ(StateOnDisk(databaseFile, hub), KORPdmState::New);
  EXPECT_EQ(StateOnDisk(databaseFile, rim), KORPdmState::New);
  EXPECT_EQ(pdm.Snapshot(), unflushed);
}

// A check out and a copy from the vault flush the copy they stage before the database records it, and its
// folder once it is in place; a flush that fails leaves the PDM and the work folder as they were.
TEST_F(KORPdmVaultTest, CopiesOutOfTheVaultAreFlushedBeforeTheDatabaseRecordsThem) {
  const KORPdmObjectRef ref = Part("Copied.KORPart", "copied part");
  Ok(life.CheckIn(ref));
  const std::string databaseFile = session.Database().File();
  const std::string elsewhere = pdm.Path("elsewhere");
  fs::create_directories(elsewhere);
  HookGuard guard;
  struct Road {
    const char* name;
    std::function<KORPdmStatus()> run;
  };
  const Road roads[] = {
      {"check out", [&] { return life.CheckOut(ref); }},
      {"copy from the vault", [&] {
         std::string path;
         return life.CopyFromVault(ref, elsewhere, path);
       }},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    const std::string before = pdm.Snapshot();
    KORFileBatch::SetFaultHook([](KORFileBatchStep step, const std::string&) { return step == KORFileBatchStep::Flush ? EIO : 0; });
    EXPECT_FALSE(road.run().IsOk());
    KORFileBatch::SetFaultHook({});
    EXPECT_EQ(pdm.Snapshot(), before);
  }
  bool flushed = false;
  KORFileBatch::SetFaultHook([&](KORFileBatchStep step, const std::string&) {
    if (step == KORFileBatchStep::Flush) {
      flushed = true;
      EXPECT_EQ(StateOnDisk(databaseFile, ref), KORPdmState::CheckedIn) << "flushed after the commit";
    }
    return 0;
  });
  Ok(life.CheckOut(ref));
  EXPECT_TRUE(flushed);
  EXPECT_EQ(StateOnDisk(databaseFile, ref), KORPdmState::CheckedOut);
}
