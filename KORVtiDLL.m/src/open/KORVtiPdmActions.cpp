// The PDM command actions that open the PDM's own screens or hand documents to them.
#include "KORVtiPdmActions.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORDocument.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "mapping/KORVtiMappingMngr.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr const char* kApplication = KORVtiIntegrationApplicationName;
// The group types of the integration's own application, as the PDM's screen numbers its modes.
constexpr short kGroupTypesOfApplication = 4;

// The warning that a document must be saved before the PDM can show it.
void WarnUnsaved(const KORDocumentRef& document) {
  const KORUnicodeString title = GetMessageInCatalog(KORVtiMainCatalog, "VantorelLocate.Title", "Locate Document");
  const KORUnicodeString text = GetMessageInCatalog(KORVtiMainCatalog, "VantorelLocate.Text", "",
                                                    {KORUnicodeString::FromUTF8(document->GetDisplayName())});
  KORDlgNotify panel(KORDlgMainWindow::Get(), "VantorelLocateWarning", KORVtiWarningOKPanel);
  panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
}

// Changes not on disk yet, or never written at all: the PDM holds neither.
bool IsUnsaved(const KORDocumentRef& document) { return document && (!document->IsSaved() || document->IsModified()); }

KORDocumentRef LoadedDocument(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  if (item && FAILED(item->GetDocument(document))) document = nullptr;
  return document;
}

template <class Open>
void OpenQueryScreen(Open open) {
  if (!KORVtiIsConnected()) return;
  IVtGUIServices services;
  if (AttachVtGUIServices(services) != 0) return;
  IVtGUIStore store = services.GetGUIStore();
  // The screen lives on in the PDM; its window is not kept.
  if (store.IsBound()) (void)open(store);
}

// A configuration value of the integration's user scope as a number, `fallback` when it is not set.
long UserNumber(const char* key, long fallback) {
  KORUnicodeString value;
  if (FAILED(VR_GetPrivateProfileString("$User", kApplication, key, "", value)) || value.IsEmpty()) return fallback;
  try {
    return std::stol(value.ToUTF8());
  } catch (const std::exception&) {
    return fallback;
  }
}

}  // namespace

void VantorelFindObject() {
  OpenQueryScreen([](const IVtGUIStore& store) { return store.OpenQueryEditor(0); });
}

void VantorelFindObjectByAttributes() {
  OpenQueryScreen([](const IVtGUIStore& store) { return store.OpenQueryByAttribute(0); });
}

void VantorelFindObjectByExample() {
  OpenQueryScreen([](const IVtGUIStore& store) { return store.OpenQueryByExample(0); });
}

void VantorelClassManagement() {
  if (!KORVtiIsConnected()) return;
  IVtIntegrationGUIStore store;
  if (AttachVtIntegrationGUIStore(store) != 0) return;
  (void)store.OpenClassManagementScreen(kApplication);
}

void VantorelPropertiesManagement() {
  if (!KORVtiIsConnected()) return;
  IVtIntegrationGUIStore store;
  if (AttachVtIntegrationGUIStore(store) != 0) return;
  IVtPropertiesGroupsGUIService groups = store.GetPropertiesGroupsGUIService();
  if (!groups.IsBound()) return;
  (void)groups.OpenGroupTypesTree(kApplication, kGroupTypesOfApplication);
  // Mappings edited there are read again.
  KORVtiMappingMngr::ResetAll();
}

void VantorelSwitchToVantorel() {
  if (!KORVtiIsConnected() || !VtCADInterface->IsBound()) return;
  IVtSession session = VtCADInterface->GetSession();
  if (!session.IsBound() || AttachVantorel() != 0) return;
  KORVtiGlobalApplication->InitializeVantorelSession(session);
  KORVtiGlobalApplication->Show();
}

void VantorelDefaultLinkSettings() {
  if (!KORVtiIsConnected()) return;
  IVtIntegrationGUIStore store;
  if (AttachVtIntegrationGUIStore(store) != 0) return;
  (void)store.LinkSettings(kApplication);
  const long projectId = UserNumber("ProjectObjId", KORVtiNoObjectId);
  const short projectClass = static_cast<short>(UserNumber("ProjectClassId", KORVtiNoClassId));
  const long parentId = UserNumber("ParentObjId", KORVtiNoObjectId);
  const short parentClass = static_cast<short>(UserNumber("ParentClassId", KORVtiNoClassId));
  // The PDM refuses ids it does not hold; the user sees its settings as he left them either way.
  (void)VtCADInterface->SetProjectById(projectId, projectClass);
  (void)VtCADInterface->SetParentById(parentId, parentClass);
}

void VantorelLocate(const KORIDBItemInt_var& item) {
  if (!KORVtiIsConnected() || !item) return;
  if (KORDocumentRef document = LoadedDocument(item); IsUnsaved(document)) {
    WarnUnsaved(document);
    return;
  }
  IVtRecordList records;
  if (AttachVtRecordList(records) != 0 || FAILED(RecListAddRecord(records, item))) return;
  RecListPrintForDebug(records, "VtRecordListBeforeLocate");
  IVtGUIServices services;
  if (AttachVtGUIServices(services) == 0) {
    IVtViewWindows windows = services.GetSmViewWindows();
    if (windows.IsBound())
      for (long i = windows.GetCount() - 1; i >= 0; --i)
        if (IVtViewWindow window = windows.GetItem(i); window.IsBound()) window.Close();
  }
  (void)VtCADInterface->Locate(records);
}

void VantorelMultiLocate(const KORListValKORBaseUnknown_var& objects) {
  if (!KORVtiIsConnected()) return;
  IVtRecordList records;
  if (AttachVtRecordList(records) != 0) return;
  std::vector<KORBaseUnknown*> seen;
  int added = 0;
  for (int i = 1; i <= objects.Size(); ++i) {
    KORBaseUnknown* object = objects[i].get();
    if (!object || std::find(seen.begin(), seen.end(), object->GetImpl()) != seen.end()) continue;
    seen.push_back(object->GetImpl());
    KORIDBItemInt_var item(object);
    if (!item) continue;
    KORDocumentRef document = LoadedDocument(item);
    if (IsUnsaved(document)) {
      WarnUnsaved(document);
      continue;
    }
    // A row that cannot be made would leave the user looking at part of what he asked for.
    if (FAILED(RecListAddRecord(records, item))) return;
    ++added;
  }
  RecListPrintForDebug(records, "VtRecordListBeforeLocate");
  if (added > 0) (void)VtCADInterface->Locate(records);
}

void VantorelWhereUsed(const KORIDBItemInt_var& item) {
  if (!KORVtiIsConnected() || !item) return;
  IVtRecordList records;
  if (AttachVtRecordList(records) != 0 || FAILED(RecListAddRecord(records, item))) return;
  (void)VtCADInterface->WhereUsed(records);
}
