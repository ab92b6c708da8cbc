// KORVtiReplaceSelectedRevision: one selected item, else the current document's; with several selected it
// does nothing but show the (empty) report.
#include "screens/KORVtiReplaceSelectedRevision.h"

#include "KORVtiDocServices.h"
#include "KORVtiFramework.h"
#include "KORVtiReportWindowManager.h"
#include "base/KORVtiCommandEngine.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiReplaceSelectedRevision, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiReplaceSelectedRevision)

KORVtiReplaceSelectedRevision::KORVtiReplaceSelectedRevision()
    : KORCommand(nullptr, "KORVtiReplaceSelectedRevision", KORCommand::Undefined) {}

int KORVtiReplaceSelectedRevision::Activate() {
  KORVtiSelectZELEngine();
  ResetReporter();
  KORVtiEmptyUndo();
  KORListValKORBaseUnknown_var items;
  KORIVtiEngineInt_var engine;
  if (SUCCEEDED(KORVtiGetCurrentEngine(engine))) (void)engine->GetCurrentItems(items);
  KORIDBItemInt_var item;
  if (items.IsEmpty()) (void)KORVtiGetCurrentDocAsItem(item);
  else if (items.Size() == 1) item = KORIDBItemInt_var(items[1].get());
  // The engine reports the PDM's exceptions itself.
  if (item) (void)KORVtiEngineReplaceSelRev(item, "_NO_REVISION_SPECIFIED_");
  (void)DisplayReporter(KORUnicodeString());
  RequestDelayedDestruction();
  return 0;
}
