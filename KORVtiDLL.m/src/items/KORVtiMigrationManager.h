// KORVtiMigrationManager: finds the PDM object of a document that an older host version registered under
// another component name, writes the item's name of today into it and answers its state; items it could not
// migrate are remembered until disconnection, so that each is tried once per connection.
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORString.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

class KORVtiMigrationManager {
 public:
  // E_FAIL for a null item or state; otherwise S_OK. An item remembered as failed leaves `*state` as the
  // caller preset it; any other gets what MigrateWrongUUID answers, and is remembered when that is negative.
  static HRESULT GetMigratedState(const KORIDBItemInt_var& item, int* state);
  // The PDM state (0 and up) of the object found and re-registered under the item's component name; -1 when
  // the document is not an older one, no object is found, or the PDM refuses or fails.
  static int MigrateWrongUUID(const KORIDBItemInt_var& item);
  // Forgets every remembered failure (before disconnection: another database may hold the objects).
  static HRESULT ResetAll();
  // Appends the item's row (FILE_NAME, RQX_COMPONENT_NAME, INTEGRATION_BEHAVIOR, FILE_TYPE) at the row equal to
  // the list's record count, with `componentName` as component name; `componentColumn` names that column.
  static HRESULT AddItemRecord(const IVtRecordList& list, const KORIDBItemInt_var& item, KORUnicodeString& componentColumn,
                               const KORUnicodeString& componentName);
  // 1 when the item (file path, component name and item type) is among the remembered failures, else 0.
  static int FindFailedItem(const KORIDBItemInt_var& item);
  // E_FAIL for a null item.
  static HRESULT RecordFailedItem(const KORIDBItemInt_var& item);
  // The host UUID of the item's document in session, or the one its file descriptor gives; E_FAIL otherwise.
  static HRESULT GetItemUuid(const KORIDBItemInt_var& item, KORUnicodeString& uuid);
  // 1 unless the text is the save stamp of version 5, release 13 or later ("<Version>5</Version>
  // <Release>13</Release>"): a missing or malformed stamp counts as older.
  static int IsWrittenByOlderVersion(const KORUnicodeString& lastSaveVersion);

  // Component names and item types of the failed items, parallel.
  static KORVtiStatic<KORListValKORUnicodeString> _FailedComponentNames;
  static KORVtiStatic<KORListValKORUnicodeString> _FailedItemTypes;
};

