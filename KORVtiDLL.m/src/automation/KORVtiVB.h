// KORVtiVB: the module's automation object for scripts. What stands of it so far is its process-wide event
// list, in which operations run without user interface note what they would have shown.
#pragma once

#include <KORListVal.h>
#include <KORUnicodeString.h>

#include "WinHResult.h"

class KORVtiVB {
 public:
  // Appends the text, upper-cased, unless the list holds it already.
  static HRESULT AddEvent(const KORUnicodeString& text);
  // The position of the upper-cased text in the list, from 1; 0 when it is not there.
  static HRESULT FindEvent(const KORUnicodeString& text, int& position);
  static HRESULT ClearEventList();
  static const KORListValKORUnicodeString& Events();
};
