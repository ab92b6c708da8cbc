// KORVtiFindDocByAttributes: opens the PDM's query by attribute.
#include "screens/KORVtiFindDocByAttributes.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

// A one-shot command: Activate opens the query through KORVtiRunScreenCommand, so the engine is
// selected before the PDM is called.
KORVtiImplementClass(KORVtiFindDocByAttributes, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiFindDocByAttributes)

KORVtiFindDocByAttributes::KORVtiFindDocByAttributes() : KORCommand(nullptr, "KORVtiFindDocByAttributes", KORCommand::Undefined) {}

int KORVtiFindDocByAttributes::Activate() {
  KORVtiRunScreenCommand("Find Document By Attributes", [] {
    VantorelFindObjectByAttributes();
  });
  // Reached after a reported automation exception too, so a failed query does not leave the
  // command alive.
  RequestDelayedDestruction();
  return 0;
}
