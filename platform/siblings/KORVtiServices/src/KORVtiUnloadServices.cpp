// Unload and reload through the host's document services, so what is reopened is the file's new content.
#include "KORVtiUnloadServices.h"

#include "KORVtiDocServices.h"
#include "KORVtiItemServices.h"
#include "KORVtiTraces.h"

#include <KORIDBItemInPDM.h>

#include <KORDocumentServices.h>
#include <KORSession.h>

#include <algorithm>

// Closes documents and brings them back, possibly from other files. StoreAndUnload checks the
// whole bunch, notes where each document was and unloads it; Reroute may change the path it
// returns from; Reopen, behind Access and RerouteAndAccess, loads the noted files, repairs links
// and notifies the pointing documents. The notes live in one process-wide state between these
// steps, so the store must come before the reroute and the reroute before the reopening.
// KORVtiUnloadDocuments holds the rules on what may be unloaded and in which order.
KORImplementClass(KORVtiChangeOfPointedRevisionMaybeNotification, KORImplementation, KORDocNotification, KORNullLateType,
                  "KORVtiServices")

namespace {
bool Holds(const std::vector<KORDocumentRef>& documents, const KORDocumentRef& document) {
  return std::find(documents.begin(), documents.end(), document) != documents.end();
}

// Gives the first reason that applies, so a locked document that is also pointed at answers
// Locked. Documents in "with" are due to leave too and do not block: a part used by one assembly
// is unloadable together with it, but not alone.
int Reason(const KORDocumentRef& document, const std::vector<KORDocumentRef>& with) {
  KORSession* session = KORSession::GetPtrSession();
  if (!document || !session || !session->Contains(document)) return KORVtiUnloadReason::NotInSession;
  if (document->IsLocked()) return KORVtiUnloadReason::Locked;
  for (const KORDocumentRef& pointing : document->IsPointedBy(1))
    if (!Holds(with, pointing)) return KORVtiUnloadReason::PointedFromOutside;
  return KORVtiUnloadReason::Unloadable;
}
}  // namespace

HRESULT KORVtiLoad(const KORUnicodeString& path, KORDocumentRef& document) {
  document = nullptr;
  const HRESULT hr = KORDocumentServices::Open(path.ToUTF8(), document);
  // The last error is read right after the failed Open, before another service call can replace
  // it.
  if (FAILED(hr)) GetTraceVti().Write(2, ("load of " + path.ToUTF8() + " failed: " + KORDocumentServices::GetLastError()).c_str());
  return hr;
}

HRESULT KORVtiUnload(const KORDocumentRef& document, int flags) {
  if (!document) return E_FAIL;
  return KORDocumentServices::Remove(document, flags);
}

int KORVtiUnloadDocuments::IsDocUnloadable(const KORDocumentRef& document, const std::vector<KORDocumentRef>& with) {
  return Reason(document, with) == KORVtiUnloadReason::Unloadable ? 1 : 0;
}

// Returns S_OK whatever it finds; the verdict is in unloadable. Reasons has one entry for each
// document in the given order, while blocking lists just those that stand in the way. An empty
// bunch is unloadable.
HRESULT KORVtiUnloadDocuments::IsBunchUnloadable(const std::vector<KORDocumentRef>& documents, int& unloadable,
                                                 KORRawCollint& reasons, std::vector<KORDocumentRef>& blocking) {
  unloadable = 1;
  reasons.RemoveAll();
  blocking.clear();
  for (const KORDocumentRef& document : documents) {
    // The bunch itself is the "with" list, so links between its members do not count.
    const int reason = Reason(document, documents);
    reasons.Append(reason);
    if (reason != KORVtiUnloadReason::Unloadable) {
      unloadable = 0;
      blocking.push_back(document);
    }
  }
  return S_OK;
}

