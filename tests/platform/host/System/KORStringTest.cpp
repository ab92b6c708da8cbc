// The host strings: UTF-8/UTF-16 boundary, comparisons, searching and editing, numbers and BSTR.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "KORString.h"
#include "KORUnicodeString.h"
#include "KORTestLabel.h"

namespace {

// Checks the 8-bit and the UTF-16 string classes: conversion both ways, comparison, searching,
// cutting and replacing, number text, and exchange through BSTR and variants. Where many inputs
// share one rule, a small struct holds a case, a parameterised test applies the rule, and an
// instantiation lists the cases with a readable name for each. Input beyond ASCII is mostly
// written as escaped UTF-8 bytes, so the results do not hang on the encoding of the source.
// Positions and lengths in the UTF-16 class count code units, not characters.
struct RoundTripCase {
  const char* label;
  const char* utf8;
  std::u16string utf16;
};

class UnicodeRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(UnicodeRoundTrip, Utf8ToUtf16AndBackIsExact) {
  const auto& c = GetParam();
  const KORUnicodeString s(c.utf8);
  EXPECT_EQ(s.Std(), c.utf16);
  // For the surrogate pair case this is 4: one unit each for a and b and two for the character
  // between them, though the UTF-8 text has six bytes.
  EXPECT_EQ(s.GetLength(), static_cast<int>(c.utf16.size())) << "length counts UTF-16 code units";
  EXPECT_EQ(s.ToUTF8(), c.utf8);
  EXPECT_STREQ(s.ConvertToChar(), c.utf8);
  // The 8-bit class holds the same UTF-8 bytes, so the way through it has to end in the same text.
  EXPECT_EQ(KORUnicodeString(KORString(c.utf8)), s);
}

// Some literals are split because a hex escape takes in each hex digit that follows: written in
// one piece, the c and e after \xA8 would become part of the escape. The labels become test names,
// so they have to be unique and keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Texts, UnicodeRoundTrip,
    ::testing::Values(RoundTripCase{"ascii", "Part1.KORPart", u"Part1.KORPart"},
                      RoundTripCase{"accents", "Pi\xC3\xA8" "ce \xC3\xA9t\xC3\xA9", u"Pi\u00E8ce \u00E9t\u00E9"},
                      RoundTripCase{"cjk", "\xE9\x83\xA8\xE5\x93\x81", u"\u90E8\u54C1"},
                      RoundTripCase{"surrogate_pair", "a\xF0\x9F\x98\x80" "b", u"a\U0001F600b"},
                      RoundTripCase{"max_code_point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
                      RoundTripCase{"empty", "", u""}),
    [](const auto& info) { return std::string(info.param.label); });

struct InvalidCase {
  const char* label;
  std::string bytes;
  std::u16string expected;
};

class InvalidUtf8 : public ::testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidUtf8, BecomesReplacementCharacterAndKeepsTheRest) {
  const auto& c = GetParam();
  const KORUnicodeString s = KORUnicodeString::FromUTF8(c.bytes);
  EXPECT_EQ(s.Std(), c.expected);
  // Whatever came in, what goes out is valid UTF-8 that reads back the same.
  EXPECT_EQ(KORUnicodeString::FromUTF8(s.ToUTF8()), s);
}

