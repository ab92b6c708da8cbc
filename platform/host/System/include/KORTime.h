// The host's time: a point in time in whole seconds since 1970 (UTC), as file times and PDM stamps hold it.
#pragma once

#include <compare>
#include <cstdint>
#include <ctime>

#include "KORString.h"

class KORTime {
 public:
  KORTime() = default;  // 1970-01-01 00:00:00 UTC
  explicit KORTime(std::int64_t secondsSince1970) : _seconds(secondsSince1970) {}
  static KORTime Now();
  static KORTime FromTimeT(std::time_t t) { return KORTime(static_cast<std::int64_t>(t)); }
  // Broken-down UTC date and time; -1 (and `out` unchanged) for an impossible date.
  static int FromUTC(int year, int month, int day, int hour, int minute, int second, KORTime& out);

  std::int64_t GetSeconds() const { return _seconds; }
  std::time_t ToTimeT() const { return static_cast<std::time_t>(_seconds); }
  // strftime-style; `utc` false formats in the local time zone. Empty on a format error.
  KORString Format(const char* format = "%Y-%m-%d %H:%M:%S", bool utc = true) const;
  // Seconds from `earlier` to this time (negative when this is earlier).
  std::int64_t SecondsSince(const KORTime& earlier) const { return _seconds - earlier._seconds; }
  KORTime AddSeconds(std::int64_t seconds) const { return KORTime(_seconds + seconds); }

  friend bool operator==(const KORTime&, const KORTime&) = default;
  friend auto operator<=>(const KORTime&, const KORTime&) = default;
  friend std::int64_t operator-(const KORTime& a, const KORTime& b) { return a.SecondsSince(b); }

 private:
  std::int64_t _seconds = 0;
};
