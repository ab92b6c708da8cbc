// KORIDocId: how a document environment names a document (environment, type, identifier such as a path).
#pragma once

#include <string>

class KORIDocId {
 public:
  KORIDocId() = default;
  KORIDocId(std::string environment, std::string type, std::string identifier)
      : _environment(std::move(environment)), _type(std::move(type)), _identifier(std::move(identifier)) {}

  const std::string& GetEnvironment() const { return _environment; }
  const std::string& GetType() const { return _type; }
  const std::string& GetIdentifier() const { return _identifier; }
  bool IsEmpty() const { return _identifier.empty(); }

  friend bool operator==(const KORIDocId&, const KORIDocId&) = default;

 private:
  std::string _environment;
  std::string _type;
  std::string _identifier;
};
