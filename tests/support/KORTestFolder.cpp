/*
 * The constructor has mkdtemp make a uniquely named folder and keeps its path, which File and
 * Write build on and the destructor removes.
 */
#include "KORTestFolder.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include <unistd.h>

#include "KORTestFiles.h"

KORTestFolder::KORTestFolder(const std::string& prefix) {
  // mkdtemp replaces the six X's in place, so this must be a writable string; afterwards it holds
  // the real name.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // A test cannot go on without its folder: the exception fails it, naming the folder and the reason.
  if (!::mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make the temporary folder " + pattern + ": " + std::strerror(errno));
  _path = pattern;
}

KORTestFolder::~KORTestFolder() {
  // With an error_code, a failed removal cannot throw out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

std::string KORTestFolder::File(const std::string& relative) const {
  return (std::filesystem::path(_path) / relative).string();
}

std::string KORTestFolder::Write(const std::string& relative, const std::string& text) const {
  const std::string full = File(relative);
  std::filesystem::create_directories(std::filesystem::path(full).parent_path());
  KORTestWriteFile(full, text);
  return full;
}
