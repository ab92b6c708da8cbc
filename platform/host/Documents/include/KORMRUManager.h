// The recently-used list of the File menu: most recent first, each path once, a bounded length.
#pragma once

#include <string>
#include <vector>

class KORMRUManager {
 public:
  static KORMRUManager& GetMRUManager();
  void Add(const std::string& path);
  void Remove(const std::string& path);
  const std::vector<std::string>& GetList() const { return _paths; }
  void SetMaxLength(std::size_t length);
  void Clear() { _paths.clear(); }

 private:
  std::vector<std::string> _paths;
  std::size_t _maxLength = 10;
};
