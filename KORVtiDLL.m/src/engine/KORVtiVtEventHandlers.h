// The handlers of the life-cycle events the PDM client raises while it runs an operation, and their look-up
// of the session's document items.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "IVt.h"
#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "WinHResult.h"

// Before a check in or release started in the PDM's window: the session's documents among the operation's
// files that are new or checked out and lie outside the current document's tree are saved into the PDM
// first (those of the tree the start of the operation saves). `operations` is the list of the operation run
// on each object (CLASS_ID, OBJECT_ID, OPERATION_ID). S_OK, or E_FAIL when a save failed.
HRESULT KORVtiVtEventCheckLocking(const IVtRecordList& files, const IVtRecordList& operations);
// The same, the operations read from the record list in column "SERV" of the files' first record; E_FAIL
// when it holds none.
HRESULT KORVtiVtEventCheckLocking(const IVtRecordList& files);

// The host's undo held locked from the analysis of an operation to its end: locks once; the unlock answers
// whether it was locked (and then, with `newTransaction`, opens the transaction that follows the unlock).
void KORVtiVtEventLockUndo();
bool KORVtiVtEventUnlockUndo(bool newTransaction);
bool KORVtiVtEventIsUndoLocked();
// The host-environment check on open held off until the operation ends (what it reopens was checked once).
void KORVtiVtEventSuppressEnvironmentCheck();
void KORVtiVtEventLiftEnvironmentCheck();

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
// The same for many objects: the documents' identities read once, so that an operation on many objects does
// not walk the whole list again for each of them.
class KORVtiSessionItemsOfObjects {
 public:
  explicit KORVtiSessionItemsOfObjects(const std::vector<KORDocumentRef>& documents);
  // As KORVtiFindSessionItemOfObject.
  HRESULT Find(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) const;

 private:
  std::map<std::pair<int32_t, int16_t>, KORDocumentRef> _first;
};
