// The character rule of XML 1.0 over UTF-8 text, in one place for every writer.
#include "KORXMLText.h"

#include <cstdio>

namespace {

std::string Hex(unsigned value, int digits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
  return buffer;
}

// The length of the UTF-8 sequence at `i` and its code point; 0 when the bytes are not UTF-8.
std::size_t Decode(std::string_view text, std::size_t i, unsigned& code) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 0;
  unsigned minimum = 0;
  if (lead < 0x80) return code = lead, 1;
  if ((lead & 0xE0) == 0xC0) length = 2, code = lead & 0x1F, minimum = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, code = lead & 0x0F, minimum = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, code = lead & 0x07, minimum = 0x10000;
  else return 0;
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return 0;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not UTF-8 either.
  if (code < minimum || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

}  // namespace

std::string KORXMLTextRefusal(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII, most of any text, needs no decoding.
    if (const auto byte = static_cast<unsigned char>(text[i]); byte >= 0x20 && byte < 0x80) {
      ++i;
      continue;
    }
    unsigned code = 0;
    const std::size_t length = Decode(text, i, code);
    const std::string where = " at byte " + std::to_string(i + 1);
    if (length == 0) return "bytes that are not UTF-8" + where;
    if (code == 0) return "a NUL character" + where;
    if (code < 0x20 && code != 0x09 && code != 0x0A && code != 0x0D) return "the control character 0x" + Hex(code, 2) + where;
    if (code == 0xFFFE || code == 0xFFFF) return "the non-character U+" + Hex(code, 4) + where;
    i += length;
  }
  return {};
}
