// Attribute loading into documents and the write-back of the CAD dirty flag and time stamp.
#include "mapping/KORVtiAttributeLoading.h"

#include <ctime>

#include "KORDocumentIntrospectionServices.h"
#include "KORFile.h"
#include "KORIDBItemInPDM.h"
#include "KORIFileDescriptor.h"
#include "KORVtiDBConnection.h"
#include "KORVtiItemManager.h"
#include "KORVtiPerfoManager.h"
#include "mapping/KORVtiMappingMngr.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr const char* DirtyFlagAttribute = "RQX_CAD_DIRTYFLAG";

// The class of the last loading, process-wide.
KORUnicodeString& LoadClassName() {
  static KORUnicodeString name;
  return name;
}

bool Identity(const KORIDBItemInt_var& item, int16_t& classId, int32_t& objectId) {
  KORIDBItemInPDM_var inPdm(item.get());
  return inPdm && SUCCEEDED(inPdm->GetObjectID(objectId)) && SUCCEEDED(inPdm->GetClassID(classId));
}

// Writes one attribute of the item's object as the integration writes outside its save. A time travels
// as a whole number of seconds in a double: a 32-bit value would turn times after 2038 into wrong ones.
void WriteAttribute(const KORIDBItemInt_var& item, const KORUnicodeString& attribute, long long value) {
  int16_t classId = 0;
  int32_t objectId = 0;
  if (!Identity(item, classId, objectId)) return;
  IVtObject object;
  if (AttachVtObject(object, classId) != 0) return;
  object.SetObjectId(objectId);
  object.AddAttributes(attribute);
  object.SetValue(attribute, KORVariant(static_cast<double>(value)));
  (void)KORVtiUpdateVtObject(object);  // a refused update leaves the object as it was
}

}  // namespace

short S_LoadAttributes(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe("S_LoadAttributes", "SC1 S_LoadAttributes");
  if (!KORVtiIsConnected() || !item) return 1;
  IVtRecordList list;
  {
    KORVtiPerfoInstance step("S_LoadAttributes", "SC11 Build record list");
    if (AttachVtRecordList(list) != 0) return 1;
  }
  int16_t classId = 0;
  int32_t objectId = 0;
  {
    KORVtiPerfoInstance step("S_LoadAttributes", "SC12 Get ObjectID/ClassID");
    if (!Identity(item, classId, objectId)) return 1;
  }
  IVtRecord record;
  {
    KORVtiPerfoInstance step("S_LoadAttributes", "SC13 S_GetObjectAttributes");
    record = S_GetObjectAttributes(list, objectId, classId);
    if (!record) return 1;
  }
  {
    KORVtiPerfoInstance step("S_LoadAttributes", "SC14 AdditionalAttrs.CopyVtRecord");
    list.CopyVtRecord(record, 0);
    RecListPrintForDebug(list, "RecordBeforeLoadNAM");
  }
  KORUnicodeString& className = LoadClassName();
  {
    KORVtiPerfoInstance step("S_LoadAttributes", "SC14 S_GetClassNameFromDBItem");
    if (S_GetClassNameFromDBItem(item, className) != 0) return 1;
  }
  KORVtiPerfoInstance step("S_LoadAttributes", "SC15 KORVtiMappingMngr");
  return FAILED(KORVtiMappingMngr::VANTOREL2KORVA(item, list, className, true)) ? 1 : 0;
}

short S_ReLoadAttributes(const KORIDBItemInt_var& item, const IVtRecordList& recordList) {
  if (!KORVtiIsConnected() || !item) return 1;
  KORUnicodeString className;
  (void)recordList.GetValueAsString("CLASS_NAME", 0, className);
  return KORVtiMappingMngr::VANTOREL2KORVA(item, recordList, className, true) == S_OK ? 0 : 1;
}

void S_SetDirtyFlagValue(const KORIDBItemInt_var& item, long long value) {
  KORIDBItemInPDM_var inPdm(item.get());
  if (!inPdm) return;
  try {
    WriteAttribute(item, DirtyFlagAttribute, value);
  } catch (const KORAutomationError&) {
    // The PDM's refusal leaves its object as it was; the buffers are forgotten all the same.
  }
  inPdm->ResetDirtyFlagValue();
  KORUnicodeString path;
  item->GetFilePath(path);
  KORIDBItemInt_var descriptor;
  if (SUCCEEDED(KORVtiItemManager::GetFileDescriptor(path, descriptor, 0)) && descriptor)
    if (KORIDBItemInPDM_var described(descriptor.get()); described) described->ResetDirtyFlagValue();
}

void S_SetDirtyFlagFromFileTime(const KORIDBItemInt_var& item) {
  if (!KORVtiIsConnected() || !item) return;
  KORUnicodeString path;
  item->GetFilePath(path);
  KORFileStatus status;
  if (KORFileStat(path, status, 1) != 0) return;
  S_SetDirtyFlagValue(item, static_cast<long long>(status.modificationTime));
}

void S_UpdateCADTimeStamp(const KORIDBItemInt_var& item) {
  if (!KORVtiIsConnected() || !item) return;
  try {
    KORUnicodeString attribute;
    int16_t size = 0;
    IVtClassAttribute definition;
    KORVTI_MAPPING_DIRECTION direction = KORVTI_NO_MAPPING;
    if (FAILED(KORVtiMappingMngr::GetSpecialAttribute("CAD TimeStamp", attribute, size, definition, direction)) ||
        attribute.IsEmpty())
      return;
    KORDocumentRef document;
    item->GetDocument(document);
    if (!document) return;
    std::time_t stamp = 0;
    if (FAILED(KORDocumentIntrospectionServices::GetPropertyByKeyAstime_t(
            document->GetDocId(), "Document.LastSaveTimeDueToAnApplicationModification", stamp)))
      return;
    // A light representation is written by a conversion, not by an application: its time is the file's, as
    // the host's descriptor of that file gives it.
    if (stamp < 1 && KORUnicodeString::FromUTF8(document->GetType()).ToLower() == KORUnicodeString("cgr")) {
      KORIDBItemInt_var descriptor;
      if (SUCCEEDED(KORVtiItemManager::GetFileDescriptor(KORUnicodeString::FromUTF8(document->GetStorageName()),
                                                         descriptor, 1)) &&
          descriptor)
        if (KORIFileDescriptor_var file(descriptor.get()); file) {
          std::time_t described = 0;
          if (SUCCEEDED(file->GetTimeStamp(described))) stamp = described;
        }
    }
    // A document no application has modified gives no time: the PDM keeps the stamp it has rather than 0.
    if (stamp < 1) return;
    WriteAttribute(item, attribute, static_cast<long long>(stamp));
  } catch (const KORAutomationError&) {
    // The PDM's refusal leaves its object as it was.
  }
}
