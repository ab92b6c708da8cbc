// The attribute mapping manager: loading of the PDM's mapping definition into the class and group-type
// caches, the translations host to PDM and PDM to host, revision attributes and revision blocks.
#include "mapping/KORVtiMappingMngr.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KORIDBItemInPDM.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"
#include "engine/CCADDllApp.h"
#include "items/KORVtiClassAttributeSrv.h"
#include "session/VTCOMUtil.h"

KORVtiStatic<KORListPtr<KORVtiMngdMappingClass>> KORVtiMappingMngr::_MappingClasses;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_MappingClassNames;
KORVtiStatic<KORListPtr<KORVtiMngdMappingClass>> KORVtiMappingMngr::_AdditionnalMappingClasses;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_AdditionnalMappingClassNames;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_RevisionAttributes;
KORVtiStatic<KORListValKORUnicodeString> KORVtiMappingMngr::_ForbiddenAttributes;

namespace {

constexpr const char* Catalog = "KORVantorelIntegration";
constexpr int ReportWarning = 2;

constexpr const char* EnvironmentTable = "RQX_KORVA_ENVIRONMENT";

void Trace(const KORUnicodeString& text) { GetTraceVtiMMngr().Write(1, text); }
void Trace(const char* text) { GetTraceVtiMMngr().Write(1, text); }

// Cache keys of the group-type cache: a whole type and one group of it can never share a key, nor can two
// different (type, group) pairs, whatever their names hold.
KORUnicodeString WholeTypeKey(const KORUnicodeString& type) { return KORUnicodeString("*") + type; }
KORUnicodeString GroupKey(const KORUnicodeString& type, const KORUnicodeString& group) {
  return KORUnicodeString::Format("G%d:", type.GetLength()) + type + group;
}

// The entries a collection of group properties adds, from `index` on; the next free index.
int AddPropertiesToMappingClass(const IVtGroupProperties& properties, bool restrict, KORVtiMngdMappingClass& object,
                                int index) {
  KORVtiMappingMngr::Init();
  const long count = properties.GetCount();
  for (long i = 0; i < count; ++i) {
    IVtGroupProperty property = properties.GetItem(i);
    if (!property) continue;
    const KORUnicodeString hostName = property.GetName();
    const bool hostUpdatable = property.GetUpdatable();
    IVtClassesMappings mappings = property.GetMappings();
    const KORUnicodeString where = object._className + "/" + object._GroupName + "/" + hostName;
    const long mappingCount = mappings ? mappings.GetCount() : 0;
    if (mappingCount < 1) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No ClassesMappings for: ") + where);
      continue;
    }
    if (mappingCount > 1)
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: too many ClassesMappings for: ") +
            where);
    IVtClassMapping mapping = mappings.GetItem(0);
    if (!mapping) continue;
    const short maxLength = mapping.GetMaxLength();
    IVtClassAttribute attribute = mapping.GetAttribute();
    if (!attribute) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No ClassesMappings for: ") + where);
      continue;
    }
    const KORUnicodeString pdmName = attribute.GetName();
    const bool pdmUpdatable = mapping.GetUpdatable();
    if (pdmUpdatable && restrict && KORVtiMappingMngr::_ForbiddenAttributes->Contains(pdmName)) {
      Trace(KORUnicodeString(
                "KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: Mapping from KORVA to VANTOREL is forbiden for "
                "attribute: ") +
            where + "/" + pdmName);
      continue;
    }
    object.SetEntry(index, pdmName, KORVtiMappingMngr::_RevisionAttributes->Contains(pdmName), attribute, hostName,
                    maxLength, KORVtiMappingDirection(hostUpdatable, pdmUpdatable));
    ++index;
  }
  return index;
}

IVtPropertyGroupType FindGroupType(const KORUnicodeString& name) {
  if (AttachVtSpecificIntegrationStore() != 0) return {};
  IVtPropertyGroupTypes types = KORVtiGlobalSpecificIntegrationStore->GetPropertyGroupTypes();
  return types ? types.ItemByName(name) : IVtPropertyGroupType();
}

