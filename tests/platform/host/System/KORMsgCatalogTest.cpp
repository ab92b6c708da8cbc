// Message catalogues: defaults, parameter markers, files found along KORMsgCatalogPath, malformed lines.
#include <gtest/gtest.h>

#include <vector>

#include "KORMsgCatalog.h"
#include "KORRscCatalog.h"
#include "KORTestEnv.h"
#include "KORTestFolder.h"
#include "KORTraceChannel.h"
#include "KORTestLabel.h"

namespace {

// Checks how a message is found and filled in: a catalogue name leads to a file along
// KORMsgCatalogPath, the key to a text in it, and the markers /p1, /p2 and so on to the caller's
// parameters. When the file or the key is missing, the caller's default takes the place of the
// text. Catalogues stay in a cache shared between tests, so the order of writing files, looking up
// and resetting matters.
KORListValKORUnicodeString Params(const std::vector<const char*>& values) {
  KORListValKORUnicodeString list;
  for (const char* v : values) list.Append(KORUnicodeString(v));
  return list;
}

// The cache is emptied before and after each test, because a catalogue read from one test's folder
// would otherwise still answer in the next.
class KORMsgCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override { KORMsgCatalog::ResetCache(); }
  void TearDown() override { KORMsgCatalog::ResetCache(); }
  KORTestFolder dir;
};

TEST_F(KORMsgCatalogTest, MissingCatalogueOrKeyGivesTheDefaultWithParameters) {
  KORTestEnv path("KORMsgCatalogPath", dir.Path());
  // The default goes through the same replacement as a found text, so "/p1" becomes "Part1" even
  // without a catalogue.
  EXPECT_EQ(KORMsgCatalog::BuildMessage("NoSuchCatalog", "Save.Title", "Save /p1", Params({"Part1"})),
            KORUnicodeString("Save Part1"));
  dir.Write("Known.KORNLS", "Other = \"x\";\n");
  // Here the file is found and only the key is missing, which must give the same result as no file
  // at all.
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Known", "Missing", "Default", {}), KORUnicodeString("Default"));
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Known", "Missing", "", {}), KORUnicodeString(""));
}

struct ParamCase {
  const char* text;
  std::vector<const char*> params;
  const char* expected;
};

class ReplaceParameters : public ::testing::TestWithParam<ParamCase> {};

TEST_P(ReplaceParameters, MarkersTakeTheirParameter) {
  const auto& c = GetParam();
  EXPECT_EQ(KORMsgCatalog::ReplaceParameters(c.text, Params(c.params)), KORUnicodeString(c.expected));
}

// A marker takes all the digits that follow, so /p12 means the twelfth parameter and not the first
// followed by a 2. Markers without a matching parameter stay as they are, and inserted text is not
// searched again, which keeps a parameter that itself reads "/p1" intact. KORTestLabel makes the
// test names, since gtest does not accept spaces or slashes in them.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReplaceParameters,
    ::testing::Values(ParamCase{"/p1 and /p2", {"a", "b"}, "a and b"},
                      ParamCase{"/p2 before /p1", {"a", "b"}, "b before a"},
                      ParamCase{"twice /p1 /p1", {"x"}, "twice x x"},
                      ParamCase{"no parameter /p3", {"a"}, "no parameter /p3"},
                      ParamCase{"/p12 is not /p1", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "twelve"},
                                "twelve is not 1"},
                      ParamCase{"value /p1 stays", {"/p1"}, "value /p1 stays"},
                      ParamCase{"/path and /p", {"a"}, "/path and /p"}),
                         [](const auto& info) { return KORTestLabel(info.param.text); });

TEST_F(KORMsgCatalogTest, FileInTheFirstFolderThatHasItIsUsed) {
  const std::string first = dir.File("first");
  const std::string second = dir.File("second");
  // The first folder exists and holds a catalogue, but not the one asked for, so the search has to
  // go on to the second.
  dir.Write("first/Unrelated.KORNLS", "A = \"a\";\n");
  dir.Write("second/KORVantorelIntegration.KORNLS",
            "// the main catalogue\n"
            "\n"
            "SaveInterrupted.Title = \"Sauvegarde interrompue\";\n"
            "SaveInterrupted.Text = \"Le document /p1 n'est pas \\\"/p2\\\" \\\\ fin\";\n"
            "  Accent.Text=\"\xC3\xA9t\xC3\xA9 /p1\"  ;\n"
            "Multi.Text = \"line1\\nline2\";\n");
  KORTestEnv path("KORMsgCatalogPath", first + ":" + second);
  EXPECT_EQ(KORMsgCatalog::BuildMessage("KORVantorelIntegration", "SaveInterrupted.Title", "Save interrupted", {}),
            KORUnicodeString("Sauvegarde interrompue"));
  // This line of the file has spaces before the key and before the semicolon and none around the
  // equals sign; the spacing must not matter.
  EXPECT_EQ(KORMsgCatalog::BuildMessage("KORVantorelIntegration", "Accent.Text", "", Params({"ok"})),
            KORUnicodeString("\xC3\xA9t\xC3\xA9 ok"));
  EXPECT_EQ(KORMsgCatalog::BuildMessage("KORVantorelIntegration", "Multi.Text", "", {}),
            KORUnicodeString("line1\nline2"));
  // In the file a backslash protects a quote or another backslash, so the text does not end at the
  // inner quotes.
  EXPECT_EQ(KORMsgCatalog::BuildMessage("KORVantorelIntegration", "SaveInterrupted.Text", "", Params({"P1", "saved"})),
            KORUnicodeString("Le document P1 n'est pas \"saved\" \\ fin"));
  EXPECT_TRUE(KORMsgCatalog::HasMessage("KORVantorelIntegration", "Multi.Text"));
  // The catalogue "Unrelated" is found, yet a key from another catalogue must not be visible
  // through it.
  EXPECT_FALSE(KORMsgCatalog::HasMessage("Unrelated", "Multi.Text"));
}

