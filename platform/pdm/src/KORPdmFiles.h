// File operations the PDM needs whole or not at all: atomic writes and copies, read-only marks.
#pragma once

#include <string>

#include "KORPdmStatus.h"

namespace KORPdmFiles {
// Writes the content to a temporary file beside the target and renames it over the target.
KORPdmStatus WriteAtomically(const std::string& path, const std::string& content);
// Copies through a temporary file beside the target, so a failed copy leaves the target as it was.
KORPdmStatus CopyAtomically(const std::string& from, const std::string& to);
// Removes or gives back the write permissions of the file.
KORPdmStatus SetReadOnly(const std::string& path, bool readOnly);
bool IsReadOnly(const std::string& path);
// Whether both files are there and hold the same bytes.
bool SameContent(const std::string& a, const std::string& b);
}  // namespace KORPdmFiles