// A whole group type (a PDM class, or a named type such as "Special Attributes"). Null when a PDM failure
// cut the reading short: a partial definition must not stand for the whole one for the rest of the process.
std::unique_ptr<KORVtiMngdMappingClass> LoadGroupType(const KORUnicodeString& name, bool restrict,
                                                      KORVtiMngdMappingClass* father) {
  auto object = std::make_unique<KORVtiMngdMappingClass>(name, father);
  try {
    IVtPropertyGroupType type = FindGroupType(name);
    if (!type) return object;
    IVtPropertyGroups groups = type.GetGroups();
    if (!groups) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMGT. WARNING: No PropertyGroup defined for class: ") + name);
      return object;
    }
    const long count = groups.GetCount();
    if (count == 0)
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMGT. WARNING: No PropertyGroup defined for: ") + name);
    int total = 0;
    for (long i = 0; i < count; ++i) {
      IVtPropertyGroup group = groups.GetItem(i);
      IVtGroupProperties properties = group ? group.GetProperties() : IVtGroupProperties();
      if (properties) total += static_cast<int>(properties.GetCount());
    }
    object->SetMappingArraySize(total);
    int index = 0;
    for (long i = 0; i < count; ++i) {
      IVtPropertyGroup group = groups.GetItem(i);
      if (!group) continue;
      const KORUnicodeString groupName = group.GetName();
      IVtGroupProperties properties = group.GetProperties();
      if (!properties)
        Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMGT. WARNING: No GroupProperties for: ") + name + "/" +
              groupName);
      else if (properties.GetCount() == 0)
        Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No GroupProperties for: ") + name +
              "/" + groupName);
      else
        index = AddPropertiesToMappingClass(properties, restrict, *object, index);
    }
    object->SetCount(index);
    return object;
  } catch (const KORAutomationError&) {
    Trace("KORVtiMappingMngr::GetInfosForMGT. ERROR: exception caught in GetInfosForMGT");
    return nullptr;
  }
}

std::unique_ptr<KORVtiMngdMappingClass> LoadGroup(const KORUnicodeString& typeName, const KORUnicodeString& groupName,
                                                  bool restrict, KORVtiMngdMappingClass* father) {
  auto object = std::make_unique<KORVtiMngdMappingClass>(typeName, groupName, father);
  try {
    IVtPropertyGroupType type = FindGroupType(typeName);
    if (!type) return object;
    IVtPropertyGroups groups = type.GetGroups();
    if (!groups) {
      Trace(KORUnicodeString(
                "KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No MappingGroupType defined for class: ") +
            typeName);
      return object;
    }
    if (groups.GetCount() == 0)
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No PropertyGroup defined for: ") +
            typeName);
    IVtPropertyGroup group = groups.ItemByName(groupName);
    if (!group) {
      Trace(KORUnicodeString(
                "KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No PropertyGroup defined for class: ") +
            typeName);
      return object;
    }
    IVtGroupProperties properties = group.GetProperties();
    if (!properties || properties.GetCount() == 0) {
      Trace(KORUnicodeString("KORVtiMappingMngr::GetInfosForMappingGroup. WARNING: No GroupProperties for: ") + typeName +
            "/" + groupName);
      return object;
    }
    object->SetMappingArraySize(static_cast<int>(properties.GetCount()));
    object->SetCount(AddPropertiesToMappingClass(properties, restrict, *object, 0));
    return object;
  } catch (const KORAutomationError&) {
    Trace("KORVtiMappingMngr::GetInfosForMappingGroup. ERROR: exception caught in GetInfosForMappingGroup");
    return nullptr;
  }
}

// Collected attributes: (mapping data, entry index), in collection order.
using Pairs = std::vector<std::pair<KORVtiMngdMappingClass*, int>>;

HRESULT Collect(const KORUnicodeString& className, bool toPdm, Pairs& pairs) {
  const char* name = toPdm ? "GetMappedAttributes4KORVA2VANTOREL" : "GetMappedAttributes4VANTOREL2KORVA";
  KORVtiMngdMappingClass* object = KORVtiMappingMngr::GetInfosForClass(className);
  if (!object) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: no MngdMappingClass", name));
    return E_FAIL;
  }
  for (int i = 0; i < object->_count; ++i) {
    const KORVTI_MAPPING_DIRECTION direction = object->_dirArray[static_cast<size_t>(i)];
    if (toPdm ? KORVtiMapsToPdm(direction) : KORVtiMapsToHost(direction)) pairs.emplace_back(object, i);
  }
  if (object->_father && FAILED(Collect(object->_father->_className, toPdm, pairs))) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: recursive %s FAILED", name, name));
    return E_FAIL;
  }
  return S_OK;
}

