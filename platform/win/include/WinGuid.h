// GUID/IID/CLSID: identity of interfaces and classes, with parse and format in registry form.
#pragma once

#include "WinHResult.h"

#include <optional>
#include <string>
#include <string_view>

struct GUID {
  DWORD Data1 = 0;
  WORD Data2 = 0;
  WORD Data3 = 0;
  BYTE Data4[8] = {};

  friend bool operator==(const GUID& a, const GUID& b) = default;
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }

extern const GUID GUID_NULL;

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", braces optional, hex digits of either case.
std::optional<GUID> GuidFromString(std::string_view text);
// Upper-case registry form with braces.
std::string GuidToString(REFGUID guid);

// Ordering so identifiers can key maps.
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const;
};
