// Replacing many files as one durable batch: at every step each target holds its old or its new content,
// whole; a failure before the renames changes none; no temporary stays; long names fit.
#include "KORFile.h"
#include "KORFileBatch.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Three targets in two folders: two that exist (old content) and one new.
class KORFileBatchTest : public testing::Test {
 protected:
  // Writes the two existing targets but only names the third, so b/three.txt is absent until a
  // commit renames it into place. Folder b is made here because a commit fails when a target's
  // folder is missing. The index makes each new content different, and the 5000 extra characters
  // make it far longer than the old one, so mixed or cut content is recognised.
  void SetUp() override {
    paths = {dir.Write("a/one.txt", "old one"), dir.Write("a/two.txt", "old two"), dir.File("b/three.txt")};
    std::filesystem::create_directories(dir.File("b"));
    for (std::size_t i = 0; i < paths.size(); ++i) fresh[paths[i]] = "new content " + std::to_string(i) + std::string(5000, 'x');
  }
  // The hook is static and the tests' lambdas capture their locals by reference, so a hook left
  // behind would reach into a finished test.
  void TearDown() override { KORFileBatch::SetFaultHook({}); }

  // Adds the targets in the order of paths, which the expected step order and the target indexes
  // of the interruptions depend on.
  KORFileBatch Batch() const {
    KORFileBatch batch;
    for (const auto& path : paths) batch.Add(path, fresh.at(path));
    return batch;
  }
  std::string Old(const std::string& path) const {
    if (path == paths[0]) return "old one";
    if (path == paths[1]) return "old two";
    return "<none>";
  }
  static std::string Content(const std::string& path) {
    return std::filesystem::exists(path) ? KORTestReadFile(path) : std::string("<none>");
  }
  // Every file of both folders, temporaries included.
  int Entries() const {
    // Before a commit the count is 2, and after a full one 3; a temporary left beside a target
    // would raise it.
    int count = 0;
    for (const char* folder : {"a", "b"})
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.File(folder))) ++count;
    return count;
  }

  KORTestFolder dir;
  // The first two exist beforehand and the third is new; Old relies on these positions.
  std::vector<std::string> paths;
  std::map<std::string, std::string> fresh;
};

TEST_F(KORFileBatchTest, AtEveryStepEachTargetIsWholeOldOrWholeNew) {
  std::vector<KORFileBatchStep> seen;
  // The hook is called ahead of each step, and returning 0 lets the step go on.
  KORFileBatch::SetFaultHook([&](KORFileBatchStep step, const std::string&) {
    seen.push_back(step);
    // What a crash at this very point would leave on disk.
    for (const auto& path : paths) {
      const std::string now = Content(path);
      EXPECT_TRUE(now == Old(path) || now == fresh.at(path)) << path << " holds a torn content before a step";
      // Renames start only after every file has been flushed, so up to then a crash must find the
      // old content everywhere. From the first rename on, old and new targets may stand side by
      // side, but each one whole.
      if (step != KORFileBatchStep::Rename && step != KORFileBatchStep::FlushFolder) {
        EXPECT_EQ(now, Old(path)) << "no target may change before every file is flushed";
      }
    }
    return 0;
  });
  KORFileBatch batch = Batch();
  ASSERT_EQ(batch.Commit(), 0) << batch.Failure();
  for (const auto& path : paths) EXPECT_EQ(Content(path), fresh.at(path));
  EXPECT_EQ(Entries(), 3) << "no temporary stays";
  // Each file created, written, flushed, renamed; each of the two folders flushed once, after the renames.
  const std::vector<KORFileBatchStep> expected{
      KORFileBatchStep::Create, KORFileBatchStep::Write, KORFileBatchStep::Create, KORFileBatchStep::Write,
      KORFileBatchStep::Create, KORFileBatchStep::Write, KORFileBatchStep::Flush, KORFileBatchStep::Flush,
      KORFileBatchStep::Flush, KORFileBatchStep::Rename, KORFileBatchStep::Rename, KORFileBatchStep::Rename,
      KORFileBatchStep::FlushFolder, KORFileBatchStep::FlushFolder};
  EXPECT_EQ(seen, expected);
}

// One failure to inject and its outcome. Renames run in the order the files were added, so the
// renamed targets are the first ones of the list.
struct Interruption {
  const char* label;
  KORFileBatchStep step;
  int target;     // which file's step fails (the folder's index for FlushFolder)
  int renamed;    // how many targets hold their new content afterwards
};

class KORFileBatchInterruption : public KORFileBatchTest, public testing::WithParamInterface<Interruption> {};

