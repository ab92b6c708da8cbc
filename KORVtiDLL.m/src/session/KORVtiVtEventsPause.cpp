// KORVtiVtEventsPause: unadvises the PDM events sink for a scope and advises it again at its end.
#include "session/KORVtiVtEventsPause.h"

#include "session/KORVtiSessionHooks.h"
#include "WinAutomationError.h"

KORVtiVtEventsPause::KORVtiVtEventsPause(bool pause) {
  _paused = pause && KORVtiVtEventsAdvised() && SUCCEEDED(KORVtiVtEventsUnadvise());
}

KORVtiVtEventsPause::~KORVtiVtEventsPause() {
  if (!_paused) return;
  try {
    (void)KORVtiVtEventsAdvise();
  } catch (const KORAutomationError&) {
    // a client that has gone has no events to hear
  }
}
