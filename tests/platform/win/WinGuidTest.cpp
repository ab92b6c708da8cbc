// GUID parse and format in the registry form the dictionary and the class registry use.
#include "WinGuid.h"

#include <gtest/gtest.h>

// Turns text into a GUID and back, with braces and lower case accepted on the way in and upper
// case with braces coming out.
TEST(WinGuid, ParseAndFormatRoundTrip) {
  const auto g = GuidFromString("{db5d3120-9b9e-11d4-9f06-00508b6ae0e6}");
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->Data1, 0xDB5D3120u);
  EXPECT_EQ(g->Data2, 0x9B9E);
  EXPECT_EQ(g->Data4[7], 0xE6);
  EXPECT_EQ(GuidToString(*g), "{DB5D3120-9B9E-11D4-9F06-00508B6AE0E6}");
  EXPECT_EQ(GuidFromString("83F8F984-E823-41D1-8B5F-1FCF6C58C386"),
            GuidFromString("{83F8F984-E823-41D1-8B5F-1FCF6C58C386}"));
}

TEST(WinGuid, RejectsMalformedText) {
  // The longer texts fail on one point each: a digit short, an x for a dash, a G among hex digits,
  // and an opening brace without its partner.
  for (const char* bad : {"", "{}", "{DB5D3120-9B9E-11D4-9F06-00508B6AE0E}", "DB5D3120x9B9E-11D4-9F06-00508B6AE0E6",
                          "{DB5D3120-9B9E-11D4-9F06-00508B6AE0EG}", "{DB5D3120-9B9E-11D4-9F06-00508B6AE0E6"})
    EXPECT_FALSE(GuidFromString(bad).has_value()) << bad;
}
