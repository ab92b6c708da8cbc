// KORVtiGlobalRefreshManager: one global refresh of the document tree under a root item. The preparation
// compares each document in session with the PDM and gives it a row (parallel lists: item, row, object id,
// class id); the refresh brings the documents of the rows up to date from the PDM and updates the rows.
#pragma once

#include <cstdint>

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "WinHResult.h"

class KORVtiGlobalRefreshManager {
 public:
  explicit KORVtiGlobalRefreshManager(const KORIDBItemInt_var& root);
  ~KORVtiGlobalRefreshManager();
  KORVtiGlobalRefreshManager(const KORVtiGlobalRefreshManager&) = delete;
  KORVtiGlobalRefreshManager& operator=(const KORVtiGlobalRefreshManager&) = delete;

  // The preparation: 0, or the failing step's code (the rows made so far stay until the manager goes).
  HRESULT InitRefresh();
  HRESULT GetListOfDBItems(KORListValKORBaseUnknown_var& items) const;
  HRESULT GetListOfGenericProcessInfo(KORListValKORBaseUnknown_var& rows) const;
  // The refresh of the prepared rows: 0 when it ran (rows that failed say so), else the failing step's code.
  HRESULT Refresh();
  // The rows updated with what the session holds after the refresh; `allRefreshed` 0 when a row failed.
  HRESULT UpdateProcessInfo(const KORListValKORUnicodeString& checkedOutOnTheFly, int& allRefreshed);

  const KORRawCollint& ObjectIds() const { return _objectIds; }
  const KORRawCollint& ClassIds() const { return _classIds; }
  int BunchFlag() const { return _bunch; }

 private:
  KORListValKORBaseUnknown_var _items;
  KORIDBItemInt_var _root;
  KORListValKORBaseUnknown_var _rows;
  KORRawCollint _objectIds;
  KORRawCollint _classIds;
  int _bunch = 1;
  // Rows whose document could not be brought from the vault in the last refresh (1-based row numbers).
  KORRawCollint _copyFailed;
};

// The preparation over the lists (emptied first): 0 or E_FAIL.
HRESULT KORVtiGlobalRefreshPreprocessing(const KORIDBItemInt_var& root, KORListValKORBaseUnknown_var& items,
                                         KORListValKORBaseUnknown_var& rows, KORRawCollint& objectIds,
                                         KORRawCollint& classIds, int& bunch);
// The item of the document of that name (or path) and UUID: in session (0), else as a file in the PDM's work
// folder (1); E_FAIL, no item, when there is none or its UUID is another.
HRESULT KORVtiGlobalRefreshFindItemByNameAndUUID(const KORUnicodeString& name, const KORUnicodeString& uuid,
                                                 KORIDBItemInt_var& item);
// The latest revision of the object: its ids (the object's own when it is its latest) and whether it is
// another object, with the latest revision's PDM state. E_FAIL when the PDM has no such object.
HRESULT KORVtiGlobalRefreshGetLatestRevision(int32_t objectId, int16_t classId, int32_t& latestObjectId,
                                             int16_t& latestClassId, int& newer, int& pdmState);
// The message of every row from its action and flags; E_FAIL for lists of unequal length.
HRESULT KORVtiGlobalRefreshSetMessages(const KORListValKORBaseUnknown_var& items, const KORListValKORBaseUnknown_var& rows);
// Whether the documents (entry i the document of row i) can be unloaded together (`bunch`), and each row's
// not-unloadable status, modified flag and unload code.
HRESULT KORVtiGlobalRefreshCheckUnloadable(const std::vector<KORDocumentRef>& documents,
                                           const KORListValKORBaseUnknown_var& rows, int& bunch);
