// KORVtiClassManagement: opens the PDM's class management of the integration's classes.
#include "screens/KORVtiClassManagement.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

// Activate makes one PDM call through KORVtiRunScreenCommand, which selects the engine first and
// reports an automation exception under the given title; the command then requests its own
// destruction, even after a reported exception.
KORVtiImplementClass(KORVtiClassManagement, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiClassManagement)

KORVtiClassManagement::KORVtiClassManagement() : KORCommand(nullptr, "KORVtiClassManagement", KORCommand::Undefined) {}

int KORVtiClassManagement::Activate() {
  KORVtiRunScreenCommand("Class Management", [] {
    VantorelClassManagement();
  });
  RequestDelayedDestruction();
  return 0;
}
