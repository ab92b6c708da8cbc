// The life-cycle event handlers: the save of the session's documents a check in or release needs first.
#include "engine/KORVtiVtEventHandlers.h"

#include "KORIDBItemInPDM.h"
#include "KORPdmStates.h"
#include "KORSession.h"
#include "KORVtiDocServices.h"
#include "KORVtiTraces.h"
#include "WinAutomationError.h"
#include "engine/CCADDllApp.h"
#include "KORVtiEnvVariableServices.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "save/KORVtiSaveInVantorel.h"
#include "KORVtiUnloadServices.h"
#include "engine/KORVtiPostProcessManager.h"
#include "engine/KORVtiVtEventsServices.h"
#include "KOREDBItemIntAdapter.h"
#include "KORPath.h"
#include "KORUndo.h"
#include "KORVtiItemServices.h"
#include "lifecycle/KORVtiLifeCycleOperations.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "session/VTCOMUtil.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

bool gUndoLocked = false;
bool gEnvironmentCheckSuppressed = false;

// The save layer's progress task, held for a handler's saves and released once after them.
class SaveProgress {
 public:
  SaveProgress() { (void)KORVtiSaveDocAndPointingDocs::GetProgressTask(_task); }
  ~SaveProgress() {
    if (_task) _task->Release();
  }
  SaveProgress(const SaveProgress&) = delete;
  SaveProgress& operator=(const SaveProgress&) = delete;
  KORIProgressTaskUI* Get() const { return _task; }

 private:
  KORIProgressTaskUI* _task = nullptr;
};

// Saves each item in turn (each with the documents it points to); the save-interrupted panel and E_FAIL at
// the first that fails.
HRESULT SaveItems(const std::vector<KORIDBItemInt_var>& items) {
  const SaveProgress holder;
  KORIProgressTaskUI* progress = holder.Get();
  for (const KORIDBItemInt_var& item : items) {
    unsigned char refreshScreen = 0;
    if (FAILED(KORVtiSaveInVantorel(item, &refreshScreen, progress))) {
      KORVtiCADDllApp->DisplaySaveInterrupted();
      return E_FAIL;
    }
  }
  return S_OK;
}

bool IsNewOrCheckedOut(const KORIDBItemInt_var& item) {
  KORIDBItemInPDM_var inPdm(item.get());
  int state = -1;
  return inPdm && SUCCEEDED(inPdm->GetState(state)) && (state == KORPdmState::New || state == KORPdmState::CheckedOut);
}

}  // namespace

void KORVtiVtEventLockUndo() {
  if (gUndoLocked) return;
  gUndoLocked = SUCCEEDED(KORAfrLockUndoRedoTransactions());
}

bool KORVtiVtEventUnlockUndo(bool newTransaction) {
  if (!gUndoLocked) return false;
  gUndoLocked = false;
  (void)KORAfrUnlockUndoRedoTransactions();
  if (newTransaction) (void)KORAfrNewTransaction(nullptr, "ZELEngine_After_UnlockTransaction");
  return true;
}

bool KORVtiVtEventIsUndoLocked() { return gUndoLocked; }

void KORVtiVtEventSuppressEnvironmentCheck() {
  KORVtiSuppressEnvironmentCheckOnOpen(1);
  gEnvironmentCheckSuppressed = true;
}

void KORVtiVtEventLiftEnvironmentCheck() {
  if (!gEnvironmentCheckSuppressed) return;
  gEnvironmentCheckSuppressed = false;
  KORVtiSuppressEnvironmentCheckOnOpen(0);
}

HRESULT KORVtiVtEventCheckLocking(const IVtRecordList& files) {
  if (KORVtiEnvVariableServices::RollbackImproveSaveDuringCheckIn() || !files.IsBound() || files.GetRecordCount() < 1)
    return S_OK;
  IVtRecordList operations(files.GetValueAsObject("SERV", 0));
  if (!operations.IsBound()) return E_FAIL;
  RecListPrintForDebug(operations, "CheckLocking_Operations");
  return KORVtiVtEventCheckLocking(files, operations);
}

