// Outcome of a PDM operation: the PDM's signed 16-bit status with a readable reason, and the one error type.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace KORPdmStatusCode {
inline constexpr int16_t Success = 0;
inline constexpr int16_t Failure = 1;
inline constexpr int16_t NotFound = 3;
inline constexpr int16_t Cancelled = 6;
inline constexpr int16_t NothingFound = 10;
// The database stayed locked by other users' writes past the PDM's wait: nothing was changed, try again.
inline constexpr int16_t Busy = 12;
inline constexpr int16_t UnknownClass = -32767;
}  // namespace KORPdmStatusCode

// A refusal or a failed step comes back as a status; nothing was changed when it is not Ok.
class [[nodiscard]] KORPdmStatus {
 public:
  KORPdmStatus() = default;
  static KORPdmStatus Ok() { return KORPdmStatus(); }
  static KORPdmStatus Fail(int16_t code, std::string message);
  static KORPdmStatus Failure(std::string message) { return Fail(KORPdmStatusCode::Failure, std::move(message)); }

  bool IsOk() const { return _code == KORPdmStatusCode::Success; }
  explicit operator bool() const { return IsOk(); }
  int16_t Code() const { return _code; }
  const std::string& Message() const { return _message; }

 private:
  int16_t _code = KORPdmStatusCode::Success;
  std::string _message;
};

// Thrown where the client itself breaks (a dead client, an injected error, a damaged database file); the
// automation layer turns it into its automation exception. A status is the answer to a refused request.
class KORPdmError : public std::runtime_error {
 public:
  explicit KORPdmError(const std::string& message) : std::runtime_error(message) {}
};

// The database stayed locked by other users past the PDM's wait; the operation changed nothing. The
// automation layer answers it as status KORPdmStatusCode::Busy where a status is answered.
class KORPdmBusyError : public KORPdmError {
 public:
  explicit KORPdmBusyError(const std::string& message) : KORPdmError(message) {}
};

// The save operation the call belongs to was left open past its bound and rolled back: nothing of the call was
// done, and nothing more of the operation is kept. The automation layer answers it as a failed status.
class KORPdmAbandonedError : public KORPdmError {
 public:
  explicit KORPdmAbandonedError(const std::string& message) : KORPdmError(message) {}
};
