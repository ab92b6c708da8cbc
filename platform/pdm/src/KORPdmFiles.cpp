// Atomic file writes and copies, durable copies into the vault, absolute paths and read-only marks.
#include "KORPdmFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "KORFileBatch.h"

namespace fs = std::filesystem;

namespace {

// The temporary name lies in the target's own folder, so the later rename stays within one file
// system. The process id keeps programs apart and the counter keeps calls apart: for "a.txt" in
// process 42 the first name is "a.txt.tmp42_1".
std::string TemporaryBeside(const std::string& path) {
  static unsigned counter = 0;
  return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

}  // namespace

namespace KORPdmFiles {

std::string Absolute(const std::string& path) {
  if (path.empty()) return path;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) return path;
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  // If the current folder cannot be resolved, the path goes back as it was given, so a relative
  // result is possible.
  if (error) return path;
  absolute = absolute.lexically_normal();
  // Normalising keeps a trailing slash, which would give one folder two spellings: "/a/b/../c/"
  // becomes "/a/c/" and here "/a/c". The root has no parent to fall back to and stays as it is.
  if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path())
    absolute = absolute.parent_path();
  return absolute.string();
}

KORPdmStatus WriteAtomically(const std::string& path, const std::string& content) {
  std::string temporary = TemporaryBeside(path);
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file << content;
    // Buffered content may fail only when it is written out, so the flush comes before the stream
    // is tested. The enclosing block then closes the file before its mode is changed and it is
    // renamed.
    file.flush();
    if (!file) {
      std::error_code ignored;
      fs::remove(temporary, ignored);
      return KORPdmStatus::Failure("cannot write " + path);
    }
  }
  std::error_code error;
  // The new file keeps the mode of the one it replaces: an owner-only file never comes back readable by all.
  std::error_code notThere;
  const fs::file_status replaced = fs::status(path, notThere);
  if (!notThere && fs::exists(replaced)) fs::permissions(temporary, replaced.permissions(), error);
  if (error) {
    fs::remove(temporary, error);
    return KORPdmStatus::Failure("cannot keep the mode of " + path);
  }
  fs::rename(temporary, path, error);
  if (error) {
    fs::remove(temporary, error);
    return KORPdmStatus::Failure("cannot replace " + path);
  }
  return KORPdmStatus::Ok();
}

KORPdmStatus CopyDurably(const std::vector<std::pair<std::string, std::string>>& copies,
                         const std::vector<std::string>& madeIn) {
  KORFileBatch batch;
  // The pairs are (source, target), while AddCopy takes the target first.
  for (const auto& [from, to] : copies)
    if (batch.AddCopy(to, from) != 0) return KORPdmStatus::Failure("cannot read " + from + ": " + std::strerror(errno));
  if (batch.Commit() != 0) return KORPdmStatus::Failure("cannot write " + batch.FailedPath() + ": " + batch.Failure());
  // These folders are flushed only after the commit, so a failure here is reported although the
  // targets are already in place.
  for (const std::string& folder : madeIn)
    if (auto status = FlushFolder(folder); !status) return status;
  return KORPdmStatus::Ok();
}

KORPdmStatus FlushFolder(const std::string& folder) {
  if (KORFileBatch::FlushFolder(folder) != 0)
    return KORPdmStatus::Failure("cannot flush the folder " + folder + ": " + std::strerror(errno));
  return KORPdmStatus::Ok();
}

KORPdmStatus SetReadOnly(const std::string& path, bool readOnly) {
  std::error_code error;
  // Marking takes the write bit from owner, group and others, but unmarking gives it back to the
  // owner alone: 0664 becomes 0444 and then 0644. IsReadOnly therefore looks at the owner's bit
  // only.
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
  // A file whose status cannot be read, a missing one included, counts as not read-only.
  if (error) return false;
  return (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

bool SameContent(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto size = fs::file_size(a, error);
  // Comparing sizes first spares reading files that cannot be equal, and the error is tested after
  // each size because a missing file sets it.
  if (error || size != fs::file_size(b, error) || error) return false;
  std::ifstream first(a, std::ios::binary), second(b, std::ios::binary);
  return first && second &&
         std::equal(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(second), std::istreambuf_iterator<char>());
}

}  // namespace KORPdmFiles
