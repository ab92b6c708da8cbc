// The check before save: which items under the item asked for go to the PDM, which documents are at risk
// (changes that cannot be saved because they are read-only), and the host-environment check on save.
#pragma once

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "WinHResult.h"

// The walk fills the items to save and the visited items; E_ABORT when the user refuses a warning. Without
// user interface nothing is asked, and documents at risk are reported in the save report instead.
HRESULT KORVtiCheckBeforeSave(const KORIDBItemInt_var& root, KORListValKORBaseUnknown_var& itemsToSave,
                              KORListValKORBaseUnknown_var& visited);
HRESULT KORVtiCheckBeforeSaveProcess(const KORIDBItemInt_var& item, KORListValKORBaseUnknown_var& atRisk,
                                     KORRawCollint& riskKinds, KORListValKORBaseUnknown_var& itemsToSave,
                                     KORListValKORBaseUnknown_var& visited, unsigned char* ancestorAtRisk);
// The warning about the documents at risk: S_OK when the user goes on, E_ABORT when not, E_FAIL for none.
HRESULT KORVtiCheckBeforeSaveNotify(const KORListValKORBaseUnknown_var& atRisk, const KORRawCollint& riskKinds);
