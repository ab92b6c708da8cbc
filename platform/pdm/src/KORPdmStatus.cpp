// Outcome of a PDM operation.
#include "KORPdmStatus.h"

KORPdmStatus KORPdmStatus::Fail(int16_t code, std::string message) {
  KORPdmStatus status;
  // A failure given as 0 would read as success; it stays a failure.
  status._code = code == KORPdmStatusCode::Success ? KORPdmStatusCode::Failure : code;
  status._message = std::move(message);
  return status;
}
