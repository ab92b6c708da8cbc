// The save manager: the launcher that decides what is saved, the per-item PDM save with its progress and the
// stacking of documents for the disk save, the disk save and the time stamps after it.
#include "save/KORVtiSaveManager.h"
#include "session/KORVtiPanelStyles.h"

#include "KORDocumentServices.h"
#include "KORFrame.h"
#include "KORHolvaneDocId.h"
#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORSession.h"
#include "KORUndo.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiToolsOptions.h"
#include "KORVtiUnloadServices.h"
#include "KORVtjDiscSaveManager.h"
#include "WinAutomationError.h"
#include "display/KORVtiDisplayNameServices.h"
#include "display/KORVtiMaskServices.h"
#include "save/KORVtiCheckBeforeSave.h"
#include "save/KORVtiInstanceInfoManager.h"
#include "save/KORVtiRollBackManager.h"
#include "save/KORVtiSaveGuards.h"
#include "save/KORVtiSaveSingleItem.h"
#include "mapping/KORVtiAttributeLoading.h"
#include "mapping/KORVtiTitleBlock.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/VTCOMUtil.h"

#include "KORVtiDBConnection.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>

namespace {

// Carries a save from the choice of items through the PDM to the files on disk.
// KORVtiSaveManagerLauncher gets the items from KORVtiCheckBeforeSave and passes each to SaveItem,
// which stores it in the PDM and stacks its document in KORVtjDiscSaveManager. Files are written
// by Save only after a checkpoint of the PDM operation has confirmed the stored items; links,
// instance records and deletions follow and are confirmed by a second checkpoint. The manager's
// lists of saved items, new flags and labels are parallel and filled together, and Reset empties
// them.
constexpr const char* ProgressCatalog = "KORVtiSaveProgressInfo";
constexpr const char* Category = "KORVtiSaveManager";
// The disk-save modes of a stacked document.
constexpr int SaveModeUndecided = 0;
constexpr int SaveModeInPlace = 1;
constexpr int SaveModeNewPath = 2;
// The PDM statuses of the single-item save.
constexpr short StatusOk = 0;
constexpr short StatusCancelled = 6;

KORUnicodeString FileNameOf(const KORUnicodeString& path) {
  KORUnicodeString folder, file;
  // A path that cannot be split is returned whole, so the caller still has something to show.
  return KORSplitPath(path, folder, file) == 0 ? file : path;
}

KORUnicodeString DisplayNameOf(const KORIDBItemInt_var& item) {
  KORUnicodeString name;
  KORIDBItemInPDM_var inPdm(item.get());
  // The PDM's name is preferred; the file name serves when the item has no PDM side, or its name
  // is empty or cannot be read.
  if (inPdm && SUCCEEDED(inPdm->GetDisplayName(name)) && !name.IsEmpty()) return name;
  KORUnicodeString path;
  item->GetFilePath(path);
  return FileNameOf(path);
}

// The save as warning about the documents that point at the saved document: E_ABORT when the user refuses.
HRESULT WarnPointingDocuments(const KORIDBItemInt_var& item, KORListValKORBaseUnknown_var& itemsToSave) {
  KORDocumentRef document;
  item->GetDocument(document);
  if (!document) return S_OK;
  KORListValKORBaseUnknown_var all;
  KORVtiGetAllDBItemOfDocument(document, all);
  // Walking backwards while inserting at the front keeps the document's order: items a, b, c go in
  // as c, b, a and end up as a, b, c ahead of what was already listed.
  for (int i = all.Size(); i >= 1; --i)
    if (all[i] && all[i]->GetIdentity() != item->GetIdentity() && !KORVtiPositionOfItem(itemsToSave, all[i].get()))
      itemsToSave.InsertAt(1, all[i]);
  if (!KORVtiPositionOfItem(itemsToSave, item.get())) itemsToSave.InsertAt(1, KORBaseUnknown_var(item.get()));
  KORListValKORBaseUnknown_var pointing;
  std::vector<KORDocumentRef> pointingDocuments;
  for (const KORDocumentRef& other : document->IsPointedBy(1)) {
    if (!other) continue;
    KORBaseUnknown_var otherItem(KORIDBItemInt_var(other->GetObject()).get());
    // A pointing document whose item is saved anyway needs no warning, and one already noted is
    // not named twice.
    if (!otherItem || KORVtiPositionOfItem(itemsToSave, otherItem.get()) || KORVtiPositionOfItem(pointing, otherItem.get())) continue;
    pointing.Append(otherItem);
    pointingDocuments.push_back(other);
  }
  // Without user interface no question is asked and the save goes on as if it had been accepted.
  if (!pointing.IsEmpty() && KORVtiUseUI()) {
    KORUnicodeString names;
    for (const KORBaseUnknown_var& other : pointing)
      names = names + DisplayNameOf(KORIDBItemInt_var(other.get())) + KORUnicodeString(u"\n");
    const int answer = KORVtiDlgService::DisplayNotify("SaveAsWarning_PointingLinks",
                                                       KORListValKORUnicodeString{DisplayNameOf(item), names},
                                                       KORVtiConfirmOrCancelWarningPanel, KORVtiMainCatalog,
                                                       KORUnicodeString());
    // A refusal leaves before the loop below, so no pointing document has been marked as modified
    // for a save that does not take place.
    if (answer != 1) return E_ABORT;
  }
  for (const KORDocumentRef& other : pointingDocuments)
    if (!other->IsModified()) other->SetDirty(1);
  return S_OK;
}

// Names the item's document in the save report under the key; `forget` makes the item read its PDM identity
// again, for an object the PDM did not keep (a new one's identifiers may go to another object).
void ReportSaveOf(const char* key, const KORIDBItemInt_var& item, bool forget) {
  if (!item) return;
  KORUnicodeString path;
  item->GetFilePath(path);
  AddErrorToReport(key, KORVtiMainCatalog, path);
  if (KORIDBItemInPDM_var inPdm(item.get()); forget && inPdm) inPdm->ResetAll();
}

}  // namespace

