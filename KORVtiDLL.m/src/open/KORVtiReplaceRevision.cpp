// Replace selected revision: the revision chosen in the PDM (or named by a script) copied over the loaded
// document's file, which is then reopened.
#include "open/KORVtiReplaceRevision.h"

#include <string>
#include <vector>

#include "KORDlgNotify.h"
#include "KORDocument.h"
#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiUnloadServices.h"
#include "display/KORVtiMasks.h"
#include "session/KORVtiCopyFile.h"
#include "session/KORVtiOptions.h"
#include "session/KORVtiPanelStyles.h"
#include "session/KORVtiRecord.h"
#include "session/VTCOMUtil.h"

#include <WinAutomationError.h>

namespace {

constexpr const char* kRecordKey = "Replace With Selected Revision";
constexpr int kRevisionsView = 3;
constexpr int kConfirmed = 1;
constexpr int kYes = 3;

// The PDM display name of the document's item, else the host's.
KORUnicodeString NameOf(const KORIDBItemInt_var& item, const KORDocumentRef& document) {
  KORUnicodeString name;
  if (KORIDBItemInPDM_var identity(item.get()); identity && SUCCEEDED(identity->GetDisplayName(name)) && !name.IsEmpty())
    return name;
  return document ? KORUnicodeString::FromUTF8(document->GetDisplayName()) : KORUnicodeString();
}

HRESULT Forbidden(const KORUnicodeString& name) {
  if (KORVtiUseUI())
    (void)KORVtiDlgService::DisplayNotify("RSRUnloadForbidden", {name}, KORVtiWarningOKPanel, KORVtiMainCatalog,
                                          "Command can't be launched on this document");
  return E_FAIL;
}

// A refusal the operation's report names, with the document.
HRESULT Refused(const char* key, const KORUnicodeString& name, const KORDocumentRef& document) {
  if (document) (void)AddErrorToReport(key, KORVtiMainCatalog, name, document);
  else (void)AddErrorToReport(key, KORVtiMainCatalog, name);
  return E_FAIL;
}

// The loaded revision put back as it was saved: the document unloaded and opened again from its file.
HRESULT Revert(const KORIDBItemInt_var& item, const KORDocumentRef& document) {
  int unloadable = 0;
  KORRawCollint reasons;
  std::vector<KORDocumentRef> blocking;
  const HRESULT check = KORVtiUnloadDocuments::IsBunchUnloadable({document}, unloadable, reasons, blocking);
  if (FAILED(check) || !unloadable) return FAILED(check) ? check : E_FAIL;
  KORUnicodeString path;
  if (FAILED(item->GetFilePath(path))) return E_FAIL;
  KORRawCollint results;
  if (FAILED(KORVtiUnloadDocuments::UnloadDocuments({document}, results))) return E_FAIL;
  KORDocumentRef reloaded;
  const HRESULT loaded = KORVtiLoad(path, reloaded);
  return reloaded ? loaded : E_FAIL;
}

}  // namespace

short S_SelectRevisionToReplace(long objectId, short classId, long& newObjectId, short& newClassId) {
  try {
    if (!VtCADInterface->IsBound()) return 1;
    IVtSession session = VtCADInterface->GetSession();
    IVtObjectStore store = session.IsBound() ? session.GetObjectStore() : IVtObjectStore();
    IVtObject object = store.IsBound() ? store.RetrieveObject(classId, objectId) : IVtObject();
    if (!object.IsBound() || object.Retrieve() != 0) return 1;
    IVtGUIServices services;
    if (AttachVtGUIServices(services) != 0) return 1;
    IVtView view = services.NewView(kRevisionsView);
    IVtViewWindow window = services.NewViewWindow();
    if (!view.IsBound() || !window.IsBound()) return 1;
    view.SetTitle(GetMessageInCatalog(KORVtiMainCatalog, "ViewTitleAllRevisions.Title", "Replace with Selected Revision"));
    window.SetVtView(view);
    IVtViewController controller = view.GetController();
    IVtViewDataSource source = controller.IsBound() ? controller.GetDataSource() : IVtViewDataSource();
    if (!source.IsBound()) return 1;
    source.SetLeadingObject(object);
    const KORVtiRecordMode mode = KORVtiGetRecordMode();
    IVtObject chosen;
    if (mode == KORVtiRecordReplay) {
      BuildVtObjectFromRecordData(kRecordKey, chosen);
    } else {
      if (window.ShowModal() != kConfirmed) return 1;
      IVtSelectedObjects selected = view.GetSelected();
      if (!selected.IsBound()) return 1;
      chosen = selected.GetSingleObject();
    }
    if (!chosen.IsBound()) return 1;
    if (mode == KORVtiRecordCapture) BuildRecordDataFromVtObject(kRecordKey, chosen);
    newObjectId = chosen.GetObjectId();
    newClassId = chosen.GetClassId();
    return 0;
  } catch (const KORAutomationError&) {
    return 1;
  }
}

