// Whether an item needs a PDM save: its document's dirtiness, its PDM state and the file's time against the
// time stamp the PDM stored.
#include "items/KORVtiDBDirty.h"

#include "KORFile.h"
#include "KORIDBItemInPDM.h"
#include "KORPdmStates.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"

#include <cstdint>

int KORVtiIsDBDirty(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe("Misc", "KORVtiIsDBDirty");
  if (!item) return 0;
  KORIDBItemInt_var target = item;
  KORDocumentRef document;
  item->GetDocument(document);
  if (document) {
    if (!document->IsSaved()) return 1;
    int dirty = 1;
    if (FAILED(KORVtiIsDirtyForSave(document, dirty))) dirty = document->IsModified() ? 1 : 0;
    if (dirty) return 1;
    target = KORIDBItemInt_var(document->GetObject());
  }
  KORIDBItemInPDM_var inPdm(target.get());
  if (!target || !inPdm) return 0;
  int state = 0;
  if (SUCCEEDED(inPdm->GetState(state))) {
    if (state == KORPdmState::CheckedIn || state == KORPdmState::Released || state == KORPdmState::Obsolete) return 0;
    if (state == KORVtiNotInPdm) return 1;
  }
  int stamp = 0;
  if (FAILED(inPdm->GetDirtyFlagValue(stamp))) return 1;
  KORUnicodeString path;
  item->GetFilePath(path);
  KORFileStatus status;
  // A file that cannot be read may have changed: answering "not dirty" would drop the changes from the save.
  if (KORFileStat(path, status) != 0) return 1;
  // Both as the PDM keeps them: signed 32-bit seconds.
  return static_cast<int32_t>(stamp) < static_cast<int32_t>(status.modificationTime) ? 1 : 0;
}
