// KORVtiClassAttributeSrv: PDM attribute values turned into host text, so that the mapping, the display
// names and the reports show a date, a reference or a look-up the way the PDM user has chosen to see it.
#include "items/KORVtiClassAttributeSrv.h"

#include "KORIDBItemInPDM.h"
#include "KORTime.h"
#include "KORVtiPerfoManager.h"
#include "session/KORVantorelServices.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

#include <optional>

namespace {

// The PDM session preferences holding the user's formats; the section is spelt so by the PDM.
constexpr const char* ConversionSection = "CONVERTION FORMATS";

// What a user with no format of their own sees.
const char* FallbackFormat(const char* key) {
  if (KORString(key) == KORString("TIME")) return "%H:%M:%S";
  if (KORString(key) == KORString("TIMESTAMP")) return "%Y-%m-%d %H:%M:%S";
  return "%Y-%m-%d";
}

// The value of a date, time or time stamp column in the user's format of that kind, read at each call so
// that a change of preference shows at once. Nothing when the session utility cannot be had.
std::optional<KORUnicodeString> Formatted(const IVtRecord& record, const KORUnicodeString& column, const char* key) {
  IVtSessionUtil util;
  if (AttachVtSessionUtil(util) != 0) return std::nullopt;
  KORUnicodeString format = util.CurrentSessionPreference(ConversionSection, key);
  const KORVariant stored = record.GetValue(column);
  if (stored.Type() == VT_EMPTY || stored.Type() == VT_NULL) return KORUnicodeString();
  // An empty format would show every date as nothing: the value is not lost for want of a preference.
  if (format.IsEmpty()) format = FallbackFormat(key);
  // A value that is no number is shown as the PDM holds it rather than as a made-up date.
  KORVariant seconds;
  if (FAILED(VariantChangeType(&seconds, &stored, 0, VT_R8))) return record.GetValueAsString(column);
  // PDM dates are whole seconds since 1970, kept and shown in UTC so a day does not move with the zone.
  const KORTime time(static_cast<std::int64_t>(seconds.dblVal));
  return KORUnicodeString(time.Format(format.ToUTF8().c_str(), true));
}

// A yes/no value is "true" or "false"; any other value keeps its own text.
KORUnicodeString YesNoText(const IVtRecord& record, const KORUnicodeString& column) {
  const KORVariant stored = record.GetValue(column);
  if (stored.Type() != VT_BOOL) return record.GetValueAsString(column);
  KORVariant text;
  if (FAILED(VariantChangeType(&text, &stored, VARIANT_ALPHABOOL, VT_BSTR))) return record.GetValueAsString(column);
  return KORUnicodeString::BuildFromBSTR(text.bstrVal).ToLower();
}

// The types whose value is shown as the record holds it: texts and numbers, and the PDM's other plain types
// (5, 6, 9, 17 to 21). Any type not shown as stored, formatted, yes/no or a reference shows as empty.
bool ShownAsStored(short type) {
  switch (type) {
    case KORVtiColumn::TextType: case KORVtiColumn::SmallIntType: case KORVtiColumn::IntegerType:
    case KORVtiColumn::DoubleType: case 5: case 6: case 9: case 17: case 18: case 19: case 20: case 21:
      return true;
    default:
      return false;
  }
}

// A reference held as a number: the referenced object or look-up value by the name it is shown by.
HRESULT ReferenceByNumber(const IVtClassAttribute& attribute, const IVtSession& session, const IVtClass& referenced,
                          long number, KORUnicodeString& text) {
  if (number == KORVtiNoObjectId) {
    text = KORUnicodeString();
    return S_OK;
  }
  const short classType = referenced ? referenced.GetClassType() : short(0);
  IVtObjectStore store = session.GetObjectStore();
  if (!store) return E_FAIL;
  if (KORVtiIsObjectClassType(classType)) {
    // Negative identifiers point to no stored object: whatever the caller had stays.
    if (number < 0) return S_OK;
    const short classId = referenced.GetClassId();
    IVtLookUpObject reference =
        store.GetVtClassReferenceObject(classId, number, attribute.GetReferencedProjectionId());
    if (!reference) {
      text = KORUnicodeString();
      return S_OK;
    }
    const KORUnicodeString table = referenced.GetTableName();
    if (table == KORUnicodeString("RQX_KORVA_ENVIRONMENT")) {
      // An environment is known by its name, whatever projection the reference uses.
      IVtObject environment;
      if (AttachVtObject(environment, classId) != 0) return E_FAIL;
      environment.SetObjectId(reference.GetId());
      environment.AddAttributes("RQX_NAME");
      environment.RetrieveAttributes();
      IVtRecord data = environment.GetData();
      text = data ? data.GetValueAsString("RQX_NAME") : KORUnicodeString();
      return S_OK;
    }
    text = reference.GetDisplayValue(table == KORUnicodeString("STATE") ? 0 : 1);
    return S_OK;
  }
  if (KORVtiIsLookUpClassType(classType)) {
    IVtLookUpObject value = store.GetVtLookUp(referenced.GetClassId(), number);
    if (!value) return E_FAIL;
    text = value.GetDisplayName();
    return S_OK;
  }
  return E_FAIL;
}

// A reference held as a text: a look-up value by its unique name.
HRESULT ReferenceByName(const IVtSession& session, const IVtClass& referenced, const KORUnicodeString& name,
                        KORUnicodeString& text) {
  if (name.IsEmpty()) {
    text = KORUnicodeString();
    return S_OK;
  }
  const short classType = referenced ? referenced.GetClassType() : short(0);
  if (KORVtiIsObjectClassType(classType)) {
    text = KORUnicodeString();
    return S_OK;
  }
  if (!KORVtiIsLookUpClassType(classType)) return E_FAIL;
  IVtObjectStore store = session.GetObjectStore();
  IVtLookUpObjects values = store ? store.GetLookUpList(referenced.GetClassId()) : IVtLookUpObjects();
  IVtLookUpObject value = values ? values.ItemByUniqueName(name) : IVtLookUpObject();
  if (!value) return E_FAIL;
  text = value.GetDisplayName();
  return S_OK;
}

HRESULT ReferenceText(const IVtClassAttribute& attribute, const IVtRecord& record, const KORUnicodeString& column,
                      const IVtSession& session, KORUnicodeString& text) {
  const short referencedId = attribute.GetReferencedClassId();
  const KORVariant stored = record.GetValue(column);
  auto referenced = [&] {
    IVtMetaInfo meta = session.GetMetaInfo();
    return meta ? meta.GetVtClass(referencedId) : IVtClass();
  };
  switch (stored.Type()) {
    case VT_EMPTY:
    case VT_NULL:
      text = KORUnicodeString();
      return S_OK;
    case VT_BSTR:
      return ReferenceByName(session, referenced(), KORUnicodeString::BuildFromBSTR(stored.bstrVal), text);
    case VT_I2:
    case VT_I4:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_I8:
      return ReferenceByNumber(attribute, session, referenced(), stored.ToLong(), text);
    default:
      text = record.GetValueAsString(column);
      return S_OK;
  }
}

}  // namespace

