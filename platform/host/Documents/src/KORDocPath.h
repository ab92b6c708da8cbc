// Path helpers of the document layer: one normal form so that look-ups by path agree.
#pragma once

#include <string>

namespace KORDocPath {
// Absolute, with "." and ".." folded and symbolic links of existing parts resolved; "" stays "".
std::string Normalize(const std::string& path);
// The path of `target` written relative to the folder of `from` when that is shorter to read back.
std::string RelativeTo(const std::string& target, const std::string& from);
// Resolves a path written in the file of `from` (in normal form): relative ones against its folder.
std::string Resolve(const std::string& written, const std::string& from);
std::string FileName(const std::string& path);
}  // namespace KORDocPath