// The document an entry of the save report is about.
KORDocumentRef DocumentOf(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  if (item) item->GetDocument(document);
  return document;
}

void Report(const char* key, const KORIDBItemInt_var& item, const KORUnicodeString& text, int type = 3) {
  KORDocumentRef document = DocumentOf(item);
  KORVtiReportError* entry = document ? AddErrorToReport(key, Catalog, text, document) : AddErrorToReport(key, Catalog, text);
  if (entry) entry->SetInformationOnErrorType(type);
}

// What one host value becomes in the PDM, worked out before any column is added.
struct PdmValue {
  enum class Kind { Integer, Double, Text, Empty, Unmappable } kind = Kind::Unmappable;
  long number = 0;
  double real = 0.0;
  KORUnicodeString format;
  KORUnicodeString reason;
};

PdmValue Unmappable(const char* reason) {
  PdmValue v;
  v.reason = reason;
  return v;
}

// The object of the environment table whose RQX_NAME is the value; 0 when there is none.
long EnvironmentObject(const IVtObjectStore& store, const KORUnicodeString& name) {
  IVtSimpleQuery query = store.NewSimpleQuery();
  if (!query) return 0;
  // The value is compared here, never pasted into the statement.
  query.SetSelectStatement(KORUnicodeString::Format("SELECT OBJECT_ID,RQX_NAME FROM %s", EnvironmentTable));
  if (query.Run() != 0) return 0;
  IVtRecordList result = query.GetQueryResult();
  for (long row = 0, n = result ? result.GetRecordCount() : 0; row < n; ++row) {
    KORUnicodeString found;
    long id = 0;
    if (result.GetValueAsString("RQX_NAME", row, found) == 0 && found == name &&
        result.GetValueAsInteger("OBJECT_ID", row, id) == 0)
      return id;
  }
  return 0;
}

PdmValue Prepare(const IVtClassAttribute& attribute, const KORUnicodeString& value) {
  PdmValue prepared;
  const short referenced = attribute.GetReferencedClassId();
  if (referenced > 0) {
    IVtClass referencedClass;
    if (AttachVtClass(referencedClass, referenced) != 0) {
      Trace("KORVtiMappingMngr::AddFormattedValueInRecordList. ERROR: AttachVtClass FAILED");
      return Unmappable("its referenced class cannot be read");
    }
    // No value is no reference: the PDM keeps what it holds.
    if (value.IsEmpty()) {
      prepared.kind = PdmValue::Kind::Empty;
      return prepared;
    }
    IVtSession session = VtCADInterface->GetSession();
    IVtObjectStore store = session ? session.GetObjectStore() : IVtObjectStore();
    if (!store) return Unmappable("there is no PDM session");
    const short classType = referencedClass.GetClassType();
    long id = 0;
    if (KORVtiIsObjectClassType(classType)) {
      if (referencedClass.GetTableName() != KORUnicodeString(EnvironmentTable))
        return Unmappable("references to objects of that class are not mapped");
      id = EnvironmentObject(store, value);
      if (id == 0) return Unmappable("no PDM object has that name");
    } else if (KORVtiIsLookUpClassType(classType)) {
      IVtLookUpObjects lookUps = store.GetLookUpList(referenced);
      IVtLookUpObject entry = lookUps ? lookUps.ItemByUniqueName(value) : IVtLookUpObject();
      if (!entry) return Unmappable("no look-up value has that name");
      id = entry.GetId();
    } else {
      return Unmappable("references to that kind of class are not mapped");
    }
    prepared.kind = PdmValue::Kind::Integer;
    prepared.number = id;
    return prepared;
  }
  const short type = attribute.GetType();
  if (type == KORVtiColumn::DoubleType) {
    if (value.IsEmpty()) {
      prepared.kind = PdmValue::Kind::Empty;
      return prepared;
    }
    const std::string text = value.ToUTF8();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    while (end && *end == ' ') ++end;
    if (!end || end == text.c_str() || *end != '\0') return Unmappable("it is not a number");
    prepared.kind = PdmValue::Kind::Double;
    prepared.real = number;
    return prepared;
  }
  IVtSessionUtil util;
  if (AttachVtSessionUtil(util) != 0) {
    Trace("KORVtiMappingMngr::AddFormattedValueInRecordList. ERROR: AttachVtSessionUtil FAILED");
    return Unmappable("the PDM session utility cannot be had");
  }
  if (const char* key = KORVtiConversionFormatKey(type))
    prepared.format = util.CurrentSessionPreference("CONVERTION FORMATS", key);
  prepared.kind = PdmValue::Kind::Text;
  if (type == KORVtiColumn::TextType) return prepared;
  // The PDM parses the text: it is tried on a list of its own first, so that a value the PDM refuses adds no
  // empty column that would clear what the PDM holds.
  IVtRecordList trial;
  if (AttachVtRecordList(trial) != 0) return Unmappable("no record list can be had");
  const KORUnicodeString name = attribute.GetName();
  if (trial.AddHeader(name, attribute.GetSize(), type) != 0 ||
      trial.SetFormattedValueAsString(name, 0, prepared.format, value) != 0)
    return Unmappable("the PDM does not take it as a value of that attribute");
  return prepared;
}

