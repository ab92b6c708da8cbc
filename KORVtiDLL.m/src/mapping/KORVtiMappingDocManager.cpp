// Mapping of PDM attributes into the documents a PDM operation touched, and drawings' revision blocks.
#include "mapping/KORVtiMappingDocManager.h"

#include "KORSession.h"

#include <optional>

#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORPath.h"
#include "KORVtiDocServices.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "mapping/KORVtiMappingMngr.h"
#include "KORDocumentServices.h"
#include "KORVtiItemManager.h"
#include "KORVtiUnloadServices.h"
#include "mapping/KORVtiAttributeLoading.h"
#include "mapping/KORVtiTitleBlock.h"
#include "mapping/KORVtiMappingHooks.h"
#include "session/VTCOMUtil.h"

KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingDocManager::_RecordedNames;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingDocManager::_RecordedUUIDs;
KORVtiStatic<KORRawCollint> KORVtiMappingDocManager::_RecordedKinds;
KORVtiStatic<KORRawCollint> KORVtiMappingDocManager::_RecordedFlags;
KORVtiStatic<IVtRecordList> KORVtiMappingDocManager::_RecordedRecordList;

namespace {

int mappingPending = 0;

// Whether the operation of the recorded record list's first row changes which revisions a drawing's revision
// block lists (a release, a new release). Compared by the PDM's names: the PDM numbers its operations itself.
bool WritesRevisionBlock(long operation) {
  return operation >= 0 && (operation == S_GetOperIdByName("APPROVE") || operation == S_GetOperIdByName("NEWRELEASE"));
}
constexpr long ReleasedState = KORPdmState::Released;
constexpr const char* DescriptorType = "KORxPDMInternalDescriptor";
constexpr const char* SheetItemType = "KORDrawing_Sheet";

// The text of the revision's latest note of the revision kind, the note its release was given; none when it
// has no such note.
std::optional<KORUnicodeString> RevisionNote(const IVtObject& revision) {
  const IVtNotes notes = revision.GetNotes();
  for (long i = notes ? notes.GetCount() : 0; i-- > 0;) {
    const IVtNote note = notes.GetItem(i);
    if (note && note.GetKind() == KORPdmNoteKind::Revision) return note.GetText();
  }
  return std::nullopt;
}

// Whether the item stands for a document that is only described, not loaded.
bool IsDescriptor(const KORIDBItemInt_var& item) {
  for (const KORBaseUnknown* object = item ? item->GetImpl() : nullptr; object; object = object->GetExtendedObject())
    if (object->GetLateType() == DescriptorType) return true;
  return false;
}

KORDocumentRef DocumentOf(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  if (item) item->GetDocument(document);
  return document;
}

// The item of a recorded object: its document's in session, else the descriptor that stands for its file.
KORIDBItemInt_var RecordedItem(const KORVtiSessionDocumentsByUUID& session, const KORUnicodeString& path,
                               const KORUnicodeString& uuid) {
  if (KORIDBItemInt_var item = session.Find(path, uuid); item) return item;
  KORIDBItemInt_var descriptor;
  if (FAILED(KORVtiItemManager::GetFileDescriptor(path, descriptor, 1))) return nullptr;
  return descriptor;
}

KORUnicodeString FileNameOf(const KORUnicodeString& path) {
  KORUnicodeString folder, name;
  KORSplitPath(path, folder, name);
  return name;
}

// The probe label of one document's load or unload, when measuring.
std::string ProbeLabel(const KORUnicodeString& path, const char* step) {
  if (!KORVtiPerfoManager::IsStarted()) return std::string();
  return "Map|" + FileNameOf(path).ToUTF8() + "|" + step;
}

// A document not in session, opened for the time of its mapping; null when it cannot be opened.
KORDocumentRef OpenForMapping(const KORUnicodeString& path) {
  KORStartOpen();
  KORVtiPerfoInstance total("KORVtiMappingDocManager", "Map|_Load_Total");
  KORVtiPerfoInstance one("KORVtiMappingDocManager", ProbeLabel(path, "Load").c_str());
  KORDocumentRef document;
  if (FAILED(KORDocumentServices::Open(path.ToUTF8(), document)) || !document) {
    KOREndOpen();
    return nullptr;
  }
  KORLockDocument(document);
  return document;
}

void CloseAfterMapping(const KORDocumentRef& document) {
  (void)KORUnLockDocument(document);
  KORUnicodeString path;
  (void)KORVtjGetPhysicalPath(document, path);
  {
    KORVtiPerfoInstance total("KORVtiMappingDocManager", "Map|_Unload_Total");
    KORVtiPerfoInstance one("KORVtiMappingDocManager", ProbeLabel(path, "Unload").c_str());
    (void)KORVtiUnload(document, 0);
  }
  KOREndOpen();
}

}  // namespace

