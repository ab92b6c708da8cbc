// Path functions: joining, splitting at either separator, real paths, temporary folder, path-list search.
#include <gtest/gtest.h>

#include "KORPath.h"
#include "KORTestEnv.h"
#include "KORTestFolder.h"
#include "KORTestLabel.h"

namespace {

// Checks the path functions on plain text and on real folders. Joining, splitting and comparing
// names work on the text alone and accept both slash and backslash, while real paths and the
// path-list search depend on what exists on disk. Results come back through output arguments,
// which the tests often fill beforehand to see whether a refused call left them alone. Environment
// variables are set through KORTestEnv objects.
struct MakeCase {
  const char* dir;
  const char* name;
  const char* expected;
};

class MakePath : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakePath, JoinsWithOneSlash) {
  const auto& c = GetParam();
  // The starting text makes sure that a successful call really replaces what was there.
  KORUnicodeString out("unchanged");
  ASSERT_EQ(KORMakePath(c.dir, c.name, out), 0);
  EXPECT_EQ(out, KORUnicodeString(c.expected));
}

// A separator is added only where neither side brings one, and a backslash at the end of the
// folder counts as one. An empty name still leaves the folder with a closing slash, whereas an
// empty folder gives the bare name without a leading slash, which would have made it absolute.
INSTANTIATE_TEST_SUITE_P(
    Pairs, MakePath,
    ::testing::Values(MakeCase{"/work", "a.KORPart", "/work/a.KORPart"}, MakeCase{"/work/", "a.KORPart", "/work/a.KORPart"},
                      MakeCase{"C:\\work\\", "a.KORPart", "C:\\work\\a.KORPart"},
                      MakeCase{"/work", "/a.KORPart", "/work/a.KORPart"}, MakeCase{"/work", "", "/work/"},
                      MakeCase{"/work/", "", "/work/"}, MakeCase{"", "a.KORPart", "a.KORPart"},
                      MakeCase{"vantorel", "LinkBehaviors.txt", "vantorel/LinkBehaviors.txt"},
                      MakeCase{"/d\xC3\xA9j\xC3\xA0", "\xE9\x83\xA8.KORPart", "/d\xC3\xA9j\xC3\xA0/\xE9\x83\xA8.KORPart"}),
                         [](const auto& info) { return KORTestLabel(info.param.dir) + "_in_" + KORTestLabel(info.param.name); });

TEST(KORMakePath, BothEmptyIsRefused) {
  KORUnicodeString out("unchanged");
  EXPECT_EQ(KORMakePath("", "", out), -1);
  EXPECT_EQ(out, KORUnicodeString("unchanged"));
}

struct SplitCase {
  const char* path;
  const char* dir;
  const char* name;
};

class SplitPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPath, AtTheLastSeparatorOfEitherKind) {
  const auto& c = GetParam();
  KORUnicodeString dir, name;
  ASSERT_EQ(KORSplitPath(c.path, dir, name), 0);
  EXPECT_EQ(dir, KORUnicodeString(c.dir)) << c.path;
  EXPECT_EQ(name, KORUnicodeString(c.name)) << c.path;
}

// The separator itself is dropped, except for the root: "/a.KORPart" gives "/" because an empty
// folder already stands for a path without one. A path ending in a separator has an empty name.
INSTANTIATE_TEST_SUITE_P(Paths, SplitPath,
                         ::testing::Values(SplitCase{"/work/a.KORPart", "/work", "a.KORPart"},
                                           SplitCase{"C:\\work\\a.KORPart", "C:\\work", "a.KORPart"},
                                           SplitCase{"/work\\sub/a.KORPart", "/work\\sub", "a.KORPart"},
                                           SplitCase{"/work/sub\\a.KORPart", "/work/sub", "a.KORPart"},
                                           SplitCase{"a.KORPart", "", "a.KORPart"},
                                           SplitCase{"/a.KORPart", "/", "a.KORPart"},
                                           SplitCase{"/work/", "/work", ""}),
                         [](const auto& info) { return KORTestLabel(info.param.path); });

TEST(KORSplitPath, EmptyPathIsRefused) {
  KORUnicodeString dir, name;
  EXPECT_EQ(KORSplitPath("", dir, name), -1);
}

