// The analysis of a life-cycle operation before the PDM client runs it from its own window.
#include "engine/KORVtiVtEventBeforeRun.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORIDBItem.h"
#include "KORIDBItemInPDM.h"
#include "KORIVtiEngineManager.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORSession.h"
#include "KORVtiCheckOutForEdit.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiItemServices.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "KORVtiUnloadServices.h"
#include "WinAutomationError.h"
#include "display/KORVtiMaskServices.h"
#include "engine/KORVtiPostProcessManager.h"
#include "engine/KORVtiVtEventHandlers.h"
#include "engine/KORVtiVtEventsServices.h"
#include "mapping/KORVtiAttributeLoading.h"
#include "mapping/KORVtiMappingDocManager.h"
#include "mapping/KORVtiMappingMngr.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiOptions.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

namespace {

// Prepares the session just before the PDM runs an operation on its files. One walk over the task
// records that name a file fills parallel lists of what to do with them, and raises the flags that
// the post-process reads afterwards. The lists then go to the mapping. For a check in or release,
// attributes are mapped and saved, and released files returned to the vault, before documents are
// put aside, because saving needs them loaded. An early return undoes the preparation through a
// guard, whereas most later failures are only traced or ignored.
constexpr const char* kCategory = "VtCADEvents";
// A vault file not known: nothing goes back to the vault.
constexpr const char* kNoVaultFile = "KORVTI_EMPTY";
// In the objects list of a check in or release, the operation the PDM runs on an object that already is checked
// in or released with the others.
constexpr long kRecheckOperation = 7;

KORUnicodeString TextOf(const IVtRecordList& list, const char* column, long row) {
  KORUnicodeString text;
  // The list answers 0 on success. A column that cannot be read gives an empty text, so callers
  // need only test for empty.
  if (list.GetValueAsString(column, row, text) != 0) return KORUnicodeString();
  return text;
}

long NumberOf(const IVtRecordList& list, const char* column, long row, long otherwise) {
  long value = 0;
  // The caller picks the fallback: -1 for operation ids, which then match no operation, and 0 for
  // switches and counts, which then read as off.
  return list.GetValueAsInteger(column, row, value) == 0 ? value : otherwise;
}

KORUnicodeString Joined(const KORUnicodeString& folder, const KORUnicodeString& name) {
  KORUnicodeString path;
  // An empty name gives an empty path rather than the bare folder, and SessionItemOf skips empty
  // paths.
  if (!name.IsEmpty()) KORMakePath(folder, name, path);
  return path;
}

// Each object's first record in the object records, read once for all the tasks rather than searched per task.
class ObjectRows {
 public:
  explicit ObjectRows(const IVtRecordList& objects) {
    // emplace leaves an existing key alone, so the first record wins: an object found at rows 0
    // and 2 stays mapped to row 0.
    for (long row = 0, count = objects.GetRecordCount(); row < count; ++row)
      _first.emplace(std::pair{NumberOf(objects, "OBJECT_ID", row, -1), NumberOf(objects, "CLASS_ID", row, -1)}, row);
  }
  // The object record of the object, else the one at `otherwise`.
  long RowOf(long objectId, long classId, long otherwise) const {
    // BeforeRun passes the task's own row as the fallback, so a task whose object is not listed
    // reads the object record of the same number.
    auto found = _first.find({objectId, classId});
    return found == _first.end() ? otherwise : found->second;
  }

