// Small text helpers shared by the PDM sources.
#include "KORPdmText.h"

#include <cctype>

namespace KORPdmText {

// Stateless helpers that work byte by byte: the checks return a verdict, Upper and Quoted build
// new strings, and Trim returns a view into its argument, whose characters must outlive the
// result. Bytes go through unsigned char before the cctype calls, which are undefined for negative
// values.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool HasControlCharacter(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9 count
  // as one.
  for (const char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  return count;
}

bool IsPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string_view::npos;
}

std::string_view Trim(std::string_view text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  // Text of blanks alone ends here; substr would throw on npos.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

bool IsIdentifier(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// A quote inside the name is not doubled, so the name must pass IsIdentifier first.
std::string Quoted(std::string_view identifier) {
  std::string quoted;
  quoted.reserve(identifier.size() + 2);
  quoted.push_back('"');
  quoted.append(identifier);
  quoted.push_back('"');
  return quoted;
}

}  // namespace KORPdmText
