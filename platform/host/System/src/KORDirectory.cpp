// The host's directory listing over opendir/readdir.
#include "KORDirectory.h"

#include <cstring>
#include <dirent.h>

// Wraps a directory stream in a handle that owns it: a move takes the stream and leaves the source
// null, and opening closes whatever the handle held before. The listing opens a folder, reads
// names until a read returns -1, and sorts them because readdir promises no order.
KORDirectory& KORDirectory::operator=(KORDirectory&& other) noexcept {
  if (this != &other) {
    Close();
    _dir = other._dir;
    other._dir = nullptr;
  }
  return *this;
}

void KORDirectory::Close() {
  if (_dir) closedir(static_cast<DIR*>(_dir));
  _dir = nullptr;
}

int KOROpenDirectory(const KORUnicodeString& path, KORDirectory& dir) {
  dir.Close();
  if (path.IsNull()) return -1;
  dir._dir = opendir(path.ToUTF8().c_str());
  return dir._dir ? 0 : -1;
}

// The end of the stream, a read error and a closed handle all give -1.
int KORReadDirectory(KORDirectory& dir, KORUnicodeString& name) {
  if (!dir._dir) return -1;
  while (const dirent* entry = readdir(static_cast<DIR*>(dir._dir))) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    name = KORUnicodeString(entry->d_name);
    return 0;
  }
  return -1;
}

int KORCloseDirectory(KORDirectory& dir) {
  if (!dir.IsOpen()) return -1;
  dir.Close();
  return 0;
}

// A folder that cannot be opened gives an empty list.
KORListValKORUnicodeString KORListDirectory(const KORUnicodeString& path) {
  KORListValKORUnicodeString names;
  KORDirectory dir;
  if (KOROpenDirectory(path, dir) != 0) return names;
  for (KORUnicodeString name; KORReadDirectory(dir, name) == 0;) names.Append(name);
  names.Sort();
  return names;
}
