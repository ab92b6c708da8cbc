// KORVtiUIModeCheck: asks for the engine's user-interface mode on.
#include "connection/KORVtiUIModeCheck.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"

// Passes 1 to the shared user-interface switch, then gives itself up.
KORVtiImplementClass(KORVtiUIModeCheck, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiUIModeCheck)

KORVtiUIModeCheck::KORVtiUIModeCheck() : KORCommand(nullptr, "KORVtiUIModeCheck", KORCommand::Undefined) {}

int KORVtiUIModeCheck::Activate() {
  // While disconnected the switch returns early and, unlike batch mode, leaves the header alone.
  KORVtiSwitchUIMode(1);
  RequestDelayedDestruction();
  return 0;
}
