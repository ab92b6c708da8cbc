// The life-cycle operations on documents of the session: check in and release of one item, check out and
// new release of one item or of several, each through the PDM's own life-cycle dialog when the user interface
// is on and through the macro management without it.
#pragma once

#include <cstdint>

#include <vector>

#include "KORDocument.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORTaskController.h"
#include "KORUnicodeString.h"
#include "KORVtiLifeCycleEntries.h"
#include "WinHResult.h"

// Releases ("RELEASE") or checks in (any other name) the item's object with what is below it. S_OK, or
// E_FAIL (not connected, null item, refused or failed: the keep-checked-out and keep-local-copy options are
// then switched off).
HRESULT KORVtiVantorelCheckInRelease(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress,
                                     const KORUnicodeString& operation);
// The body of the former, inside the children load mode.
HRESULT KORVtiVantorelCheckInReleaseItem(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress,
                                         const KORUnicodeString& operation);
// Gives a new release ("NEWRELEASE") or checks out (any other name) the item's object, which must be the
// latest revision unless the tools options allow another; the user is warned first about the checked-in or
// released documents between the document and an editable document pointing at it. `tree` asks the PDM to
// take what is below the object along (without user interface only). S_OK, or E_FAIL (refused, declined or
// failed: the pending mapping after a check out is then dropped).
HRESULT KORVtiVantorelCheckOutNewRelease(const KORIDBItemInt_var& item, const KORUnicodeString& operation,
                                         unsigned char& tree);
// The checked-in or released documents that stand between the document and an editable document pointing at
// it (the document itself when such a document points at it directly); `visited` is shared by the whole
// walk. E_FAIL for a null document, a non-empty result, or a pointing document without PDM state.
HRESULT KORVtiGetPointedByDocuments(const KORDocumentRef& document, std::vector<KORDocumentRef>& result,
                                    std::vector<KORDocumentRef>& visited);
// The items of a multiple check out or new release that may go: those that are the latest revision (unless
// the tools options allow another), loaded first when `load` is set. The user is told of those set aside
// and may go on (S_OK) or stop (E_ABORT); without user interface they go to the report. E_INVALIDARG for
// another operation, E_FAIL for an item that is none or cannot be read or loaded.
HRESULT KORVtiCheckMultipleCheckOutNewRelease(const KORListValKORBaseUnknown_var& items,
                                              KORListValKORBaseUnknown_var& result, const KORUnicodeString& operation,
                                              int load);

// Documents of the session writable only when checked out: checked in, released and obsolete ones are made
// read-only, others left as they are.
void KORVtiUpdateReadWriteByState(const std::vector<KORDocumentRef>& documents);
// After a life-cycle operation the session follows what the PDM now holds: the items read their identity and
// state again, documents are writable only when checked out, and masks and command headers are redrawn.
// When the operation told which PDM objects it took part in (KORVtiLifeCycleObjects), only the documents of
// those objects, and those the PDM held as new or not at all, read theirs again: the others' are unchanged.
void KORVtiFollowLifeCycleOperation();

// The PDM objects the running life-cycle operation takes part in, as its start event or the undo names them.
// Begin() starts recording them (forgetting any recorded); the follow-up takes them and stops. Objects not
// recorded, or an operation begun inside another, leave them unknown: the whole session is followed then.
namespace KORVtiLifeCycleObjects {
void Begin();
// Noted only while recording.
void Add(int32_t objectId, int16_t classId);
}  // namespace KORVtiLifeCycleObjects
