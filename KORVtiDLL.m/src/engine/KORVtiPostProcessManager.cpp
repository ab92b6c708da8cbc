// The post-process of a PDM life-cycle operation: reroute and reload, mapping, command headers, masks,
// window names and undo log, each when an event handler asked for it.
#include "engine/KORVtiPostProcessManager.h"

#include <string>
#include <vector>

#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORFmuServices.h"
#include "KORVtiCheckOutForEdit.h"
#include "KORFrame.h"
#include "KORIDBItemInPDM.h"
#include "KORPdmStates.h"
#include "KORSession.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "KORVtiUnloadServices.h"
#include "display/KORVtiMasks.h"
#include "engine/KORVtiEventsSink.h"
#include "KOREDBItemIntAdapter.h"
#include "KORIDBItem.h"
#include "KORVtiItemServices.h"
#include "mapping/KORVtiMappingDocManager.h"
#include "mapping/KORVtiMappingMngr.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "session/KORVtiCopyFile.h"
#include "session/KORVtiOptions.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

namespace {

// Carries out the work that event handlers flagged in one shared set of pending flags, once the
// PDM operation has ended. The flags are copied on entry and worked through in a fixed order,
// documents coming back from their files before anything that acts on the documents in session. A
// failed reroute or mapping ends the run at once, and the flags are cleared on that path too. The
// reroute turns returned file paths into PDM objects, then copies and loads the files, except
// where the session document holds changes.
constexpr const char* kCategory = "KORVtiPostProcessManager";

// Clears the pending work at the end of the post-process, whatever ends it.
struct ClearAtEnd {
  // Runs on the early E_FAIL returns of PerformActionLogged as well as at its end, so a run that
  // stops at the reroute leaves no flag set.
  ~ClearAtEnd() { KORVtiPostProcessManager::ResetAll(); }
};

// A document of the session modified since it was loaded keeps its changes: the vault's file is not copied
// over it, and the user is told so.
bool KeptModified(const KORDocumentRef& document) {
  // Only status 3 counts as modified. A null document, which is what a path unknown to the session
  // gives, returns false, and the caller then goes on to copy and load the file.
  if (!document || KORGetDocumentDirtyStatus(document) != 3) return false;
  GetTraceVtiPostProcessMngr().Write(4, (" Modified document kept in session: " + document->GetPhysicalPath()).c_str());
  // Without a user interface the document is kept all the same; only the panel is left out, and
  // the trace line above is the record of it.
  if (KORVtiUseUI()) {
    const KORUnicodeString text =
        GetMessageInCatalog(KORVtiMainCatalog, "ReloadModifiedDoc.Text",
                            "This document is modified in session and was not reloaded from the vault:\n") +
        KORUnicodeString::FromUTF8(document->GetDisplayName()) + "\n";
    const KORUnicodeString title = GetMessageInCatalog(KORVtiMainCatalog, "ReloadModifiedDoc.Title", "Warning!");
    KORDlgNotify panel(KORDlgMainWindow::Get(), "ReloadModifiedDoc", KORVtiWarningOKPanel);
    (void)panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
  }
  return true;
}

// The object of a file brought back: one of the running operation's files, else the session's document of
// that path when it takes part in the operation.
bool ObjectOfFile(const std::string& path, int& objectId, int& classId) {
  const KORUnicodeString wide = KORUnicodeString::FromUTF8(path);
  // This look-up goes by path alone and needs no document in session, so it comes before the one
  // that has to find the document.
  if (SUCCEEDED(KORVtiSaveDocAndPointingDocs::GetObjectOfFile(wide, objectId, classId))) return true;
  KORSession* session = KORSession::GetPtrSession();
  KORDocumentRef document = session ? session->FindDocumentByPath(path) : nullptr;
  KORIDBItemInPDM_var inPdm(document ? document->GetObject() : nullptr);
  int32_t object = -1;
  int16_t klass = -1;
  if (!inPdm || FAILED(inPdm->GetClassID(klass)) || FAILED(inPdm->GetObjectID(object))) return false;
  // Ids must be above zero and the object must belong to the running operation. The -1 start
  // values fail this test, and the caller's ids are written only after it has passed.
  if (object <= 0 || klass <= 0 || FAILED(KORVtiSaveDocAndPointingDocs::IsObjectInOperation(object, klass)))
    return false;
  objectId = object;
  classId = klass;
  return true;
}

// Fails only when the documents could not be brought back. A file that cannot be identified,
// copied or loaded is passed over, and the result is still S_OK.
HRESULT Reroute(const IVtSession& session) {
  KORTraceChannel& trace = GetTraceVtiPostProcessMngr();
  trace.Write(4, " There is some Reroute operation to perform");
  // The reset is dropped only when both conditions hold: no link mode and the environment switch.
  // BeforeRun tests the same pair to decide whether it locks the undo log.
  const int resetDirty =
      KORVtiOptions::GetDBLD() == KORVtiOptions::NoLink && KORVtiEnvVariableServices::SkipResetDirty() ? 0 : 1;
  KORVtiUnloadReloadManager::SetDocEnv(0);
  std::vector<std::string> paths;
  if (FAILED(KORVtiUnloadReloadManager::RerouteAndAccess(paths, resetDirty))) {
    GetTraceZELError().Write(4, " Internal Error During Reroute in KORVtiPostProcessManager::PerformActionLogged");
    return E_FAIL;
  }
  // The copies below would raise the PDM's events again.
  KORVtiVtEventsPause pause(true);
  if (!paths.empty()) trace.Write(4, " Files have been brought back from the Vault... Take care of Perfo decreasement!!!");
  // An unbound session gives an unbound store; the loop then skips its paths and the reroute still
  // succeeds.
  IVtObjectStore store = session.IsBound() ? session.GetObjectStore() : IVtObjectStore();
  KORSession* host = KORSession::GetPtrSession();
  for (const std::string& path : paths) {
    int objectId = 0;
    int classId = 0;
    if (!store.IsBound() || !ObjectOfFile(path, objectId, classId)) continue;
    if (!store.RetrieveObject(static_cast<short>(classId), objectId).IsBound()) continue;
    // This has to stand before the copy, which would otherwise replace the file under a document
    // that still holds the user's changes.
    if (KeptModified(host ? host->FindDocumentByPath(path) : nullptr)) continue;
    // The folder keeps its last separator: "C:\work\a.x" gives "C:\work\". A path without a
    // separator gives an empty folder.
    const std::string::size_type cut = path.find_last_of("\\/");
    KORUnicodeString folder = KORUnicodeString::FromUTF8(cut == std::string::npos ? std::string() : path.substr(0, cut + 1));
    KORUnicodeString copied;
    // An empty returned path counts as a failed copy. The load below uses this returned path, not
    // the one from the list.
    if (FAILED(KORVtiCopyFile(objectId, static_cast<short>(classId), copied, folder, 0)) || copied.IsEmpty()) continue;
    KORDocumentRef document;
    if (FAILED(KORVtiLoad(copied, document)) || !document)
      GetTraceZELError().Write(4, (" Failed to Load Doc: " + copied.ToUTF8()).c_str());
  }
  trace.Write(4, " Reroute has been successfully executed");
  return S_OK;
}

// The documents a check out kept in session with their changes are the user's to edit once the PDM holds them
// as checked out.
void MakeWritableWhereCheckedOut(const std::vector<KORDocumentRef>& documents) {
  KORSession* session = KORSession::GetPtrSession();
  for (const KORDocumentRef& document : documents) {
    // The list was filled before the operation ran, so a document may have left the session since;
    // membership is checked before the document is used.
    if (!session || !session->Contains(document)) continue;
    KORIDBItemInPDM_var inPdm(document->GetObject());
    int state = -1;
    if (!inPdm) continue;
    // The operation has changed the state since the document was listed, so the state is reset
    // before it is read.
    inPdm->ResetState();
    if (SUCCEEDED(inPdm->GetState(state)) && state == KORPdmState::CheckedOut) document->SetReadOnly(0);
  }
}

// The check count and the origin the PDM keeps in the session while it opens files for a file operation: its
// open transaction maps what it opens when it ends.
bool MappingWaitsForOpen(const IVtSession& session) {
  // False means map now. True needs both session values, a count of 10 and a non-zero origin: 10
  // with origin 1 waits, while 10 with origin 0 is mapped at once.
  if (!session.IsBound()) return false;
  IVtVariantList globals = session.GetGlobalData();
  if (!globals.IsBound() || globals.IndexOf("VNTLNUMBEROFCHECKEXISTINGREVISION") < 0) return false;
  KORVariant count = globals.GetValue("VNTLNUMBEROFCHECKEXISTINGREVISION");
  if (count.IsEmpty() || count.ToLong() != 10) return false;
  if (globals.IndexOf("VNTLCALLEDFROMFILEOPERATION") < 0) {
    GetTraceVtiPostProcessMngr().Write(4, " Process the mapping from VT2KORVA if any");
    return false;
  }
  KORVariant called = globals.GetValue("VNTLCALLEDFROMFILEOPERATION");
  if (called.IsEmpty() || called.ToLong() == 0) {
    GetTraceVtiPostProcessMngr().Write(4, " Process the mapping from VT2KORVA if any");
    return false;
  }
  GetTraceVtiPostProcessMngr().Write(4, " Open transaction: mapping from VT2KORVA will be done later");
  return true;
}

}  // namespace

