// KORVtiWhereUsed: shows in the PDM's where-used view what uses the current item, else the current document.
#include "screens/KORVtiWhereUsed.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiWhereUsed, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiWhereUsed)

KORVtiWhereUsed::KORVtiWhereUsed() : KORCommand(nullptr, "KORVtiWhereUsed", KORCommand::Undefined) {}

int KORVtiWhereUsed::Activate() {
  KORVtiRunScreenCommand("Where Used", [] {
    KORIDBItemInt_var item;
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItem(item);
    if (!item) (void)KORVtiGetCurrentDocAsItem(item);
    if (item) VantorelWhereUsed(item);
  });
  RequestDelayedDestruction();
  return 0;
}
