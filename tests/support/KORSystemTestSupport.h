// Fixtures the host service tests share: a temporary folder removed afterwards and an environment variable
// restored afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

#include "KOREnvironment.h"

class ScopedTempDir {
 public:
  ScopedTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korsys.XXXXXX").string();
    _path = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~ScopedTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& Path() const { return _path; }
  std::string Sub(const std::string& relative) const { return _path + "/" + relative; }
  // Writes `text` to the relative path, making the folders on the way.
  std::string Write(const std::string& relative, const std::string& text) const {
    const std::string full = Sub(relative);
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream(full, std::ios::binary) << text;
    return full;
  }
  static std::string Read(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::string _path;
};

// Sets (or, with nullopt, unsets) a variable for the scope and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : _name(name) {
    if (const char* old = std::getenv(name)) _old = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (_old) {
      setenv(_name.c_str(), _old->c_str(), 1);
    } else {
      unsetenv(_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string _name;
  std::optional<std::string> _old;
};
