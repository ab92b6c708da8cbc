// The INI section reader: which lines of which section give key names, and files that give none.
#include "KORTestFolder.h"
#include "KORVtiIniFile.h"

#include <gtest/gtest.h>

namespace {

// The host list counts from 1, hence the loop bounds. A file that cannot be read shows up here
// just as an empty result.
std::vector<std::string> Keys(const std::string& path, const char* section) {
  KORListValKORUnicodeString keys;
  KORVtiReadIniFile(KORUnicodeString::FromUTF8(path), section).ReadKeyNames(keys);
  std::vector<std::string> out;
  for (int i = 1; i <= keys.Size(); ++i) out.push_back(keys[i].ToUTF8());
  return out;
}

// Section names are compared trimmed and without case, so "[ s ]" answers for "S". A header
// without its closing bracket opens no section, and the key after it is lost. Keys that differ
// only in case count as one, and the first spelling is kept.
TEST(KORVtiIniFileTest, KeyNamesOfOneSection) {
  KORTestFolder folder;
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"keys with and without values, trimmed", "[S]\n  Alpha = 1 \nBeta\n\r\nGamma=\n", {"Alpha", "Beta", "Gamma"}},
      {"only the asked section, named in any case", "[T]\nNo=1\n[ s ]\nYes=1\n[U]\nNo2\n", {"Yes"}},
      {"a section given twice adds up", "[S]\nA=1\n[T]\nB=1\n[S]\nC=1\n", {"A", "C"}},
      {"comments and lines without a name", "[S]\n; A=1\n# B=1\n=3\nC=1\n", {"C"}},
      {"a key given twice is listed once, as first written", "[S]\nKey=1\nKEY=2\n", {"Key"}},
      {"a byte-order mark before the first section", "\xEF\xBB\xBF[S]\nA=1\n", {"A"}},
      {"no such section", "[T]\nA=1\n", {}},
      {"keys before any section belong to none", "A=1\n[S]\n", {}},
      {"an unclosed section header opens nothing", "[S\nA=1\n", {}},
  };
  // The counter gives each case a file of its own, so no case reads what an earlier one wrote.
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.Write("f" + std::to_string(i++) + ".ini", c.text);
    EXPECT_EQ(Keys(path, "S"), c.keys);
  }
  EXPECT_TRUE(Keys(folder.File("missing.ini"), "S").empty());
  EXPECT_TRUE(Keys("", "S").empty());
}

// The reader does not clear the list, so a caller can collect the keys of several sections or
// files in one list, but must empty it to start afresh.
TEST(KORVtiIniFileTest, KeysAreAppendedToWhatTheListHolds) {
  KORTestFolder folder;
  const std::string path = folder.Write("f.ini", "[S]\nA=1\n");
  KORListValKORUnicodeString keys;
  keys.Append("before");
  KORVtiReadIniFile(KORUnicodeString::FromUTF8(path), "S").ReadKeyNames(keys);
  ASSERT_EQ(keys.Size(), 2);
  EXPECT_EQ(keys[1], KORUnicodeString("before"));
  EXPECT_EQ(keys[2], KORUnicodeString("A"));
}

}  // namespace
