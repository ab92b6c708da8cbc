// The host's file functions over POSIX calls; copies and atomic writes go through a renamed temporary.
#include "KORFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "KORPath.h"
#include "KORTemporaryName.h"

namespace {

// Reads, copies and replaces files through plain status codes, mostly 0 for success and -1 for
// failure. Reading goes through KOROpenRegularFile, which turns away folders, pipes and devices
// before any data moves. Copies and atomic writes share WriteThroughTemporary, so a reader of the
// target meets the old content or the new, not a half-written file. Descriptor closes raw
// descriptors on early returns, while KORFile owns a stdio stream.
std::string Native(const KORUnicodeString& path) { return path.ToUTF8(); }

// Closes a descriptor on every path out.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

// write may take fewer bytes than asked, so the loop moves on by what was taken. An interrupted
// call is repeated; a return of 0 counts as failure, or the loop could spin for good.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// mkstemp fills in the pattern in place, so tempPath ends up as the real name the caller must
// rename or unlink. It creates the file with mode 0600, hence the fchmod, which the umask does not
// affect.
int MakeTemporaryBeside(const std::string& target, std::string& tempPath, mode_t mode) {
  tempPath = KORTemporaryPatternBeside(target);
  const int fd = mkstemp(tempPath.data());
  if (fd >= 0) fchmod(fd, mode);
  return fd;
}

// Writes what `fill` produces into a temporary and renames it over `target`; removes it on any failure.
template <class Fill>
int WriteThroughTemporary(const std::string& target, mode_t mode, bool overwrite, Fill fill) {
  // An early way out that spares the copying; the link call below is what decides when two writers
  // race.
  if (!overwrite && access(target.c_str(), F_OK) == 0) return -1;
  std::string temp;
  Descriptor out{MakeTemporaryBeside(target, temp, mode)};
  if (out.fd < 0) return -1;
  // The data must be on disk before the name changes, or a crash could leave the target name
  // pointing at missing content.
  bool ok = fill(out.fd) && fsync(out.fd) == 0;
  ok = close(out.fd) == 0 && ok;
  // Marks the descriptor as closed. Otherwise the destructor would close the same number again,
  // which may by then belong to another file.
  out.fd = -1;
  if (ok && !overwrite) {
    // link fails when the target appeared meanwhile, so an existing file is never replaced.
    ok = link(temp.c_str(), target.c_str()) == 0;
    unlink(temp.c_str());
    return ok ? 0 : -1;
  }
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok ? 0 : -1;
}

}  // namespace

// With followLinks 0 a symbolic link is described itself instead of its target. On failure
// `status` is left as it was.
int KORFileStat(const KORUnicodeString& path, KORFileStatus& status, int followLinks) {
  if (path.IsNull()) return -1;
  struct stat st {};
  const std::string native = Native(path);
  if ((followLinks ? stat(native.c_str(), &st) : lstat(native.c_str(), &st)) != 0) return -1;
  status.size = static_cast<std::int64_t>(st.st_size);
  status.modificationTime = st.st_mtime;
  status.accessTime = st.st_atime;
  status.changeTime = st.st_ctime;
  status.mode = static_cast<unsigned int>(st.st_mode);
  status.isDirectory = S_ISDIR(st.st_mode);
  status.isRegularFile = S_ISREG(st.st_mode);
  return 0;
}

// Mode 0 asks only whether the path exists; bits other than the two known ones are refused.
int KORFileAccess(const KORUnicodeString& path, int mode) {
  if (path.IsNull() || (mode & ~(KORFileWritable | KORFileReadable)) != 0) return -1;
  int native = F_OK;
  if (mode & KORFileWritable) native |= W_OK;
  if (mode & KORFileReadable) native |= R_OK;
  return access(Native(path).c_str(), native) == 0 ? 0 : -1;
}

// Returns 0 for the same file, 1 for different files and -1 when either cannot be examined. Device
// and inode are compared after following links, so a link and its target count as the same.
int KORIdenticaleFile(const KORUnicodeString& path1, const KORUnicodeString& path2) {
  struct stat a {};
  struct stat b {};
  if (path1.IsNull() || path2.IsNull() || stat(Native(path1).c_str(), &a) != 0 || stat(Native(path2).c_str(), &b) != 0) {
    return -1;
  }
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino ? 0 : 1;
}

KORFile& KORFile::operator=(KORFile&& other) noexcept {
  if (this != &other) {
    Close();
    _f = other._f;
    other._f = nullptr;
  }
  return *this;
}

// Closing an already closed file succeeds, so move assignment and KORFOpen can call this without
// asking. fclose flushes the buffer, so -1 can mean that earlier writes did not reach the file.
// The stream is gone even then.
int KORFile::Close() {
  if (!_f) return 0;
  const int rc = std::fclose(_f);
  _f = nullptr;
  return rc == 0 ? 0 : -1;
}

// The caller owns the returned descriptor. On -1, errno tells the cause, which KORReadRegularFile
// turns into its message.
int KOROpenRegularFile(const std::string& path, int flags, unsigned int mode) {
  // O_NONBLOCK keeps the open of a pipe from waiting for its other end; it is cleared once the file is known
  // to be regular.
  const int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    // `st` starts zeroed, so a mode of 0 means that fstat itself failed and errno holds the
    // reason. The cause is saved because close may overwrite errno.
    const int cause = S_ISDIR(st.st_mode) ? EISDIR : (st.st_mode != 0 ? EINVAL : errno);
    close(fd);
    errno = cause;
    return -1;
  }
  const int status = fcntl(fd, F_GETFL);
  if (status < 0 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    const int cause = errno;
    close(fd);
    errno = cause;
    return -1;
  }
  return fd;
}

