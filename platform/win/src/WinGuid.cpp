// Parsing, formatting and ordering of GUIDs.
#include "WinGuid.h"
#include "WinUnknown.h"

#include <cstdio>
#include <cstring>
#include <tuple>

// Converts GUIDs between binary form and text and orders them for use as keys. Parsing takes the
// 36-character dashed form, with or without braces and in either letter case, and gives no value
// for text of another length. Formatting writes braces and uppercase digits, which parse back to
// the same GUID.
const GUID GUID_NULL{};
const IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // Negative because 0 is a valid digit.
  return -1;
}

}  // namespace

std::optional<GUID> GuidFromString(std::string_view text) {
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  // Positions of the four dashes in the 36-character form.
  for (std::size_t dash : {8u, 13u, 18u, 23u})
    if (text[dash] != '-') return std::nullopt;
  BYTE bytes[16];
  std::size_t b = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '-') {
      ++i;
      continue;
    }
    int hi = HexValue(text[i]), lo = HexValue(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[b++] = static_cast<BYTE>(hi * 16 + lo);
    i += 2;
  }
  GUID g;
  // The text has the most significant digits first, so 12 34 56 78 becomes 0x12345678 on a host of
  // either byte order. Data4 is a plain byte sequence and is copied as it stands.
  g.Data1 = (DWORD(bytes[0]) << 24) | (DWORD(bytes[1]) << 16) | (DWORD(bytes[2]) << 8) | bytes[3];
  g.Data2 = static_cast<WORD>((bytes[4] << 8) | bytes[5]);
  g.Data3 = static_cast<WORD>((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.Data4, bytes + 8, 8);
  return g;
}

std::string GuidToString(REFGUID g) {
  // Holds the 38 characters and the terminator.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return buf;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const {
  // Data4 decides only when the first three fields are equal.
  return std::tie(a.Data1, a.Data2, a.Data3) < std::tie(b.Data1, b.Data2, b.Data3) ||
         (std::tie(a.Data1, a.Data2, a.Data3) == std::tie(b.Data1, b.Data2, b.Data3) &&
          std::memcmp(a.Data4, b.Data4, 8) < 0);
}
