// Sets (or unsets) an environment variable for a scope and puts back what was there, so that no test leaves
// a variable behind for the next.
#pragma once

#include <optional>
#include <string>

class KORTestEnv {
 public:
  // A null value unsets the variable for the scope.
  KORTestEnv(std::string name, const char* value);
  KORTestEnv(std::string name, const std::optional<std::string>& value);
  ~KORTestEnv();
  KORTestEnv(const KORTestEnv&) = delete;
  KORTestEnv& operator=(const KORTestEnv&) = delete;

 private:
  void Put(const char* value) const;

  std::string _name;
  std::optional<std::string> _before;
};
