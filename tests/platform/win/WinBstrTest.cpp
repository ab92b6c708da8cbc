// BSTR allocation, lengths, null versus empty, embedded NULs, the owning KORBstr, and UTF-8 conversion.
#include "WinBstr.h"
#include "WinText.h"

#include <gtest/gtest.h>

// Pins down the BSTR functions, the KORBstr owner built on them, and the conversion between UTF-8
// and UTF-16. A BSTR carries its own length, so text may contain NULs, and a null pointer is a
// state apart from the empty string even though both report length 0. Strings allocated directly
// are freed by the test, while KORBstr frees what it holds.
TEST(WinBstr, NullIsDistinctFromEmptyButBothHaveLengthZero) {
  BSTR empty = SysAllocString(u"");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_EQ(SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], u'\0');
  SysFreeString(empty);
  SysFreeString(nullptr);

  KORBstr null, blank(u"");
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(blank.IsNull());
  EXPECT_FALSE(null == blank);
  // Copying must keep the difference: a null owner copies to null, a blank one to blank.
  EXPECT_TRUE(KORBstr(null).IsNull());
  EXPECT_FALSE(KORBstr(blank).IsNull());
}

TEST(WinBstr, LengthsCountCodeUnitsAndKeepEmbeddedNuls) {
  struct Case {
    std::u16string_view text;
    UINT length;
  };
  // The explicit 4 keeps both NULs, as a view built from the pointer alone would stop after "a".
  // U+1F600 needs a surrogate pair, so it counts as 2 units and 4 bytes.
  const Case cases[] = {{u"abc", 3}, {std::u16string_view(u"a\0b\0", 4), 4}, {u"\u00e9t\u00e9", 3},
                        {u"\U0001F600", 2}};
  for (const auto& c : cases) {
    BSTR b = SysAllocStringLen(c.text.data(), UINT(c.text.size()));
    EXPECT_EQ(SysStringLen(b), c.length);
    EXPECT_EQ(SysStringByteLen(b), c.length * 2);
    EXPECT_EQ(std::u16string_view(b, SysStringLen(b)), c.text);
    EXPECT_EQ(b[c.length], u'\0') << "terminated after the counted text";
    KORBstr owned(c.text);
    EXPECT_EQ(owned.View(), c.text);
    SysFreeString(b);
  }
  // A null source gives a zeroed string of the asked length.
  BSTR zeroed = SysAllocStringLen(nullptr, 3);
  EXPECT_EQ(SysStringLen(zeroed), 3u);
  EXPECT_EQ(std::u16string_view(zeroed, 3), std::u16string_view(u"\0\0\0", 3));
  SysFreeString(zeroed);
}

TEST(WinBstr, ReAllocReplacesEvenFromItsOwnText) {
  BSTR b = SysAllocString(u"hello world");
  // Skips the six units of "hello ". The new text has to be copied before the old buffer is freed,
  // or "world" would be read from released memory.
  ASSERT_TRUE(SysReAllocString(&b, b + 6));  // the source lies inside the string being replaced
  EXPECT_EQ(std::u16string_view(b, SysStringLen(b)), u"world");
  // A null source still succeeds and leaves an allocated empty string, not a null one.
  ASSERT_TRUE(SysReAllocString(&b, nullptr));
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(SysStringLen(b), 0u);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
  SysFreeString(b);
}

TEST(WinBstr, OwnerMovesCopiesAttachesAndDetaches) {
  KORBstr a(u"text");
  KORBstr copy = a;
  EXPECT_NE(copy.Get(), a.Get()) << "a copy owns its own buffer";
  EXPECT_EQ(copy, a);

  KORBstr moved = std::move(a);
  EXPECT_TRUE(a.IsNull());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(moved.View(), u"text");

  // Detach hands the buffer to the caller, who must free it or attach it again as done next.
  BSTR raw = moved.Detach();
  EXPECT_TRUE(moved.IsNull());
  moved.Attach(raw);
  EXPECT_EQ(moved.Get(), raw);
  moved.Attach(raw);  // attaching what is already held must not free it
  EXPECT_EQ(moved.View(), u"text");

  // Self-assignment must not free the buffer it is about to copy from.
  copy = copy;
  EXPECT_EQ(copy.View(), u"text");
  KORBstr out(u"old");
  *out.Out() = SysAllocString(u"new");
  EXPECT_EQ(out.View(), u"new");
}

TEST(WinText, Utf8RoundTripAndReplacementOfBadSequences) {
  const std::u16string text = u"d\u00e9j\u00e0 \u20ac \U0001F600";
  EXPECT_EQ(KORWinUtf16ToUtf8(text), "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC \xF0\x9F\x98\x80");
  EXPECT_EQ(KORWinUtf8ToUtf16(KORWinUtf16ToUtf8(text)), text);
  struct Case {
    std::string_view utf8;
    std::u16string_view utf16;
  };
  // The literal is split because "\xFFb" would be read as one longer hex escape. Each bad sequence
  // becomes a single U+FFFD, even the three bytes of the encoded surrogate.
  const Case bad[] = {{"a\xFF" "b", u"a\uFFFDb"},          // not a lead byte
                      {"\xC3", u"\uFFFD"},                 // truncated
                      {"\xC0\xAF", u"\uFFFD"},             // overlong
                      {"\xED\xA0\x80", u"\uFFFD"}};        // encoded surrogate
  for (const auto& c : bad) EXPECT_EQ(KORWinUtf8ToUtf16(c.utf8), c.utf16);
  EXPECT_EQ(KORWinUtf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD") << "a lone surrogate";
}
