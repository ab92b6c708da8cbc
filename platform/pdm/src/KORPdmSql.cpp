// RAII layer over SQLite.
#include "KORPdmSql.h"

#include <algorithm>
#include <cstdint>
#include <utility>


namespace KORPdmSql {

namespace {
// Statements differ only by the class tables and attribute lists they name, so a connection needs few;
// beyond this many, new texts are prepared for one use.
constexpr size_t MaxKept = 512;

bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Another user's write held the database past the wait: nothing of this statement was done.
[[noreturn]] void ThrowFailure(int rc, const std::string& reason) {
  if (IsBusy(rc))
    throw KORPdmBusyError("the PDM is busy: other users' work kept its database locked past the wait (" + reason + ")");
  throw KORPdmError("database error: " + reason);
}
}  // namespace

Connection::Connection(sqlite3* db)
    : _db(db), _kept(std::make_unique<Kept>()), _transactions(std::make_unique<Transactions>()) {}

Connection::~Connection() { reset(); }

Connection::Connection(Connection&& other) noexcept
    : _db(other._db), _kept(std::move(other._kept)), _transactions(std::move(other._transactions)) {
  other._db = nullptr;
}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    reset();
    _db = other._db;
    _kept = std::move(other._kept);
    _transactions = std::move(other._transactions);
    other._db = nullptr;
  }
  return *this;
}

void Connection::reset() {
  if (_kept) {
    for (auto& [sql, kept] : *_kept) sqlite3_finalize(kept.statement);
    _kept.reset();
  }
  // Closing rolls back what is open: its work outside the database is undone too.
  if (_transactions) {
    DropDeferred(*this, 0);
    _transactions.reset();
  }
  if (_db) sqlite3_close_v2(_db);
  _db = nullptr;
}

CallScope::CallScope(Connection& db, bool refuseWhenAbandoned) : _state(db.State()) {
  std::lock_guard lock(_state.mutex);
  if (refuseWhenAbandoned && !_state.abandoned.empty()) throw KORPdmAbandonedError(_state.abandoned);
  ++_state.calls;
}

CallScope::~CallScope() {
  std::lock_guard lock(_state.mutex);
  --_state.calls;
  _state.lastCall = std::chrono::steady_clock::now();
}

KORPdmStatus WhenKept(Connection& db, KeptAction kept, DroppedAction dropped) {
  if (sqlite3_get_autocommit(db.get())) return kept ? kept() : KORPdmStatus::Ok();
  db.State().deferred.push_back({std::move(kept), std::move(dropped)});
  return KORPdmStatus::Ok();
}

size_t DeferredMark(Connection& db) { return db.State().deferred.size(); }

KORPdmStatus RunKept(Connection& db) {
  std::vector<Connection::Transactions::Deferred> waiting = std::move(db.State().deferred);
  db.State().deferred.clear();
  KORPdmStatus first = KORPdmStatus::Ok();
  for (auto& action : waiting) {
    if (!action.kept) continue;
    if (auto status = action.kept(); !status && first) first = status;
  }
  return first;
}

void DropDeferred(Connection& db, size_t mark) {
  auto& deferred = db.State().deferred;
  while (deferred.size() > mark) {
    Connection::Transactions::Deferred action = std::move(deferred.back());
    deferred.pop_back();
    if (action.dropped) action.dropped();
  }
}

void HoldAcrossCalls(Connection& db) {
  std::lock_guard lock(db.State().mutex);
  db.State().held = true;
  db.State().abandoned.clear();
  db.State().lastCall = std::chrono::steady_clock::now();
}

std::string EndHoldAcrossCalls(Connection& db) {
  std::lock_guard lock(db.State().mutex);
  db.State().held = false;
  return std::exchange(db.State().abandoned, std::string());
}

bool AbandonIfIdle(Connection& db, std::chrono::milliseconds idle, const std::string& why) {
  auto& state = db.State();
  std::lock_guard lock(state.mutex);
  if (!state.held || !state.abandoned.empty() || state.calls > 0) return false;
  if (std::chrono::steady_clock::now() - state.lastCall < idle) return false;
  // No call runs: the owner's thread is outside the database, and waits on the mutex to come back in.
  if (!sqlite3_get_autocommit(db.get())) sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  state.abandoned = why;
  return true;
}



