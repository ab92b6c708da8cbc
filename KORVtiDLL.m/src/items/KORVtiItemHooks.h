// What the items ask of the folders above them, answered by functions the library's registration pass
// registers (KORVtiDLLHooks.cpp); the folder that answers is named beside each.
#pragma once

#include "KORBaseUnknown.h"
#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "session/KORVtiHook.h"

#include <cstdint>

// display: the labelled display name of a document's object (part number, description, revision, state).
inline constinit KORVtiHook<HRESULT(KORBaseUnknown* object, KORUnicodeString& name)> KORVtiLabelledDisplayName{
    "KORVtiLabelledDisplayName"};
// display: the display name of the item from the user's display attributes of the class.
inline constinit KORVtiHook<HRESULT(KORIDBItemInt_var item, KORUnicodeString& name, int16_t classId)>
    KORVtiAttributesDisplayName{"KORVtiAttributesDisplayName"};
// lifecycle: check out on the fly, a document the user changed noted for the next proposal.
inline constinit KORVtiHook<HRESULT(const KORDocumentRef& document)> KORVtiCheckOutOnTheFly{"KORVtiCheckOutOnTheFly"};
