// The text XML can hold: what every writer checks before it writes, so the parser never meets it.
#include "KORXMLText.h"

#include <KORXMLDocument.h>
#include <KORXMLParser.h>
#include <KORXMLWriter.h>

#include <gtest/gtest.h>

namespace {

struct TextCase {
  const char* label;
  std::string text;
  const char* refusal;  // a piece of the reason; empty when XML holds the text
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class KORXMLTextTest : public testing::TestWithParam<TextCase> {};

// The check agrees with the parser: what it accepts is read back the same from a written document, what
// it refuses the parser would have refused.
TEST_P(KORXMLTextTest, AgreesWithTheParser) {
  const TextCase& c = GetParam();
  const std::string refusal = KORXMLTextRefusal(c.text);
  if (*c.refusal == '\0') {
    EXPECT_EQ(refusal, "");
    KORXMLDocument document("Root");
    document.Root()->SetAttribute("value", c.text);
    std::string written;
    ASSERT_TRUE(KORXMLWriter::WriteMemory(document, written));
    KORXMLDocument read;
    ASSERT_TRUE(KORXMLParser::ParseMemory(written, read));
    EXPECT_EQ(read.Root()->GetAttribute("value"), c.text);
  } else {
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KORXMLTextTest,
    testing::Values(TextCase{"Plain", "Bolt M8", ""}, TextCase{"Empty", "", ""},
                    TextCase{"TabLineBreakReturn", "a\tb\nc\rd", ""},
                    TextCase{"Accents", "Écrou à œil — 部品 𝄞", ""},
                    TextCase{"Markup", "<a href=\"x\">&amp;</a>", ""},
                    TextCase{"StartOfHeading", "ab\x01", "control character 0x01 at byte 3"},
                    TextCase{"VerticalTab", "\x0B", "control character 0x0B at byte 1"},
                    TextCase{"Escape", "\x1B[31m", "control character 0x1B"},
                    TextCase{"Nul", std::string("cut\0here", 8), "NUL character at byte 4"},
                    TextCase{"CutSequence", "caf\xC3", "not UTF-8 at byte 4"},
                    TextCase{"Overlong", "\xC0\xAF", "not UTF-8"},
                    TextCase{"Surrogate", "\xED\xA0\x80", "not UTF-8"},
                    TextCase{"NonCharacter", "\xEF\xBF\xBF", "non-character U+FFFF"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

}  // namespace
