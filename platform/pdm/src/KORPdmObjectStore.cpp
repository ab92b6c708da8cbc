// The object store: objects and attributes, the find by file and component name, revisions, links, deletion.
#include "KORPdmObjectStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <tuple>

#include "KORPdmFiles.h"
#include "KORPdmObjectRows.h"
#include "KORPdmSql.h"
#include "KORPdmText.h"

namespace fs = std::filesystem;
using KORPdmObjectRows::Values;
using KORPdmSql::Savepoint;
using KORPdmSql::Statement;

namespace {

// Creates, changes, finds, saves, links and deletes objects in the database on behalf of one user.
// The writing operations pass _faults.Enter, open a savepoint, make their checks and commit after
// their last write, so an early return leaves the savepoint uncommitted. A save combines them: it
// looks the document up by file and component name, then goes through SetAttributes or
// CreateObject. Attribute values travel as a Values list, in which Put keeps one entry per name
// without regard to case, so a later step overrides an earlier one.
void Put(Values& values, const std::string& name, KORPdmValue value) {
  for (auto& [n, v] : values) {
    if (KORPdmText::EqualNoCase(n, name)) {
      v = std::move(value);
      return;
    }
  }
  values.emplace_back(name, std::move(value));
}

// The pointer leads into the list: a Put that adds an entry may move the storage, so it must not
// be used after one.
const KORPdmValue* Get(const Values& values, std::string_view name) {
  for (const auto& [n, v] : values)
    if (KORPdmText::EqualNoCase(n, name)) return &v;
  return nullptr;
}

// An absent value and an empty one look the same here; callers that must tell them apart use Get.
std::string GetText(const Values& values, std::string_view name) {
  const KORPdmValue* value = Get(values, name);
  return value ? value->AsString() : std::string();
}

// Paths may come with either separator; the PDM keeps the folder (absolute, as it stores every folder) and
// the file name apart.
std::pair<std::string, std::string> SplitPath(std::string path) {
  // Backslashes are turned first, because a platform whose separator is the slash would otherwise
  // take the whole text for one file name. "D:\work\a.prt" splits into the folder "D:/work" and
  // the name "a.prt".
  std::replace(path.begin(), path.end(), '\\', '/');
  fs::path p(path);
  return {KORPdmFiles::Absolute(p.parent_path().string()), p.filename().string()};
}

// A work folder the caller gives is stored absolute, like the one a file's path gives.
void StoreFolderAbsolute(Values& values, const char* column) {
  // A missing or empty folder is left alone, so that the callers can still see that none was given
  // and fill in their own default.
  if (const KORPdmValue* folder = Get(values, column); folder && folder->IsText() && !folder->AsString().empty())
    Put(values, column, KORPdmValue(KORPdmFiles::Absolute(folder->AsString())));
}

// Why the attribute cannot hold the value (empty when it can): not of its type, or a text longer than its
// column, never stored past the size the PDM announces for it.
std::string WhyNotHeld(const KORPdmAttributeDef& definition, const KORPdmValue& value) {
  // The conversion is tried on the value as it came, so a number given as text passes where it
  // converts to the attribute's type. Only texts with a size above 0 are measured; a size of 0 or
  // less sets no limit.
  auto converted = value.ConvertedTo(definition.type);
  if (!converted) return "does not fit its type";
  if (definition.type == KORPdmType::Text && definition.size > 0) {
    // A FILE_NAME may come with its folder, which goes into DIRECTORY: its own column holds the name only.
    std::string text = converted->AsString();
    if (KORPdmText::EqualNoCase(definition.name, "FILE_NAME")) text = SplitPath(text).second;
    // The limit counts characters and not bytes, so a name with multi-byte letters is not refused
    // for its encoding.
    const std::size_t length = KORPdmText::CharacterCount(text);
    if (length > static_cast<std::size_t>(definition.size))
      return "holds " + std::to_string(length) + " characters; its column holds at most " + std::to_string(definition.size);
  }
  return {};
}

// The columns by which the CAD integration's save names its document: a save is never made without them.
bool NamesTheDocument(const std::string& name) {
  // SaveDocument may leave out other columns that do not fit and report them, but a misfit in one
  // of these fails the save: without it the document would be stored under the wrong name or not
  // be found again.
  for (const char* column : {"FILE_NAME", "DIRECTORY", "FILE_TYPE", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR",
                             "CAD_REF_FILE_NAME", "CAD_REF_DIRECTORY"})
    if (KORPdmText::EqualNoCase(name, column)) return true;
  return false;
}

// Checks the caller's attribute values against the class: known, writable, of the column's type.
KORPdmStatus CheckValues(const KORPdmMetaInfo& meta, const KORPdmClassDef& c, const KORPdmRecord& record, Values& out) {
  // Stops at the first value that fails, so `out` may then hold part of the record; callers give
  // it up together with the operation.
  for (int i = 0; i < record.HeaderCount(); ++i) {
    const std::string& name = record.Columns()[static_cast<size_t>(i)].name;
    // The object is named by its reference, so these two columns are passed over and not treated
    // as attributes to write.
    if (KORPdmText::EqualNoCase(name, "OBJECT_ID") || KORPdmText::EqualNoCase(name, "CLASS_ID")) continue;
    auto definition = meta.Attribute(c.id, name);
    if (!definition) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "class " + c.name + " has no attribute " + name);
    // Attributes kept by the PDM are an error here. SaveDocument drops them beforehand, because
    // the row it gets may carry them along.
    if (definition->service) return KORPdmStatus::Failure("the attribute " + name + " is kept by the PDM and cannot be written");
    const KORPdmValue& value = record.Values()[static_cast<size_t>(i)];
    if (std::string why = WhyNotHeld(*definition, value); !why.empty())
      return KORPdmStatus::Failure("the value of " + name + " " + why);
    // Dereferencing the conversion is sound because WhyNotHeld has just made the same one. The
    // value goes in under the name as the class spells it, so a column sent twice in different
    // case gives one entry, with the later value.
    Put(out, definition->name, KORPdmObjectRows::Stored(*value.ConvertedTo(definition->type), definition->type));
  }
  // WorkPath appends this name to a folder, so a name that carried a folder of its own would lead
  // somewhere else.
  if (const KORPdmValue* name = Get(out, "CAD_REF_FILE_NAME"); name && !name->AsString().empty() && !KORPdmText::IsPlainFileName(name->AsString()))
    return KORPdmStatus::Failure("CAD_REF_FILE_NAME must be a file name without folder");
  return KORPdmStatus::Ok();
}

// What a look-up reads of its hit, enough to fill the caller's row without loading the whole
// object.
struct Found {
  KORPdmObjectRef ref;
  int16_t state = 0;
  int32_t revisionStg = 0;
  int32_t underOperation = 0;
};

// The document classes, in the order a look-up over all of them prefers: a table per class.
std::vector<const KORPdmClassDef*> DocumentClasses(const KORPdmMetaInfo& meta) {
  // Attribute climbs to the parents, so a class that only inherits FILE_NAME counts too. The
  // result keeps the order of the meta information, which becomes the order of preference in
  // AcrossClasses.
  std::vector<const KORPdmClassDef*> classes;
  for (const auto& c : meta.classes)
    if (meta.Attribute(c.id, "FILE_NAME")) classes.push_back(&c);
  return classes;
}

// One statement over the tables of `classes`: each branch selects `columns` where `where` holds, the class
// as the first column, and the rows come in class order, then in creation order.
std::string AcrossClasses(const std::vector<const KORPdmClassDef*>& classes, const std::vector<std::string>& wheres,
                          const char* columns) {
  // The lists must be of equal length and not empty, as the ORDER BY needs at least one SELECT
  // before it. The result starts with K, the place in `classes`, and C, the class id, so the first
  // of `columns` is result column 2. It must include OBJECT_ID, by which the rows are sorted
  // within a class. Two classes with ids 5 and 9 give "SELECT 0 AS K, 5 AS C, ... UNION ALL SELECT
  // 1 AS K, 9 AS C, ...".
  std::string sql;
  for (size_t i = 0; i < classes.size(); ++i) {
    if (i) sql += " UNION ALL ";
    sql += "SELECT " + std::to_string(i) + " AS K, " + std::to_string(classes[i]->id) + " AS C, " + columns + " FROM " +
           KORPdmText::Quoted(classes[i]->tableName) + wheres[i];
  }
  return sql + " ORDER BY K, OBJECT_ID";
}

// Relies on the column order of AcrossClasses called with OBJECT_ID, STATE, REVISION_STG and
// UNDER_OPERATION first: 0 is the rank, 1 the class and 2 to 5 are these four. A change to either
// list must be made here as well.
Found FoundAt(const Statement& find) {
  return Found{{static_cast<int16_t>(find.Integer(1)), static_cast<int32_t>(find.Integer(2))},
               static_cast<int16_t>(find.Integer(3)), static_cast<int32_t>(find.Integer(4)),
               static_cast<int32_t>(find.Integer(5))};
}

