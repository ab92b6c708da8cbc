// What text a document can hold: its file is XML, so a value XML cannot hold (a NUL, another control
// character, bytes that are not UTF-8) is refused where it is set, before it can make a file unreadable.
#pragma once

#include <string>
#include <string_view>

// Why a document cannot hold `text`, naming the first bad character and its place; empty when it can.
std::string KORDocTextRefusal(std::string_view text);
inline bool KORDocCanHold(std::string_view text) { return KORDocTextRefusal(text).empty(); }
