// The session's undo log: named transactions in order, which may be locked (nested) so that work the
// user did not do leaves no undo step, and emptied.
#pragma once

#include "KORDocument.h"

#include <WinHResult.h>

#include <string>
#include <vector>

struct KORUndoTransaction {
  std::string name;
  std::weak_ptr<KORDocument> document;
};

class KORUndoLog {
 public:
  // S_FALSE (nothing recorded) while locked.
  HRESULT NewTransaction(const KORDocumentRef& document, std::string name);
  void Lock() { ++_locks; }
  // E_FAIL for an unlock without its lock: the count never goes below zero.
  HRESULT Unlock();
  bool IsLocked() const { return _locks > 0; }
  void Empty() { _transactions.clear(); }
  // Drops the steps of that document's editors only; the other documents keep their undo.
  void EmptyOf(const KORDocument* document);
  const std::vector<KORUndoTransaction>& Transactions() const { return _transactions; }

 private:
  std::vector<KORUndoTransaction> _transactions;
  int _locks = 0;
};

// The host's undo functions on the current session's log; E_UNEXPECTED without a session.
HRESULT KORAfrNewTransaction(const KORDocumentRef& document, const std::string& name);
HRESULT KORAfrLockUndoRedoTransactions();
HRESULT KORAfrUnlockUndoRedoTransactions();
HRESULT KORAfrEmptyUndo();
// E_INVALIDARG for no document.
HRESULT KORAfrEmptyUndoOfDocument(const KORDocumentRef& document);

// Holds the undo and redo lock for a scope, so that every way out unlocks.
class KORUndoRedoLock {
 public:
  KORUndoRedoLock() : _locked(SUCCEEDED(KORAfrLockUndoRedoTransactions())) {}
  ~KORUndoRedoLock() {
    if (_locked) KORAfrUnlockUndoRedoTransactions();
  }
  KORUndoRedoLock(const KORUndoRedoLock&) = delete;
  KORUndoRedoLock& operator=(const KORUndoRedoLock&) = delete;

 private:
  bool _locked;
};
