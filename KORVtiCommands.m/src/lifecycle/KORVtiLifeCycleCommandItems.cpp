// The items of the check out and new release commands: the selection, else the current document.
#include "lifecycle/KORVtiLifeCycleCommandItems.h"

#include <KORVtiItemServices.h>

KORListValKORBaseUnknown_var KORVtiLifeCycleCommands::CurrentItems() {
  KORListValKORBaseUnknown_var items;
  KORIVtiEngineInt_var engine;
  if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItems(items);
  if (!items.IsEmpty()) return items;
  KORIDBItemInt_var item;
  if (SUCCEEDED(KORVtiGetCurrentDocAsItem(item)) && item) items.Append(KORBaseUnknown_var(item.get()));
  return items;
}