// `content` is assigned only on success, `error` only on failure.
int KORReadRegularFile(const std::string& path, std::size_t limit, std::string& content, std::string& error) {
  Descriptor in{KOROpenRegularFile(path, O_RDONLY)};
  if (in.fd < 0) {
    if (errno == EISDIR) error = "is a folder, not a file";
    else if (errno == EINVAL) error = "is not a regular file";
    else error = std::string("cannot open the file: ") + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(in.fd, &st) != 0) {
    error = std::string("cannot read the file: ") + std::strerror(errno);
    return -1;
  }
  const auto tooLarge = [&] {
    error = "is larger than " + std::to_string(limit) + " bytes";
    return -1;
  };
  if (static_cast<std::uintmax_t>(st.st_size) > limit) return tooLarge();
  // One read into the buffer the caller keeps; one byte more than the size tells a file that grew meanwhile.
  std::string buffer(static_cast<std::size_t>(st.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    // A full buffer means the file is longer than its reported size. With limit 10 and size 4 the
    // buffer starts at 5 bytes and grows to 11, never past limit + 1; once those 11 are full, the
    // file is too large.
    if (filled == buffer.size()) {
      if (buffer.size() > limit) return tooLarge();
      buffer.resize(std::min(limit + 1, buffer.size() + 65536));
    }
    const ssize_t got = read(in.fd, buffer.data() + filled, buffer.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::string("cannot read the file: ") + std::strerror(errno);
      return -1;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  if (filled > limit) return tooLarge();
  buffer.resize(filled);
  content = std::move(buffer);
  return 0;
}

// The mode string is translated into open flags so that the regular-file check comes before stdio
// sees the descriptor. After a successful fdopen the stream owns it.
int KORFOpen(const KORUnicodeString& path, const char* mode, KORFile& file) {
  file.Close();
  if (path.IsNull() || !mode || !*mode) return -1;
  const bool update = std::strchr(mode, '+') != nullptr;
  int flags = 0;
  switch (mode[0]) {
    case 'r': flags = update ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: return -1;
  }
  const int fd = KOROpenRegularFile(Native(path), flags);
  if (fd < 0) return -1;
  file._f = fdopen(fd, mode);
  // A failed fdopen does not take the descriptor over, so it is closed here.
  if (!file._f) close(fd);
  return file._f ? 0 : -1;
}

int KORFClose(KORFile& file) { return file.IsOpen() ? file.Close() : -1; }

// A line longer than size - 1 characters arrives in pieces over several calls. Below size 2 there
// is no room for a character and its terminator.
int KORFGets(KORFile& file, char* buffer, int size) {
  if (!file.IsOpen() || !buffer || size < 2) return -1;
  if (!std::fgets(buffer, size, file.Get())) return -1;
  std::size_t n = std::strlen(buffer);
  // The newline goes first, which uncovers the carriage return of a "\r\n" ending: "ab\r\n"
  // becomes "ab".
  if (n > 0 && buffer[n - 1] == '\n') buffer[--n] = '\0';
  if (n > 0 && buffer[n - 1] == '\r') buffer[--n] = '\0';
  return 0;
}

int KORFGets(KORFile& file, KORString& line) {
  if (!file.IsOpen()) return -1;
  std::string text;
  int c;
  while ((c = std::fgetc(file.Get())) != EOF && c != '\n') text += static_cast<char>(c);
  // A last line without a newline still counts as a line; -1 means that nothing was left or that
  // reading failed.
  if (c == EOF && (text.empty() || std::ferror(file.Get()))) return -1;
  if (!text.empty() && text.back() == '\r') text.pop_back();
  line = KORString(std::move(text));
  return 0;
}

// Adds no newline; a null text writes nothing and succeeds.
int KORFPuts(KORFile& file, const KORString& text) {
  if (!file.IsOpen()) return -1;
  if (text.IsNull()) return 0;
  return std::fputs(text.ConvertToChar(), file.Get()) >= 0 ? 0 : -1;
}

// Returns 0 at the end and 1 when more follows. stdio notices the end only by reading, so one
// character is read and pushed back.
int KORFEof(KORFile& file) {
  if (!file.IsOpen()) return -1;
  const int c = std::fgetc(file.Get());
  if (c == EOF) return 0;
  std::ungetc(c, file.Get());
  return 1;
}

int KORFCopy(const KORUnicodeString& from, const KORUnicodeString& to, int overwrite) {
  if (from.IsNull() || to.IsNull()) return -1;
  if (KORIdenticaleFile(from, to) == 0) return -1;  // copying a file onto itself would empty it
  Descriptor in{KOROpenRegularFile(Native(from), O_RDONLY)};
  struct stat st {};
  // The mask in the next call strips the file type bits, so the copy gets the source's permissions
  // only.
  if (in.fd < 0 || fstat(in.fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return WriteThroughTemporary(Native(to), st.st_mode & 07777, overwrite != 0, [&](int outFd) {
    char chunk[65536];
    for (;;) {
      const ssize_t n = read(in.fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!WriteAll(outFd, chunk, static_cast<std::size_t>(n))) return false;
    }
  });
}

int KORWriteFileAtomically(const KORUnicodeString& path, const std::string& bytes) {
  if (path.IsNull()) return -1;
  // A file replaced keeps its permissions; a new one gets the usual 0644.
  struct stat st {};
  const mode_t mode = stat(Native(path).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
  return WriteThroughTemporary(Native(path), mode, true,
                               [&](int fd) { return WriteAll(fd, bytes.data(), bytes.size()); });
}
