// Title blocks: the host-to-PDM mapped attributes of a document item put into a record list (every save) or
// saved on their own into the PDM, and the PDM command actions that load and save them.
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "WinHResult.h"

// The first-save mapping for an item the PDM does not hold yet or when `forceFirstSave` is set; else the
// mapping of its PDM class (the class of its integration behaviour when the item's object cannot be found).
HRESULT KORVtiFillRecordListTitleBlock(const KORIDBItemInt_var& item, const IVtRecordList& recordList,
                                       bool forceFirstSave);
// Stores the item's mapped attributes in the PDM through the CAD-integration object's save. E_FAIL when
// the PDM refused the save too: a title block that did not reach the PDM is not reported as saved.
HRESULT KORVtiSaveTitleBlock(const KORIDBItemInt_var& item);
// After a save the PDM answered: each attribute value it left out while storing the others goes into the save
// report with the item's document, named by its host property where the class `saved` names maps it.
void KORVtiReportRefusedValues(const KORIDBItemInt_var& item, const IVtRecordList& saved);

// The PDM command actions VantorelLoadTitleBlock and VantorelSaveTitleBlock.
#include "KORVtiTitleBlockEntries.h"