int KORVtiIsDocumentMappingDirty(const KORDocument* document) {
  if (!document) return 0;
  return KORVtiIsMappingDirty(const_cast<KORDocument*>(document)->shared_from_this()) ? 1 : 0;
}

int KORVtiMappingDocManager::IsPending() { return mappingPending; }

HRESULT KORVtiMappingDocManager::SetRecordedObjects(const KORListValKORUnicodeString& names,
                                                    const KORListValKORUnicodeString& uuids, const KORRawCollint& kinds,
                                                    const IVtRecordList& records, const KORRawCollint& flags) {
  // A recording not mapped yet is mapped now rather than replaced unseen.
  if (mappingPending) {
    int dirty = 0;
    (void)MapRecordedDocuments(dirty);
  }
  ClearRecordedObjects();
  const long count = records.GetRecordCount();
  if (names.Size() != count || uuids.Size() != count || kinds.Size() != count || flags.Size() != count)
    return E_FAIL;
  *_RecordedRecordList = records;
  _RecordedNames->AppendList(names);
  _RecordedUUIDs->AppendList(uuids);
  _RecordedKinds->AppendList(kinds);
  _RecordedFlags->AppendList(flags);
  mappingPending = 1;
  return S_OK;
}

void KORVtiMappingDocManager::ClearRecordedObjects() {
  _RecordedNames->RemoveAll();
  _RecordedUUIDs->RemoveAll();
  _RecordedKinds->RemoveAll();
  _RecordedFlags->RemoveAll();
  _RecordedRecordList->Release();
}

