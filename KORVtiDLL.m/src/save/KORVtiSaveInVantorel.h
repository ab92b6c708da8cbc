// The entries of every save of host documents into the PDM and the save transaction (the test of whether an
// item needs a PDM save is the items', items/KORVtiDBDirty.h).
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORTaskController.h"
#include "WinHResult.h"
#include "items/KORVtiDBDirty.h"

// The save the engine runs for the host's integration layer: refused (E_FAIL, nothing changed) when not
// connected or for a null item; otherwise the save of the item and what it needs, with the save report
// shown at the end. S_OK, E_ABORT (cancelled or refused by the user) or the failure of the save.
long VantorelSave(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress);
// The common entry: the save transaction on the item; a process document named by the item but not loaded
// is opened for its save only, when no progress task is given.
long KORVtiSaveInVantorel(const KORIDBItemInt_var& item, unsigned char* refreshScreen, KORIProgressTaskUI* progress);
// The transaction around the save launcher: the transaction key and the PDM's save operation for its length.
// Host errors of the KORError kind and PDM automation errors end as E_FAIL; both brackets are closed on
// every way out.
long KORVtiSaveTransaction(const KORIDBItemInt_var& item, unsigned char* refreshScreen, KORIProgressTaskUI* progress,
                           IVtRecordList& recordList, int saveAs);
