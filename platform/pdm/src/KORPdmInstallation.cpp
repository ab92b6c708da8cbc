// The installation folder and its catalogue of databases (a small SQLite file).
#include "KORPdmInstallation.h"

#include <filesystem>

#include "KORPdmConfig.h"
#include "KORPdmFiles.h"
#include "KORPdmPassword.h"
#include "KORPdmSql.h"
#include "KORPdmText.h"

namespace fs = std::filesystem;
using KORPdmSql::Statement;

namespace {

// A catalogued path must stay inside the installation folder.
bool InsideFolder(const std::string& relative) {
  // Works on the text alone, so the file need not exist yet. Normalising first folds inner steps:
  // "a/../b" becomes "b" and passes, while "a/../../b" becomes "../b" and is refused.
  fs::path path = fs::path(relative).lexically_normal();
  if (relative.empty() || path.is_absolute()) return false;
  for (const auto& part : path)
    if (part == "..") return false;
  return true;
}

}  // namespace

// Makes the folder if needed, writes an empty catalogue and then loads it through Open, so a new
// installation reaches the caller by the same path as an existing one. A folder that already has a
// catalogue is refused before anything is written to it.
KORPdmStatus KORPdmInstallation::Create(const std::string& folder, KORPdmInstallation& out) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return KORPdmStatus::Failure("cannot make the installation folder " + folder);
  std::string catalogue = (fs::path(folder) / CatalogueName).string();
  if (fs::exists(catalogue, error)) return KORPdmStatus::Failure("an installation exists already in " + folder);
  KORPdmSql::Connection db;
  if (auto status = KORPdmSql::Open(catalogue, true, db); !status) return status;
  try {
    KORPdmSql::Execute(db,
                       "CREATE TABLE DATABASES(NAME TEXT NOT NULL UNIQUE COLLATE NOCASE, ALIAS TEXT NOT NULL UNIQUE COLLATE NOCASE, "
                       "REPLICA_ID TEXT NOT NULL UNIQUE, VERSION TEXT NOT NULL, ORIGINAL_VERSION TEXT NOT NULL, "
                       "FILE TEXT NOT NULL, VAULT TEXT NOT NULL, PASSWORD_HASH TEXT NOT NULL)");
  } catch (const KORPdmError& e) {
    return KORPdmStatus::Failure(e.what());
  }
  // The connection that made the table is given up before Open makes its own to the same file.
  db.reset();
  return Open(folder, out);
}