// The latest revision of the document of that file and component name, over every document class.
std::optional<Found> FindLatest(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, const std::string& fileName,
                                const std::string& component, const std::string& behavior, const std::string& fileType) {
  const auto classes = DocumentClasses(meta);
  if (classes.empty()) return std::nullopt;
  // The numbered parameters are shared by every branch, so two binds serve however many tables are
  // joined. Both comparisons are plain equality, which a null column would not meet; that is why
  // an empty component name is stored as an empty text.
  const std::vector<std::string> wheres(classes.size(), " WHERE FILE_NAME=?1 AND RQX_COMPONENT_NAME=?2 AND REVISION_STG=1");
  Statement find(db, AcrossClasses(classes, wheres,
                                   "OBJECT_ID, STATE, REVISION_STG, UNDER_OPERATION, INTEGRATION_BEHAVIOR, FILE_TYPE"));
  find.Bind(1, std::string_view(fileName)).Bind(2, std::string_view(component));
  while (find.Step()) {
    // Behaviour and file type narrow the look-up only where both sides know them.
    std::string objectBehavior = find.Text(6);
    std::string objectType = find.Text(7);
    // An empty side matches anything. A caller that sends no behaviour accepts every document of
    // the name, and a document stored without one is accepted for any caller.
    if (!behavior.empty() && !objectBehavior.empty() && !KORPdmText::EqualNoCase(behavior, objectBehavior)) continue;
    if (!fileType.empty() && !objectType.empty() && !KORPdmText::EqualNoCase(fileType, objectType)) continue;
    // The rows come in class order, so the first that passes belongs to the earliest class, and
    // within it has the lowest object id.
    return FoundAt(find);
  }
  return std::nullopt;
}

// Whether any document of the PDM, in any folder and revision, has that file name.
bool AnyDocumentNamed(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, const std::string& fileName) {
  const auto classes = DocumentClasses(meta);
  if (classes.empty()) return false;
  // There is no condition on REVISION_STG, so a name that only an older revision bears is taken as
  // well.
  const std::vector<std::string> wheres(classes.size(), " WHERE FILE_NAME=?1");
  Statement find(db, AcrossClasses(classes, wheres, "OBJECT_ID"));
  find.Bind(1, std::string_view(fileName));
  return find.Step();
}

// A folder sent where a file is named (a save as into a folder): the PDM names the file, "Document" and the
// first number that no file of that folder and no document of the PDM has, with the file type as extension.
// The row's FILE_NAME becomes that path; a row naming a file is left as it is.
KORPdmStatus NameFileInFolder(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, KORPdmRecordList& list) {
  const std::string sent = list.GetValue(0, "FILE_NAME").AsString();
  std::error_code error;
  // A closing separator is enough to mean a folder, even one that does not exist yet; without one
  // the path must be an existing directory. The error code keeps an unreadable path from throwing.
  const bool folder = !sent.empty() && (sent.back() == '/' || sent.back() == '\\' || fs::is_directory(sent, error));
  if (!folder) return KORPdmStatus::Ok();
  const std::string fileType = list.GetValue(0, "FILE_TYPE").AsString();
  // The file type becomes part of the file name, so it must not be empty or bring a folder with
  // it.
  if (!KORPdmText::IsPlainFileName(fileType))
    return KORPdmStatus::Failure("the record to save names a folder and no file type to name its file by");
  // The added "/x" stands in for a file name, so that SplitPath gives back the sent folder itself
  // and not its parent: "D:/out" becomes "D:/out/x" and yields "D:/out".
  const std::string directory = SplitPath(sent + "/x").first;
  for (int number = 1; number < 100000; ++number) {
    const std::string name = "Document" + std::to_string(number) + "." + fileType;
    // Both places must be free. With Document1.prt on disk and Document2.prt known to the PDM, the
    // file becomes Document3.prt.
    if (fs::exists(fs::path(directory) / name, error) || AnyDocumentNamed(db, meta, name)) continue;
    // This changes the caller's row; SaveDocument puts the sent value back if the save is not
    // completed.
    return list.SetValueAsString(0, "FILE_NAME", (fs::path(directory) / name).string());
  }
  return KORPdmStatus::Failure("no free file name is left in " + directory);
}

// The columns a find reads to name the document, or writes back: any other column of the row is a value the
// PDM stores of the document.
bool IsFindColumn(std::string_view name) {
  // A name missing from this list is treated as a stored value to search by, so a new control
  // column of a find belongs here, or it would turn the look-up into one by attributes.
  for (const char* own : {"FILE_NAME", "DIRECTORY", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE",
                          "CAD_REF_FILE_NAME", "CAD_REF_DIRECTORY", "REVISION_STG", "UNDER_OPERATION", "STATE",
                          "CLASS_ID", "OBJECT_ID", "CHECKED_OUT_BY"})
    if (KORPdmText::EqualNoCase(name, own)) return true;
  return false;
}

bool HasStoredValueColumns(const KORPdmRecordList& list) {
  return std::any_of(list.Columns().begin(), list.Columns().end(),
                     [](const KORPdmColumn& column) { return !IsFindColumn(column.name); });
}

// The latest revision of the document kept in that file whose stored values equal every further column of
// row 0, whatever its component name: how a component or a sheet is found by what the PDM stores of it (its
// part number, its sheet name) when the name it was registered under is not known. Only classes that have
// every one of those attributes are searched; a row without such a column finds nothing.
std::optional<Found> FindLatestByAttributes(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, const std::string& fileName,
                                            const KORPdmRecordList& list) {
  std::vector<const KORPdmColumn*> columns;
  for (const KORPdmColumn& column : list.Columns())
    if (!IsFindColumn(column.name)) columns.push_back(&column);
  if (columns.empty()) return std::nullopt;
  std::vector<const KORPdmClassDef*> classes;
  std::vector<std::string> wheres;
  std::vector<KORPdmValue> values;  // in the order of the statement's parameters, after the file name
  for (const KORPdmClassDef* c : DocumentClasses(meta)) {
    // Built per class because each may spell or type the attributes its own way; the file name
    // stays parameter 1 in all of them.
    std::string where = " WHERE FILE_NAME=?1 AND REVISION_STG=1";
    std::vector<KORPdmValue> own;
    bool usable = true;
    for (const KORPdmColumn* column : columns) {
      // The value is converted to the type this class gives the attribute, so the comparison is
      // made in the form the column stores. Attributes kept by the PDM cannot be searched by.
      auto definition = meta.Attribute(c->id, column->name);
      auto converted = definition && !definition->service
                           ? list.GetValue(0, column->name).ConvertedTo(definition->type)
                           : std::nullopt;
      // One attribute that is missing or does not convert rules out the whole class: leaving out
      // just that condition would find documents that differ in it.
      if (!converted) {
        usable = false;
        break;
      }
      // The values go through Stored as they do when written, so an empty text finds an empty
      // text. Parameters number on across the classes: with two values from an earlier class in ?2
      // and ?3, the first one here is 2 + 1 + 1, so ?4.
      own.push_back(KORPdmObjectRows::Stored(*converted, definition->type));
      where += " AND " + KORPdmText::Quoted(definition->name) + "=?" + std::to_string(values.size() + own.size() + 1);
    }
    if (!usable) continue;
    classes.push_back(c);
    wheres.push_back(std::move(where));
    // Moved over only once the class is known to be usable. Values of a rejected class would shift
    // the parameter numbers of the classes after it.
    for (auto& value : own) values.push_back(std::move(value));
  }
  if (classes.empty()) return std::nullopt;
  Statement find(db, AcrossClasses(classes, wheres, "OBJECT_ID, STATE, REVISION_STG, UNDER_OPERATION"));
  find.Bind(1, std::string_view(fileName));
  // Parameter 1 is the file name, so value 0 is bound as parameter 2.
  for (size_t i = 0; i < values.size(); ++i) find.Bind(static_cast<int>(i) + 2, values[i]);
  if (!find.Step()) return std::nullopt;
  return FoundAt(find);
}

// What the CAD integration keeps on an object about the copies of its file and how it finds it, none of it a
// value of the document: the name it is found by (a document registered under an older host version's name is
// found again under today's), the time of the local file the PDM last saw (RQX_CAD_DIRTYFLAG) and of its last
// change by an application (RQX_CAD_TIMESTAMP). They change on a checked-in object too.
bool IsBookkeeping(std::string_view attribute) {
  for (const char* own : {"RQX_COMPONENT_NAME", "RQX_CAD_DIRTYFLAG", "RQX_CAD_TIMESTAMP"})
    if (KORPdmText::EqualNoCase(attribute, own)) return true;
  return false;
}

// A folder as compared: normal, without a closing separator.
fs::path NormalFolder(const std::string& folder) {
  fs::path normal = fs::path(folder).lexically_normal();
  // lexically_normal keeps a closing separator, so "D:/work/" and "D:/work" would compare as
  // different. The last step up removes it, but a root such as "/" stays as it is.
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) normal = normal.parent_path();
  return normal;
}

