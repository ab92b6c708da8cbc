// The PDM's scripts from the CAD session: listed from the script folder, registered in the PDM's table and
// run through the CAD-integration object.
#include "KORVtiPdmScripts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "KOREnvironment.h"
#include "KORIDBItemInPDM.h"
#include "session/KORVantorelServices.h"
#include "session/VTCOMUtil.h"

#include <WinAutomationError.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kScriptTable = "RQX_SCRIPT_FILE";

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

std::string Trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

std::string LeftTrimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n\f\v");
  return first == std::string::npos ? std::string() : text.substr(first);
}

KORUnicodeString ScriptFolder() {
  if (const char* qtr = KORGetEnv("QTR_FOR_SCRIPTS"); qtr) {
    const char* folder = KORGetEnv("PLW_QTR_TMP");
    return KORUnicodeString::FromUTF8(folder ? folder : "");
  }
  IVtConfig config;
  if (AttachVtConfig(config) != 0) return {};
  return config.GetValue("$Local\\Directory Structure\\ScriptDirectory");
}

// The function a script file is named after; empty for a name of no script.
std::string FunctionOfFile(const std::string& name) {
  auto ends = [&](const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  if (ends(".bs") || ends(".BS")) return name.substr(0, name.size() - 3);
  if (ends(".ebs")) return name.substr(0, name.size() - 4);
  return {};
}

// A text column wide enough for the value: a cut name would never be found again, and each run would add a
// row of its own.
short TextSize(const KORUnicodeString& value, short atLeast) {
  return static_cast<short>(std::max<std::size_t>(std::size_t(atLeast), value.ToUTF8().size() + 1));
}

}  // namespace

int S_CheckScriptFileForFunction(const KORUnicodeString& path, const KORUnicodeString& functionName) {
  std::ifstream file(fs::path(path.ToUTF8()));
  if (!file) return 0;
  const std::string wanted = Lower(functionName.ToUTF8());
  if (wanted.empty()) return 0;
  std::string line;
  while (std::getline(file, line)) {
    const std::string text = Trimmed(Lower(line));
    if (text.rfind("function", 0) != 0) continue;
    const std::string rest = text.substr(8);
    const std::string name = LeftTrimmed(rest);
    // "functionFoo(" names no function: a blank must stand between the keyword and the name.
    if (name.size() == rest.size()) continue;
    if (name.rfind(wanted, 0) != 0) continue;
    if (LeftTrimmed(name.substr(wanted.size())).rfind("(", 0) == 0) return 1;
  }
  return 0;
}

void VantorelGetScriptsList(KORListValKORUnicodeString& fileNames, KORListValKORUnicodeString& functionNames) {
  fileNames.RemoveAll();
  functionNames.RemoveAll();
  const std::string folder = ScriptFolder().ToUTF8();
  if (folder.empty()) return;
  std::error_code error;
  fs::directory_iterator entries(fs::path(folder), error);
  if (error) return;
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : entries) {
    std::error_code status;
    if (!entry.is_regular_file(status) || status) continue;
    names.push_back(entry.path().filename().string());
  }
  // The folder's own order differs between file systems; the user reads the list sorted.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string function = FunctionOfFile(name);
    if (function.empty()) continue;
    if (S_CheckScriptFileForFunction(KORUnicodeString::FromUTF8((fs::path(folder) / name).string()),
                                     KORUnicodeString::FromUTF8(function)) != 1)
      continue;
    fileNames.Append(KORUnicodeString::FromUTF8(name));
    functionNames.Append(KORUnicodeString::FromUTF8(function));
  }
}

void S_UpdateScriptTable(const KORUnicodeString& fileName, const KORUnicodeString& functionName) {
  if (!VtCADInterface->IsBound()) return;
  IVtSession session = VtCADInterface->GetSession();
  if (!session.IsBound()) return;
  try {
    IVtSimpleQuery query = session.GetObjectStore().NewSimpleQuery();
    if (!query.IsBound()) return;
    // The file name is the user's: bound as a value, never written into the statement.
    IVtRecordList parameters = query.GetParameters();
    if (!parameters.IsBound()) return;
    RecListAddHeader(parameters, "FILE_NAME", TextSize(fileName, KORVtiColumn::TextSize), KORVtiColumn::TextType);
    (void)parameters.SetValueAsString("FILE_NAME", 0, fileName);
    query.SetSelectStatement(KORUnicodeString("SELECT * FROM ") + kScriptTable + " WHERE FILE_NAME = $FILE_NAME");
    if (query.Run() != 0) return;
    IVtRecordList found = query.GetQueryResult();
    if (!found.IsBound() || found.GetRecordCount() != 0) return;
    IVtRecordList row;
    if (AttachVtRecordList(row) != 0) return;
    RecListAddHeader(row, "SCRIPT_NAME", TextSize(functionName, 33), KORVtiColumn::TextType);
    RecListAddHeader(row, "FILE_NAME", TextSize(fileName, 64), KORVtiColumn::TextType);
    RecListAddHeader(row, "DESCRIPTION", 129, KORVtiColumn::TextType);
    (void)row.SetValueAsString("SCRIPT_NAME", 0, functionName);
    (void)row.SetValueAsString("FILE_NAME", 0, fileName);
    (void)row.SetValueAsString("DESCRIPTION", 0, "");
    IVtDatabaseConnection connection = session.GetDatabaseConnection();
    if (!connection.IsBound()) return;
    IVtConnectedDatabase database = connection.GetDatabase();
    if (!database.IsBound()) return;
    IVtSites sites = database.GetSites();
    IVtSite site = sites.IsBound() ? sites.GetCurrentSite() : IVtSite();
    // A secondary site's table is a copy of the primary's: only the primary writes it.
    if (!site.IsBound() || !site.IsPrimary()) return;
    if (database.InsertIntoTable(kScriptTable, row, 0) == 0) (void)database.TransactionCommit();
  } catch (const KORAutomationError&) {
    // The script runs all the same; the PDM finds it registered at the next run or tells why it cannot.
  }
}

void VantorelRunScript(const KORIDBItemInt_var& item, const KORUnicodeString& fileName, const KORUnicodeString& functionName) {
  bool known = false;
  int32_t objectId = KORVtiNoObjectId;
  int16_t classId = KORVtiNoClassId;
  if (KORIDBItemInPDM_var identity(item.get()); identity && SUCCEEDED(identity->GetObjectID(objectId))) {
    if (FAILED(identity->GetClassID(classId))) return;
    known = true;
  }
  S_UpdateScriptTable(fileName, functionName);
  if (known) {
    IVtRecordList objects;
    if (AttachVtRecordList(objects) != 0) return;
    RecListAddHeader(objects, "OBJECT_ID", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
    RecListAddHeader(objects, "CLASS_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    const long row = objects.GetRecordCount();
    (void)objects.SetValueAsInteger("OBJECT_ID", row, objectId);
    (void)objects.SetValueAsSmallInt("CLASS_ID", row, classId);
    (void)VtCADInterface->InvokeScriptWithList(objects, functionName);
  } else {
    (void)VtCADInterface->InvokeScript(functionName);
  }
}
