// Thin RAII layer over SQLite for the PDM sources: connection, prepared statements, savepoint guards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

#include "KORPdmStatus.h"
#include "KORPdmValue.h"

namespace KORPdmSql {

// Finalizes the statements kept for the connection; called before the connection is closed.
void ForgetStatements(sqlite3* db);

struct CloseConnection {
  void operator()(sqlite3* db) const {
    ForgetStatements(db);
    sqlite3_close_v2(db);
  }
};
using Connection = std::unique_ptr<sqlite3, CloseConnection>;

// Opens an existing file (create only when asked); the error names the file.
KORPdmStatus Open(const std::string& path, bool create, Connection& out);
// Runs statements without results (schema creation); throws KORPdmError on failure.
void Execute(sqlite3* db, const std::string& sql);

// A prepared statement; every failure to prepare or step throws KORPdmError, since the SQL is ours.
// Prepared statements are kept per connection and text and reused, since the same few run all the time.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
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

// One operation = one savepoint: released by Commit, rolled back on every other path out (exceptions too).
// Savepoints nest, so an operation inside a batch joins the batch's transaction.
class Savepoint {
 public:
  explicit Savepoint(sqlite3* db);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Commit();

 private:
  sqlite3* _db;
  bool _open = true;
};

}  // namespace KORPdmSql
