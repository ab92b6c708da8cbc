/*
 * Builds the label in one pass over the bytes, with afterWord remembering that the last piece was
 * spelt out, so that a following letter or digit is set apart from it.
 */
#include "KORTestLabel.h"

#include <cctype>
#include <cstdio>

namespace {

const char* Spelling(unsigned char c) {
  switch (c) {
    case ' ': return "space";
    case '.': return "dot";
    case '/': return "slash";
    case '\\': return "backslash";
    case '\t': return "tab";
    case '\n': return "newline";
    case '-': return "minus";
    case '+': return "plus";
    case ',': return "comma";
    case ':': return "colon";
    case '*': return "star";
    case '"': return "quote";
    case '\'': return "apostrophe";
    case '<': return "lt";
    case '>': return "gt";
    case '&': return "amp";
    case '=': return "equals";
    case '?': return "question";
    case '%': return "percent";
    case '#': return "hash";
    default: return nullptr;
  }
}

}  // namespace

std::string KORTestLabel(std::string_view text) {
  if (text.empty()) return "empty";
  std::string label;
  // Each spelt-out character stands alone between underscores; letters and digits run together.
  bool afterWord = false;
  for (const char ch : text) {
    // isalnum is undefined for negative values, which a plain char above 0x7F can be.
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c)) {
      if (afterWord) label += '_';
      afterWord = false;
      label += ch;
      continue;
    }
    if (c == '_') {
      label += '_';
      afterWord = false;
      continue;
    }
    // Nothing is added at the start or after an underscore, so "a.-b" gives "a_dot_minus_b" with
    // single separators.
    if (!label.empty() && label.back() != '_') label += '_';
    if (const char* word = Spelling(c)) {
      label += word;
    } else {
      // Holds 'x', two hex digits and the terminating null; a two-byte UTF-8 character such as C3
      // A9 becomes "xC3_xA9".
      char hex[4];
      std::snprintf(hex, sizeof hex, "x%02X", c);
      label += hex;
    }
    afterWord = true;
  }
  return label;
}
