// Atomic file writes and copies, and read-only marks.
#include "KORPdmFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string TemporaryBeside(const std::string& path) {
  static unsigned counter = 0;
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

namespace KORPdmFiles {

KORPdmStatus WriteAtomically(const std::string& path, const std::string& content) {
  std::string temporary = TemporaryBeside(path);
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << content;
    file.flush();
    if (!file) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return KORPdmStatus::Failure("cannot write " + path);
    }
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    return KORPdmStatus::Failure("cannot replace " + path);
  }
  return KORPdmStatus::Ok();
}

KORPdmStatus CopyAtomically(const std::string& from, const std::string& to) {
  std::error_code error;
  if (!fs::is_regular_file(from, error))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "the file " + from + " does not exist");
  std::string temporary = TemporaryBeside(to);
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) {
    // The copy is the caller's to mark; it starts writable whatever the source was.
    fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
  }
  if (!error) fs::rename(temporary, to, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return KORPdmStatus::Failure("cannot copy " + from + " to " + to + ": " + error.message());
  }
  return KORPdmStatus::Ok();
}

KORPdmStatus SetReadOnly(const std::string& path, bool readOnly) {
  std::error_code error;
  const fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  if (readOnly) {
    fs::permissions(path, write, fs::perm_options::remove, error);
  } else {
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, error);
  }
  if (error) return KORPdmStatus::Failure("cannot change the permissions of " + path);
  return KORPdmStatus::Ok();
}

bool IsReadOnly(const std::string& path) {
  std::error_code error;
  auto status = fs::status(path, error);
  if (error) return false;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool SameContent(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto size = fs::file_size(a, error);
  if (error || size != fs::file_size(b, error) || error) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  return first && second &&
         std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

}  // namespace KORPdmFiles
