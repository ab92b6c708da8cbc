// The host's file functions: status, access tests, the KORFOpen family over a closing handle, copy, identity.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "KORString.h"
#include "KORUnicodeString.h"

struct KORFileStatus {
  std::int64_t size = 0;
  std::time_t modificationTime = 0;
  std::time_t accessTime = 0;
  std::time_t changeTime = 0;
  unsigned int mode = 0;  // permission and type bits as stat gives them
  bool isDirectory = false;
  bool isRegularFile = false;
};

// 0 and `status` filled on success, -1 when the path cannot be read. `followLinks` 1 describes what a
// symbolic link points to, 0 the link itself.
int KORFileStat(const KORUnicodeString& path, KORFileStatus& status, int followLinks = 1);

// Access modes, combinable as in access(2): 0 exists, 2 writable, 4 readable.
enum : int { KORFileExists = 0, KORFileWritable = 2, KORFileReadable = 4 };
// 0 when the path allows `mode`, -1 otherwise.
int KORFileAccess(const KORUnicodeString& path, int mode);

// 0 when both paths name the same file (same device and node), 1 when they name different existing files,
// -1 when either cannot be read.
int KORIdenticaleFile(const KORUnicodeString& path1, const KORUnicodeString& path2);

// An open file; closes itself when it goes out of scope.
class KORFile {
 public:
  KORFile() = default;
  ~KORFile() { Close(); }
  KORFile(KORFile&& other) noexcept : _f(other._f) { other._f = nullptr; }
  KORFile& operator=(KORFile&& other) noexcept;
  KORFile(const KORFile&) = delete;
  KORFile& operator=(const KORFile&) = delete;

  bool IsOpen() const { return _f != nullptr; }
  std::FILE* Get() const { return _f; }
  // 0 on success (or when nothing was open), -1 when the close reported an error.
  int Close();

 private:
  friend int KORFOpen(const KORUnicodeString&, const char*, KORFile&);
  std::FILE* _f = nullptr;
};

// Opens `path` (UTF-8) with open(2)'s `flags` (and `mode` for a file it creates) only when it names a regular
// file: a pipe, a device or a folder could block the open or a read for ever, or never end. The descriptor,
// blocking again; -1 with errno set (EINVAL for what is not a regular file, EISDIR for a folder).
int KOROpenRegularFile(const std::string& path, int flags, unsigned int mode = 0666);
// Reads the whole regular file at `path` (UTF-8) into `content` when it holds at most `limit` bytes. Its size is
// checked before anything is read, and reading stops at the limit, so neither a huge nor a growing file is
// taken into memory. 0, or -1 with `error` saying why ("is a folder, not a file", "is not a regular file",
// "is larger than N bytes", "cannot open the file: " and the system's reason).
int KORReadRegularFile(const std::string& path, std::size_t limit, std::string& content, std::string& error);

// Only regular files open (see KOROpenRegularFile). Modes as fopen's ("r", "w", "a", with "+" and "b"). Opening closes what `file` held. 0 or -1.
int KORFOpen(const KORUnicodeString& path, const char* mode, KORFile& file);
int KORFClose(KORFile& file);
// One line of at most size-1 bytes into `buffer`, without its "\n" or "\r\n"; a longer line continues on the
// next call. 0 on success, -1 at the end of the file, on a read error or a bad argument.
int KORFGets(KORFile& file, char* buffer, int size);
// One whole line, without its line end. 0 or -1 as above.
int KORFGets(KORFile& file, KORString& line);
// Writes the text as it is (no line end added). 0 or -1.
int KORFPuts(KORFile& file, const KORString& text);
// 1 while data remains to be read, 0 at the end, -1 for a file that is not open.
int KORFEof(KORFile& file);

// Copies `from` to `to` through a temporary file renamed into place, so `to` is never half-written.
// `overwrite` 0 refuses an existing target. 0 on success, -1 otherwise (the target is then unchanged).
int KORFCopy(const KORUnicodeString& from, const KORUnicodeString& to, int overwrite);

// Writes `bytes` to `path` atomically (temporary file in the same folder, then rename). 0 or -1.
int KORWriteFileAtomically(const KORUnicodeString& path, const std::string& bytes);
