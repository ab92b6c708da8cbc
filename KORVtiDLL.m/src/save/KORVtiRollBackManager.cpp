// After a failed disk save: the saved items' PDM dirty flags from their files, so that nothing written
// in the PDM hides a document whose file was not written.
#include "save/KORVtiRollBackManager.h"

#include "KORFile.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORPath.h"
#include "IVt.h"
#include "KORVtiTraces.h"
#include "mapping/KORVtiAttributeLoading.h"

namespace {

constexpr int kTraceLevel = 4;

}  // namespace

HRESULT KORVtiRollBackManager::StoreFileTimeStamps(const KORListValKORBaseUnknown_var& savedItems) {
  for (const KORBaseUnknown_var& entry : savedItems) {
    KORIDBItemInt_var item(entry.get());
    if (!item) continue;
    KORUnicodeString path;
    item->GetFilePath(path);
    KORFileStatus status;
    if (KORFileStat(path, status, 1) != 0) continue;
    S_SetDirtyFlagValue(item, static_cast<int32_t>(status.modificationTime) / 2);
  }
  return S_OK;
}

HRESULT KORVtiRollBackManager::RollBackForSave(const KORListValKORBaseUnknown_var& savedItems,
                                               const std::vector<KORDocumentRef>& failed) {
  GetTraceVtiVB().Write(kTraceLevel, "-->KORVtiRollBackManager::RollBackForSave");
  StoreFileTimeStamps(savedItems);
  KORUnicodeString names;
  for (const KORDocumentRef& document : failed) {
    if (!document) continue;
    KORIDBItemInt_var item(document->GetObject());
    KORIDBItemInPDM_var inPdm(item.get());
    int state = -2;
    if (!item || !inPdm || FAILED(inPdm->GetState(state)) || state != KORPdmState::CheckedOut) continue;
    KORUnicodeString path, folder, file;
    item->GetFilePath(path);
    if (KORSplitPath(path, folder, file) != 0) file = path;
    names = names + file + KORUnicodeString(u"\n");
  }
  // The checked-out documents whose files were not written keep their check out: undoing it would put the
  // vault's file over the user's work.
  if (!names.IsEmpty())
    GetTraceVtiVB().Write(kTraceLevel, ("\t[I] Checked-out documents not written: " + names.ToUTF8()).c_str());
  GetTraceVtiVB().Write(kTraceLevel, "<--KORVtiRollBackManager::RollBackForSave");
  return E_FAIL;
}
