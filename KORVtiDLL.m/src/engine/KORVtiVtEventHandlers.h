// The handlers of the life-cycle events the PDM client raises while it runs an operation, and their look-up
// of the session's document items.
#pragma once

#include <vector>

#include "IVt.h"
#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "WinHResult.h"

// Before a check in or release: the session's documents among the operation's objects that are new or
// checked out are saved into the PDM first, so that it stores their current content. Other operations
// pass. S_OK, or E_FAIL when a save failed (the PDM then does not run the operation).
HRESULT KORVtiVtEventOnStartLifeCycleOperation(const IVtObjects& objects, const IVtOperation& operation);
// At the end of an operation: when it was carried out, the post-process of what the analysis of the
// operation asked for; when it was not, the documents put aside for it come back from their files as they are
// and nothing pending is kept. S_OK, or E_FAIL when the operation did not complete or the post-process failed
// (an end that cannot be read is cleaned up the same way and answered S_OK).
HRESULT KORVtiVtEventOnFinishLifeCycleOperation(const IVtSession& session, const IVtFinishedOperation& operation);
// Nothing of an operation that ends without its post-process waits for the next one: pending work cleared,
// documents put aside for it back in session.
void KORVtiVtEventAbandonLifeCycleOperation();
// The item of the first document of the list valid for the PDM whose identity is the object's; S_OK with
// the item untouched when there is none, E_FAIL when the document gives no item.
HRESULT KORVtiFindSessionItemOfObject(const std::vector<KORDocumentRef>& documents, int32_t objectId, int16_t classId,
                                      KORIDBItemInt_var& item);