// Whether the document found by the file name of `path` is the one whose file lies at `path`. The PDM keeps
// one document per file name: a namesake in another folder is another user's document unless the PDM put one
// of that document's files there (a check out, a copy from the vault), and is never taken for this one. A name
// without a folder, or a document whose folder the PDM does not know as a full path, names it by name alone.
bool IsDocumentAt(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, KORPdmObjectRef found, std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  const fs::path file(path);
  // A bare or relative name says nothing about the folder, so the match by file name stands.
  if (!file.is_absolute() || !file.has_filename()) return true;
  KORPdmObjectInfo info;
  if (!KORPdmObjectRows::Load(db, meta, found, info)) return true;
  std::string kept = info.LocalFolder();
  std::replace(kept.begin(), kept.end(), '\\', '/');
  // The comparison of folders comes before the query, so the catalogue of local files is asked
  // only when the folders differ.
  if (kept.empty() || !fs::path(kept).is_absolute() || NormalFolder(kept) == NormalFolder(file.parent_path().string()))
    return true;
  // The family is compared and not the object, so a file of an older revision put at that path
  // still ties it to the document whose latest revision was found.
  Statement put(db, "SELECT 1 FROM PDM_LOCAL_FILES f JOIN PDM_OBJECTS o ON o.OBJECT_ID=f.OBJECT_ID WHERE f.PATH=? AND o.FAMILY_ID=?");
  put.Bind(1, std::string_view(file.lexically_normal().string())).Bind(2, int64_t{info.familyId});
  return put.Step();
}

// Both states are final for CheckModifiable: an obsolete object is as closed to changes as a
// released one.
bool IsReleased(int16_t state) { return state == KORPdmState::Released || state == KORPdmState::Obsolete; }

void InsertInstances(KORPdmSql::Connection& db, int32_t linkId, const std::vector<KORPdmInstance>& instances) {
  Statement instance(db,
                     "INSERT INTO PDM_INSTANCES(LINK_ID, RQX_INSTANCE_NAME, RQX_A11, RQX_A12, RQX_A13, RQX_A21, RQX_A22, "
                     "RQX_A23, RQX_A31, RQX_A32, RQX_A33, RQX_U1, RQX_U2, RQX_U3) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  for (const auto& i : instances) {
    instance.Bind(1, int64_t{linkId}).Bind(2, std::string_view(i.name));
    // The position fills parameters 3 to 14 in the order of the columns, from RQX_A11 to RQX_U3.
    // ReadLinks reads them back in that order, so the two column lists must stay alike.
    for (size_t k = 0; k < i.position.size(); ++k) instance.Bind(static_cast<int>(k) + 3, KORPdmValue(i.position[k]));
    instance.Step();
    // The statement is used again for the next instance, and SQLite takes new bindings only after
    // a reset.
    instance.Reset();
  }
}

}  // namespace

KORPdmObjectStore::KORPdmObjectStore(KORPdmDatabase& database, KORPdmUser user, const KORPdmFaults& faults)
    : _database(database), _user(std::move(user)), _faults(faults) {}

// One of the two rights is enough. With an empty `otherwise` only the first counts, and the
// message then names that one alone.
KORPdmStatus KORPdmObjectStore::NeedRight(std::string_view operation, std::string_view otherwise) const {
  if (_database.HasRight(_user, operation) || (!otherwise.empty() && _database.HasRight(_user, otherwise)))
    return KORPdmStatus::Ok();
  return KORPdmStatus::Failure("the user " + _user.login + " has no right to " + std::string(operation) +
                               (otherwise.empty() ? std::string() : " or " + std::string(otherwise)));
}

KORPdmStatus KORPdmObjectStore::CheckModifiable(const KORPdmObjectInfo& info) const {
  // This comes before the question of the user, so not even an administrator changes a released
  // object in place.
  if (IsReleased(info.state))
    return KORPdmStatus::Failure("object " + std::to_string(info.ref.objectId) + " is released and cannot be modified in place");
  // A check out shuts out other users but not its holder or an administrator. Objects that are new
  // or checked in pass here; SetAttributes adds its own rule for the checked-in ones.
  if (info.state == KORPdmState::CheckedOut && !KORPdmText::EqualNoCase(info.checkedOutBy, _user.login) && !_user.administrator)
    return KORPdmStatus::Failure("object " + std::to_string(info.ref.objectId) + " is checked out by " + info.checkedOutBy);
  return KORPdmStatus::Ok();
}

// Makes the first revision of a new family. The checked values are completed with the columns the
// PDM sets itself, then the registry row is written to get the object id, and last the class row
// under that id. `out` is set only after the commit.
KORPdmStatus KORPdmObjectStore::CreateObject(int16_t classId, const KORPdmRecord& attributes, KORPdmObjectRef& out) {
  if (auto status = _faults.Enter("CreateObject"); !status) return status;
  // Whether the document is there already is read in the transaction that makes it.
  Savepoint transaction(_database.Handle());
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  const KORPdmClassDef* c = meta.Class(classId);
  if (!c) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class " + std::to_string(classId));
  if (auto status = NeedRight("SAVE"); !status) return status;
  Values values;
  // The caller's values are checked before the PDM's own are added, since some of those may be
  // attributes a caller is not allowed to write.
  if (auto status = CheckValues(meta, *c, attributes, values); !status) return status;
  KORPdmSql::Connection& db = _database.Handle();
  if (meta.Attribute(classId, "FILE_NAME")) {
    StoreFolderAbsolute(values, "DIRECTORY");
    StoreFolderAbsolute(values, "CAD_REF_DIRECTORY");
    auto [folder, leaf] = SplitPath(GetText(values, "FILE_NAME"));
    if (!KORPdmText::IsPlainFileName(leaf)) return KORPdmStatus::Failure("a document needs a FILE_NAME");
    // A DIRECTORY given on its own wins over the folder in FILE_NAME: "D:/a/x.prt" with the
    // DIRECTORY "D:/b" is stored as x.prt in D:/b.
    std::string directory = GetText(values, "DIRECTORY").empty() ? folder : GetText(values, "DIRECTORY");
    Put(values, "FILE_NAME", KORPdmValue(leaf));
    Put(values, "DIRECTORY", KORPdmValue(directory));
    // The CAD reference starts out as the document's own file and folder; what the caller gave
    // stays.
    if (GetText(values, "CAD_REF_FILE_NAME").empty()) Put(values, "CAD_REF_FILE_NAME", KORPdmValue(leaf));
    if (GetText(values, "CAD_REF_DIRECTORY").empty()) Put(values, "CAD_REF_DIRECTORY", KORPdmValue(directory));
    // Stored as an empty text and not left null, because FindLatest compares this column with
    // equality and would miss a null.
    if (!Get(values, "RQX_COMPONENT_NAME")) Put(values, "RQX_COMPONENT_NAME", KORPdmValue(std::string()));
    // Put replaces what the caller may have sent, so a new document starts at file version 0.
    Put(values, "RQX_FILE_VERSION", KORPdmValue(0));
    std::string component = GetText(values, "RQX_COMPONENT_NAME");
    // Behaviour and file type are left empty on purpose: a latest revision with the same file and
    // component name blocks the new one in whichever document class it is, even with another file
    // type.
    if (FindLatest(db, meta, leaf, component, {}, {}))
      return KORPdmStatus::Failure("the document " + leaf + (component.empty() ? "" : " | " + component) +
                                   " is in the PDM already");
  }
  // The family is named after its first object, whose id is known only once the row is there.
  // FAMILY_ID is therefore 0 at first and set right after: object 41 founds family 41.
  Statement(db, "INSERT INTO PDM_OBJECTS(CLASS_ID, FAMILY_ID) VALUES(?, 0)").Bind(1, int64_t{classId}).Step();
  // To be read before another insert on this connection, which would change the value.
  auto objectId = static_cast<int32_t>(sqlite3_last_insert_rowid(db.get()));
  Statement(db, "UPDATE PDM_OBJECTS SET FAMILY_ID=OBJECT_ID WHERE OBJECT_ID=?").Bind(1, int64_t{objectId}).Step();
  int64_t now = KORPdmObjectRows::Now();
  // From here on Put overwrites values of the same name, so a caller cannot choose the state,
  // revision or owner of a new object.
  Put(values, "STATE", KORPdmValue(int64_t{KORPdmState::New}));
  Put(values, "REVISION", KORPdmValue("A"));
  Put(values, "REVISION_STG", KORPdmValue(1));
  Put(values, "UNDER_OPERATION", KORPdmValue(int64_t{KORPdmLatestRevisionMark}));
  Put(values, "USER_ID_MOD", KORPdmValue(_user.login));
  Put(values, "RQX_ORG_USER_ID", KORPdmValue(_user.login));
  // One reading of the clock serves all three dates, so they are equal on a new object.
  for (const char* date : {"MODIFICATION_DATE", "CREATION_DATE", "RQX_ORG_CREATEDATE"}) Put(values, date, KORPdmValue(now));
  if (GetText(values, "RQX_ID").empty()) {
    char id[16];
    // Object 42 gets the id "00000042". The width is a minimum: the largest 32-bit id has 10
    // digits and still fits the buffer.
    std::snprintf(id, sizeof id, "%08d", objectId);
    Put(values, "RQX_ID", KORPdmValue(std::string(id)));
  }
  // The identity the client's file catalogue knows the document's file by, the same for all its revisions.
  if (meta.Attribute(classId, "RQX_FILE_ID")) Put(values, "RQX_FILE_ID", KORPdmValue(std::to_string(objectId)));
  KORPdmObjectRows::Insert(db, c->tableName, objectId, classId, values);
  transaction.Commit();
  out = {classId, objectId};
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmObjectStore::RetrieveObject(KORPdmObjectRef ref, KORPdmObjectInfo& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("Retrieve"); !status) return status;
  return KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), ref, out);
}

