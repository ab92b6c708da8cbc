// The host's hash dictionary: unique keys, look-up, removal, insertion-order iteration, no ownership.
#include <gtest/gtest.h>

#include <vector>

#include "KORHashDico.h"

namespace {

// Checks that the dictionary maps exact text keys to plain pointers. Insert answers 1 when it
// enters a key and 0 when the key is already there, leaving the first value in place. Removing a
// key closes the gap without disturbing the order of the rest.
TEST(KORHashDico, RefusesADuplicateKeyAndKeepsTheFirstValue) {
  KORHashDico dico(1000);
  int a = 1, b = 2;
  EXPECT_EQ(dico.Insert("node", &a), 1);
  EXPECT_EQ(dico.Insert(KORUnicodeString("node"), &b), 0);
  EXPECT_EQ(dico.Locate("node"), &a);
  EXPECT_EQ(dico.Size(), 1);
}

TEST(KORHashDico, EightBitAndUnicodeKeysAreTheSameKey) {
  KORHashDico dico;
  int v = 0;
  // These UTF-8 bytes spell the same word as the UTF-16 literal below, so both key types must meet
  // in one form.
  ASSERT_EQ(dico.Insert(KORString("\xC3\xA9l\xC3\xA9ment"), &v), 1);
  EXPECT_EQ(dico.Locate(KORUnicodeString(u"\u00E9l\u00E9ment")), &v);
  EXPECT_EQ(dico.Locate("Element"), nullptr) << "keys are exact";
}

TEST(KORHashDico, RemoveAndIterateInInsertionOrder) {
  KORHashDico dico;
  int values[4] = {};
  for (int i = 0; i < 4; ++i) dico.Insert(KORString::BuildFromNum(i), &values[i]);
  EXPECT_EQ(dico.Remove("1"), 1);
  EXPECT_EQ(dico.Remove("1"), 0);
  EXPECT_EQ(dico.Locate("1"), nullptr);
  std::vector<void*> seen;
  for (const auto& [key, value] : dico) seen.push_back(value);
  EXPECT_EQ(seen, (std::vector<void*>{&values[0], &values[2], &values[3]}));
  EXPECT_EQ(dico.Insert("1", &values[1]), 1) << "a removed key can be entered again";
  dico.RemoveAll();
  EXPECT_EQ(dico.Size(), 0);
  EXPECT_EQ(values[0], 0) << "the dictionary never touches what it points to";
}

TEST(KORHashDico, NullValueIsHeldAndToldApartByContains) {
  KORHashDico dico;
  dico.Insert("empty", nullptr);
  EXPECT_TRUE(dico.Contains("empty"));
  EXPECT_FALSE(dico.Contains("other"));
  // A key holding null is still taken; testing the result of Locate against null could not tell it
  // from an absent key.
  EXPECT_EQ(dico.Insert("empty", &dico), 0);
}

}  // namespace
