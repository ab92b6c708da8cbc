// Writing: round trips in several encodings, escaping, and file replacement that never tears the old file.
#include "KORXMLParser.h"
#include "KORTestFolder.h"
#include "KORTestFiles.h"
#include "KORXMLWriter.h"
#include "KORTestLabel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Builds the tree that most writing tests store, mixing markup characters, text outside Latin-1,
// CDATA, a comment and an empty element. The tests write it to memory or to a file, then read back
// the tree, the bytes or the state of the folder. Those on replacement start from an existing file
// and check its content, its permissions and that no second file stays beside it.
KORXMLDocument Sample() {
  KORXMLDocument document("Product", "KORVtiInfo");
  KORXMLNode& root = *document.Root();
  root.SetAttribute("zeta", "last-but-first");
  root.SetAttribute("alpha", "quote \" amp & lt < gt > apos '");
  root.SetAttribute("name", "Pièce Ærø 部品");
  KORXMLNode& instance = root.AppendElement("Instance");
  instance.SetAttribute("position", "1 0 0 0 1 0 0 0 1 10.5 -2 3");
  instance.AppendText("text with <markup> & café");
  // The two brackets are not followed by a greater-than sign, since that sequence would end the
  // CDATA section.
  root.AppendChild(KORXMLNode::CData("raw <kept> ]] as is"));
  root.AppendChild(KORXMLNode::Comment(" note "));
  root.AppendElement("Empty");
  return document;
}

// The parameter is the name of the encoding to write in.
class KORXMLEncodingTest : public testing::TestWithParam<const char*> {};

TEST_P(KORXMLEncodingTest, RoundTripGivesTheSameTree) {
  KORTestFolder folder{"korxml"};
  const std::string path = folder.File("round.xml");
  KORXMLWriteOptions options;
  options.encoding = GetParam();
  const KORXMLDocument written = Sample();
  ASSERT_TRUE(KORXMLWriter::WriteFile(written, path, options));

  KORXMLDocument read;
  ASSERT_TRUE(KORXMLParser::ParseFile(path, read));
  EXPECT_EQ(read.Encoding(), GetParam());
  // The sample holds characters that ISO-8859-1 lacks, so the trees match there only if the writer
  // falls back to character references.
  EXPECT_TRUE(*read.Root() == *written.Root());
}

// The encoding names contain hyphens, which GoogleTest does not allow in a test name, so they pass
// through KORTestLabel.
INSTANTIATE_TEST_SUITE_P(Encodings, KORXMLEncodingTest, testing::Values("UTF-8", "ISO-8859-1", "UTF-16"),
                         [](const auto& info) { return KORTestLabel(info.param); });

TEST(KORXMLWriterTest, Latin1FileHoldsLatin1BytesAndReferencesForTheRest) {
  KORXMLDocument document("R");
  // The first character is U+00E9, the single byte E9 in Latin-1. The second is U+20AC, decimal
  // 8364, and can only be written as a reference.
  document.Root()->SetAttribute("v", "é€");
  KORXMLWriteOptions options;
  options.encoding = "ISO-8859-1";
  std::string text;
  ASSERT_TRUE(KORXMLWriter::WriteMemory(document, text, options));
  EXPECT_NE(text.find("encoding=\"ISO-8859-1\""), std::string::npos);
  EXPECT_NE(text.find('\xE9'), std::string::npos);       // é as one byte
  EXPECT_NE(text.find("&#8364;"), std::string::npos);    // € has no Latin-1 byte
}

TEST(KORXMLWriterTest, UnknownEncodingAndEmptyDocumentFail) {
  // The old text must survive both failures, so a caller's string is not cleared by a write that
  // fails.
  std::string text = "unchanged";
  KORXMLWriteOptions options;
  options.encoding = "NO-SUCH-ENCODING";
  EXPECT_FALSE(KORXMLWriter::WriteMemory(Sample(), text, options));
  EXPECT_FALSE(KORXMLWriter::WriteMemory(KORXMLDocument(), text));
  EXPECT_EQ(text, "unchanged");
}

TEST(KORXMLWriterTest, ReplacementKeepsPermissionsAndLeavesNoTemporary) {
  KORTestFolder folder{"korxml"};
  const std::string path = folder.Write("doc.xml", "<old/>");
  // Owner read and write with group read is mode 0640, which differs from the 0644 a new file gets
  // under the common mask 022, so a lost mode would be noticed.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  ASSERT_TRUE(KORXMLWriter::WriteFile(Sample(), path));
  EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
  // One entry means the document alone, with no temporary file left beside it.
  EXPECT_EQ(entries, 1);
}

// The file-size limit makes the write stop part-way, as a full disk does.
TEST(KORXMLWriterTest, WriteFailingHalfWayLeavesTheOldFileIntact) {
  KORTestFolder folder{"korxml"};
  const std::string old = "<Old>" + std::string(100, 'x') + "</Old>";
  const std::string path = folder.Write("doc.xml", old);
  KORXMLDocument big("Big");
  // The 64 KiB of text is far above the 4096 byte limit set below, while the old file of 111 bytes
  // fits under it.
  big.Root()->AppendText(std::string(64 * 1024, 'y'));

  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with an
  // error the writer can report.
  auto* previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // Only the soft limit is lowered, because an unprivileged process could not raise the hard limit
  // again.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  KORXMLStatus status = KORXMLWriter::WriteFile(big, path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  // Checked after the limit and the signal handler are restored, as a failing ASSERT returns at
  // once and would leave both changed for later tests.
  ASSERT_FALSE(status);
  EXPECT_NE(status.Error().message.find("cannot write"), std::string::npos);
  EXPECT_EQ(KORTestReadFile(path), old);
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
  EXPECT_EQ(entries, 1) << "the temporary file must be removed";
}

TEST(KORXMLWriterTest, ReadOnlyFileIsNotReplacedAndNewFilesFollowTheMask) {
  KORTestFolder folder{"korxml"};
  const std::string path = folder.Write("locked.xml", "<Old/>");
  // The folder stays writable, and POSIX lets a rename replace a file there whatever the file's
  // own mode, so the refusal must come from looking at that mode.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  KORXMLStatus status = KORXMLWriter::WriteFile(Sample(), path);
  ASSERT_FALSE(status);
  EXPECT_NE(status.Error().message.find("read-only"), std::string::npos);
  EXPECT_EQ(KORTestReadFile(path), "<Old/>");

  // The usual creation mode 0666 without the bits of 027 is 0640, as expected below. A temporary
  // from mkstemp starts as 0600, so its mode would not do as it is.
  const mode_t previous = ::umask(027);
  ASSERT_TRUE(KORXMLWriter::WriteFile(Sample(), folder.File("new.xml")));
  ::umask(previous);
  EXPECT_EQ(std::filesystem::status(folder.File("new.xml")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
}

TEST(KORXMLWriterTest, MissingFolderOrFolderTargetFails) {
  KORTestFolder folder{"korxml"};
  // The writer does not create missing parent folders.
  EXPECT_FALSE(KORXMLWriter::WriteFile(Sample(), folder.File("no/such/doc.xml")));
  EXPECT_FALSE(KORXMLWriter::WriteFile(Sample(), folder.Path()));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path()));
}

}  // namespace