int KORVtiPositionOfItem(const KORListValKORBaseUnknown_var& list, const KORBaseUnknown* item) {
  if (!item) return 0;
  const KORBaseUnknown* identity = item->GetIdentity();
  // Positions count from 1, so 0 can mean absent. Identities are compared instead of the pointers
  // held, because one object can be reached through different interface pointers.
  for (int i = 1; i <= list.Size(); ++i)
    if (list[i] && list[i]->GetIdentity() == identity) return i;
  return 0;
}

bool KORVtiIsItemOfHostType(const KORIDBItemInt_var& item, const char* type) {
  if (!item) return false;
  const KORBaseUnknown* object = item->GetIdentity();
  // The exact late type is accepted as well as any type derived from the one asked for.
  return object && (object->GetLateType() == type || object->IsAKindOf(type));
}

KORVtiSaveManager::KORVtiSaveManager() = default;

// The destructor resets too, so that a launcher left early, by an exception for instance, still
// unlocks the documents loaded for mapping and closes the open bracket.
KORVtiSaveManager::~KORVtiSaveManager() { Reset(); }

void KORVtiSaveManager::Reset() {
  KORVtiPerfoInstance probe(Category, "::Reset");
  _savedItems.RemoveAll();
  _savedIdentities.clear();
  _labels.RemoveAll();
  _newItemFlags.RemoveAll();
  _nameAndIdentifierPairs.RemoveAll();
  // With 0 the documents are unlocked and forgotten but not unloaded; Save has already unloaded
  // them with 1 when it got that far.
  UnloadDocumentsForMapping(0);
  _connectionBatchMode = -1;
}

HRESULT KORVtiSaveManager::UnloadDocumentsForMapping(unsigned char unload) {
  KORVtiPerfoInstance probe(Category, "UnloadDocumentsForMapping");
  // Each unlock answers the lock taken in SaveSingleItem. The list is emptied at the end whatever
  // the argument, so a second call does not unlock the same documents again.
  for (const KORDocumentRef& document : _documentsLoadedForMapping) KORUnLockDocument(document);
  if (unload && !_documentsLoadedForMapping.empty()) {
    KORRawCollint results;
    KORVtiUnloadDocuments::UnloadDocuments(_documentsLoadedForMapping, results);
  }
  // SaveSingleItem opens this bracket once for all the documents it loads; it is closed here,
  // after they have been unloaded.
  if (_openBracketActive) {
    KOREndOpen();
    _openBracketActive = 0;
  }
  _documentsLoadedForMapping.clear();
  return S_OK;
}

void KORVtiSaveManager::SetProgressComment(KORIProgressTaskUI* progress, const KORString& key,
                                           const KORUnicodeString& defaultText, unsigned char twice) {
  if (!progress) return;
  const std::string text = GetMessageInCatalog(ProgressCatalog, key, defaultText).ToUTF8();
  progress->SetComment(text);
  if (twice) progress->SetComment(text);
}

KORUnicodeString& KORVtiSaveManager::GetObjectMessage(KORUnicodeString& text, const KORString& key, int index,
                                                      const KORUnicodeString& defaultText) {
  KORListValKORUnicodeString parameters;
  // The list alternates file name and identifier, counted from 1: index 3 reads positions 5 and 6.
  // A position beyond the end is left out of the message parameters.
  if (_nameAndIdentifierPairs.Size() >= 2 * index - 1) parameters.Append(_nameAndIdentifierPairs[2 * index - 1]);
  if (_nameAndIdentifierPairs.Size() >= 2 * index) parameters.Append(_nameAndIdentifierPairs[2 * index]);
  text = GetMessageInCatalog(ProgressCatalog, key, defaultText, parameters);
  return text;
}

