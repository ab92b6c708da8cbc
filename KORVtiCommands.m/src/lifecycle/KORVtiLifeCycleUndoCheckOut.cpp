// KORVtiLifeCycleUndoCheckOut: the document of the current editor (else the first document of the session)
// goes to the engine, which asks the user and reports its own failures; the other documents are not used.
#include "lifecycle/KORVtiLifeCycleUndoCheckOut.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiLifeCycleUndoCheckOut, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiLifeCycleUndoCheckOut)

KORVtiLifeCycleUndoCheckOut::KORVtiLifeCycleUndoCheckOut()
    : KORCommand(nullptr, "KORVtiLifeCycleUndoCheckOut", KORCommand::Undefined) {}

int KORVtiLifeCycleUndoCheckOut::Activate() {
  KORVtiSelectZELEngine();
  // The session lists every document it holds: the one the user works in comes first.
  KORIDBItemInt_var item;
  KORListValKORBaseUnknown_var documents;
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item) {
    if (SUCCEEDED(KORVtiGetCurrentDocsAsItems(documents)) && !documents.IsEmpty()) item = KORIDBItemInt_var(documents[1].get());
  }
  if (item) (void)KORVtiEngineUndoCheckOut(item);
  RequestDelayedDestruction();
  return 0;
}
