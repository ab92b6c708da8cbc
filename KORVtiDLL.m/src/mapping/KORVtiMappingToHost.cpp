// The attribute mapping from PDM to host: the PDM values of the mapped attributes written into the host
// properties, the revision attributes and the revision blocks of drawings.
#include "mapping/KORVtiMappingMngr.h"
#include "mapping/KORVtiMappingPairs.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KORIDBItemInPDM.h"
#include "KORVtiPerfoManager.h"
#include "items/KORVtiClassAttributeSrv.h"
#include "session/VTCOMUtil.h"

namespace {

using KORVtiMappingPairs::Collect;
using KORVtiMappingPairs::Pairs;
using KORVtiMappingPairs::Trace;

// One entry's PDM value written into the host property; false when the value could not be formatted.
// Whether the PDM's value is its cut copy of a longer value the document holds: the host writes an entry's
// value cut to its size, and that copy must never replace the whole value in the document.
bool IsCutCopyOfHostValue(const KORIDBItem_var& dbItem, const KORVtiMngdMappingClass& object, size_t at,
                          const KORUnicodeString& hostName, const KORUnicodeString& pdmValue) {
  // With size 10, a PDM value of 10 characters and a held value of 12 that begins with them, the
  // answer is true. A held value of 10 gives false and the PDM value is written. The entry must
  // also map towards the PDM, since otherwise the host never sent a cut value there.
  const int16_t size = object._displaySizesArray[at];
  if (size <= 0 || pdmValue.GetLength() != size || !KORVtiMapsToPdm(object._dirArray[at])) return false;
  KORListValKORUnicodeString names{hostName}, values;
  if (FAILED(dbItem->GetProperties(names, values, 1))) return false;
  // Locate counts from 1 and gives 0 for a missing name; the second test covers a values list
  // shorter than the names list.
  const int position = names.Locate(hostName);
  if (position == 0 || position > values.Size()) return false;
  const KORUnicodeString& held = values[position];
  return held.GetLength() > size && held.Left(size) == pdmValue;
}

// The host property name is a parameter because revision blocks add a row number to the mapped
// name. Only a value that cannot be formatted gives false; a SetProperty that fails is traced and
// still counts as done, so one refused property does not stop the caller's loop.
bool WriteEntry(const char* operation, const KORIDBItem_var& dbItem, const KORVtiMngdMappingClass& object, int i,
                const IVtRecord& record, const KORUnicodeString& hostName) {
  const size_t at = static_cast<size_t>(i);
  KORUnicodeString value;
  unsigned char present = 1;
  if (FAILED(KORVtiClassAttributeSrv::GetClassAttributeValue(object._classAttrArray[at], record, value, present,
                                                              object._displaySizesArray[at]))) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: GetClassAttributeValue FAILED", operation));
    return false;
  }
  // When present comes back as 0 the property is left as it is. Keeping the longer document value
  // counts as success too.
  if (present && IsCutCopyOfHostValue(dbItem, object, at, hostName, value)) return true;
  if (present && FAILED(dbItem->SetProperty(hostName, value)))
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. WARNING: SetProperty(", operation) + hostName + "," + value +
          ") FAILED");
  return true;
}

// Climbs to the topmost ancestor before writing, so the class's own entries come last and win when
// an ancestor maps the same host property. Each level fetches its mapping data by name through
// GetInfosForClass.
HRESULT VANTOREL2KORVArecursive(const KORIDBItemInt_var& item, const IVtRecord& record,
                                const KORUnicodeString& className, bool both) {
  KORVtiMngdMappingClass* object = KORVtiMappingMngr::GetInfosForClass(className);
  if (!object) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVArecursive. ERROR: no MngdMappingClass");
    return E_FAIL;
  }
  // An ancestor's failure stops here before any entry of this class is written; what higher levels
  // have already written is not undone.
  if (object->_father && FAILED(VANTOREL2KORVArecursive(item, record, object->_father->_className, both))) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVArecursive. ERROR: recursive call to VANTOREL2KORVArecursive FAILED");
    return E_FAIL;
  }
  KORIDBItem_var dbItem(item.get());
  if (!dbItem) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVArecursive. ERROR: not a KORIDBItem");
    return E_FAIL;
  }
  for (int i = 0; i < object->_count; ++i) {
    const KORVTI_MAPPING_DIRECTION direction = object->_dirArray[static_cast<size_t>(i)];
    // Entries from PDM to host are written in both modes; two-way entries need both to be true,
    // and the others are skipped.
    if (direction != KORVTI_VANTOREL2KORVA && !(both && direction == KORVTI_BOTH)) continue;
    if (!WriteEntry("VANTOREL2KORVArecursive", dbItem, *object, i, record, object->_attrKALArray[static_cast<size_t>(i)]))
      return E_FAIL;
  }
  return S_OK;
}

