// Helpers of the automation objects' sources: text between the host's UTF-8 and the automation boundary's
// UTF-16, the automation error of a refused document service, and the refusal of a document gone from the
// session.
#pragma once

#include "KORDocumentServices.h"
#include "KORSession.h"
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

// The document, while it is in the current session; an automation error once it has left.
inline const KORDocumentRef& RequireInSession(const KORDocumentRef& document) {
  const KORSession* session = KORSession::GetPtrSession();
  if (!document || !session || !session->Contains(document))
    throw KORAutomationError(E_FAIL, Wide((document ? document->GetDisplayName() : "the document") +
                                          " is no longer in session"));
  return document;
}

}  // namespace kor_automation
