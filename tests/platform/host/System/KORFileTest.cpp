// File functions: status, access, the KORFOpen family, copies, identity and directory listing.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "KORDirectory.h"
#include "KORFile.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"
#include "KORTestGuard.h"

namespace {

// Checks the file functions against real files, links, pipes and devices, with every test building
// what it needs in a KORTestFolder of its own. Most calls answer 0 for success and -1 for refusal,
// but KORFEof answers 1 while there is more to read and KORIdenticaleFile answers 1 for two
// different files. Handles go from KORFOpen through reads or writes to KORFClose, or are closed
// when their KORFile goes out of scope. The copy and atomic-write tests also look at the folder
// afterwards, since a temporary file left behind would show up as an extra entry.
KORUnicodeString U(const std::string& s) { return KORUnicodeString::FromUTF8(s); }

TEST(KORFileStat, SizeTimesAndKind) {
  KORTestFolder dir;
  const std::string file = dir.Write("f.txt", "12345");
  KORFileStatus st;
  // The last argument chooses whether a link is followed: 1 describes the file it leads to, 0 the
  // link itself.
  ASSERT_EQ(KORFileStat(U(file), st, 1), 0);
  EXPECT_EQ(st.size, 5);
  EXPECT_TRUE(st.isRegularFile);
  EXPECT_FALSE(st.isDirectory);
  EXPECT_GT(st.modificationTime, 0);
  ASSERT_EQ(KORFileStat(U(dir.Path()), st), 0);
  EXPECT_TRUE(st.isDirectory);
  EXPECT_EQ(KORFileStat(U(dir.File("missing")), st), -1);
  // An empty path gets the same answer as a missing file.
  EXPECT_EQ(KORFileStat("", st), -1);
}

TEST(KORFileStat, LinksFollowedOrNot) {
  KORTestFolder dir;
  const std::string file = dir.Write("target.txt", "abc");
  std::filesystem::create_symlink(file, dir.File("link"));
  KORFileStatus st;
  ASSERT_EQ(KORFileStat(U(dir.File("link")), st, 1), 0);
  EXPECT_TRUE(st.isRegularFile);
  ASSERT_EQ(KORFileStat(U(dir.File("link")), st, 0), 0);
  EXPECT_TRUE(S_ISLNK(st.mode));
}

TEST(KORFileAccess, ExistsReadWrite) {
  KORTestFolder dir;
  const std::string file = dir.Write("ro.txt", "x");
  EXPECT_EQ(KORFileAccess(U(file), KORFileExists), 0);
  EXPECT_EQ(KORFileAccess(U(file), KORFileReadable), 0);
  EXPECT_EQ(KORFileAccess(U(dir.File("missing")), KORFileExists), -1);
  EXPECT_EQ(KORFileAccess(U(file), 1), -1) << "execute is not a mode of ours";
  chmod(file.c_str(), 0444);
  if (geteuid() != 0) {  // root writes anywhere
    EXPECT_EQ(KORFileAccess(U(file), KORFileWritable), -1);
  }
  EXPECT_EQ(KORFileAccess(U(dir.Path()), KORFileWritable), 0);
}

TEST(KORFOpen, WriteAppendThenReadLineByLine) {
  KORTestFolder dir;
  const KORUnicodeString path = U(dir.File("rec.xml"));
  {
    // The inner scopes end the life of one handle before the next opens the same path, so the
    // later open sees everything that was written.
    KORFile f;
    ASSERT_EQ(KORFOpen(path, "w", f), 0);
    EXPECT_EQ(KORFPuts(f, "<KORVtiRecordBloc 1>\n"), 0);
    EXPECT_EQ(KORFClose(f), 0);
    EXPECT_EQ(KORFClose(f), -1) << "closing twice is refused";
  }
  {
    KORFile f;
    ASSERT_EQ(KORFOpen(path, "a", f), 0);
    // KORFPuts adds no line end of its own, so "last" stays without one and tests the unterminated
    // final line.
    EXPECT_EQ(KORFPuts(f, "a;b;c;d;e\r\nlast"), 0);
  }  // closed by its owner
  KORFile f;
  ASSERT_EQ(KORFOpen(path, "r", f), 0);
  char buffer[64];
  std::vector<std::string> lines;
  // The comparison with 1 matters: a closed handle gives -1, which a plain truth test would take
  // for "more to read".
  while (KORFEof(f) == 1) {
    ASSERT_EQ(KORFGets(f, buffer, sizeof buffer), 0);
    lines.emplace_back(buffer);
  }
  // Both "\n" and "\r\n" are stripped from what KORFGets returns, and a last line without an
  // ending still counts as a line.
  EXPECT_EQ(lines, (std::vector<std::string>{"<KORVtiRecordBloc 1>", "a;b;c;d;e", "last"}));
  EXPECT_EQ(KORFEof(f), 0);
  EXPECT_EQ(KORFGets(f, buffer, sizeof buffer), -1);
}

TEST(KORFGets, LongLinesContinueAndBadArgumentsAreRefused) {
  KORTestFolder dir;
  const KORUnicodeString path = U(dir.Write("long.txt", "abcdefgh\nz\n"));
  KORFile f;
  ASSERT_EQ(KORFOpen(path, "r", f), 0);
  // Four bytes hold three characters and the terminating zero, so "abcdefgh" arrives as "abc",
  // "def" and then "gh".
  char small[4];
  ASSERT_EQ(KORFGets(f, small, sizeof small), 0);
  EXPECT_STREQ(small, "abc");
  ASSERT_EQ(KORFGets(f, small, sizeof small), 0);
  EXPECT_STREQ(small, "def");
  // A size of 1 has room for the terminator alone. The refusal consumes nothing, as the next good
  // read still returns "gh".
  EXPECT_EQ(KORFGets(f, small, 1), -1);
  EXPECT_EQ(KORFGets(f, nullptr, 10), -1);
  KORString rest;
  // The KORString form reads on from where the buffer form stopped and takes the rest of the line
  // whatever its length.
  ASSERT_EQ(KORFGets(f, rest), 0);
  EXPECT_EQ(rest, KORString("gh"));
  ASSERT_EQ(KORFGets(f, rest), 0);
  EXPECT_EQ(rest, KORString("z"));
  EXPECT_EQ(KORFGets(f, rest), -1);
  KORFile closed;
  EXPECT_EQ(KORFGets(closed, rest), -1);
  EXPECT_EQ(KORFEof(closed), -1);
  EXPECT_EQ(KORFPuts(closed, "x"), -1);
  EXPECT_EQ(KORFOpen(U(dir.File("missing/file")), "r", closed), -1);
}

// Pipes and devices neither block an open nor run a read on for ever; sizes are checked before reading.
TEST(KORReadRegularFile, OnlyRegularFilesWithinTheLimitAreRead) {
  KORTestFolder dir;
  const std::string pipe = dir.File("pipe");
  // Nobody writes to this pipe, so an ordinary blocking open for reading would wait for ever.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string small = dir.Write("small.txt", "12345");
  KORTestGuard guard("reading pipes and devices");
  // Filled beforehand so that a refused read which cleared or changed the text would be noticed.
  std::string content = "kept";
  std::string error;
  for (const std::string& path : {pipe, std::string("/dev/zero"), std::string("/dev/null")}) {
    SCOPED_TRACE(path);
    // The limit of 1 MiB is far above what is needed here, so the refusal comes from the kind of
    // file and not from its size.
    EXPECT_EQ(KORReadRegularFile(path, 1 << 20, content, error), -1);
    EXPECT_EQ(error, "is not a regular file");
    KORFile f;
    EXPECT_EQ(KORFOpen(U(path), "r", f), -1);
    EXPECT_EQ(KORFOpen(U(path), "w", f), -1);
    // Overwriting is allowed here, which leaves the source's kind as the reason for the refusal.
    EXPECT_EQ(KORFCopy(U(path), U(dir.File("copy")), 1), -1);
  }
  EXPECT_EQ(content, "kept") << "a refused read leaves the caller's text alone";
  EXPECT_FALSE(std::filesystem::exists(dir.File("copy")));
  // The limit is inclusive: five bytes are refused with a limit of 4 and read with a limit of 5
  // below.
  EXPECT_EQ(KORReadRegularFile(small, 4, content, error), -1);
  EXPECT_EQ(error, "is larger than 4 bytes");
  EXPECT_EQ(KORReadRegularFile(dir.Path(), 4, content, error), -1);
  EXPECT_EQ(error, "is a folder, not a file");
  EXPECT_EQ(KORReadRegularFile(dir.File("missing"), 4, content, error), -1);
  // Only part of the text is compared, because the rest of the message comes with the system's
  // error.
  EXPECT_NE(error.find("No such file"), std::string::npos);
  ASSERT_EQ(KORReadRegularFile(small, 5, content, error), 0);
  EXPECT_EQ(content, "12345");
}

TEST(KORFCopy, OverwriteFlagDecidesAndTargetIsNeverHalfWritten) {
  KORTestFolder dir;
  const std::string src = dir.Write("Part.cgr", std::string(200000, 'c'));
  const std::string existing = dir.Write("Part_.cgr", "old");
  // With 0 as last argument an existing target is refused, with 1 it is replaced. A target that
  // does not exist yet is accepted with 0 as well.
  EXPECT_EQ(KORFCopy(U(src), U(existing), 0), -1);
  EXPECT_EQ(KORTestReadFile(existing), "old") << "a refused copy leaves the target as it was";
  EXPECT_EQ(KORFCopy(U(src), U(existing), 1), 0);
  EXPECT_EQ(KORTestReadFile(existing), KORTestReadFile(src));
  EXPECT_EQ(KORFCopy(U(src), U(dir.File("new.cgr")), 0), 0);
  EXPECT_EQ(KORTestReadFile(dir.File("new.cgr")).size(), 200000u);
  EXPECT_EQ(KORFCopy(U(dir.File("missing")), U(dir.File("x")), 1), -1);
  EXPECT_EQ(KORFCopy(U(src), U(src), 1), -1) << "a copy onto itself would empty the file";
  EXPECT_EQ(KORTestReadFile(src).size(), 200000u);
  // The three entries are Part.cgr, Part_.cgr and new.cgr; the failed copy from "missing" must not
  // have created "x".
  EXPECT_EQ(KORListDirectory(U(dir.Path())).Size(), 3) << "no temporary file left behind";
}

TEST(KORFCopy, KeepsPermissions) {
  KORTestFolder dir;
  const std::string src = dir.Write("ro.KORPart", "x");
  chmod(src.c_str(), 0444);
  ASSERT_EQ(KORFCopy(U(src), U(dir.File("copy.KORPart")), 0), 0);
  KORFileStatus st;
  ASSERT_EQ(KORFileStat(U(dir.File("copy.KORPart")), st), 0);
  // The mask drops the file type bits that st.mode also carries and leaves the permissions.
  EXPECT_EQ(st.mode & 0777, 0444u);
}

TEST(KORWriteFileAtomically, ReplacesContentAndKeepsPermissions) {
  KORTestFolder dir;
  // The old text is longer than the new one, so writing over it without shortening the file would
  // leave a tail behind.
  const std::string path = dir.Write("private.txt", "old content that is longer");
  chmod(path.c_str(), 0600);
  ASSERT_EQ(KORWriteFileAtomically(U(path), "new"), 0);
  EXPECT_EQ(KORTestReadFile(path), "new");
  KORFileStatus st;
  ASSERT_EQ(KORFileStat(U(path), st), 0);
  EXPECT_EQ(st.mode & 0777, 0600u);
  EXPECT_EQ(KORWriteFileAtomically(U(dir.File("missing/x.txt")), "x"), -1);
  EXPECT_EQ(KORListDirectory(U(dir.Path())).Size(), 1) << "no temporary left after success or failure";
}

TEST(KORIdenticaleFile, SameNodeDifferentFileOrUnreadable) {
  KORTestFolder dir;
  const std::string a = dir.Write("a.txt", "same");
  const std::string b = dir.Write("b.txt", "same");
  // The two paths differ as text but lead to the same node, so comparing strings would give the
  // wrong answer.
  EXPECT_EQ(KORIdenticaleFile(U(a), U(dir.Path() + "/./a.txt")), 0);
  EXPECT_EQ(KORIdenticaleFile(U(a), U(b)), 1) << "equal content is still another file";
  EXPECT_EQ(KORIdenticaleFile(U(a), U(dir.File("missing"))), -1);
}

TEST(KORDirectory, ListsEntriesWithoutDotsAndClosesItself) {
  KORTestFolder dir;
  dir.Write("b.KORPart", "");
  dir.Write("a.KORProduct", "");
  // This makes the folder "sub" too. The listing does not descend, so the count is three: the two
  // files and "sub", without c.txt.
  dir.Write("sub/c.txt", "");
  KORDirectory d;
  ASSERT_EQ(KOROpenDirectory(U(dir.Path()), d), 0);
  int count = 0;
  for (KORUnicodeString name; KORReadDirectory(d, name) == 0;) {
    EXPECT_NE(name, KORUnicodeString("."));
    EXPECT_NE(name, KORUnicodeString(".."));
    ++count;
  }
  EXPECT_EQ(count, 3);
  EXPECT_EQ(KORCloseDirectory(d), 0);
  EXPECT_EQ(KORCloseDirectory(d), -1);
  KORUnicodeString name;
  // Reading a closed directory gives -1, so a loop that runs while the result is 0 stops there
  // too.
  EXPECT_EQ(KORReadDirectory(d, name), -1);
  const auto names = KORListDirectory(U(dir.Path()));
  ASSERT_EQ(names.Size(), 3);
  // Positions start at 1, and a.KORProduct comes first although b.KORPart was written before it.
  EXPECT_EQ(names[1], KORUnicodeString("a.KORProduct"));
  EXPECT_EQ(KOROpenDirectory(U(dir.File("b.KORPart")), d), -1) << "a file is not a folder";
  EXPECT_EQ(KOROpenDirectory(U(dir.File("missing")), d), -1);
}

}  // namespace
