// The operations the host's 8-bit and UTF-16 strings share, written once over the code-unit type.
#pragma once

#include <algorithm>
#include <compare>
#include <string>
#include <string_view>

namespace kor::detail {
// Simple one-to-one case mapping of a UTF-16 code unit (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic);
// characters outside those blocks map to themselves.
char16_t ToUpperUnit(char16_t c);
char16_t ToLowerUnit(char16_t c);

// 8-bit strings hold UTF-8 bytes: only ASCII letters change case, so multi-byte sequences stay intact.
inline char ToUpperUnit(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
inline char ToLowerUnit(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
}  // namespace kor::detail

// Result of Compare: both "equal" answers are positive so callers may test `> 0` for "same apart from case".
enum KORCompareResult : int { KORCompareDifferent = 0, KORCompareEqualIgnoringCase = 1, KORCompareEqual = 2 };

// Which ends Strip removes the character from.
enum class KORStripMode { Leading, Trailing, Both };

// Positions are 0-based code units; searches answer -1 when absent.
template <class Derived, class CharT>
class KORStringBase {
 public:
  using Char = CharT;
  using StdString = std::basic_string<CharT>;
  using View = std::basic_string_view<CharT>;

  KORStringBase() = default;
  explicit KORStringBase(StdString s) : _s(std::move(s)) {}

  int GetLength() const { return static_cast<int>(_s.size()); }
  bool IsNull() const { return _s.empty(); }
  bool IsEmpty() const { return _s.empty(); }
  const StdString& Std() const { return _s; }
  View AsView() const { return _s; }
  // The code unit at a 0-based position; 0 outside the string.
  CharT CharAt(int pos) const { return InRange(pos) ? _s[static_cast<std::size_t>(pos)] : CharT(0); }

  KORCompareResult Compare(const Derived& other) const {
    if (_s == other._s) return KORCompareEqual;
    return EqualsIgnoringCase(other) ? KORCompareEqualIgnoringCase : KORCompareDifferent;
  }
  bool EqualsIgnoringCase(const Derived& other) const {
    return _s.size() == other._s.size() &&
           std::equal(_s.begin(), _s.end(), other._s.begin(),
                      [](CharT a, CharT b) { return kor::detail::ToLowerUnit(a) == kor::detail::ToLowerUnit(b); });
  }

  int Search(const Derived& what, int from = 0) const {
    if (from < 0 || static_cast<std::size_t>(from) > _s.size()) return -1;
    return ToPos(_s.find(what._s, static_cast<std::size_t>(from)));
  }
  int SearchChar(CharT c, int from = 0) const {
    if (from < 0 || static_cast<std::size_t>(from) >= _s.size()) return -1;
    return ToPos(_s.find(c, static_cast<std::size_t>(from)));
  }
  int SearchLast(const Derived& what) const { return ToPos(_s.rfind(what._s)); }
  int SearchLastChar(CharT c) const { return ToPos(_s.rfind(c)); }
  int SearchIgnoringCase(const Derived& what, int from = 0) const { return ToLower().Search(what.ToLower(), from); }
  bool StartsWith(const Derived& what) const { return _s.starts_with(what._s); }
  bool EndsWith(const Derived& what) const { return _s.ends_with(what._s); }

  // `length` < 0 means "to the end"; parts outside the string are cut off, never an error.
  Derived SubString(int start, int length = -1) const {
    if (start < 0) {
      if (length >= 0) length = std::max(0, length + start);
      start = 0;
    }
    if (static_cast<std::size_t>(start) >= _s.size() || length == 0) return Derived();
    const std::size_t n = length < 0 ? StdString::npos : static_cast<std::size_t>(length);
    return Derived(_s.substr(static_cast<std::size_t>(start), n));
  }
  Derived Left(int length) const { return SubString(0, length); }
  Derived Right(int length) const {
    return length >= GetLength() ? Self() : SubString(GetLength() - std::max(0, length));
  }

  Derived Strip(KORStripMode mode = KORStripMode::Both, CharT c = CharT(' ')) const {
    std::size_t b = 0;
    std::size_t e = _s.size();
    if (mode != KORStripMode::Trailing) {
      while (b < e && _s[b] == c) ++b;
    }
    if (mode != KORStripMode::Leading) {
      while (e > b && _s[e - 1] == c) --e;
    }
    return Derived(_s.substr(b, e - b));
  }

  Derived ToUpper() const {
    StdString r = _s;
    for (auto& c : r) c = kor::detail::ToUpperUnit(c);
    return Derived(std::move(r));
  }
  Derived ToLower() const {
    StdString r = _s;
    for (auto& c : r) c = kor::detail::ToLowerUnit(c);
    return Derived(std::move(r));
  }

  // Every occurrence of `what` (left to right, not overlapping); an empty `what` changes nothing.
  Derived ReplaceAll(const Derived& what, const Derived& by) const {
    if (what._s.empty()) return Self();
    StdString r;
    std::size_t at = 0;
    for (std::size_t hit; (hit = _s.find(what._s, at)) != StdString::npos; at = hit + what._s.size()) {
      r.append(_s, at, hit - at).append(by._s);
    }
    r.append(_s, at, StdString::npos);
    return Derived(std::move(r));
  }
  int CountOccurrences(const Derived& what) const {
    if (what._s.empty()) return 0;
    int n = 0;
    for (std::size_t at = _s.find(what._s); at != StdString::npos; at = _s.find(what._s, at + what._s.size())) ++n;
    return n;
  }
  // Replaces `length` units at `start`; positions outside the string are clamped.
  Derived ReplaceSubString(int start, int length, const Derived& by) const {
    const std::size_t b = static_cast<std::size_t>(std::clamp(start, 0, GetLength()));
    const std::size_t n = static_cast<std::size_t>(std::clamp(length, 0, GetLength() - static_cast<int>(b)));
    StdString r = _s;
    r.replace(b, n, by._s);
    return Derived(std::move(r));
  }

  Derived& Append(const Derived& other) {
    _s += other._s;
    return static_cast<Derived&>(*this);
  }
  Derived& operator+=(const Derived& other) { return Append(other); }
  friend Derived operator+(const Derived& a, const Derived& b) { return Derived(a._s + b._s); }

  friend bool operator==(const Derived& a, const Derived& b) { return a._s == b._s; }
  friend std::strong_ordering operator<=>(const Derived& a, const Derived& b) { return a._s <=> b._s; }

 protected:
  StdString _s;

 private:
  bool InRange(int pos) const { return pos >= 0 && static_cast<std::size_t>(pos) < _s.size(); }
  static int ToPos(std::size_t p) { return p == StdString::npos ? -1 : static_cast<int>(p); }
  Derived Self() const { return static_cast<const Derived&>(*this); }
};