TEST_F(KORMsgCatalogTest, ACatalogueNamedWithItsFileExtensionIsTheSameCatalogue) {
  dir.Write("KORVantorelIntegration.KORNLS", "ERR_0023 = \"Vantorel raised an error during:\";\n");
  KORTestEnv path("KORMsgCatalogPath", dir.Path());
  // The extension may be written as .KORNls or .KORNLS or left out; each form must lead to the one
  // file on disk.
  for (const char* name : {"KORVantorelIntegration", "KORVantorelIntegration.KORNls", "KORVantorelIntegration.KORNLS"}) {
    EXPECT_EQ(KORMsgCatalog::BuildMessage(name, "ERR_0023", "ERR_0023", {}), KORUnicodeString("Vantorel raised an error during:"))
        << name;
    EXPECT_TRUE(KORMsgCatalog::HasMessage(name, "ERR_0023")) << name;
  }
}

TEST_F(KORMsgCatalogTest, MalformedLinesAreTracedAndSkippedTheRestCounts) {
  dir.Write("Broken.KORNLS",
            "Good1 = \"one\";\n"
            "NoQuotes = one;\n"
            "Unterminated = \"one;\n"
            "= \"no key\";\n"
            "NoSemicolon = \"x\"\n"
            "Good2 = \"two\";\n");
  KORTestEnv path("KORMsgCatalogPath", dir.Path());
  KORTraceChannel* channel = KORTraceChannel::Find("KORMsgCatalog");
  ASSERT_NE(channel, nullptr);
  // Tracing must be on before the first look-up, because that is when the file is read and its bad
  // lines are reported.
  channel->SetOn(true);
  KORTraceCapture capture("KORMsgCatalog");
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Broken", "Good1", "", {}), KORUnicodeString("one"));
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Broken", "Good2", "", {}), KORUnicodeString("two"));
  // The malformed line counts as absent, so the default is used rather than the unquoted text.
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Broken", "NoQuotes", "dflt", {}), KORUnicodeString("dflt"));
  // The channel is found by name and not owned here, so it is switched off again for whatever runs
  // next.
  channel->SetOn(false);
  EXPECT_EQ(capture.Lines().size(), 4u);
  EXPECT_TRUE(capture.Contains("Broken.KORNLS:2:"));
}

TEST_F(KORMsgCatalogTest, ResourceCataloguesAreSeparateFilesOfTheSameFormat) {
  KORTestEnv path("KORMsgCatalogPath", dir.Path());
  dir.Write("KORVtiGlobalRefreshInfoNew.KORNLS", "Icon.Update = \"a message\";\n");
  dir.Write("KORVtiGlobalRefreshInfoNew.KORRsc", "Icon.Update = \"I_GRUpdate\";\n");
  // Both files share name and key and differ only in extension, so a cache that ignored the
  // extension would mix them up.
  EXPECT_EQ(KORRscCatalog::BuildResource("KORVtiGlobalRefreshInfoNew", "Icon.Update", ""), KORUnicodeString("I_GRUpdate"));
  EXPECT_EQ(KORMsgCatalog::BuildMessage("KORVtiGlobalRefreshInfoNew", "Icon.Update", "", {}),
            KORUnicodeString("a message"));
  EXPECT_EQ(KORRscCatalog::BuildResource("KORVtiGlobalRefreshInfoNew", "Icon.None", "I_Default"),
            KORUnicodeString("I_Default"));
}

TEST_F(KORMsgCatalogTest, CatalogueIsReadOnceUntilReset) {
  KORTestEnv path("KORMsgCatalogPath", dir.Path());
  dir.Write("Cached.KORNLS", "K = \"old\";\n");
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Cached", "K", "", {}), KORUnicodeString("old"));
  dir.Write("Cached.KORNLS", "K = \"new\";\n");
  // The file has changed on disk, but the cached text is still returned until ResetCache is
  // called.
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Cached", "K", "", {}), KORUnicodeString("old"));
  KORMsgCatalog::ResetCache();
  EXPECT_EQ(KORMsgCatalog::BuildMessage("Cached", "K", "", {}), KORUnicodeString("new"));
}

}  // namespace
