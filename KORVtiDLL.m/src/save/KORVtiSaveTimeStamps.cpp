// The PDM's time stamp of a saved document's file, written back after a save.
#include "save/KORVtiSaveTimeStamps.h"

#include "KORFile.h"
#include "KORIDBItemInPDM.h"
#include "KORVtiDBConnection.h"
#include "KORVtiItemManager.h"
#include "WinAutomationError.h"
#include "session/VTCOMUtil.h"

// Carries a file's modification time from disk to the PDM object of its item: the second function
// reads the time and the first writes it under the object and class identity. Both return nothing,
// so a caller cannot tell a written stamp from a skipped one.
void S_SetDirtyFlagValue(const KORIDBItemInt_var& item, int32_t value) {
  KORIDBItemInPDM_var inPdm(item.get());
  if (!item || !inPdm) return;
  int32_t objectId = 0;
  int16_t classId = 0;
  if (FAILED(inPdm->GetObjectID(objectId)) || FAILED(inPdm->GetClassID(classId))) return;
  try {
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return;
    object.SetObjectId(objectId);
    object.AddAttributes("RQX_CAD_DIRTYFLAG");
    object.SetValue("RQX_CAD_DIRTYFLAG", KORVariant(LONG(value)));
    (void)KORVtiUpdateVtObject(object);  // a refused write leaves the PDM as it was; nothing to tell the user
    inPdm->ResetDirtyFlagValue();
    KORUnicodeString path;
    item->GetFilePath(path);
    KORIDBItemInt_var descriptor;
    if (SUCCEEDED(KORVtiItemManager::GetFileDescriptor(path, descriptor, 0)) && descriptor)
      if (KORIDBItemInPDM_var described(descriptor.get()); described) described->ResetDirtyFlagValue();
  } catch (const KORAutomationError&) {
    // The exception may have come before or after the PDM took the value, so the buffered flag can
    // no longer be relied on.
    inPdm->ResetDirtyFlagValue();
  }
}

void S_SetDirtyFlagFromFileTime(const KORIDBItemInt_var& item) {
  // The connection is tested here because S_SetDirtyFlagValue does not test it.
  if (!KORVtiIsConnected() || !item) return;
  KORUnicodeString path;
  item->GetFilePath(path);
  KORFileStatus status;
  if (KORFileStat(path, status, 1) == 0) S_SetDirtyFlagValue(item, static_cast<int32_t>(status.modificationTime));
}
