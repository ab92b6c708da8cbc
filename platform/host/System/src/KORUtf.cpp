// UTF-8 <-> UTF-16 conversion and the simple case mapping used by both string classes.
#include "KORUtf.h"

#include "KORStringBase.h"

namespace kor::detail {
namespace {

// Decodes UTF-8 into code points and writes them as UTF-16, does the reverse, and maps single
// UTF-16 units between cases. Malformed input never stops a conversion: this replacement character
// goes out and decoding continues. The case functions use fixed ranges rather than the locale, and
// return any unit outside them unchanged.
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(std::u16string& out, char32_t cp) {
  // Code points above 0xFFFF need a surrogate pair: 0x1F600 less 0x10000 is 0xF600, whose upper
  // bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // The lead byte marks the length and each following byte carries six bits: 0xE9 becomes C3 A9.
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view in) {
  std::u16string out;
  // UTF-16 never needs more units than the UTF-8 input has bytes, so this avoids regrowth.
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    // need is the number of continuation bytes the lead byte promises, cp starts with the lead's
    // payload bits, and min is the smallest value that deserves this length.
    std::size_t need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
      need = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      need = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      need = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      // A stray continuation byte or an invalid lead byte is replaced on its own.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = 1;
    for (; j <= need && i + j < in.size() && IsContinuation(static_cast<unsigned char>(in[i + j])); ++j) {
      // E2 82 AC starts at 0x2, becomes 0x82 and ends as 0x20AC.
      cp = (cp << 6) | (static_cast<unsigned char>(in[i + j]) & 0x3F);
    }
    if (j <= need) {  // truncated sequence: replace what was consumed, resume at the offending byte
      out.push_back(kReplacement);
      // For E2 82 41, j stops at 2, so the first two bytes give one replacement and 41 is then
      // decoded as "A".
      i += j;
      continue;
    }
    i += j;
    // Overlong forms, surrogates encoded in UTF-8 and values past U+10FFFF are not text.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      // C0 80 decodes to 0, below its min of 0x80, and so gives one replacement for the whole
      // sequence.
      out.push_back(kReplacement);
    } else {
      AppendUtf16(out, cp);
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    // A high surrogate counts only when a low one follows directly; both are then consumed
    // together.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

// Maps one unit to one unit, so text length never changes and surrogates pass through untouched.
// Letters whose uppercase takes several characters, such as 0xDF, stay as they are.
char16_t ToUpperUnit(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c < 0x80) return c;
  // 0xF7 is the division sign, which sits among the letters but has no case.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  // Here capitals are even and small letters odd, so 0x101 becomes 0x100. The dotless i, 0x131,
  // doesn't follow the pairing and is left alone.
  if (c >= 0x100 && c <= 0x137 && c != 0x131 && (c & 1)) return static_cast<char16_t>(c - 1);
  // The parity flips in this range: 0x13A is the small form of 0x139.
  if (c >= 0x139 && c <= 0x148 && !(c & 1)) return static_cast<char16_t>(c - 1);
  if (c >= 0x14A && c <= 0x177 && (c & 1)) return static_cast<char16_t>(c - 1);
  if ((c == 0x17A || c == 0x17C || c == 0x17E)) return static_cast<char16_t>(c - 1);
  // Final sigma, 0x3C2, is skipped because 32 below it lies 0x3A2, which is no letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  // This Cyrillic block lies 80 from its capitals, not 32: 0x451 becomes 0x401.
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  return c;
}

// Mirrors ToUpperUnit range by range, so a change to one table usually needs its counterpart here.
char16_t ToLowerUnit(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  if (c < 0x80) return c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<char16_t>(c + 32);
  if (c == 0x178) return 0xFF;
  // The dotted capital I, 0x130, is excluded, since adding 1 would give the dotless i.
  if (c >= 0x100 && c <= 0x137 && c != 0x130 && !(c & 1)) return static_cast<char16_t>(c + 1);
  if (c >= 0x139 && c <= 0x148 && (c & 1)) return static_cast<char16_t>(c + 1);
  if (c >= 0x14A && c <= 0x177 && !(c & 1)) return static_cast<char16_t>(c + 1);
  if ((c == 0x179 || c == 0x17B || c == 0x17D)) return static_cast<char16_t>(c + 1);
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return static_cast<char16_t>(c + 32);
  if (c >= 0x410 && c <= 0x42F) return static_cast<char16_t>(c + 32);
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);
  return c;
}

}  // namespace kor::detail
