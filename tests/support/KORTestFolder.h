// A new folder under the system's temporary folder for one test, removed with everything in it (read-only
// vault copies included) when the object goes. A folder that cannot be made stops the test with the reason,
// instead of letting it write next to whatever an empty path names.
#pragma once

#include <filesystem>
#include <string>

class KORTestFolder {
 public:
  // `prefix` starts the folder's name, so a left-over folder tells which suite made it.
  explicit KORTestFolder(const std::string& prefix = "kortest");
  ~KORTestFolder();
  KORTestFolder(const KORTestFolder&) = delete;
  KORTestFolder& operator=(const KORTestFolder&) = delete;

  const std::string& Path() const { return _path; }
  // The full path of `relative` inside the folder.
  std::string File(const std::string& relative) const;
  // Writes `text` to `relative`, making the folders on the way, and answers its full path.
  std::string Write(const std::string& relative, const std::string& text) const;

 private:
  std::string _path;
};
