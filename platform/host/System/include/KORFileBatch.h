// Files replaced together and durably: each new content goes to a temporary file beside its target, all of
// them are flushed, then all renamed over their targets, and each folder is flushed once. Saving many
// documents costs one flush per file and one per folder, and a failure before the renames leaves every
// target as it was. One file in a batch has the same guarantees.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The steps of a commit, in the order they run; the fault hook is asked before each.
enum class KORFileBatchStep { Create, Write, Flush, Rename, FlushFolder };

class KORFileBatch {
 public:
  // `content` replaces the file at `path` (a new file is made when none is there). A replaced file keeps its
  // permissions; a new one gets those of the process's mask.
  void Add(std::string path, std::string content);
  // The same with the content of the file at `from`: 0, or -1 (nothing added) when it cannot be read.
  int AddCopy(std::string path, const std::string& from);
  std::size_t Size() const { return _files.size(); }

  // Writes everything; 0 on success. On failure -1, with FailedPath() and Failure() telling which file and
  // why, and no temporary file left behind. A failure before the renames changes no target; a failed
  // rename leaves the targets renamed before it new and the others old, each whole.
  int Commit();
  const std::string& FailedPath() const { return _failedPath; }
  const std::string& Failure() const { return _failure; }

  // Flushes the folder itself, so that the names made or renamed in it last: 0, or -1 with errno set. The
  // fault hook is asked first, as for the folders of a commit.
  static int FlushFolder(const std::string& folder);

  // A seam for tests: asked before every step with its target (the folder for FlushFolder); an answer other
  // than 0 makes the step fail with that errno. Empty (the default) lets every step run.
  using FaultHook = std::function<int(KORFileBatchStep step, const std::string& path)>;
  static void SetFaultHook(FaultHook hook);

 private:
  struct File {
    std::string path;
    std::string content;
    std::string temporary;
  };
  int Fail(const std::string& path, const char* what, int cause);
  void RemoveTemporaries();

  std::vector<File> _files;
  std::string _failedPath;
  std::string _failure;
};
