// The refresh of prepared rows: the documents to refresh leave the session (with those pointing at them), their
// newer files come from the vault with the PDM's events kept from the sink, the documents come back from their
// files, those checked out on the fly meanwhile are processed, and every row is updated with what the session
// then holds.
#include "refresh/KORVtiGlobalRefreshManager.h"

#include <string>
#include <vector>

#include "KORDlgMainWindow.h"
#include "KORDocumentServices.h"
#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiItemManager.h"
#include "KORVtiItemServices.h"
#include "KORVtiTraces.h"
#include "KORVtiUnloadServices.h"
#include "KORVtiVantorelVersion.h"
#include "WinAutomationError.h"
#include "display/KORVtiMasks.h"
#include "lifecycle/KORVtiCOOTFlyManager.h"
#include "lifecycle/KORVtiLifeCycleServices.h"
#include "lifecycle/KORVtiPointingAlong.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"
#include "refresh/KORVtiGlobalRefreshRows.h"
#include "session/KORVtiOptions.h"
#include "session/KORVtiPanelStyles.h"
#include "session/KORVtiVtEventsPause.h"
#include "session/VTCOMUtil.h"

namespace A = KORVtiReplaceAction;
namespace Rows = KORVtiGlobalRefreshRows;

namespace {

void Trace(const std::string& text) { GetTraceVtiGR().Write(4, KORString(text)); }

bool IsUnreachable(const KORIDBItemInt_var& item) {
  const KORBaseUnknown* object = item ? item->GetIdentity() : nullptr;
  return object && (object->GetLateType() == "KOREDBItemInt_Unreachable" || object->IsAKindOf("KOREDBItemInt_Unreachable"));
}

// Whether the current editor's product is edited in another mode than design mode.
bool OutsideDesignMode() {
  KORIDBItemInt_var current;
  if (FAILED(KORVtiGetCurrentDocAsItem(current)) || !current) return false;
  KORDocumentRef document = Rows::DocumentOf(current);
  const KORProduct* product = document ? document->GetRootProduct() : nullptr;
  return product && product->GetContextMode() != 2;
}

// One row of the working lists: where the row's document lies and who it is.
struct Entry {
  int row = 0;  // 1-based row of the manager's lists
  int action = 0;
  int notUnloadable = 0;
  KORUnicodeString path;
  KORUnicodeString uuid;
};

KORUnicodeString UUIDOf(const KORIDBItemInt_var& item, int32_t objectId, int16_t classId) {
  KORUnicodeString uuid;
  if (IsUnreachable(item) && objectId != 0 && classId != 0) {
    try {
      IVtObject object = VtCADInterface->GetSession().GetObjectStore().RetrieveObject(classId, objectId);
      if (object && object.AddAttributes("RQX_COMPONENT_NAME") == 0 && object.RetrieveAttributes() == 0)
        if (IVtRecord record = object.GetData()) uuid = record.GetValueAsString("RQX_COMPONENT_NAME");
    } catch (const KORAutomationError&) {
      uuid = KORUnicodeString();
    }
    return uuid;
  }
  if (item) (void)item->GetUUID(uuid);
  return uuid;
}

// The item of a document after the refresh: the document at its path in session, else the one of its name
// and UUID.
KORIDBItemInt_var Refind(const Entry& entry) {
  KORDocumentRef document;
  if (SUCCEEDED(KORDocumentServices::GetDocumentInSession(entry.path.ToUTF8(), document)) && document)
    if (KORIDBItemInt_var item(document->GetObject()); item) {
      KORUnicodeString uuid;
      if (entry.uuid.IsEmpty() || (SUCCEEDED(item->GetUUID(uuid)) && uuid == entry.uuid)) return item;
    }
  return KORVtiGetDBItemFromNameAndUUID(entry.path, entry.uuid);
}

// The PDM's question about several revisions stays away from the copies; what the session held comes back.
class MultiRevisionMessageOff {
 public:
  MultiRevisionMessageOff() {
    double version = 0;
    int servicePack = 0;
    if (FAILED(KORVtiGetVantorelCodeVersionAndSP(version, servicePack))) return;
    if (version < 5.19 || (version < 5.2 && servicePack < 3)) return;
    try {
      _data = VtCADInterface->GetSession().GetGlobalData();
      if (!_data) return;
      _had = _data.IndexOf(kOption) >= 0;
      if (_had) _old = _data.GetValue(kOption);
      _data.SetValue(kOption, KORVariant(false));
      _set = true;
    } catch (const KORAutomationError&) {
      _set = false;
    }
  }
  ~MultiRevisionMessageOff() {
    if (!_set) return;
    try {
      if (!_had || _old.vt == VT_EMPTY || _old.vt == VT_NULL) {
        if (_data.IndexOf(kOption) >= 0) _data.Delete(kOption);
      } else {
        _data.SetValue(kOption, _old);
      }
    } catch (const KORAutomationError&) {
      // a client that has gone keeps no option
    }
  }
  MultiRevisionMessageOff(const MultiRevisionMessageOff&) = delete;
  MultiRevisionMessageOff& operator=(const MultiRevisionMessageOff&) = delete;

