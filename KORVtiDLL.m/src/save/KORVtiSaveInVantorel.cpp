// The entries of every save of host documents into the PDM, the save transaction around the save launcher
// and the test of whether an item needs a PDM save.
#include "save/KORVtiSaveInVantorel.h"
#include "session/KORVantorelServices.h"

#include "KORDocumentServices.h"
#include "KORError.h"
#include "KORFile.h"
#include "KORFrame.h"
#include "KORFmuServices.h"
#include "KORIDBItemInPDM.h"
#include "KORMRUManager.h"
#include "KORPath.h"
#include "KORSession.h"
#include "KORSysGlobalDictionary.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiSaveEntries.h"
#include "KOREDBItemIntAdapter.h"
#include "KORPdmStatus.h"
#include "WinAutomationError.h"
#include "display/KORVtiMasks.h"
#include "items/KOREZELVtiDBItem.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "save/KORVtiSaveGuards.h"
#include "save/KORVtiSaveManager.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

#include <cstdint>

namespace {

constexpr const char* TransactionKey = "VANTOREL_TRANSACTION";
// The file type of process documents, compared in lower case.
constexpr const char16_t* ProcessFileType = u"korprocess";

// The label of the second timing probe: the file name of the item's path, when measures are taken.
KORUnicodeString ProbeLabel(const KORIDBItemInt_var& item) {
  if (!item || !KORVtiPerfoManager::IsStarted()) return KORUnicodeString();
  KORUnicodeString path, folder, file;
  item->GetFilePath(path);
  if (KORSplitPath(path, folder, file) != 0) file = path;
  return KORUnicodeString(u"VantorelSave|") + file;
}

void PutAtHeadOfRecentList(const KORUnicodeString& path) {
  if (!path.IsEmpty()) KORMRUManager::GetMRUManager().Add(path.ToUTF8());
}

}  // namespace

KORVtiTransactionKeyGuard::KORVtiTransactionKeyGuard() {
  KORSysGlobalDictionary& dictionary = KORSysGlobalDictionary::Get();
  if (!dictionary.Contains(TransactionKey)) dictionary.Add(TransactionKey, KORBaseUnknown_var());
}

KORVtiTransactionKeyGuard::~KORVtiTransactionKeyGuard() { KORSysGlobalDictionary::Get().Remove(TransactionKey); }

namespace {

KORVtiSaveOperationGuard*& InnermostSaveOperation() {
  static KORVtiSaveOperationGuard* innermost = nullptr;
  return innermost;
}

}  // namespace

KORVtiSaveOperationGuard::KORVtiSaveOperationGuard() : _outer(InnermostSaveOperation()) {
  InnermostSaveOperation() = this;
  _open = Begin();
}

KORVtiSaveOperationGuard::~KORVtiSaveOperationGuard() {
  // Only a way out by an exception leaves it open: the failure is the exception's.
  (void)End();
  InnermostSaveOperation() = _outer;
}

bool KORVtiSaveOperationGuard::Begin() {
  if (!VtCADInterface.IsBuilt()) return false;
  // A begin that failed may still have opened something in the PDM: it is ended all the same.
  _begun = true;
  try {
    const short answer = VtCADInterface->BeginSaveOperation();
    _busy = answer == KORPdmStatusCode::Busy;
    // A busy PDM opened nothing: ending it would end an outer operation instead.
    if (_busy) _begun = false;
    return answer == 0;
  } catch (const KORAutomationError&) {
    return false;
  }
}

short KORVtiSaveOperationGuard::End() {
  if (!_begun) return 0;
  const bool wasOpen = _open;
  _begun = _open = false;
  short ended = 1;  // a PDM that fails to answer has kept nothing we can count on
  try {
    ended = VtCADInterface->EndSaveOperation();
  } catch (const KORAutomationError&) {
  }
  // The end of an operation the PDM refused to open tells nothing more: its caller already failed.
  return wasOpen ? ended : 0;
}

short KORVtiSaveOperationGuard::Checkpoint() {
  KORVtiSaveOperationGuard* innermost = InnermostSaveOperation();
  if (!innermost || !innermost->_open) return 0;
  const short ended = innermost->End();
  innermost->_open = innermost->Begin();
  return ended;
}

