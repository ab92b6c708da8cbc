// Fault injection for tests: a named operation answers a given status or throws, or the whole client dies.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "KORPdmStatus.h"

// One per client instance, shared by its sessions; every public operation enters it by name first.
class KORPdmFaults {
 public:
  // The operation answers this status (changing nothing) until cleared.
  void FailWithStatus(const std::string& operation, int16_t status, std::string message = "injected failure");
  // The operation throws KORPdmError with this message until cleared.
  void FailWithError(const std::string& operation, std::string message);
  void Clear(const std::string& operation);
  void ClearAll();
  // Every later call throws, as when the client process has gone.
  void Die() { _dead = true; }
  bool IsDead() const { return _dead; }

  // Throws for a dead client or an error fault; answers the injected status, or Ok.
  KORPdmStatus Enter(std::string_view operation) const;
  // How often the operation was entered, so that tests can tell what reached the client.
  int Calls(std::string_view operation) const;
  void ResetCalls() { _calls.clear(); }

 private:
  struct Fault {
    std::optional<int16_t> status;
    std::string message;
  };
  std::map<std::string, Fault, std::less<>> _faults;
  bool _dead = false;
  mutable std::map<std::string, int, std::less<>> _calls;
};
