// The host's path functions over POSIX paths.
#include "KORPath.h"

#include <climits>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "KOREnvironment.h"

namespace {

// Joins, splits, resolves and searches for paths, taking both the slash and the backslash as
// separators but writing only the slash. Results go to out parameters with 0 or -1 as status. The
// search along an environment variable builds on KORMakePath.
bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

int LastSeparator(const KORUnicodeString& path) {
  return std::max(path.SearchLastChar(u'/'), path.SearchLastChar(u'\\'));
}

}  // namespace

// Exactly one separator joins the parts when the folder ends in at most one: "/a/" and "/b" give
// "/a/b". With a null folder the name is taken unchanged.
int KORMakePath(const KORUnicodeString& dir, const KORUnicodeString& name, KORUnicodeString& out) {
  if (dir.IsNull() && name.IsNull()) return -1;
  if (dir.IsNull()) {
    out = name;
    return 0;
  }
  KORUnicodeString joined = dir;
  if (!IsSeparator(dir.CharAt(dir.GetLength() - 1))) joined += KORUnicodeString(u"/");
  int skip = 0;
  while (skip < name.GetLength() && IsSeparator(name.CharAt(skip))) ++skip;
  out = joined + name.SubString(skip);
  return 0;
}

int KORSplitPath(const KORUnicodeString& path, KORUnicodeString& dir, KORUnicodeString& name) {
  if (path.IsNull()) return -1;
  const int at = LastSeparator(path);
  if (at < 0) {
    dir = KORUnicodeString();
    name = path;
    return 0;
  }
  // A separator at position 0 is the root and is kept: "/a" splits into "/" and "a", while
  // "/usr/lib" gives "/usr" and "lib".
  dir = at == 0 ? path.Left(1) : path.Left(at);
  name = path.SubString(at + 1);
  return 0;
}

void KORSplitExtension(const KORUnicodeString& fileName, KORUnicodeString& base, KORUnicodeString& extension) {
  const int dot = fileName.SearchLastChar(u'.');
  // The dot must stand at least two places after the last separator. "a/b.txt" has them at 3 and 1
  // and splits; "a/.profile" has its dot at 2 and does not, nor does "x.d/file".
  if (dot <= 0 || dot < LastSeparator(fileName) + 2) {  // no dot, or a leading one as in ".profile"
    base = fileName;
    extension = KORUnicodeString();
    return;
  }
  base = fileName.Left(dot);
  extension = fileName.SubString(dot + 1);
}

int KORGetRealPath(const KORUnicodeString& path, KORUnicodeString& out) {
  if (path.IsNull()) return -1;
  // Given a null buffer, realpath allocates the result with malloc, so it must be released with
  // free. It fails for a path that does not exist.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.ToUTF8().c_str(), nullptr), &std::free);
  if (!resolved) return -1;
  out = KORUnicodeString(resolved.get());
  return 0;
}

KORUnicodeString KORGetTempDirectory() {
  // KOR_TMP wins over TMPDIR; an empty value counts as unset.
  for (const char* variable : {"KOR_TMP", "TMPDIR"}) {
    const char* value = KORGetEnv(variable);
    if (value && *value) {
      KORUnicodeString dir(value);
      while (dir.GetLength() > 1 && IsSeparator(dir.CharAt(dir.GetLength() - 1))) dir = dir.Left(dir.GetLength() - 1);
      return dir;
    }
  }
  return KORUnicodeString("/tmp");
}

// The first folder that holds the file wins, in the variable's order. `out` is left alone when
// none does.
int KORGetFilePathFromOfficialVariable(const char* variable, const KORUnicodeString& fileName,
                                       KORUnicodeString& out) {
  if (fileName.IsNull()) return -1;
  for (const KORUnicodeString& folder : KORGetEnvPathList(variable)) {
    KORUnicodeString candidate;
    if (KORMakePath(folder, fileName, candidate) != 0) continue;
    if (access(candidate.ToUTF8().c_str(), F_OK) == 0) {
      out = candidate;
      return 0;
    }
  }
  return -1;
}

// Only the last path components are compared, so files in different folders can match.
bool KORIsSameFileName(const KORUnicodeString& path1, const KORUnicodeString& path2) {
  KORUnicodeString dir1, name1, dir2, name2;
  KORSplitPath(path1, dir1, name1);
  KORSplitPath(path2, dir2, name2);
  return name1.EqualsIgnoringCase(name2);
}
