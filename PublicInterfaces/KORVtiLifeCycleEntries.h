// The life-cycle entries other libraries call: the check out or new release of several document items.
#pragma once

#include "KORBaseUnknown.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

// Checks out ("CHECKOUT") or gives a new release ("NEWRELEASE") to the items' objects through the PDM's
// screens, items that are not the latest revision set aside (the user is told which, and may go on without
// them or stop); with `load` set, items whose document is not in session are loaded first. S_OK, 1 (S_FALSE)
// when there was nothing to do, E_ABORT when the user stopped, E_INVALIDARG for another operation, E_FAIL
// when not connected or the PDM refused or failed.
HRESULT KORVtiVantorelMultipleCheckOutNewRelease(const KORListValKORBaseUnknown_var& items,
                                                 const KORUnicodeString& operation, int load);
