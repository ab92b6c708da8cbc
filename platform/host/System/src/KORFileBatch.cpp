// Durable replacement of many files at once: the flushes that make a save durable are paid once per file and
// once per folder, and no target is touched before every new content is safely on disk.
#include "KORFileBatch.h"

#include "KORTemporaryName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// Replaces a set of files in stages. Add and AddCopy queue whole contents in memory; Commit writes
// and flushes them to temporaries in groups, then renames them over their targets, then flushes
// the folders. A failing step goes through Fail, which records path and reason and removes the
// temporaries not yet renamed. The process-wide hook returned here can make a chosen step fail.
KORFileBatch::FaultHook& Hook() {
  static KORFileBatch::FaultHook hook;
  return hook;
}

// A nonzero result is an errno value that the step reports instead of doing its work.
int Injected(KORFileBatchStep step, const std::string& path) { return Hook() ? Hook()(step, path) : 0; }

// The mask can be read only by setting it, so it is set to 0 and put straight back. A mask of 022
// gives 0644.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& content) {
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    // A write of 0 bytes sets no errno, and Commit reports errno, so one is supplied.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// Files held open at once while they are written and flushed: far below any descriptor limit.
constexpr std::size_t kOpenAtOnce = 256;

// The descriptors of one group, closed on every way out.
struct OpenFiles {
  std::vector<int> fds;
  ~OpenFiles() {
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  }
  // The slot becomes -1 first, so the destructor does not close the number again. The result
  // matters because close can report a late write error.
  int Close(std::size_t i) {
    const int fd = std::exchange(fds[i], -1);
    return ::close(fd);
  }
};

}  // namespace

void KORFileBatch::SetFaultHook(FaultHook hook) { Hook() = std::move(hook); }

void KORFileBatch::Add(std::string path, std::string content) {
  _files.push_back({std::move(path), std::move(content), {}});
}

// The source is read in full now, so later changes to it do not reach the batch. On failure
// nothing is queued and errno holds the cause.
int KORFileBatch::AddCopy(std::string path, const std::string& from) {
  const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::string content;
  char buffer[65536];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int cause = errno;
      ::close(fd);
      errno = cause;
      return -1;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  Add(std::move(path), std::move(content));
  return 0;
}

// `cause` is taken by value before the cleanup, whose calls may change errno. The constant -1 lets
// callers return the call directly.
int KORFileBatch::Fail(const std::string& path, const char* what, int cause) {
  _failedPath = path;
  _failure = std::string(what) + ": " + std::strerror(cause);
  RemoveTemporaries();
  return -1;
}

// Renamed files have an empty temporary name and are skipped, so targets already replaced keep
// their new content.
void KORFileBatch::RemoveTemporaries() {
  for (File& file : _files) {
    if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
    file.temporary.clear();
  }
}

int KORFileBatch::Commit() {
  _failedPath.clear();
  _failure.clear();
  const mode_t newMode = NewFileMode();
  // 600 files make three groups: 0 to 255, 256 to 511 and 512 to 599. `open` closes a group's
  // leftovers when its round ends.
  for (std::size_t first = 0; first < _files.size(); first += kOpenAtOnce) {
    const std::size_t end = std::min(_files.size(), first + kOpenAtOnce);
    OpenFiles open;
    // Written first, flushed after: the disk gets the whole group's data before the first wait.
    for (std::size_t i = first; i < end; ++i) {
      File& file = _files[i];
      struct stat existing {};
      const mode_t mode = ::stat(file.path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newMode;
      if (int cause = Injected(KORFileBatchStep::Create, file.path)) return Fail(file.path, "cannot create a temporary file", cause);
      std::string pattern = KORTemporaryPatternBeside(file.path);
      const int fd = ::mkstemp(pattern.data());
      if (fd < 0) return Fail(file.path, "cannot create a temporary file", errno);
      // Recorded as soon as the file exists, so that a failure further down finds it and removes
      // it.
      file.temporary = pattern;
      open.fds.push_back(fd);
      if (::fchmod(fd, mode) != 0) return Fail(file.path, "cannot write the file", errno);
      if (int cause = Injected(KORFileBatchStep::Write, file.path)) return Fail(file.path, "cannot write the file", cause);
      if (!WriteAll(fd, file.content)) return Fail(file.path, "cannot write the file", errno);
    }
    for (std::size_t i = first; i < end; ++i) {
      if (int cause = Injected(KORFileBatchStep::Flush, _files[i].path)) return Fail(_files[i].path, "cannot write the file", cause);
      // Descriptors are pushed once per file in order, so file 300 of the group starting at 256 is
      // in slot 44.
      if (::fsync(open.fds[i - first]) != 0) return Fail(_files[i].path, "cannot write the file", errno);
    }
    for (std::size_t i = first; i < end; ++i)
      if (open.Close(i - first) != 0) return Fail(_files[i].path, "cannot write the file", errno);
  }
  std::vector<std::string> folders;
  std::unordered_set<std::string> seen;
  // No rename starts until every group is written, flushed and closed.
  for (File& file : _files) {
    int cause = Injected(KORFileBatchStep::Rename, file.path);
    if (!cause && ::rename(file.temporary.c_str(), file.path.c_str()) != 0) cause = errno;
    if (cause) return Fail(file.path, "cannot write the file", cause);
    file.temporary.clear();
    // Each folder is kept once, however many files it holds, in order of first use.
    if (std::string folder = KORFolderOf(file.path); seen.insert(folder).second) folders.push_back(std::move(folder));
  }
  // The renames are durable only once their folders are on disk.
  for (const std::string& folder : folders)
    if (FlushFolder(folder) != 0) return Fail(folder, "cannot flush the folder", errno);
  return 0;
}

int KORFileBatch::FlushFolder(const std::string& folder) {
  int cause = Injected(KORFileBatchStep::FlushFolder, folder);
  if (!cause) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::fsync(fd) != 0) cause = errno;
    if (fd >= 0) ::close(fd);
  }
  // Set last, since close may change errno and Commit reads it for the message.
  errno = cause;
  return cause ? -1 : 0;
}
