// The objects of sheets and components that vanished from a document, collected during a save and deleted
// from the PDM at its end.
#include "save/KORVtiObsoleteObjectsDeletion.h"

#include "KOREDBItemIntAdapter.h"
#include "KORIDBItemInPDM.h"
#include "KORPdmStates.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiPerfoManager.h"
#include "WinAutomationError.h"
#include "items/KORVtiClassAttributeSrv.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr const char* kCategory = "KORVtiObsoleteObjectsDeletion";
// The behaviour values of the deletion: no confirmation asked, links checked.
constexpr short kNoConfirmation = 2;
constexpr short kCheckLinks = 2;
constexpr int16_t kFileNameLength = 1000;

// Sheets and components are objects of their own only in these modes; otherwise there is nothing to collect.
bool Collecting() {
  // The second condition keeps the collection working while sheets are being switched from exposed
  // to not exposed, when the mode alone would already say no.
  return KOREDBItemIntAdapter::GetExposeModeSheet() != 0 || KORVtiEnvVariableServices::isEnvSwitchFromExposeOnToExposeOff();
}

// The item must not be null; callers test it first. An unreadable type counts as no match, so they
// return S_OK without touching the list.
bool TypeIn(const KORIDBItemInt_var& item, std::initializer_list<const char*> types) {
  KORString type;
  if (FAILED(item->GetItemType(type))) return false;
  for (const char* name : types)
    if (type == name) return true;
  return false;
}

}  // namespace

// The two lists are parallel: position i in both describes one object. With the pairs (12, 40) and
// (12, 41), Find(12, 41) gives 2. Lists of unequal length no longer pair up, so nothing is found
// in them.
int KORVtiObsoleteObjectsDeletion::Find(int16_t classId, int32_t objectId) const {
  if (_classIds.Size() != _objectIds.Size() || _classIds.IsEmpty()) return 0;
  for (int i = 1; i <= _objectIds.Size(); ++i)
    if (_objectIds[i] == objectId && _classIds[i] == static_cast<int>(classId)) return i;
  return 0;
}

