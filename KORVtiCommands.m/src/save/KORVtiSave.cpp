// KORVtiSave: saves the current document into the PDM through the current engine, which reports its own
// failures.
#include "save/KORVtiSave.h"

#include "KORVtiFramework.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiSave, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiSave)

KORVtiSave::KORVtiSave() : KORVtiStateCommand("KORVtiSave") {}

void KORVtiSave::BuildGraph() { BuildLaunchGraph("LaunchSaveHolvane"); }

int KORVtiSave::Activate() { return ActivateLaunch(); }

int KORVtiSave::Cancel() { return CancelLaunch(); }

HRESULT KORVtiSave::RunTask(KORIProgressTaskUI* progress) {
  KORIDBItemInt_var item;
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item) return E_FAIL;
  return KORVtiEngineSave(item, progress);
}
