// The host's UTF-16 string: UTF-8 and number conversions at its boundary.
#include "KORUnicodeString.h"

#include <cstdarg>
#include <cstdio>

#include "KORStringFormat.h"
#include "WinText.h"

// Keeps text as UTF-16 and converts at the edges: UTF-8 and 8-bit strings, BSTR and VARIANT
// values, and printf-style formatting and scanning. Number building and formatting produce 8-bit
// text first and then convert it, so both string classes give the same digits. Null input becomes
// an empty string.
KORUnicodeString::KORUnicodeString(const char* utf8)
    : KORStringBase(utf8 ? KORWinUtf8ToUtf16(utf8) : std::u16string()) {}

KORUnicodeString::KORUnicodeString(const KORString& utf8) : KORStringBase(KORWinUtf8ToUtf16(utf8.Std())) {}

KORUnicodeString::KORUnicodeString(const char16_t* text) : KORStringBase(text ? std::u16string(text) : std::u16string()) {}

KORUnicodeString KORUnicodeString::FromUTF8(std::string_view utf8) {
  return KORUnicodeString(KORWinUtf8ToUtf16(utf8));
}

std::string KORUnicodeString::ToUTF8() const { return KORWinUtf16ToUtf8(_s); }

const char* KORUnicodeString::ConvertToChar() const {
  // The result lives in a member, so the pointer lasts only until the next call on this object or
  // its destruction.
  _utf8 = ToUTF8();
  return _utf8.c_str();
}

BSTR KORUnicodeString::ConvertToBSTR() const {
  // Passing the length keeps embedded nulls. The caller owns the BSTR and must release it with
  // SysFreeString.
  return SysAllocStringLen(_s.empty() ? u"" : _s.data(), static_cast<UINT>(_s.size()));
}

KORUnicodeString KORUnicodeString::BuildFromBSTR(BSTR bstr) {
  if (!bstr) return KORUnicodeString();
  // SysStringLen gives the stored length, so text after an embedded null is kept; bstr itself is
  // not freed here.
  return KORUnicodeString(std::u16string(bstr, SysStringLen(bstr)));
}

int KORUnicodeString::BuildFromVariant(const VARIANT& value, KORUnicodeString& out) {
  KORVariant text;
  // A value that can't be converted to a string returns -1 and leaves out untouched.
  if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)) || text.vt != VT_BSTR) return -1;
  out = BuildFromBSTR(text.bstrVal);
  return 0;
}

KORUnicodeString KORUnicodeString::BuildFromNum(long long value) { return FromUTF8(std::to_string(value)); }

KORUnicodeString KORUnicodeString::BuildFromNum(double value, const char* format) {
  return KORUnicodeString(KORString::BuildFromNum(value, format));
}

KORUnicodeString KORUnicodeString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string r = kor::detail::VFormat(format, args);
  va_end(args);
  return FromUTF8(r);
}

int KORUnicodeString::Scan(const char* format, ...) const {
  if (!format) return -1;
  // The UTF-8 copy must outlive the scan; %s and similar conversions therefore yield UTF-8 bytes.
  const std::string text = ToUTF8();
  va_list args;
  va_start(args, format);
  const int n = std::vsscanf(text.c_str(), format, args);
  va_end(args);
  return n;
}
