// KORVtiRollBackManager: what a save does when its disk save failed for some documents after their PDM
// objects were stored: every saved item's PDM dirty flag is stamped from its file, so that the next save
// takes those documents again, and the check out of the failed checked-out documents is undone when the user
// agrees.
#pragma once

#include <vector>

#include "KORDocument.h"
#include "KORListVal.h"
#include "WinHResult.h"

class KORVtiRollBackManager {
 public:
  // Stamps the saved items, then asks whether the check out of the failed documents that are checked out is to
  // be undone, and undoes it, each in list order, when the user accepts. Without user interface nobody can
  // consent to losing their changes: they stay checked out, named in the report. E_ABORT when the user
  // declines; else E_FAIL, since the save did not write every file, or the first failed undo's code (the
  // document named in the report).
  static HRESULT RollBackForSave(const KORListValKORBaseUnknown_var& savedItems, const std::vector<KORDocumentRef>& failed);
  // Half the modification time of each saved item's file, as its PDM dirty flag.
  static HRESULT StoreFileTimeStamps(const KORListValKORBaseUnknown_var& savedItems);
};
