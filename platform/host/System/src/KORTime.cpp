// The host's time: current time, UTC construction and formatting.
#include "KORTime.h"

#include <array>
#include <chrono>

// Keeps time as whole seconds since the Unix epoch, taken from the system clock or computed from
// UTC calendar fields, and formats it in UTC or local time.
KORTime KORTime::Now() {
  const auto now = std::chrono::system_clock::now();
  return KORTime(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count());
}

int KORTime::FromUTC(int year, int month, int day, int hour, int minute, int second, KORTime& out) {
  using namespace std::chrono;
  const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                            std::chrono::day(static_cast<unsigned>(day))};
  // date.ok() rejects days such as 30 February. Second 60 is let through for leap seconds and
  // counts as the first second of the next minute.
  if (!date.ok() || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return -1;
  const auto days = sys_days(date).time_since_epoch();
  // For 1970-01-02 01:00:00 this is 86400 + 3600 = 90000.
  out = KORTime(duration_cast<seconds>(days).count() + hour * 3600LL + minute * 60LL + second);
  return 0;
}

KORString KORTime::Format(const char* format, bool utc) const {
  if (!format || !*format) return KORString();
  const std::time_t t = ToTimeT();
  std::tm parts{};
  if ((utc ? gmtime_r(&t, &parts) : localtime_r(&t, &parts)) == nullptr) return KORString();
  std::array<char, 256> buffer{};
  // strftime returns 0 when the result and its terminator don't fit in 256 bytes, which makes the
  // returned string empty.
  const std::size_t n = std::strftime(buffer.data(), buffer.size(), format, &parts);
  return KORString(buffer.data(), static_cast<int>(n));
}
