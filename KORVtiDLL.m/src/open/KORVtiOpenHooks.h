// What the open road asks of the folders above it, answered by functions the library's registration pass
// registers (KORVtiDLLHooks.cpp); the folder that answers is named beside each.
#pragma once

#include "KORDocument.h"
#include "session/KORVtiHook.h"

// engine: the host-event subscriber follows an initialised document: its DB-property modification event,
// then its name change, change of pointed revision and first modification.
inline constinit KORVtiHook<void(const KORDocumentRef& document)> KORVtiFollowDBProperty{"KORVtiFollowDBProperty"};
inline constinit KORVtiHook<void(const KORDocumentRef& document)> KORVtiFollowDocument{"KORVtiFollowDocument"};