// Looks through the ancestors first by following _father, so a true answer may come from an
// ancestor alone. A null object ends the climb with false.
bool HasRevisionMapping(const KORVtiMngdMappingClass* object) {
  if (!object) return false;
  if (HasRevisionMapping(object->_father)) return true;
  for (int i = 0; i < object->_count; ++i)
    if (object->_IsRevision[static_cast<size_t>(i)] && KORVtiMapsToHost(object->_dirArray[static_cast<size_t>(i)]))
      return true;
  return false;
}

// Writes the revision entries of this one class; climbing through the ancestors is left to
// VANTOREL2KORVA_Rev. A failed entry ends the loop, and the entries before it stay written.
HRESULT WriteRevisionEntries(const KORIDBItemInt_var& item, const KORVtiMngdMappingClass& object,
                             const IVtRecord& record) {
  KORIDBItem_var dbItem(item.get());
  if (!dbItem) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: not a KORIDBItem");
    return E_FAIL;
  }
  for (int i = 0; i < object._count; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (!object._IsRevision[at] || !KORVtiMapsToHost(object._dirArray[at])) continue;
    if (!WriteEntry("VANTOREL2KORVA_Rev", dbItem, object, i, record, object._attrKALArray[at])) return E_FAIL;
  }
  return S_OK;
}

}  // namespace

// The record count is checked before anything is written, as the values are taken from row 0 and a
// second record would go unnoticed.
HRESULT KORVtiMappingMngr::VANTOREL2KORVA(const KORIDBItemInt_var& item, const IVtRecordList& recordList,
                                          const KORUnicodeString& className, bool both) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "VANTOREL2KORVA");
  if (recordList.GetRecordCount() != 1) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA. ERROR: RecordList does not contain ONE record");
    return E_FAIL;
  }
  if (FAILED(VANTOREL2KORVArecursive(item, recordList.GetRecord(0), className, both))) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA. ERROR: VANTOREL2KORVArecursive FAILED");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT KORVtiMappingMngr::VANTOREL2KORVA_Rev(const KORIDBItemInt_var& item, const KORUnicodeString& className) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "VANTOREL2KORVA_Rev");
  KORVtiMngdMappingClass* object = GetInfosForClass(className);
  if (!object) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: no MngdMappingClass");
    return E_FAIL;
  }
  // Without a revision entry in the class or its ancestors there is nothing to write, so success
  // is returned before the PDM read, even for an item that is not in the PDM.
  if (!HasRevisionMapping(object)) return S_OK;
  KORIDBItemInPDM_var inPdm(item.get());
  if (!KORIDBItem_var(item.get())) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: not a KORIDBItem");
    return E_FAIL;
  }
  if (!inPdm) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: not a KORIDBItemInPDM");
    return E_FAIL;
  }
  // Both identifiers must be read: a failed read must not leave another object's identifier to map from.
  int16_t classId = 0;
  int32_t objectId = 0;
  if (FAILED(inPdm->GetClassID(classId))) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR in KORIDBItemInPDM::GetClassId");
    return E_FAIL;
  }
  if (FAILED(inPdm->GetObjectID(objectId))) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR in KORIDBItemInPDM::GetObjectId");
    return E_FAIL;
  }
  IVtRecord record = S_GetObjectAttributes(objectId, classId);
  if (!record) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR in S_GetObjectAttributes");
    return E_FAIL;
  }
  return VANTOREL2KORVA_Rev(item, className, record);
}

