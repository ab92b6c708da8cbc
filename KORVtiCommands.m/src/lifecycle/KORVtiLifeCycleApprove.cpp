// KORVtiLifeCycleApprove: releases the current document's item (the current item when the editor has no
// document) and shows the operation's report, whatever came of it.
#include "lifecycle/KORVtiLifeCycleApprove.h"

#include "KORVtiFramework.h"
#include "lifecycle/KORVtiLifeCycleCommandItems.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiLifeCycleApprove, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiLifeCycleApprove)

KORVtiLifeCycleApprove::KORVtiLifeCycleApprove() : KORVtiStateCommand("KORVtiLifeCycleApprove") {}

void KORVtiLifeCycleApprove::BuildGraph() { BuildLaunchGraph("LaunchApproveHolvane"); }

int KORVtiLifeCycleApprove::Activate() { return ActivateLaunch(); }

int KORVtiLifeCycleApprove::Cancel() { return CancelLaunch(); }

HRESULT KORVtiLifeCycleApprove::RunTask(KORIProgressTaskUI* progress) {
  return KORVtiLifeCycleCommands::RunOnEditorItem(&KORVtiEngineRelease, progress);
}
