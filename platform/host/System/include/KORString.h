// The host's 8-bit string (class names, command names, catalogue keys, trace names); holds UTF-8 bytes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "KORStringBase.h"

#if defined(__GNUC__)
#define KOR_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#define KOR_SCANF_FORMAT(fmt, args) __attribute__((format(scanf, fmt, args)))
#else
#define KOR_PRINTF_FORMAT(fmt, args)
#define KOR_SCANF_FORMAT(fmt, args)
#endif

class KORString : public KORStringBase<KORString, char> {
 public:
  KORString() = default;
  KORString(const char* text);  // NOLINT: host code passes literals everywhere; null gives the empty string
  KORString(const char* text, int length);
  explicit KORString(std::string text) : KORStringBase(std::move(text)) {}
  explicit KORString(std::string_view text) : KORStringBase(std::string(text)) {}

  // The bytes with a terminating zero; valid until this string changes.
  const char* ConvertToChar() const { return _s.c_str(); }
  const char* CastToCharPtr() const { return _s.c_str(); }

  static KORString BuildFromNum(long long value);
  static KORString BuildFromNum(int value) { return BuildFromNum(static_cast<long long>(value)); }
  // Without a format: the shortest text that reads back as the same double.
  static KORString BuildFromNum(double value, const char* format = nullptr);
  // printf-style building; a format error gives the empty string.
  static KORString Format(const char* format, ...) KOR_PRINTF_FORMAT(1, 2);

  // The whole text (blanks around allowed) as a number; false, leaving `out` unchanged, when it is not one.
  bool ScanNum(int& out) const;
  bool ScanNum(long long& out) const;
  bool ScanNum(double& out) const;
  // scanf-style reading; the number of items assigned (-1 when the text ends before the first one).
  int Scan(const char* format, ...) const KOR_SCANF_FORMAT(2, 3);
};

template <>
struct std::hash<KORString> {
  std::size_t operator()(const KORString& s) const noexcept { return std::hash<std::string>()(s.Std()); }
};
