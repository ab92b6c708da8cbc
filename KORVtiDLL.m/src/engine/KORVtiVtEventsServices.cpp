// The operation identifiers of the PDM's life-cycle events and the attributes of each file of an operation.
#include "engine/KORVtiVtEventsServices.h"

#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPerfoManager.h"
#include "engine/KORVtiPostProcessManager.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr const char* kCategory = "KORVtiVtEventsServices";

struct Table {
  KORVtiVtEventsServices::OperationIds ids;
  bool filled = false;
};
Table& TheTable() {
  static Table table;
  return table;
}

long Value(const IVtRecordList& tasks, const char* column, long row) {
  long value = 0;
  return tasks.GetValueAsInteger(column, row, value) == 0 ? value : 0;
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

void KORVtiVtEventsServices::ResetOperationIDList() { TheTable() = Table(); }

HRESULT KORVtiVtEventsServices::GetOperationsAttributes(const IVtRecordList& tasks, long row,
                                                        FileAttributes& attributes) {
  KORVtiPerfoInstance probe(kCategory, "GetOperationsAttributes");
  BuildOperationIDList();
  const OperationIds& ids = GetOperationIDs();
  attributes = FileAttributes();
  long operation = 0;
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
  auto reroute = [] { KORVtiPostProcessManager::Pending().reroute = true; };
  if (operation == ids.copyFile) {
    // The spelling is the PDM's own.
    const long overwrite = Value(tasks, "FIlE_OVERWRITE", row);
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
    if (Value(tasks, "RQX_KEEP_CHECKEDOUT", row) == 0) {
      set(Value(tasks, "RQX_KEEP_LOCAL_COPY", row) != 0 ? 0 : 3, 1, 2, 3);
    } else {
      set(0, 0, 2, 4);
      KORVtiOperationAndOptionsManager::SetKeepCO(1);
    }
  } else {
    return E_FAIL;
  }
  return S_OK;
}
