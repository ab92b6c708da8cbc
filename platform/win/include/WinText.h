// UTF-8 <-> UTF-16 conversion at the boundary between BSTR text and files, terminals and messages; the lowest
// layer holds it so that every layer above can share one converter.
#pragma once

#include <string>
#include <string_view>

// Invalid or truncated sequences and lone surrogates become U+FFFD, so both directions always give valid text.
std::u16string KORWinUtf8ToUtf16(std::string_view utf8);
std::string KORWinUtf16ToUtf8(std::u16string_view utf16);
