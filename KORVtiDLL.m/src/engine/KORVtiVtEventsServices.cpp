// The operation identifiers of the PDM's life-cycle events and the attributes of each file of an operation.
#include "engine/KORVtiVtEventsServices.h"

#include "KORIDBItemInPDM.h"
#include "KORVtiItemManager.h"
#include "KORVtiItemServices.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPerfoManager.h"
#include "engine/KORVtiPostProcessManager.h"
#include "session/VTCOMUtil.h"

namespace {

// Turns the rows of a PDM task list into instructions for the session's files, and clears the PDM
// state cached on items once those instructions call for it. The operation identifiers sit in one
// shared table, which must be filled before a row's OPERATION_ID can be matched against it;
// GetOperationsAttributes does that itself. The reset number it puts in a row's attributes is the
// code that ResetDBItemInPDMs takes per path and Reset finally interprets. Reading a row can also
// set shared state, the pending reroute flag and the keep-checked-out option, so it is more than a
// query.
constexpr const char* kCategory = "KORVtiVtEventsServices";

struct Table {
  KORVtiVtEventsServices::OperationIds ids;
  bool filled = false;
};
Table& TheTable() {
  static Table table;
  return table;
}

// A column that cannot be read gives 0, so callers cannot tell a missing value from a stored zero.
long Value(const IVtRecordList& tasks, const char* column, long row) {
  long value = 0;
  return tasks.GetValueAsInteger(column, row, value) == 0 ? value : 0;
}

// What the reset value asks of one item.
void Reset(KORIDBItemInPDM* inPdm, int reset) {
  // GetOperationsAttributes gives 1, 3 or 4, or leaves its default. Code 1 is the widest and alone
  // resets the dirty flag; 4 is 3 plus the database links. An unlisted code changes nothing.
  switch (reset) {
    case 1:
      inPdm->ResetClassIDObjectIDRevisionStg();
      inPdm->ResetState();
      inPdm->ResetDirtyFlagValue();
      inPdm->ResetDBLinks();
      break;
    case 2:
      inPdm->ResetState();
      break;
    case 3:
      inPdm->ResetState();
      inPdm->ResetClassIDObjectIDRevisionStg();
      break;
    case 4:
      inPdm->ResetState();
      inPdm->ResetClassIDObjectIDRevisionStg();
      inPdm->ResetDBLinks();
      break;
    default:
      break;
  }
}

// The descriptor registered for the item's path can be a separate object with its own PDM state,
// so both are reset; the comparison with the item avoids doing the same object twice.
void ResetWithFileDescriptor(const KORIDBItemInt_var& item, int reset) {
  if (KORIDBItemInPDM_var inPdm(item.get()); inPdm) Reset(inPdm.get(), reset);
  KORUnicodeString path;
  KORIDBItemInt_var descriptor;
  if (item && SUCCEEDED(item->GetFilePath(path)) && !path.IsEmpty() &&
      SUCCEEDED(KORVtiItemManager::GetFileDescriptor(path, descriptor, 0)) && descriptor && descriptor != item)
    if (KORIDBItemInPDM_var inPdm(descriptor.get()); inPdm) Reset(inPdm.get(), reset);
}

}  // namespace

void KORVtiVtEventsServices::BuildOperationIDList() {
  KORVtiPerfoInstance probe(kCategory, "BuildOperationIDList");
  Table& table = TheTable();
  if (table.filled) return;
  OperationIds& ids = table.ids;
  ids.copyFile = S_GetOperIdByName("CopyFile");
  ids.undoCheckOut = S_GetOperIdByName("UndoCheckOut");
  ids.noOperation = S_GetOperIdByName("NoOperation");
  ids.edit = S_GetOperIdByName("EDIT");
  ids.view = S_GetOperIdByName("VIEW");
  ids.checkIn = S_GetOperIdByName("CHECKIN");
  ids.approve = S_GetOperIdByName("APPROVE");
  ids.checkOut = S_GetOperIdByName("CHECKOUT");
  ids.newRelease = S_GetOperIdByName("NEWRELEASE");
  // One not found (no connection yet) is looked up again rather than kept as -1 for the process.
  table.filled = ids.copyFile != -1 && ids.undoCheckOut != -1 && ids.noOperation != -1 && ids.edit != -1 &&
                 ids.view != -1 && ids.checkIn != -1 && ids.approve != -1 && ids.checkOut != -1 && ids.newRelease != -1;
}

