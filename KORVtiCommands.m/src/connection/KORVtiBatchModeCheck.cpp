// KORVtiBatchModeCheck: asks for batch-mode save on.
#include "connection/KORVtiBatchModeCheck.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"

// Passes 1 to the shared batch-mode switch, then gives itself up.
KORVtiImplementClass(KORVtiBatchModeCheck, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiBatchModeCheck)

KORVtiBatchModeCheck::KORVtiBatchModeCheck() : KORCommand(nullptr, "KORVtiBatchModeCheck", KORCommand::Undefined) {}

int KORVtiBatchModeCheck::Activate() {
  // If the connection reads back 0 after this 1, the switch unchecks the header.
  KORVtiSwitchBatchMode(1);
  RequestDelayedDestruction();
  return 0;
}
