// What the handlers of the PDM's life-cycle events share: the identifiers of the PDM operations they compare
// with, and what each operation does to one file of its tasks list.
#pragma once

#include <string>
#include <vector>

#include "IVt.h"
#include "WinHResult.h"

class KORVtiVtEventsServices {
 public:
  // The PDM's identifiers of the operations the handlers know; -1 where the PDM has none.
  struct OperationIds {
    short copyFile = -1;
    short undoCheckOut = -1;
    short noOperation = -1;
    short edit = -1;
    short view = -1;
    short checkIn = -1;
    short approve = -1;
    short checkOut = -1;
    short newRelease = -1;
  };
  // What happens to one file, and what is to be done for it around the operation.
  struct FileAttributes {
    int storeAndUnload = 0;  // put aside before the operation
    int reload = 0;          // how it comes back afterwards
    int mapping = 0;         // how its PDM attributes are mapped back
    int reset = 0;           // what of its PDM identity its items forget
    const char* folderColumn = "DIRECTORY";
    bool folderFromObjects = false;  // the folder is the objects list's, not the tasks list's
  };

  // Looks the identifiers up once they are all known to the connected PDM; until then, again at each call.
  static void BuildOperationIDList();
  static const OperationIds& GetOperationIDs();
  // Forgets the identifiers (another connection may number its operations otherwise).
  static void ResetOperationIDList();
  // The attributes of the file of that row of the tasks list; raises the reroute of the post-process where the
  // operation replaces the file, and the keep-checked-out option for a check in that keeps it. E_FAIL for an
  // operation the handlers do not know or a row that cannot be read.
  static HRESULT GetOperationsAttributes(const IVtRecordList& tasks, long row, FileAttributes& attributes);
  // The PDM objects of the tasks that have a file, read again from the PDM: the k-th object belongs to the
  // k-th such task. E_FAIL when no record list can be made or the session has no object store.
  static HRESULT BuildVtObjectsCollections(const IVtRecordList& tasks, IVtObjects& objects);
  // What the items of each path forget of their PDM identity before the operation changes it (the values
  // of GetOperationsAttributes: 1 all, 2 the state, 3 state and identity, 4 state, identity and links; 0
  // nothing). Nothing when the paths and values differ in number.
  static void ResetDBItemInPDMs(const std::vector<std::string>& paths, const std::vector<int>& resets,
                                const std::vector<std::string>& components);
};