HRESULT KORVtiVtEventCheckLocking(const IVtRecordList& files, const IVtRecordList& operations) {
  if (KORVtiEnvVariableServices::RollbackImproveSaveDuringCheckIn() || !files.IsBound() || files.GetRecordCount() < 1)
    return S_OK;
  KORVtiVtEventsServices::BuildOperationIDList();
  const KORVtiVtEventsServices::OperationIds& ids = KORVtiVtEventsServices::GetOperationIDs();
  auto checksIn = [&ids](long operation) {
    return operation != -1 && (operation == ids.checkIn || operation == ids.approve);
  };
  const long operationCount = operations.IsBound() ? operations.GetRecordCount() : 0;
  bool any = false;
  for (long row = 0; row < operationCount && !any; ++row) {
    long operation = -1;
    any = operations.GetValueAsInteger("OPERATION_ID", row, operation) == 0 && checksIn(operation);
  }
  if (!any) return S_OK;
  // Without a current document there is no tree whose documents the start of the operation saves: the
  // files are left to it.
  KORIDBItemInt_var current;
  if (FAILED(KORVtiGetCurrentDocAsItem(current)) || !current) return S_OK;
  KORListValKORBaseUnknown_var children;
  {
    // Only what is in session: a child that is only described is not saved from here.
    KORVtiChildrenLoadModeGuard noLoad(0);
    (void)KORVtiGetDBItemsOfSubtree(current, children);
  }
  if (children.IsEmpty()) return S_OK;
  // The tree's items, and each object's first operation, looked up per file row rather than walked.
  std::unordered_set<const void*> inTree;
  for (int k = 1; k <= children.Size(); ++k) inTree.insert(children[k].get());
  std::unordered_map<long, long> operationOf;
  for (long k = 0; k < operationCount; ++k) {
    long id = 0, operation = -2;
    if (operations.GetValueAsInteger("OBJECT_ID", k, id) != 0) continue;
    (void)operations.GetValueAsInteger("OPERATION_ID", k, operation);
    operationOf.emplace(id, operation);
  }
  std::vector<KORIDBItemInt_var> toSave;
  std::unordered_set<const void*> kept;
  for (long row = 0, count = files.GetRecordCount(); row < count; ++row) {
    KORUnicodeString folder, name, path;
    (void)files.GetValueAsString("DIRECTORY", row, folder);
    (void)files.GetValueAsString("FILE_NAME", row, name);
    if (name.IsEmpty()) continue;
    KORMakePath(folder, name, path);
    long objectId = 0;
    (void)files.GetValueAsInteger("OBJECT_ID", row, objectId);
    const auto operation = operationOf.find(objectId);
    if (operation == operationOf.end() || !checksIn(operation->second) || path.IsEmpty()) continue;
    KORIDBItemInt_var item;
    if (FAILED(KORVtiDBItemFromFullPath(path, item)) || !item || inTree.count(item.get()) || !IsNewOrCheckedOut(item))
      continue;
    if (kept.insert(item.get()).second) toSave.push_back(item);
  }
  return toSave.empty() ? S_OK : SaveItems(toSave);
}

namespace {

// The PDM identity of a document valid for the PDM; false when it has none.
bool IdentityOf(const KORDocumentRef& document, int32_t& objectId, int16_t& classId) {
  if (!document || KORVtiIsDocValidForVantorel(document) < 0) return false;
  KORIDBItemInPDM_var inPdm(document->GetObject());
  objectId = -1;
  classId = -1;
  if (!inPdm || FAILED(inPdm->GetObjectID(objectId)) || FAILED(inPdm->GetClassID(classId))) return false;
  return objectId != -1 && classId != -1;
}

HRESULT ItemOfDocument(const KORDocumentRef& document, KORIDBItemInt_var& item) {
  KORIDBItemInt_var found(document->GetObject());
  if (!found) return E_FAIL;
  item = found;
  return S_OK;
}

}  // namespace

HRESULT KORVtiFindSessionItemOfObject(const std::vector<KORDocumentRef>& documents, int32_t objectId, int16_t classId,
                                      KORIDBItemInt_var& item) {
  for (const KORDocumentRef& document : documents) {
    int32_t documentObjectId = -1;
    int16_t documentClassId = -1;
    if (IdentityOf(document, documentObjectId, documentClassId) && documentObjectId == objectId &&
        documentClassId == classId)
      return ItemOfDocument(document, item);
  }
  return S_OK;
}

KORVtiSessionItemsOfObjects::KORVtiSessionItemsOfObjects(const std::vector<KORDocumentRef>& documents) {
  for (const KORDocumentRef& document : documents) {
    int32_t objectId = -1;
    int16_t classId = -1;
    if (IdentityOf(document, objectId, classId)) _first.emplace(std::pair{objectId, classId}, document);
  }
}

HRESULT KORVtiSessionItemsOfObjects::Find(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) const {
  auto found = _first.find({objectId, classId});
  return found == _first.end() ? S_OK : ItemOfDocument(found->second, item);
}