 private:
  static constexpr const char* kOption = "vntlDoNotShowMultiRevisionMessage";
  IVtVariantList _data;
  KORVariant _old;
  bool _had = false;
  bool _set = false;
};

}  // namespace

HRESULT KORVtiGlobalRefreshManager::Refresh() {
  Trace("--> KORVtiGlobalRefreshManager::Refresh()");
  _copyFailed.RemoveAll();
  std::vector<Entry> entries;
  for (int i = 1; i <= _items.Size() && i <= _rows.Size(); ++i) {
    KORIDBItemInt_var item = Rows::ItemAt(_items, i);
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(_rows[i]);
    if (!item || !row) continue;
    Entry entry;
    entry.row = i;
    entry.action = row->GetReplaceAction();
    entry.notUnloadable = row->GetNotUnloadableStatus();
    (void)item->GetFilePath(entry.path);
    entry.uuid = UUIDOf(item, _objectIds[i], static_cast<int16_t>(_classIds[i]));
    entries.push_back(entry);
  }
  const bool outsideDesign = OutsideDesignMode();
  if (outsideDesign)
    for (const Entry& entry : entries) {
      KORIDBItemInt_var descriptor;
      if (SUCCEEDED(KORVtiItemManager::GetFileDescriptor(entry.path, descriptor, 0)) && descriptor)
        if (KORIDBItemInPDM_var identity(descriptor.get()); identity) identity->ResetClassIDObjectIDRevisionStg();
    }

  // ---- Unload, copy and reload.
  std::vector<KORDocumentRef> unload;
  for (const Entry& entry : entries) {
    KORIDBItemInt_var item = Rows::ItemAt(_items, entry.row);
    const bool refresh = entry.notUnloadable == 0 && (entry.action == A::Refresh || entry.action == A::RefreshModified);
    const bool insert = entry.action == A::Insert && !IsUnreachable(item);
    if (!refresh && !insert) continue;
    if (KORDocumentRef document = Rows::DocumentOf(item)) unload.push_back(document);
  }
  std::vector<KORDocumentRef> blocking;
  const std::vector<KORDocumentRef> bunch = KORVtiWithPointingAlong(unload, blocking);
  KORVtiUnloadReloadManager::SetDocEnv(0);
  if (!bunch.empty() && FAILED(KORVtiUnloadReloadManager::StoreAndUnload(bunch))) {
    Trace("<-- KORVtiGlobalRefreshManager::Refresh() : KO - KORVtiGlobalRefreshUnloadCopyReroute returned E_FAIL");
    return E_FAIL;
  }
  {
    // The PDM's copies raise the events the module's own work would answer: the sink hears none of them, and
    // is advised again whatever ends the copies.
    KORVtiVtEventsPause events(true);
    MultiRevisionMessageOff option;
    for (const Entry& entry : entries) {
      if (entry.notUnloadable != 0 || (entry.action != A::Refresh && entry.action != A::Insert)) continue;
      KORUnicodeString folder, name, target;
      KORSplitPath(entry.path, folder, name);
      if (!folder.IsEmpty()) KORMakePath(folder, KORUnicodeString(), target);
      KORRawCollint objectIds{_objectIds[entry.row]}, classIds{_classIds[entry.row]};
      KORListValKORUnicodeString folders{target}, paths;
      // Each document on its own: one the vault cannot give fails its row, not the others'.
      HRESULT copied = E_FAIL;
      try {
        copied = KORVtiLifeCycleServices::CopyFilesFromVault(objectIds, classIds, folders, paths, 0, 0, 1);
      } catch (const KORAutomationError&) {
        copied = E_FAIL;
      }
      if (FAILED(copied)) {
        Trace("KORVtiGlobalRefreshUnloadCopyReroute : the copy from the vault failed for " + entry.path.ToUTF8());
        _copyFailed.Append(entry.row);
      }
    }
  }
  // Every document unloaded comes back, from its new file or, when its copy failed, from the one it had.
  const int resetDirty = KORVtiOptions::GetDBLD() != KORVtiOptions::NoLink || !KORVtiEnvVariableServices::SkipResetDirty();
  KORVtiUnloadReloadManager::SetDocEnv(0);
  std::vector<std::string> reopened;
  const HRESULT reloaded = KORVtiUnloadReloadManager::RerouteAndAccess(reopened, resetDirty);
  if (FAILED(reloaded))
    Trace("KORVtiGlobalRefreshUnloadCopyReroute : a document could not be reopened");

  // ---- Documents checked out on the fly meanwhile.
  KORListValKORUnicodeString checkedOut, pending;
  (void)KORVtiCOOTFlyManager::GetPendingDocs(pending);
  while (!pending.IsEmpty()) {
    for (const KORUnicodeString& path : pending)
      if (!checkedOut.Contains(path)) checkedOut.Append(path);
    (void)KORVtiCOOTFlyManager::ProcessPendingDocs();
    (void)KORVtiCOOTFlyManager::GetPendingDocs(pending);
  }

  // ---- Each row's document found again by its own path and UUID.
  for (const Entry& entry : entries) {
    KORIDBItemInt_var found = Refind(entry);
    // A file the session never loaded keeps its item; a document that did not come back has none.
    if (!found && !Rows::DocumentOf(Rows::ItemAt(_items, entry.row))) found = Rows::ItemAt(_items, entry.row);
    _items[entry.row] = KORBaseUnknown_var(found.get());
    if (KORIGenericProcessInfoNew_var row = KORVtiRowOf(_rows[entry.row])) row->SetDBItem(found);
  }
  int allRefreshed = 1;
  const HRESULT updated = UpdateProcessInfo(checkedOut, allRefreshed);
  (void)KORVtiGlobalRefreshSetMessages(_items, _rows);
  KORVtiEmptyUndo();
  KORVtiResetCmdHeaders();
  KORVtiUpdateAllMasksInSession();
  if (!allRefreshed && outsideDesign && KORDlgMainWindow::Get())
    (void)KORVtiDisplayPanel("Vantorel Global Refresh ", KORVtiErrorPanel, "KORVtiGlobalRefreshProcess",
                             "GlobalRefresh.Title", "Vantorel Global Refresh ", "GlobalRefreshVisuMode.Text",
                             "One or more Document may not be refreshed.\n Please Run Global Refresh in DesignMode or "
                             "Try by running Global Refresh again \n Click OK to View Report",
                             KORDlgMainWindow::Get(), KORUnicodeString());
  if (FAILED(reloaded)) return reloaded;
  if (SUCCEEDED(updated)) Trace("<-- KORVtiGlobalRefreshManager::Refresh() : OK");
  return updated;
}

