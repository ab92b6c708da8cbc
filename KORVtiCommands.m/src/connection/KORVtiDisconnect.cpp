// KORVtiDisconnect: disconnects the current engine, the one the connect command selected.
#include "connection/KORVtiDisconnect.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiDisconnect, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiDisconnect)

KORVtiDisconnect::KORVtiDisconnect() : KORCommand(nullptr, "KORVtiDisconnect", KORCommand::Exclusive) {}

int KORVtiDisconnect::Activate() {
  KORVtiSelectZELEngine();
  KORIVtiEngineInt_var engine;
  // The engine reports its own failures to the user.
  if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->Disconnect();
  RequestDelayedDestruction();
  return 0;
}
