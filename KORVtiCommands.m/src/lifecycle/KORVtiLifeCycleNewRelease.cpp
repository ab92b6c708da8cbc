// KORVtiLifeCycleNewRelease: one current item goes to the engine's single operation, several to the multiple one;
// the operations report their own failures.
#include "lifecycle/KORVtiLifeCycleNewRelease.h"

#include "base/KORVtiCommandEngine.h"
#include "lifecycle/KORVtiLifeCycleCommandItems.h"
#include "KORVtiFramework.h"
#include "KORVtiLifeCycleEntries.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiLifeCycleNewRelease, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiLifeCycleNewRelease)

KORVtiLifeCycleNewRelease::KORVtiLifeCycleNewRelease() : KORCommand(nullptr, "KORVtiLifeCycleNewRelease", KORCommand::Undefined) {}

int KORVtiLifeCycleNewRelease::Activate() {
  KORVtiSelectZELEngine();
  KORListValKORBaseUnknown_var items = KORVtiLifeCycleCommands::CurrentItems();
  if (items.Size() == 1) {
    (void)KORVtiEngineNewRelease(KORIDBItemInt_var(items[1].get()));
  } else if (items.Size() > 1) {
    (void)KORVtiVantorelMultipleCheckOutNewRelease(items, "NEWRELEASE", 1);
  }
  RequestDelayedDestruction();
  return 0;
}
