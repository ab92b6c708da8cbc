// The host's Unicode string: UTF-16 code units as BSTR holds them, so positions count what BSTR counts.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "KORString.h"
#include "KORStringBase.h"
#include "WinBstr.h"
#include "WinVariant.h"

class KORUnicodeString : public KORStringBase<KORUnicodeString, char16_t> {
 public:
  KORUnicodeString() = default;
  // From UTF-8; invalid sequences become U+FFFD. Null gives the empty string.
  KORUnicodeString(const char* utf8);  // NOLINT: literals and C strings are the usual source
  KORUnicodeString(const KORString& utf8);  // NOLINT
  KORUnicodeString(const char16_t* text);  // NOLINT: up to the first zero; null gives the empty string
  explicit KORUnicodeString(std::u16string text) : KORStringBase(std::move(text)) {}
  explicit KORUnicodeString(std::u16string_view text) : KORStringBase(std::u16string(text)) {}
  static KORUnicodeString FromUTF8(std::string_view utf8);

  std::string ToUTF8() const;
  KORString ToKORString() const { return KORString(ToUTF8()); }
  // UTF-8 text kept inside this object; valid until the next ConvertToChar or change of this string.
  const char* ConvertToChar() const;

  // A new BSTR the caller frees with SysFreeString; an empty string gives an empty (not null) BSTR.
  BSTR ConvertToBSTR() const;
  // Length-prefixed, so embedded zeros survive; a null BSTR gives the empty string.
  static KORUnicodeString BuildFromBSTR(BSTR bstr);
  // The same, into an owner that frees it.
  KORBstr ToKORBstr() const { return KORBstr(std::u16string_view(_s)); }

  // The text of an automation value, coerced as VariantChangeType does (numbers, Booleans, dates, references);
  // -1 and `out` unchanged when the value has no text form (objects, arrays, errors).
  static int BuildFromVariant(const VARIANT& value, KORUnicodeString& out);
  // A VT_BSTR value holding this text.
  KORVariant ConvertToVariant() const { return KORVariant(std::u16string_view(_s)); }

  static KORUnicodeString BuildFromNum(long long value);
  static KORUnicodeString BuildFromNum(int value) { return BuildFromNum(static_cast<long long>(value)); }
  static KORUnicodeString BuildFromNum(double value, const char* format = nullptr);
  // printf-style with a UTF-8 format; "%s" takes UTF-8 `const char*` arguments.
  static KORUnicodeString Format(const char* format, ...) KOR_PRINTF_FORMAT(1, 2);

  bool ScanNum(int& out) const { return ToKORString().ScanNum(out); }
  bool ScanNum(long long& out) const { return ToKORString().ScanNum(out); }
  bool ScanNum(double& out) const { return ToKORString().ScanNum(out); }
  // scanf-style over the UTF-8 form of the text.
  int Scan(const char* format, ...) const KOR_SCANF_FORMAT(2, 3);

 private:
  mutable std::string _utf8;
};

template <>
struct std::hash<KORUnicodeString> {
  std::size_t operator()(const KORUnicodeString& s) const noexcept {
    return std::hash<std::u16string>()(s.Std());
  }
};
