// The title-block functions and the load and save actions built on them.
#include "mapping/KORVtiTitleBlock.h"

#include "KORIDBItemInPDM.h"
#include "KORVtiDBConnection.h"
#include "KORVtiPerfoManager.h"
#include "mapping/KORVtiAttributeLoading.h"
#include "mapping/KORVtiMappingMngr.h"
#include "session/VTCOMUtil.h"

namespace {

// The class the integration manages documents of that behaviour in.
HRESULT ClassOfBehavior(const KORIDBItemInt_var& item, KORUnicodeString& className) {
  KORUnicodeString behavior;
  item->GetIntegrationBehavior(behavior);
  // An empty behavior is refused before the search, where it could otherwise match a file type
  // that has none. The attach has to succeed before the global store is used below.
  if (behavior.IsEmpty() || AttachVtSpecificIntegrationStore() != 0) return E_FAIL;
  try {
    IVtCadFileTypes types = KORVtiGlobalSpecificIntegrationStore->GetCadFileTypes();
    if (!types) return E_FAIL;
    for (long i = 0, n = types.GetCount(); i < n; ++i) {
      IVtCadFileType type = types.GetItem(i);
      // The first file type with the same behavior decides the result: if its class cannot be
      // attached or has no name, the function fails without trying later types.
      if (!type || type.GetIntegrationBehavior() != behavior) continue;
      IVtClass managed;
      if (AttachVtClass(managed, type.GetManagedClassId()) != 0) return E_FAIL;
      className = managed.GetName();
      return className.IsEmpty() ? E_FAIL : S_OK;
    }
  } catch (const KORAutomationError&) {
    // Automation errors thrown by the PDM calls end here, so callers only have an HRESULT to test.
    return E_FAIL;
  }
  return E_FAIL;
}

}  // namespace

HRESULT KORVtiFillRecordListTitleBlock(const KORIDBItemInt_var& item, const IVtRecordList& recordList,
                                       bool forceFirstSave) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiFillRecordListTitleBlock");
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  KORIDBItemInPDM_var inPdm(item.get());
  // Starts negative, the same range that means the PDM does not hold the item.
  int state = -1;
  if (!inPdm || FAILED(inPdm->GetState(state))) return E_FAIL;
  if (state < 0 || forceFirstSave) return KORVtiMappingMngr::FirstKORVA2VANTOREL(item, recordList);
  KORUnicodeString className;
  // The class search by behavior runs only when the item's own class name cannot be obtained; the
  // save fails when neither gives one.
  if (S_GetClassNameFromDBItem(item, className) != 0 && FAILED(ClassOfBehavior(item, className))) return E_FAIL;
  return KORVtiMappingMngr::KORVA2VANTOREL(item, recordList, className);
}

// The order matters: the item's record must be in the list before the mapping fills it, and the
// list must be filled before Save sends it. Refused values are looked up in that same list, once
// Save has returned 0.
HRESULT KORVtiSaveTitleBlock(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe("Mapping", "KORVtiSaveTitleBlock");
  if (!item) return E_FAIL;
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return E_FAIL;
  if (FAILED(RecListAddRecord(list, item))) return E_FAIL;
  // With false, the item's state alone chooses between the first-save mapping and the class
  // mapping.
  if (FAILED(KORVtiFillRecordListTitleBlock(item, list, false))) return E_FAIL;
  if (VtCADInterface->Save(list) != 0) return E_FAIL;
  KORVtiReportRefusedValues(item, list);
  return S_OK;
}

HRESULT VantorelLoadTitleBlock(const KORIDBItemInt_var& item) {
  if (!KORVtiIsConnected()) return E_FAIL;
  return S_LoadAttributes(item) == 0 ? S_OK : E_FAIL;
}

HRESULT VantorelSaveTitleBlock(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe("Mapping", "VantorelSaveTitleBlock");
  // No connection test is needed here, because KORVtiFillRecordListTitleBlock makes it before
  // anything is saved.
  return KORVtiSaveTitleBlock(item);
}
