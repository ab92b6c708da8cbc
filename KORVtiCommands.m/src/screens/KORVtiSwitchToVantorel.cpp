// KORVtiSwitchToVantorel: brings up the PDM's main window on the session.
#include "screens/KORVtiSwitchToVantorel.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

// Activate makes its single PDM call inside KORVtiRunScreenCommand, after the engine is selected;
// a reported automation exception still lets it go on to request destruction and return 0 to the
// host.
KORVtiImplementClass(KORVtiSwitchToVantorel, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiSwitchToVantorel)

KORVtiSwitchToVantorel::KORVtiSwitchToVantorel() : KORCommand(nullptr, "KORVtiSwitchToVantorel", KORCommand::Undefined) {}

int KORVtiSwitchToVantorel::Activate() {
  KORVtiRunScreenCommand("Switch To Vantorel", [] { VantorelSwitchToVantorel(); });
  RequestDelayedDestruction();
  return 0;
}