// Reads the named attributes, or all of them for an empty list, in the order asked for. The list
// of columns and the SELECT are built from the same source, so result column i belongs to
// columns[i].
KORPdmStatus KORPdmObjectStore::GetAttributes(KORPdmObjectRef ref, const std::vector<std::string>& names,
                                              KORPdmRecord& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("RetrieveAttributes"); !status) return status;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  const KORPdmClassDef* c = meta.Class(ref.classId);
  if (!c) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class " + std::to_string(ref.classId));
  std::vector<KORPdmColumn> columns;
  std::string named;  // the SELECT of named attributes; that of every attribute is made once per class
  if (names.empty()) {
    columns = _database.AllAttributes(*c).columns;
  } else {
    for (const auto& name : names) {
      // These two are columns of the class table but are looked up apart from the class's
      // attributes, so they get their size and type here.
      if (KORPdmText::EqualNoCase(name, "OBJECT_ID")) { columns.push_back({"OBJECT_ID", 4, KORPdmType::Integer}); continue; }
      if (KORPdmText::EqualNoCase(name, "CLASS_ID")) { columns.push_back({"CLASS_ID", 2, KORPdmType::SmallInt}); continue; }
      auto a = meta.Attribute(ref.classId, name);
      if (!a) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "class " + c->name + " has no attribute " + name);
      // The name is taken from the definition, so the answer bears the PDM's spelling even when it
      // was asked for in another case.
      columns.push_back({a->name, a->size, a->type});
    }
    named = KORPdmObjectRows::SelectByObjectId(columns, c->tableName);
  }
  Statement select(_database.Handle(), names.empty() ? _database.AllAttributes(*c).sql : named);
  select.Bind(1, int64_t{ref.objectId});
  // The class table is the one of the reference, so an object id that has no row there is reported
  // as not found in that class.
  if (!select.Step())
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no object " + std::to_string(ref.objectId) + " in class " + c->name);
  std::vector<KORPdmValue> values;
  values.reserve(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) values.push_back(select.Value(static_cast<int>(i)));
  out = KORPdmRecord(std::move(columns), std::move(values));
  return KORPdmStatus::Ok();
}

// Changes an existing object in one transaction: load, check who may change it, check the values,
// fill in what depends on them, then write once. A document given a new file name is also held
// against the other documents, so that a file and component name keeps leading to one object.
KORPdmStatus KORPdmObjectStore::SetAttributes(KORPdmObjectRef ref, const KORPdmRecord& record) {
  if (auto status = _faults.Enter("Update"); !status) return status;
  // The object's state and holder are read in the transaction that writes over them.
  Savepoint transaction(_database.Handle());
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  KORPdmSql::Connection& db = _database.Handle();
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(db, meta, ref, info); !status) return status;
  if (auto status = CheckModifiable(info); !status) return status;
  if (!_database.HasRight(_user, "EDIT"))
    return KORPdmStatus::Failure("the user " + _user.login + " has no right to EDIT object " + std::to_string(ref.objectId));
  Values values;
  // The class is known to exist here, because Load fails for an unknown one.
  if (auto status = CheckValues(meta, *meta.Class(ref.classId), record, values); !status) return status;
  // Nothing to write is a success and leaves the modifying user and date as they were.
  if (values.empty()) return KORPdmStatus::Ok();
  // The attributes follow the rules of the file: what the vault holds changes only through a check out, or
  // the owner's next session would find its checked-in document changed under it. Only the integration's
  // bookkeeping may change without one (see IsBookkeeping).
  if (info.state == KORPdmState::CheckedIn)
    for (const auto& [name, value] : values)
      if (!IsBookkeeping(name))
        return KORPdmStatus::Failure("object " + std::to_string(ref.objectId) + " is checked in: its attribute " + name +
                                     " changes only once it is checked out");
  StoreFolderAbsolute(values, "DIRECTORY");
  StoreFolderAbsolute(values, "CAD_REF_DIRECTORY");
  // A given FILE_NAME may carry a folder. It is split as in CreateObject, but the defaults differ:
  // here a column that is not sent keeps its stored value unless the rename bears on it.
  if (const KORPdmValue* name = Get(values, "FILE_NAME")) {
    auto [folder, leaf] = SplitPath(name->AsString());
    if (!KORPdmText::IsPlainFileName(leaf)) return KORPdmStatus::Failure("a document needs a FILE_NAME");
    Put(values, "FILE_NAME", KORPdmValue(leaf));
    // An explicit DIRECTORY wins over the folder that came with the name; a bare name leaves the
    // stored folder alone.
    if (!folder.empty() && !Get(values, "DIRECTORY")) Put(values, "DIRECTORY", KORPdmValue(folder));
    // A renamed file is found under its new name: the CAD reference follows unless it is written too.
    if (!Get(values, "CAD_REF_FILE_NAME")) Put(values, "CAD_REF_FILE_NAME", KORPdmValue(leaf));
    std::string component;
    // Documents are told apart by file and component name together, so when the component name is
    // not being written the stored one is needed for the comparison.
    if (Get(values, "RQX_COMPONENT_NAME")) {
      component = GetText(values, "RQX_COMPONENT_NAME");
    } else {
      Statement current(db, "SELECT RQX_COMPONENT_NAME FROM " + KORPdmText::Quoted(meta.Class(ref.classId)->tableName) +
                                " WHERE OBJECT_ID=?");
      current.Bind(1, int64_t{ref.objectId});
      if (current.Step()) component = current.Text(0);
    }
    auto found = FindLatest(db, meta, leaf, component, {}, {});
    // Finding the object itself is the normal case when it is written again under its present
    // name; only a different object is a conflict.
    if (found && !(found->ref == ref)) return KORPdmStatus::Failure("another object holds the file name " + leaf);
  }
  // The CAD folder follows a new folder unless it is written too. The value is passed on as a
  // copy, so it stays good when Put adds an entry and the list moves.
  if (Get(values, "DIRECTORY") && !Get(values, "CAD_REF_DIRECTORY")) Put(values, "CAD_REF_DIRECTORY", *Get(values, "DIRECTORY"));
  // Added after the test for checked-in objects above: these two are not bookkeeping columns, so
  // that test would refuse every update of such an object if they were in the list already.
  Put(values, "USER_ID_MOD", KORPdmValue(_user.login));
  Put(values, "MODIFICATION_DATE", KORPdmValue(KORPdmObjectRows::Now()));
  KORPdmObjectRows::Update(db, meta.Class(ref.classId)->tableName, ref.objectId, values);
  transaction.Commit();
  return KORPdmStatus::Ok();
}

// Looks up the document that row 0 describes and writes its state and revision marks back into
// that row. The search goes by the bare file name; the folder is compared afterwards by
// IsDocumentAt, so a namesake elsewhere is reported as nothing found.
KORPdmStatus KORPdmObjectStore::FindObject(KORPdmRecordList& list, KORPdmObjectRef& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("FindObject"); !status) return status;
  if (list.RecordCount() < 1) return KORPdmStatus::Failure("the record list to find holds no record");
  std::string fileName = SplitPath(list.GetValue(0, "FILE_NAME").AsString()).second;
  std::string component = list.GetValue(0, "RQX_COMPONENT_NAME").AsString();
  if (fileName.empty()) return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no FILE_NAME to find");
  // Without a component name, further columns name what the PDM stores of a component or sheet of the file.
  auto found = component.empty() && HasStoredValueColumns(list)
                   ? FindLatestByAttributes(_database.Handle(), _database.MetaInfo(), fileName, list)
                   : FindLatest(_database.Handle(), _database.MetaInfo(), fileName, component,
                                list.GetValue(0, "INTEGRATION_BEHAVIOR").AsString(), list.GetValue(0, "FILE_TYPE").AsString());
  if (!found) return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no object for " + fileName);
  const std::string path = list.GetValue(0, "FILE_NAME").AsString();
  // The path is passed as it was sent, since a name without a folder is accepted by name alone.
  if (!IsDocumentAt(_database.Handle(), _database.MetaInfo(), found->ref, path))
    return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound,
                              "no object for " + path + ": the PDM's document of the file name " + fileName +
                                  " is another folder's");
  // The columns are added first and the values written after: adding can fail only before anything changed.
  (void)list.AddHeader("REVISION_STG", 4, KORPdmType::Integer);
  (void)list.AddHeader("UNDER_OPERATION", 2, KORPdmType::SmallInt);
  (void)list.AddHeader("STATE", 2, KORPdmType::SmallInt);
  (void)list.SetValue(0, "REVISION_STG", KORPdmValue(int64_t{found->revisionStg}));
  (void)list.SetValue(0, "UNDER_OPERATION", KORPdmValue(int64_t{found->underOperation}));
  (void)list.SetValue(0, "STATE", KORPdmValue(int64_t{found->state}));
  out = found->ref;
  return KORPdmStatus::Ok();
}

