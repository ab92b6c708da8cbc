// The disk save of a PDM save: documents stacked during the PDM part, written at its end.
#include "KORVtjDiscSaveManager.h"

#include "KORVtiDocServices.h"
#include "KORVtiDlgService.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"

#include <KORDocumentServices.h>
#include <KORSession.h>

#include <set>
#include <unordered_map>

namespace {

// One document waiting to be written. Mode 0 leaves the decision to ManageDirtyDocuments, mode 1
// saves in place and mode 2 saves to `path`.
struct Stacked {
  KORDocumentRef document;
  int mode = 0;
  std::string path;
  std::string label;
};

// A function-local static, so the stack is shared by all callers in the process and does not
// belong to one manager object.
std::vector<Stacked>& Stack() {
  static std::vector<Stacked> stack;
  return stack;
}

// Where each stacked document stands in the stack, so that stacking many documents stays linear; it
// follows every change of the stack.
std::unordered_map<const KORDocument*, std::size_t>& Positions() {
  static std::unordered_map<const KORDocument*, std::size_t> positions;
  return positions;
}

// Replaces the stack and rebuilds the index from scratch, because dropping an entry shifts the
// position of those after it. The stack is taken by value so that callers can move theirs in.
void Restack(std::vector<Stacked> stack) {
  Stack() = std::move(stack);
  Positions().clear();
  for (std::size_t i = 0; i < Stack().size(); ++i) Positions()[Stack()[i].document.get()] = i;
}

std::set<std::string>& InjectedFailures() {
  static std::set<std::string> paths;
  return paths;
}

// Mode 2 with an empty path falls back to the document's present file.
std::string TargetPath(const Stacked& entry) {
  return entry.mode == 2 && !entry.path.empty() ? entry.path : entry.document->GetPhysicalPath();
}

}  // namespace

HRESULT KORVtjDiscSaveManager::AddDoc(const KORDocumentRef& document, int mode, const KORUnicodeString& path,
                                      const KORUnicodeString& label, int) {
  if (!document || mode < 0 || mode > 2) return E_INVALIDARG;
  // A document is stacked once and keeps its place and first label. A later call with mode 1 or 2
  // replaces mode and path, but mode 0 changes nothing: after mode 2 with path "a", adding it
  // again with mode 0 still saves to "a".
  if (auto at = Positions().find(document.get()); at != Positions().end()) {
    Stacked& entry = Stack()[at->second];
    if (mode != 0) {
      entry.mode = mode;
      entry.path = path.ToUTF8();
    }
    return S_OK;
  }
  // The size before the push is the index the new entry will get, so this line has to come first.
  Positions()[document.get()] = Stack().size();
  Stack().push_back({document, mode, path.ToUTF8(), label.ToUTF8()});
  return S_OK;
}

// The three lists run in parallel: index i in each describes the same stacked document.
void KORVtjDiscSaveManager::StackedDocuments(std::vector<KORDocumentRef>& documents, KORRawCollint& modes,
                                             KORListValKORUnicodeString& paths) {
  documents.clear();
  modes.RemoveAll();
  paths.RemoveAll();
  for (const Stacked& entry : Stack()) {
    documents.push_back(entry.document);
    modes.Append(entry.mode);
    paths.Append(KORUnicodeString::FromUTF8(entry.path));
  }
}

// Settles the mode 0 entries and checks what remains. The result is a flag, 1 when at least one
// document was refused, not a count. Refused documents stay stacked and the loop goes on, so one
// call reports every problem. DoSave does not repeat these checks.
int KORVtjDiscSaveManager::ManageDirtyDocuments() {
  std::vector<Stacked> kept;
  int refused = 0;
  KORSession* session = KORSession::GetPtrSession();
  for (Stacked& entry : Stack()) {
    if (entry.mode == 0) {
      int dirty = 0;
      KORVtiIsDirtyForSave(entry.document, dirty);
      // A changed mapping is reason enough to write a document that is not dirty itself. Entries
      // skipped here leave the stack; the others become mode 1, so the read-only test below
      // applies to them as well.
      if (!dirty && !KORVtiIsMappingDirty(entry.document)) continue;  // nothing to write
      entry.mode = 1;
    }
    // Without a session every remaining document is refused. The else branch keeps it to one error
    // per document.
    if (!session || !session->Contains(entry.document)) {
      AddErrorToReport("DiscSaveNotInSession", KORVtiMainCatalog, KORUnicodeString::FromUTF8(entry.document->GetDisplayName()));
      refused = 1;
    } else if (entry.mode == 1 && entry.document->IsReadOnly()) {
      AddErrorToReport("DiscSaveReadOnly", KORVtiMainCatalog, "", entry.document);
      refused = 1;
    }
    kept.push_back(std::move(entry));
  }
  // The loop has moved entries out of the stack, so it must be replaced before anything reads it
  // again.
  Restack(std::move(kept));
  return refused;
}

