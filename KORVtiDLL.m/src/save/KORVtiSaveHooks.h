// What the save road asks of the folders above it, answered by functions the library's registration pass
// registers (KORVtiDLLHooks.cpp); the folder that answers is named beside each.
#pragma once

#include "KORIDBItemInt.h"
#include "WinHResult.h"
#include "session/KORVtiHook.h"

// lifecycle: the roll back's undo check out of one item, alone (the life cycle's undo, the open check
// suppressed while it runs).
inline constinit KORVtiHook<HRESULT(const KORIDBItemInt_var& item)> KORVtiRollBackUndoCheckOut{
    "KORVtiRollBackUndoCheckOut"};
