// KORVtiSaveProperties: saves the current document's title blocks into the PDM.
#include "refresh/KORVtiSaveProperties.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"
#include "KORVtiTitleBlockEntries.h"

// A one-shot command: Activate makes the engine current before the save, drops the save's result
// and then asks for its own destruction, so each run needs a new command object.
KORVtiImplementClass(KORVtiSaveProperties, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiSaveProperties)

KORVtiSaveProperties::KORVtiSaveProperties() : KORCommand(nullptr, "KORVtiSaveProperties", KORCommand::Undefined) {}

int KORVtiSaveProperties::Activate() {
  KORVtiSelectZELEngine();
  (void)KORVtiSavePropertiesOfCurrentDocument();
  RequestDelayedDestruction();
  return 0;
}
