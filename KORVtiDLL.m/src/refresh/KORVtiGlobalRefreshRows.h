// What the preparation and the execution of a global refresh share about their parallel lists: finding a
// row's item, making a row, the message a row's state calls for, and the unload tests with the documents
// that go out and come back along.
#pragma once

#include <vector>

#include "KORDocument.h"
#include "KORIGenericProcessInfoNew.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORString.h"

namespace KORVtiGlobalRefreshRows {

// The row number (from 1) of the item, compared by identity; 0 when it has no row.
int Find(const KORListValKORBaseUnknown_var& items, const KORIDBItemInt_var& item);
// The item of row `at`; null for a row without one.
KORIDBItemInt_var ItemAt(const KORListValKORBaseUnknown_var& items, int at);
// A new row, held by the handle only.
KORIGenericProcessInfoNew_var NewRow();
// The document of an item; null when it is not loaded.
KORDocumentRef DocumentOf(const KORIDBItemInt_var& item);

struct Message {
  const char* key = nullptr;  // none for a row that needs no message
  int type = 0;
};
Message MessageOf(int action, int notUnloadable, int modified, int unloadCode);

// The documents with those of the session that point at them, tested as one bunch; `reasons` one per
// document of `documents`, `blocking` those that cannot go (pointing ones among them).
HRESULT IsBunchUnloadable(const std::vector<KORDocumentRef>& documents, int& unloadable, KORRawCollint& reasons,
                          std::vector<KORDocumentRef>& blocking);
// Why the document cannot go on its own with the documents pointing at it; 0 when it can.
int ReasonAlone(const KORDocumentRef& document);

}  // namespace KORVtiGlobalRefreshRows