// Stores row 0 as a document, new or existing, and fills the row with what the PDM then holds. The
// order is: name the file if a folder was sent, look the document up, settle its class, pick the
// columns that class stores, and hand them to SetAttributes or CreateObject. Given `refused`,
// values that do not fit are left out and listed there; without it the first such value fails the
// save.
KORPdmStatus KORPdmObjectStore::SaveDocument(KORPdmRecordList& list, KORPdmObjectRef& out,
                                             std::vector<KORPdmRefusedValue>* refused) {
  // Cleared before anything can fail, so the list does not show values of an earlier save.
  if (refused) refused->clear();
  if (auto status = _faults.Enter("Save"); !status) return status;
  // The look-up of the document and its store are one transaction: another user's document of that name
  // made meanwhile is found, never made twice.
  Savepoint transaction(_database.Handle());
  if (list.RecordCount() < 1) return KORPdmStatus::Failure("the record list to save holds no record");
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  // A file the PDM names stays named in the caller's row only when the save is made.
  struct Restore {
    KORPdmRecordList& list;
    KORPdmValue sent;
    bool kept = false;
    // Runs on every way out, a thrown error included. Until `kept` is set, the row gets back the
    // FILE_NAME that was sent, so that a repeated save picks its name afresh.
    ~Restore() {
      if (!kept) (void)list.SetValue(0, "FILE_NAME", sent);
    }
  } restore{list, list.GetValue(0, "FILE_NAME")};
  if (auto named = NameFileInFolder(_database.Handle(), meta, list); !named) return named;
  // The document is the one of that file and component name: the row's other columns are what to store.
  const std::string fileName = SplitPath(list.GetValue(0, "FILE_NAME").AsString()).second;
  // Checked after NameFileInFolder, which may just have turned a folder into a full file path.
  if (!KORPdmText::IsPlainFileName(fileName)) return KORPdmStatus::Failure("the record to save names no file");
  const auto held = FindLatest(_database.Handle(), meta, fileName, list.GetValue(0, "RQX_COMPONENT_NAME").AsString(),
                               list.GetValue(0, "INTEGRATION_BEHAVIOR").AsString(), list.GetValue(0, "FILE_TYPE").AsString());
  const bool found = held.has_value();
  // A document of that name in another folder is refused and not updated, because writing on would
  // replace the values of a different document.
  if (found && !IsDocumentAt(_database.Handle(), meta, held->ref, list.GetValue(0, "FILE_NAME").AsString())) {
    // Loaded just to tell the user in which folder the other document lies.
    KORPdmObjectInfo other;
    (void)KORPdmObjectRows::Load(_database.Handle(), meta, held->ref, other);
    return KORPdmStatus::Failure("the PDM holds the file name " + fileName + " already, for the document in " +
                                 other.LocalFolder() + "; " + list.GetValue(0, "FILE_NAME").AsString() +
                                 " is another document and is not stored");
  }
  KORPdmObjectRef ref = found ? held->ref : KORPdmObjectRef{};
  // 0 stands for no class yet; the search through the file types below tests for it.
  int16_t classId = found ? ref.classId : int16_t{0};
  if (!found) {
    const std::string fileType = list.GetValue(0, "FILE_TYPE").AsString();
    // A class the row asks for (USE_CLASS_ID) is used when it holds documents; else the file type's.
    int32_t asked = 0;
    // A value of 0 counts as not asked. A class that cannot hold files is an error, not a reason
    // to fall back on the file type's class.
    if (list.HeaderIndex("USE_CLASS_ID") >= 0 && list.GetValueAsInteger(0, "USE_CLASS_ID", asked) && asked != 0) {
      const KORPdmClassDef* use = meta.Class(static_cast<int16_t>(asked));
      if (!use || !meta.Attribute(use->id, "FILE_NAME"))
        return KORPdmStatus::Failure("USE_CLASS_ID " + std::to_string(asked) + " names no class of documents");
      classId = use->id;
    }
    // The first file type of that name in the order of the integrations decides, and a class set
    // by USE_CLASS_ID keeps the loops from changing anything.
    for (const KORPdmIntegration& integration : meta.integrations)
      for (const KORPdmCadFileType& type : integration.fileTypes)
        if (!classId && KORPdmText::EqualNoCase(type.name, fileType)) classId = type.managedClassId;
    if (!meta.Class(classId)) return KORPdmStatus::Failure("no class manages documents of the file type " + fileType);
  }
  const KORPdmRecord row = list.Record(0);
  KORPdmRecord stored;
  for (size_t i = 0; i < row.Columns().size(); ++i) {
    const std::string& name = row.Columns()[i].name;
    if (KORPdmText::EqualNoCase(name, "OBJECT_ID") || KORPdmText::EqualNoCase(name, "CLASS_ID")) continue;
    auto definition = meta.Attribute(classId, name);
    // The row may carry columns that are no attributes of the class, such as USE_CLASS_ID, or that
    // the PDM keeps itself. They are dropped here, as CheckValues would fail the whole save over
    // them.
    if (!definition || definition->service) continue;
    // A misfit in a naming column is not taken out: it goes on to CheckValues, which refuses the
    // save.
    if (refused && !NamesTheDocument(definition->name)) {
      if (std::string why = WhyNotHeld(*definition, row.Values()[i]); !why.empty()) {
        refused->push_back({definition->name, "the value " + why});
        continue;
      }
    }
    if (auto set = stored.SetValue(definition->name, row.Values()[i], definition->type); !set) return set;
  }
  // Both calls open a savepoint inside this one, so what they commit becomes final only with the
  // commit at the end.
  if (found) {
    if (auto status = SetAttributes(ref, stored); !status) return status;
  } else if (auto status = CreateObject(classId, stored, ref); !status) {
    return status;
  }
  // Read back from the database, so that the row shows what was stored, defaults included, and not
  // what was sent.
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), meta, ref, info); !status) return status;
  for (auto [name, size, type] : {std::tuple{"OBJECT_ID", int16_t{4}, KORPdmType::Integer},
                                  std::tuple{"CLASS_ID", int16_t{2}, KORPdmType::SmallInt},
                                  std::tuple{"STATE", int16_t{2}, KORPdmType::SmallInt},
                                  std::tuple{"CLASS_NAME", int16_t{257}, KORPdmType::Text}})
    (void)list.AddHeader(name, size, type);  // a column of that name already there is used as it is
  (void)list.SetValueAsInteger(0, "OBJECT_ID", ref.objectId);
  (void)list.SetValueAsSmallInt(0, "CLASS_ID", ref.classId);
  (void)list.SetValueAsSmallInt(0, "STATE", info.state);
  // The class by name, so that the integration maps the object's attributes back with that class's mapping.
  if (const KORPdmClassDef* stored = meta.Class(ref.classId)) (void)list.SetValueAsString(0, "CLASS_NAME", stored->name);
  // The full path the PDM keeps the file at, so that the integration sees where its file is to be written.
  (void)list.SetValueAsString(0, "FILE_NAME",
                              info.directory.empty() ? info.fileName : (fs::path(info.directory) / info.fileName).string());
  // Comes before `kept` is set, so if the commit throws, the caller's row still gets its own
  // FILE_NAME back.
  transaction.Commit();
  restore.kept = true;
  out = ref;
  return KORPdmStatus::Ok();
}

// Revisions share the FAMILY_ID of the first object and later ones have higher ids, so sorting by
// id gives them oldest first. The object asked about is among them.
KORPdmStatus KORPdmObjectStore::AllRevisions(KORPdmObjectRef ref, std::vector<KORPdmObjectRef>& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("RetrieveAllRevisions"); !status) return status;
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), ref, info); !status) return status;
  Statement select(_database.Handle(), "SELECT OBJECT_ID, CLASS_ID FROM PDM_OBJECTS WHERE FAMILY_ID=? ORDER BY OBJECT_ID");
  select.Bind(1, int64_t{info.familyId});
  out.clear();
  while (select.Step()) out.push_back({static_cast<int16_t>(select.Integer(1)), static_cast<int32_t>(select.Integer(0))});
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmObjectStore::LastRevision(KORPdmObjectRef ref, KORPdmObjectRef& out) const {
  std::vector<KORPdmObjectRef> revisions;
  if (auto status = AllRevisions(ref, revisions); !status) return status;
  // The list cannot be empty here: AllRevisions succeeds only for an object that exists, and that
  // object is in its own family.
  out = revisions.back();
  return KORPdmStatus::Ok();
}

