// The save entries other libraries call: the save as of a document item into the PDM.
#pragma once

#include "KORIDBItemInt.h"
#include "KORTaskController.h"
#include "WinHResult.h"

// Saves the item under the PDM's default work folder (the PDM names the file); refused (E_FAIL) when not
// connected or for a null item; S_OK with nothing done for an item the PDM cannot hold. After a failure
// the item forgets its PDM identity. The save report is shown at the end.
long VantorelSaveAs(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress);
