// KORVtiClassAttributeSrv: one PDM attribute value as the text the host shows or stores (dates in the user's
// conversion formats, references and look-ups by their display names, booleans in lower case).
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

#include <cstdint>

class KORVtiClassAttributeSrv {
 public:
  // The record's value of the attribute as text, cut to `maxLength` characters when that is above 0.
  // A record without the attribute's column answers S_OK with `present` 0 and `value` unchanged.
  // PDM errors reach the caller.
  static HRESULT GetClassAttributeValue(const IVtClassAttribute& attribute, const IVtRecord& record,
                                        KORUnicodeString& value, unsigned char& present, int16_t maxLength);
  // The attribute of the object's data as text; E_FAIL when the data has no column of that name.
  static HRESULT GetObjectAttributeValue(const IVtObject& object, const KORUnicodeString& attributeName,
                                         KORUnicodeString& value, int16_t maxLength);
  // The attribute of the item's PDM object as text; E_FAIL when the item's class has no such attribute
  // (the object is then not asked for). PDM errors are handed to the current engine's provider.
  static HRESULT GetDBItemAttributeValue(const KORIDBItemInt_var& item, const KORUnicodeString& attributeName,
                                         KORUnicodeString& value, int16_t size);
  // S_OK when the PDM class of that name has the attribute.
  static HRESULT IsAttributeAvailableOnVtClass(const KORUnicodeString& attributeName, KORUnicodeString className);
};