// Finds the latest revisions kept in the same file as this object, such as several components of
// one file.
KORPdmStatus KORPdmObjectStore::CommonFileObjects(KORPdmObjectRef ref, std::vector<KORPdmObjectRef>& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("CommonFileObjects"); !status) return status;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), meta, ref, info); !status) return status;
  out.clear();
  // Without this, an object that has no file name would be matched with others that have none.
  if (info.fileName.empty()) return KORPdmStatus::Ok();
  const auto classes = DocumentClasses(meta);
  if (classes.empty()) return KORPdmStatus::Ok();
  // The same file is the same name in the same folder: a namesake elsewhere is another document's.
  const std::vector<std::string> wheres(classes.size(), " WHERE FILE_NAME=?1 AND IFNULL(DIRECTORY, '')=?2 AND REVISION_STG=1");
  Statement select(_database.Handle(), AcrossClasses(classes, wheres, "OBJECT_ID"));
  select.Bind(1, std::string_view(info.fileName)).Bind(2, std::string_view(info.directory));
  while (select.Step()) {
    KORPdmObjectRef other{static_cast<int16_t>(select.Integer(1)), static_cast<int32_t>(select.Integer(2))};
    // Just the object itself is left out. Asked about an older revision, the list may hold the
    // latest of its own family.
    if (!(other == ref)) out.push_back(other);
  }
  return KORPdmStatus::Ok();
}

// Needs the right to edit, but does not go through CheckModifiable: a note changes no attribute,
// so a released object or one checked out by somebody else can be given one.
KORPdmStatus KORPdmObjectStore::AddNote(KORPdmObjectRef ref, int16_t kind, std::string_view text, KORPdmNote& out) {
  if (auto status = _faults.Enter("AddNote"); !status) return status;
  Savepoint transaction(_database.Handle());
  KORPdmSql::Connection& db = _database.Handle();
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(db, _database.MetaInfo(), ref, info); !status) return status;
  if (!_database.HasRight(_user, "EDIT"))
    return KORPdmStatus::Failure("the user " + _user.login + " has no right to EDIT object " + std::to_string(ref.objectId));
  // Trimmed for this test only; the note is stored with its text as given.
  if (KORPdmText::Trim(text).empty()) return KORPdmStatus::Failure("a note needs a text");
  KORPdmNote note{0, kind, std::string(text), _user.login, KORPdmObjectRows::Now()};
  Statement(db, "INSERT INTO PDM_NOTES(OBJECT_ID, KIND, TEXT, AUTHOR, CREATED_AT) VALUES(?,?,?,?,?)")
      .Bind(1, int64_t{ref.objectId}).Bind(2, int64_t{kind}).Bind(3, text)
      .Bind(4, std::string_view(note.author)).Bind(5, note.date).Step();
  // The note is built with id 0 and gets its real one from the insert, before another insert can
  // change it.
  note.id = static_cast<int32_t>(sqlite3_last_insert_rowid(db.get()));
  transaction.Commit();
  out = std::move(note);
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmObjectStore::Notes(KORPdmObjectRef ref, std::vector<KORPdmNote>& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("Notes"); !status) return status;
  KORPdmObjectInfo info;
  // Loaded for its status: an unknown object is reported as such and does not look like one
  // without notes.
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), ref, info); !status) return status;
  Statement select(_database.Handle(),
                   "SELECT NOTE_ID, KIND, TEXT, AUTHOR, CREATED_AT FROM PDM_NOTES WHERE OBJECT_ID=? ORDER BY NOTE_ID");
  select.Bind(1, int64_t{ref.objectId});
  out.clear();
  while (select.Step())
    out.push_back({static_cast<int32_t>(select.Integer(0)), static_cast<int16_t>(select.Integer(1)), select.Text(2),
                   select.Text(3), select.Integer(4)});
  return KORPdmStatus::Ok();
}

// Adds rows to a side table of the database in one transaction. The caller names table and
// columns, so both are held against what exists before they go into the SQL text, and the values
// are bound.
KORPdmStatus KORPdmObjectStore::InsertIntoTable(std::string_view table, const KORPdmRecordList& rows) {
  if (auto status = _faults.Enter("InsertIntoTable"); !status) return status;
  Savepoint transaction(_database.Handle());
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  std::string upper = KORPdmText::Upper(table);
  // Objects, links and other tables of the PDM have rules that a plain insert would pass by, so
  // they are refused here together with SQLite's own tables. The prefixes are tested in upper case
  // because SQLite ignores case in table names.
  if (!KORPdmText::IsIdentifier(table) || upper.starts_with("PDM_") || upper.starts_with("SQLITE_") ||
      upper == "RQX_CLASS_COMPOSITION" || meta.ClassByTableName(table))
    return KORPdmStatus::Failure("rows cannot be inserted into the table " + std::string(table));
  KORPdmSql::Connection& db = _database.Handle();
  std::vector<std::string> columns;
  {
    // A table that does not exist gives no rows here and no error, which is how the test below
    // recognises it.
    Statement info(db, "SELECT name FROM pragma_table_info(?)");
    info.Bind(1, table);
    while (info.Step()) columns.push_back(info.Text(0));
  }
  if (columns.empty()) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no table " + std::string(table));
  std::string names, marks;
  for (const auto& header : rows.Columns()) {
    auto known = std::find_if(columns.begin(), columns.end(), [&](const std::string& c) { return KORPdmText::EqualNoCase(c, header.name); });
    if (known == columns.end())
      return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "the table " + std::string(table) + " has no column " + header.name);
    // The column is written as the table spells it, and one mark is added per name, so header c is
    // bound as parameter c + 1.
    names += (names.empty() ? "" : ", ") + KORPdmText::Quoted(*known);
    marks += marks.empty() ? "?" : ", ?";
  }
  if (names.empty()) return KORPdmStatus::Failure("the rows to insert have no columns");
  Statement insert(db, "INSERT INTO " + KORPdmText::Quoted(table) + "(" + names + ") VALUES(" + marks + ")");
  // A list without rows inserts nothing and is a success, provided its columns are right.
  for (int row = 0; row < rows.RecordCount(); ++row) {
    for (int c = 0; c < rows.HeaderCount(); ++c)
      insert.Bind(c + 1, KORPdmObjectRows::Stored(rows.GetValue(row, rows.Header(c).name), rows.Header(c).type));
    // Returning from the handler leaves the savepoint uncommitted, so the rows before the failing
    // one do not stay either.
    try {
      insert.Step();
    } catch (const KORPdmError& e) {
      // A row the table refuses (a missing required value) is the caller's error, not the client's.
      return KORPdmStatus::Failure("row " + std::to_string(row) + " cannot be inserted into " + std::string(table) + ": " + e.what());
    }
    insert.Reset();
  }
  transaction.Commit();
  return KORPdmStatus::Ok();
}

// Tells which object's file was last put at a local path, and in which version. The join with the
// registry leaves out entries whose object is no longer there.
KORPdmStatus KORPdmObjectStore::LocalFile(const std::string& path, KORPdmObjectRef& ref, int32_t& version) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("GetFileItems"); !status) return status;
  Statement select(_database.Handle(),
                   "SELECT f.OBJECT_ID, o.CLASS_ID, f.FILE_VERSION FROM PDM_LOCAL_FILES f "
                   "JOIN PDM_OBJECTS o ON o.OBJECT_ID=f.OBJECT_ID WHERE f.PATH=?");
  // Made absolute as in RecordLocalFile, as the paths are compared as texts.
  select.Bind(1, std::string_view(KORPdmFiles::Absolute(path)));
  if (!select.Step()) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no PDM file was put at " + path);
  ref = {static_cast<int16_t>(select.Integer(1)), static_cast<int32_t>(select.Integer(0))};
  version = static_cast<int32_t>(select.Integer(2));
  return KORPdmStatus::Ok();
}

// Enters the path with the object's present file version, read in the same transaction as the
// entry is written.
KORPdmStatus KORPdmObjectStore::RecordLocalFile(const std::string& path, KORPdmObjectRef ref) {
  if (auto status = _faults.Enter("UpdateFileCatalog"); !status) return status;
  Savepoint transaction(_database.Handle());
  KORPdmSql::Connection& db = _database.Handle();
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(db, _database.MetaInfo(), ref, info); !status) return status;
  KORPdmObjectRows::RecordLocalFile(db, path, ref.objectId, info.fileVersion);
  transaction.Commit();
  return KORPdmStatus::Ok();
}

// Lists what an attribute referring to this class can point to, as pairs of id and text. A look-up
// class takes them from the meta information; other classes take the latest revisions of their
// objects, with the text from the projection's attribute.
KORPdmStatus KORPdmObjectStore::ClassReferenceList(int16_t classId, int16_t projectionId,
                                                   std::vector<KORPdmClassReference>& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("GetVtClassReferenceList"); !status) return status;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  const KORPdmClassDef* c = meta.Class(classId);
  if (!c) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class " + std::to_string(classId));
  out.clear();
  // Look-up classes are answered from memory, and the projection is not considered for them.
  if (KORPdmIsLookUpClass(c->type)) {
    for (const auto& l : meta.LookUps(classId)) out.push_back({l.id, l.displayName});
    return KORPdmStatus::Ok();
  }
  std::string attribute = "RQX_ID";
  // Projection 0 means the default, RQX_ID. The attribute has to belong to the class asked for;
  // its descendants then have it by inheritance.
  if (projectionId != 0) {
    const KORPdmProjection* projection = meta.Projection(projectionId);
    if (!projection || !meta.Attribute(classId, projection->attribute))
      return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "projection " + std::to_string(projectionId) + " does not apply to class " + c->name);
    attribute = projection->attribute;
  }
  // Objects of derived classes lie in tables of their own, so each is queried in turn. The ids
  // ascend within a class, not over the whole list.
  for (int16_t id : meta.ClassAndDescendants(classId)) {
    Statement select(_database.Handle(), "SELECT OBJECT_ID, " + KORPdmText::Quoted(attribute) + " FROM " +
                                             KORPdmText::Quoted(meta.Class(id)->tableName) + " WHERE REVISION_STG=1 ORDER BY OBJECT_ID");
    while (select.Step()) out.push_back({static_cast<int32_t>(select.Integer(0)), select.Text(1)});
  }
  return KORPdmStatus::Ok();
}