// One set for the whole process, created on first use. It is returned by reference, so a handler
// raises a flag by writing straight into it.
KORVtiPostProcessManager::Flags& KORVtiPostProcessManager::Pending() {
  static Flags flags;
  return flags;
}

void KORVtiPostProcessManager::ResetAll() {
  KORVtiPerfoInstance probe(kCategory, "ResetAll");
  // Assigning a fresh set also lets go of the document references held in keptInSession.
  Pending() = Flags();
}

HRESULT KORVtiPostProcessManager::PerformActionLogged(const IVtSession& session) {
  KORVtiPerfoInstance probe(kCategory, "PerformActionLogged");
  ClearAtEnd clear;
  // Taken now: what the steps below raise belongs to the next operation.
  const Flags pending = Pending();
  KORTraceChannel& trace = GetTraceVtiPostProcessMngr();
  // Files come back first because the mapping, masks and window titles below work on the documents
  // in session.
  if (pending.reroute && FAILED(Reroute(session))) return E_FAIL;
  // Needs no flag of its own, since an empty list makes it do nothing.
  MakeWritableWhereCheckedOut(pending.keptInSession);
  // A check out for edit maps what it opens itself.
  if (pending.mapping && !KORVtiCheckOutForEdit::GetOpenForEdit() && !MappingWaitsForOpen(session)) {
    int mappingDirty = 0;
    if (FAILED(KORVtiMappingDocManager::MapRecordedDocuments(mappingDirty))) {
      GetTraceZELError().Write(4, " Internal Error During MappingAction in KORVtiPostProcessManager::PerformActionLogged");
      return E_FAIL;
    }
    trace.Write(4, " Mapping VT2KORVA has been successfully processed ");
  }
  // From here on no step can fail the run. The steps are chosen by separate flags, so one
  // operation may ask for several of them.
  if (pending.commandHeaders) {
    trace.Write(4, " Send Event to Reset Cmd Headers");
    KORVtiResetCmdHeaders();
  }
  if (pending.masks) {
    trace.Write(4, " Update All Masks in session");
    KORVtiUpdateAllMasksInSession();
  }
  if (pending.windowNames) {
    trace.Write(4, " Update Window Name (After A Check Out)");
    UpdateWindowNames();
  }
  if (pending.keepCheckedOutMapping) {
    trace.Write(4, " Update Mapping Attribute if Option KeepCO has been Checked");
    UpdateMapping();
  }
  if (pending.emptyUndo) {
    trace.Write(4, " Emty Undo Log ");
    KORVtiEmptyUndo();
  }
  KORVtiOperationAndOptionsManager::SetKeepLocCopy(0);
  return S_OK;
}

