// The CAD-side work left after a life-cycle operation run in the PDM client's own window: the handlers of
// its events raise what is to be done while they analyse the operation, and the end of the operation does it.
#pragma once

#include "IVt.h"
#include "KORDocument.h"
#include "WinHResult.h"

#include <vector>

class KORVtiPostProcessManager {
 public:
  // What is pending; all false at load and after every PerformActionLogged.
  struct Flags {
    bool reroute = false;         // documents whose files the operation replaced come back from their files
    bool mapping = false;         // PDM attributes into the recorded documents
    bool commandHeaders = false;  // the commands' availability follows the new states
    bool masks = false;           // the state masks of the session
    bool windowNames = false;     // the titles of the editors of PDM documents
    bool emptyUndo = false;       // what the undo log held no longer matches the files
    bool keepCheckedOutMapping = false;  // the revision attributes of documents a check in kept checked out
    // Modified documents a check out left in session with their changes: writable once it is done.
    std::vector<KORDocumentRef> keptInSession{};
  };
  static Flags& Pending();

  // Does what is pending, then clears it whatever happens. E_FAIL when the documents could not all come back
  // or the mapping failed (what follows them is then not done).
  static HRESULT PerformActionLogged(const IVtSession& session);
  static void ResetAll();
  // The window names of the editors of documents the PDM holds as checked in, checked out or released.
  static void UpdateWindowNames();
  // The revision attributes of the documents of the option manager's files to update mapped again from
  // their objects, each path once; the list is emptied.
  static void UpdateMapping();
};
