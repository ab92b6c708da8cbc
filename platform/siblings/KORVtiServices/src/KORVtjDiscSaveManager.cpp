// The disk save of a PDM save: documents stacked during the PDM part, written at its end.
#include "KORVtjDiscSaveManager.h"

#include "KORVtiDocServices.h"
#include "KORVtiDlgService.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"

#include <KORDocumentServices.h>
#include <KORSession.h>

#include <set>

namespace {

struct Stacked {
  KORDocumentRef document;
  int mode = 0;
  std::string path;
  std::string label;
};

std::vector<Stacked>& Stack() {
  static std::vector<Stacked> stack;
  return stack;
}

std::set<std::string>& InjectedFailures() {
  static std::set<std::string> paths;
  return paths;
}

std::string TargetPath(const Stacked& entry) {
  return entry.mode == 2 && !entry.path.empty() ? entry.path : entry.document->GetPhysicalPath();
}

}  // namespace

HRESULT KORVtjDiscSaveManager::AddDoc(const KORDocumentRef& document, int mode, const KORUnicodeString& path,
                                      const KORUnicodeString& label, int) {
  if (!document || mode < 0 || mode > 2) return E_INVALIDARG;
  for (Stacked& entry : Stack()) {
    if (entry.document != document) continue;
    if (mode != 0) {
      entry.mode = mode;
      entry.path = path.ToUTF8();
    }
    return S_OK;
  }
  Stack().push_back({document, mode, path.ToUTF8(), label.ToUTF8()});
  return S_OK;
}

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

int KORVtjDiscSaveManager::ManageDirtyDocuments() {
  std::vector<Stacked> kept;
  int refused = 0;
  KORSession* session = KORSession::GetPtrSession();
  for (Stacked& entry : Stack()) {
    if (entry.mode == 0) {
      int dirty = 0;
      KORVtiIsDirtyForSave(entry.document, dirty);
      if (!dirty && !KORVtiIsMappingDirty(entry.document)) continue;  // nothing to write
      entry.mode = 1;
    }
    if (!session || !session->Contains(entry.document)) {
      AddErrorToReport("DiscSaveNotInSession", KORVtiMainCatalog, KORUnicodeString::FromUTF8(entry.document->GetDisplayName()));
      refused = 1;
    } else if (entry.mode == 1 && entry.document->IsReadOnly()) {
      AddErrorToReport("DiscSaveReadOnly", KORVtiMainCatalog, "", entry.document);
      refused = 1;
    }
    kept.push_back(std::move(entry));
  }
  Stack() = std::move(kept);
  return refused;
}

HRESULT KORVtjDiscSaveManager::DoSave(KORIProgressTaskUI* progress, const KORUnicodeString& text,
                                      std::vector<KORDocumentRef>& saved, std::vector<KORDocumentRef>& reset,
                                      std::vector<KORDocumentRef>& failed) {
  saved.clear();
  reset.clear();
  failed.clear();
  std::vector<Stacked> stack = std::move(Stack());
  Stack().clear();
  if (progress) {
    progress->SetRange(0, static_cast<int>(stack.size()));
    if (!text.IsEmpty()) progress->SetComment(text.ToUTF8());
  }
  int position = 0;
  for (const Stacked& entry : stack) {
    const std::string target = TargetPath(entry);
    if (progress) {
      progress->SetObject(entry.document->GetDisplayName());
      progress->SetProgress(++position);
    }
    HRESULT hr = E_FAIL;
    if (InjectedFailures().count(target)) {
      GetTraceVti().Write(1, ("disk save made to fail: " + target).c_str());
    } else if (entry.mode == 2) {
      hr = KORDocumentServices::SaveAs(entry.document, target);
    } else {
      hr = KORDocumentServices::Save(entry.document);
    }
    if (FAILED(hr)) {
      failed.push_back(entry.document);
      continue;
    }
    KORVtiUnsetMappingDirty(entry.document);
    saved.push_back(entry.document);
    if (entry.mode == 2) reset.push_back(entry.document);
  }
  return failed.empty() ? S_OK : E_FAIL;
}

void KORVtjDiscSaveManager::Reset() { Stack().clear(); }
void KORVtjDiscSaveManager::InjectFailure(const std::string& path) { InjectedFailures().insert(path); }
void KORVtjDiscSaveManager::ClearInjectedFailures() { InjectedFailures().clear(); }