short Write(const IVtRecordList& list, const KORUnicodeString& column, const PdmValue& value,
            const KORUnicodeString& text) {
  switch (value.kind) {
    case PdmValue::Kind::Integer: return list.SetValueAsInteger(column, 0, value.number);
    case PdmValue::Kind::Double: return list.SetValueAsDouble(column, 0, value.real);
    case PdmValue::Kind::Text: return list.SetFormattedValueAsString(column, 0, value.format, text);
    case PdmValue::Kind::Empty: return list.SetValue(column, 0, KORVariant());
    case PdmValue::Kind::Unmappable: break;
  }
  return 1;
}

HRESULT AddHeadersAndValuesInRecordList(const KORIDBItemInt_var& item, const IVtRecordList& list, const Pairs& pairs,
                                        const KORListValKORUnicodeString& names,
                                        const KORListValKORUnicodeString& values) {
  for (const auto& [object, index] : pairs) {
    if (!object) {
      Trace("KORVtiMappingMngr::AddHeadersAndValuesInRecordList. INTERNAL ERROR: current MappingClass is NULL");
      return E_FAIL;
    }
    const size_t at = static_cast<size_t>(index);
    const KORUnicodeString& hostName = object->_attrKALArray[at];
    const int position = names.Locate(hostName);
    if (position == 0 || position > values.Size()) {
      Trace("KORVtiMappingMngr::AddHeadersAndValuesInRecordList. INTERNAL ERROR: Unknown KORVA property");
      continue;
    }
    const IVtClassAttribute& attribute = object->_classAttrArray[at];
    const KORUnicodeString column = attribute.GetName();
    // A column the caller put in, or an earlier (more specific) mapping wrote, keeps its value.
    if (list.GetHeaderIndex(column) >= 0) continue;
    KORUnicodeString value = values[position];
    const int16_t size = object->_displaySizesArray[at];
    if (size > 0 && value.GetLength() > size) {
      Report("MappingValueTruncated", item,
             hostName + " (" + column + "): \"" + value + "\" " +
                 KORUnicodeString::Format("is cut to its first %d characters", int(size)),
             ReportWarning);
      value = value.Left(size);
    }
    const PdmValue prepared = Prepare(attribute, value);
    if (prepared.kind == PdmValue::Kind::Unmappable) {
      Report("MappingValueNotMapped", item, hostName + " (" + column + "): \"" + value + "\" is not written: " +
                                                 prepared.reason);
      continue;
    }
    // An empty reference changes nothing in the PDM.
    if (prepared.kind == PdmValue::Kind::Empty && attribute.GetReferencedClassId() > 0) continue;
    RecListAddHeader(list, column, attribute.GetSize(), attribute.GetType());
    if (list.GetHeaderIndex(column) < 0) {
      Trace("KORVtiMappingMngr::AddHeadersAndValuesInRecordList. ERROR: added header not found");
      return E_FAIL;
    }
    if (Write(list, column, prepared, value) != 0) {
      Trace("KORVtiMappingMngr::AddHeadersAndValuesInRecordList. ERROR: AddFormattedValueInRecordList FAILED");
      Report("MappingValueNotMapped", item, hostName + " (" + column + "): \"" + value + "\" is refused by the PDM");
      return E_FAIL;
    }
  }
  return S_OK;
}

