// The host's time: construction, formatting, differences.
#include <gtest/gtest.h>

#include "KORTime.h"

namespace {

// Checks a time stamp that counts seconds from the start of 1970 in UTC: calendar fields go in
// through FromUTC, and formatting, differences and comparisons work on the count.
TEST(KORTime, FromUtcFormatsBack) {
  KORTime t;
  ASSERT_EQ(KORTime::FromUTC(2026, 12, 27, 15, 4, 5, t), 0);
  EXPECT_EQ(t.Format(), KORString("2026-12-27 15:04:05"));
  EXPECT_EQ(t.Format("%d/%m/%Y"), KORString("27/12/2026"));
  EXPECT_EQ(KORTime::FromTimeT(t.ToTimeT()), t);
  EXPECT_EQ(KORTime(0).Format(), KORString("1970-01-01 00:00:00"));
}

TEST(KORTime, ImpossibleDatesAreRefused) {
  KORTime t(42);
  // Some calendar functions roll 30 February over into March; here it is refused, and the -1
  // leaves the output at its old value.
  EXPECT_EQ(KORTime::FromUTC(2026, 2, 30, 0, 0, 0, t), -1);
  EXPECT_EQ(KORTime::FromUTC(2026, 13, 1, 0, 0, 0, t), -1);
  EXPECT_EQ(KORTime::FromUTC(2026, 1, 1, 24, 0, 0, t), -1);
  EXPECT_EQ(t, KORTime(42));
  EXPECT_EQ(KORTime::FromUTC(2024, 2, 29, 0, 0, 0, t), 0) << "leap day";
}

TEST(KORTime, DifferencesAndOrder) {
  const KORTime a(1000);
  const KORTime b = a.AddSeconds(90);
  EXPECT_EQ(b - a, 90);
  EXPECT_EQ(a.SecondsSince(b), -90);
  EXPECT_LT(a, b);
  EXPECT_GE(KORTime::Now(), KORTime(1700000000)) << "the clock is past 2023";
  EXPECT_EQ(KORTime(-1).GetSeconds(), -1) << "stamps before 1970 stay representable";
}

}  // namespace
