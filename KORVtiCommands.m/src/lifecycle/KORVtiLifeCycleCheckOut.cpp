// KORVtiLifeCycleCheckOut: one current item goes to the engine's single operation, several to the multiple one;
// the operations report their own failures.
#include "lifecycle/KORVtiLifeCycleCheckOut.h"

#include "base/KORVtiCommandEngine.h"
#include "lifecycle/KORVtiLifeCycleCommandItems.h"
#include "KORVtiFramework.h"
#include "KORVtiLifeCycleEntries.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiLifeCycleCheckOut, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiLifeCycleCheckOut)

KORVtiLifeCycleCheckOut::KORVtiLifeCycleCheckOut() : KORCommand(nullptr, "KORVtiLifeCycleCheckOut", KORCommand::Undefined) {}

int KORVtiLifeCycleCheckOut::Activate() {
  KORVtiSelectZELEngine();
  KORListValKORBaseUnknown_var items = KORVtiLifeCycleCommands::CurrentItems();
  if (items.Size() == 1) {
    (void)KORVtiEngineCheckOut(KORIDBItemInt_var(items[1].get()));
  } else if (items.Size() > 1) {
    (void)KORVtiVantorelMultipleCheckOutNewRelease(items, "CHECKOUT", 1);
  }
  RequestDelayedDestruction();
  return 0;
}