const KORVtiVtEventsServices::OperationIds& KORVtiVtEventsServices::GetOperationIDs() { return TheTable().ids; }

// The table is overwritten in place, so a reference obtained earlier from GetOperationIDs stays
// valid but shows default identifiers until the next BuildOperationIDList.
void KORVtiVtEventsServices::ResetOperationIDList() { TheTable() = Table(); }

HRESULT KORVtiVtEventsServices::GetOperationsAttributes(const IVtRecordList& tasks, long row,
                                                        FileAttributes& attributes) {
  KORVtiPerfoInstance probe(kCategory, "GetOperationsAttributes");
  BuildOperationIDList();
  const OperationIds& ids = GetOperationIDs();
  // Cleared before any check, so the caller has defaults rather than a previous row's values even
  // on E_FAIL.
  attributes = FileAttributes();
  long operation = 0;
  // An OPERATION_ID of -1 is refused here because it would otherwise equal any identifier whose
  // look-up failed.
  if (!tasks.IsBound() || tasks.GetValueAsInteger("OPERATION_ID", row, operation) != 0 || operation == -1)
    return E_FAIL;
  const long status = Value(tasks, "NM_FILE_OPER_STATUS", row);
  const bool replaced = status == 2 || status == 3;
  auto set = [&attributes](int store, int reload, int mapping, int reset) {
    attributes.storeAndUnload = store;
    attributes.reload = reload;
    attributes.mapping = mapping;
    attributes.reset = reset;
  };
  // The flag belongs to the whole pending post-process, not to this row: one row that needs it is
  // enough.
  auto reroute = [] { KORVtiPostProcessManager::Pending().reroute = true; };
  if (operation == ids.copyFile) {
    // The spelling is the PDM's own.
    const long overwrite = Value(tasks, "FIlE_OVERWRITE", row);
    // With status 3, an overwrite value of 7 leaves the defaults and still returns S_OK, while 0,
    // also the result of an unreadable column, takes the branch.
    if (status == 2 || (status == 3 && overwrite != 2 && overwrite != 7)) {
      set(1, 0, 0, 1);
      reroute();
    }
  } else if (operation == ids.undoCheckOut) {
    set(1, 0, 0, 1);
  } else if (operation == ids.noOperation) {
    attributes.folderColumn = "CAD_REF_DIRECTORY";
  } else if (operation == ids.edit || operation == ids.checkOut || operation == ids.newRelease) {
    set(replaced ? 1 : 0, 2, 1, 4);
    if (replaced) reroute();
  } else if (operation == ids.view) {
    if (replaced) {
      set(1, 0, 0, 1);
      reroute();
    }
  } else if (operation == ids.checkIn || operation == ids.approve) {
    attributes.folderFromObjects = true;
    // An unreadable RQX_KEEP_CHECKEDOUT counts as not kept. Then a nonzero RQX_KEEP_LOCAL_COPY
    // gives store 0, and zero gives store 3; reload, mapping and reset are 1, 2 and 3 either way.
    if (Value(tasks, "RQX_KEEP_CHECKEDOUT", row) == 0) {
      set(Value(tasks, "RQX_KEEP_LOCAL_COPY", row) != 0 ? 0 : 3, 1, 2, 3);
    } else {
      set(0, 0, 2, 4);
      KORVtiOperationAndOptionsManager::SetKeepCO(1);
    }
  } else {
    // An unknown operation fails, unlike a known one that merely has nothing to do for the file.
    return E_FAIL;
  }
  return S_OK;
}