KORVtiSaveBatchModeGuard::KORVtiSaveBatchModeGuard(const KORIDBConnection_var& connection) {
  if (KORVtiUseUI() || !connection || connection->GetBatchMode()) return;
  _connection = connection;
  _connection->SetBatchMode(1);
  _switched = true;
}

KORVtiSaveBatchModeGuard::~KORVtiSaveBatchModeGuard() {
  if (_switched) _connection->SetBatchMode(0);
}

long VantorelSave(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress) {
  KORVtiPerfoInstance probe("Save", "VantorelSave");
  KORVtiPerfoInstance labelled("Save", ProbeLabel(item).ToKORString());
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  // A document closed or replaced in the session (a check out reloads it) has nothing left to save: saying
  // it was saved would be a lie.
  if (KORDocumentRef document; SUCCEEDED(item->GetDocument(document)) && document) {
    if (KORSession* session = KORSession::GetPtrSession(); !session || !session->Contains(document)) {
      ResetReporter();
      AddErrorToReport("SaveNotInSession", KORVtiMainCatalog, KORUnicodeString::FromUTF8(document->GetDisplayName()));
      DisplayReporter(KORUnicodeString());
      return E_FAIL;
    }
  }
  long status = E_FAIL;
  KORUnicodeString path;
  item->GetFilePath(path);
  {
    ResetReporter();
    // Every item reads its properties once during the whole save, its children loaded as needed.
    KORVtiChildrenLoadModeGuard childrenLoad(1);
    KORVtiAttributeCacheModeGuard cacheMode;
    unsigned char refreshScreen = KORVtiGetRefreshScreen();
    KORIDBConnection_var connection = KORVtiGetDBConnection(1);
    if (!KORVtiUseUI()) refreshScreen = 0;
    {
      KORVtiSaveBatchModeGuard batchMode(connection);
      status = KORVtiSaveInVantorel(item, &refreshScreen, progress);
    }
    if (SUCCEEDED(status) || status == E_ABORT) {
      KORVtiResetCmdHeaders();
      KORVtiUpdateAllMasksInSession();
    } else {
      KORVtiDisplaySaveInterrupted();
    }
    PutAtHeadOfRecentList(path);
    KORVtiEmptyUndo();
    // The documents the item's document uses were saved with it: their editors' undo is emptied too.
    KORDocumentRef document;
    item->GetDocument(document);
    KORVtiDocumentList used;
    if (document && SUCCEEDED(KORVtiSaveDocAndPointingDocs::BuildPointedDocsGraph(document, used, 1)) && !used.empty())
      KORVtiEmptyUndoEditorsOfDocuments(used);
  }
  DisplayReporter(KORUnicodeString());
  return status;
}

