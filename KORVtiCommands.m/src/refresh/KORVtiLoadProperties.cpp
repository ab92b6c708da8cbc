// KORVtiLoadProperties: loads the current document's title blocks from the PDM into its document.
#include "refresh/KORVtiLoadProperties.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"
#include "KORVtiTitleBlockEntries.h"

KORVtiImplementClass(KORVtiLoadProperties, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiLoadProperties)

KORVtiLoadProperties::KORVtiLoadProperties() : KORCommand(nullptr, "KORVtiLoadProperties", KORCommand::Undefined) {}

int KORVtiLoadProperties::Activate() {
  KORVtiSelectZELEngine();
  (void)KORVtiLoadPropertiesOfCurrentDocument();
  RequestDelayedDestruction();
  return 0;
}