// Builds the whole list and picks the entry out of it, so that a single reference follows the same
// rules and has the same text as in the list. The cost grows with the number of objects in the
// class.
KORPdmStatus KORPdmObjectStore::ClassReference(int16_t classId, int32_t id, int16_t projectionId, KORPdmClassReference& out) const {
  KORPdmDatabase::Reading reading(_database);
  std::vector<KORPdmClassReference> all;
  if (auto status = ClassReferenceList(classId, projectionId, all); !status) return status;
  for (const auto& reference : all) {
    // The id that stands for no reference is reported as nothing found even if an entry should
    // bear it.
    if (reference.id == id && id != KORPdmNoReference) {
      out = reference;
      return KORPdmStatus::Ok();
    }
  }
  return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no reference " + std::to_string(id) + " in class " + std::to_string(classId));
}

KORPdmStatus KORPdmObjectStore::ListObjects(std::vector<KORPdmObjectInfo>& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("ListObjects"); !status) return status;
  Statement select(_database.Handle(), "SELECT OBJECT_ID, CLASS_ID FROM PDM_OBJECTS ORDER BY OBJECT_ID");
  out.clear();
  while (select.Step()) {
    KORPdmObjectInfo info;
    KORPdmObjectRef ref{static_cast<int16_t>(select.Integer(1)), static_cast<int32_t>(select.Integer(0))};
    // An object that fails to load ends the listing with its status; `out` then holds the objects
    // before it.
    if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), ref, info); !status) return status;
    out.push_back(std::move(info));
  }
  return KORPdmStatus::Ok();
}

// Deletes one revision, from the end of its family. Rights, state, later revisions and, if asked,
// links are checked before the first write; then the previous revision is made the latest again
// and the object is removed.
KORPdmStatus KORPdmObjectStore::DeleteObject(KORPdmObjectRef ref, bool checkLinks) {
  if (auto status = _faults.Enter("DeleteEx"); !status) return status;
  Savepoint transaction(_database.Handle());
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  KORPdmSql::Connection& db = _database.Handle();
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(db, meta, ref, info); !status) return status;
  if (auto status = NeedRight("DELETE"); !status) return status;
  if (auto status = CheckModifiable(info); !status) return status;
  Statement successors(db, "SELECT count(*) FROM PDM_OBJECTS WHERE PREVIOUS_ID=?");
  successors.Bind(1, int64_t{ref.objectId}).Step();
  // With revisions A, B and C made one from the other, B is named in C's PREVIOUS_ID and cannot go
  // before C. This keeps the chain of revisions free of gaps.
  if (successors.Integer(0) > 0)
    return KORPdmStatus::Failure("object " + std::to_string(ref.objectId) + " has later revisions and cannot be deleted");
  // Only links in which the object is the child are counted; those to its own children do not hold
  // it back.
  if (checkLinks) {
    Statement parents(db, "SELECT count(*) FROM PDM_LINKS WHERE CHILD_ID=?");
    parents.Bind(1, int64_t{ref.objectId}).Step();
    if (parents.Integer(0) > 0)
      return KORPdmStatus::Failure("object " + std::to_string(ref.objectId) + " is used by " +
                                   std::to_string(parents.Integer(0)) + " link(s)");
  }
  if (info.previousId != 0 && info.IsLatest()) {
    // The revision it was made from becomes the family's latest again.
    KORPdmObjectInfo previous;
    // The previous revision is looked up in the same class; Load fails if it is not there, and
    // then nothing is deleted.
    KORPdmObjectRef previousRef{ref.classId, info.previousId};
    if (auto status = KORPdmObjectRows::Load(db, meta, previousRef, previous); !status) return status;
    // Written directly and not through SetAttributes, whose rules would stand in the way on a
    // checked-in revision. Its modifying user and date stay as they are.
    KORPdmObjectRows::Update(db, meta.Class(ref.classId)->tableName, info.previousId,
                             {{"REVISION_STG", KORPdmValue(1)}, {"UNDER_OPERATION", KORPdmValue(int64_t{KORPdmLatestRevisionMark})}});
  }
  Statement(db, "DELETE FROM PDM_OBJECTS WHERE OBJECT_ID=?").Bind(1, int64_t{ref.objectId}).Step();
  transaction.Commit();
  // Done after the commit, because a file that is gone does not come back with a rollback. The
  // name was read by Load before the row was deleted.
  _database.RemoveVaultFileWhenKept(info.vaultFile);
  return KORPdmStatus::Ok();
}

// The common part of CreateLink and ReplaceLinks. It checks the link but neither the rights nor
// the state of the parent, and opens no transaction; both callers have done that before.
KORPdmStatus KORPdmObjectStore::InsertLink(KORPdmObjectRef parent, const KORPdmLinkSpec& link, int32_t& linkId) {
  KORPdmSql::Connection& db = _database.Handle();
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  if (!meta.LinkBehavior(link.behavior))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown link behaviour " + link.behavior);
  // 0 counts a child placed only as inactive instances.
  if (link.quantity < 0) return KORPdmStatus::Failure("a link quantity is not negative");
  KORPdmObjectInfo child;
  // Loaded only to make sure that the child exists in the class the link gives for it; its state
  // does not matter.
  if (auto status = KORPdmObjectRows::Load(db, meta, link.child, child); !status) return status;
  if (link.child == parent) return KORPdmStatus::Failure("an object cannot link to itself");
  Statement insert(db, "INSERT INTO PDM_LINKS(PARENT_ID, CHILD_ID, BEHAVIOR, QUANTITY) VALUES(?,?,?,?)");
  insert.Bind(1, int64_t{parent.objectId}).Bind(2, int64_t{link.child.objectId});
  insert.Bind(3, std::string_view(link.behavior)).Bind(4, int64_t{link.quantity}).Step();
  // Read before the instances are inserted, since their rows would change the last row id.
  linkId = static_cast<int32_t>(sqlite3_last_insert_rowid(db.get()));
  InsertInstances(db, linkId, link.instances);
  return KORPdmStatus::Ok();
}

// A link counts as a change to its parent, so the parent must be modifiable, while a released
// child can still be linked. The right to save is enough, as a save writes the structure too.
KORPdmStatus KORPdmObjectStore::CreateLink(KORPdmObjectRef parent, const KORPdmLinkSpec& link, int32_t& linkId) {
  if (auto status = _faults.Enter("CreateLink"); !status) return status;
  Savepoint transaction(_database.Handle());
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), parent, info); !status) return status;
  if (auto status = NeedRight("EDIT", "SAVE"); !status) return status;
  if (auto status = CheckModifiable(info); !status) return status;
  if (auto status = InsertLink(parent, link, linkId); !status) return status;
  transaction.Commit();
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmObjectStore::UpdateLink(int32_t linkId, int32_t quantity, const std::vector<KORPdmInstance>& instances) {
  if (auto status = _faults.Enter("UpdateLink"); !status) return status;
  Savepoint transaction(_database.Handle());
  KORPdmSql::Connection& db = _database.Handle();
  // The caller knows just the link, so the parent is found through it; its class comes from the
  // registry because Load needs both.
  Statement select(db, "SELECT l.PARENT_ID, o.CLASS_ID FROM PDM_LINKS l JOIN PDM_OBJECTS o ON o.OBJECT_ID=l.PARENT_ID WHERE l.LINK_ID=?");
  select.Bind(1, int64_t{linkId});
  if (!select.Step()) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no link " + std::to_string(linkId));
  KORPdmObjectRef parent{static_cast<int16_t>(select.Integer(1)), static_cast<int32_t>(select.Integer(0))};
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(db, _database.MetaInfo(), parent, info); !status) return status;
  if (auto status = NeedRight("EDIT", "SAVE"); !status) return status;
  if (auto status = CheckModifiable(info); !status) return status;
  if (quantity < 1) return KORPdmStatus::Failure("a link quantity is at least 1");
  Statement(db, "UPDATE PDM_LINKS SET QUANTITY=? WHERE LINK_ID=?").Bind(1, int64_t{quantity}).Bind(2, int64_t{linkId}).Step();
  // The instances are replaced as a whole, not compared, so they get new ids even where nothing
  // about them changed.
  Statement(db, "DELETE FROM PDM_INSTANCES WHERE LINK_ID=?").Bind(1, int64_t{linkId}).Step();
  InsertInstances(db, linkId, instances);
  transaction.Commit();
  return KORPdmStatus::Ok();
}

