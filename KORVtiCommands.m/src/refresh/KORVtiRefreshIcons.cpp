// KORVtiRefreshIcons: draws the PDM state of the session's documents again through the current engine.
#include "refresh/KORVtiRefreshIcons.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"
#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiRefreshIcons, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiRefreshIcons)

KORVtiRefreshIcons::KORVtiRefreshIcons() : KORCommand(nullptr, "KORVtiRefreshIcons", KORCommand::Exclusive) {}

int KORVtiRefreshIcons::Activate() {
  KORVtiSelectZELEngine();
  (void)KORVtiEngineRefreshInfo();
  RequestDelayedDestruction();
  return 0;
}