void KORVtiPostProcessManager::UpdateWindowNames() {
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  if (!frame) return;
  // A copy: renaming a window must not disturb the walk.
  const std::vector<KORFrmEditorRef> editors = frame->GetEditors();
  for (const KORFrmEditorRef& editor : editors) {
    KORDocumentRef document = editor ? editor->GetDocument() : nullptr;
    KORIDBItemInPDM_var inPdm(document ? document->GetObject() : nullptr);
    int state = -1;
    // An editor without a document, a document without a PDM object and an unreadable state all
    // leave the title as it is.
    if (!inPdm || FAILED(inPdm->GetState(state))) continue;
    if (state == KORPdmState::CheckedIn || state == KORPdmState::CheckedOut || state == KORPdmState::Released)
      KORFmuServices::UpdateWindowName(document, editor);
  }
}

void KORVtiPostProcessManager::UpdateMapping() {
  KORVtiPerfoInstance probe(kCategory, "UpdateMapping");
  // A reference to the manager's own list, so the RemoveAll at the end empties it there. BeforeRun
  // appends a path when a check in keeps the file checked out.
  KORListValKORUnicodeString& files = KORVtiOperationAndOptionsManager::filesToUpdateMapping();
  KORListValKORUnicodeString seen;
  KORSession* session = KORSession::GetPtrSession();
  for (int i = 1; i <= files.Size(); ++i) {
    // The same path can be appended by several tasks; A, B, A maps A once.
    if (seen.Contains(files[i])) continue;
    seen.Append(files[i]);
    KORDocumentRef document = session ? session->FindDocumentByPath(files[i].ToUTF8()) : nullptr;
    if (!document) continue;
    KORListValKORBaseUnknown_var items;
    // A product whose components are not exposed, or a drawing whose sheets are not exposed, is
    // mapped through its own object alone. Other documents are mapped through the items the
    // service lists for them.
    const bool alone = (document->GetType() == "KORProduct" && !KOREDBItemIntAdapter::GetExposeModeComponent()) ||
                       (document->GetType() == "KORDrawing" && !KOREDBItemIntAdapter::GetExposeModeSheet());
    if (alone)
      items.Append(KORBaseUnknown_var(document->GetObject()));
    else
      (void)KORVtiGetAllDBItemOfDocument(document, items);
    for (int k = 1; k <= items.Size(); ++k) {
      KORIDBItemInt_var item(items[k].get());
      KORUnicodeString className;
      if (!item || !KORIDBItem_var(item.get()) || S_GetClassNameFromDBItem(item, className) != 0 || className.IsEmpty())
        continue;
      // The result is ignored so that one item that cannot be mapped does not hold up those after
      // it.
      if (KORVtiMappingMngr::HasVANTOREL2KORVARevisionMapping(className))
        (void)KORVtiMappingMngr::VANTOREL2KORVA_Rev(item, className);
    }
  }
  // Paths whose document was not found in session are dropped as well, not kept for a later run.
  files.RemoveAll();
}
