// The words of the statuses the stand-ins and the module answer.
#include "WinStatusText.h"

#include "WinCom.h"
#include "WinVariant.h"

#include <cstdio>

// Codes outside the table give an empty string, not a generic text. KORResultText tests for that
// emptiness to decide whether to print the number instead, so the default must stay empty.
std::string KORStatusText(HRESULT code) {
  switch (code) {
    case E_NOTIMPL: return "not implemented";
    case E_NOINTERFACE: return "no such interface";
    case E_POINTER: return "null pointer";
    case E_ABORT: return "operation aborted";
    case E_FAIL: return "unspecified failure";
    case E_UNEXPECTED: return "unexpected failure";
    case E_ACCESSDENIED: return "access denied";
    case E_OUTOFMEMORY: return "out of memory";
    case E_INVALIDARG: return "invalid argument";
    case DISP_E_UNKNOWNINTERFACE: return "unknown interface";
    case DISP_E_MEMBERNOTFOUND: return "member not found";
    case DISP_E_PARAMNOTFOUND: return "parameter not found";
    case DISP_E_TYPEMISMATCH: return "type mismatch";
    case DISP_E_UNKNOWNNAME: return "unknown name";
    case DISP_E_NONAMEDARGS: return "named arguments are not accepted";
    case DISP_E_BADVARTYPE: return "bad variant type";
    case DISP_E_EXCEPTION: return "exception raised";
    case DISP_E_OVERFLOW: return "value out of range";
    case DISP_E_BADINDEX: return "index out of range";
    case DISP_E_ARRAYISLOCKED: return "array is locked";
    case DISP_E_BADPARAMCOUNT: return "wrong number of arguments";
    case DISP_E_PARAMNOTOPTIONAL: return "a required argument is missing";
    case REGDB_E_CLASSNOTREG: return "class not registered";
    case CO_E_NOTINITIALIZED: return "COM is not initialised";
    case CO_E_CLASSSTRING: return "invalid class name";
    case MK_E_UNAVAILABLE: return "no object of that class is running";
    default: return {};
  }
}

// E_ABORT is picked out before the table is consulted, so a cancelled operation reads "cancelled"
// and not "failed: operation aborted".
std::string KORResultText(HRESULT code) {
  if (code == S_OK) return "succeeded";
  if (code == E_ABORT) return "cancelled";
  // Ten characters and the terminator are needed: "0x" and eight digits.
  char hex[16];
  // The cast prints the bit pattern, so a negative HRESULT such as E_FAIL comes out as 0x80004005.
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  // Success codes other than S_OK are kept apart because they carry information that a plain
  // "succeeded" would hide.
  if (SUCCEEDED(code)) return code == S_FALSE ? "succeeded (S_FALSE)" : std::string("succeeded with status ") + hex;
  const std::string text = KORStatusText(code);
  // E_ACCESSDENIED becomes "failed: access denied"; a code without an entry keeps its hexadecimal
  // form.
  return text.empty() ? std::string("failed with status ") + hex : "failed: " + text;
}
