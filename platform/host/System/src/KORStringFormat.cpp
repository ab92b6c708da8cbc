// printf-style building and whole-text number scanning shared by the two string classes.
#include "KORStringFormat.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace kor::detail {
namespace {

// Turns printf-style arguments and doubles into text, and reads numbers that must fill the whole
// text. VFormat measures first and then writes, so output has no fixed size limit. The ScanWhole
// overloads share one template, which trims blanks here, parses into a local value and stores it
// only on full success.
std::string_view TrimBlanks(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  return t;
}

template <class T>
bool ScanWholeImpl(std::string_view text, T& out) {
  text = TrimBlanks(text);
  // std::from_chars accepts a minus sign but not a leading plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // "12x" stops at the x, so end falls short of the text's end and the scan fails; an out-of-range
  // number fails through ec.
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  out = v;
  return true;
}

}  // namespace

std::string VFormat(const char* format, va_list args) {
  if (!format) return {};
  // The measuring call consumes its va_list, so it works on a copy and args stays usable for the
  // writing call.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n < 0) return {};
  // One extra byte holds the terminator: "abc" needs 4 bytes, then the resize drops back to 3.
  std::string r(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(r.data(), r.size(), format, args);
  r.resize(static_cast<std::size_t>(n));
  return r;
}

std::string ShortestDouble(double value) {
  std::array<char, 64> buf{};
  const auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  return ec == std::errc() ? std::string(buf.data(), end) : std::string();
}

bool ScanWhole(std::string_view text, int& out) { return ScanWholeImpl(text, out); }
bool ScanWhole(std::string_view text, long long& out) { return ScanWholeImpl(text, out); }
bool ScanWhole(std::string_view text, double& out) { return ScanWholeImpl(text, out); }

}  // namespace kor::detail
