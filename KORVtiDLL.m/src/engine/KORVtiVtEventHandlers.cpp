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

HRESULT KORVtiFindSessionItemOfObject(const std::vector<KORDocumentRef>& documents, int32_t objectId, int16_t classId,
                                      KORIDBItemInt_var& item) {
  for (const KORDocumentRef& document : documents) {
    if (!document || KORVtiIsDocValidForVantorel(document) < 0) continue;
    KORIDBItemInPDM_var inPdm(document->GetObject());
    int32_t documentObjectId = -1;
    int16_t documentClassId = -1;
    if (!inPdm || FAILED(inPdm->GetObjectID(documentObjectId)) || FAILED(inPdm->GetClassID(documentClassId))) continue;
    if (documentObjectId == -1 || documentClassId == -1) continue;
    if (documentObjectId != objectId || documentClassId != classId) continue;
    KORIDBItemInt_var found(document->GetObject());
    if (!found) return E_FAIL;
    item = found;
    return S_OK;
  }
  return S_OK;
}

HRESULT KORVtiVtEventOnStartLifeCycleOperation(const IVtObjects& objects, const IVtOperation& operation) {
  // An operation the module cannot read is none of those it has work for.
  KORUnicodeString name;
  try {
    name = operation.GetName();
  } catch (const KORAutomationError&) {
    return S_OK;
  }
  if (name != KORUnicodeString("CHECKIN") && name != KORUnicodeString("APPROVE")) return S_OK;
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return S_OK;
  const std::vector<KORDocumentRef> documents = session->GetDocuments();
  std::vector<KORIDBItemInt_var> toSave;
  const long count = objects.GetCount();
  for (long i = 0; i < count; ++i) {
    IVtRecord data = objects.GetItem(i).GetData();
    KORIDBItemInt_var item;
    if (!data.IsBound() ||
        FAILED(KORVtiFindSessionItemOfObject(documents, data.GetValueAsInteger("OBJECT_ID"),
                                             static_cast<int16_t>(data.GetValueAsInteger("CLASS_ID")), item))) {
      GetTraceZELError().Write(4, " !!Internal Error: an object is not matched during OnStartLifeCycleOperation!! ");
      continue;
    }
    int state = -1;
    KORIDBItemInPDM_var inPdm(item.get());
    if (inPdm && SUCCEEDED(inPdm->GetState(state)) && (state == KORPdmState::New || state == KORPdmState::CheckedOut))
      toSave.push_back(item);
  }
  if (toSave.empty()) return S_OK;
  KORIProgressTaskUI* progress = nullptr;
  (void)KORVtiSaveDocAndPointingDocs::GetProgressTask(progress);
  struct Release {
    KORIProgressTaskUI* task;
    ~Release() {
      if (task) task->Release();
    }
  } release{progress};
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
    if (FAILED(saved)) {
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
  const HRESULT status = KORVtiPostProcessManager::PerformActionLogged(session);
  if (FAILED(status))
    GetTraceZELError().Write(4, " !!Internal Error PerformActionLogged during OnFinishLifeCycleOperation!! ");
  return status;
}
