// Configuration values "scope\application\key" kept in the initialisation file "VNTREL32.INI".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KORPdmStatus.h"

// Sections are "[scope\application]" with the scopes "$User", "$Admin" and "$Local"; lines "key=value".
// Names compare ignoring case. Every write rewrites the file atomically, keeping comments and order.
class KORPdmConfig {
 public:
  static constexpr const char* FileName = "VNTREL32.INI";

  // The key of a user's own work folder, "$User\Directory Structure\WorkDirectory.<login>": ahead of the
  // machine's "$Local\Directory Structure\WorkDirectory" for that user's sessions.
  static std::string UserWorkDirectoryKey(std::string_view login) {
    return "$User\\Directory Structure\\WorkDirectory." + std::string(login);
  }

  // Whether the path is "scope\application\key" with a known scope, and which scope: "$User" values are each
  // user's own, "$Admin" and "$Local" values the installation's.
  static bool IsWellFormed(std::string_view path);
  static bool IsUserScope(std::string_view path);

  // Reads the file; a missing file is an empty configuration, a malformed line is skipped with a trace.
  static KORPdmStatus Load(const std::string& path, KORPdmConfig& out);

  const std::string& Path() const { return _path; }
  // Value of "scope\application\key"; nothing for a missing key or a malformed path.
  std::optional<std::string> GetValue(std::string_view path) const;
  // Writes and persists the value; a malformed path or a value with a line break is refused.
  KORPdmStatus SetValue(std::string_view path, std::string_view value);
  // Writes several values with one rewrite of the file.
  KORPdmStatus SetValues(const std::vector<std::pair<std::string, std::string>>& values);

 private:
  struct Line {
    std::string raw;      // kept as read for comments, blank and malformed lines
    std::string section;  // "scope\application" for keys and section headers
    std::string key;      // empty for anything but a key line
    std::string value;
    bool isSection = false;
  };
  KORPdmStatus Put(std::string_view path, std::string_view value);
  KORPdmStatus Save() const;
  std::string _path;
  std::vector<Line> _lines;
  bool _unreadable = false;  // the file is there but could not be read: never overwrite it
};
