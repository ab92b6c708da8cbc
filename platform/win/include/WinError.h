// Win32 error codes and the thread's last error, as the registry and the security functions report them.
#pragma once

#include "WinTypes.h"

// Plain integers, as Win32 defines them, so that they compare with both LSTATUS and DWORD results.
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_PATH_NOT_FOUND = 3;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr long ERROR_INVALID_PARAMETER = 87;
constexpr long ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr long ERROR_INSUFFICIENT_BUFFER = 122;
constexpr long ERROR_MORE_DATA = 234;
constexpr long ERROR_NO_MORE_ITEMS = 259;
constexpr long ERROR_NO_TOKEN = 1008;
constexpr long ERROR_KEY_DELETED = 1018;
constexpr long ERROR_NOT_ALL_ASSIGNED = 1300;
constexpr long ERROR_NO_SUCH_PRIVILEGE = 1313;
constexpr long ERROR_INVALID_ACL = 1336;
constexpr long ERROR_INVALID_SID = 1337;
constexpr long ERROR_BAD_TOKEN_TYPE = 1349;

DWORD GetLastError();
void SetLastError(DWORD code);