// Works from the pointing documents down. With part B and assembly A pointing at it, given as B,
// A: the first pass skips B and unloads A, the second unloads B, the third finds nothing and ends.
// Two documents that point at each other hold one another, so neither is unloaded. Pointing
// documents outside the list are not looked at here; IsBunchUnloadable is the check for those.
HRESULT KORVtiUnloadDocuments::UnloadDocuments(const std::vector<KORDocumentRef>& documents, KORRawCollint& results) {
  results.RemoveAll();
  // E_FAIL from the start, so null entries and those still held at the end need no step of their
  // own.
  std::vector<HRESULT> status(documents.size(), E_FAIL);
  std::vector<bool> done(documents.size(), false);
  // Each pass takes out those no remaining document points at; what is left at the end is refused.
  for (bool progressed = true; progressed;) {
    progressed = false;
    for (std::size_t i = 0; i < documents.size(); ++i) {
      if (done[i] || !documents[i]) continue;
      // Asked anew in each pass, because unloading others changes the answer.
      const auto pointing = documents[i]->IsPointedBy(1);
      const bool held = std::any_of(pointing.begin(), pointing.end(), [&](const KORDocumentRef& p) {
        for (std::size_t j = 0; j < documents.size(); ++j)
          if (!done[j] && documents[j] == p) return true;
        return false;
      });
      if (held) continue;
      status[i] = KORVtiUnload(documents[i], 0);
      // Set even when the unload failed: the document is not tried again and no longer holds back
      // those it points at. This also makes the loop end, since each pass that progresses marks at
      // least one more document.
      done[i] = true;
      progressed = true;
    }
  }
  HRESULT all = S_OK;
  for (HRESULT hr : status) {
    results.Append(static_cast<int>(hr));
    if (FAILED(hr)) all = E_FAIL;
  }
  return all;
}

namespace {
// A document unloaded to come back later: where it was, where it comes back from, and what it was called in
// which environment.
struct Stored {
  std::string storedPath;
  std::string path;
  std::string environment;
  std::string storageName;
};

// What the manager remembers between calls: documents waiting to come back, the paths noted by
// StoreAllDocsOfContext, and whether environments are restored on reopening.
struct ReloadState {
  std::vector<Stored> stored;
  std::vector<std::string> context;
  int docEnv = 0;
};

ReloadState& State() {
  static ReloadState state;
  return state;
}

// Opens documents alone while it lives: a reopened document must not bring back the old file of one that
// will come back from another.
class LoadAlone {
 public:
  // Notes the former mode before changing it, so the destructor can restore it on each way out. A
  // null session is accepted and leaves nothing to do.
  explicit LoadAlone(KORSession* session) : _session(session), _before(session ? session->GetLoadMode() : 0) {
    if (_session) _session->SetLoadMode(1);
  }
  ~LoadAlone() {
    if (_session) _session->SetLoadMode(_before);
  }
  LoadAlone(const LoadAlone&) = delete;
  LoadAlone& operator=(const LoadAlone&) = delete;

 private:
  KORSession* _session;
  int _before;
};
}  // namespace

void KORVtiUnloadReloadManager::SetDocEnv(int mode) { State().docEnv = mode; }

int KORVtiUnloadReloadManager::GetDocEnv() { return State().docEnv; }

// Unlike EmptyAll, this also puts the environment mode back to 0.
void KORVtiUnloadReloadManager::Reset() { State() = ReloadState(); }

std::vector<std::string> KORVtiUnloadReloadManager::StoredPaths() {
  std::vector<std::string> paths;
  for (const Stored& entry : State().stored) paths.push_back(entry.path);
  return paths;
}

// All or nothing at the check: one blocking document fails the call before anything is unloaded.
// After that the outcome can be partial, with E_FAIL returned while the documents that did leave
// are stored for reopening.
HRESULT KORVtiUnloadReloadManager::StoreAndUnload(const std::vector<KORDocumentRef>& documents) {
  int unloadable = 0;
  KORRawCollint reasons;
  std::vector<KORDocumentRef> blocking;
  // A null document is reported as not in session and ends the call below, so the loop that
  // follows can use its entries without a test.
  KORVtiUnloadDocuments::IsBunchUnloadable(documents, unloadable, reasons, blocking);
  if (!unloadable) return E_FAIL;
  std::vector<Stored> entries;
  for (const KORDocumentRef& document : documents) {
    if (document->GetPhysicalPath().empty()) return E_FAIL;  // a document never saved could not come back
    // Taken before the unload, while the document can still tell its names. Both paths start out
    // equal; Reroute changes only the second.
    entries.push_back({document->GetPhysicalPath(), document->GetPhysicalPath(), document->GetDocEnvironment(),
                       document->GetStorageName()});
  }
  KORRawCollint results;
  const HRESULT hr = KORVtiUnloadDocuments::UnloadDocuments(documents, results);
  // The result list counts from 1 and the vector from 0: results[1] belongs to entries[0]. Only
  // documents really unloaded are noted, so a reopening does not touch those that stayed.
  for (int i = 1; i <= results.Size(); ++i)
    if (SUCCEEDED(results[i])) State().stored.push_back(entries[static_cast<std::size_t>(i - 1)]);
  return hr;
}

