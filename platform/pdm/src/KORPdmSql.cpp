// RAII layer over SQLite.
#include "KORPdmSql.h"

#include <map>
#include <unordered_map>

namespace KORPdmSql {

namespace {
struct Kept {
  sqlite3_stmt* statement = nullptr;
  bool inUse = false;
};
// Statements differ only by the class tables and attribute lists they name, so a connection needs few;
// beyond this many, new texts are prepared for one use.
constexpr size_t MaxKept = 512;
std::map<sqlite3*, std::unordered_map<std::string, Kept>>& KeptStatements() {
  static std::map<sqlite3*, std::unordered_map<std::string, Kept>> kept;
  return kept;
}
}  // namespace

void ForgetStatements(sqlite3* db) {
  auto found = KeptStatements().find(db);
  if (found == KeptStatements().end()) return;
  for (auto& [sql, kept] : found->second) sqlite3_finalize(kept.statement);
  KeptStatements().erase(found);
}

KORPdmStatus Open(const std::string& path, bool create, Connection& out) {
  sqlite3* raw = nullptr;
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection db(raw);
  if (rc != SQLITE_OK) {
    std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return KORPdmStatus::Failure("cannot open the database file " + path + ": " + reason);
  }
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), 2000);
  out = std::move(db);
  return KORPdmStatus::Ok();
}

void Execute(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    std::string reason = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    throw KORPdmError("database error: " + reason);
  }
}

Statement::Statement(sqlite3* db, std::string_view sql) : _db(db) {
  auto& kept = KeptStatements()[db];
  auto found = kept.find(std::string(sql));
  if (found != kept.end() && !found->second.inUse) {
    _statement = found->second.statement;
    _inUse = &found->second.inUse;
    *_inUse = true;
    return;
  }
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr) != SQLITE_OK)
    throw KORPdmError("database error: " + std::string(sqlite3_errmsg(db)));
  if (found == kept.end() && kept.size() < MaxKept) {
    // References into an unordered_map stay valid as it grows.
    Kept& entry = kept[std::string(sql)];
    entry.statement = _statement;
    entry.inUse = true;
    _inUse = &entry.inUse;
  }
}

Statement::~Statement() {
  if (_inUse) {
    sqlite3_reset(_statement);
    sqlite3_clear_bindings(_statement);
    *_inUse = false;
  } else {
    sqlite3_finalize(_statement);
  }
}

Statement& Statement::Bind(int index, const KORPdmValue& value) {
  if (value.IsEmpty()) return BindNull(index);
  if (value.IsInteger()) return Bind(index, *value.AsInteger());
  if (value.IsDouble()) {
    sqlite3_bind_double(_statement, index, *value.AsDouble());
    return *this;
  }
  return Bind(index, std::string_view(value.AsString()));
}

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, int64_t number) {
  sqlite3_bind_int64(_statement, index, number);
  return *this;
}

Statement& Statement::BindNull(int index) {
  sqlite3_bind_null(_statement, index);
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(_statement);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw KORPdmError("database error: " + std::string(sqlite3_errmsg(_db)));
}

void Statement::Reset() {
  sqlite3_reset(_statement);
  sqlite3_clear_bindings(_statement);
}

int Statement::ColumnCount() const { return sqlite3_column_count(_statement); }
std::string Statement::ColumnName(int index) const { return sqlite3_column_name(_statement, index); }
bool Statement::IsNull(int index) const { return sqlite3_column_type(_statement, index) == SQLITE_NULL; }
int64_t Statement::Integer(int index) const { return sqlite3_column_int64(_statement, index); }

std::string Statement::Text(int index) const {
  const unsigned char* text = sqlite3_column_text(_statement, index);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(_statement, index)))
              : std::string();
}

KORPdmValue Statement::Value(int index) const {
  switch (sqlite3_column_type(_statement, index)) {
    case SQLITE_INTEGER: return KORPdmValue(Integer(index));
    case SQLITE_FLOAT: return KORPdmValue(sqlite3_column_double(_statement, index));
    case SQLITE_NULL: return KORPdmValue();
    default: return KORPdmValue(Text(index));
  }
}

Savepoint::Savepoint(sqlite3* db) : _db(db) { Execute(db, "SAVEPOINT pdm_operation"); }

Savepoint::~Savepoint() {
  if (!_open) return;
  // Destructors must not throw. When the savepoint cannot be rolled back alone, the whole transaction is,
  // so that nothing of the failed operation is ever committed by a later one.
  if (sqlite3_exec(_db, "ROLLBACK TO pdm_operation; RELEASE pdm_operation", nullptr, nullptr, nullptr) != SQLITE_OK &&
      !sqlite3_get_autocommit(_db))
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Savepoint::Commit() {
  Execute(_db, "RELEASE pdm_operation");
  _open = false;
}

}  // namespace KORPdmSql
