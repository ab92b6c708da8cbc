// Unload and reload through the host's document services, so what is reopened is the file's new content.
#include "KORVtiUnloadServices.h"

#include "KORVtiTraces.h"

#include <KORDocumentServices.h>
#include <KORSession.h>

#include <algorithm>

KORImplementClass(KORVtiChangeOfPointedRevisionMaybeNotification, KORImplementation, KORDocNotification, KORNullLateType,
                  "KORVtiServices")

namespace {
bool Holds(const std::vector<KORDocumentRef>& documents, const KORDocumentRef& document) {
  return std::find(documents.begin(), documents.end(), document) != documents.end();
}

int Reason(const KORDocumentRef& document, const std::vector<KORDocumentRef>& with) {
  KORSession* session = KORSession::GetPtrSession();
  if (!document || !session || !session->Contains(document)) return 3;
  if (document->IsLocked()) return 1;
  for (const KORDocumentRef& pointing : document->IsPointedBy(1))
    if (!Holds(with, pointing)) return 2;
  return 0;
}
}  // namespace

HRESULT KORVtiLoad(const KORUnicodeString& path, KORDocumentRef& document) {
  document = nullptr;
  const HRESULT hr = KORDocumentServices::Open(path.ToUTF8(), document);
  if (FAILED(hr)) GetTraceVti().Write(2, ("load of " + path.ToUTF8() + " failed: " + KORDocumentServices::GetLastError()).c_str());
  return hr;
}

HRESULT KORVtiUnload(const KORDocumentRef& document, int flags) {
  if (!document) return E_FAIL;
  return KORDocumentServices::Remove(document, flags);
}

int KORVtiUnloadDocuments::IsDocUnloadable(const KORDocumentRef& document, const std::vector<KORDocumentRef>& with) {
  return Reason(document, with) == 0 ? 1 : 0;
}

HRESULT KORVtiUnloadDocuments::IsBunchUnloadable(const std::vector<KORDocumentRef>& documents, int& unloadable,
                                                 KORRawCollint& reasons, std::vector<KORDocumentRef>& blocking) {
  unloadable = 1;
  reasons.RemoveAll();
  blocking.clear();
  for (const KORDocumentRef& document : documents) {
    const int reason = Reason(document, documents);
    reasons.Append(reason);
    if (reason != 0) {
      unloadable = 0;
      blocking.push_back(document);
    }
  }
  return S_OK;
}

HRESULT KORVtiUnloadDocuments::UnloadDocuments(const std::vector<KORDocumentRef>& documents, KORRawCollint& results) {
  results.RemoveAll();
  std::vector<HRESULT> status(documents.size(), E_FAIL);
  std::vector<bool> done(documents.size(), false);
  // Each pass takes out those no remaining document points at; what is left at the end is refused.
  for (bool progressed = true; progressed;) {
    progressed = false;
    for (std::size_t i = 0; i < documents.size(); ++i) {
      if (done[i] || !documents[i]) continue;
      const auto pointing = documents[i]->IsPointedBy(1);
      const bool held = std::any_of(pointing.begin(), pointing.end(), [&](const KORDocumentRef& p) {
        for (std::size_t j = 0; j < documents.size(); ++j)
          if (!done[j] && documents[j] == p) return true;
        return false;
      });
      if (held) continue;
      status[i] = KORVtiUnload(documents[i], 0);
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

HRESULT KORVtiUnloadReloadManager::StoreAndUnload(const std::vector<KORDocumentRef>& documents) {
  int unloadable = 0;
  KORRawCollint reasons;
  std::vector<KORDocumentRef> blocking;
  KORVtiUnloadDocuments::IsBunchUnloadable(documents, unloadable, reasons, blocking);
  if (!unloadable) return E_FAIL;
  std::vector<std::string> paths;
  for (const KORDocumentRef& document : documents) {
    if (document->GetPhysicalPath().empty()) return E_FAIL;  // a document never saved could not come back
    paths.push_back(document->GetPhysicalPath());
  }
  KORRawCollint results;
  const HRESULT hr = KORVtiUnloadDocuments::UnloadDocuments(documents, results);
  for (int i = 1; i <= results.Size(); ++i)
    if (SUCCEEDED(results[i])) _paths.push_back(paths[static_cast<std::size_t>(i - 1)]);
  return hr;
}

HRESULT KORVtiUnloadReloadManager::Reroute(const std::string& oldPath, const std::string& newPath) {
  auto found = std::find(_paths.begin(), _paths.end(), oldPath);
  if (found == _paths.end() || newPath.empty()) return E_FAIL;
  *found = newPath;
  return S_OK;
}

HRESULT KORVtiUnloadReloadManager::Access(std::vector<KORDocumentRef>& reopened) {
  reopened.clear();
  HRESULT all = S_OK;
  std::vector<std::string> paths = std::move(_paths);
  _paths.clear();
  for (const std::string& path : paths) {
    KORDocumentRef document;
    KORSession* session = KORSession::GetPtrSession();
    // Reopening a document already brought back with one before it answers that one.
    if (session) document = session->FindDocumentByPath(path);
    if (!document && FAILED(KORVtiLoad(KORUnicodeString::FromUTF8(path), document))) {
      all = E_FAIL;
      continue;
    }
    reopened.push_back(document);
  }
  // A pointing document told once, even when it points at several of the reopened documents.
  std::vector<KORDocumentRef> told;
  for (const KORDocumentRef& document : reopened)
    for (const KORDocumentRef& pointing : document->IsPointedBy(1)) {
      if (Holds(told, pointing)) continue;
      told.push_back(pointing);
      KORSendNotification<KORVtiChangeOfPointedRevisionMaybeNotification>(
          pointing->GetObject(), [&](KORVtiChangeOfPointedRevisionMaybeNotification& n) { n.SetDocument(pointing); });
    }
  return all;
}

HRESULT KORVtiIsDocUnloadable(const KORDocumentRef& document, int& forbidden, int& modified) {
  forbidden = 0;
  modified = 0;
  if (!document) return E_FAIL;
  forbidden = Reason(document, {});
  modified = document->IsDirty() ? 1 : 0;
  return S_OK;
}