HRESULT KORVtiSaveManager::SaveItem(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress, unsigned char dialog,
                                    int index, IVtRecordList& recordList, KORVtiObsoleteObjectsDeletion& obsolete) {
  KORVtiPerfoInstance probe(Category, "::SaveItem");
  if (!item) return E_FAIL;
  // A failure only means the item adds nothing to the objects to delete.
  (void)obsolete.RemoveObjectToBeDeleted(item);
  // A whole document puts its children among the candidates for deletion. Those that are saved are
  // taken off again, by the call above or by the launcher after its loop.
  if (item->IsWholeDocument()) (void)obsolete.AddAllChildrenList(item);
  unsigned char prepared = 1;
  try {
    // A list that already holds a record was filled by the caller, as VantorelSaveAs does, and
    // must be kept as it is. An empty one is filled from the item's PDM side, and prepared becomes
    // 0.
    if (recordList.GetRecordCount() == 0) {
      prepared = 0;
      KORIDBItemInPDM_var inPdm(item.get());
      if (inPdm && FAILED(inPdm->GetRecordList(recordList))) return E_FAIL;
    }
    int saveMode = SaveModeUndecided;
    KORUnicodeString newPath;
    unsigned char newItem = 0;
    KORDocumentRef document;
    item->GetDocument(document);
    // Cleared for each item, because SaveSingleItem answers StatusOk for a refused item and only
    // this flag tells it from a stored one.
    _passedOver = false;
    const short status = SaveSingleItem(item, dialog, prepared, recordList, saveMode, newPath, newItem, document);
    // A cancel must stay distinct from a failure: the launcher reports an item as not stored for
    // E_FAIL but stays silent for E_ABORT.
    if (status == StatusCancelled) return E_ABORT;
    if (status != StatusOk) return E_FAIL;
    // An item the check refused was not stored: it is neither counted as saved nor written to disk.
    if (_passedOver) return S_OK;
    return UpdateProgessTaskBar(item, recordList, progress, &index, &newItem, newPath, &saveMode, document);
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

short KORVtiSaveManager::SaveSingleItem(const KORIDBItemInt_var& item, unsigned char dialog, unsigned char prepared,
                                        IVtRecordList& recordList, int& saveMode, KORUnicodeString& newPath,
                                        unsigned char& newItem, KORDocumentRef& document) {
  KORVtiPerfoInstance probe(Category, "SaveSingleItem");
  // A refused item answers as a success so that the launcher goes on with the next items instead
  // of stopping the whole save.
  if (FAILED(KORVtiSaveSingleItem::CheckDocument(item, newItem))) {
    _passedOver = true;
    return StatusOk;
  }
  KORIDBItemInt_var saved = item;
  unsigned char loadedForMapping = 0;
  KORUnicodeString fileType;
  item->GetFileType(fileType);
  // Only a new part that has no document in session is loaded here, so that its values can be read
  // for the mapping; the environment switch turns this off.
  if (!KORVtiEnvVariableServices::RollbackLoadDocForMapping() && !document && fileType == KORUnicodeString("KORPart") &&
      newItem && KORVtiIsItemOfHostType(item, "KORxPDMInternalDescriptor")) {
    KORVtiPerfoInstance load(Category, "LoadDocumentsForMapping");
    KORUnicodeString path;
    item->GetFilePath(path);
    KORDocumentRef found;
    // The session is asked by path first and then by the identifier computed from the path, so a
    // document already open is not opened a second time.
    if (FAILED(KORDocumentServices::GetDocumentInSession(path.ToUTF8(), found)) || !found) {
      KORIDocId id;
      if (SUCCEEDED(KORHolvaneDocId::ComputeIdentifier(path, id))) KORDocumentServices::GetDocumentInSession(id, found);
    }
    if (!found) {
      if (!_openBracketActive) {
        KORStartOpen();
        _openBracketActive = 1;
      }
      KORProhibitLoadScope alone;
      KORLoadModeScope loadMode(0);
      // Only documents opened here are locked and remembered. One that was already in session is
      // used but neither locked nor unloaded later.
      if (SUCCEEDED(KORDocumentServices::Open(path.ToUTF8(), found)) && found) {
        KORLockDocument(found);
        _documentsLoadedForMapping.push_back(found);
        loadedForMapping = 1;
      }
    }
    // The document goes back to SaveItem through the reference, which lets UpdateProgessTaskBar
    // stack it for the disk save. The following steps work on the document's own item when it has
    // one.
    if (found) {
      document = found;
      if (KORIDBItemInt_var own(found->GetObject()); own) saved = own;
    }
  }
  KORUnicodeString documentFileName, sentPath, givenPath;
  if (FAILED(KORVtiSaveSingleItem::PrepareRecordList(saved, prepared, recordList, documentFileName, sentPath,
                                                     &loadedForMapping)))
    return 1;
  // The PDM side is that of the item passed in, even when saved has been replaced by the
  // document's own item.
  KORIDBItemInPDM_var inPdm(item.get());
  // From here each step runs only while the status is still OK, so a failure in the database keeps
  // the path lookup and the disk step from running, and the first bad status is the one returned.
  short status = KORVtiSaveSingleItem::SaveDocInDatabase(dialog, recordList);
  if (status == StatusOk) KORVtiReportRefusedValues(saved, recordList);
  if (status == StatusOk && (newItem || prepared))
    status = KORVtiSaveSingleItem::PrepareRecordListForFirstSave(recordList, inPdm);
  RecListPrintForDebug(recordList, "RecordAfterSave_bis");
  if (status == StatusOk) status = KORVtiSaveSingleItem::RetrieveFullPath(recordList, document, givenPath);
  if (status == StatusOk)
    status = KORVtiSaveSingleItem::SaveDocumentOnDisk(saved, recordList, sentPath, givenPath, newPath, inPdm, prepared,
                                                      saveMode, newItem, documentFileName);
  return status;
}

HRESULT KORVtiSaveManager::UpdateProgessTaskBar(const KORIDBItemInt_var& item, IVtRecordList& recordList,
                                                KORIProgressTaskUI* progress, int* index, unsigned char* newItem,
                                                const KORUnicodeString& newPath, int* saveMode,
                                                const KORDocumentRef& document) {
  KORVtiPerfoInstance probe(Category, "::UpdateProgessTaskBar");
  // The save must leave exactly one record; with none or several it is unclear which file name
  // belongs to the item, and the item counts as failed.
  if (recordList.GetRecordCount() != 1) return E_FAIL;
  KORUnicodeString label;
  if (progress) {
    KORUnicodeString identifier, fileName;
    // The identifier column may be absent and then stays empty. File "x.KORPart" with identifier
    // "A1" gives the label "x.KORPart | A1"; without identifier the label is the file name alone.
    if (recordList.GetHeaderIndex("RQX_ID") >= 0) recordList.GetValueAsString("RQX_ID", 0, identifier);
    KORUnicodeString path;
    recordList.GetValueAsString("FILE_NAME", 0, path);
    fileName = FileNameOf(path);
    label = identifier.IsEmpty() ? fileName : fileName + KORUnicodeString(u" | ") + identifier;
    _nameAndIdentifierPairs.Append(fileName);
    _nameAndIdentifierPairs.Append(identifier);
    if (*index == 1) SetProgressComment(progress, "VTSave.Comment1", "VANTOREL Save 1/5 - Saving objects", 1);
    KORUnicodeString text;
    progress->SetObject(GetObjectMessage(text, "VTSave.Object1", *index, label).ToUTF8());
    progress->SetProgress(*index);
    // From here the label is the text for the file-saving stage: it is stored in _labels and
    // handed to the disc-save manager with the document.
    label = GetObjectMessage(text, "VTSave.Object2", *index, label);
  }
  // An item met a second time has moved the progress but is not listed or stacked again. The three
  // appends below belong together: position i must mean the same item in each list.
  if (!_savedIdentities.insert(item->GetIdentity()).second) return S_OK;
  _savedItems.Append(KORBaseUnknown_var(item.get()));
  _newItemFlags.Append(*newItem);
  _labels.Append(label);
  // An item inside another document counts as saved, but it brings no file of its own to write.
  if (!document || !item->IsWholeDocument()) return S_OK;
  int mode = *saveMode;
  KORUnicodeString path = newPath;
  KORUnicodeString physical;
  // A new path that is the file's present place is no move: the path is emptied, and the mode
  // becomes in place when the document or its mapped attributes changed, else undecided. The
  // unchanged document is stacked all the same, with mode 0.
  if (!path.IsEmpty() && SUCCEEDED(KORVtjGetPhysicalPath(document, physical)) && KORVtiAreSamePaths(path.ToUTF8(), physical.ToUTF8())) {
    path = KORUnicodeString();
    int dirty = 1;
    // When the dirty test itself fails, the host's own modified flag decides.
    if (FAILED(KORVtiIsDirtyForSave(document, dirty))) dirty = document->IsModified() ? 1 : 0;
    mode = dirty || KORVtiIsMappingDirty(document) ? SaveModeInPlace : SaveModeUndecided;
  }
  KORVtjDiscSaveManager::AddDoc(document, mode, path, label, 0);
  return S_OK;
}

HRESULT KORVtiSaveManager::GeneratePreviewsBeforeRollBack(const std::vector<KORDocumentRef>& savedOnDisk) {
  KORVtiPerfoInstance probe(Category, "::GeneratePreviewsBeforeRollBack");
  KORListValKORBaseUnknown_var items;
  for (const KORBaseUnknown_var& entry : _savedItems) {
    KORIDBItemInt_var item(entry.get());
    KORDocumentRef document;
    if (item) item->GetDocument(document);
    // Only items whose document reached the disk are taken, since a preview of a file that was not
    // written would show something the file does not hold.
    if (document && std::find(savedOnDisk.begin(), savedOnDisk.end(), document) != savedOnDisk.end()) items.Append(entry);
  }
  return GeneratePreviews(nullptr, items);
}

HRESULT KORVtiSaveManager::GeneratePreviews(KORIProgressTaskUI* progress, const KORListValKORBaseUnknown_var& items) {
  KORVtiPerfoInstance probe(Category, "::GeneratePreviews");
  // The items inside another document get their previews through the item of their document, once.
  KORListValKORBaseUnknown_var waiting;
  int work = 0;
  // This first pass only counts the work, for the progress range, and collects the documents that
  // need a turn through an item inside them.
  for (const KORBaseUnknown_var& entry : items) {
    KORIDBItemInt_var item(entry.get());
    if (!item) continue;
    if (item->IsWholeDocument()) {
      ++work;
      continue;
    }
    KORDocumentRef document;
    item->GetDocument(document);
    KORBaseUnknown_var own(document ? KORIDBItemInt_var(document->GetObject()).get() : nullptr);
    // A document whose own item was saved has its own turn in the list. Otherwise it waits once:
    // for sheets S1 and S2 of an unsaved document D, D is added at S1 and not again at S2.
    if (own && !_savedIdentities.count(own->GetIdentity()) && !KORVtiPositionOfItem(waiting, own.get())) {
      waiting.Append(own);
      ++work;
    }
  }
  if (progress) progress->SetRange(0, work);
  int step = 0;
  for (int i = 1; i <= items.Size(); ++i) {
    KORIDBItemInt_var item(items[i].get());
    if (!item) continue;
    if (!item->IsWholeDocument()) {
      KORDocumentRef document;
      item->GetDocument(document);
      KORBaseUnknown_var own(document ? KORIDBItemInt_var(document->GetObject()).get() : nullptr);
      const int at = KORVtiPositionOfItem(waiting, own.get());
      if (!at) continue;
      // The first inside item takes the waiting document off the list, so the next one of the same
      // document finds nothing and is skipped.
      waiting.RemovePosition(at);
      item = KORIDBItemInt_var(own.get());
    }
    // Counted before the tests below, so that an item skipped there still uses up its share of the
    // range set above.
    ++step;
    KORIDBItem_var previewed(item.get());
    KORString type;
    if (!previewed || KORVtiIsDocValidForVantorel(item) < 0 || FAILED(item->GetItemType(type)) || type.IsEmpty()) continue;
    KORListValKORUnicodeString extensions;
    KORVtiMaskServices::GetPreviewExtension(KORUnicodeString::FromUTF8(type.Std()), extensions);
    for (const KORUnicodeString& extension : extensions) {
      // A failed preview is reported and the next extension is tried; it does not make the save
      // fail.
      if (SUCCEEDED(previewed->GeneratePreview(extension))) continue;
      KORDocumentRef document;
      item->GetDocument(document);
      KORUnicodeString path;
      item->GetFilePath(path);
      if (document)
        AddErrorToReport("ERR_0016", KORVtiMainCatalog, path, document);
      else
        AddErrorToReport("ERR_0016", KORVtiMainCatalog, path);
    }
    // The file as written now is the one the PDM holds: the next save compares with this time.
    S_SetDirtyFlagFromFileTime(item);
    S_UpdateCADTimeStamp(item);
    if (progress) {
      if (i == 1) SetProgressComment(progress, "VTSave.Comment3", "VANTOREL Save 3/5 - Generating previews", 0);
      KORUnicodeString text;
      // Labels line up with _savedItems, the list Save passes with its progress task.
      // GeneratePreviewsBeforeRollBack passes a shorter list, but without a task, so its positions
      // are not used to read labels.
      const KORUnicodeString label = i <= _labels.Size() ? _labels[i] : KORUnicodeString();
      progress->SetObject(GetObjectMessage(text, "VTSave.Object3", i, label).ToUTF8());
      progress->SetProgress(step);
    }
  }
  return S_OK;
}

namespace {

// The catalogue of the session's files, through its client context; unbound when it cannot be had.
IVtFileCatalog SessionFileCatalog() {
  // Each step of the chain is tested before the next one uses it, so a missing session, service or
  // context ends as an unbound catalogue.
  IVtSession session = VtCADInterface->IsBound() ? VtCADInterface->GetSession() : IVtSession();
  if (!session) return IVtFileCatalog();
  IVtClientContextService service(session.GetService("VantaClientContextService.VtClientContextService"));
  IVtClientContext context = service ? service.GetClientContext() : IVtClientContext();
  return context ? context.FileCatalog() : IVtFileCatalog();
}

// Whether the PDM database keeps shared work spaces: the two digits after "5." from 12 on.
bool DatabaseHasSharedWorkspaces() {
  KORUnicodeString version;
  if (FAILED(KORVtiGetPDMDatabaseVersion(version))) return false;
  // "5.12" gives 12 and is accepted, "5.11" gives 11 and is not. "5.9" has only three characters
  // and is refused by the length test.
  const std::string text = version.ToUTF8();
  if (text.size() < 4) return false;
  int number = 0;
  return std::sscanf(text.substr(2, 2).c_str(), "%d", &number) == 1 && number >= 12;
}

// The delete rights granted for one disk save, put back when it ends, by an exception too.
class DeletePermissionsScope {
 public:
  // After an explicit restore both lists are empty and this call does nothing; it matters when the
  // disk save is left by an exception.
  ~DeletePermissionsScope() { KORVtiSaveManager::RestoreDeletePermissions(paths, permissions); }
  KORListValKORUnicodeString paths;
  std::vector<std::unique_ptr<KORVtiFileDeletePermissions>> permissions;
};

}  // namespace

HRESULT KORVtiSaveManager::PreprocessBeforeDiscSave(
    KORListValKORUnicodeString& paths, std::vector<std::unique_ptr<KORVtiFileDeletePermissions>>& permissions) {
  std::vector<KORDocumentRef> stacked;
  KORRawCollint modes;
  KORListValKORUnicodeString stackedPaths;
  KORVtjDiscSaveManager::StackedDocuments(stacked, modes, stackedPaths);
  IVtFileCatalog catalog;
  bool catalogAsked = false;
  std::optional<bool> sharedWorkspaces;  // asked of the PDM at the first file that may need it
  for (std::size_t i = 0; i < stacked.size(); ++i) {
    // The stacked documents are counted from 0, the modes and paths from 1.
    const int position = static_cast<int>(i) + 1;
    const KORDocumentRef& document = stacked[i];
    // A document with mode 0 or one that has not been saved before needs no extra rights here.
    if (!document || position > modes.Size() || modes[position] == 0 || !document->IsSaved()) continue;
    KORUnicodeString path = position <= stackedPaths.Size() ? stackedPaths[position] : KORUnicodeString();
    // An empty stacked path means the document stays where it is, so its present physical path is
    // the file to look at.
    if (path.IsEmpty()) path = KORUnicodeString::FromUTF8(document->GetPhysicalPath());
    if (!sharedWorkspaces) sharedWorkspaces = DatabaseHasSharedWorkspaces();
    if (!*sharedWorkspaces) continue;
    KORUnicodeString folder, file;
    if (KORSplitPath(path, folder, file) != 0) continue;
    try {
      if (!catalogAsked) {
        catalog = SessionFileCatalog();
        // Set after the call has returned: when asking for the catalogue throws, the next file
        // asks again.
        catalogAsked = true;
      }
      if (!catalog || !catalog.IsPartOfSharedWorkspace(folder)) continue;
    } catch (const KORAutomationError&) {
      continue;  // not known to be shared: the file keeps the rights it has
    }
    const std::u16string wide(path.Std());
    auto granted = std::make_unique<KORVtiFileDeletePermissions>();
    // Without a backup to put back, nothing is granted.
    if (FAILED(granted->BackUpUserPermissions(wide))) continue;
    (void)granted->GrantCurrentUserDeletePermissions(wide);
    // Path and backup are appended together, because RestoreDeletePermissions pairs them by
    // position.
    paths.Append(path);
    permissions.push_back(std::move(granted));
  }
  return S_OK;
}

void KORVtiSaveManager::RestoreDeletePermissions(KORListValKORUnicodeString& paths,
                                                 std::vector<std::unique_ptr<KORVtiFileDeletePermissions>>& permissions) {
  for (std::size_t i = 0; i < permissions.size(); ++i)
    if (permissions[i] && static_cast<int>(i) < paths.Size())
      (void)permissions[i]->RestoreUserPermissions(std::u16string(paths[static_cast<int>(i) + 1].Std()));
  // Emptying both lists makes a second restore, such as the one of the scope's destructor, do
  // nothing.
  permissions.clear();
  paths.RemoveAll();
}

long KORVtiSaveManager::Save(KORIProgressTaskUI* progress) {
  KORVtiPerfoInstance probe(Category, "::Save");
  // A document that cannot be written (read-only, gone from the session) stops the disk save before
  // anything is written; the disc-save manager has reported it.
  if (KORVtjDiscSaveManager::ManageDirtyDocuments() != 0) return E_FAIL;
  DeletePermissionsScope granted;
  if (const HRESULT prepared = PreprocessBeforeDiscSave(granted.paths, granted.permissions); FAILED(prepared))
    return prepared;
  // Read before the write and kept: the display names below are updated for all stacked documents,
  // not only for those DoSave lists as saved.
  std::vector<KORDocumentRef> stacked;
  KORRawCollint modes;
  KORListValKORUnicodeString paths;
  KORVtjDiscSaveManager::StackedDocuments(stacked, modes, paths);
  SetProgressComment(progress, "VTSave.Comment2", "VANTOREL Save 2/5 - Saving files", 0);
  std::vector<KORDocumentRef> saved, reset, failed;
  const HRESULT written = KORVtjDiscSaveManager::DoSave(progress, KORUnicodeString(), saved, reset, failed);
  // One failed document is enough to roll back, even when the others were written. The previews of
  // the written ones are made first, and the caller gets the result of the roll back.
  if (FAILED(written) || !failed.empty()) {
    DisplayReporter(KORUnicodeString());
    GeneratePreviewsBeforeRollBack(saved);
    const long rolledBack = KORVtiRollBackManager::RollBackForSave(_savedItems, failed);
    // Given back only after the roll back, so the granted rights still hold while it runs.
    RestoreDeletePermissions(granted.paths, granted.permissions);
    return rolledBack;
  }
  RestoreDeletePermissions(granted.paths, granted.permissions);
  // These documents were reset by the disk save, so each item in them drops what it had kept from
  // the PDM and reads it again when needed.
  for (const KORDocumentRef& document : reset) {
    KORListValKORBaseUnknown_var all;
    KORVtiGetAllDBItemOfDocument(document, all);
    for (const KORBaseUnknown_var& entry : all)
      if (KORIDBItemInPDM_var inPdm(entry.get()); inPdm) inPdm->ResetAll();
  }
  for (const KORDocumentRef& document : saved) {
    KORIDocId id;
    if (SUCCEEDED(KORHolvaneDocId::ComputeIdentifier(KORUnicodeString::FromUTF8(document->GetStorageName()), id)))
      PutHolvaneEnv(document, id);
    // The mapped values are now in the file; without clearing the mark, the next save would write
    // the unchanged document again in place.
    KORVtiUnsetMappingDirty(document);
  }
  for (const KORDocumentRef& document : stacked) KORVtiUpdateVantorelDisplayName(document);
  // Unloaded only after the disk save, since a document loaded for mapping can be among the
  // stacked ones and must stay in session until it is written.
  UnloadDocumentsForMapping(1);
  GeneratePreviews(progress, _savedItems);
  const HRESULT linked = UpdateLinks(progress);
  // The files stay written when the links fail. The lists are not emptied on this way out; the
  // launcher's own Reset does that.
  if (FAILED(linked)) return linked;
  Reset();
  return S_OK;
}

long KORVtiSaveManagerLauncher(const KORIDBItemInt_var& item, unsigned char* refreshScreen, KORIProgressTaskUI* progress,
                               IVtRecordList& recordList, int saveAs) {
  KORVtiPerfoInstance probe(Category, "KORVtiSaveManagerLauncher");
  if (!item) return E_FAIL;
  KORListValKORBaseUnknown_var itemsToSave, visited;
  const HRESULT checked = KORVtiCheckBeforeSave(item, itemsToSave, visited);
  // A failed or refused check returns before the manager exists, so nothing has been stored or
  // stacked yet.
  if (FAILED(checked)) return checked;
  KORListValKORBaseUnknown_var instanceDirty;
  // Instance records are examined only when they are sent at all, their calculation has not been
  // turned off and the PDM supports them; otherwise instanceDirty stays empty.
  if (SaveInstancesInVantorel() == 1 && RollBackInstanceDirtyCalculation() == 0 &&
      KORVtiInstanceInfoManager::IsInstanceInfoSupported()) {
    KORVtiPerfoInstance instances(Category, "ComputeInstanceDirtyItems");
    KORVtiInstanceInfoManager manager;
    // What is saved sends its links and records anyway.
    std::set<const KORBaseUnknown*> saved;
    for (const KORBaseUnknown_var& entry : itemsToSave)
      if (entry) saved.insert(entry->GetIdentity());
    for (const KORBaseUnknown_var& entry : visited) {
      KORIDBItemInt_var candidate(entry.get());
      // Only items that were visited but are not being saved are candidates, and only if their
      // document is valid for the PDM.
      if (!candidate || saved.count(entry->GetIdentity()) || KORVtiIsDocValidForVantorel(candidate) < 0) continue;
      try {
        if (manager.KORVtiIsInstanceDirty(candidate)) instanceDirty.Append(entry);
      } catch (const KORAutomationError&) {
        // Not known to be dirty: its records are left as the PDM holds them.
      }
    }
  }
  if (saveAs) {
    if (const HRESULT warned = WarnPointingDocuments(item, itemsToSave); FAILED(warned)) return warned;
  }
  // Items with nothing but changed instance records are enough to go on; the item loop and the
  // disk save are then skipped.
  if (itemsToSave.IsEmpty() && instanceDirty.IsEmpty()) return S_OK;
  KORVtiSaveManager manager;
  KORVtiObsoleteObjectsDeletion obsolete;
  // A disk save left over from an interrupted save must not be written with this one.
  KORVtjDiscSaveManager::Reset();
  if (progress) progress->SetRange(0, itemsToSave.Size());
  KORVtiResetRefreshScreen();
  const unsigned char remembered = KORVtiGetRefreshScreen();
  int first = 1;
  // The first new whole document is moved to the front so that it is asked about first. With A, B,
  // N and only N new, the order becomes N, A, B, and first is 2 because A, the former head, now
  // stands there. If the new document already leads, nothing moves.
  if (!saveAs && KORVtiToolsOptionsValues::UseForceDisplayDlgBoxOnNewDocument() == 1) {
    for (int p = 1; p <= itemsToSave.Size(); ++p) {
      KORIDBItemInt_var candidate(itemsToSave[p].get());
      KORIDBItemInPDM_var inPdm(itemsToSave[p].get());
      int state = 0;
      if (!candidate || !inPdm || FAILED(inPdm->GetState(state)) || state != KORVtiNotInPdm || !candidate->IsWholeDocument())
        continue;
      if (p != 1) {
        const KORBaseUnknown_var moved = itemsToSave[p];
        itemsToSave.RemovePosition(p);
        itemsToSave.InsertAt(1, moved);
        first = 2;
      }
      break;
    }
  }
  HRESULT itemFailure = S_OK;
  int stoppedAt = 0;
  for (int i = 1; i <= itemsToSave.Size(); ++i) {
    KORIDBItemInt_var current(itemsToSave[i].get());
    if (!current) continue;
    // Both the item at the head and the former head can show the dialog, so after a move there are
    // two; the rest are saved without one.
    const unsigned char dialog = KORVtiUseUI() && (i == first || i == 1) ? 1 : 0;
    // The refresh wish belongs to the former head; other items run with it off. The pointer must
    // therefore not be null, and the remembered value is put back after the loop.
    KORVtiRefreshScreen(i == first ? *refreshScreen : 0);
    HRESULT result = E_FAIL;
    // The caller's record list goes to this item alone, which lets VantorelSaveAs read the stored
    // file name back from it. The others each get a list of their own.
    if (i == first) {
      result = manager.SaveItem(current, progress, dialog, i, recordList, obsolete);
    } else {
      IVtRecordList own;
      try {
        if (AttachVtRecordList(own) == 0) result = manager.SaveItem(current, progress, dialog, i, own, obsolete);
      } catch (const KORAutomationError&) {
        result = E_FAIL;
      }
    }
    // The first failure stops the loop. stoppedAt keeps its position, counted from 1, so 0 means
    // that no item failed.
    if (FAILED(result)) {
      itemFailure = result;
      stoppedAt = i;
      break;
    }
  }
  KORVtiRefreshScreen(remembered);
  // A sheet or component saved before its whole document listed the document's objects is still alive.
  for (const KORBaseUnknown_var& entry : itemsToSave) (void)obsolete.RemoveObjectToBeDeleted(KORIDBItemInt_var(entry.get()));
  // A cancelled item is not reported as lost; after a failure the item also drops its PDM
  // identity, because the object may not exist there.
  if (itemFailure == E_FAIL) ReportSaveOf("SaveNotStored", KORIDBItemInt_var(itemsToSave[stoppedAt].get()), true);
  long saveResult = S_OK;
  bool written = false;
  // The items stored so far, before the disk save empties the manager's lists.
  const KORListValKORBaseUnknown_var stored = manager.SavedItems();
  // A stop at the first item means nothing was stored. A stop at the third still confirms the
  // first two and writes their files, since the PDM already holds them.
  if (stoppedAt != 1 && !itemsToSave.IsEmpty()) {
    // The files are written only for what the PDM has kept: a PDM that could not write its database (a full
    // disk, a lost share) answers at the end of its operation, and its objects then keep their old values.
    if (KORVtiSaveOperationGuard::Checkpoint() != 0) {
      // The PDM dropped all that was stored, so each item is reported and forgets its identity,
      // and the stack is emptied to keep the files from getting ahead of the PDM.
      for (const KORBaseUnknown_var& entry : stored) ReportSaveOf("SaveNotStored", KORIDBItemInt_var(entry.get()), true);
      KORVtjDiscSaveManager::Reset();
      saveResult = E_FAIL;
    } else {
      saveResult = manager.Save(progress);
      written = true;
    }
  } else {
    KORVtjDiscSaveManager::Reset();  // nothing was stored: nothing is written
  }
  // Runs after a failed disk save too: these items are not among the saved ones and do not depend
  // on their files. The result does not change that of the save.
  if (!instanceDirty.IsEmpty()) (void)manager.UpdateInstances(instanceDirty, progress);
  // Objects go only after a save that stored every item, wrote every file and linked what uses them: after
  // any failure some of them may still be what a document on disk or in the PDM needs.
  if (itemFailure == S_OK && stoppedAt == 0 && SUCCEEDED(saveResult)) {
    try {
      (void)obsolete.DeleteObsoleteObjects();
    } catch (const KORAutomationError&) {
      saveResult = E_FAIL;
    }
  }
  // What followed the files (links, instance records, time stamps, deletions) is kept or dropped here.
  if (KORVtiSaveOperationGuard::Checkpoint() != 0) {
    // The identities are kept this time: the first checkpoint has confirmed the objects, and only
    // what came after it is lost. Without written files there are no links of stored items to
    // report.
    if (written)
      for (const KORBaseUnknown_var& entry : stored) ReportSaveOf("SaveLinksNotKept", KORIDBItemInt_var(entry.get()), false);
    for (const KORBaseUnknown_var& entry : instanceDirty)
      ReportSaveOf("SaveLinksNotKept", KORIDBItemInt_var(entry.get()), false);
    saveResult = E_FAIL;
  }
  // After a successful Save the lists are already empty; after a failed or skipped one this
  // unlocks the documents loaded for mapping and ends the open bracket.
  manager.Reset();
  // A failure of the files or links outranks that of an item. If the user cancels the third item
  // and the first two are written well, the result is E_ABORT; if their disk save fails, its
  // failure is returned instead.
  if (FAILED(saveResult)) return saveResult;
  return FAILED(itemFailure) ? itemFailure : S_OK;
}
