// Internals shared by the Windows stand-in's sources: case folding of names and the storage sizes of value types.
#pragma once

#include "WinText.h"
#include "WinVariant.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kor::win::detail {

// ASCII-only case folding, enough for member names, ProgIDs and registry names.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);
std::u16string FoldCase(std::u16string_view text);

// Bytes one value of a base type occupies (VT_VARIANT included); 0 for a type that cannot be stored.
std::size_t StorageSize(VARTYPE base);

}  // namespace kor::win::detail