HRESULT KORVtiVtEventsServices::BuildVtObjectsCollections(const IVtRecordList& tasks, IVtObjects& objects) {
  KORVtiPerfoInstance probe(kCategory, "BuildVtObjectsCollections");
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return E_FAIL;
  RecListAddHeader(list, "OBJECT_ID", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
  RecListAddHeader(list, "CLASS_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  RecListAddHeader(list, "RQX_COMPONENT_NAME", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  RecListAddHeader(list, "CAD_REF_FILE_NAME", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  // Counts the rows written, apart from the rows read, so that skipped tasks leave no gaps: if
  // only rows 0 and 2 have a file name, they become rows 0 and 1.
  long next = 0;
  for (long row = 0, count = tasks.GetRecordCount(); row < count; ++row) {
    KORUnicodeString fileName;
    if (tasks.GetValueAsString("FILE_NAME", row, fileName) != 0 || fileName.IsEmpty()) continue;
    (void)list.SetValueAsInteger("OBJECT_ID", next, Value(tasks, "OBJECT_ID", row));
    (void)list.SetValueAsSmallInt("CLASS_ID", next, static_cast<short>(Value(tasks, "CLASS_ID", row)));
    ++next;
  }
  // Each step falls back to an unbound object, so a missing interface or session ends in the
  // single store check below.
  IVtSession session = VtCADInterface.IsBuilt() ? VtCADInterface->GetSession() : IVtSession();
  IVtObjectStore store = session.IsBound() ? session.GetObjectStore() : IVtObjectStore();
  if (!store.IsBound()) return E_FAIL;
  KORVtiPerfoInstance fromData("VtCADEventsTranslate", "VtCADEventsTranslate|1_BuildRecordList4VtObjects|ObjectsFromData");
  objects = store.ObjectsFromData(list, true);
  return objects.IsBound() ? S_OK : E_FAIL;
}

void KORVtiVtEventsServices::ResetDBItemInPDMs(const std::vector<std::string>& paths, const std::vector<int>& resets,
                                               const std::vector<std::string>& components) {
  KORVtiPerfoInstance probe(kCategory, "ResetDBItemInPDMs");
  KORVtiPerfoInstance total(kCategory, "Mesure Total Method");
  // The two lists are parallel by index; if their lengths differ, nothing is reset. The components
  // list may be shorter, a missing entry being passed as an empty string.
  if (paths.size() != resets.size()) return;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (resets[i] == 0) continue;
    const KORUnicodeString path = KORUnicodeString::FromUTF8(paths[i]);
    KORIDBItemInt_var item;
    if (FAILED(KORVtiDBItemFromFullPath(path, item)) || !item)
      item = KORVtiGetDBItemFromNameAndUUID(
          path, KORUnicodeString::FromUTF8(i < components.size() ? components[i] : std::string()));
    if (!item) continue;
    KORDocumentRef document;
    KORListValKORBaseUnknown_var items;
    // For a loaded document the reset covers all the items it yields plus its descriptor, sought
    // by path and then by storage name; otherwise only the item found is reset.
    if (item->IsLoaded() && SUCCEEDED(item->GetDocument(document)) && document) {
      (void)KORVtiGetAllDBItemOfDocument(document, items);
      KORIDBItemInt_var descriptor;
      if (FAILED(KORVtiItemManager::GetFileDescriptor(path, descriptor, 0)) || !descriptor)
        (void)KORVtiItemManager::GetDocDescriptor(KORUnicodeString::FromUTF8(document->GetStorageName()), descriptor, 0);
      if (descriptor) items.Append(descriptor);
    } else {
      items.Append(item);
    }
    // This list type is indexed from 1, unlike the vectors above.
    for (int k = 1; k <= items.Size(); ++k) ResetWithFileDescriptor(KORIDBItemInt_var(items[k].get()), resets[i]);
  }
}