HRESULT KORVtiMappingDocManager::MapRecordedDocuments(int& mappingDirty) {
  mappingDirty = 0;
  if (!mappingPending) return S_OK;
  mappingPending = 0;
  KORVtiPerfoInstance probe("KORVtiMappingDocManager", "Map");
  const IVtRecordList records = *_RecordedRecordList;
  KORListValKORUnicodeString notMapped;
  // Documents whose revision attributes are read from their object after the operation, loaded or not.
  KORListValKORUnicodeString toLoadPaths, toLoadUUIDs, toLoadClasses, describedPaths;
  // Each recorded document is looked up once: the session's documents are indexed once for all of them.
  KORVtiSessionDocumentsByUUID inSession;
  for (int k = 1; k <= _RecordedNames->Size(); ++k) {
    const int kind = (*_RecordedKinds)[k];
    if (kind == KORVtiRecordedKind::Nothing) continue;
    const KORUnicodeString& path = (*_RecordedNames)[k];
    const long row = k - 1;
    KORIDBItemInt_var item = RecordedItem(inSession, path, (*_RecordedUUIDs)[k]);
    KORIDBItem_var dbItem(item.get());
    try {
      if (!dbItem) {
        long classId = 0;
        KORUnicodeString className;
        if (kind == KORVtiRecordedKind::MapFromRecord && records.GetValueAsInteger("CLASS_ID", row, classId) == 0 &&
            classId > 0 && S_GetClassNameFromClassID(short(classId), className) == 0 && !className.IsEmpty() &&
            KORVtiMappingMngr::HasVANTOREL2KORVARevisionMapping(className))
          notMapped.Append(path);
        continue;
      }
      KORUnicodeString className;
      const bool classFound = S_GetClassNameFromDBItem(item, className) == 0;
      switch (kind) {
        case KORVtiRecordedKind::MapFromObject:
          if (!classFound || !KORVtiMappingMngr::HasVANTOREL2KORVARevisionMapping(className)) break;
          toLoadPaths.Append(path);
          toLoadUUIDs.Append((*_RecordedUUIDs)[k]);
          toLoadClasses.Append(className);
          if (IsDescriptor(item)) describedPaths.Append(path);
          break;
        case KORVtiRecordedKind::MapFromRecord: {
          KORIDBItemInPDM_var inPdm(item.get());
          int state = -2;
          if (inPdm) inPdm->GetState(state);
          if (state != KORPdmState::New && state != KORPdmState::CheckedOut && (*_RecordedFlags)[k] != 1) break;
          IVtRecord record = records.GetRecord(row);
          if (!IsDescriptor(item)) {
            if (classFound) (void)KORVtiMappingMngr::VANTOREL2KORVA_Rev(item, className, record);
            KORDocumentRef document = DocumentOf(item);
            if (!mappingDirty) mappingDirty = KORVtiIsDocumentMappingDirty(document.get());
            KORString itemType;
            item->GetItemType(itemType);
            long operation = 0;
            if (document && document->GetType() == "KORDrawing" && records.GetRecordCount() > 0 &&
                itemType != KORString(SheetItemType) && records.GetValueAsInteger("OPERATION_ID", 0, operation) == 0 &&
                WritesRevisionBlock(operation)) {
              (void)MapRevisionBlock(dbItem, document);
              if (!mappingDirty) mappingDirty = KORVtiIsDocumentMappingDirty(document.get());
            }
          } else if (classFound && KORVtiMappingMngr::HasVANTOREL2KORVARevisionMapping(className)) {
            KORUnicodeString revision, recorded;
            if (inPdm) inPdm->GetRevision(revision);
            (void)records.GetValueAsString("REVISION", row, recorded);
            if (revision != recorded) notMapped.Append(path);
          }
          break;
        }
        case KORVtiRecordedKind::ReloadTitleBlock:
          // A document only described has no title block in session to reload.
          if (!IsDescriptor(item)) (void)VantorelLoadTitleBlock(item);
          break;
        default:
          break;
      }
    } catch (const KORAutomationError&) {
      // One object the PDM cannot answer for does not stop the mapping of the others; it is reported.
      notMapped.Append(path);
    }
  }
  // Documents only described are opened for their mapping and their mapped attributes saved to disk;
  // loaded ones are mapped in session and saved with it.
  std::vector<KORDocumentRef> toSave;
  std::vector<KORDocumentRef> opened;
  for (int k = 1; k <= toLoadPaths.Size(); ++k) {
    const KORUnicodeString& path = toLoadPaths[k];
    KORIDBItemInt_var item = RecordedItem(inSession, path, toLoadUUIDs[k]);
    // A document the session holds at that path under another identity than the one recorded (opened since,
    // say) is mapped where it is: opening it "for the mapping" would find it and then close it under the user.
    if (IsDescriptor(item))
      if (KORSession* session = KORSession::GetPtrSession())
        if (KORDocumentRef held = session->FindDocumentByPath(path.ToUTF8()))
          item = KORIDBItemInt_var(held->GetObject());
    if (!KORIDBItem_var(item.get())) continue;
    try {
      if (IsDescriptor(item)) {
        KORDocumentRef document = OpenForMapping(path);
        if (!document) continue;
        opened.push_back(document);
        inSession.Add(document);
        if (KORIDBItemInt_var loaded(document->GetObject()); loaded && KORIDBItem_var(loaded.get())) {
          (void)KORVtiMappingMngr::VANTOREL2KORVA_Rev(loaded, toLoadClasses[k]);
          toSave.push_back(document);
        }
        continue;
      }
      (void)KORVtiMappingMngr::VANTOREL2KORVA_Rev(item, toLoadClasses[k]);
      KORDocumentRef document = DocumentOf(item);
      if (describedPaths.Locate(path)) {
        if (document) toSave.push_back(document);
      } else if (!mappingDirty) {
        mappingDirty = KORVtiIsDocumentMappingDirty(document.get());
      }
    } catch (const KORAutomationError&) {
      notMapped.Append(path);
    }
  }
  if (!toSave.empty() && SUCCEEDED(KORVtiSaveMappedAttributes(toSave, 0))) {
    for (const KORDocumentRef& document : toSave) {
      KORIDBItemInt_var item(document->GetObject());
      S_SetDirtyFlagFromFileTime(item);
      S_UpdateCADTimeStamp(item);
    }
  }
  for (const KORDocumentRef& document : opened) CloseAfterMapping(document);
  if (!notMapped.IsEmpty()) {
    KORUnicodeString text;
    for (int i = 1; i <= notMapped.Size(); ++i) {
      KORUnicodeString folder, name;
      KORSplitPath(notMapped[i], folder, name);
      text += KORUnicodeString("\n") + name;
    }
    AddErrorToReport("MappingFailedDueToCacheMode", "KORVantorelIntegration", text);
  }
  ClearRecordedObjects();
  return S_OK;
}

