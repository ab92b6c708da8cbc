// Outcome of an XML parse or write: success, or where and why it failed (file, line, column, message).
#pragma once

#include <string>

struct KORXMLError {
  std::string file;
  int line = 0;
  int column = 0;
  std::string message;

  // "file:line:column: message", the parts that are known.
  std::string ToString() const;
};

class [[nodiscard]] KORXMLStatus {
 public:
  static KORXMLStatus Ok() { return KORXMLStatus(); }
  static KORXMLStatus Failure(KORXMLError error);

  bool IsOk() const { return _ok; }
  explicit operator bool() const { return _ok; }
  const KORXMLError& Error() const { return _error; }

 private:
  KORXMLStatus() = default;
  bool _ok = true;
  KORXMLError _error;
};
