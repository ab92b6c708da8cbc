// Internals shared by the Windows stand-in's sources: text conversion at its file and message boundary, and the
// storage sizes of the value types.
#pragma once

#include "WinVariant.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kor::win::detail {

// Invalid sequences become U+FFFD, so both directions always give valid text.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// ASCII-only case folding, enough for member names, ProgIDs and registry names.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
std::u16string FoldCase(std::u16string_view text);

// Bytes one value of a base type occupies (VT_VARIANT included); 0 for a type that cannot be stored.
std::size_t StorageSize(VARTYPE base);

}  // namespace kor::win::detail
