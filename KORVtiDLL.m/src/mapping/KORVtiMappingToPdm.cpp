// The attribute mapping from host to PDM: the host values of the mapped properties prepared for their PDM
// attributes (look-ups, references, numbers, dates, display sizes) and written into the save's record list.
#include "mapping/KORVtiMappingMngr.h"
#include "mapping/KORVtiMappingPairs.h"
#include "session/KORVtiConnectedState.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "session/VTCOMUtil.h"

namespace {

using KORVtiMappingPairs::Collect;
using KORVtiMappingPairs::Pairs;
using KORVtiMappingPairs::Trace;

constexpr const char* Catalog = "KORVantorelIntegration";
// Type for a value that is written in shortened form; entries for values that are not written take
// Report's default of 3.
constexpr int ReportWarning = 2;

// Used twice: as the table EnvironmentObject queries and as the one object table Prepare accepts
// for references, so both follow a change here.
constexpr const char* EnvironmentTable = "RQX_KORVA_ENVIRONMENT";

// The document an entry of the save report is about.
KORDocumentRef DocumentOf(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  if (item) item->GetDocument(document);
  return document;
}

// Without a document, from a null item or one that gives none, the entry is still made but not
// tied to a document.
void Report(const char* key, const KORIDBItemInt_var& item, const KORUnicodeString& text, int type = 3) {
  KORDocumentRef document = DocumentOf(item);
  KORVtiReportError* entry = document ? AddErrorToReport(key, Catalog, text, document) : AddErrorToReport(key, Catalog, text);
  if (entry) entry->SetInformationOnErrorType(type);
}

// What one host value becomes in the PDM, worked out before any column is added.
struct PdmValue {
  // kind decides which field counts: number for Integer, real for Double, format for Text, reason
  // for Unmappable. Empty uses none. The Unmappable start value means that a result nobody filled
  // in is not written.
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
  // No query or a failed run gives 0 as well, which Prepare treats like a name that was not found.
  IVtSimpleQuery query = store.NewSimpleQuery();
  if (!query) return 0;
  // The value is compared here, never pasted into the statement.
  query.SetSelectStatement(KORUnicodeString::Format("SELECT OBJECT_ID,RQX_NAME FROM %s", EnvironmentTable));
  if (query.Run() != 0) return 0;
  IVtRecordList result = query.GetQueryResult();
  // The first row whose name matches exactly and whose identifier can be read wins. The query has
  // no filter, so the cost grows with the table.
  for (long row = 0, n = result ? result.GetRecordCount() : 0; row < n; ++row) {
    KORUnicodeString found;
    long id = 0;
    if (result.GetValueAsString("RQX_NAME", row, found) == 0 && found == name &&
        result.GetValueAsInteger("OBJECT_ID", row, id) == 0)
      return id;
  }
  return 0;
}

// Sorts the value by attribute: a reference becomes the identifier of the named object, a double
// is parsed here, and other types stay text for the PDM to parse. The reference test comes first,
// as such an attribute is written as an identifier and not as the name. Nothing is added to the
// save's record list here.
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
    // The kind of class decides the search: object classes go through the environment table,
    // look-up classes through their own list, and other kinds are refused.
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
    // Unlike an empty reference, which gets no column, an empty number goes on to be written as an
    // empty variant.
    if (value.IsEmpty()) {
      prepared.kind = PdmValue::Kind::Empty;
      return prepared;
    }
    const std::string text = value.ToUTF8();
    char* end = nullptr;
    // end marks where parsing stopped. Blanks after the number are passed over, so "12.5 " gives
    // 12.5, while "12.5 mm" stops at the m and is refused.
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
  // A type without a format key keeps an empty format, which is passed on as it is.
  if (const char* key = KORVtiConversionFormatKey(type))
    prepared.format = util.CurrentSessionPreference("CONVERTION FORMATS", key);
  prepared.kind = PdmValue::Kind::Text;
  if (type == KORVtiColumn::TextType) return prepared;
  // The PDM parses the text: it is tried on a list of its own first, so that a value the PDM refuses adds no
  // empty column that would clear what the PDM holds.
  IVtRecordList trial;
  if (AttachVtRecordList(trial) != 0) return Unmappable("no record list can be had");
  const KORUnicodeString name = attribute.GetName();
  // The trial uses the same column name, size, type and format as the real write, so that its
  // answer fits that write.
  if (trial.AddHeader(name, attribute.GetSize(), type) != 0 ||
      trial.SetFormattedValueAsString(name, 0, prepared.format, value) != 0)
    return Unmappable("the PDM does not take it as a value of that attribute");
  return prepared;
}

