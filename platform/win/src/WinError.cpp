// The last error of the (only) thread.
#include "WinError.h"

namespace {
DWORD lastError = 0;
}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }
