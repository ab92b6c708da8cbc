// What text a document can hold: its file is XML, so a value XML cannot hold (a NUL, another control
// character, bytes that are not UTF-8) is refused where it is set, before it can make a file unreadable.
#pragma once

#include <string>
#include <string_view>

// Why a document cannot hold `text`, naming the first bad character and its place; empty when it can.
std::string KORDocTextRefusal(std::string_view text);
// Printable ASCII, what nearly every name and value is, is taken without the full check: a scan without
// an early exit, which the compiler turns into a few wide compares.
inline bool KORDocCanHold(std::string_view text) {
  bool outside = false;
  for (const char c : text) outside |= static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20) >= 0x60;
  return !outside || KORDocTextRefusal(text).empty();
}