HRESULT KORVtiClassAttributeSrv::GetClassAttributeValue(const IVtClassAttribute& attribute, const IVtRecord& record,
                                                        KORUnicodeString& value, unsigned char& present,
                                                        int16_t maxLength) {
  KORVtiPerfoInstance probe("Misc", "GetClassAttributeValue");
  present = 0;
  RecListPrintForDebug(record, "iIVtRecord_in_GetClassAttributeValue");
  IVtSession session = VTCOMUtilDetail::ConnectedSession();
  if (!session || !attribute || !record) return E_FAIL;

  const KORUnicodeString name = attribute.GetName();
  const short type = attribute.GetType();
  bool hasColumn = false;
  // Column names compare as the PDM compares them, ignoring case.
  for (long i = 0, n = record.GetHeaderCount(); i < n && !hasColumn; ++i)
    hasColumn = record.GetHeaderName(i).EqualsIgnoringCase(name);
  present = hasColumn ? 1 : 0;
  if (!hasColumn) return S_OK;

  KORUnicodeString text;
  if (const char* key = KORVtiConversionFormatKey(type)) {
    std::optional<KORUnicodeString> formatted = Formatted(record, name, key);
    if (!formatted) return E_FAIL;
    text = std::move(*formatted);
  } else if (type == KORVtiColumn::YesNoType) {
    text = YesNoText(record, name);
  } else if (type == KORVtiColumn::ReferenceType) {
    // A number below 0 that points to no stored object keeps the caller's value.
    text = value;
    if (FAILED(ReferenceText(attribute, record, name, session, text))) return E_FAIL;
  } else if (ShownAsStored(type)) {
    text = record.GetValueAsString(name);
  }
  if (maxLength > 0 && text.GetLength() > maxLength) text = text.Left(maxLength);
  value = std::move(text);
  return S_OK;
}

