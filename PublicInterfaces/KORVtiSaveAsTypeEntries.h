// What the save-as-type command needs of the module besides the manager itself: the target types offered for
// a document and the user's PDM setting for linking the new document to the original.
#pragma once

#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

// Appends to `targets` the target types offered for the item, in file order, once each: lines of the
// exchange table of the item's type whose PDM file type is a component type of class "Exchange". E_FAIL for
// no item, an item not valid for the PDM or without type.
HRESULT KORVtiGetExchangeTargetTypes(const KORIDBItemInt_var& item, KORListValKORUnicodeString& targets);

// The PDM setting "$User\KORVA\LinkToOriginalDoc" ("YES" when unset); E_FAIL when the PDM fails.
HRESULT KORVtiGetLinkToOriginalDocSetting(KORUnicodeString& value);
