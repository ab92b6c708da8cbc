// Path normal form for the document layer (POSIX; "\" accepted as a separator in names read from files).
#include "KORDocPath.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <sys/stat.h>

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
  // A plain file name in the folder of a path in normal form joins lexically: the folder is resolved
  // already, only the name itself may still be a link.
  if (!slashed.empty() && slashed != "." && slashed != ".." && slashed.find('/') == std::string::npos &&
      !from.empty() && from.front() == '/') {
    std::string joined = fs::path(from).parent_path().string();
    if (joined.back() != '/') joined.push_back('/');
    joined += slashed;
    struct stat status {};
    if (::lstat(joined.c_str(), &status) != 0 ? errno == ENOENT : !S_ISLNK(status.st_mode)) return joined;
  }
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
