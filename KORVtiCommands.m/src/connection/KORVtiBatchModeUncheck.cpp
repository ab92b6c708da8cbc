// KORVtiBatchModeUncheck: asks for batch-mode save off.
#include "connection/KORVtiBatchModeUncheck.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"

// Passes 0 to the shared batch-mode switch, then gives itself up.
KORVtiImplementClass(KORVtiBatchModeUncheck, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiBatchModeUncheck)

KORVtiBatchModeUncheck::KORVtiBatchModeUncheck() : KORCommand(nullptr, "KORVtiBatchModeUncheck", KORCommand::Undefined) {}

int KORVtiBatchModeUncheck::Activate() {
  // Without a connection the mode reads -1, not 0, so the header is still set to unchecked.
  KORVtiSwitchBatchMode(0);
  RequestDelayedDestruction();
  return 0;
}