// Writes to row 0 of a column that must exist by then, and gives 0 for success like the list's own
// setters. The caller filters out Unmappable values; the 1 at the end makes one count as a failure
// should it arrive.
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

// For each pair the order is: find the host value, skip a column that is already there, cut to the
// display size, prepare, add the column, write. Pairs hold a class's own entries before its
// ancestors', so for a shared PDM attribute the class's own entry goes first, and the ancestor's
// is tried when the first added no column.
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
    // Locate counts from 1; a property the host gave no value for is traced and gets no column.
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
    // A size of 0 or less means no limit. With size 10, a value of 12 characters is reported whole
    // and loses its last 2. The cut comes before Prepare, so look-ups and parsing work on the
    // shortened text.
    if (size > 0 && value.GetLength() > size) {
      Report("MappingValueTruncated", item,
             hostName + " (" + column + "): \"" + value + "\" " +
                 KORUnicodeString::Format("is cut to its first %d characters", int(size)),
             ReportWarning);
      value = value.Left(size);
    }
    // Preparing comes before RecListAddHeader so that a value found unmappable adds no column; a
    // later pair for the same attribute can then still supply one.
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
    // One value the record list refuses leaves the others to go on: each mapped attribute reaches the PDM or
    // is named in the report.
    if (Write(list, column, prepared, value) != 0) {
      Trace("KORVtiMappingMngr::AddHeadersAndValuesInRecordList. ERROR: AddFormattedValueInRecordList FAILED");
      Report("MappingValueNotMapped", item, hostName + " (" + column + "): \"" + value + "\" is refused by the PDM");
    }
  }
  return S_OK;
}

// The host values of the collected properties, each name asked once; found later by name.
HRESULT ReadKORVAValues(const KORIDBItem_var& dbItem, const Pairs& pairs, KORListValKORUnicodeString& names,
                        KORListValKORUnicodeString& values) {
  names.RemoveAll();
  values.RemoveAll();
  // Several pairs can share a host property, so a position in names is not the index of a pair;
  // AddHeadersAndValuesInRecordList has to go through Locate.
  for (const auto& [object, index] : pairs)
    if (object && !names.Contains(object->_attrKALArray[static_cast<size_t>(index)]))
      names.Append(object->_attrKALArray[static_cast<size_t>(index)]);
  if (FAILED(dbItem->GetProperties(names, values, 1))) {
    Trace("KORVtiMappingMngr::ReadKORVAValues. ERROR: hDBItem->GetProperties FAILED");
    return E_FAIL;
  }
  return S_OK;
}

// The save's report names a document none of whose mapped attributes reach the PDM, and why.
void ReportNothingMapped(const KORIDBItemInt_var& item, const KORUnicodeString& why) {
  KORUnicodeString path;
  if (item) item->GetFilePath(path);
  Report("MappingNotWritten", item, path + ": " + why);
}

