// KORVtiLifeCycleServices: the life-cycle services on lists of document items that go through the PDM's
// own screens (multiple check out and new release), and the copies of objects' files from the vault.
#pragma once

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "WinHResult.h"

class KORVtiLifeCycleServices {
 public:
  // ---- Multiple operations. The items' objects that are checked in or released are checked out (or given
  // a new release) by the PDM, each into its own item's folder (the work folder for an item without one):
  // the PDM's life-cycle dialog unless `noDialog`, the light life-cycle screen when the session prefers it.
  // Items in other states are left alone. 1 (S_FALSE) for an empty list or no item in such a state, S_OK
  // when the PDM carried the operation out, E_ABORT when the user cancelled it, E_FAIL when it refused or
  // failed (a refusal changes nothing).
  static HRESULT MultipleCheckOut(const KORListValKORBaseUnknown_var& items, unsigned char noDialog);
  static HRESULT MultipleNewRelease(const KORListValKORBaseUnknown_var& items, unsigned char noDialog);

 private:
  static HRESULT Multiple(const KORListValKORBaseUnknown_var& items, unsigned char noDialog, const char* operation);
};
