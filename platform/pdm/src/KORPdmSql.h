// Thin RAII layer over SQLite for the PDM sources: connection, prepared statements, savepoint guards.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sqlite3.h>

#include "KORPdmStatus.h"
#include "KORPdmValue.h"

namespace KORPdmSql {

class Statement;

// One SQLite connection and the statements prepared on it, which it owns: they are finalized when it
// closes, so they live exactly as long as the connection whatever the order in which owners are destroyed.
class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* get() const { return _db; }
  explicit operator bool() const { return _db != nullptr; }
  // Finalizes the kept statements and closes the connection.
  void reset();

 private:
  friend class Statement;
  struct KeptStatement {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  using Kept = std::unordered_map<std::string, KeptStatement>;
  sqlite3* _db = nullptr;
  std::unique_ptr<Kept> _kept;  // on the heap, so statements' flags stay put when the connection moves
};

// How long a statement waits, unless told otherwise, for other users' writes to end.
inline constexpr std::chrono::milliseconds DefaultBusyWait{60000};

// Opens an existing file (create only when asked), in write-ahead-log mode, waiting DefaultBusyWait for
// other users' writes; the error names the file.
KORPdmStatus Open(const std::string& path, bool create, Connection& out);
// How long a statement waits for other users' writes before it fails with KORPdmBusyError.
void SetBusyWait(Connection& db, std::chrono::milliseconds wait);
// Runs statements without results (schema creation); throws KORPdmError on failure.
void Execute(Connection& db, const std::string& sql);

// A prepared statement; every failure to prepare or step throws KORPdmError, since the SQL is ours (and
// KORPdmBusyError when other users' writes held the database past the wait).
// Prepared statements are kept per connection and text and reused, since the same few run all the time.
class Statement {
 public:
  Statement(Connection& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const KORPdmValue& value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, int64_t number);
  Statement& BindNull(int index);
  // True while there is a row; false when done.
  bool Step();
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int index) const;
  bool IsNull(int index) const;
  int64_t Integer(int index) const;
  std::string Text(int index) const;
  KORPdmValue Value(int index) const;
  sqlite3_stmt* Raw() const { return _statement; }

 private:
  sqlite3* _db;
  sqlite3_stmt* _statement = nullptr;
  bool* _inUse = nullptr;  // the kept statement's flag, when this one is kept
};

// One operation = one write transaction: committed by Commit, rolled back on every other path out (exceptions
// too). The outermost begins it and takes the write lock at once (waiting, bounded, for other users' writes),
// so an operation opens it before it reads what its rules check. Inner ones are savepoints of it, so an
// operation inside a batch or a save operation joins that transaction.
class Savepoint {
 public:
  explicit Savepoint(Connection& db);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Commit();

 private:
  sqlite3* _db;
  bool _outermost;
  bool _open = true;
};

// One read transaction over the statements of one call: SQLite then takes its locks and looks at the
// database file once, not at every statement. Inside a transaction already open it adds nothing, and it
// must hold only reads: anything written inside would be committed only at its end.
class ReadScope {
 public:
  explicit ReadScope(Connection& db);
  ~ReadScope();
  ReadScope(const ReadScope&) = delete;
  ReadScope& operator=(const ReadScope&) = delete;

 private:
  Connection& _db;
  bool _began = false;
};

}  // namespace KORPdmSql
