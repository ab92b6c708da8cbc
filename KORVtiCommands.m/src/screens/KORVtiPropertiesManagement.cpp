// KORVtiPropertiesManagement: opens the PDM's screen of the integration's property group types.
#include "screens/KORVtiPropertiesManagement.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

// Activate opens the screen from within KORVtiRunScreenCommand, which selects the engine
// beforehand and catches the PDM's automation exceptions.
KORVtiImplementClass(KORVtiPropertiesManagement, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiPropertiesManagement)

KORVtiPropertiesManagement::KORVtiPropertiesManagement() : KORCommand(nullptr, "KORVtiPropertiesManagement", KORCommand::Undefined) {}

int KORVtiPropertiesManagement::Activate() {
  KORVtiRunScreenCommand("Property Management", [] { VantorelPropertiesManagement(); });
  // The helper returns normally after a reported automation exception, so the command is given up
  // on that path as well.
  RequestDelayedDestruction();
  return 0;
}