HRESULT KORVtiGlobalRefreshManager::UpdateProcessInfo(const KORListValKORUnicodeString& checkedOutOnTheFly,
                                                      int& allRefreshed) {
  allRefreshed = 1;
  std::vector<KORDocumentRef> documents;
  KORListValKORBaseUnknown_var rows;
  std::vector<int> at;
  for (int i = 1; i <= _items.Size() && i <= _rows.Size(); ++i) {
    KORIDBItemInt_var item = Rows::ItemAt(_items, i);
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(_rows[i]);
    if (!item || !row) continue;
    const int action = row->GetReplaceAction();
    if (action != A::Refresh && action != A::RefreshModified && action != A::Insert) continue;
    KORDocumentRef document = Rows::DocumentOf(item);
    if (!document) continue;
    documents.push_back(document);
    rows.Append(_rows[i]);
    at.push_back(i);
  }
  const HRESULT tested = KORVtiGlobalRefreshCheckUnloadable(documents, rows, _bunch);
  if (FAILED(tested)) return tested;
  for (std::size_t k = 0; k < at.size(); ++k) {
    const int i = at[k];
    KORIDBItemInt_var item = Rows::ItemAt(_items, i);
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(_rows[i]);
    KORUnicodeString revision, latest;
    int hostState = -2, pdmState = -2, oldHost = -2;
    row->GetStates(oldHost, pdmState);
    if (KORIDBItemInPDM_var identity(item.get()); identity) {
      identity->ResetState();
      (void)identity->GetRevision(revision);
      (void)identity->GetLatestRevision(latest);
      if (FAILED(identity->GetState(hostState))) hostState = -2;
    } else {
      pdmState = -2;
    }
    row->SetRevisions(revision, latest);
    const bool copyFailed = _copyFailed.Contains(i);
    if (revision != latest || copyFailed) {
      allRefreshed = 0;
      row->SetReplaceAction(A::Failed);
      // What the document holds now it read at its reopening from the PDM's attributes, not from the user:
      // the row tells of the copy that failed.
      if (copyFailed) row->SetModified(0);
    } else {
      pdmState = hostState;
    }
    row->SetStates(hostState, pdmState);
    KORUnicodeString path;
    (void)item->GetFilePath(path);
    if (checkedOutOnTheFly.Contains(path) && revision == latest) {
      row->SetNotUnloadableStatus(0);
      row->SetModified(0);
    }
  }
  return tested;
}