// The host values of the collected properties, each name asked once; found later by name.
HRESULT ReadKORVAValues(const KORIDBItem_var& dbItem, const Pairs& pairs, KORListValKORUnicodeString& names,
                        KORListValKORUnicodeString& values) {
  names.RemoveAll();
  values.RemoveAll();
  for (const auto& [object, index] : pairs)
    if (object && !names.Contains(object->_attrKALArray[static_cast<size_t>(index)]))
      names.Append(object->_attrKALArray[static_cast<size_t>(index)]);
  if (FAILED(dbItem->GetProperties(names, values, 1))) {
    Trace("KORVtiMappingMngr::ReadKORVAValues. ERROR: hDBItem->GetProperties FAILED");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT MapPairs(const char* operation, const KORIDBItemInt_var& item, const IVtRecordList& list, const Pairs& pairs) {
  KORIDBItem_var dbItem(item.get());
  if (!dbItem) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: not a KORIDBItem", operation));
    return E_FAIL;
  }
  KORListValKORUnicodeString names, values;
  if (FAILED(ReadKORVAValues(dbItem, pairs, names, values))) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: ReadKORVAValues FAILED", operation));
    return E_FAIL;
  }
  if (FAILED(AddHeadersAndValuesInRecordList(item, list, pairs, names, values))) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: AddHeadersAndValuesInRecordList FAILED", operation));
    return E_FAIL;
  }
  return S_OK;
}

// One entry's PDM value written into the host property; false when the value could not be formatted.
// Whether the PDM's value is its cut copy of a longer value the document holds: the host writes an entry's
// value cut to its size, and that copy must never replace the whole value in the document.
bool IsCutCopyOfHostValue(const KORIDBItem_var& dbItem, const KORVtiMngdMappingClass& object, size_t at,
                          const KORUnicodeString& hostName, const KORUnicodeString& pdmValue) {
  const int16_t size = object._displaySizesArray[at];
  if (size <= 0 || pdmValue.GetLength() != size || !KORVtiMapsToPdm(object._dirArray[at])) return false;
  KORListValKORUnicodeString names{hostName}, values;
  if (FAILED(dbItem->GetProperties(names, values, 1))) return false;
  const int position = names.Locate(hostName);
  if (position == 0 || position > values.Size()) return false;
  const KORUnicodeString& held = values[position];
  return held.GetLength() > size && held.Left(size) == pdmValue;
}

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
  if (present && IsCutCopyOfHostValue(dbItem, object, at, hostName, value)) return true;
  if (present && FAILED(dbItem->SetProperty(hostName, value)))
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. WARNING: SetProperty(", operation) + hostName + "," + value +
          ") FAILED");
  return true;
}

HRESULT VANTOREL2KORVArecursive(const KORIDBItemInt_var& item, const IVtRecord& record,
                                const KORUnicodeString& className, bool both) {
  KORVtiMngdMappingClass* object = KORVtiMappingMngr::GetInfosForClass(className);
  if (!object) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVArecursive. ERROR: no MngdMappingClass");
    return E_FAIL;
  }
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
    if (direction != KORVTI_VANTOREL2KORVA && !(both && direction == KORVTI_BOTH)) continue;
    if (!WriteEntry("VANTOREL2KORVArecursive", dbItem, *object, i, record, object->_attrKALArray[static_cast<size_t>(i)]))
      return E_FAIL;
  }
  return S_OK;
}

bool HasRevisionMapping(const KORVtiMngdMappingClass* object) {
  if (!object) return false;
  if (HasRevisionMapping(object->_father)) return true;
  for (int i = 0; i < object->_count; ++i)
    if (object->_IsRevision[static_cast<size_t>(i)] && KORVtiMapsToHost(object->_dirArray[static_cast<size_t>(i)]))
      return true;
  return false;
}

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

// The cached objects, owned here so that whatever is cached when the process ends is freed with it.
std::vector<std::unique_ptr<KORVtiMngdMappingClass>>& Owned() {
  static std::vector<std::unique_ptr<KORVtiMngdMappingClass>> owned;
  return owned;
}

KORVtiMngdMappingClass* Own(std::unique_ptr<KORVtiMngdMappingClass> object) {
  Owned().push_back(std::move(object));
  return Owned().back().get();
}

void Free(const KORVtiMngdMappingClass* object) {
  auto& owned = Owned();
  for (auto it = owned.begin(); it != owned.end(); ++it)
    if (it->get() == object) {
      owned.erase(it);
      return;
    }
}