HRESULT KORVtiVtEventOnStartLifeCycleOperation(const IVtObjects& objects, const IVtOperation& operation) {
  // An operation the module cannot read is none of those it has work for.
  KORUnicodeString name;
  try {
    name = operation.GetName();
  } catch (const KORAutomationError&) {
    return S_OK;
  }
  // What the operation takes part in is all the session has to follow once it is over.
  const long count = objects.GetCount();
  std::vector<std::pair<int32_t, int16_t>> members;
  members.reserve(static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    IVtRecord data = objects.GetItem(i).GetData();
    if (!data.IsBound()) {
      members.emplace_back(0, 0);
      continue;
    }
    members.emplace_back(static_cast<int32_t>(data.GetValueAsInteger("OBJECT_ID")),
                         static_cast<int16_t>(data.GetValueAsInteger("CLASS_ID")));
    KORVtiLifeCycleObjects::Add(members.back().first, members.back().second);
  }
  if (name != KORUnicodeString("CHECKIN") && name != KORUnicodeString("APPROVE")) return S_OK;
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return S_OK;
  const KORVtiSessionItemsOfObjects inSession(session->GetDocuments());
  std::vector<KORIDBItemInt_var> toSave;
  for (const auto& [objectId, classId] : members) {
    KORIDBItemInt_var item;
    if (objectId == 0 || FAILED(inSession.Find(objectId, classId, item))) {
      GetTraceZELError().Write(4, " !!Internal Error: an object is not matched during OnStartLifeCycleOperation!! ");
      continue;
    }
    int state = -1;
    KORIDBItemInPDM_var inPdm(item.get());
    if (inPdm && SUCCEEDED(inPdm->GetState(state)) && (state == KORPdmState::New || state == KORPdmState::CheckedOut))
      toSave.push_back(item);
  }
  if (toSave.empty()) return S_OK;
  const SaveProgress holder;
  KORIProgressTaskUI* progress = holder.Get();
  const bool pointingDocs = KORVtiEnvVariableServices::RollbackImproveSaveDuringCheckIn();
  for (const KORIDBItemInt_var& item : toSave) {
    HRESULT saved = E_FAIL;
    if (pointingDocs) {
      KORVtiSaveDocAndPointingDocs::SetItemToSave(item, progress);
      saved = KORVtiSaveDocAndPointingDocs::Save();
    } else {
      unsigned char refreshScreen = 0;
      saved = KORVtiSaveInVantorel(item, &refreshScreen, progress);
      if (FAILED(saved)) KORVtiCADDllApp->DisplaySaveInterrupted();
    }
    // S_FALSE: a document pointing at the item was not saved; the PDM must not take the item without it.
    if (saved != S_OK) {
      GetTraceZELError().Write(4, " !!Internal Error a Save operation failed during OnStartLifeCycleOperation!! ");
      return E_FAIL;
    }
  }
  return S_OK;
}

void KORVtiVtEventAbandonLifeCycleOperation() {
  KORVtiPostProcessManager::ResetAll();
  // The documents unloaded for the operation reopen from what their files hold now, and none stays stored for a
  // later operation.
  std::vector<std::string> all;
  (void)KORVtiUnloadReloadManager::RerouteAndAccess(all, 1);
  KORVtiUnloadReloadManager::EmptyAll();
  (void)KORVtiVtEventUnlockUndo(false);
  KORVtiVtEventLiftEnvironmentCheck();
}

HRESULT KORVtiVtEventOnFinishLifeCycleOperation(const IVtSession& session, const IVtFinishedOperation& operation) {
  // An end the module cannot read is no failure of the operation, but nothing of it may wait for the next one.
  bool readable = true;
  bool completed = false;
  try {
    completed = operation.GetCompleted();
  } catch (const KORAutomationError&) {
    readable = false;
  }
  if (!completed) {
    KORVtiVtEventAbandonLifeCycleOperation();
    return readable ? E_FAIL : S_OK;
  }
  // A post-process that throws is abandoned by the sink, the undo given back with it.
  const HRESULT status = KORVtiPostProcessManager::PerformActionLogged(session);
  (void)KORVtiVtEventUnlockUndo(true);
  KORVtiVtEventLiftEnvironmentCheck();
  // A document put aside that the post-process did not bring back is not left out of the session.
  if (!KORVtiUnloadReloadManager::StoredPaths().empty()) {
    std::vector<std::string> all;
    (void)KORVtiUnloadReloadManager::RerouteAndAccess(all, 1);
  }
  KORVtiUnloadReloadManager::EmptyAll();
  if (FAILED(status))
    GetTraceZELError().Write(4, " !!Internal Error PerformActionLogged during OnFinishLifeCycleOperation!! ");
  return status;
}