KORPdmStatus Open(const std::string& path, bool create, Connection& out) {
  sqlite3* raw = nullptr;
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  Connection db(raw);  // closes a handle that failed to open, too
  if (rc != SQLITE_OK) {
    std::string reason = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return KORPdmStatus::Failure("cannot open the database file " + path + ": " + reason);
  }
  sqlite3_extended_result_codes(db.get(), 1);
  SetBusyWait(db, DefaultBusyWait);
  // Readers never wait for a writer, nor a writer for readers: many users share the file. The mode stays with
  // the file; a file another user holds locked keeps the mode it has.
  sqlite3_exec(db.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  out = std::move(db);
  return KORPdmStatus::Ok();
}

void SetBusyWait(Connection& db, std::chrono::milliseconds wait) {
  sqlite3_busy_timeout(db.get(), static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT32_MAX)));
}

namespace {
void Execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message); rc != SQLITE_OK) {
    std::string reason = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    ThrowFailure(rc, reason);
  }
}
}  // namespace

void Execute(Connection& db, const std::string& sql) {
  CallScope call(db);
  Execute(db.get(), sql.c_str());
}

Statement::Statement(Connection& db, std::string_view sql) : _call(db), _db(db.get()) {
  auto& kept = *db._kept;
  auto found = kept.find(std::string(sql));
  if (found != kept.end() && !found->second.inUse) {
    _statement = found->second.statement;
    _inUse = &found->second.inUse;
    *_inUse = true;
    return;
  }
  if (int rc = sqlite3_prepare_v2(_db, sql.data(), static_cast<int>(sql.size()), &_statement, nullptr); rc != SQLITE_OK)
    ThrowFailure(rc, sqlite3_errmsg(_db));
  if (found == kept.end() && kept.size() < MaxKept) {
    // References into an unordered_map stay valid as it grows.
    auto& entry = kept[std::string(sql)];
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
  ThrowFailure(rc, sqlite3_errmsg(_db));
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

// The outermost one takes the write lock at once: what the operation reads to check its rules is then what
// it writes over, and no reader of it has to become a writer later (which another writer would refuse).
Savepoint::Savepoint(Connection& db)
    : _connection(db), _call(db, true), _db(db.get()), _outermost(sqlite3_get_autocommit(_db) != 0),
      _mark(DeferredMark(db)) {
  Execute(_db, _outermost ? "BEGIN IMMEDIATE" : "SAVEPOINT pdm_operation");
}

Savepoint::~Savepoint() {
  if (!_open) return;
  if (_outermost) {
    if (!sqlite3_get_autocommit(_db)) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
  } else if (sqlite3_exec(_db, "ROLLBACK TO pdm_operation; RELEASE pdm_operation", nullptr, nullptr, nullptr) != SQLITE_OK &&
             !sqlite3_get_autocommit(_db)) {
    // Destructors must not throw. When the savepoint cannot be rolled back alone, the whole transaction is,
    // so that nothing of the failed operation is ever committed by a later one.
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  DropDeferred(_connection, sqlite3_get_autocommit(_db) ? 0 : _mark);
}

void Savepoint::Commit() {
  Execute(_db, _outermost ? "COMMIT" : "RELEASE pdm_operation");
  _open = false;
  if (_outermost) _kept = RunKept(_connection);
}

// BEGIN and COMMIT go through kept statements: they run at every call.
ReadScope::ReadScope(Connection& db) : _db(db), _call(db) {
  if (!sqlite3_get_autocommit(_db.get())) return;
  Statement(_db, "BEGIN").Step();
  _began = true;
}

ReadScope::~ReadScope() {
  // Only reads ran inside, so ending it cannot lose anything; a failed end still leaves no transaction open.
  if (!_began || sqlite3_get_autocommit(_db.get())) return;
  try {
    Statement(_db, "COMMIT").Step();
  } catch (const KORPdmError&) {
    sqlite3_exec(_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

}  // namespace KORPdmSql
