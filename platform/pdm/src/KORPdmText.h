// Small text helpers shared by the PDM sources: ASCII case folding, trimming, checked identifiers.
#pragma once

#include <string>
#include <string_view>

namespace KORPdmText {
bool EqualNoCase(std::string_view a, std::string_view b);
std::string Upper(std::string_view text);
std::string_view Trim(std::string_view text);
// Whether the text holds a byte below 0x20 or DEL: what no name or one-line value may hold.
bool HasControlCharacter(std::string_view text);
// The characters of a UTF-8 text (its code points; a stray byte counts as one).
std::size_t CharacterCount(std::string_view text);
// A file name without folder: not empty, not "." or "..", no separator of either kind.
bool IsPlainFileName(std::string_view name);
// A name that may stand in SQL as a table or column: letters, digits and '_', not starting with a digit.
bool IsIdentifier(std::string_view name);
// The name quoted as an SQL identifier (only ever called with checked identifiers).
std::string Quoted(std::string_view identifier);
}  // namespace KORPdmText
