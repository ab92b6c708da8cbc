// KORVtiFindDocByQuery: opens the PDM's query editor.
#include "screens/KORVtiFindDocByQuery.h"

#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

// Activate hands the PDM call to KORVtiRunScreenCommand, so that engine selection comes first and
// automation exceptions are caught there; the command lives for one activation and then requests
// its own destruction.
KORVtiImplementClass(KORVtiFindDocByQuery, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiFindDocByQuery)

KORVtiFindDocByQuery::KORVtiFindDocByQuery() : KORCommand(nullptr, "KORVtiFindDocByQuery", KORCommand::Undefined) {}

int KORVtiFindDocByQuery::Activate() {
  KORVtiRunScreenCommand("Find Document", [] {
    VantorelFindObject();
  });
  RequestDelayedDestruction();
  return 0;
}
