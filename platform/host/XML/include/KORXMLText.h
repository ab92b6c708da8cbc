// What text an XML file can hold: every writer of XML checks values against it where they are set, so
// that nothing is written that the parser would refuse when the file is read again.
#pragma once

#include <string>
#include <string_view>

// Why XML 1.0 cannot hold `text` (a NUL, another control character, a non-character, bytes that are not
// UTF-8), naming the first such character and its place; empty when it can hold it.
std::string KORXMLTextRefusal(std::string_view text);
inline bool KORXMLCanHold(std::string_view text) { return KORXMLTextRefusal(text).empty(); }
