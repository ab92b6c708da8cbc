// The session roll command: the current one, and the reload of the modified documents from their files.
#include "KORSessionRollCmd.h"

#include "KORDocumentServices.h"
#include "KORSession.h"

#include <string>
#include <vector>

namespace {
KORSessionRollCmd*& Current() {
  static KORSessionRollCmd* current = nullptr;
  return current;
}
}  // namespace

KORSessionRollCmd* KORSessionRollCmd::PtrRollCmd() { return Current(); }

// Commands nest: each remembers the one it covers, and its destructor brings that one back.
KORSessionRollCmd::KORSessionRollCmd() : _previous(Current()) { Current() = this; }

KORSessionRollCmd::~KORSessionRollCmd() {
  if (Current() == this) Current() = _previous;
}

HRESULT KORSessionRollCmd::Run() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return E_FAIL;
  // Paths are gathered first because removing and opening change the session's document list.
  std::vector<std::string> paths;
  for (const KORDocumentRef& document : session->GetDocuments())
    if (document->IsModified() && !document->GetPhysicalPath().empty()) paths.push_back(document->GetPhysicalPath());
  _state = kReloading;
  HRESULT all = S_OK;
  for (const std::string& path : paths) {
    KORDocumentRef document = session->FindDocumentByPath(path);
    // A document that cannot be removed is not opened again; the others still get their turn, and
    // the result is E_FAIL.
    if (document && FAILED(KORDocumentServices::Remove(document))) {
      all = E_FAIL;
      continue;
    }
    // Lets go of the old document before its file is opened, so this handle does not keep it
    // alive.
    document.reset();
    KORDocumentRef reopened;
    if (FAILED(KORDocumentServices::Open(path, reopened))) all = E_FAIL;
  }
  _state = kDone;
  return all;
}
