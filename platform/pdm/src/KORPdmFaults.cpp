// Fault injection for tests.
#include "KORPdmFaults.h"

// Lets tests make chosen operations fail. The arming methods store a fault per operation name or a
// countdown over calls, and code under test passes through Enter, which counts the call once
// anything was armed and then answers Ok, returns a failing status or throws. A fault with a
// status is returned; one without is thrown. ClearAll disarms but keeps the counts that Calls
// reports.
void KORPdmFaults::FailWithStatus(const std::string& operation, int16_t status, std::string message) {
  _faults[operation] = Fault{status, std::move(message)};
  _recording = true;
}

void KORPdmFaults::FailWithError(const std::string& operation, std::string message) {
  _faults[operation] = Fault{std::nullopt, std::move(message)};
  _recording = true;
}

void KORPdmFaults::Clear(const std::string& operation) { _faults.erase(operation); }

void KORPdmFaults::FailCallNumber(int n, std::optional<int16_t> status) {
  _countdown = n > 0 ? n : 0;
  _countdownStatus = status;
  _recording = true;
}

void KORPdmFaults::ClearAll() {
  _faults.clear();
  _dead = false;
  _countdown = 0;
}

int KORPdmFaults::Calls(std::string_view operation) const {
  auto found = _calls.find(operation);
  return found == _calls.end() ? 0 : found->second;
}

KORPdmStatus KORPdmFaults::Enter(std::string_view operation) const {
  if (_recording) {
    auto counted = _calls.find(operation);
    if (counted == _calls.end()) counted = _calls.emplace(std::string(operation), 0).first;
    ++counted->second;
    _entered.emplace_back(operation);
  }
  // The countdown runs over calls of whatever name and wins over the other faults. Armed with 2,
  // the first call lowers it to 1 and goes on below, the second reaches 0 and fails; at 0 it stays
  // disarmed.
  if (_countdown > 0 && --_countdown == 0) {
    if (!_countdownStatus) throw KORPdmError(std::string(operation) + ": injected failure of the numbered call");
    return KORPdmStatus::Fail(*_countdownStatus, std::string(operation) + ": injected failure of the numbered call");
  }
  if (_dead) throw KORPdmError("the PDM client is no longer running (" + std::string(operation) + ")");
  if (_faults.empty()) return KORPdmStatus::Ok();
  auto found = _faults.find(operation);
  if (found == _faults.end()) return KORPdmStatus::Ok();
  if (!found->second.status) throw KORPdmError(std::string(operation) + ": " + found->second.message);
  return KORPdmStatus::Fail(*found->second.status, std::string(operation) + ": " + found->second.message);
}