HRESULT KORVtiUnloadReloadManager::StoreAndUnload(const std::vector<std::string>& paths,
                                                  const std::vector<std::string>& components,
                                                  const std::vector<int>& storeValues,
                                                  const std::vector<int>& reloadValues) {
  const std::size_t count = paths.size();
  // The four lists describe the same rows, so unequal lengths fail before anything is changed.
  if (components.size() != count || storeValues.size() != count || reloadValues.size() != count) return E_FAIL;
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return S_OK;
  std::vector<KORDocumentRef> documents;
  // (path loaded from, path it comes back from) of the documents whose file the operation puts elsewhere.
  std::vector<std::pair<std::string, std::string>> moved;
  for (std::size_t i = 0; i < count; ++i) {
    if (storeValues[i] == KORVtiStoreValue::Keep || paths[i].empty()) continue;
    KORDocumentRef document = session->FindDocumentByPath(paths[i]);
    if (!document) {
      // The path may already be the new place of the file, where no session document is found; the
      // UUID and file name then lead to the document still loaded from the old one.
      KORIDBItemInt_var item = KORVtiGetDBItemFromNameAndUUID(KORUnicodeString::FromUTF8(paths[i]),
                                                              KORUnicodeString::FromUTF8(components[i]));
      if (item) item->GetDocument(document);
    }
    // Two rows can lead to one document, which is then stored once and with the values of the
    // first row.
    if (!document || Holds(documents, document)) continue;
    documents.push_back(document);
    // For example, a document loaded from /old/a.part with a row naming /new/a.part is noted to
    // come back from /new/a.part.
    if (reloadValues[i] == KORVtiReloadValue::FromNewPlace && document->GetPhysicalPath() != paths[i])
      moved.emplace_back(document->GetPhysicalPath(), paths[i]);
  }
  if (documents.empty()) return S_OK;
  const HRESULT hr = StoreAndUnload(documents);
  // Has to follow the unload, since Reroute changes stored entries. A document that was not
  // unloaded has no entry; its reroute fails without effect, and hr already reports the trouble.
  for (const auto& [from, to] : moved) (void)Reroute(from, to);
  return hr;
}

// Notes paths only and unloads nothing. Each call starts the list afresh, so without a session it
// ends up empty.
HRESULT KORVtiUnloadReloadManager::StoreAllDocsOfContext() {
  std::vector<std::string>& context = State().context;
  context.clear();
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return S_OK;
  for (const KORDocumentRef& document : session->GetDocuments()) {
    if (!document || KORVtiIsDocValidForVantorel(document) < 0 || document->GetPhysicalPath().empty()) continue;
    KORIDBItemInPDM_var inPdm(document->GetObject());
    int state = -1;
    // Documents whose state cannot be read, or is -1, stay out of the list.
    if (!inPdm || FAILED(inPdm->GetState(state)) || state == -1) continue;
    context.push_back(document->GetPhysicalPath());
  }
  return S_OK;
}

std::vector<std::string> KORVtiUnloadReloadManager::ContextPaths() { return State().context; }

void KORVtiUnloadReloadManager::EmptyAll() {
  State().stored.clear();
  State().context.clear();
}

// Looks for the path the entry would come back from now, not the one it was unloaded from: after
// /a became /b, a second reroute has to name /b. The stored path stays as it was, because Reopen
// needs it to find links to the old file.
HRESULT KORVtiUnloadReloadManager::Reroute(const std::string& oldPath, const std::string& newPath) {
  auto& stored = State().stored;
  auto found = std::find_if(stored.begin(), stored.end(), [&](const Stored& entry) { return entry.path == oldPath; });
  if (found == stored.end() || newPath.empty()) return E_FAIL;
  found->path = newPath;
  return S_OK;
}

// An empty path list asks for every stored document, and the 1 leaves relinked documents unmarked.
HRESULT KORVtiUnloadReloadManager::Access(std::vector<KORDocumentRef>& reopened) {
  std::vector<std::string> paths;
  return Reopen(paths, 1, reopened);
}

// Paths works both ways: on entry it names the documents wanted, on return those that were
// reopened.
HRESULT KORVtiUnloadReloadManager::RerouteAndAccess(std::vector<std::string>& paths, int resetDirty) {
  std::vector<KORDocumentRef> reopened;
  return Reopen(paths, resetDirty, reopened);
}

