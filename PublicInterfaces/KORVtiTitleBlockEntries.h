// What the properties commands need of the title blocks: the PDM command actions that load a document item's
// mapped PDM attributes into its document and save its title block into the PDM.
#pragma once

#include "KORIDBItemInt.h"
#include "WinHResult.h"

// The item's mapped PDM attributes into its document (E_FAIL when not connected or not mapped), and its title
// block into the PDM.
HRESULT VantorelLoadTitleBlock(const KORIDBItemInt_var& item);
HRESULT VantorelSaveTitleBlock(const KORIDBItemInt_var& item);

// The properties commands' work on the current document, when connected: every PDM item of its document known
// to the PDM (state 0 or more) gets its mapped PDM attributes (load, with the report of the modified documents
// when any was loaded; the host's undo and redo locked meanwhile under the mapping-dirty switch) or has its
// title block saved into the PDM (save). The attribute cache mode is held for the whole and left on every way
// out; a PDM failure of the load goes to the provider as "Load From Database". S_OK, also when there is
// nothing to do.
HRESULT KORVtiLoadPropertiesOfCurrentDocument();
HRESULT KORVtiSavePropertiesOfCurrentDocument();
