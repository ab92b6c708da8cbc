// The undo log and the host's functions on the current session's one.
#include "KORUndo.h"

#include "KORSession.h"

#include <algorithm>

// Records named undo steps, each tied to a document, and lets callers suspend recording, empty the
// log or drop one document's steps. The free functions look up the current session on each call
// and forward to its log, answering E_UNEXPECTED when there is none. While the log is locked a new
// step is dropped with S_FALSE, which still passes a SUCCEEDED test.
HRESULT KORUndoLog::NewTransaction(const KORDocumentRef& document, std::string name) {
  if (IsLocked()) return S_FALSE;
  _transactions.push_back({std::move(name), document});
  return S_OK;
}

void KORUndoLog::EmptyOf(const KORDocument* document) {
  // A step whose document is gone locks to null, so it matches no live pointer and stays in the
  // log.
  std::erase_if(_transactions, [document](const KORUndoTransaction& step) { return step.document.lock().get() == document; });
}

HRESULT KORUndoLog::Unlock() {
  // An unlock with no lock left is refused, so the count cannot pass below zero.
  if (_locks == 0) return E_FAIL;
  --_locks;
  return S_OK;
}

HRESULT KORAfrNewTransaction(const KORDocumentRef& document, const std::string& name) {
  KORSession* session = KORSession::GetPtrSession();
  return session ? session->Undo().NewTransaction(document, name) : E_UNEXPECTED;
}

HRESULT KORAfrLockUndoRedoTransactions() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return E_UNEXPECTED;
  session->Undo().Lock();
  return S_OK;
}

HRESULT KORAfrUnlockUndoRedoTransactions() {
  KORSession* session = KORSession::GetPtrSession();
  return session ? session->Undo().Unlock() : E_UNEXPECTED;
}

HRESULT KORAfrEmptyUndo() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return E_UNEXPECTED;
  session->Undo().Empty();
  return S_OK;
}

HRESULT KORAfrEmptyUndoOfDocument(const KORDocumentRef& document) {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return E_UNEXPECTED;
  // EmptyOf would match a null pointer with the steps whose documents are gone.
  if (!document) return E_INVALIDARG;
  session->Undo().EmptyOf(document.get());
  return S_OK;
}
