// The host's path functions: POSIX paths joined with '/', split at '/' or '\', and path-list look-ups.
#pragma once

#include "KORUnicodeString.h"

// dir + '/' + name without doubling a separator that `dir` ends with ('/' or '\'). An empty `name` gives the
// folder with a trailing '/', so a file name can be appended directly; an empty `dir` gives `name`.
// 0 on success, -1 when both are empty.
int KORMakePath(const KORUnicodeString& dir, const KORUnicodeString& name, KORUnicodeString& out);
// Splits at the last '/' or '\': the folder (without that separator, "/" for the root, empty when there is
// none) and the file name. 0 on success, -1 for an empty path.
int KORSplitPath(const KORUnicodeString& path, KORUnicodeString& dir, KORUnicodeString& name);
// "name.ext" -> "name" and "ext" (the last '.', not a leading one); no '.' gives an empty extension.
void KORSplitExtension(const KORUnicodeString& fileName, KORUnicodeString& base, KORUnicodeString& extension);
// The absolute path with links and "." / ".." resolved; 0 on success, -1 when the path does not exist.
int KORGetRealPath(const KORUnicodeString& path, KORUnicodeString& out);
// KOR_TMP, else TMPDIR, else "/tmp"; without a trailing separator.
KORUnicodeString KORGetTempDirectory();
// The first existing file `fileName` (which may hold folders, e.g. "vantorel/x.txt") in the ':'-separated
// folders of the path-list variable; 0 when found, -1 otherwise (`out` unchanged).
int KORGetFilePathFromOfficialVariable(const char* variable, const KORUnicodeString& fileName,
                                       KORUnicodeString& out);
// File names compared as the host does where names ignore letter case: the last components, apart from case.
bool KORIsSameFileName(const KORUnicodeString& path1, const KORUnicodeString& path2);
