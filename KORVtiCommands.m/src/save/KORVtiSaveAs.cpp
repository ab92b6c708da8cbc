// KORVtiSaveAs: saves the current document as a new document of the PDM; a PDM failure goes to the current
// engine's provider under the title "Save As".
#include "save/KORVtiSaveAs.h"

#include "KORIVtiProvider.h"
#include "KORVtiFramework.h"
#include "KORVtiSaveEntries.h"
#include "WinAutomationError.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiSaveAs, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiSaveAs)

KORVtiSaveAs::KORVtiSaveAs() : KORVtiStateCommand("KORVtiSaveAs") {}

void KORVtiSaveAs::BuildGraph() { BuildLaunchGraph("LaunchSaveAsHolvane"); }

int KORVtiSaveAs::Activate() { return ActivateLaunch(); }

int KORVtiSaveAs::Cancel() { return CancelLaunch(); }

HRESULT KORVtiSaveAs::RunTask(KORIProgressTaskUI* progress) {
  try {
    KORIDBItemInt_var item;
    KORVtiGetCurrentDocAsItem(item);
    return VantorelSaveAs(item, progress);
  } catch (const KORAutomationError&) {
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine)))
      if (KORIVtiProvider_var provider(engine.get()); provider) provider->CatchFatalException("Save As");
    return E_FAIL;
  }
}
