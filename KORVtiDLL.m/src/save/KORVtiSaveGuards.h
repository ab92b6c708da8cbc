// The brackets a save opens and must close on every way out, exceptions included: the transaction key of
// the host's global dictionary, the PDM's save operation and the connection's batch mode.
#pragma once

#include "KORIDBConnection.h"

// "VANTOREL_TRANSACTION" present for the scope. It is removed at the end even when an outer operation (a
// global refresh, a bulk load) had set it, as the integration has always done: the key marks the PDM
// transaction that runs, and that one has ended.
class KORVtiTransactionKeyGuard {
 public:
  KORVtiTransactionKeyGuard();
  ~KORVtiTransactionKeyGuard();
  KORVtiTransactionKeyGuard(const KORVtiTransactionKeyGuard&) = delete;
  KORVtiTransactionKeyGuard& operator=(const KORVtiTransactionKeyGuard&) = delete;
};

// The CAD-integration object's save operation, open for the scope: its saves are one PDM transaction, which
// the PDM keeps or drops as a whole at its end. Every answer counts: a save whose end the PDM refused was not
// stored, whatever its saves answered. The innermost open operation can be ended and opened again
// (Checkpoint), so that the save knows what the PDM kept before it writes the files.
class KORVtiSaveOperationGuard {
 public:
  KORVtiSaveOperationGuard();
  ~KORVtiSaveOperationGuard();
  KORVtiSaveOperationGuard(const KORVtiSaveOperationGuard&) = delete;
  KORVtiSaveOperationGuard& operator=(const KORVtiSaveOperationGuard&) = delete;

  // Whether the PDM opened the operation.
  bool IsOpen() const { return _open; }
  // The PDM answered that other users' work held its database past its wait: no save may run now.
  bool Busy() const { return _busy; }
  // Ends the operation, also one whose begin the PDM refused: the PDM status of its end, 0 when the PDM kept
  // its writes (or nothing was open), 1 when the PDM raised an error.
  short End();
  // Ends the innermost open operation, answering as End does, and opens the next one in its place; 0 when no
  // operation is open.
  static short Checkpoint();

 private:
  bool Begin();

  bool _begun = false;  // the begin was asked of the PDM, whatever it answered
  bool _open = false;
  KORVtiSaveOperationGuard* _outer = nullptr;
  bool _busy = false;
};

// Without user interface, the connection's batch mode on for the scope when it was off, and off again at
// its end; with the user interface on, or batch mode already on, nothing changes.
class KORVtiSaveBatchModeGuard {
 public:
  explicit KORVtiSaveBatchModeGuard(const KORIDBConnection_var& connection);
  ~KORVtiSaveBatchModeGuard();
  KORVtiSaveBatchModeGuard(const KORVtiSaveBatchModeGuard&) = delete;
  KORVtiSaveBatchModeGuard& operator=(const KORVtiSaveBatchModeGuard&) = delete;

 private:
  KORIDBConnection_var _connection;
  bool _switched = false;
};
