// What the open road asks of the folders above it, answered by functions the library's registration pass
// registers (KORVtiDLLHooks.cpp); the folder that answers is named beside each.
#pragma once

#include <cstdint>

#include "KORDocument.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "session/KORVtiHook.h"

// engine: the host-event subscriber follows an initialised document: its DB-property modification event,
// then its name change, change of pointed revision and first modification.
inline constinit KORVtiHook<void(const KORDocumentRef& document)> KORVtiFollowDBProperty{"KORVtiFollowDBProperty"};
inline constinit KORVtiHook<void(const KORDocumentRef& document)> KORVtiFollowDocument{"KORVtiFollowDocument"};

// lifecycle: the open for edit of the object the user chose in the open dialog: checked out or given a new
// release, with the process-wide open-for-edit flag on while it runs; S_OK with the path of the file to open.
inline constinit KORVtiHook<HRESULT(int32_t objectId, int16_t classId, unsigned char lightWeightCopy, KORUnicodeString& path)>
    KORVtiOpenForEdit{"KORVtiOpenForEdit"};
