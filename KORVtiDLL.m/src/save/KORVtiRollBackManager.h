// KORVtiRollBackManager: what a save does when its disk save failed for some documents after their PDM
// objects were stored: every saved item's PDM dirty flag is stamped from its file, so that the next save
// takes those documents again.
#pragma once

#include <vector>

#include "KORDocument.h"
#include "KORListVal.h"
#include "WinHResult.h"

class KORVtiRollBackManager {
 public:
  // Stamps the saved items and lists the failed documents that are checked out. E_FAIL: the save did not end
  // well, whatever was answered (the report shows why).
  static HRESULT RollBackForSave(const KORListValKORBaseUnknown_var& savedItems, const std::vector<KORDocumentRef>& failed);
  // Half the modification time of each saved item's file, as its PDM dirty flag.
  static HRESULT StoreFileTimeStamps(const KORListValKORBaseUnknown_var& savedItems);
};
