// KOREDBItemInPDM: the record of the item's PDM object (the columns the save and the commands read), read
// once and held per item.
#include "items/KOREDBItemInPDM.h"
#include "items/KOREDBItemInPDMForwarding.h"

#include "KORPath.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"

#include <iterator>
#include <optional>
#include <string>

namespace {

// Holds the record of an item's PDM object as one row of text values in the order of
// RecordColumns. GetRecordList builds the row on first need and plays it back afterwards,
// SetRecordList takes one from the caller, and ResetRecordList forgets it. ReadObject stands
// apart: it reads a PDM object straight from its identifiers.
constexpr const char* ProbeCategory = "KOREDBItemInPDM";
using KORVtiItemInPdm::RecordColumns;

}  // namespace

// S_OK with an empty record means the object was not found, so callers must test the record as
// well as the status.
HRESULT KORVtiItemInPdm::ReadObject(int16_t classId, int32_t objectId, IVtRecord& record) {
  record = IVtRecord();
  IVtObject object;
  if (AttachVtObject(object, classId) != 0) return E_FAIL;
  object.SetObjectId(objectId);
  object.AddAllAttributes();
  // The PDM answers "not found" with a status; an object it does not hold leaves the wrapper without one.
  if (object.Retrieve() != 0 || !object.IsBound() || object.GetObjectId() != objectId) return S_OK;
  // The record is the data of a clone retrieved on its own; if that fails, the record stays empty.
  IVtObject clone = object.Clone();
  if (!clone || clone.Retrieve() != 0) return S_OK;
  record = clone.GetData();
  return S_OK;
}

HRESULT KORVtiItemInPdm::HeldRecord::TakeOnly(const IVtRecordList& recordList) {
  try {
    // A list without exactly one row is refused, and the record held before stays as it was.
    if (recordList.GetRecordCount() != 1) return E_FAIL;
    return Take(recordList);
  } catch (const KORAutomationError&) {
    Reset();
    return E_FAIL;
  }
}

// Reads every column into local values first, so a column that fails leaves the record unknown
// rather than half replaced.
HRESULT KORVtiItemInPdm::HeldRecord::Take(const IVtRecordList& recordList) {
  _known = false;
  KORUnicodeString values[std::size(RecordColumns)];
  for (std::size_t i = 0; i < std::size(RecordColumns); ++i)
    if (recordList.GetValueAsString(RecordColumns[i], 0, values[i]) != 0) return E_FAIL;
  for (std::size_t i = 0; i < std::size(RecordColumns); ++i) _values[i] = std::move(values[i]);
  _known = true;
  return S_OK;
}

// Does not test whether the values are known; the caller checks IsKnown first.
void KORVtiItemInPdm::HeldRecord::Put(IVtRecordList& recordList) const {
  for (std::size_t i = 0; i < std::size(RecordColumns); ++i) {
    RecListAddHeader(recordList, RecordColumns[i], KORVtiColumn::TextSize, KORVtiColumn::TextType);
    recordList.SetValueAsString(RecordColumns[i], 0, _values[i]);
  }
}

// ---- Record

HRESULT KOREDBItemInPDM::SetRecordList(IVtRecordList& recordList) {
  KOR_FORWARD_TO_DOCUMENT("SetRecordList", SetRecordList(recordList), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "SetRecordList");
  return _record.TakeOnly(recordList);
}

HRESULT KOREDBItemInPDM::GetRecordList(IVtRecordList& recordList) {
  KOR_FORWARD_TO_DOCUMENT("GetRecordList", GetRecordList(recordList), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetRecordList");
  try {
    if (_record.IsKnown()) {
      _record.Put(recordList);
      return S_OK;
    }
    KORVtiPerfoInstance noBuffer(ProbeCategory, "GetRecordList_NoBuffer");
    if (KORIDBItemInt_var item = Item(); item) {
      KORDocumentRef document;
      item->GetDocument(document);
      HRESULT added = E_FAIL;
      if (document && !document->IsSaved() && _isOnFile == 0) {
        // A document never saved goes to the PDM's work folder.
        KORUnicodeString folder;
        // If no path can be made, added keeps E_FAIL and the whole call fails.
        if (KORMakePath(VtCADInterface->GetDefaultWorkFolder(), KORUnicodeString(), folder) == 0)
          added = RecListAddRecord(recordList, item, folder);
      } else {
        added = RecListAddRecord(recordList, item);
      }
      // Take reads row 0 of the caller's list, the same row Put writes. If a column is missing the
      // call fails although the list was filled.
      if (SUCCEEDED(added)) return _record.Take(recordList);
    }
    return E_FAIL;
  } catch (const KORAutomationError&) {
    _record.Reset();
    return E_FAIL;
  }
}

HRESULT KOREDBItemInPDM::ResetRecordList() {
  KOR_FORWARD_TO_DOCUMENT("ResetRecordList", ResetRecordList(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetRecordList");
  _record.Reset();
  return S_OK;
}
