// KORVtiLifeCycleApprove: releases the current document's item (the current item when the editor has no
// document) and shows the operation's report, whatever came of it.
#include "lifecycle/KORVtiLifeCycleApprove.h"

#include "KORVtiFramework.h"

#include <KORVtiItemServices.h>
#include <KORVtiReportWindowManager.h>

KORVtiImplementClass(KORVtiLifeCycleApprove, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiLifeCycleApprove)

KORVtiLifeCycleApprove::KORVtiLifeCycleApprove() : KORVtiStateCommand("KORVtiLifeCycleApprove") {}

void KORVtiLifeCycleApprove::BuildGraph() { BuildLaunchGraph("LaunchApproveHolvane"); }

int KORVtiLifeCycleApprove::Activate() { return ActivateLaunch(); }

int KORVtiLifeCycleApprove::Cancel() { return CancelLaunch(); }

HRESULT KORVtiLifeCycleApprove::RunTask(KORIProgressTaskUI* progress) {
  KORIDBItemInt_var item;
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item) {
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItem(item);
  }
  const HRESULT done = item ? KORVtiEngineRelease(item, progress) : S_OK;
  DisplayReporter(KORUnicodeString());
  // The progress window's last line tells the outcome: a refused operation must not end on "succeeded".
  return done;
}