HRESULT KORVtiObsoleteObjectsDeletion::AddAllChildrenList(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe(kCategory, "AddAllChildrenList");
  if (!Collecting()) return S_OK;
  if (!item) return E_FAIL;
  if (!TypeIn(item, {"KORDrawing", "KORProduct", "KORProduct_ASMPRODUCT"})) return S_OK;
  KORIDBItemInPDM_var inPdm(item.get());
  if (!inPdm) return E_FAIL;
  int16_t classId = 0;
  int32_t objectId = 0;
  // An unreadable class ID ends quietly with nothing listed, whereas an unreadable object ID below
  // is reported as a failure.
  if (FAILED(inPdm->GetClassID(classId))) return S_OK;
  if (FAILED(inPdm->GetObjectID(objectId))) return E_FAIL;
  IVtObject object;
  if (AttachVtObject(object, classId) != 0) return E_FAIL;
  object.SetObjectId(objectId);
  try {
    // The attribute has to be requested before RetrieveAttributes for its value to be read below.
    // The file name serves only as a check that it can be read; the search for common objects
    // starts from the object itself.
    object.AddAttributes("FILE_NAME");
    if (object.RetrieveAttributes() != 0) return E_FAIL;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  KORUnicodeString fileName;
  if (KORVtiClassAttributeSrv::GetObjectAttributeValue(object, "FILE_NAME", fileName, kFileNameLength) != S_OK)
    return E_FAIL;
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return E_FAIL;
  IVtObjects others = object.CommonFileObjects(list, true);
  if (!others.IsBound()) return S_OK;
  RecListPrintForDebug(others.GetData(), "AddAllChildrenList_CommonFileObjects_OnlyLatestRevision");
  for (long i = 0; i < others.GetCount(); ++i) {
    IVtObject other = others.GetItem(i);
    const int16_t otherClass = other.GetClassId();
    const int32_t otherObject = static_cast<int32_t>(other.GetObjectId());
    // Keeping each pair once matters to RemoveObjectToBeDeleted, which takes out a single
    // position: a second entry would leave a live object up for deletion.
    if (Find(otherClass, otherObject)) continue;
    _classIds.Append(otherClass);
    _objectIds.Append(otherObject);
  }
  return S_OK;
}

// Has to follow AddAllChildrenList for the document concerned: removing an object that is not
// listed yet does nothing, and a later collection would list it.
HRESULT KORVtiObsoleteObjectsDeletion::RemoveObjectToBeDeleted(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe(kCategory, "RemoveObjectToBeDeleted");
  if (!Collecting()) return S_OK;
  if (!item) return E_FAIL;
  if (!TypeIn(item, {"KORDrawing_Sheet", "KORProduct_ASMPRODUCT"})) return S_OK;
  KORIDBItemInPDM_var inPdm(item.get());
  if (!inPdm) return S_OK;
  int16_t classId = 0;
  int32_t objectId = 0;
  if (FAILED(inPdm->GetObjectID(objectId)) || FAILED(inPdm->GetClassID(classId)) || objectId <= 0) {
    // A live sheet or component that cannot be told apart from the listed objects: deleting any of them could
    // delete it.
    _unknownItemSaved = true;
    return E_FAIL;
  }
  if (const int at = Find(classId, objectId)) {
    // Both lists lose the same position, found once beforehand, so the remaining pairs stay
    // aligned.
    _classIds.RemovePosition(at);
    _objectIds.RemovePosition(at);
  }
  return S_OK;
}

HRESULT KORVtiObsoleteObjectsDeletion::KeepOnlyNewObjects() {
  KORVtiPerfoInstance probe(kCategory, "KeepOnlyNewObjects");
  KORRawCollint classIds, objectIds;
  for (int i = 1; i <= _classIds.Size(); ++i) {
    IVtObject object;
    // Each failure in this loop skips the append, so doubt about an object means that it is not
    // deleted.
    if (AttachVtObject(object, static_cast<short>(_classIds[i])) != 0) continue;
    object.SetObjectId(_objectIds[i]);
    try {
      object.AddAttributes("STATE");
      if (object.RetrieveAttributes() != 0) continue;
      IVtRecord record = object.GetData();
      if (!record || record.GetValueAsInteger("STATE") != KORPdmState::New) continue;
    } catch (const KORAutomationError&) {
      continue;
    }
    classIds.Append(_classIds[i]);
    objectIds.Append(_objectIds[i]);
  }
  // The lists are replaced together after the loop, which still indexes the old ones.
  _classIds = classIds;
  _objectIds = objectIds;
  return S_OK;
}

HRESULT KORVtiObsoleteObjectsDeletion::DeleteObsoleteObjects() {
  KORVtiPerfoInstance probe(kCategory, "DeleteObsoleteObjects");
  if (!Collecting() || _classIds.IsEmpty()) return S_OK;
  // The flag is not cleared here, so it blocks deletion for the rest of this object's life; one
  // instance should serve one save. An empty list has already returned S_OK above.
  if (_unknownItemSaved) return S_FALSE;
  IVtSession session = VtCADInterface->GetSession();
  IVtObjectStore store = session.GetObjectStore();
  // A clone is changed, so that the store's default behaviour keeps its own settings for other
  // deletions.
  IVtBehavior behavior = store.GetDefaultBehavior().Clone();
  behavior.SetInvokeScripts(false);
  behavior.SetConfirmAttachedFileDeletion(kNoConfirmation);
  behavior.SetConfirmOperations(kNoConfirmation);
  behavior.SetCheckLinksOnDelete(kCheckLinks);
  for (int i = 1; i <= _classIds.Size(); ++i) {
    IVtObject object;
    // Stops midway: objects earlier in the list have already been sent for deletion, later ones
    // are not tried. The lists themselves are left as they were in either case.
    if (AttachVtObject(object, static_cast<short>(_classIds[i])) != 0) return E_FAIL;
    object.SetObjectId(_objectIds[i]);
    // A refusal (the object is still linked, or released) keeps that object; the others are still deleted.
    (void)object.DeleteEx(behavior);
  }
  return S_OK;
}