HRESULT KORVtiVantorelRSR(const KORIDBItemInt_var& item, const KORUnicodeString& revision) {
  KORVtiPerfoInstance probe("Assembly", "KORVtiVantorelRSR");
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  KORVtiEmptyUndo();
  KORDocumentRef document;
  if (FAILED(item->GetDocument(document))) document = nullptr;
  const KORUnicodeString name = NameOf(item, document);
  bool modified = false;
  if (document) {
    int forbidden = 0, dirty = 0;
    if (FAILED(KORVtiIsDocUnloadable(document, forbidden, dirty))) return forbidden ? Forbidden(name) : E_FAIL;
    if (forbidden) return Forbidden(name);
    modified = dirty != 0;
  }
  // Changes not saved are lost by whatever follows: the user gives them up, or nothing is done. Without the
  // user interface nobody can give them up.
  if (modified) {
    if (!KORVtiUseUI()) return Refused("RSRModifiedRefused", name, document);
    if (KORVtiDlgService::DisplayNotify("RSRUnloadDirty", {name}, KORVtiQuestionPanel, KORVtiMainCatalog,
                                        "Some documents are modified. You could lose some modifications.\nDo you want "
                                        "to continue?") != kYes)
      return E_FAIL;
  }
  KORIDBItemInPDM_var identity(item.get());
  if (!identity) return E_FAIL;
  int state = -1;  // not in the PDM
  if (FAILED(identity->GetState(state)) || state < KORPdmState::CheckedIn) return E_FAIL;
  // The local file of a checked-out document is the user's work: a copy over it would lose it.
  if (state == KORPdmState::CheckedOut) return Refused("RSRCheckedOut", name, document);
  int32_t objectId = 0;
  int16_t classId = 0;
  if (FAILED(identity->GetObjectID(objectId)) || FAILED(identity->GetClassID(classId))) return E_FAIL;

  long newObjectId = 0;
  short newClassId = 0;
  if (revision != KORUnicodeString(KORVtiNoRevisionSpecified)) {
    if (FAILED(GetObjectIDforGivenRevision(objectId, classId, revision, newObjectId, newClassId)) || newObjectId == 0 ||
        newClassId == 0)
      return E_FAIL;
  } else {
    if (!KORVtiUseUI() && KORVtiGetRecordMode() == KORVtiRecordOff) return E_FAIL;
    if (S_SelectRevisionToReplace(objectId, classId, newObjectId, newClassId) != 0) return E_FAIL;
  }

  // The same revision chosen for a document with changes: it goes back to its saved state.
  if (modified && newObjectId == objectId) return Revert(item, document);

  IVtRecordList records;
  if (AttachVtRecordList(records) != 0) return E_FAIL;
  RecListAddHeader(records, "STATE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  IVtRecord record = S_GetObjectAttributes(records, newObjectId, newClassId);
  if (!record.IsBound()) return E_FAIL;
  const long newState = record.GetValueAsInteger("STATE");
  if (newState == KORPdmState::New || newState == KORPdmState::CheckedOut) {
    (void)AddErrorToReport("ERR_0022", KORVtiMainCatalog, name);
    return E_FAIL;
  }

  KORUnicodeString path, folder, fileName;
  if (FAILED(item->GetFilePath(path))) return E_FAIL;
  KORSplitPath(path, folder, fileName);
  KORUnicodeString target = folder;
  // The document goes aside while its file is replaced, and comes back from the new file.
  if (document && FAILED(KORVtiUnloadReloadManager::StoreAndUnload(std::vector<KORDocumentRef>{document}))) return E_FAIL;
  KORUnicodeString copied;
  if (FAILED(KORVtiCopyFile(newObjectId, newClassId, copied, target, 1))) {
    // Nothing was replaced: the document comes back as it was.
    std::vector<std::string> none;
    (void)KORVtiUnloadReloadManager::RerouteAndAccess(none, 1);
    return E_FAIL;
  }
  if (!copied.IsEmpty() && copied != path) (void)KORVtiUnloadReloadManager::Reroute(path.ToUTF8(), copied.ToUTF8());
  const int resetDirty = (KORVtiOptions::GetDBLD() != 0 || !KORVtiEnvVariableServices::SkipResetDirty()) ? 1 : 0;
  KORVtiUnloadReloadManager::SetDocEnv(0);
  std::vector<std::string> paths;
  const HRESULT rerouted = KORVtiUnloadReloadManager::RerouteAndAccess(paths, resetDirty);
  if (SUCCEEDED(rerouted)) KORVtiEmptyUndo();
  KORVtiResetCmdHeaders();
  KORVtiUpdateAllMasksInSession();
  return rerouted;
}
