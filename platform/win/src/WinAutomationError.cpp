// The automation exception: a status with the source and description its thrower gave.
#include "WinAutomationError.h"

#include "WinDetail.h"

#include <cstdio>

namespace {

// Gives an automation failure its what() text, leaving out empty parts: status 0x80020005 with
// source A and description B reads "automation error 0x80020005 from A: B".
std::string Message(HRESULT code, const std::u16string& description, const std::u16string& source) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  std::string text = std::string("automation error ") + hex;
  if (!source.empty()) text += " from " + KORWinUtf16ToUtf8(source);
  if (!description.empty()) text += ": " + KORWinUtf16ToUtf8(description);
  return text;
}

}  // namespace

// The base is initialised before the members, so Message reads both strings before they are moved
// from.
KORAutomationError::KORAutomationError(HRESULT code, std::u16string description, std::u16string source)
    : std::runtime_error(Message(code, description, source)),
      _code(code),
      _description(std::move(description)),
      _source(std::move(source)) {}
