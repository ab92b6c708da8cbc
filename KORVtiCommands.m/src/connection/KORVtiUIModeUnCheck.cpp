// KORVtiUIModeUnCheck: asks for the engine's user-interface mode off.
#include "connection/KORVtiUIModeUnCheck.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"

// Passes 0 to the shared user-interface switch, then gives itself up.
KORVtiImplementClass(KORVtiUIModeUnCheck, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiUIModeUnCheck)

KORVtiUIModeUnCheck::KORVtiUIModeUnCheck() : KORCommand(nullptr, "KORVtiUIModeUnCheck", KORCommand::Undefined) {}

int KORVtiUIModeUnCheck::Activate() {
  KORVtiSwitchUIMode(0);
  // Reached even when the switch changed nothing; delayed, because this method is still running on
  // the object.
  RequestDelayedDestruction();
  return 0;
}
