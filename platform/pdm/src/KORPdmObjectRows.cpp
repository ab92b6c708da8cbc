// Reading and writing the rows of one object.
#include "KORPdmObjectRows.h"

#include <chrono>
#include <filesystem>

#include "KORPdmFiles.h"
#include "KORPdmSql.h"
#include "KORPdmText.h"

using KORPdmSql::Statement;

namespace KORPdmObjectRows {

// Reads and writes an object as two rows: the registry row in PDM_OBJECTS and the row of the same
// OBJECT_ID in its class table. Load uses the first to confirm the class, then builds the second
// query from the attributes that class has. Table and column names go quoted into the SQL text,
// while values are bound. These functions open no transaction and check no rights or states, so
// callers do both around them.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

KORPdmStatus Load(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, KORPdmObjectRef ref, KORPdmObjectInfo& out) {
  const KORPdmClassDef* c = meta.Class(ref.classId);
  if (!c) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class " + std::to_string(ref.classId));
  Statement object(db,
                   "SELECT CLASS_ID, FAMILY_ID, PREVIOUS_ID, VAULT_FILE, CHECKED_OUT_BY, CHECKED_OUT_AT "
                   "FROM PDM_OBJECTS WHERE OBJECT_ID=?");
  object.Bind(1, int64_t{ref.objectId});
  // The registry decides the class: an object asked for under another class counts as not found,
  // before that class's table is read.
  if (!object.Step() || object.Integer(0) != ref.classId)
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no object " + std::to_string(ref.objectId) + " in class " + c->name);
  KORPdmObjectInfo info;
  info.ref = ref;
  info.familyId = static_cast<int32_t>(object.Integer(1));
  info.previousId = static_cast<int32_t>(object.Integer(2));
  info.vaultFile = object.Text(3);
  info.checkedOutBy = object.Text(4);
  info.checkedOutAt = object.Integer(5);
  // Having a FILE_NAME attribute, own or inherited, is what makes a class one of documents; the
  // file columns are selected only then, as other tables need not have them.
  bool document = meta.Attribute(ref.classId, "FILE_NAME").has_value();
  const bool modified = meta.Attribute(ref.classId, "USER_ID_MOD").has_value();
  std::string sql = "SELECT STATE, REVISION, REVISION_STG, UNDER_OPERATION";
  if (document) sql += ", DIRECTORY, FILE_NAME, CAD_REF_FILE_NAME, CAD_REF_DIRECTORY, RQX_FILE_VERSION";
  if (modified) sql += ", USER_ID_MOD";
  sql += " FROM " + KORPdmText::Quoted(c->tableName) + " WHERE OBJECT_ID=?";
  Statement row(db, sql);
  row.Bind(1, int64_t{ref.objectId});
  // A registered object without its class row is a broken database, not a wrong request, so it is
  // thrown and not returned as not found.
  if (!row.Step()) throw KORPdmError("object " + std::to_string(ref.objectId) + " has no row in " + c->tableName);
  info.state = static_cast<int16_t>(row.Integer(0));
  info.revision = row.Text(1);
  info.revisionStg = static_cast<int32_t>(row.Integer(2));
  info.underOperation = static_cast<int32_t>(row.Integer(3));
  if (document) {
    info.directory = row.Text(4);
    info.fileName = row.Text(5);
    info.cadRefFileName = row.Text(6);
    info.cadRefDirectory = row.Text(7);
    info.fileVersion = static_cast<int32_t>(row.Integer(8));
  }
  // The column's place depends on the optional ones before it: columns 0 to 3 are common and 4 to
  // 8 are the document's, so it is 9 for a document and 4 otherwise.
  if (modified) info.modifiedBy = row.Text(document ? 9 : 4);
  // Assigned last, so that a failed load leaves the caller's value as it was.
  out = std::move(info);
  return KORPdmStatus::Ok();
}

void RecordLocalFile(KORPdmSql::Connection& db, const std::string& path, int32_t objectId, int32_t version) {
  Statement record(db, "INSERT OR REPLACE INTO PDM_LOCAL_FILES(PATH, OBJECT_ID, FILE_VERSION) VALUES(?,?,?)");
  record.Bind(1, std::string_view(KORPdmFiles::Absolute(path)));
  record.Bind(2, int64_t{objectId}).Bind(3, int64_t{version}).Step();
}

std::string SelectByObjectId(const std::vector<KORPdmColumn>& columns, const std::string& table) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + KORPdmText::Quoted(columns[i].name);
  sql += " FROM " + KORPdmText::Quoted(table) + " WHERE OBJECT_ID=?";
  return sql;
}

KORPdmValue Stored(const KORPdmValue& value, KORPdmType type) {
  if (type == KORPdmType::Text && value.IsEmpty()) return KORPdmValue(std::string());
  return value;
}

void Update(KORPdmSql::Connection& db, const std::string& table, int32_t objectId, const Values& values) {
  // Without values the statement would have an empty SET list, which is not valid SQL.
  if (values.empty()) return;
  std::string sql = "UPDATE " + KORPdmText::Quoted(table) + " SET ";
  for (size_t i = 0; i < values.size(); ++i) sql += (i ? ", " : "") + KORPdmText::Quoted(values[i].first) + "=?";
  sql += " WHERE OBJECT_ID=?";
  Statement update(db, sql);
  int index = 1;
  for (const auto& [name, value] : values) update.Bind(index++, value);
  update.Bind(index, int64_t{objectId}).Step();
}

void Insert(KORPdmSql::Connection& db, const std::string& table, int32_t objectId, int16_t classId, const Values& values) {
  std::string columns = "OBJECT_ID, CLASS_ID";
  std::string marks = "?, ?";
  // Columns and marks grow together, so the values can be bound in the same order, from parameter
  // 3 on.
  for (const auto& [name, value] : values) {
    columns += ", " + KORPdmText::Quoted(name);
    marks += ", ?";
  }
  Statement insert(db, "INSERT INTO " + KORPdmText::Quoted(table) + "(" + columns + ") VALUES(" + marks + ")");
  insert.Bind(1, int64_t{objectId}).Bind(2, int64_t{classId});
  int index = 3;
  for (const auto& [name, value] : values) insert.Bind(index++, value);
  insert.Step();
}

}  // namespace KORPdmObjectRows

// For an object in the vault the CAD reference folder comes first, with the document's own folder
// as the fallback.
std::string KORPdmObjectInfo::LocalFolder() const {
  return InVault() && !cadRefDirectory.empty() ? cadRefDirectory : directory;
}

std::string KORPdmObjectInfo::WorkPath() const {
  const std::string folder = LocalFolder();
  if (folder.empty()) return cadRefFileName;
  return (std::filesystem::path(folder) / cadRefFileName).string();
}

std::string KORPdmObjectInfo::Named() const {
  const std::string& file = cadRefFileName.empty() ? fileName : cadRefFileName;
  if (file.empty()) return "object " + std::to_string(ref.objectId);
  return file + (revision.empty() ? std::string() : " revision " + revision);
}
