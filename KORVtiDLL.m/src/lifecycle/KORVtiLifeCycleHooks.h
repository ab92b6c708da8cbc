// What the life cycle asks of the folders above it, answered by functions the library's registration pass
// registers (KORVtiDLLHooks.cpp); the folder that answers is named beside each.
#pragma once

#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "session/KORVtiHook.h"

// automation: notes in the automation object's event list what an operation run without user interface
// would have shown.
inline constinit KORVtiHook<HRESULT(const KORUnicodeString& text)> KORVtiNoteAutomationEvent{
    "KORVtiNoteAutomationEvent"};
