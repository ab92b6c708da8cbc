// printf-style building and whole-text number scanning shared by the two string classes.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace kor::detail {

// A format error (or a null format) gives the empty string.
std::string VFormat(const char* format, va_list args);
std::string ShortestDouble(double value);
// The whole text, blanks and tabs around it allowed, must be the number.
bool ScanWhole(std::string_view text, int& out);
bool ScanWhole(std::string_view text, long long& out);
bool ScanWhole(std::string_view text, double& out);

}  // namespace kor::detail
