// The host's 8-bit string: construction, number building and scanning.
#include "KORString.h"

#include <cstdarg>
#include <cstdio>

#include "KORStringFormat.h"

// Builds 8-bit text and reads it back as numbers, handing formatting and whole-number scanning to
// kor::detail. Null text, or a length of zero or less, gives an empty string rather than an error.
KORString::KORString(const char* text) : KORStringBase(text ? std::string(text) : std::string()) {}

KORString::KORString(const char* text, int length)
    : KORStringBase(text && length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string()) {}

KORString KORString::BuildFromNum(long long value) { return KORString(std::to_string(value)); }

KORString KORString::BuildFromNum(double value, const char* format) {
  // A given format decides the digits; without one, 0.1 becomes "0.1", the shortest text that
  // reads back to the same double.
  if (format) return Format(format, value);
  return KORString(kor::detail::ShortestDouble(value));
}

KORString KORString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string r = kor::detail::VFormat(format, args);
  va_end(args);
  return KORString(std::move(r));
}

// " 12 " gives 12, while "12a" returns false and leaves out unchanged.
bool KORString::ScanNum(int& out) const { return kor::detail::ScanWhole(_s, out); }
bool KORString::ScanNum(long long& out) const { return kor::detail::ScanWhole(_s, out); }
bool KORString::ScanNum(double& out) const { return kor::detail::ScanWhole(_s, out); }

int KORString::Scan(const char* format, ...) const {
  if (!format) return -1;
  va_list args;
  va_start(args, format);
  const int n = std::vsscanf(_s.c_str(), format, args);
  va_end(args);
  return n;
}