void Destroy(KORListPtr<KORVtiMngdMappingClass>& objects, KORListValKORUnicodeString& names) {
  for (int i = 1; i <= objects.Size(); ++i) Free(objects[i]);
  objects.RemoveAll();
  names.RemoveAll();
}

}  // namespace

KORVtiMappingMngr::~KORVtiMappingMngr() { ResetAll(); }

void KORVtiMappingMngr::Init() {
  if (_RevisionAttributes->IsEmpty())
    for (const char* name : {"STATE", "USER_ID_MOD", "MODIFICATION_DATE", "REVISION", "PHASE", "PAR_REVISION",
                             "APPROVAL_DATE", "EFFECTIVE_FROM", "EFFECTIVE_UNTIL", "UNDER_OPERATION", "RQX_ORG_USER_ID",
                             "RQX_ORG_CREATEDATE", "RQX_APPROVED_BY", "CREATION_DATE"})
      _RevisionAttributes->Append(KORUnicodeString(name));
  if (_ForbiddenAttributes->IsEmpty())
    for (const char* name : {"FILE_TYPE", "FILE_NAME", "DIRECTORY", "CAD_REF_FILE_NAME", "CAD_REF_DIRECTORY",
                             "RQX_CAD_DIRTYFLAG", "RQX_COMPONENT_NAME"})
      _ForbiddenAttributes->Append(KORUnicodeString(name));
}

KORVtiMngdMappingClass* KORVtiMappingMngr::GetInfosForClass(const KORUnicodeString& className) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "GetInfosForClass");
  if (const int at = _MappingClassNames->Locate(className)) return (*_MappingClasses)[at];
  KORVtiMngdMappingClass* father = nullptr;
  KORUnicodeString parent;
  if (S_GetParentClassName(className, parent)) {
    father = GetInfosForClass(parent);
    // Without its parent's mapping a class's mapping would silently lack the inherited entries.
    if (!father) return nullptr;
  }
  std::unique_ptr<KORVtiMngdMappingClass> loaded = LoadGroupType(className, true, father);
  if (!loaded) return nullptr;
  KORVtiMngdMappingClass* object = Own(std::move(loaded));
  _MappingClasses->Append(object);
  _MappingClassNames->Append(className);
  return object;
}

KORVtiMngdMappingClass* KORVtiMappingMngr::GetInfosForMGT(const KORUnicodeString& groupType) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "GetInfosForMGT");
  const KORUnicodeString key = WholeTypeKey(groupType);
  if (const int at = _AdditionnalMappingClassNames->Locate(key)) return (*_AdditionnalMappingClasses)[at];
  std::unique_ptr<KORVtiMngdMappingClass> loaded = LoadGroupType(groupType, false, nullptr);
  if (!loaded) return nullptr;
  KORVtiMngdMappingClass* object = Own(std::move(loaded));
  _AdditionnalMappingClasses->Append(object);
  _AdditionnalMappingClassNames->Append(key);
  return object;
}

KORVtiMngdMappingClass* KORVtiMappingMngr::GetInfosForMGT(const KORUnicodeString& groupType,
                                                          const KORUnicodeString& groupName) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "GetInfosForMGT");
  const KORUnicodeString key = GroupKey(groupType, groupName);
  if (const int at = _AdditionnalMappingClassNames->Locate(key)) return (*_AdditionnalMappingClasses)[at];
  std::unique_ptr<KORVtiMngdMappingClass> loaded = LoadGroup(groupType, groupName, false, nullptr);
  if (!loaded) return nullptr;
  KORVtiMngdMappingClass* object = Own(std::move(loaded));
  _AdditionnalMappingClasses->Append(object);
  _AdditionnalMappingClassNames->Append(key);
  return object;
}

HRESULT KORVtiMappingMngr::KORVA2VANTOREL(const KORIDBItemInt_var& item, const IVtRecordList& recordList,
                                          const KORUnicodeString& className) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "KORVA2VANTOREL");
  if (!GetInfosForClass(className)) {
    Trace("KORVtiMappingMngr::KORVA2VANTOREL. ERROR: no MngdMappingClass");
    return E_FAIL;
  }
  Pairs pairs;
  if (FAILED(Collect(className, true, pairs))) {
    Trace("KORVtiMappingMngr::KORVA2VANTOREL. ERROR: GetMappedAttributes4KORVA2VANTOREL FAILED");
    return E_FAIL;
  }
  return MapPairs("KORVA2VANTOREL", item, recordList, pairs);
}