// Judged by the parent as in UpdateLink: whoever may not change the parent may not take a child
// out of it.
KORPdmStatus KORPdmObjectStore::DeleteLink(int32_t linkId) {
  if (auto status = _faults.Enter("DeleteLink"); !status) return status;
  Savepoint transaction(_database.Handle());
  KORPdmSql::Connection& db = _database.Handle();
  Statement select(db, "SELECT l.PARENT_ID, o.CLASS_ID FROM PDM_LINKS l JOIN PDM_OBJECTS o ON o.OBJECT_ID=l.PARENT_ID WHERE l.LINK_ID=?");
  select.Bind(1, int64_t{linkId});
  if (!select.Step()) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no link " + std::to_string(linkId));
  KORPdmObjectInfo info;
  KORPdmObjectRef parent{static_cast<int16_t>(select.Integer(1)), static_cast<int32_t>(select.Integer(0))};
  if (auto status = KORPdmObjectRows::Load(db, _database.MetaInfo(), parent, info); !status) return status;
  if (auto status = NeedRight("EDIT", "SAVE"); !status) return status;
  if (auto status = CheckModifiable(info); !status) return status;
  Statement(db, "DELETE FROM PDM_LINKS WHERE LINK_ID=?").Bind(1, int64_t{linkId}).Step();
  transaction.Commit();
  return KORPdmStatus::Ok();
}

namespace {

// Compares name and position in order and exactly, so the same instances in another order count as
// changed. The ids are left out, because instances handed in for writing need not have one.
bool SameInstances(const std::vector<KORPdmInstance>& a, const std::vector<KORPdmInstance>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].position != b[i].position) return false;
  return true;
}

}  // namespace

// Brings the parent's links of the listed behaviours to exactly the given set, leaving links of
// other behaviours alone. Existing links are matched with the wanted ones first; then the
// unmatched old ones are deleted and the unmatched new ones inserted. `operation` is the name
// passed to _faults.Enter, so that different callers can be told apart.
KORPdmStatus KORPdmObjectStore::ReplaceLinks(KORPdmObjectRef parent, const std::vector<std::string>& behaviors,
                                             const std::vector<KORPdmLinkSpec>& links, std::string_view operation) {
  if (auto status = _faults.Enter(operation); !status) return status;
  Savepoint transaction(_database.Handle());
  KORPdmSql::Connection& db = _database.Handle();
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(db, _database.MetaInfo(), parent, info); !status) return status;
  if (auto status = NeedRight("EDIT", "SAVE"); !status) return status;
  if (auto status = CheckModifiable(info); !status) return status;
  auto listed = [&](const std::string& behavior) {
    return std::any_of(behaviors.begin(), behaviors.end(), [&](const std::string& b) { return KORPdmText::EqualNoCase(b, behavior); });
  };
  // A link of an unlisted behaviour would be inserted but not compared with the existing ones, so
  // each repeated call would add it once more.
  for (const auto& link : links)
    if (!listed(link.behavior))
      return KORPdmStatus::Failure("the link behaviour " + link.behavior + " is not among the behaviours to update");
  std::vector<KORPdmLink> existing;
  // ReadLinks takes an empty list for all behaviours. Without this test, a call that lists none
  // would treat every link of the parent as one to remove.
  if (!behaviors.empty()) ReadLinks("l.PARENT_ID", parent.objectId, behaviors, existing);
  // A link that stays as it was keeps its row and its instances: an unchanged structure writes nothing.
  std::vector<bool> kept(links.size(), false);
  std::vector<int32_t> removed;
  for (const KORPdmLink& old : existing) {
    bool same = false;
    // Each wanted link is used up by one existing row. If links 5 and 6 are equal and only one
    // such link is wanted, 5 is kept and 6 is removed.
    for (size_t i = 0; i < links.size() && !same; ++i) {
      if (kept[i] || !(links[i].child == old.child) || !KORPdmText::EqualNoCase(links[i].behavior, old.behavior) ||
          links[i].quantity != old.quantity || !SameInstances(links[i].instances, old.instances))
        continue;
      kept[i] = same = true;
    }
    // A link with just another quantity ends up here too: it is deleted and inserted anew, and so
    // gets a new id.
    if (!same) removed.push_back(old.id);
  }
  Statement remove(db, "DELETE FROM PDM_LINKS WHERE LINK_ID=?");
  for (int32_t id : removed) {
    remove.Bind(1, int64_t{id}).Step();
    remove.Reset();
  }
  for (size_t i = 0; i < links.size(); ++i) {
    if (kept[i]) continue;
    int32_t linkId = 0;
    // A failure here comes after the deletions, but they are not committed, so the old structure
    // stays in place.
    if (auto status = InsertLink(parent, links[i], linkId); !status) return status;
  }
  transaction.Commit();
  return KORPdmStatus::Ok();
}

// Reads links with their instances for the callers that ask by parent, child or link id. `where`
// goes into the SQL as it is and must be a column name fixed in the code, while the id is bound.
// An empty list of behaviours means all of them.
void KORPdmObjectStore::ReadLinks(const char* where, int32_t objectId, const std::vector<std::string>& behaviors,
                                  std::vector<KORPdmLink>& out) const {
  KORPdmSql::Connection& db = _database.Handle();
  Statement select(db, std::string("SELECT l.LINK_ID, l.PARENT_ID, p.CLASS_ID, l.CHILD_ID, c.CLASS_ID, l.BEHAVIOR, l.QUANTITY "
                                   "FROM PDM_LINKS l JOIN PDM_OBJECTS p ON p.OBJECT_ID=l.PARENT_ID "
                                   "JOIN PDM_OBJECTS c ON c.OBJECT_ID=l.CHILD_ID WHERE ") + where + "=? ORDER BY l.LINK_ID");
  select.Bind(1, int64_t{objectId});
  // Prepared once and run for each link, inside the loop over the first statement; the order by id
  // returns the instances as they were inserted.
  Statement instances(db, "SELECT INSTANCE_ID, RQX_INSTANCE_NAME, RQX_A11, RQX_A12, RQX_A13, RQX_A21, RQX_A22, RQX_A23, "
                          "RQX_A31, RQX_A32, RQX_A33, RQX_U1, RQX_U2, RQX_U3 FROM PDM_INSTANCES WHERE LINK_ID=? ORDER BY INSTANCE_ID");
  out.clear();
  while (select.Step()) {
    std::string behavior = select.Text(5);
    // Filtered here and not in the SQL, so that behaviours are compared without regard to case as
    // everywhere else.
    if (!behaviors.empty() && std::none_of(behaviors.begin(), behaviors.end(),
                                           [&](const std::string& b) { return KORPdmText::EqualNoCase(b, behavior); }))
      continue;
    KORPdmLink link;
    link.id = static_cast<int32_t>(select.Integer(0));
    link.parent = {static_cast<int16_t>(select.Integer(2)), static_cast<int32_t>(select.Integer(1))};
    link.child = {static_cast<int16_t>(select.Integer(4)), static_cast<int32_t>(select.Integer(3))};
    link.behavior = behavior;
    const KORPdmLinkBehaviorDef* definition = _database.MetaInfo().LinkBehavior(behavior);
    // A behaviour that the meta information does not know still gives a link, with class 0.
    link.linkClassId = definition ? definition->linkClassId : 0;
    link.quantity = static_cast<int32_t>(select.Integer(6));
    instances.Bind(1, int64_t{link.id});
    while (instances.Step()) {
      KORPdmInstance instance;
      instance.id = static_cast<int32_t>(instances.Integer(0));
      instance.name = instances.Text(1);
      // The first two columns are id and name, so element k is read from column k + 2; a value
      // that is not a number becomes 0.
      for (size_t k = 0; k < instance.position.size(); ++k)
        instance.position[k] = instances.Value(static_cast<int>(k) + 2).AsDouble().value_or(0.0);
      link.instances.push_back(std::move(instance));
    }
    // Frees the statement for the next link's id; without it the next bind would be refused.
    instances.Reset();
    out.push_back(std::move(link));
  }
}

KORPdmStatus KORPdmObjectStore::GetLinks(KORPdmObjectRef parent, const std::vector<std::string>& behaviors,
                                         std::vector<KORPdmLink>& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("GetLinkedObjects"); !status) return status;
  KORPdmObjectInfo info;
  // Separates an object that does not exist from one without links: the first gives an error, the
  // second an empty list.
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), parent, info); !status) return status;
  ReadLinks("l.PARENT_ID", parent.objectId, behaviors, out);
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmObjectStore::GetLink(int32_t linkId, KORPdmLink& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("RetrieveSatelliteObjects"); !status) return status;
  std::vector<KORPdmLink> found;
  // Asked by link id, ReadLinks gives at most one link, so an empty result means that it does not
  // exist.
  ReadLinks("l.LINK_ID", linkId, {}, found);
  if (found.empty()) return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no link " + std::to_string(linkId));
  out = std::move(found.front());
  return KORPdmStatus::Ok();
}

// The same reading from the other end: the object is the child, and links of every behaviour are
// returned with their parents.
KORPdmStatus KORPdmObjectStore::GetParents(KORPdmObjectRef child, std::vector<KORPdmLink>& out) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("RetrieveRelations"); !status) return status;
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), child, info); !status) return status;
  ReadLinks("l.CHILD_ID", child.objectId, {}, out);
  return KORPdmStatus::Ok();
}