HRESULT KORVtiUnloadReloadManager::Reopen(std::vector<std::string>& paths, int resetDirty,
                                          std::vector<KORDocumentRef>& reopened) {
  reopened.clear();
  std::vector<Stored> taken;
  std::vector<Stored> kept;
  for (Stored& entry : State().stored) {
    // A caller may name a document by its old or its new path; an empty list takes all.
    const bool asked = paths.empty() || std::find_if(paths.begin(), paths.end(), [&](const std::string& path) {
                                          return path == entry.path || path == entry.storedPath;
                                        }) != paths.end();
    (asked ? taken : kept).push_back(std::move(entry));
  }
  // Done before the loading starts, so an entry asked for is used up even when its file cannot be
  // opened. Entries not asked for wait for a later call.
  State().stored = std::move(kept);
  // From here the list is output. It can be cleared only now because the selection above reads it.
  paths.clear();

  HRESULT all = S_OK;
  KORSession* session = KORSession::GetPtrSession();
  {
    // The block limits the changed load mode to the openings; the former mode is back before links
    // are repaired.
    LoadAlone alone(session);
    for (const Stored& entry : taken) {
      KORDocumentRef document;
      // Reopening a document already brought back with one before it answers that one.
      if (session) document = session->FindDocumentByPath(entry.path);
      if (!document && FAILED(KORVtiLoad(KORUnicodeString::FromUTF8(entry.path), document))) {
        // One failed file does not stop the others; the call answers E_FAIL at the end, and paths
        // shows which came back.
        all = E_FAIL;
        continue;
      }
      // With mode 0, or when no environment was noted, the document keeps what opening it gave.
      if (State().docEnv != 0 && !entry.environment.empty()) {
        document->SetDocEnvironment(entry.environment);
        document->SetStorageName(entry.storageName);
      }
      reopened.push_back(document);
      paths.push_back(entry.path);
    }
  }
  if (session) {
    // Links that named a rerouted file point at its new one; what every link names is then bound.
    for (const Stored& entry : taken) {
      // Entries that were not rerouted need no new path; the binding below is enough for them.
      if (entry.path == entry.storedPath) continue;
      for (const KORDocumentRef& document : session->GetDocuments()) {
        // A copy of the list, so RelinkPath can change the document's links while it is in use.
        const std::vector<std::string> unresolved = document->GetUnresolvedPaths();
        if (std::find(unresolved.begin(), unresolved.end(), entry.storedPath) == unresolved.end()) continue;
        document->RelinkPath(entry.storedPath, entry.path);
        // The link now names another file, which the pointing document has not saved yet. With
        // resetDirty 0 it is marked as modified; otherwise no mark is set here.
        if (!resetDirty) document->SetDirty(1);
      }
    }
    // Runs after all openings and relinks, since documents were loaded alone and may point at one
    // reopened later. The search covers the session only, so no further file is opened.
    for (const KORDocumentRef& document : session->GetDocuments())
      document->ResolveLinks([session](const std::string& path) { return session->FindDocumentByPath(path); });
  }
  // A pointing document told once, even when it points at several of the reopened documents.
  std::vector<KORDocumentRef> told;
  for (const KORDocumentRef& document : reopened)
    for (const KORDocumentRef& pointing : document->IsPointedBy(1)) {
      if (Holds(told, pointing)) continue;
      told.push_back(pointing);
      // Sent after the links are bound, because IsPointedBy and the receivers rely on the repaired
      // links.
      KORSendNotification<KORVtiChangeOfPointedRevisionMaybeNotification>(
          pointing->GetObject(), [&](KORVtiChangeOfPointedRevisionMaybeNotification& n) { n.SetDocument(pointing); });
    }
  return all;
}

HRESULT KORVtiIsDocUnloadable(const KORDocumentRef& document, int& forbidden, int& modified) {
  forbidden = 0;
  modified = 0;
  if (!document) return E_FAIL;
  // With an empty list each pointing document counts as outside, so this judges the document as if
  // unloaded alone. The value is a reason code, not a plain yes or no.
  forbidden = Reason(document, {});
  // Reported apart from the reason: unsaved changes do not forbid the unload here, and the caller
  // decides about them.
  modified = document->IsDirty() ? 1 : 0;
  return S_OK;
}