 private:
  std::map<std::pair<long, long>, long> _first;
};

// The PDM keeps these in its session while it opens files for one of its file operations.
bool CalledFromFileOperation(const IVtSession& session) {
  // Needs both values present, a count of 10 and a non-zero origin; an unbound session or a
  // missing value answers false.
  if (!session.IsBound()) return false;
  IVtVariantList globals = session.GetGlobalData();
  if (!globals.IsBound() || globals.IndexOf("VNTLNUMBEROFCHECKEXISTINGREVISION") < 0 ||
      globals.IndexOf("VNTLCALLEDFROMFILEOPERATION") < 0)
    return false;
  const KORVariant count = globals.GetValue("VNTLNUMBEROFCHECKEXISTINGREVISION");
  const KORVariant called = globals.GetValue("VNTLCALLEDFROMFILEOPERATION");
  return !count.IsEmpty() && count.ToLong() == 10 && !called.IsEmpty() && called.ToLong() != 0;
}

void SelectEngine() {
  // Without a session, or when the session offers no engine manager, the current engine stays as
  // it is.
  if (KORSession* session = KORSession::GetPtrSession())
    if (KORIVtiEngineManager_var manager(session); manager) manager->SetCurrentEngine("ZELEngine");
}

// What is to be done to each treated file around the operation, parallel lists in task order.
struct PostTreatment {
  // Index i means the same task in these lists, in the replacements of BeforeRun and in the rows
  // of its mapping list. A task must therefore add one entry to each of them or to none.
  std::vector<std::string> paths;
  std::vector<std::string> components;
  std::vector<int> store;
  std::vector<int> reload;
  std::vector<int> mapping;
  std::vector<int> reset;
};

// A released revision whose file is the vault's: the file re-saved with the release's attributes goes back.
struct Replacement {
  KORUnicodeString vaultName{kNoVaultFile};
  KORUnicodeString vaultFolder{kNoVaultFile};
  long vaultId = 0;
  // Set to 1 for a release of an object that is still checked in, and put back to 0 when its
  // document has unsaved changes. MoveBackToVault moves only entries that are still 1.
  int replace = 0;
  bool keepLocalCopy = false;
  // Stays null when the task needs no attribute handling; NeedsRevisionHandling then answers false
  // and the entry is passed over.
  KORIDBItemInt_var item;
};

KORDocumentRef LoadedDocument(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  // Does not load anything: an item that is not loaded gives a null document, which callers take
  // as nothing to do.
  if (item && item->IsLoaded()) (void)item->GetDocument(document);
  return document;
}

// The revision attributes of the item's class are written into its document by the mapping.
bool NeedsRevisionHandling(const KORIDBItemInt_var& item) {
  if (!item || !KORIDBItem_var(item.get())) return false;
  // With revision block information present, any item that passed the test above qualifies.
  // Otherwise its class must have a revision mapping of its own.
  if (KORVtiMappingMngr::GetInfosForMGT("Revision Block")) return true;
  KORUnicodeString className;
  return S_GetClassNameFromDBItem(item, className) == 0 && !className.IsEmpty() &&
         KORVtiMappingMngr::HasVANTOREL2KORVARevisionMapping(className);
}

KORListValKORUnicodeString PreviewExtensionsOf(const KORIDBItemInt_var& item) {
  KORListValKORUnicodeString extensions;
  KORString type;
  // An item without a readable type gives an empty list, so the loops over preview files simply do
  // nothing.
  if (item && SUCCEEDED(item->GetItemType(type)) && !type.IsEmpty())
    (void)KORVtiMaskServices::GetPreviewExtension(KORUnicodeString::FromUTF8(type.Std()), extensions);
  return extensions;
}

// The session's item of the task's file: the document of the path, else of the file where it lies now, else the
// one that stands for the task's object (a vault file's path names no document in session); `uuid` its
// document's identity, by which the look-ups by file name find it again, else the component name given.
KORIDBItemInt_var SessionItemOf(const KORUnicodeString& path, const KORUnicodeString& localPath, long objectId,
                                long classId, KORUnicodeString& uuid) {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return nullptr;
  KORIDBItemInt_var item;
  // The first path that yields an item wins. A document found without a usable item does not end
  // the search; the second path is still tried.
  for (const KORUnicodeString& where : {path, localPath}) {
    if (item || where.IsEmpty()) continue;
    if (KORDocumentRef document = session->FindDocumentByPath(where.ToUTF8()))
      item = KORIDBItemInt_var(document->GetObject());
  }
  // Both ids must be above zero, which shuts out tasks whose id columns could not be read and came
  // back as 0.
  if (!item && objectId > 0 && classId > 0)
    (void)KORVtiFindSessionItemOfObject(session->GetDocuments(), static_cast<int32_t>(objectId),
                                        static_cast<int16_t>(classId), item);
  KORUnicodeString found;
  // The caller's text is replaced only by a non-empty identity. BeforeRun passes the component
  // name here, so its lists carry the identity when one was found and the name otherwise.
  if (item && SUCCEEDED(item->GetUUID(found)) && !found.IsEmpty()) uuid = found;
  return item;
}

bool IsDrawing(const KORDocumentRef& document) { return document && document->GetType() == "KORDrawing"; }

// The documents the mapping writes the release's attributes into: those the session may write, and the vault's
// copies of released revisions, made writable for it; `modified` gets the display names of the latter whose
// changes in session forbid it (their changes are not to reach the vault with the release).
void CollectAttributeSaves(std::vector<Replacement>& replacements, KORVtiDocumentList& toSave,
                           std::vector<std::string>& modified) {
  // Two tasks may lead to the same document; it is listed once and so handed over once for saving.
  auto add = [&toSave](const KORDocumentRef& document) {
    if (std::find(toSave.begin(), toSave.end(), document) == toSave.end()) toSave.push_back(document);
  };
  for (Replacement& replacement : replacements) {
    if (!NeedsRevisionHandling(replacement.item)) continue;
    KORDocumentRef document = LoadedDocument(replacement.item);
    if (!document) continue;
    // A document that is not to go back to the vault is saved only if it is already writable; its
    // read-only mark is left alone.
    if (!replacement.replace) {
      if (!document->IsReadOnly()) add(document);
      continue;
    }
    // Clearing replace here is what keeps MoveBackToVault from sending the unsaved document's file
    // to the vault. The name is kept for the warning shown later.
    if (document->IsDirty()) {
      modified.push_back(document->GetDisplayName());
      replacement.replace = 0;
      continue;
    }
    add(document);
    const KORUnicodeString path = KORUnicodeString::FromUTF8(document->GetPhysicalPath());
    (void)KORVtiSetReadOnlyAttribute(path, 0);
    // A drawing's preview files sit beside it under its full name plus the extension: "d.x" with
    // preview extension "y" gives "d.x.y".
    if (IsDrawing(document))
      for (const KORUnicodeString& extension : PreviewExtensionsOf(replacement.item))
        (void)KORVtiSetReadOnlyAttribute(path + KORUnicodeString(".") + extension, 0);
    // Both the file on disk and the document in session have to be writable for the save;
    // MoveBackToVault makes both read-only again.
    document->SetReadOnly(0);
  }
}

// The re-saved files of released revisions that were the vault's go back to the vault; the local copy the PDM
// keeps of them is the vault's file again, read-only, as the document in session.
void MoveBackToVault(const std::vector<Replacement>& replacements) {
  IVtSessionUtil util;
  // Without the PDM utility nothing is moved, but the files and documents below are still set back
  // to read-only.
  const bool bound = AttachVtSessionUtil(util) == 0;
  for (const Replacement& replacement : replacements) {
    // NeedsRevisionHandling comes before IsLoaded because it also rejects a null item. The tests
    // match those by which CollectAttributeSaves chose the files to make writable.
    if (!replacement.replace || !NeedsRevisionHandling(replacement.item) || !replacement.item->IsLoaded()) continue;
    KORUnicodeString path, folder, name;
    if (FAILED(replacement.item->GetFilePath(path)) || path.IsEmpty()) continue;
    KORSplitPath(path, folder, name);
    KORDocumentRef document = LoadedDocument(replacement.item);
    const bool toVault = bound && replacement.vaultFolder != KORUnicodeString(kNoVaultFile) &&
                         replacement.vaultName != KORUnicodeString(kNoVaultFile);
    // Used for the previews and for the main file alike. A move that fails is traced and ends the
    // work on that one file; the others go on.
    auto move = [&](const KORUnicodeString& local, const KORUnicodeString& vaultName) {
      if (!toVault) return;
      if (util.MoveFileToVault(folder, local, replacement.vaultId, replacement.vaultFolder, vaultName, true) != 0) {
        GetTraceZELError().Write(4, (" BeforeRun: the file could not go back to the vault: " + local.ToUTF8()).c_str());
        return;
      }
      // Reached only after a successful move, so the local file is fetched again from the copy the
      // vault now holds.
      if (replacement.keepLocalCopy)
        (void)util.CopyFileFromVault(replacement.vaultId, replacement.vaultFolder, vaultName, folder, local);
    };
    const KORListValKORUnicodeString previews =
        IsDrawing(document) ? PreviewExtensionsOf(replacement.item) : KORListValKORUnicodeString();
    for (const KORUnicodeString& extension : previews) {
      const KORUnicodeString dot = KORUnicodeString(".") + extension;
      // The preview is named after the main file on both sides: local "d.x" and vault "v.x" with
      // extension "y" become "d.x.y" and "v.x.y".
      move(name + dot, replacement.vaultName + dot);
      (void)KORVtiSetReadOnlyAttribute(path + dot, 1);
    }
    move(name, replacement.vaultName);
    if (document) {
      // Comes after the moves and the copy, because these change the local file whose time is
      // looked at.
      S_SetDirtyFlagFromFileTime(replacement.item);
      (void)KORVtiSetReadOnlyAttribute(path, 1);
      document->SetReadOnly(1);
    }
  }
}

void WarnModified(const std::vector<std::string>& names) {
  // Names are gathered into a single panel; with no names or no user interface nothing is shown.
  if (names.empty() || !KORVtiUseUI()) return;
  std::string list;
  for (const std::string& name : names) list += name + "\n";
  const KORUnicodeString title = GetMessageInCatalog(KORVtiMainCatalog, "WarningmsgRelFromCI.Title", "Warning!");
  const KORUnicodeString text =
      GetMessageInCatalog(KORVtiMainCatalog, "WarningmsgRelFromCI.Text",
                          "Some docs are modified, no modification has been saved on them!") +
      KORUnicodeString("\n") + KORUnicodeString::FromUTF8(list);
  KORDlgNotify panel(KORDlgMainWindow::Get(), "DialogNotify", KORVtiWarningNoticePanel);
  (void)panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
}

// One entry per path: a later task of the same path takes the place of one that left its document alone.
void MergeByPath(const PostTreatment& post, std::vector<std::string>& paths, std::vector<std::string>& components,
                 std::vector<int>& store, std::vector<int>& reload) {
  for (std::size_t i = 0; i < post.paths.size(); ++i) {
    const auto found = std::find(paths.begin(), paths.end(), post.paths[i]);
    if (found == paths.end()) {
      paths.push_back(post.paths[i]);
      components.push_back(post.components[i]);
      store.push_back(post.store[i]);
      reload.push_back(post.reload[i]);
      continue;
    }
    const std::size_t kept = static_cast<std::size_t>(found - paths.begin());
    // Keep followed by PutAside for one path ends as PutAside. If the first entry is already
    // something other than Keep, it stands whatever follows.
    if (store[kept] != KORVtiStoreValue::Keep || post.store[i] == KORVtiStoreValue::Keep) continue;
    // The component and the reload value move together with the store value, so a merged entry
    // comes from one task and not from a mixture of two.
    components[kept] = post.components[i];
    store[kept] = post.store[i];
    reload[kept] = post.reload[i];
  }
}

// Whatever stops the analysis before its end gives back what it took: documents put aside, the undo lock,
// the environment check and the pending follow-up.
class GiveBackUnlessDone {
 public:
  GiveBackUnlessDone() = default;
  ~GiveBackUnlessDone() {
    // Covers any return between the guard's creation and the call of Done, including those inside
    // the task loop.
    if (!_done) KORVtiVtEventAbandonLifeCycleOperation();
  }
  GiveBackUnlessDone(const GiveBackUnlessDone&) = delete;
  GiveBackUnlessDone& operator=(const GiveBackUnlessDone&) = delete;
  void Done() { _done = true; }

