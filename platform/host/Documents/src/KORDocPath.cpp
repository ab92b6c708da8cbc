// Path normal form for the document layer (POSIX; "\" accepted as a separator in names read from files).
#include "KORDocPath.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace KORDocPath {

std::string Normalize(const std::string& path) {
  if (path.empty()) return {};
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::error_code code;
  fs::path absolute = fs::absolute(fs::path(slashed), code);
  if (code) return fs::path(slashed).lexically_normal().string();
  fs::path canonical = fs::weakly_canonical(absolute, code);
  return (code ? absolute.lexically_normal() : canonical).string();
}

std::string RelativeTo(const std::string& target, const std::string& from) {
  const fs::path folder = fs::path(from).parent_path();
  fs::path relative = fs::path(target).lexically_relative(folder);
  if (relative.empty()) return target;
  return relative.string();
}

std::string Resolve(const std::string& written, const std::string& from) {
  std::string slashed = written;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  fs::path path(slashed);
  if (path.is_relative()) path = fs::path(from).parent_path() / path;
  return Normalize(path.string());
}

std::string FileName(const std::string& path) {
  std::string slashed = path;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return fs::path(slashed).filename().string();
}

}  // namespace KORDocPath
