// The integrity check of a shared database: the file, the objects, the check outs and the vault.
#include "KORPdmIntegrity.h"

#include <filesystem>
#include <map>

#include "KORPdmFiles.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectRows.h"
#include "KORPdmSql.h"
#include "KORPdmText.h"

namespace fs = std::filesystem;
using KORPdmSql::Statement;

namespace {

std::string Object(int64_t id) { return "object " + std::to_string(id); }

void CheckFile(KORPdmSql::Connection& db, std::vector<std::string>& problems) {
  // SQLite answers with the single row "ok" or with one row per problem, so every other text is
  // reported.
  Statement integrity(db, "PRAGMA integrity_check");
  while (integrity.Step())
    if (integrity.Text(0) != "ok") problems.push_back("database file: " + integrity.Text(0));
  Statement keys(db, "PRAGMA foreign_key_check");
  while (keys.Step())
    problems.push_back("database file: row " + keys.Text(1) + " of " + keys.Text(0) + " refers to a missing row of " +
                       keys.Text(2));
}

// Every object has its one row in its class's table, and every class row its object.
void CheckRows(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, std::vector<std::string>& problems) {
  // Two passes: from each object to its class table, then from each class table back to the
  // objects. An object of unknown class is reported and left, as there is no table to look in.
  Statement objects(db, "SELECT OBJECT_ID, CLASS_ID FROM PDM_OBJECTS ORDER BY OBJECT_ID");
  while (objects.Step()) {
    const int64_t id = objects.Integer(0);
    const KORPdmClassDef* c = meta.Class(static_cast<int16_t>(objects.Integer(1)));
    if (!c) {
      problems.push_back(Object(id) + ": unknown class " + std::to_string(objects.Integer(1)));
      continue;
    }
    Statement row(db, "SELECT CLASS_ID FROM " + KORPdmText::Quoted(c->tableName) + " WHERE OBJECT_ID=?");
    row.Bind(1, id);
    if (!row.Step()) {
      problems.push_back(Object(id) + ": no row in the table of class " + c->name);
    } else if (row.Integer(0) != c->id) {
      problems.push_back(Object(id) + ": its row in the table of class " + c->name + " names class " +
                         std::to_string(row.Integer(0)));
    }
  }
  for (const KORPdmClassDef& c : meta.classes) {
    // The join needs both the object and the class to match. If object 7 of class 2 has a row in
    // its table that names class 3, the first pass reports the wrong class and this one reports
    // the row as being without its object.
    Statement orphans(db, "SELECT t.OBJECT_ID FROM " + KORPdmText::Quoted(c.tableName) +
                              " t LEFT JOIN PDM_OBJECTS o ON o.OBJECT_ID=t.OBJECT_ID AND o.CLASS_ID=t.CLASS_ID "
                              "WHERE o.OBJECT_ID IS NULL");
    while (orphans.Step())
      problems.push_back("class " + c.name + ": row of " + Object(orphans.Integer(0)) + " without its object");
  }
}

// The checks that read each object as the life cycle sees it.
void CheckObjects(KORPdmSql::Connection& db, const KORPdmDatabase& database, std::vector<std::string>& problems) {
  const KORPdmMetaInfo& meta = database.MetaInfo();
  std::map<int32_t, int> latest;  // per family
  Statement objects(db, "SELECT OBJECT_ID, CLASS_ID FROM PDM_OBJECTS ORDER BY OBJECT_ID");
  while (objects.Step()) {
    KORPdmObjectInfo info;
    const KORPdmObjectRef ref{static_cast<int16_t>(objects.Integer(1)), static_cast<int32_t>(objects.Integer(0))};
    if (!meta.Class(ref.classId) || !KORPdmObjectRows::Load(db, meta, ref, info)) continue;  // told by CheckRows
    // Adding 0 still makes the family's entry, so a family with no latest revision is found at the
    // end as well as one with two. The count must come before the vault checks, which leave the
    // loop early for some objects.
    latest[info.familyId] += info.IsLatest() ? 1 : 0;
    const std::string what = Object(ref.objectId);
    // The state and the holder must agree both ways: a checked-out object names a holder, and an
    // object in another state names none.
    if (info.state == KORPdmState::CheckedOut && info.checkedOutBy.empty())
      problems.push_back(what + ": checked out by nobody");
    if (info.state != KORPdmState::CheckedOut && !info.checkedOutBy.empty())
      problems.push_back(what + ": in state " + std::to_string(info.state) + " but held by " + info.checkedOutBy);
    if (!info.checkedOutBy.empty() && !database.HasUser(info.checkedOutBy))
      problems.push_back(what + ": held by " + info.checkedOutBy + ", who is no user");
    // Objects without a file name or not in the vault have no vault file to check.
    if (info.fileName.empty() || !info.InVault()) continue;
    std::error_code error;
    if (info.vaultFile.empty() || !fs::is_regular_file(info.vaultFile, error)) {
      problems.push_back(what + ": its vault file " + info.vaultFile + " is missing");
      continue;
    }
    // The copy the PDM put in the work folder in this version holds what was checked in, while nobody wrote it.
    Statement local(db, "SELECT PATH FROM PDM_LOCAL_FILES WHERE OBJECT_ID=? AND FILE_VERSION=?");
    local.Bind(1, int64_t{ref.objectId}).Bind(2, int64_t{info.fileVersion});
    while (local.Step()) {
      const std::string path = local.Text(0);
      // ReadOnlyCopy is decided from the file's mode without reading it, so the content is
      // compared here. Missing copies and writable ones, which a user may have edited, are passed
      // over.
      if (KORPdmLocalFileAgainstVault(path, info.vaultFile) == KORPdmLocalFile::ReadOnlyCopy &&
          !KORPdmFiles::SameContent(path, info.vaultFile))
        problems.push_back(what + ": its vault file " + info.vaultFile + " differs from what was checked in (" + path + ")");
    }
  }
  for (const auto& [family, count] : latest)
    if (count != 1)
      problems.push_back("family of " + Object(family) + ": " + std::to_string(count) + " latest revisions");
}

}  // namespace

// Problems found are listed in the output while the status stays Ok; a Failure means that the
// check itself could not be finished, and the list then holds what was found until then.
// CheckObjects silently skips objects whose class or row is bad and relies on CheckRows to report
// them, so the two belong together.
KORPdmStatus KORPdmIntegrity::Check(const KORPdmDatabase& database, std::vector<std::string>& problems) {
  problems.clear();
  KORPdmDatabase::Reading reading(database);
  KORPdmSql::Connection& db = database.Handle();
  try {
    CheckFile(db, problems);
    CheckRows(db, database.MetaInfo(), problems);
    CheckObjects(db, database, problems);
  } catch (const KORPdmError& e) {
    return KORPdmStatus::Failure(std::string("the database cannot be checked: ") + e.what());
  }
  return KORPdmStatus::Ok();
}
