// The items of the life-cycle commands: the selection, else the current document; the editor's item.
#include "lifecycle/KORVtiLifeCycleCommandItems.h"

#include <KORVtiItemServices.h>
#include <KORVtiReportWindowManager.h>

KORListValKORBaseUnknown_var KORVtiLifeCycleCommands::CurrentItems() {
  KORListValKORBaseUnknown_var items;
  KORIVtiEngineInt_var engine;
  if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItems(items);
  if (!items.IsEmpty()) return items;
  KORIDBItemInt_var item;
  if (SUCCEEDED(KORVtiGetCurrentDocAsItem(item)) && item) items.Append(KORBaseUnknown_var(item.get()));
  return items;
}

HRESULT KORVtiLifeCycleCommands::RunOnEditorItem(HRESULT (*operation)(const KORIDBItemInt_var&, KORIProgressTaskUI*),
                                                 KORIProgressTaskUI* progress) {
  KORIDBItemInt_var item;
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item) {
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItem(item);
  }
  const HRESULT done = item ? operation(item, progress) : S_OK;
  DisplayReporter(KORUnicodeString());
  // A refused operation must not end its progress window on "succeeded".
  return done;
}
