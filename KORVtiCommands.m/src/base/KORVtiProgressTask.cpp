// KORVtiProgressTask: runs the owning state command's task body inside the host's progress window.
#include "base/KORVtiProgressTask.h"

#include "KORVtiFramework.h"
#include "base/KORVtiStateCommand.h"

KORVtiImplementClass(KORVtiProgressTask, KORImplementation, KORCommand, KORNullLateType)
KORImplementTIE(KORIProgressTask, KORVtiProgressTask)

KORVtiProgressTask::KORVtiProgressTask(KORCommand* parent, const KORUnicodeString& catalogName,
                                       const KORUnicodeString& iconName)
    : KORCommand(parent), _catalogName(catalogName), _iconName(iconName) {
  KORIProgressTask_var task(static_cast<KORBaseUnknown*>(this));
  if (!task) return;  // without the interface there is nothing the controller could run
  KORTaskController controller;
  // The task body reports its own errors; the controller's answer adds nothing here.
  (void)controller.Schedule(task.get(), 0, parent, 1, 0, 0.0, 0);
}

HRESULT KORVtiProgressTask::PerformTask(KORIProgressTaskUI* ui, KORCommand* argument) {
  auto* owner = dynamic_cast<KORVtiStateCommand*>(argument);
  if (!owner) return E_FAIL;
  return owner->RunTask(ui);
}

HRESULT KORVtiProgressTask::GetCatalogName(std::string& name) {
  name = _catalogName.ToUTF8();
  return S_OK;
}

HRESULT KORVtiProgressTask::GetIcon(std::string& icon) {
  icon = _iconName.ToUTF8();
  return S_OK;
}
