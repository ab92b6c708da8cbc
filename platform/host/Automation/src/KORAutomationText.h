// Helpers of the automation objects' sources: text between the host's UTF-8 and the automation boundary's
// UTF-16, and the automation error of a refused document service.
#pragma once

#include "KORDocumentServices.h"
#include "KORUnicodeString.h"
#include "WinAutomationError.h"

#include <string>

namespace kor_automation {

inline std::u16string Wide(const std::string& utf8) { return KORUnicodeString::FromUTF8(utf8).Std(); }
inline std::string Narrow(const std::u16string& text) { return KORUnicodeString(text).ToUTF8(); }

// Raises the failure of a document service with the reason the services give after `what`.
inline void CheckDocumentService(HRESULT hr, const std::string& what) {
  if (SUCCEEDED(hr)) return;
  const std::string& why = KORDocumentServices::GetLastError();
  throw KORAutomationError(FAILED(hr) ? hr : E_FAIL, Wide(why.empty() ? what : what + ": " + why));
}

}  // namespace kor_automation
