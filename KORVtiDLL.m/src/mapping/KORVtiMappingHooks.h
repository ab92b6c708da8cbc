// What the mapping asks of the folders above it, answered by functions the library's registration pass
// registers (KORVtiDLLHooks.cpp); the folder that answers is named beside each.
#pragma once

#include "KORDocument.h"
#include "WinHResult.h"
#include "session/KORVtiHook.h"

#include <vector>

// save: the mapped attributes of the documents written into the PDM (the save's attribute pass, `flag` as
// the save gives it).
inline constinit KORVtiHook<HRESULT(const std::vector<KORDocumentRef>& documents, int flag)> KORVtiSaveMappedAttributes{
    "KORVtiSaveMappedAttributes"};
