// The registry: a key store of named values under HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and HKEY_CLASSES_ROOT,
// filled by the host, by installers (ProgIDs) or by tests, and optionally loaded from and saved to a text file.
#pragma once

#include "WinError.h"

#include <string>
#include <string_view>

struct KORRegistryKey;  // an open key; HKEY values are only ever handed out by the functions below
using HKEY = KORRegistryKey*;
using PHKEY = HKEY*;
using LSTATUS = LONG;
using REGSAM = DWORD;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// The predefined roots; they need no opening and ignore RegCloseKey.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Key and value names compare ignoring case; "\" separates the levels of a sub-key path. KEY_WOW64_32KEY sees
// HKEY_LOCAL_MACHINE\SOFTWARE through its "Wow6432Node" branch, as a 32-bit program would; the native view is
// the 64-bit one. A key opened without KEY_SET_VALUE (or KEY_CREATE_SUB_KEY) refuses writes with
// ERROR_ACCESS_DENIED. A handle whose key has been deleted answers ERROR_KEY_DELETED.
LSTATUS RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                       void* security, PHKEY result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);
// A null or empty name is the key's default value. REG_SZ data counts bytes including the terminating NUL.
// With a buffer too small the call answers ERROR_MORE_DATA and the size needed; with no buffer, only the size.
LSTATUS RegQueryValueEx(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
LSTATUS RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
// Only a key without sub-keys can be deleted (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKey(HKEY key, LPCWSTR subKey);
LSTATUS RegDeleteValue(HKEY key, LPCWSTR valueName);
// Sub-keys in name order; ERROR_NO_MORE_ITEMS past the last. `nameSize` gives the buffer in characters with
// room for the NUL and answers the characters written without it (ERROR_MORE_DATA when the name does not fit).
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, DWORD* nameSize, DWORD* reserved, LPWSTR keyClass,
                     DWORD* classSize, FILETIME* lastWrite);

// Convenience for the stand-ins and tests: texts and numbers without byte counting.
LSTATUS KORRegSetString(HKEY root, std::u16string_view subKey, std::u16string_view valueName,
                        std::u16string_view value);
LSTATUS KORRegSetDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD value);
LSTATUS KORRegGetString(HKEY root, std::u16string_view subKey, std::u16string_view valueName, std::u16string* value);
LSTATUS KORRegGetDword(HKEY root, std::u16string_view subKey, std::u16string_view valueName, DWORD* value);

// The store as a text file (UTF-8): "[HKEY_LOCAL_MACHINE\path]" sections, then lines `"name"="text"`,
// `"name"=dword:0000000a` or `@="default text"`, with \\ and \" escaped in texts. Load adds to what is there;
// a malformed file changes nothing and answers false with the line at fault in `error`.
bool KORRegistryLoad(const std::string& path, std::string* error = nullptr);
bool KORRegistrySave(const std::string& path, std::string* error = nullptr);

// Test hook: empties every root (open handles then answer ERROR_KEY_DELETED).
void KORResetRegistryForTests();
// Empties one root, as the COM reset does for HKEY_CLASSES_ROOT.
void KORClearRegistryRoot(HKEY root);
