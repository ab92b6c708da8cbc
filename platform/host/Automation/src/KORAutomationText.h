// Helpers of the automation objects' sources: text between the host's UTF-8 and the automation boundary's
// UTF-16, the automation error of a refused document service or of a text a document cannot hold, and the
// refusal of a document gone from the session.
#pragma once

#include "KORDocText.h"
#include "KORDocumentServices.h"
#include "KORSession.h"
#include "KORUnicodeString.h"
#include "WinAutomationError.h"

#include <cstdio>
#include <initializer_list>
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

// A name as an error message shows it: control characters as \xNN, so that the message stays readable.
inline std::string Shown(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown;
}

// Raises the failure of setting `what` ("the description", "the property \"Weight\""): when one of `texts`
// (the name and value given) is a text a document cannot hold, the error says which character and why.
inline void CheckSet(HRESULT hr, const std::string& what, std::initializer_list<std::string_view> texts) {
  if (SUCCEEDED(hr)) return;
  for (std::string_view text : texts)
    if (std::string why = KORDocTextRefusal(text); !why.empty())
      throw KORAutomationError(E_INVALIDARG, Wide("cannot set " + what + ": the text holds " + why +
                                                  ", which a document file cannot hold"));
  throw KORAutomationError(hr, Wide("cannot set " + what));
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
