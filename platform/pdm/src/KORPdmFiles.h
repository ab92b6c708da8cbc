// File operations the PDM needs whole or not at all: atomic writes and copies, durable copies into the
// vault, the absolute paths it stores, read-only marks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "KORPdmStatus.h"

namespace KORPdmFiles {
// The path as the PDM stores it: absolute and normalised, so that every program, started in any folder,
// finds the same file. Empty stays empty; a path with a drive letter is taken as absolute already.
std::string Absolute(const std::string& path);
// Writes the content to a temporary file beside the target and renames it over the target, whose mode it
// keeps.
KORPdmStatus WriteAtomically(const std::string& path, const std::string& content);
// Copies each (source, target) durably through the host's file batch: every target written beside, flushed,
// renamed into place and its folder flushed, then each of `madeIn` flushed (the folders the targets' new
// folders were made in), so that what a later database change records is on disk first. A failure before
// the renames leaves every target as it was.
KORPdmStatus CopyDurably(const std::vector<std::pair<std::string, std::string>>& copies,
                         const std::vector<std::string>& madeIn = {});
// The folder flushed, so that the names made or renamed in it last.
KORPdmStatus FlushFolder(const std::string& folder);
// Removes or gives back the write permissions of the file.
KORPdmStatus SetReadOnly(const std::string& path, bool readOnly);
bool IsReadOnly(const std::string& path);
// Whether both files are there and hold the same bytes.
bool SameContent(const std::string& a, const std::string& b);
}  // namespace KORPdmFiles
