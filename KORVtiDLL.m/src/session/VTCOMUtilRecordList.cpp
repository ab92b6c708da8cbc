// VTCOMUtil record lists: declaring columns, the standard row of a document item, the bulk-loading row,
// one attribute of a PDM object by name, and the debug dumps.
#include "KOREnvironment.h"
#include "KORPath.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

#include <optional>

using namespace VTCOMUtilDetail;

// Builds rows in record lists, reads single attributes of PDM objects and writes debug dumps. Both
// row builders declare a column through RecListAddHeader before they write to it; a column already
// present keeps its size and type, so lists can be filled by repeated calls. A new row's index is
// the record count taken before its first write. The dumps share one cached switch and one rule
// for file names.
void RecListAddHeader(const IVtRecordList& recordList, const KORUnicodeString& name, short size, short type) {
  KORVtiPerfoInstance probe("VTCOMUtil", "RecListAddHeader");
  if (recordList.GetHeaderIndex(name) < 0) recordList.AddHeader(name, size, type);
}

HRESULT RecListAddRecord(const IVtRecordList& recordList, const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe("VTCOMUtil", "RecListAddRecord");
  // Checked here as well as in the overload, because the item is used for its path before the
  // overload runs.
  if (!item) return E_FAIL;
  KORUnicodeString path;
  item->GetFilePath(path);
  return RecListAddRecord(recordList, item, path);
}

HRESULT RecListAddRecord(const IVtRecordList& recordList, const KORIDBItemInt_var& item, const KORUnicodeString& fileName) {
  KORVtiPerfoInstance probe("VTCOMUtil", "RecListAddRecord");
  if (!item) return E_FAIL;
  using namespace KORVtiColumn;
  for (const char* column : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"})
    RecListAddHeader(recordList, column, TextSize, TextType);
  KORUnicodeString component, behavior, fileType;
  item->GetComponentName(component);
  item->GetIntegrationBehavior(behavior);
  // An item without a behaviour is refused before any value is written, so no partial row appears;
  // the four columns declared above stay in the list.
  if (behavior.IsEmpty()) return E_FAIL;
  item->GetFileType(fileType);
  // Read once so that all four values share a row: with 3 records present, each goes to index 3.
  const long row = recordList.GetRecordCount();
  recordList.SetValueAsString("FILE_NAME", row, fileName);
  recordList.SetValueAsString("RQX_COMPONENT_NAME", row, component);
  recordList.SetValueAsString("INTEGRATION_BEHAVIOR", row, behavior);
  recordList.SetValueAsString("FILE_TYPE", row, fileType);
  return S_OK;
}

HRESULT PrepareRecordListForBulLoading(const KORUnicodeString& className, const KORUnicodeString& fileName,
                                       const KORUnicodeString& componentName, const KORUnicodeString& behavior,
                                       const IVtRecordList& recordList) {
  KORVtiPerfoInstance probe("VTCOMUtil", "PrepareRecordListForBulLoading");
  IVtSession session = ConnectedSession();
  if (!session) return E_FAIL;
  IVtMetaInfo meta = session.GetMetaInfo();
  if (!meta) return E_FAIL;
  const short classId = meta.GetVtClassByName(className).GetClassId();  // 0 for an unknown class
  const long row = recordList.GetRecordCount();
  using namespace KORVtiColumn;
  const std::pair<const char*, const KORUnicodeString*> texts[] = {
      {"FILE_NAME", &fileName}, {"RQX_COMPONENT_NAME", &componentName}, {"INTEGRATION_BEHAVIOR", &behavior}};
  for (const auto& [column, value] : texts) {
    // An empty text gets neither column nor value. With three empty texts and an unknown class the
    // list is unchanged and the result is still S_OK.
    if (value->IsEmpty()) continue;
    RecListAddHeader(recordList, column, TextSize, TextType);
    recordList.SetValueAsString(column, row, *value);
  }
  if (classId > 0) {
    RecListAddHeader(recordList, "USE_CLASS_ID", SmallIntSize, SmallIntType);
    recordList.SetValueAsSmallInt("USE_CLASS_ID", row, classId);
  }
  return S_OK;
}

// Returns 0 with the value, 1 for no record or a KORAutomationError, 3 for an attribute the class
// lacks, or AttachVtClass's own non-zero status. Only 3 clears the value.
short GetValueFromHeaderNameClassObjectId(long objectId, short classId, const KORUnicodeString& attribute,
                                          KORUnicodeString& value) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetValueFromHeaderNameClassObjectId");
  try {
    IVtRecord record = ObjectOf(classId, objectId).GetData();
    if (!record) return 1;
    IVtClass vtClass;
    if (const short status = AttachVtClass(vtClass, classId); status != 0) return status;
    if (!vtClass.AttributeExists(attribute)) {
      value = KORUnicodeString();
      return 3;
    }
    // Converted into a local first, so an exception during the read or conversion leaves the
    // caller's value as it was.
    KORUnicodeString text;
    const KORVariant stored = record.GetValue(attribute);
    KORUnicodeString::BuildFromVariant(stored, text);
    value = text;
    return 0;
  } catch (const KORAutomationError&) {
    return 1;
  }
}

namespace {

// Whether VANTOREL_SAVE_DEBUG was set at the first dump of this load of the module.
std::optional<bool> saveDebugSet;

// The dump file, or nothing when dumps are off or the name would leave the temporary folder.
std::optional<KORUnicodeString> DumpPath(const char* dumpName) {
  if (!dumpName) return std::nullopt;
  // Only the variable's presence counts: set to "0", it still turns dumps on.
  if (!saveDebugSet) saveDebugSet = KORGetEnv("VANTOREL_SAVE_DEBUG") != nullptr;
  if (!*saveDebugSet) return std::nullopt;
  const std::string name(dumpName);
  // Any ".." is refused, even inside a name: "rows" gives "rows.txt", while "a..b" gives no dump.
  if (name.empty() || name.find_first_of("/\\") != std::string::npos || name.find("..") != std::string::npos)
    return std::nullopt;
  static const KORUnicodeString folder = KORGetTempDirectory();
  KORUnicodeString path;
  if (KORMakePath(folder, KORUnicodeString::FromUTF8(name + ".txt"), path) != 0) return std::nullopt;
  return path;
}

}  // namespace

// The next dump with a non-null name reads the environment again; a temporary folder already
// looked up is kept.
void KORVtiResetSaveDebugCache() { saveDebugSet.reset(); }

void RecListPrintForDebug(const IVtRecord& record, const char* dumpName) {
  KORVtiPerfoInstance probe("VTCOMUtil", "RecListPrintForDebug");
  // DumpPath turns away a null name before it reaches FromUTF8.
  if (auto path = DumpPath(dumpName)) record.PrintToFile(KORUnicodeString::FromUTF8(dumpName), *path);
}

void RecListPrintForDebug(const IVtRecordList& recordList, const char* dumpName) {
  KORVtiPerfoInstance probe("VTCOMUtil", "RecListPrintForDebug");
  if (auto path = DumpPath(dumpName)) recordList.PrintToFile(KORUnicodeString::FromUTF8(dumpName), *path);
}