// One U+FFFD stands for a whole bad sequence, not for each byte: two bytes of a cut three-byte
// character give one, and so do the four bytes of a code beyond U+10FFFF. A byte that cannot
// continue the sequence is kept as text, so the x after a lone \xE9 survives.
INSTANTIATE_TEST_SUITE_P(
    Bytes, InvalidUtf8,
    ::testing::Values(InvalidCase{"lone_continuation", "a\x80" "b", u"a\uFFFDb"},
                      InvalidCase{"truncated_at_end", "ab\xE9\x83", u"ab\uFFFD"},
                      InvalidCase{"truncated_before_ascii", "\xE9" "x", u"\uFFFDx"},
                      InvalidCase{"overlong_slash", "\xC0\xAF", u"\uFFFD"},
                      InvalidCase{"encoded_surrogate", "\xED\xA0\x80", u"\uFFFD"},
                      InvalidCase{"beyond_unicode", "\xF4\x90\x80\x80", u"\uFFFD"},
                      InvalidCase{"byte_ff", "\xFFz", u"\uFFFDz"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(KORUnicodeString, UnpairedSurrogatesBecomeReplacementInUtf8) {
  const KORUnicodeString lone(std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00)});
  EXPECT_EQ(lone.ToUTF8(), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
}

TEST(KORUnicodeString, NullPointersGiveEmptyStrings) {
  // The casts pick the constructor; a bare nullptr would fit either pointer type.
  EXPECT_TRUE(KORUnicodeString(static_cast<const char*>(nullptr)).IsNull());
  EXPECT_TRUE(KORUnicodeString(static_cast<const char16_t*>(nullptr)).IsNull());
  EXPECT_TRUE(KORString(static_cast<const char*>(nullptr)).IsNull());
}

struct CompareCase {
  const char* a;
  const char* b;
  KORCompareResult expected;
};

class UnicodeCompare : public ::testing::TestWithParam<CompareCase> {};

TEST_P(UnicodeCompare, ExactOrApartFromCase) {
  const auto& c = GetParam();
  EXPECT_EQ(KORUnicodeString(c.a).Compare(KORUnicodeString(c.b)), c.expected) << c.a << " / " << c.b;
  // The result names a kind of match and not an order, so swapping the operands must not change
  // it.
  EXPECT_EQ(KORUnicodeString(c.b).Compare(KORUnicodeString(c.a)), c.expected) << "symmetric";
}

// Case is ignored beyond ASCII too, for accented Latin, Cyrillic and Greek letters. Accents are
// not ignored, so e and é differ, and a text that is only the start of the other is different as
// well.
INSTANTIATE_TEST_SUITE_P(
    Pairs, UnicodeCompare,
    ::testing::Values(CompareCase{"true", "true", KORCompareEqual},
                      CompareCase{"TRUE", "true", KORCompareEqualIgnoringCase},
                      CompareCase{"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", KORCompareEqualIgnoringCase},  // ÉTÉ/été
                      CompareCase{"\xD0\x94\xD0\x90", "\xD0\xB4\xD0\xB0", KORCompareEqualIgnoringCase},   // ДА/да
                      CompareCase{"\xCE\xA9", "\xCF\x89", KORCompareEqualIgnoringCase},                   // Ω/ω
                      CompareCase{"true", "tru", KORCompareDifferent},
                      CompareCase{"NO", "ON", KORCompareDifferent},
                      CompareCase{"e", "\xC3\xA9", KORCompareDifferent},
                      CompareCase{"", "", KORCompareEqual}),
                         [](const auto& info) { return KORTestLabel(info.param.a) + "_with_" + KORTestLabel(info.param.b); });

TEST(KORString, CaseChangeTouchesOnlyAsciiBytes) {
  // 8-bit strings hold UTF-8: upper-casing must not damage the multi-byte "é".
  const KORString s("caf\xC3\xA9");
  // The two bytes of é pass through unchanged here, while the UTF-16 class below does raise é to
  // É.
  EXPECT_EQ(s.ToUpper(), KORString("CAF\xC3\xA9"));
  EXPECT_EQ(KORString("YES").Compare("yes"), KORCompareEqualIgnoringCase);
  EXPECT_EQ(KORUnicodeString("caf\xC3\xA9").ToUpper(), KORUnicodeString("CAF\xC3\x89"));
  // The usual capital form of ß is the two letters SS; a mapping that goes unit by unit leaves the
  // letter as it is.
  EXPECT_EQ(KORUnicodeString("\xC3\x9F").ToUpper(), KORUnicodeString("\xC3\x9F")) << "no one-to-one upper case";
}

TEST(KORUnicodeString, SearchAnswersZeroBasedPositionsOrMinusOne) {
  const KORUnicodeString s("\xE9\x83\xA8 ab ab");  // one CJK unit, then ASCII
  EXPECT_EQ(s.Search("ab"), 2);
  // The units are the CJK character at 0, a space at 1, ab at 2 and 3, a space at 4 and ab at 5
  // and 6. A search from 3 therefore finds the second ab, and one from 6 has a single b left and
  // finds nothing.
  EXPECT_EQ(s.Search("ab", 3), 5);
  EXPECT_EQ(s.Search("ab", 6), -1);
  EXPECT_EQ(s.Search("zz"), -1);
  // A start outside the text gives -1 and is not moved to the nearest valid position.
  EXPECT_EQ(s.Search("ab", -1), -1);
  EXPECT_EQ(s.Search("ab", 100), -1);
  EXPECT_EQ(s.SearchLast("ab"), 5);
  EXPECT_EQ(s.SearchChar(u' '), 1);
  EXPECT_EQ(s.SearchIgnoringCase("AB"), 2);
  EXPECT_EQ(KORUnicodeString("").Search(""), 0);
}

struct SubCase {
  int start;
  int length;
  const char* expected;
};

class SubString : public ::testing::TestWithParam<SubCase> {};

TEST_P(SubString, ClampsInsteadOfFailing) {
  const auto& c = GetParam();
  EXPECT_EQ(KORUnicodeString("abcdef").SubString(c.start, c.length), KORUnicodeString(c.expected));
  EXPECT_EQ(KORString("abcdef").SubString(c.start, c.length), KORString(c.expected));
}

// A length of -1 means up to the end. A negative start is not simply moved to 0: the range from -2
// with length 4 ends at 2 and is then cut to the text, which gives ab and not abcd. A start at or
// past the end gives an empty text.
INSTANTIATE_TEST_SUITE_P(Ranges, SubString,
                         ::testing::Values(SubCase{0, 3, "abc"}, SubCase{2, -1, "cdef"}, SubCase{4, 10, "ef"},
                                           SubCase{6, 1, ""}, SubCase{10, 2, ""}, SubCase{-2, 4, "ab"},
                                           SubCase{1, 0, ""}),
                         [](const auto& info) {
                           // A minus sign is not allowed in a gtest name, and two of these cases
                           // have one, so the text goes through KORTestLabel.
                           return KORTestLabel("from_" + std::to_string(info.param.start) + "_length_" +
                                               std::to_string(info.param.length));
                         });

TEST(KORUnicodeString, StripRemovesTheCharacterFromTheAskedEnds) {
  const KORUnicodeString s("  a b  ");
  // With no arguments the blank is removed at both ends; the one between a and b stays.
  EXPECT_EQ(s.Strip(), KORUnicodeString("a b"));
  EXPECT_EQ(s.Strip(KORStripMode::Leading), KORUnicodeString("a b  "));
  EXPECT_EQ(s.Strip(KORStripMode::Trailing), KORUnicodeString("  a b"));
  EXPECT_EQ(KORUnicodeString("xxaxx").Strip(KORStripMode::Both, u'x'), KORUnicodeString("a"));
  EXPECT_EQ(KORUnicodeString("    ").Strip(), KORUnicodeString(""));
}

TEST(KORUnicodeString, ReplaceAllDoesNotRescanWhatItInserted) {
  EXPECT_EQ(KORUnicodeString("a\\b\\c").ReplaceAll("\\", "/"), KORUnicodeString("a/b/c"));
  // Each of the two letters is replaced once, which makes four. Looking again at the inserted text
  // would find a new a every time and never end.
  EXPECT_EQ(KORUnicodeString("aa").ReplaceAll("a", "aa"), KORUnicodeString("aaaa"));
  // An empty pattern matches nowhere, so the text comes back as it was.
  EXPECT_EQ(KORUnicodeString("abc").ReplaceAll("", "x"), KORUnicodeString("abc"));
  EXPECT_EQ(KORUnicodeString("abcabc").CountOccurrences("bc"), 2);
  EXPECT_EQ(KORUnicodeString("abcdef").ReplaceSubString(1, 2, "XY Z"), KORUnicodeString("aXY Zdef"));
  // A length that runs past the end is cut to what is left, here the single c.
  EXPECT_EQ(KORUnicodeString("abc").ReplaceSubString(2, 99, "!"), KORUnicodeString("ab!"));
}

TEST(KORString, BuildsNumbersAndFormats) {
  EXPECT_EQ(KORString::BuildFromNum(-12345), KORString("-12345"));
  // The smallest value has no positive counterpart in its type, so code that negates first and
  // then writes the digits would overflow here.
  EXPECT_EQ(KORString::BuildFromNum(LLONG_MIN), KORString("-9223372036854775808"));
  // Without a format the number takes the shortest digits that read back as the same double, so
  // 0.1 does not become 0.10000000000000001.
  EXPECT_EQ(KORString::BuildFromNum(0.1), KORString("0.1"));
  EXPECT_EQ(KORString::BuildFromNum(2.5, "%.3f"), KORString("2.500"));
  EXPECT_EQ(KORString::Format("%s=%d", "STATE", 2), KORString("STATE=2"));
  EXPECT_EQ(KORUnicodeString::Format("%s (%d)", "\xC3\xA9l\xC3\xA9ment", 3), KORUnicodeString("\xC3\xA9l\xC3\xA9ment (3)"));
  const std::string longText(5000, 'x');
  EXPECT_EQ(KORString::Format("%s", longText.c_str()).GetLength(), 5000) << "no fixed buffer";
}

TEST(KORString, ShortestDoubleReadsBackExactly) {
  for (double v : {1.0 / 3.0, 1e-300, -123456.789, 6.02214076e23}) {
    double back = 0;
    ASSERT_TRUE(KORString::BuildFromNum(v).ScanNum(back));
    EXPECT_EQ(back, v);
  }
}

struct ScanCase {
  const char* text;
  bool ok;
  int value;
};

class ScanInt : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanInt, WholeTextOrNothing) {
  const auto& c = GetParam();
  // No case expects 777, so an output touched by a failed scan shows up.
  int out = 777;
  EXPECT_EQ(KORUnicodeString(c.text).ScanNum(out), c.ok) << c.text;
  EXPECT_EQ(out, c.ok ? c.value : 777) << "a failed scan leaves the output unchanged";
}

// Blanks around the number and a plus sign are accepted, but anything left over refuses the whole
// text: 12abc is not read as 12. 99999999999 is all digits yet too large for a 32-bit int, and has
// to fail and not wrap round.
INSTANTIATE_TEST_SUITE_P(Texts, ScanInt,
                         ::testing::Values(ScanCase{"42", true, 42}, ScanCase{" -7 ", true, -7},
                                           ScanCase{"+3", true, 3}, ScanCase{"12abc", false, 0},
                                           ScanCase{"", false, 0}, ScanCase{"abc", false, 0},
                                           ScanCase{"99999999999", false, 0}, ScanCase{"1.5", false, 0}),
                         [](const auto& info) { return KORTestLabel(info.param.text); });

TEST(KORString, ScanReadsSeveralItems) {
  int a = 0;
  char word[16] = {};
  // The width of 15 leaves room for the closing zero in the 16 bytes of word. The result counts
  // the items converted, as with sscanf.
  EXPECT_EQ(KORString("12 abc").Scan("%d %15s", &a, word), 2);
  EXPECT_EQ(a, 12);
  EXPECT_STREQ(word, "abc");
  // The text ends before a first item can be tried, which gives -1 and not a count of 0.
  EXPECT_EQ(KORString("").Scan("%d", &a), -1);
  int major = 0, minor = 0;
  EXPECT_EQ(KORUnicodeString("V5.19").Scan("V%d.%d", &major, &minor), 2);
  EXPECT_EQ(minor, 19);
}

TEST(KORUnicodeString, BstrRoundTripKeepsEmbeddedZerosAndEmptiness) {
  // The length is passed because the literal holds a zero unit, at which a constructor without it
  // would stop. The five units are a, the zero, é and two for the last character.
  const std::u16string withZero(u"a\0\u00E9\U0001F600", 5);
  const KORUnicodeString s(withZero);
  BSTR b = s.ConvertToBSTR();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), withZero.size());
  EXPECT_EQ(KORUnicodeString::BuildFromBSTR(b), s);
  // ConvertToBSTR hands the string over to the caller, who has to free it; ToKORBstr below returns
  // an object that needs no such call.
  SysFreeString(b);

  BSTR empty = KORUnicodeString().ConvertToBSTR();
  ASSERT_NE(empty, nullptr) << "an empty string gives an empty BSTR, not a null one";
  EXPECT_EQ(SysStringLen(empty), 0u);
  SysFreeString(empty);
  EXPECT_TRUE(KORUnicodeString::BuildFromBSTR(nullptr).IsNull());

  const KORUnicodeString cjk("\xE9\x83\xA8\xF0\x9F\x98\x80");
  const KORBstr owned = cjk.ToKORBstr();
  // One unit for the CJK character and two for the surrogate pair.
  EXPECT_EQ(owned.Length(), 3u);
  EXPECT_EQ(KORUnicodeString::BuildFromBSTR(owned.Get()), cjk);
}

