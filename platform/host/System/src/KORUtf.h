// UTF-8 <-> UTF-16 conversion shared by the two string classes and the file-system boundary.
#pragma once

#include <string>
#include <string_view>

namespace kor::detail {

// Invalid or truncated UTF-8 sequences and lone surrogates become U+FFFD, one per bad sequence.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD (as its UTF-8 form), so the output is always valid UTF-8.
std::string Utf16ToUtf8(std::u16string_view utf16);

}  // namespace kor::detail
