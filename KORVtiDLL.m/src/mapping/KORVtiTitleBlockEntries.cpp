// The properties commands' work: the title blocks of the current document's PDM items loaded from or saved
// into the PDM.
#include "KORVtiTitleBlockEntries.h"

#include "KORIDBItemInPDM.h"
#include "KORMsgCatalog.h"
#include "KORUndo.h"
#include "KORVtiAttributeCacheMode.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiItemServices.h"
#include "KORVtiReportWindowManager.h"
#include "WinAutomationError.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiFeatureSwitches.h"

#include <memory>

namespace {

// The PDM items of the current document's document; false when there is none.
bool ItemsOfCurrentDocument(KORListValKORBaseUnknown_var& items) {
  KORIDBItemInt_var current;
  if (!KORVtiIsConnected() || FAILED(KORVtiGetCurrentDocAsItem(current)) || !current) return false;
  KORDocumentRef document;
  if (FAILED(current->GetDocument(document)) || !document) return false;
  return SUCCEEDED(KORVtiGetAllDBItemOfDocument(document, items));
}

// Each item known to the PDM, in list order.
template <class F>
bool ForEachItemInPdm(const KORListValKORBaseUnknown_var& items, F&& act) {
  bool any = false;
  for (const KORBaseUnknown_var& object : items) {
    KORIDBItemInt_var item = object ? KORIDBItemInt_var(object.get()) : KORIDBItemInt_var();
    KORIDBItemInPDM_var identity = object ? KORIDBItemInPDM_var(object.get()) : KORIDBItemInPDM_var();
    int state = -1;
    if (!item || !identity || FAILED(identity->GetState(state)) || state < 0) continue;
    act(item);
    any = true;
  }
  return any;
}

}  // namespace

HRESULT KORVtiLoadPropertiesOfCurrentDocument() {
  std::unique_ptr<KORUndoRedoLock> lock;
  if (UseMappingDirty()) lock = std::make_unique<KORUndoRedoLock>();
  try {
    KORListValKORBaseUnknown_var items;
    if (!ItemsOfCurrentDocument(items)) return S_OK;
    bool loaded = false;
    {
      KORVtiAttributeCacheModeGuard cache;
      loaded = ForEachItemInPdm(items, [](const KORIDBItemInt_var& item) { (void)VantorelLoadTitleBlock(item); });
    }
    if (loaded)
      (void)DisplayReporter(KORMsgCatalog::BuildMessage(KORVtiMainCatalog, "DirtyLoadedDocuments.Title",
                                                        KORUnicodeString("List of modified documents during open")));
  } catch (const KORAutomationError&) {
    lock.reset();
    KORVtiReportFatalException("Load From Database");
  }
  return S_OK;
}

HRESULT KORVtiSavePropertiesOfCurrentDocument() {
  try {
    KORListValKORBaseUnknown_var items;
    if (!ItemsOfCurrentDocument(items)) return S_OK;
    KORVtiAttributeCacheModeGuard cache;
    (void)ForEachItemInPdm(items, [](const KORIDBItemInt_var& item) { (void)VantorelSaveTitleBlock(item); });
  } catch (const KORAutomationError&) {
    // A PDM failure stays inside the module, as the load's does.
    KORVtiReportFatalException("Save To Database");
  }
  return S_OK;
}
