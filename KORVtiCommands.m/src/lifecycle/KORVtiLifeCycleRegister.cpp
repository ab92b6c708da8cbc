// KORVtiLifeCycleRegister: checks in the current document's item (the current item when the editor has no
// document) and shows the operation's report, whatever came of it.
#include "lifecycle/KORVtiLifeCycleRegister.h"

#include "KORVtiFramework.h"
#include "lifecycle/KORVtiLifeCycleCommandItems.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiLifeCycleRegister, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiLifeCycleRegister)

KORVtiLifeCycleRegister::KORVtiLifeCycleRegister() : KORVtiStateCommand("KORVtiLifeCycleRegister") {}

void KORVtiLifeCycleRegister::BuildGraph() { BuildLaunchGraph("LaunchRegisterHolvane"); }

int KORVtiLifeCycleRegister::Activate() { return ActivateLaunch(); }

int KORVtiLifeCycleRegister::Cancel() { return CancelLaunch(); }

HRESULT KORVtiLifeCycleRegister::RunTask(KORIProgressTaskUI* progress) {
  return KORVtiLifeCycleCommands::RunOnEditorItem(&KORVtiEngineCheckIn, progress);
}