// Writes the whole stack and sorts the outcome into the lists: on success `saved` holds every
// document and `reset` those of mode 2; on failure `failed` holds them all. The stack is emptied
// in either case, so another attempt needs the documents stacked again. An empty stack is a
// success with empty lists.
HRESULT KORVtjDiscSaveManager::DoSave(KORIProgressTaskUI* progress, const KORUnicodeString& text,
                                      std::vector<KORDocumentRef>& saved, std::vector<KORDocumentRef>& reset,
                                      std::vector<KORDocumentRef>& failed) {
  saved.clear();
  reset.clear();
  failed.clear();
  std::vector<Stacked> stack = std::move(Stack());
  // Clears the index along with the moved stack; otherwise AddDoc would find old positions that
  // point past the end of the empty stack.
  Restack({});
  if (stack.empty()) return S_OK;
  if (progress) {
    progress->SetRange(0, static_cast<int>(stack.size()));
    if (!text.IsEmpty()) progress->SetComment(text.ToUTF8());
  }

  // One durable batch: every document is written or none is, so after a failure every old file is as it
  // was and the whole stack is the failed list.
  std::vector<KORDocumentRef> documents;
  std::vector<std::string> targets;  // empty: saved in place
  documents.reserve(stack.size());
  targets.reserve(stack.size());
  std::string injected;
  for (const Stacked& entry : stack) {
    documents.push_back(entry.document);
    // `targets` must stay the same length and order as `documents`, since SaveAll receives them as
    // a pair.
    targets.push_back(entry.mode == 2 ? TargetPath(entry) : std::string());
    if (injected.empty() && InjectedFailures().count(TargetPath(entry))) injected = TargetPath(entry);
  }
  std::string failure;
  // An injected failure skips SaveAll, so nothing is written.
  if (!injected.empty()) {
    failure = "disk save made to fail: " + injected;
  } else if (FAILED(KORDocumentServices::SaveAll(documents, targets))) {
    failure = KORDocumentServices::GetLastError();
  }
  if (progress) {
    // back() is valid because an empty stack has already returned. The bar jumps to its end in one
    // step, after failures too, as the batch reports no progress per document.
    progress->SetObject(stack.back().document->GetDisplayName());
    progress->SetProgress(static_cast<int>(stack.size()));
  }
  if (!failure.empty()) {
    GetTraceVti().Write(1, failure.c_str());
    AddErrorToReport("DiscSaveFailed", KORVtiMainCatalog, KORUnicodeString::FromUTF8(failure));
    failed = std::move(documents);
    return E_FAIL;
  }
  // Mapping flags are cleared only after the batch has succeeded, so after a failure the documents
  // still count as needing a save.
  for (const Stacked& entry : stack) {
    KORVtiUnsetMappingDirty(entry.document);
    saved.push_back(entry.document);
    if (entry.mode == 2) reset.push_back(entry.document);
  }
  return S_OK;
}

// Drops the stacked documents without writing them; injected failures remain until
// ClearInjectedFailures.
void KORVtjDiscSaveManager::Reset() { Restack({}); }
// The path is compared as exact text with what TargetPath returns, so another spelling of the same
// file does not match.
void KORVtjDiscSaveManager::InjectFailure(const std::string& path) { InjectedFailures().insert(path); }
void KORVtjDiscSaveManager::ClearInjectedFailures() { InjectedFailures().clear(); }
