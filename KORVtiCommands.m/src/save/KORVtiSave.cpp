// KORVtiSave: saves the current document into the PDM through the current engine, which reports its own
// failures.
#include "save/KORVtiSave.h"

#include "KORVtiFramework.h"

#include <KORDlgNotify.h>
#include <KORPath.h>
#include <KORVtiDlgService.h>
#include <KORVtiItemServices.h>

namespace {
constexpr unsigned long kDesignCompareStyle = KORDlgNfyWarning | KORDlgNfyOK | KORDlgNfyModal;
}  // namespace

KORVtiImplementClass(KORVtiSave, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiSave)

KORVtiSave::KORVtiSave() : KORVtiStateCommand("KORVtiSave") {}

void KORVtiSave::BuildGraph() { BuildLaunchGraph("LaunchSaveHolvane"); }

int KORVtiSave::Activate() { return ActivateLaunch(); }

int KORVtiSave::Cancel() { return CancelLaunch(); }

HRESULT KORVtiSave::RunTask(KORIProgressTaskUI* progress) {
  KORIDBItemInt_var item;
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item) return E_FAIL;
  // A document open for a design comparison is compared, not saved.
  if (item->IsOpenForDesignCompare()) {
    KORUnicodeString path, folder, file;
    item->GetFilePath(path);
    if (KORSplitPath(path, folder, file) != 0 || file.IsEmpty()) file = path;
    (void)KORVtiDlgService::DisplayNotify("DesignCompare", KORListValKORUnicodeString{file}, kDesignCompareStyle,
                                          KORVtiMainCatalog, KORUnicodeString());
    return E_FAIL;
  }
  return KORVtiEngineSave(item, progress);
}
