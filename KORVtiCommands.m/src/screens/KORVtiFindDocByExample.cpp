// KORVtiFindDocByExample: opens the PDM's query by example.
#include "screens/KORVtiFindDocByExample.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

// Activate passes the query by example as a callback to KORVtiRunScreenCommand, which needs the
// engine selected before it calls the PDM, then requests the command's destruction and returns 0
// even if an automation exception was reported.
KORVtiImplementClass(KORVtiFindDocByExample, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiFindDocByExample)

KORVtiFindDocByExample::KORVtiFindDocByExample() : KORCommand(nullptr, "KORVtiFindDocByExample", KORCommand::Undefined) {}

int KORVtiFindDocByExample::Activate() {
  KORVtiRunScreenCommand("Find Document By Example", [] {
    VantorelFindObjectByExample();
  });
  RequestDelayedDestruction();
  return 0;
}