HRESULT KORVtiMapAfterLifeCycleOperation(const KORIDBItemInt_var& item, const KORUnicodeString& pdmOperation) {
  KORVtiPerfoInstance probe("KORVtiMappingDocManager", "MapAfterLifeCycleOperation");
  KORIDBItemInPDM_var inPdm(item.get());
  if (!item || !inPdm) return E_FAIL;
  KORDocumentRef document = DocumentOf(item);
  if (!document) return S_OK;
  try {
    // The operation may have moved the document to another object (a new release) and changed its state.
    inPdm->ResetClassIDObjectIDRevisionStg();
    inPdm->ResetState();
    int16_t classId = 0;
    int32_t objectId = 0;
    if (FAILED(inPdm->GetClassID(classId)) || FAILED(inPdm->GetObjectID(objectId))) return E_FAIL;
    IVtRecordList records;
    if (AttachVtRecordList(records) != 0) return E_FAIL;
    IVtRecord record = S_GetObjectAttributes(records, objectId, classId);
    if (!record) return E_FAIL;
    records.CopyVtRecord(record, 0);
    RecListAddHeader(records, "CLASS_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(records, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    if (records.SetValueAsSmallInt("CLASS_ID", 0, classId) != 0 ||
        records.SetValueAsSmallInt("OPERATION_ID", 0, S_GetOperIdByName(pdmOperation)) != 0)
      return E_FAIL;
    KORUnicodeString uuid;
    item->GetUUID(uuid);
    KORListValKORUnicodeString names, uuids;
    names.Append(KORUnicodeString::FromUTF8(document->GetPhysicalPath()));
    uuids.Append(uuid);
    KORRawCollint kinds, flags;
    kinds.Append(KORVtiRecordedKind::MapFromRecord);
    flags.Append(1);  // whatever state the operation left the document in
    if (FAILED(KORVtiMappingDocManager::SetRecordedObjects(names, uuids, kinds, records, flags))) return E_FAIL;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  int mappingDirty = 0;
  return KORVtiMappingDocManager::MapRecordedDocuments(mappingDirty);
}

HRESULT KORVtiMappingDocManager::MapRevisionBlock(const KORIDBItem_var& item, const KORDocumentRef& drawing) {
  if (!item || !drawing) return E_FAIL;
  const KORVtiMngdMappingClass* mapping = KORVtiMappingMngr::GetInfosForMGT("Revision Block");
  if (!mapping || mapping->_count == 0) return E_FAIL;
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return 1;
  KORIDBItemInPDM_var inPdm(item.get());
  int16_t classId = 0;
  int32_t objectId = 0;
  // The block belongs to this item's object: without both identifiers there is no object to read it from.
  if (!inPdm || FAILED(inPdm->GetClassID(classId)) || FAILED(inPdm->GetObjectID(objectId))) return E_FAIL;
  IVtObject object;
  if (AttachVtObject(object, classId) != 0) return E_FAIL;
  object.SetObjectId(objectId);
  object.AddAllAttributes();
  if (object.Retrieve() != 0) return E_FAIL;
  IVtClass vtClass = object.GetVtClass();
  if (!vtClass || !vtClass.GetAttributes()) return 1;
  IVtObjects revisions = object.RetrieveAllRevisions();
  list.CopyVtRecord(object.GetData(), 0);
  // What the operation recorded of the drawing's object overlays the current row: its columns replace the
  // object's, and the object's other columns keep their values. The operation may have recorded other
  // objects beside it (a drawing's sheet object shares its file): only the drawing's own row, and none when
  // the operation recorded none of the drawing.
  const IVtRecordList recorded = *_RecordedRecordList;
  for (long r = 0, n = recorded ? recorded.GetRecordCount() : 0; r < n; ++r) {
    long recordedObject = 0, recordedClass = 0;
    if (recorded.GetValueAsInteger("OBJECT_ID", r, recordedObject) != 0 || recordedObject != objectId ||
        recorded.GetValueAsInteger("CLASS_ID", r, recordedClass) != 0 || recordedClass != classId)
      continue;
    for (long c = 0, columns = recorded.GetHeaderCount(); c < columns; ++c) {
      const KORUnicodeString name = recorded.GetHeaderName(c);
      if (list.GetHeaderIndex(name) < 0) RecListAddHeader(list, name, recorded.GetHeaderSize(c), recorded.GetHeaderType(c));
      list.SetValue(name, 0, recorded.GetValue(name, r));
    }
    break;
  }
  int row = 0;
  (void)KORVtiMappingMngr::VANTOREL2KORVA_RevisionBlock(item, list, mapping, row);
  KORUnicodeString current;
  (void)list.GetValueAsString("REVISION", 0, current);
  list.Clear();
  row = 1;
  for (long i = 0, n = revisions ? revisions.GetCount() : 0; i < n; ++i) {
    IVtObject revision = revisions.GetItem(i);
    if (!revision) continue;
    revision.AddAllAttributes();
    if (revision.Retrieve() != 0) continue;
    IVtRecord data = revision.GetData();
    if (!data || data.GetValueAsInteger("STATE") != ReleasedState || data.GetValueAsString("REVISION") == current)
      continue;
    list.CopyVtRecord(data, 0);
    if (const std::optional<KORUnicodeString> note = RevisionNote(revision)) {
      RecListAddHeader(list, "DSC_NOTE", KORVtiColumn::TextSize, KORVtiColumn::TextType);
      list.SetValueAsString("DSC_NOTE", 0, *note);
    }
    RecListPrintForDebug(list, "RevList");
    (void)KORVtiMappingMngr::VANTOREL2KORVA_RevisionBlock(item, list, mapping, row);
    list.Clear();
    ++row;
  }
  list.Clear();
  return S_OK;
}
