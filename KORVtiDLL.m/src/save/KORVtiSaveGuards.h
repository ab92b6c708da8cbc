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

// The CAD-integration object's save operation, open for the scope: its saves are one PDM transaction.
class KORVtiSaveOperationGuard {
 public:
  KORVtiSaveOperationGuard();
  ~KORVtiSaveOperationGuard();
  KORVtiSaveOperationGuard(const KORVtiSaveOperationGuard&) = delete;
  KORVtiSaveOperationGuard& operator=(const KORVtiSaveOperationGuard&) = delete;
  // The PDM answered that other users' work held its database past its wait: no save may run now.
  bool Busy() const { return _busy; }

 private:
  bool _open = false;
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
