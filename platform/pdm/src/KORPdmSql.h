// Thin RAII layer over SQLite for the PDM sources: connection, prepared statements, savepoint guards.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "KORPdmStatus.h"
#include "KORPdmValue.h"

namespace KORPdmSql {

class Statement;

// What an operation does outside the database once its writes are kept (a file put in place, a replaced vault
// copy removed), and what undoes its work outside the database when they are dropped (a vault folder it
// wrote removed).
using KeptAction = std::function<KORPdmStatus()>;
using DroppedAction = std::function<void()>;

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
  // Finalizes the kept statements and closes the connection; what waits for the end of an open transaction
  // is dropped with it.
  void reset();

  // Work that waits for the end of the open transaction (see WhenKept), and the state of a transaction held
  // across calls (see HoldAcrossCalls). On the heap, so that it stays put when the connection moves.
  struct Transactions {
    struct Deferred {
      KeptAction kept;
      DroppedAction dropped;
    };
    std::vector<Deferred> deferred;
    // Shared with a thread that watches a transaction held across calls: guarded by the mutex.
    std::mutex mutex;
    int calls = 0;  // statements and transaction scopes running now
    std::chrono::steady_clock::time_point lastCall = std::chrono::steady_clock::now();
    bool held = false;
    std::string abandoned;  // why the held transaction was rolled back under its owner, empty while it was not
  };
  Transactions& State() const { return *_transactions; }

 private:
  friend class Statement;
  struct KeptStatement {
    sqlite3_stmt* statement = nullptr;
    bool inUse = false;
  };
  using Kept = std::unordered_map<std::string, KeptStatement>;
  sqlite3* _db = nullptr;
  std::unique_ptr<Kept> _kept;  // on the heap, so statements' flags stay put when the connection moves
  std::unique_ptr<Transactions> _transactions;
};

// A call running on the connection: a transaction held across calls is never dropped under it. Entering
// throws KORPdmAbandonedError when asked to and that transaction was dropped: nothing may then be written
// outside it.
class CallScope {
 public:
  explicit CallScope(Connection& db, bool refuseWhenAbandoned = false);
  ~CallScope();
  CallScope(const CallScope&) = delete;
  CallScope& operator=(const CallScope&) = delete;

 private:
  Connection::Transactions& _state;
};

// Runs `kept` once the outermost transaction open on the connection is committed, at once (answering its
// status) when none is open. When the savepoint or transaction open now is rolled back instead, `dropped` runs
// and `kept` never does. So an operation joined to a larger one (a group, a save operation) changes files only
// when the whole of it is kept.
KORPdmStatus WhenKept(Connection& db, KeptAction kept, DroppedAction dropped = {});
// How many actions wait now; the mark a transaction or savepoint takes at its begin.
size_t DeferredMark(Connection& db);
// After the outermost commit: runs every waiting `kept`, in order; the first failure, else Ok.
KORPdmStatus RunKept(Connection& db);
// After a rollback to `mark`: runs the `dropped` of the actions given since, latest first, and forgets them.
void DropDeferred(Connection& db, size_t mark);

// A transaction held across calls (a save operation that waits for its caller's next save) may be dropped
// once no call ran on it for a bound, so that a crashed or hung caller cannot keep other users out.
void HoldAcrossCalls(Connection& db);
// Its end: from now on it is not dropped. Why it was dropped under its owner meanwhile; empty when it was not.
std::string EndHoldAcrossCalls(Connection& db);
// From the thread that watches it: when the held transaction is open, no call runs and none ran for `idle`,
// rolls it back and records why; true when it did.
bool AbandonIfIdle(Connection& db, std::chrono::milliseconds idle, const std::string& why);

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
  CallScope _call;
  sqlite3* _db;
  sqlite3_stmt* _statement = nullptr;
  bool* _inUse = nullptr;  // the kept statement's flag, when this one is kept
};

// One operation = one write transaction: committed by Commit, rolled back on every other path out (exceptions
// too). The outermost begins it and takes the write lock at once (waiting, bounded, for other users' writes),
// so an operation opens it before it reads what its rules check. Inner ones are savepoints of it, so an
// operation inside a batch or a save operation joins that transaction.
// Inside a transaction held across calls that was dropped under its owner, it refuses to begin
// (KORPdmAbandonedError): its writes would otherwise be kept alone. The outermost one's commit runs what waits
// for it (see WhenKept); Kept() answers how that went.
class Savepoint {
 public:
  explicit Savepoint(Connection& db);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Commit();
  const KORPdmStatus& Kept() const { return _kept; }

 private:
  Connection& _connection;
  CallScope _call;
  sqlite3* _db;
  bool _outermost;
  size_t _mark;
  bool _open = true;
  KORPdmStatus _kept;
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
  CallScope _call;
  bool _began = false;
};

}  // namespace KORPdmSql