TEST(KORSplitExtension, LastDotOfTheNameOnly) {
  KORUnicodeString base, ext;
  KORSplitExtension("Part1.v2.KORPart", base, ext);
  EXPECT_EQ(base, KORUnicodeString("Part1.v2"));
  EXPECT_EQ(ext, KORUnicodeString("KORPart"));
  // A dot at the very start belongs to the name of a hidden file and does not begin an extension.
  KORSplitExtension(".profile", base, ext);
  EXPECT_EQ(ext, KORUnicodeString(""));
  // The dot lies in the folder part, so the whole path is the base and the extension is empty.
  KORSplitExtension("dir.d/file", base, ext);
  EXPECT_EQ(base, KORUnicodeString("dir.d/file"));
  EXPECT_EQ(ext, KORUnicodeString(""));
}

TEST(KORGetFilePathFromOfficialVariable, FirstFolderHoldingTheFileWins) {
  KORTestFolder dir;
  dir.Write("one/other.txt", "x");
  const std::string second = dir.Write("two/vantorel/LinkBehaviors.txt", "2");
  dir.Write("three/vantorel/LinkBehaviors.txt", "3");
  // The list holds a folder that does not exist, one without the file and two that have it; the
  // first two must be passed over without ending the search.
  KORTestEnv env("KORReffilesPath", dir.File("missing") + ":" + dir.File("one") + ":" + dir.File("two") + ":" +
                                       dir.File("three"));
  KORUnicodeString relative, found;
  KORMakePath("vantorel", "LinkBehaviors.txt", relative);
  ASSERT_EQ(KORGetFilePathFromOfficialVariable("KORReffilesPath", relative, found), 0);
  EXPECT_EQ(found.ToUTF8(), second);

  KORUnicodeString untouched("untouched");
  EXPECT_EQ(KORGetFilePathFromOfficialVariable("KORReffilesPath", "nowhere.txt", untouched), -1);
  EXPECT_EQ(untouched, KORUnicodeString("untouched"));
  // A variable that is not set is refused just like a file that is not found.
  EXPECT_EQ(KORGetFilePathFromOfficialVariable("KOR_UNSET_PATH_VARIABLE", relative, untouched), -1);
}

TEST(KORGetRealPath, ResolvesDotsAndRefusesMissingPaths) {
  KORTestFolder dir;
  dir.Write("a/b.txt", "x");
  KORUnicodeString real, expected;
  ASSERT_EQ(KORGetRealPath(KORUnicodeString::FromUTF8(dir.File("a/../a/./b.txt")), real), 0);
  // The expected value is resolved as well, because the test folder itself may lie behind a
  // symbolic link.
  ASSERT_EQ(KORGetRealPath(KORUnicodeString::FromUTF8(dir.File("a/b.txt")), expected), 0);
  EXPECT_EQ(real, expected);
  EXPECT_EQ(real.Search("/../"), -1);
  EXPECT_EQ(KORGetRealPath(KORUnicodeString::FromUTF8(dir.File("missing")), real), -1);
}

TEST(KORGetTempDirectory, KorTmpThenTmpdirThenTmp) {
  {
    // The value ends in a slash, which must be gone from the result so that callers see one form.
    KORTestEnv kor("KOR_TMP", "/kor/tmp/");
    KORTestEnv tmp("TMPDIR", "/other");
    EXPECT_EQ(KORGetTempDirectory(), KORUnicodeString("/kor/tmp"));
  }
  {
    KORTestEnv kor("KOR_TMP", std::nullopt);
    KORTestEnv tmp("TMPDIR", "/other");
    EXPECT_EQ(KORGetTempDirectory(), KORUnicodeString("/other"));
  }
  // An empty KOR_TMP counts as not set; taking it literally would give an empty folder name.
  KORTestEnv kor("KOR_TMP", "");
  KORTestEnv tmp("TMPDIR", std::nullopt);
  EXPECT_EQ(KORGetTempDirectory(), KORUnicodeString("/tmp"));
}

TEST(KORIsSameFileName, ComparesNamesApartFromCase) {
  // Folders and separator style are ignored, and just the last part of each path is compared.
  EXPECT_TRUE(KORIsSameFileName("/old/Part1.KORPart", "C:\\new\\PART1.korpart"));
  // The accented letters differ in case too, so folding ASCII letters alone would not be enough.
  EXPECT_TRUE(KORIsSameFileName("\xC3\x89t\xC3\xA9.KORPart", "\xC3\xA9T\xC3\x89.korpart"));
  EXPECT_FALSE(KORIsSameFileName("/a/Part1.KORPart", "/a/Part2.KORPart"));
}

}  // namespace
