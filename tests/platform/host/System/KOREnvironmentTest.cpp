// Environment access: set, set-but-empty, unset, refused assignments and path lists.
#include <gtest/gtest.h>

#include "KOREnvironment.h"
#include "KORTestEnv.h"

namespace {

// Checks that the environment functions tell an unset variable (null) from an empty one (""), copy
// what they are given, and answer -1 to a malformed name or assignment. Tests that change or read
// a prepared variable hold a KORTestEnv guard, where std::nullopt means that it starts unset.
TEST(KOREnvironment, PutThenGetDistinguishesEmptyFromUnset) {
  KORTestEnv guard("KOR_TEST_VAR", std::nullopt);
  EXPECT_EQ(KORGetEnv("KOR_TEST_VAR"), nullptr);
  ASSERT_EQ(KORPutEnv("KOR_TEST_VAR=1"), 0);
  EXPECT_STREQ(KORGetEnv("KOR_TEST_VAR"), "1");
  ASSERT_EQ(KORPutEnv("KOR_TEST_VAR="), 0);
  ASSERT_NE(KORGetEnv("KOR_TEST_VAR"), nullptr) << "NAME= leaves the variable set";
  EXPECT_STREQ(KORGetEnv("KOR_TEST_VAR"), "");
  ASSERT_EQ(KORPutEnv("KOR_TEST_VAR=a=b"), 0);
  EXPECT_STREQ(KORGetEnv("KOR_TEST_VAR"), "a=b") << "only the first '=' separates";
  EXPECT_EQ(KORUnsetEnv("KOR_TEST_VAR"), 0);
  EXPECT_EQ(KORGetEnv("KOR_TEST_VAR"), nullptr);
}

TEST(KOREnvironment, PutDoesNotKeepTheCallersBuffer) {
  KORTestEnv guard("KOR_TEST_VAR", std::nullopt);
  {
    std::string text = "KOR_TEST_VAR=first";
    ASSERT_EQ(KORPutEnv(text.c_str()), 0);
    // Overwrites the buffer in place; an environment that kept the pointer, as POSIX putenv does,
    // would now lose the variable.
    text.assign(text.size(), 'x');
  }
  EXPECT_STREQ(KORGetEnv("KOR_TEST_VAR"), "first");
}

TEST(KOREnvironment, MalformedAssignmentsAreRefused) {
  for (const char* bad : {"NOEQUALS", "=value", ""}) {
    EXPECT_EQ(KORPutEnv(bad), -1) << bad;
  }
  EXPECT_EQ(KORPutEnv(nullptr), -1);
  EXPECT_EQ(KORGetEnv(nullptr), nullptr);
  EXPECT_EQ(KORGetEnv(""), nullptr);
  EXPECT_EQ(KORUnsetEnv("A=B"), -1);
}

TEST(KOREnvironment, PathListDropsEmptyEntries) {
  KORTestEnv guard("KOR_TEST_PATHS", "/a::/b c:");
  // The value splits into "/a", "", "/b c" and ""; the two empty parts are dropped, and the list
  // counts from 1.
  const auto folders = KORGetEnvPathList("KOR_TEST_PATHS");
  ASSERT_EQ(folders.Size(), 2);
  EXPECT_EQ(folders[1], KORUnicodeString("/a"));
  EXPECT_EQ(folders[2], KORUnicodeString("/b c"));
  EXPECT_EQ(KORGetEnvPathList("KOR_TEST_UNSET_PATHS").Size(), 0);
}

}  // namespace