 private:
  bool _done = false;
};

}  // namespace

HRESULT KORVtiVtEventBeforeRun(const IVtSession& session, const IVtRecordList& objects, const IVtRecordList& tasks) {
  KORVtiPerfoInstance whole("KORVtiVtEventBeforeRun", "KORVtiVtEventBeforeRun");
  // This return comes before the guard is created: nothing has been taken yet, so nothing is to be
  // given back.
  if (!objects.IsBound() || !tasks.IsBound()) return S_OK;
  GiveBackUnlessDone giveBack;
  SelectEngine();
  // The mark is read once and cleared at once, so it counts for this operation only; the local
  // copy serves the two tests further down.
  const bool undoCheckOut = KORVtiOperationAndOptionsManager::AmIInUndoCheckOutOperation() != 0;
  if (undoCheckOut) KORVtiOperationAndOptionsManager::ResetUndoCheckOutValue();
  if (KORVtiOptions::GetDBLD() != KORVtiOptions::NoLink || !KORVtiEnvVariableServices::SkipResetDirty())
    KORVtiVtEventLockUndo();
  IVtObjects vtObjects;
  {
    // A failure here is tolerated: with no collection the count below is 0, and names are read
    // from the task records instead.
    KORVtiPerfoInstance probe(kCategory, "VtCADEventsTranslate | 1_BuildRecordList4VtObjects");
    (void)KORVtiVtEventsServices::BuildVtObjectsCollections(tasks, vtObjects);
  }
  IVtRecordList mapping;
  if (AttachVtRecordList(mapping) != 0) return E_FAIL;
  // The extra columns are added before any record is copied in, so the values set later for single
  // rows have a column to go to.
  RecListAddHeader(mapping, "APPROVAL_DATE", KORVtiColumn::DateSize, KORVtiColumn::DateType);
  // This PDM keeps the approver as the user's login.
  RecListAddHeader(mapping, "RQX_APPROVED_BY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  // The tasks carry no state: the one the operation leaves is written here.
  RecListAddHeader(mapping, "STATE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  // Has to come before the walk, which appends the paths of files kept checked out to one of the
  // option manager's lists.
  KORVtiOperationAndOptionsManager::EmptyLists();

  KORVtiVtEventsServices::BuildOperationIDList();
  const KORVtiVtEventsServices::OperationIds& ids = KORVtiVtEventsServices::GetOperationIDs();
  // An id of -1 never matches. Without that test, an operation that could not be read, also -1,
  // would match an id that is not known.
  auto is = [](long operation, short id) { return id != -1 && operation == id; };
  // The first record's operation only decides whether the object records are scanned here. In the
  // walk below, a task goes by its own operation id.
  const long operation = NumberOf(tasks, "OPERATION_ID", 0, -1);
  KORListValKORUnicodeString operationPaths;
  KORRawCollint operationObjects;
  KORRawCollint operationClasses;
  if (is(operation, ids.checkIn) || is(operation, ids.approve)) {
    // These objects join only the operation's file lists, by which their files are later traced to
    // an object. They get no entry in the post-treatment.
    for (long row = 0, count = objects.GetRecordCount(); row < count; ++row) {
      const long state = NumberOf(objects, "STATE", row, -1);
      if (TextOf(objects, "FILE_NAME", row).IsEmpty() ||
          NumberOf(objects, "OPERATION_ID", row, -1) != kRecheckOperation ||
          (state != KORPdmState::CheckedIn && state != KORPdmState::Released))
        continue;
      operationPaths.Append(Joined(TextOf(objects, "DIRECTORY", row), TextOf(objects, "CAD_REF_FILE_NAME", row)));
      operationObjects.Append(static_cast<int>(NumberOf(objects, "OBJECT_ID", row, 0)));
      operationClasses.Append(static_cast<int>(NumberOf(objects, "CLASS_ID", row, 0)));
    }
  }

  KORVtiPostProcessManager::Flags& pending = KORVtiPostProcessManager::Pending();
  const bool rollBackAttributes = KORVtiEnvVariableServices::RollBackSaveAttributesDuringCI();
  PostTreatment post;
  std::vector<Replacement> replacements;
  KORVtiDocumentList checkedOutDocuments;
  bool checkInOrReleaseTreated = false;
  bool firstFile = true;
  long k = 0;
  {
    KORVtiPerfoInstance loop(kCategory, "LOOPTOTAL");
    const long objectCount = vtObjects.IsBound() ? vtObjects.GetCount() : 0;
    const ObjectRows objectRows(objects);
    for (long row = 0, count = tasks.GetRecordCount(); row < count; ++row) {
      if (TextOf(tasks, "FILE_NAME", row).IsEmpty()) continue;
      ++k;
      // The collection is indexed by tasks that name a file, not by row. With a file in rows 0 and
      // 2 only, row 2 has k = 2 and takes item 1. k is raised before any later skip so that the
      // two stay in step.
      IVtObject object = k <= objectCount ? vtObjects.GetItem(k - 1) : IVtObject();
      IVtRecord data = object.IsBound() ? object.GetData() : IVtRecord();
      KORUnicodeString cadRefName = data.IsBound() ? data.GetValueAsString("CAD_REF_FILE_NAME") : KORUnicodeString();
      // The object's own data is preferred; the task's column fills in when the object is not
      // bound or its value is empty.
      if (cadRefName.IsEmpty()) cadRefName = TextOf(tasks, "CAD_REF_FILE_NAME", row);
      KORUnicodeString component = data.IsBound() ? data.GetValueAsString("RQX_COMPONENT_NAME") : KORUnicodeString();
      if (component.IsEmpty()) component = TextOf(tasks, "RQX_COMPONENT_NAME", row);
      const long taskOperation = NumberOf(tasks, "OPERATION_ID", row, -1);
      const bool copy = is(taskOperation, ids.copyFile);

      // Asked for the first named file only. A 0 from the check ends the analysis with E_FAIL and
      // the guard gives everything back; otherwise the check is suppressed for what follows.
      if (firstFile) {
        firstFile = false;
        if (copy || KORVtiCheckOutForEdit::GetOpenForEdit() || CalledFromFileOperation(session)) {
          if (object.IsBound() && KORVtiCheckKORVAEnvironmentOnOpenOfObject(object) == 0) {
            KORVtiSuppressEnvironmentCheckOnOpen(0);
            return E_FAIL;
          }
          KORVtiVtEventSuppressEnvironmentCheck();
        }
      }
      // An unreadable status counts as 0, so such a copy is skipped. While a check out is being
      // undone the copies stay in, because their documents are put aside further down.
      if (copy && NumberOf(tasks, "NM_FILE_OPER_STATUS", row, 0) == 0 && !undoCheckOut) continue;

      KORVtiVtEventsServices::FileAttributes attributes;
      {
        KORVtiPerfoInstance probe(kCategory, "VtCADEventsTranslate | 2_GetOperationsAttributes");
        if (FAILED(KORVtiVtEventsServices::GetOperationsAttributes(tasks, row, attributes))) continue;
      }
      KORVtiPerfoInstance probe(kCategory, "VtCADEventsTranslate | 3_BuildListForPostTreatment");
      IVtRecord taskRecord = tasks.GetRecord(row);
      // The last step that can skip a task. It comes before the lists are filled, so a record that
      // could not be copied leaves no entry behind, and m is this task's row in the mapping list.
      if (!taskRecord.IsBound() || mapping.CopyVtRecord(taskRecord, 0) != 0) continue;
      const long m = mapping.GetRecordCount() - 1;
      const long objectId = NumberOf(tasks, "OBJECT_ID", row, 0);
      const long classId = NumberOf(tasks, "CLASS_ID", row, 0);
      const long objectRow = objectRows.RowOf(objectId, classId, row);
      const KORUnicodeString folder = attributes.folderFromObjects ? TextOf(objects, attributes.folderColumn, objectRow)
                                                                   : TextOf(tasks, attributes.folderColumn, row);
      const KORUnicodeString path = Joined(folder, cadRefName);
      // The attributes may place the file in another folder than the one it lies in now, so both
      // paths are kept for finding the session's document.
      const KORUnicodeString localPath = Joined(TextOf(tasks, "CAD_REF_DIRECTORY", row), cadRefName);
      KORIDBItemInt_var sessionItem = SessionItemOf(path, localPath, objectId, classId, component);
      post.paths.push_back(path.ToUTF8());
      post.components.push_back(component.ToUTF8());
      post.store.push_back(attributes.storeAndUnload);
      post.reload.push_back(attributes.reload);
      post.mapping.push_back(attributes.mapping);
      post.reset.push_back(attributes.reset);

      Replacement replacement;
      const bool release = is(taskOperation, ids.approve);
      if (release || is(taskOperation, ids.checkIn)) {
        checkInOrReleaseTreated = true;
        // With the roll-back option on, the new state is not written into the mapping record at
        // this point.
        if (!rollBackAttributes)
          (void)mapping.SetValueAsSmallInt("STATE", m, release ? KORPdmState::Released : KORPdmState::CheckedIn);
        pending.reroute = pending.commandHeaders = pending.masks = pending.emptyUndo = true;
        // The recorded path is what UpdateMapping walks after the operation, and the flag raised
        // with it is what makes that step run.
        if (NumberOf(tasks, "RQX_KEEP_CHECKEDOUT", row, 0) == 1) {
          KORVtiOperationAndOptionsManager::filesToUpdateMapping().Append(path);
          pending.windowNames = pending.keepCheckedOutMapping = true;
        }
        replacement.keepLocalCopy = NumberOf(tasks, "RQX_KEEP_LOCAL_COPY", row, 0) == 1;
        if (replacement.keepLocalCopy) pending.windowNames = true;
        long fileObject = objectId;
        long fileClass = classId;
        const long mode = NumberOf(tasks, "CHECKININ_MODE", row, 0);
        KORIDBItemInt_var item;
        // With the roll-back option on, a check in with mode 0 leaves the item null, so its
        // attributes are not saved. A release in that case gets its item further down.
        if ((!release && (mode == 2 || mode == 3)) || !rollBackAttributes) {
          KORVtiPerfoInstance find(kCategory, "VtCADEventsTranslate | 3_BuildListForPostTreatment | 3.1_GetDBItemFromNameAndUUID");
          item = sessionItem;
          long revisionObject = 0;
          short revisionClass = 0;
          // In mode 2 the file belongs to the object of the given revision. If that look-up fails,
          // the task's own ids stay in place.
          if (mode == 2 && SUCCEEDED(GetObjectIDforGivenRevision(objectId, static_cast<short>(classId),
                                                                 TextOf(tasks, "REVISION", row), revisionObject,
                                                                 revisionClass))) {
            fileObject = revisionObject;
            fileClass = revisionClass;
          }
        }
        operationPaths.Append(path);
        operationObjects.Append(static_cast<int>(fileObject));
        operationClasses.Append(static_cast<int>(fileClass));
        if (release) {
          if (!item && rollBackAttributes) item = sessionItem;
          // -2 stands for no readable state, so that neither branch below is taken for an item
          // that is missing or unknown to the PDM.
          int state = -2;
          {
            KORVtiPerfoInstance read(kCategory, "VtCADEventsTranslate | 3_BuildListForPostTreatment | 3.2_GetState");
            KORIDBItemInPDM_var inPdm(item.get());
            if (!inPdm || FAILED(inPdm->GetState(state))) state = -2;
          }
          // The approver and the date are taken from the object record, and only when it has the
          // column; they overwrite what the task record brought along.
          for (const char* column : {"RQX_APPROVED_BY", "APPROVAL_DATE"})
            if (objects.GetHeaderIndex(column) >= 0)
              (void)mapping.SetValue(column, m, objects.GetValue(column, objectRow));
          // An object still checked in has its file in the vault, so the re-saved file must go
          // back there. One that is checked out is only saved, through the separate document list.
          if (state == KORPdmState::CheckedIn) {
            replacement.vaultName = TextOf(objects, "FILE_NAME", objectRow);
            replacement.vaultFolder = TextOf(objects, "DIRECTORY", objectRow);
            replacement.vaultId = NumberOf(objects, "VAULT_OBJECT_ID", objectRow, 0);
            replacement.replace = 1;
          } else if (state == KORPdmState::CheckedOut) {
            if (KORDocumentRef document = LoadedDocument(item)) checkedOutDocuments.push_back(document);
          }
        }
        replacement.item = item;
      } else if (is(taskOperation, ids.checkOut) || is(taskOperation, ids.newRelease)) {
        KORVtiOperationAndOptionsManager::SetMapTodoAfterCORelease(1);
        pending.reroute = pending.commandHeaders = pending.masks = pending.emptyUndo = true;
        pending.windowNames = pending.mapping = true;
        // The user's changes in session outlive the check out: the document is not put aside and reloaded from
        // the vault's file (the one it was loaded from), only made writable once the PDM has checked it out.
        if (KORDocumentRef document = LoadedDocument(sessionItem); document && document->IsDirty()) {
          // The last entry is this task's, pushed just above. The kept document is made writable
          // by MakeWritableWhereCheckedOut after the operation.
          post.store.back() = KORVtiStoreValue::Keep;
          pending.keptInSession.push_back(document);
        }
      }
      // Added for other operations too, with its defaults, so that index i still points to the
      // same task as in the lists.
      replacements.push_back(std::move(replacement));
    }
  }

  if (!post.paths.empty()) {
    {
      KORVtiPerfoInstance probe(kCategory, "VtCADEventsTranslate | 4_Store");
      KORListValKORUnicodeString names, uuids;
      KORRawCollint kinds, flags;
      for (std::size_t i = 0; i < post.paths.size(); ++i) {
        names.Append(KORUnicodeString::FromUTF8(post.paths[i]));
        uuids.Append(KORUnicodeString::FromUTF8(post.components[i]));
        kinds.Append(post.mapping[i]);
        flags.Append(replacements[i].replace);
      }
      (void)KORVtiMappingDocManager::SetRecordedObjects(names, uuids, kinds, mapping, flags);
      // For a check out the mapping waits for the post-process. For a check in or release it is
      // done right below and the flag is taken back.
      pending.mapping = true;
    }
    if (checkInOrReleaseTreated) {
      KORVtiDocumentList toSave;
      std::vector<std::string> modified;
      // Has to come before the mapping, which could not write into documents and files that are
      // still read-only.
      CollectAttributeSaves(replacements, toSave, modified);
      int mapped = 0;
      (void)KORVtiMappingDocManager::MapRecordedDocuments(mapped);
      pending.mapping = false;
      // The mapping marks what it changed as modified, or as mapping-dirty where the host's own modified mark
      // is kept for the user's changes.
      auto changed = [](const KORDocumentRef& document) {
        return document && (document->IsDirty() || KORVtiIsMappingDirty(document));
      };
      // Any of the three signs is enough to save: the mapping's own count, a changed document to
      // be saved, or a changed checked-out one.
      if (mapped || std::any_of(toSave.begin(), toSave.end(), changed) ||
          std::any_of(checkedOutDocuments.begin(), checkedOutDocuments.end(), changed)) {
        if (!toSave.empty() && FAILED(KORVtiSaveDocAndPointingDocs::SaveAttributes(toSave, 0)))
          GetTraceZELError().Write(4, " BeforeRun: the attributes of the release could not all be saved");
        KORVtiUIModeGuard silent(0);
        // The newer way saves the attributes of the checked-out documents only; the old one runs
        // the general save instead.
        if (!UseOldSaveModeDuringReleaseFromCO()) {
          if (!checkedOutDocuments.empty()) (void)KORVtiSaveDocAndPointingDocs::SaveAttributes(checkedOutDocuments, 1);
        } else {
          (void)KORVtiSaveDocAndPointingDocs::Save();
        }
      }
      // Comes after the saves, so that the files going to the vault carry the new attributes, and
      // before the documents are put aside, since it skips items that are not loaded.
      MoveBackToVault(replacements);
      (void)KORVtiSaveDocAndPointingDocs::SetOperationFiles(operationPaths, operationObjects, operationClasses);
      WarnModified(modified);
      (void)KORVtiUnloadReloadManager::StoreAllDocsOfContext();
    }
    {
      KORVtiPerfoInstance probe(kCategory, "VtCADEventsTranslate | 5_ResestDBIteminPDMs");
      // Takes the unmerged lists: the reset value belongs to the task, and the merge below does
      // not carry it along.
      KORVtiVtEventsServices::ResetDBItemInPDMs(post.paths, post.reset, post.components);
    }
    std::vector<std::string> paths, components;
    std::vector<int> store, reload;
    MergeByPath(post, paths, components, store, reload);
    if (undoCheckOut) {
      pending.reroute = pending.commandHeaders = pending.masks = pending.emptyUndo = true;
      // Overrides the values chosen per task, Keep included, so documents with changes are put
      // aside too when their check out is undone.
      std::fill(store.begin(), store.end(), KORVtiStoreValue::PutAside);
    }
    KORVtiPerfoInstance probe(kCategory, "VtCADEventsTranslate | 6_StoreAndUnload");
    KORVtiUnloadReloadManager::SetDocEnv(0);
    // A failure is traced but does not stop the operation; the function still answers S_OK.
    if (FAILED(KORVtiUnloadReloadManager::StoreAndUnload(paths, components, store, reload)))
      GetTraceZELError().Write(4, " BeforeRun: the documents of the operation could not be put aside");
  }
  // From here on the undo lock and the documents put aside stay as they are, for the end of the
  // operation to deal with.
  giveBack.Done();
  return S_OK;
}