KORPdmStatus KORPdmInstallation::Open(const std::string& folder, KORPdmInstallation& out) {
  // Loading goes into a local object that is moved out only on success, so a failed Open leaves
  // the caller's installation unchanged.
  KORPdmInstallation installation;
  // Absolute, so that the database and vault paths made from it are too, whatever folder the caller runs in.
  installation._folder = KORPdmFiles::Absolute(folder);
  if (auto status = installation.Load(); !status) return status;
  out = std::move(installation);
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmInstallation::Load() {
  std::string catalogue = (fs::path(_folder) / CatalogueName).string();
  std::error_code error;
  if (!fs::is_regular_file(catalogue, error))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no PDM installation in " + _folder);
  KORPdmSql::Connection db;
  if (auto status = KORPdmSql::Open(catalogue, false, db); !status) return status;
  try {
    // Ordering by rowid lists the databases in a fixed order. The password hash is not selected,
    // so the entries in memory never carry it; CheckConnectionPassword reads it when needed. The
    // columns must stay in the order of the entry's fields, since the row fills them by position.
    Statement select(db, "SELECT NAME, ALIAS, REPLICA_ID, VERSION, ORIGINAL_VERSION, FILE, VAULT FROM DATABASES ORDER BY rowid");
    _entries.clear();
    while (select.Step())
      _entries.push_back({select.Text(0), select.Text(1), select.Text(2), select.Text(3), select.Text(4), select.Text(5), select.Text(6)});
  } catch (const KORPdmError& e) {
    return KORPdmStatus::Failure("the catalogue " + catalogue + " cannot be read: " + e.what());
  }
  return KORPdmStatus::Ok();
}

std::string KORPdmInstallation::ConfigPath() const { return (fs::path(_folder) / KORPdmConfig::FileName).string(); }

// The pointer leads into _entries, so it is valid only until that vector changes, as it does in
// AddDatabase; null means no such alias. Ignoring case agrees with the NOCASE columns of the
// table, and FindByName does the same.
const KORPdmCatalogueEntry* KORPdmInstallation::FindByAlias(std::string_view alias) const {
  for (const auto& e : _entries)
    if (KORPdmText::EqualNoCase(e.alias, alias)) return &e;
  return nullptr;
}

const KORPdmCatalogueEntry* KORPdmInstallation::FindByName(std::string_view name) const {
  for (const auto& e : _entries)
    if (KORPdmText::EqualNoCase(e.name, name)) return &e;
  return nullptr;
}

// Compared exactly, unlike names and aliases, because the REPLICA_ID column has no NOCASE
// collation.
const KORPdmCatalogueEntry* KORPdmInstallation::FindByReplicaIdentifier(std::string_view replica) const {
  for (const auto& e : _entries)
    if (e.replicaIdentifier == replica) return &e;
  return nullptr;
}

// Everything that can be refused from the entry itself is checked before the catalogue is opened.
// The row is written first and the entry joins _entries only after that, so a failed insert does
// not leave a database known in memory but absent from the file.
KORPdmStatus KORPdmInstallation::AddDatabase(const KORPdmCatalogueEntry& entry, std::string_view connectionPassword,
                                             KORPdmHashStrength strength) {
  if (entry.name.empty() || entry.alias.empty() || entry.replicaIdentifier.empty())
    return KORPdmStatus::Failure("a database needs a name, an alias and a replica identifier");
  if (!InsideFolder(entry.file) || !InsideFolder(entry.vault))
    return KORPdmStatus::Failure("the database file and vault must lie inside the installation folder");
  // This looks only at the entries held in memory; for a row another program added since they were
  // loaded, the UNIQUE columns still refuse a duplicate.
  if (FindByName(entry.name) || FindByAlias(entry.alias) || FindByReplicaIdentifier(entry.replicaIdentifier))
    return KORPdmStatus::Failure("the database " + entry.name + " or its alias or replica identifier is catalogued already");
  // No password, no secret: the database file's mode is what guards it (an SQLite file needs no secret).
  std::string hash = connectionPassword.empty() ? std::string() : KORPdmPassword::Hash(connectionPassword, strength);
  KORPdmSql::Connection db;
  if (auto status = KORPdmSql::Open((fs::path(_folder) / CatalogueName).string(), false, db); !status) return status;
  Statement insert(db,
                   "INSERT INTO DATABASES(NAME, ALIAS, REPLICA_ID, VERSION, ORIGINAL_VERSION, FILE, VAULT, PASSWORD_HASH) "
                   "VALUES(?,?,?,?,?,?,?,?)");
  // Bind counts parameters from 1, whereas Text counts result columns from 0. The numbers follow
  // the column list of the INSERT, so a new column has to be added in both places.
  insert.Bind(1, std::string_view(entry.name)).Bind(2, std::string_view(entry.alias));
  insert.Bind(3, std::string_view(entry.replicaIdentifier)).Bind(4, std::string_view(entry.version));
  insert.Bind(5, std::string_view(entry.originalVersion)).Bind(6, std::string_view(entry.file));
  insert.Bind(7, std::string_view(entry.vault)).Bind(8, std::string_view(hash)).Step();
  _entries.push_back(entry);
  return KORPdmStatus::Ok();
}

// Reads the hash afresh from the catalogue instead of from the entry, so a change made there since
// loading takes effect. The name matches whatever its case, through the column's collation.
KORPdmStatus KORPdmInstallation::CheckConnectionPassword(const KORPdmCatalogueEntry& entry, std::string_view password) const {
  KORPdmSql::Connection db;
  if (auto status = KORPdmSql::Open((fs::path(_folder) / CatalogueName).string(), false, db); !status) return status;
  Statement select(db, "SELECT PASSWORD_HASH FROM DATABASES WHERE NAME=?");
  select.Bind(1, std::string_view(entry.name));
  if (!select.Step()) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no database " + entry.name + " is catalogued");
  const std::string hash = select.Text(0);
  // An empty hash is what AddDatabase stores for a database without a password; whatever password
  // the caller gives is then ignored.
  if (hash.empty()) return KORPdmStatus::Ok();
  if (!KORPdmPassword::Verify(hash, password))
    return KORPdmStatus::Failure("the connection to " + entry.alias + " is refused: wrong password");
  return KORPdmStatus::Ok();
}

// Joins without checking. An absolute entry path would replace the installation folder altogether,
// as the path operator works, which is why Connect tests the entry before it calls this and
// VaultPath.
std::string KORPdmInstallation::FilePath(const KORPdmCatalogueEntry& entry) const {
  return (fs::path(_folder) / entry.file).string();
}

std::string KORPdmInstallation::VaultPath(const KORPdmCatalogueEntry& entry) const {
  return (fs::path(_folder) / entry.vault).string();
}

KORPdmStatus KORPdmInstallation::Connect(const KORPdmCatalogueEntry& entry, std::unique_ptr<KORPdmDatabase>& out) const {
  // The entry may come from the catalogue file or straight from the caller, not only through
  // AddDatabase, so its paths are tested again here.
  if (!InsideFolder(entry.file) || !InsideFolder(entry.vault))
    return KORPdmStatus::Failure("the database " + entry.name + " is catalogued outside the installation folder");
  auto status = KORPdmDatabase::Open(FilePath(entry), VaultPath(entry), out);
  // The status code of the failed open is passed on, with only the message extended, so callers
  // can still tell the causes apart.
  if (!status) return KORPdmStatus::Fail(status.Code(), "cannot connect to the database " + entry.name + ": " + status.Message());
  return status;
}
