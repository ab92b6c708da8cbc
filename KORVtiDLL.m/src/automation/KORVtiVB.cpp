// KORVtiVB: the event list lives for the process and survives disconnection.
#include "automation/KORVtiVB.h"

namespace {
// Created on first use, so callers need no initialisation order.
KORListValKORUnicodeString& EventList() {
  static KORListValKORUnicodeString events;
  return events;
}
}  // namespace

HRESULT KORVtiVB::AddEvent(const KORUnicodeString& text) {
  const KORUnicodeString upper = text.ToUpper();
  if (!EventList().Contains(upper)) EventList().Append(upper);
  return S_OK;
}

// Upper-cases as AddEvent does; the two must change together or stored texts are no longer found.
HRESULT KORVtiVB::FindEvent(const KORUnicodeString& text, int& position) {
  position = EventList().Locate(text.ToUpper());
  return S_OK;
}

HRESULT KORVtiVB::ClearEventList() {
  EventList().RemoveAll();
  return S_OK;
}

// Hands out the live list: later additions and clearing show through the reference.
const KORListValKORUnicodeString& KORVtiVB::Events() { return EventList(); }