long VantorelSaveAs(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress) {
  KORVtiPerfoInstance probe("Save", "VantorelSaveAs");
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  if (KORVtiIsDocValidForVantorel(item) < 0) return S_OK;
  IVtRecordList recordList;
  long status = E_FAIL;
  try {
    if (AttachVtRecordList(recordList) != 0) return E_FAIL;
    KORUnicodeString folder;
    if (KORMakePath(VtCADInterface->GetDefaultWorkFolder(), KORUnicodeString(), folder) != 0) return E_FAIL;
    if (FAILED(RecListAddRecord(recordList, item, folder))) return E_FAIL;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  {
    KORVtiChildrenLoadModeGuard childrenLoad(1);
    KORVtiAttributeCacheModeGuard cacheMode;
    ResetReporter();
    unsigned char refreshScreen = KORVtiGetRefreshScreen();
    KORIDBConnection_var connection = KORVtiGetDBConnection(1);
    if (!KORVtiUseUI()) refreshScreen = 0;
    {
      KORVtiSaveBatchModeGuard batchMode(connection);
      status = KORVtiSaveTransaction(item, &refreshScreen, progress, recordList, 1);
    }
    if (FAILED(status)) {
      if (KORIDBItemInPDM_var inPdm(item.get()); inPdm) inPdm->ResetAll();
      if (status != E_ABORT) KORVtiDisplaySaveInterrupted();
    }
    try {
      KORUnicodeString given;
      if (recordList.GetRecordCount() == 1 && recordList.GetValueAsString("FILE_NAME", 0, given) == 0 && !given.IsEmpty()) {
        KORDocumentRef saved;
        if (SUCCEEDED(KORDocumentServices::GetDocumentFromStorageName(given.ToUTF8(), saved)) && saved) {
          KORUnicodeString physical;
          KORVtjGetPhysicalPath(saved, physical);
          saved->SetReadOnly(0);
          saved->ComputeReadOnly();
          if (KORFrmEditorRef editor = KORFrmEditor::GetCurrentEditor(); editor) {
            KORFmuServices::UpdateWindowName(saved, editor);
            // What looks the new file up finds it open in this session; only the saved document's own editor.
            if (editor->GetDocument() == saved) (void)editor->ROTRegister(physical.ToUTF8());
          }
          PutAtHeadOfRecentList(physical);
        }
      }
    } catch (const KORAutomationError&) {
      // The record could not be read back: the document keeps what the save left on it.
    }
    KORVtiResetCmdHeaders();
    KORVtiUpdateAllMasksInSession();
  }
  DisplayReporter(KORUnicodeString());
  return status;
}

long KORVtiSaveInVantorel(const KORIDBItemInt_var& item, unsigned char* refreshScreen, KORIProgressTaskUI* progress) {
  IVtRecordList recordList;
  try {
    if (AttachVtRecordList(recordList) != 0) return E_FAIL;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  if (!item) return E_FAIL;
  KORUnicodeString fileType;
  item->GetFileType(fileType);
  if (fileType.ToLower() == KORUnicodeString(ProcessFileType) && !progress) {
    KORUnicodeString path;
    item->GetFilePath(path);
    KORDocumentRef inSession;
    if (FAILED(KORDocumentServices::GetDocumentInSession(path.ToUTF8(), inSession)) || !inSession) {
      // A process document named but not loaded lives only for its save.
      long status = E_FAIL;
      KOROpenBracket bracket;
      KORDocumentRef opened;
      if (SUCCEEDED(KORDocumentServices::Open(path.ToUTF8(), opened)) && opened) {
        KORLockDocument(opened);
        KORIDBItemInt_var openedItem(opened->GetObject());
        if (openedItem) status = KORVtiSaveTransaction(openedItem, refreshScreen, nullptr, recordList, 0);
        KORUnLockDocument(opened);
        KORDocumentServices::Remove(opened, 1);
        return status;
      }
    }
  }
  return KORVtiSaveTransaction(item, refreshScreen, progress, recordList, 0);
}

long KORVtiSaveTransaction(const KORIDBItemInt_var& item, unsigned char* refreshScreen, KORIProgressTaskUI* progress,
                           IVtRecordList& recordList, int saveAs) {
  KORVtiTransactionKeyGuard key;
  KORVtiSaveOperationGuard operation;
  // Saves outside an operation would be kept one by one: a failure halfway would leave half a save.
  if (!operation.IsOpen()) {
    AddErrorToReport("SaveOperationFailed", KORVtiMainCatalog, KORUnicodeString());
    if (operation.Busy())
      KORVtiDisplayPanel("Vantorel Busy", KORVtiErrorPanel, KORVtiMainCatalog, "PdmBusy.Title", "Vantorel Busy",
                         "PdmBusy.Text", "The PDM is busy", nullptr, KORUnicodeString());
    return E_FAIL;
  }
  long status = E_FAIL;
  try {
    status = KORVtiSaveManagerLauncher(item, refreshScreen, progress, recordList, saveAs);
  } catch (const KORException& error) {
    if (!error.IsAKindOf("KORError")) error.Throw();
    error.Flush();
    status = E_FAIL;
  } catch (const KORAutomationError&) {
    status = E_FAIL;
  }
  if (operation.End() != 0 && SUCCEEDED(status)) {
    AddErrorToReport("SaveOperationFailed", KORVtiMainCatalog, KORUnicodeString());
    status = E_FAIL;
  }
  return status;
}