TEST_P(KORFileBatchInterruption, LeavesEachFileWholeAndNoTemporary) {
  const Interruption& cut = GetParam();
  // Counts only the calls for the step under test, starting from 0 with the first. For
  // RenameOfTheLast the target is 2: the renames numbered 0 and 1 pass, the third gets ENOSPC, and
  // two targets hold new content.
  int index = -1;
  KORFileBatch::SetFaultHook([&](KORFileBatchStep step, const std::string&) {
    if (step != cut.step) return 0;
    return ++index == cut.target ? ENOSPC : 0;
  });
  KORFileBatch batch = Batch();
  ASSERT_EQ(batch.Commit(), -1);
  // The error number returned by the hook has to reach the failure text, as a real full disk
  // would.
  EXPECT_NE(batch.Failure().find(std::strerror(ENOSPC)), std::string::npos) << batch.Failure();
  EXPECT_FALSE(batch.FailedPath().empty());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Content(paths[i]), i < cut.renamed ? fresh.at(paths[i]) : Old(paths[i])) << paths[i];
  // With two renames done the count is still 2, because those replaced existing files and
  // b/three.txt has not appeared. Only the third rename adds an entry.
  EXPECT_EQ(Entries(), cut.renamed == 3 ? 3 : 2) << "no temporary stays, and the new file exists only once renamed";
}

// In the last case the folder flush fails after all three renames, so Commit returns -1 although
// every target is already new. A failed commit is not undone.
INSTANTIATE_TEST_SUITE_P(
    Steps, KORFileBatchInterruption,
    testing::Values(Interruption{"CreateOfTheFirst", KORFileBatchStep::Create, 0, 0},
                    Interruption{"WriteOfTheLast", KORFileBatchStep::Write, 2, 0},
                    Interruption{"FlushOfTheFirst", KORFileBatchStep::Flush, 0, 0},
                    Interruption{"FlushOfTheLast", KORFileBatchStep::Flush, 2, 0},
                    Interruption{"RenameOfTheFirst", KORFileBatchStep::Rename, 0, 0},
                    Interruption{"RenameOfTheLast", KORFileBatchStep::Rename, 2, 2},
                    Interruption{"FlushOfAFolder", KORFileBatchStep::FlushFolder, 1, 3}),
    [](const testing::TestParamInfo<Interruption>& info) { return std::string(info.param.label); });

TEST_F(KORFileBatchTest, AMissingFolderFailsBeforeAnyTargetChanges) {
  KORFileBatch batch = Batch();
  // Added last, so the temporaries of the three good targets already exist when this one fails,
  // and the count of 2 below shows that they were removed.
  batch.Add(dir.File("no/such/file.txt"), "x");
  ASSERT_EQ(batch.Commit(), -1);
  EXPECT_EQ(batch.FailedPath(), dir.File("no/such/file.txt"));
  for (const auto& path : paths) EXPECT_EQ(Content(path), Old(path));
  EXPECT_EQ(Entries(), 2);
}

TEST_F(KORFileBatchTest, ReplacedFilesKeepTheirPermissions) {
  // The new content arrives in another file renamed over the target, so the commit has to carry
  // the old permissions over to it.
  std::filesystem::permissions(paths[0], std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  KORFileBatch batch = Batch();
  ASSERT_EQ(batch.Commit(), 0);
  EXPECT_EQ(std::filesystem::status(paths[0]).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The longest names the file system takes: a temporary named after the target would not fit beside it.
class KORLongFileNameTest : public testing::TestWithParam<std::size_t> {
 protected:
  KORTestFolder dir;
  // Takes 4 off for ".txt", so the parameter is the length of the whole name: 255 gives 251
  // letters and the extension.
  std::string Target() const { return dir.File(std::string(GetParam() - 4, 'n') + ".txt"); }
};

// Takes the same target through the batch, the atomic write and the copy. The first creates it and
// the other two replace it, each with a different text, so a step that did nothing would show.
TEST_P(KORLongFileNameTest, FilesOfTheLongestNamesAreReplacedAndCopied) {
  const std::string target = Target();
  KORFileBatch batch;
  batch.Add(target, "batch");
  ASSERT_EQ(batch.Commit(), 0) << batch.Failure();
  EXPECT_EQ(KORTestReadFile(target), "batch");
  ASSERT_EQ(KORWriteFileAtomically(KORUnicodeString::FromUTF8(target), "atomic"), 0);
  EXPECT_EQ(KORTestReadFile(target), "atomic");
  const std::string source = dir.Write("source.txt", "copied");
  ASSERT_EQ(KORFCopy(KORUnicodeString::FromUTF8(source), KORUnicodeString::FromUTF8(target), 1), 0);
  EXPECT_EQ(KORTestReadFile(target), "copied");
}

// 255 bytes is the usual limit for one name on Linux file systems; at the shorter lengths the name
// itself fits easily, but one with a suffix added may not.
INSTANTIATE_TEST_SUITE_P(Lengths, KORLongFileNameTest, testing::Values(245, 250, 255),
                         [](const auto& info) { return std::to_string(info.param) + "Bytes"; });

}  // namespace