HRESULT KORVtiMappingMngr::FirstKORVA2VANTOREL(const KORIDBItemInt_var& item, const IVtRecordList& recordList) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "FirstKORVA2VANTOREL");
  KORUnicodeString behavior;
  if (item) item->GetIntegrationBehavior(behavior);
  if (behavior.IsEmpty()) {
    Trace("KORVtiMappingMngr::FirstKORVA2VANTOREL. ERROR: no class behavior");
    return E_FAIL;
  }
  KORListValKORUnicodeString classes;
  KORVtiCADDllApp->GetClassesOfBehavior(behavior, classes);
  Pairs pairs;
  for (int i = 1; i <= classes.Size(); ++i)
    if (!GetInfosForClass(classes[i]) || FAILED(Collect(classes[i], true, pairs))) {
      Trace("KORVtiMappingMngr::FirstKORVA2VANTOREL. ERROR: GetMappedAttributes4KORVA2VANTOREL FAILED");
      return E_FAIL;
    }
  return MapPairs("FirstKORVA2VANTOREL", item, recordList, pairs);
}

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

HRESULT KORVtiMappingMngr::GetSpecialAttribute(const KORUnicodeString& name, KORUnicodeString& pdmAttribute,
                                               int16_t& displaySize, IVtClassAttribute& attribute,
                                               KORVTI_MAPPING_DIRECTION& direction) {
  KORVtiMngdMappingClass* special = GetInfosForMGT("Special Attributes");
  if (!special || special->_count == 0) return E_FAIL;
  for (int i = 0; i < special->_count; ++i) {
    const size_t at = static_cast<size_t>(i);
    if (special->_attrKALArray[at].Strip(KORStripMode::Both, u'`') != name) continue;
    pdmAttribute = special->_attrVNRArray[at];
    displaySize = special->_displaySizesArray[at];
    attribute = special->_classAttrArray[at];
    direction = special->_dirArray[at];
    return S_OK;
  }
  return E_FAIL;
}

bool KORVtiMappingMngr::HasVANTOREL2KORVARevisionMapping(const KORUnicodeString& className) {
  KORVtiMngdMappingClass* object = GetInfosForClass(className);
  if (!object) {
    Trace("KORVtiMappingMngr::VANTOREL2KORVA_Rev. ERROR: no MngdMappingClass");
    return false;
  }
  return HasRevisionMapping(object);
}

HRESULT KORVtiMappingMngr::RemoveTerminalClass(const KORUnicodeString& className) {
  const int at = _MappingClassNames->Locate(className);
  if (at == 0 || !(*_MappingClasses)[at]) return E_FAIL;
  KORVtiMngdMappingClass* object = (*_MappingClasses)[at];
  for (int i = 1; i <= _MappingClasses->Size(); ++i)
    if ((*_MappingClasses)[i] && (*_MappingClasses)[i]->_father == object) return E_FAIL;
  _MappingClasses->RemovePosition(at);
  _MappingClassNames->RemovePosition(at);
  Free(object);
  return S_OK;
}

void KORVtiMappingMngr::ResetAll() {
  if (_MappingClasses.IsBuilt() && _MappingClassNames.IsBuilt()) Destroy(*_MappingClasses, *_MappingClassNames);
  if (_AdditionnalMappingClasses.IsBuilt() && _AdditionnalMappingClassNames.IsBuilt())
    Destroy(*_AdditionnalMappingClasses, *_AdditionnalMappingClassNames);
}

void KORVtiMappingMngr::Dump(FILE* stream) {
  const KORUnicodeString rule("=======================================");
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, "========== KORVtiMappingMngr ==========");
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, KORUnicodeString());
  for (int i = 1; i <= _MappingClasses->Size(); ++i)
    if ((*_MappingClasses)[i]) (*_MappingClasses)[i]->Dump(stream);
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, KORUnicodeString());
  for (int i = 1; i <= _AdditionnalMappingClasses->Size(); ++i)
    if ((*_AdditionnalMappingClasses)[i]) (*_AdditionnalMappingClasses)[i]->Dump(stream);
  KORVtiMappingDumpLine(stream, rule);
  KORVtiMappingDumpLine(stream, rule);
}
