// KORVtiLifeCycleRegister: checks in the current document's item (the current item when the editor has no
// document) and shows the operation's report, whatever came of it.
#include "lifecycle/KORVtiLifeCycleRegister.h"

#include "KORVtiFramework.h"

#include <KORVtiItemServices.h>
#include <KORVtiReportWindowManager.h>

KORVtiImplementClass(KORVtiLifeCycleRegister, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiLifeCycleRegister)

KORVtiLifeCycleRegister::KORVtiLifeCycleRegister() : KORVtiStateCommand("KORVtiLifeCycleRegister") {}

void KORVtiLifeCycleRegister::BuildGraph() { BuildLaunchGraph("LaunchRegisterHolvane"); }

int KORVtiLifeCycleRegister::Activate() { return ActivateLaunch(); }

int KORVtiLifeCycleRegister::Cancel() { return CancelLaunch(); }

HRESULT KORVtiLifeCycleRegister::RunTask(KORIProgressTaskUI* progress) {
  KORIDBItemInt_var item;
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item) {
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItem(item);
  }
  const HRESULT done = item ? KORVtiEngineCheckIn(item, progress) : S_OK;
  DisplayReporter(KORUnicodeString());
  // The progress window's last line tells the outcome: a refused operation must not end on "succeeded".
  return done;
}