// Uses one record for the whole chain of classes, ancestors first. The climb can stop at the first
// level without a revision mapping, because HasRevisionMapping has looked at all levels above it
// too.
HRESULT KORVtiMappingMngr::VANTOREL2KORVA_Rev(const KORIDBItemInt_var& item, const KORUnicodeString& className,
                                              const IVtRecord& record) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "VANTOREL2KORVA_Rev");
  KORVtiMngdMappingClass* object = GetInfosForClass(className);
  if (!object) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: no MngdMappingClass");
    return E_FAIL;
  }
  if (!HasRevisionMapping(object)) return S_OK;
  if (object->_father && FAILED(VANTOREL2KORVA_Rev(item, object->_father->_className, record))) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: recursive VANTOREL2KORVA_Rev FAILED");
    return E_FAIL;
  }
  return WriteRevisionEntries(item, *object, record);
}

// Direction and the revision flag play no part here: the entries of the given mapping are written
// in turn until one fails. row is read and keeps its value, so moving to the next row is up to the
// caller.
HRESULT KORVtiMappingMngr::VANTOREL2KORVA_RevisionBlock(const KORIDBItem_var& item, const IVtRecordList& recordList,
                                                        const KORVtiMngdMappingClass* mapping, int& row) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "VANTOREL2KORVA_RevisionBlock");
  if (!item || !mapping) return E_FAIL;
  if (recordList.GetRecordCount() != 1) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_RevisionBlock. ERROR: RecordList does not contain ONE record");
    return E_FAIL;
  }
  IVtRecord record = recordList.GetRecord(0);
  for (int i = 0; i < mapping->_count; ++i) {
    // The row number is appended to the mapped name: DATE with row 2 gives the host property
    // DATE2.
    const KORUnicodeString name = mapping->_attrKALArray[static_cast<size_t>(i)] + KORUnicodeString::BuildFromNum(row);
    if (!WriteEntry("VANTOREL2KORVA_RevisionBlock", item, *mapping, i, record, name)) return E_FAIL;
  }
  return S_OK;
}

HRESULT KORVtiMappingMngr::AddHeaders4VT2KORVA(const IVtRecordList& recordList, const KORUnicodeString& className) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "AddHeaders4VT2KORVA");
  Pairs pairs;
  if (FAILED(Collect(className, false, pairs))) {
    Trace("KORVtiMappingMngr::AddHeaders4VT2KORVA. ERROR: GetMappedAttributes4VANTOREL2KORVA FAILED");
    return E_FAIL;
  }
  for (const auto& [object, index] : pairs) {
    const IVtClassAttribute& attribute = object->_classAttrArray[static_cast<size_t>(index)];
    const KORUnicodeString column = attribute.GetName();
    // Two entries may share a PDM attribute, and the caller's list may already hold the column;
    // either way it is not added again.
    if (recordList.GetHeaderIndex(column) >= 0) continue;
    RecListAddHeader(recordList, column, attribute.GetSize(), attribute.GetType());
    if (recordList.GetHeaderIndex(column) < 0) {
      Trace("KORVtiMappingMngr::AddHeadersInRecordList. ERROR: added header not found");
      Trace("KORVtiMappingMngr::AddHeaders4VT2KORVA. ERROR: AddHeadersInRecordList FAILED");
      return E_FAIL;
    }
  }
  return S_OK;
}

// False also stands for mapping data that could not be had; the trace is what tells the two cases
// apart.
bool KORVtiMappingMngr::HasVANTOREL2KORVARevisionMapping(const KORUnicodeString& className) {
  KORVtiMngdMappingClass* object = GetInfosForClass(className);
  if (!object) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: no MngdMappingClass");
    return false;
  }
  return HasRevisionMapping(object);
}