TEST(KORUnicodeString, VariantTextInAndOut) {
  const KORUnicodeString name("\xC3\xA9l\xC3\xA9ment");
  const KORVariant v = name.ConvertToVariant();
  ASSERT_EQ(v.Type(), VT_BSTR);
  KORUnicodeString back;
  ASSERT_EQ(KORUnicodeString::BuildFromVariant(v, back), 0);
  EXPECT_EQ(back, name);
  // A number is turned into text, while the error variant below is refused with -1 and leaves the
  // output as it was.
  ASSERT_EQ(KORUnicodeString::BuildFromVariant(KORVariant(LONG(-12)), back), 0);
  EXPECT_EQ(back, KORUnicodeString("-12"));
  KORUnicodeString untouched("untouched");
  EXPECT_EQ(KORUnicodeString::BuildFromVariant(KORVariant::Error(E_FAIL), untouched), -1);
  EXPECT_EQ(untouched, KORUnicodeString("untouched"));
}

TEST(KORString, OrderingAndHashServeAsMapKeys) {
  EXPECT_LT(KORString("A"), KORString("B"));
  EXPECT_LT(KORUnicodeString("a"), KORUnicodeString("ab"));
  // Equal texts held by separate objects must hash alike, or a lookup in a hash map would miss the
  // key.
  EXPECT_EQ(std::hash<KORUnicodeString>()(KORUnicodeString("x")), std::hash<KORUnicodeString>()(KORUnicodeString("x")));
}

}  // namespace
