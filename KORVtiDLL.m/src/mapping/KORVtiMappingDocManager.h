// KORVtiMappingDocManager: the PDM objects a life-cycle operation started in the PDM's own window recorded,
// and the mapping of their PDM attributes into the session's documents once the operation has run.
#pragma once

#include "IVt.h"
#include "KORDocument.h"
#include "KORIDBItem.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

// What MapRecordedDocuments does for a recorded object.
namespace KORVtiRecordedKind {
inline constexpr int Nothing = 0;
inline constexpr int MapFromObject = 1;     // revision attributes read from the object after the operation
inline constexpr int MapFromRecord = 2;     // revision attributes from the operation's record, revision block
inline constexpr int ReloadTitleBlock = 3;  // the whole title block again
}  // namespace KORVtiRecordedKind

class KORVtiMappingDocManager {
 public:
  // E_FAIL, recording nothing, when the four lists and the record list differ in size. A recording still
  // waiting is mapped first, so that a second operation never makes the first one's mapping vanish.
  static HRESULT SetRecordedObjects(const KORListValKORUnicodeString& names, const KORListValKORUnicodeString& uuids,
                                    const KORRawCollint& kinds, const IVtRecordList& records, const KORRawCollint& flags);
  static void ClearRecordedObjects();
  // Always S_OK; `mappingDirty` 1 when a mapped document now needs a save.
  static HRESULT MapRecordedDocuments(int& mappingDirty);
  // The rows of a drawing's revision block: the current revision in row 0, the released ones before it in
  // rows 1 upward.
  static HRESULT MapRevisionBlock(const KORIDBItem_var& item, const KORDocumentRef& drawing);
  static int IsPending();

  // The objects recorded for mapping after a PDM operation, and whether they wait for it.
  static KORVtiStatic<KORListValKORUnicodeString> _RecordedNames;
  static KORVtiStatic<KORListValKORUnicodeString> _RecordedUUIDs;
  static KORVtiStatic<KORRawCollint> _RecordedKinds;
  static KORVtiStatic<KORRawCollint> _RecordedFlags;
  static KORVtiStatic<IVtRecordList> _RecordedRecordList;
};

int KORVtiIsDocumentMappingDirty(const KORDocument* document);

// After a life-cycle operation the module ran on the item ("APPROVE", "NEWRELEASE", ... as the PDM names
// it): maps the revision attributes of the item's object as the operation left it into the item's document
// in session, and after a release or a new release the revision block of a drawing. S_OK also when the item has no document
// in session; E_FAIL for a null item or one whose object cannot be read.
HRESULT KORVtiMapAfterLifeCycleOperation(const KORIDBItemInt_var& item, const KORUnicodeString& pdmOperation);
