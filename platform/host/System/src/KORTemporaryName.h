// The name of a temporary file that will replace a target: beside it, so the rename stays on one file
// system, and short, so it fits in the folder whatever the length of the target's own name.
#pragma once

#include <string>

inline std::string KORFolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A mkstemp pattern.
inline std::string KORTemporaryPatternBeside(const std::string& target) { return KORFolderOf(target) + "/.korXXXXXX"; }