// Common last step of KORVA2VANTOREL and FirstKORVA2VANTOREL; operation serves the trace texts.
// The host values are read in one call before the record list is touched, so a failed read leaves
// the list unchanged.
HRESULT MapPairs(const char* operation, const KORIDBItemInt_var& item, const IVtRecordList& list, const Pairs& pairs) {
  KORIDBItem_var dbItem(item.get());
  if (!dbItem) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: not a KORIDBItem", operation));
    return E_FAIL;
  }
  KORListValKORUnicodeString names, values;
  if (FAILED(ReadKORVAValues(dbItem, pairs, names, values))) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: ReadKORVAValues FAILED", operation));
    ReportNothingMapped(item, "its properties could not be read");
    return E_FAIL;
  }
  if (FAILED(AddHeadersAndValuesInRecordList(item, list, pairs, names, values))) {
    Trace(KORUnicodeString::Format("KORVtiMappingMngr::%s. ERROR: AddHeadersAndValuesInRecordList FAILED", operation));
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

// Both ways of failing to get the mapping data leave recordList unchanged and put the same text in
// the report.
HRESULT KORVtiMappingMngr::KORVA2VANTOREL(const KORIDBItemInt_var& item, const IVtRecordList& recordList,
                                          const KORUnicodeString& className) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "KORVA2VANTOREL");
  if (!GetInfosForClass(className)) {
    Trace("KORVtiMappingMngr::KORVA2VANTOREL. ERROR: no MngdMappingClass");
    ReportNothingMapped(item, KORUnicodeString("the mapping definition of the class ") + className +
                                  " could not be read from Vantorel");
    return E_FAIL;
  }
  Pairs pairs;
  if (FAILED(Collect(className, true, pairs))) {
    Trace("KORVtiMappingMngr::KORVA2VANTOREL. ERROR: GetMappedAttributes4KORVA2VANTOREL FAILED");
    ReportNothingMapped(item, KORUnicodeString("the mapping definition of the class ") + className +
                                  " could not be read from Vantorel");
    return E_FAIL;
  }
  return MapPairs("KORVA2VANTOREL", item, recordList, pairs);
}

// Works from the item's integration behavior and not from a class name: it collects the entries of
// the classes that belong to the behavior. A null item leaves the behavior empty and fails.
HRESULT KORVtiMappingMngr::FirstKORVA2VANTOREL(const KORIDBItemInt_var& item, const IVtRecordList& recordList) {
  KORVtiPerfoInstance probe("KORVtiMappingMngr", "FirstKORVA2VANTOREL");
  KORUnicodeString behavior;
  if (item) item->GetIntegrationBehavior(behavior);
  if (behavior.IsEmpty()) {
    Trace("KORVtiMappingMngr::FirstKORVA2VANTOREL. ERROR: no class behavior");
    return E_FAIL;
  }
  KORListValKORUnicodeString classes;
  KORVtiState->GetClassesOfBehavior(behavior, classes);
  Pairs pairs;
  // The class list counts from 1. One class whose mapping data cannot be had ends the whole
  // mapping before the record list is touched.
  for (int i = 1; i <= classes.Size(); ++i)
    if (!GetInfosForClass(classes[i]) || FAILED(Collect(classes[i], true, pairs))) {
      Trace("KORVtiMappingMngr::FirstKORVA2VANTOREL. ERROR: GetMappedAttributes4KORVA2VANTOREL FAILED");
      ReportNothingMapped(item, KORUnicodeString("the mapping definition of the class ") + classes[i] +
                                    " could not be read from Vantorel");
      return E_FAIL;
    }
  return MapPairs("FirstKORVA2VANTOREL", item, recordList, pairs);
}

// Puts the values the PDM refused into the report, each with the PDM's reason. saved gives the
// class name, by which the host property of a refused attribute can be looked up.
void KORVtiReportRefusedValues(const KORIDBItemInt_var& item, const IVtRecordList& saved) {
  IVtRecordList refused = VtCADInterface->GetRefusedValues();
  const long count = refused ? refused.GetRecordCount() : 0;
  if (count == 0) return;
  // The host property of each refused attribute, from the mapping of the class the PDM stored the document in.
  KORUnicodeString className;
  (void)saved.GetValueAsString("CLASS_NAME", 0, className);
  Pairs pairs;
  // Failing to get the class name or its mapping is no reason to stop: the refusals are still
  // reported, under the attribute name alone where no pair matches.
  if (!className.IsEmpty() && KORVtiMappingMngr::GetInfosForClass(className)) (void)Collect(className, true, pairs);
  for (long row = 0; row < count; ++row) {
    KORUnicodeString attribute, reason;
    refused.GetValueAsString("ATTRIBUTE_NAME", row, attribute);
    refused.GetValueAsString("REASON", row, reason);
    KORUnicodeString named = attribute;
    // The first match wins, so the class's own entry is named before an ancestor's. Host property
    // Title mapped to attribute TITLE is reported as "Title (TITLE): " followed by the reason.
    for (const auto& [object, index] : pairs)
      if (object && object->_attrVNRArray[static_cast<size_t>(index)] == attribute) {
        named = object->_attrKALArray[static_cast<size_t>(index)] + " (" + attribute + ")";
        break;
      }
    Report("MappingValueRefused", item, named + ": " + reason);
  }
}
