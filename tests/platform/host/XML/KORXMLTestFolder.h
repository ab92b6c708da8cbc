// A fresh temporary folder per test, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// Makes a uniquely named directory below the system's temporary path and deletes it on
// destruction, with helpers that write and read files in binary mode.
class KORXMLTestFolder {
 public:
  KORXMLTestFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korxml-XXXXXX").string();
    // mkdtemp fills in the X characters in place, so it needs the string's own writable buffer.
    _path = ::mkdtemp(pattern.data());
  }
  ~KORXMLTestFolder() {
    // With an error code the removal does not throw from the destructor on a file system error.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  std::string File(const std::string& name) const { return (_path / name).string(); }
  std::string Write(const std::string& name, const std::string& content) const {
    std::ofstream(File(name), std::ios::binary) << content;
    return File(name);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::filesystem::path& Path() const { return _path; }

 private:
  std::filesystem::path _path;
};
