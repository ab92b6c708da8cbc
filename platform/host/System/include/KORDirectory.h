// The host's directory listing: open, read entry by entry, close (or let the handle close itself).
#pragma once

#include "KORListVal.h"
#include "KORUnicodeString.h"

class KORDirectory {
 public:
  KORDirectory() = default;
  ~KORDirectory() { Close(); }
  KORDirectory(KORDirectory&& other) noexcept : _dir(other._dir) { other._dir = nullptr; }
  KORDirectory& operator=(KORDirectory&& other) noexcept;
  KORDirectory(const KORDirectory&) = delete;
  KORDirectory& operator=(const KORDirectory&) = delete;

  bool IsOpen() const { return _dir != nullptr; }
  void Close();

 private:
  friend int KOROpenDirectory(const KORUnicodeString&, KORDirectory&);
  friend int KORReadDirectory(KORDirectory&, KORUnicodeString&);
  void* _dir = nullptr;  // DIR*, kept out of the header
};

// 0 when `path` is a folder that could be opened, -1 otherwise.
int KOROpenDirectory(const KORUnicodeString& path, KORDirectory& dir);
// The next entry's name ("." and ".." skipped; order is the file system's): 0, or -1 at the end.
int KORReadDirectory(KORDirectory& dir, KORUnicodeString& name);
int KORCloseDirectory(KORDirectory& dir);
// Every entry name of the folder, sorted; empty when it cannot be opened.
KORListValKORUnicodeString KORListDirectory(const KORUnicodeString& path);