HRESULT KORVtiClassAttributeSrv::GetObjectAttributeValue(const IVtObject& object, const KORUnicodeString& attributeName,
                                                         KORUnicodeString& value, int16_t maxLength) {
  auto find = [&] {
    IVtClass vtClass = object.GetVtClass();
    IVtClassAttributes attributes = vtClass ? vtClass.GetAttributes() : IVtClassAttributes();
    return attributes ? attributes.ItemByName(attributeName) : IVtClassAttribute();
  };
  IVtClassAttribute attribute = find();
  if (!attribute) {
    object.Retrieve();
    attribute = find();
  }
  unsigned char present = 0;
  const HRESULT result = GetClassAttributeValue(attribute, object.GetData(), value, present, maxLength);
  if (SUCCEEDED(result) && !present) return E_FAIL;
  return result;
}

HRESULT KORVtiClassAttributeSrv::GetDBItemAttributeValue(const KORIDBItemInt_var& item,
                                                         const KORUnicodeString& attributeName, KORUnicodeString& value,
                                                         int16_t size) {
  (void)size;  // every caller asks for 1000 characters, which is what is read
  if (!item) return E_FAIL;
  KORIDBItemInPDM_var inPdm(item.get());
  int16_t classId = 0;
  int32_t objectId = 0;
  if (!inPdm || FAILED(inPdm->GetClassID(classId)) || FAILED(inPdm->GetObjectID(objectId))) return E_FAIL;
  try {
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return E_FAIL;
    object.SetObjectId(objectId);
    IVtClass vtClass;
    if (AttachVtClass(vtClass, classId) != 0) return E_FAIL;
    if (!vtClass.AttributeExists(attributeName)) return E_FAIL;
    object.AddAttributes(attributeName);
    object.RetrieveAttributes();
    // The attribute exists on the class: an empty or unreadable value is still the item's value.
    (void)GetObjectAttributeValue(object, attributeName, value, 1000);
    return S_OK;
  } catch (const KORAutomationError&) {
    KORVtiReportFatalException("KORVtiClassAttributeSrv::GetDBItemAttributeValue");
    return E_FAIL;
  }
}

HRESULT KORVtiClassAttributeSrv::IsAttributeAvailableOnVtClass(const KORUnicodeString& attributeName,
                                                               KORUnicodeString className) {
  IVtClass vtClass;
  if (AttachVtClassByName(vtClass, className) != 0) return E_FAIL;
  IVtClassAttributes attributes = vtClass.GetAttributes();
  if (!attributes) return E_FAIL;
  return attributes.ItemByName(attributeName) ? S_OK : E_FAIL;
}
