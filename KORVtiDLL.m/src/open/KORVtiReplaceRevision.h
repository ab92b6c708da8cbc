// Replace selected revision: another revision of a document loaded in session put in its place, its file
// copied over the loaded one and the session's documents brought back from it.
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

// The revision text that lets the user pick the revision in the PDM's revision view.
inline constexpr const char* KORVtiNoRevisionSpecified = "_NO_REVISION_SPECIFIED_";

// S_OK once the revision is in place (or the loaded revision is reverted to its saved state), E_FAIL for a
// refusal. Refused: a document that cannot be unloaded alone, one with changes not saved that the user does
// not give up (without the user interface they are never given up), a document checked out (its local file
// is the user's work), a document not checked in yet, and a target revision new or checked out.
HRESULT KORVtiVantorelRSR(const KORIDBItemInt_var& item, const KORUnicodeString& revision);
// The PDM's revision view of the object: 0 and the chosen revision's ids, 1 when cancelled or failed.
short S_SelectRevisionToReplace(long objectId, short classId, long& newObjectId, short& newClassId);
