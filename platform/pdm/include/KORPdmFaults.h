// Fault injection for tests: a named operation answers a given status or throws, or the whole client dies.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KORPdmStatus.h"

// One per client instance, shared by its sessions; every public operation enters it by name first. The calls
// are recorded (counted by name, and listed in order) only from the first ResetCalls or armed fault on, so that
// a client no test watches keeps nothing per call however long its session runs.
class KORPdmFaults {
 public:
  // The operation answers this status (changing nothing) until cleared.
  void FailWithStatus(const std::string& operation, int16_t status, std::string message = "injected failure");
  // The operation throws KORPdmError with this message until cleared.
  void FailWithError(const std::string& operation, std::string message);
  // The n-th call entered from now on (1 the next one), whatever its operation, fails once: with that status,
  // or by throwing when none is given. Walks every call of a scenario, failing each in turn.
  void FailCallNumber(int n, std::optional<int16_t> status = std::nullopt);
  // Every operation entered while recording, in order (ResetCalls empties it too).
  const std::vector<std::string>& Entered() const { return _entered; }
  void Clear(const std::string& operation);
  void ClearAll();
  // Every later call throws, as when the client process has gone.
  void Die() { _dead = true; }
  bool IsDead() const { return _dead; }

  // Throws for a dead client or an error fault; answers the injected status, or Ok.
  KORPdmStatus Enter(std::string_view operation) const;
  // How often the operation was entered while recording, so that tests can tell what reached the client.
  int Calls(std::string_view operation) const;
  // Empties the record and keeps recording from now on.
  void ResetCalls() {
    _calls.clear();
    _entered.clear();
    _recording = true;
  }
  bool IsRecording() const { return _recording; }

 private:
  struct Fault {
    std::optional<int16_t> status;
    std::string message;
  };
  std::map<std::string, Fault, std::less<>> _faults;
  bool _dead = false;
  bool _recording = false;
  mutable std::map<std::string, int, std::less<>> _calls;
  mutable std::vector<std::string> _entered;
  mutable int _countdown = 0;  // calls left before the numbered one; 0 when none is armed
  std::optional<int16_t> _countdownStatus;
};
