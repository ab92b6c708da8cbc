// KORAutomationError: the one C++ exception that automation failures become on the calling side.
#pragma once

#include "WinHResult.h"

#include <stdexcept>
#include <string>

// Thrown by the dispatch driver for a failed call and by coerced variant reads; automation objects throw it to
// report an exception (DISP_E_EXCEPTION with its EXCEPINFO) to their caller.
class KORAutomationError : public std::runtime_error {
 public:
  explicit KORAutomationError(HRESULT code, std::u16string description = {}, std::u16string source = {});

  HRESULT Code() const { return _code; }
  const std::u16string& Description() const { return _description; }
  const std::u16string& Source() const { return _source; }

 private:
  HRESULT _code;
  std::u16string _description;
  std::u16string _source;
};
