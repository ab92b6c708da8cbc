// After a failed disk save: the saved items' PDM dirty flags from their files, so that nothing written
// in the PDM hides a document whose file was not written; then, with the user's consent, the check out of
// the failed checked-out documents is undone so that the PDM and the files agree again.
#include "save/KORVtiRollBackManager.h"

#include "KORDlgNotify.h"
#include "KORFile.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORPath.h"
#include "IVt.h"
#include "KORVtiDlgService.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"
#include "save/KORVtiSaveHooks.h"
#include "mapping/KORVtiAttributeLoading.h"

namespace {

constexpr int kTraceLevel = 4;
constexpr unsigned long kQuestionStyle = KORDlgNfyYesNo;
constexpr int kAccepted = 3;  // the panel's answer when the user accepts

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
  std::vector<KORDocumentRef> collected;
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
    collected.push_back(document);
  }
  // Whatever follows, the save did not write every file: it never ends as a success.
  if (collected.empty()) {
    GetTraceVtiVB().Write(kTraceLevel, "<--KORVtiRollBackManager::RollBackForSave");
    return E_FAIL;
  }
  if (KORVtiUseUI()) {
    const int answer = KORVtiDisplayPanel("NotifyDlg", kQuestionStyle, KORVtiMainCatalog, "DiskSaveFailure.Title",
                                          "Save Disk Error", "DiskSaveFailure.Text",
                                          "Critical errors during Save disk, do you want do a roll back\n/p1", nullptr,
                                          names);
    if (answer != kAccepted) return E_ABORT;
  } else {
    // Nobody can consent to the undo putting the vault's files over the local ones, and the changes of a
    // document whose file was not written are only in session: the documents stay checked out as they are.
    for (const KORDocumentRef& document : collected)
      AddErrorToReport("DiskSaveFailure.KeptCheckedOut", KORVtiMainCatalog, KORUnicodeString(), document);
    GetTraceVtiVB().Write(kTraceLevel, ("\t[I] Checked-out documents not written, kept: " + names.ToUTF8()).c_str());
    DisplayReporter(KORUnicodeString());
    GetTraceVtiVB().Write(kTraceLevel, "<--KORVtiRollBackManager::RollBackForSave");
    return E_FAIL;
  }
  GetTraceVtiVB().Write(kTraceLevel, "\t[I] Performing Undo Check Out...");
  HRESULT result = E_FAIL;
  bool undoFailed = false;
  for (const KORDocumentRef& document : collected) {
    const HRESULT undone = KORVtiRollBackUndoCheckOut(KORIDBItemInt_var(document->GetObject()));
    if (SUCCEEDED(undone)) continue;
    // The undo leaves a document it could not undo checked out with its file; the others are still tried.
    AddErrorToReport("UndoCheckOutIReport.Error", KORVtiMainCatalog, KORUnicodeString(), document);
    if (!undoFailed) result = undone;
    undoFailed = true;
  }
  if (undoFailed) DisplayReporter(KORUnicodeString());
  GetTraceVtiVB().Write(kTraceLevel, "<--KORVtiRollBackManager::RollBackForSave");
  return result;
}
