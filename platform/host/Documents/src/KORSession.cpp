// The current session and its end: life-cycle objects first, then each document's close transaction.
#include "KORSession.h"

#include <algorithm>

namespace {
std::unique_ptr<KORSession>& Current() {
  static std::unique_ptr<KORSession> session;
  return session;
}
}  // namespace

KORSession* KORSession::GetPtrSession() { return Current().get(); }

KORSession& KORSession::Create(const std::string& name) {
  End();
  Current().reset(new KORSession(name));
  return *Current();
}

void KORSession::End() {
  if (!Current()) return;
  Current()->EndItself();
  Current().reset();
}

KORSession::~KORSession() = default;

void KORSession::EndItself() {
  // Removing may register or unregister others; take them as they stand.
  auto objects = std::move(_lifeCycle);
  _lifeCycle.clear();
  for (const auto& object : objects) object->Remove();
  while (!_documents.empty()) RemoveDocument(_documents.back());
  _engineManager.reset();
}

bool KORSession::Contains(const KORDocumentRef& document) const {
  return std::find(_documents.begin(), _documents.end(), document) != _documents.end();
}

void KORSession::AddLifeCycleObject(std::shared_ptr<KORSessionLifeCycleObject> object) {
  if (object && std::find(_lifeCycle.begin(), _lifeCycle.end(), object) == _lifeCycle.end())
    _lifeCycle.push_back(std::move(object));
}

HRESULT KORSession::RemoveLifeCycleObject(const std::shared_ptr<KORSessionLifeCycleObject>& object) {
  auto it = std::find(_lifeCycle.begin(), _lifeCycle.end(), object);
  if (it == _lifeCycle.end()) return E_FAIL;
  _lifeCycle.erase(it);
  return S_OK;
}

void KORSession::AddDocument(const KORDocumentRef& document) {
  if (!document || Contains(document)) return;
  _documents.push_back(document);
  for (const auto& other : _documents) {
    if (other == document) continue;
    other->ResolveLinksTo(document);
    document->ResolveLinksTo(other);
  }
  if (_openDepth > 0) _createdInOpen.push_back(document);
  _events.Raise({KORDocEventKind::DocumentCreated, document, {}, {}, {}});
}

void KORSession::RemoveDocument(const KORDocumentRef& document) {
  auto it = std::find(_documents.begin(), _documents.end(), document);
  if (it == _documents.end()) return;
  KORDocumentRef keep = document;  // the event may drop the caller's handle
  _events.Raise({KORDocEventKind::CloseDocumentTransaction, keep, {}, {}, {}});
  it = std::find(_documents.begin(), _documents.end(), keep);
  if (it != _documents.end()) _documents.erase(it);
  std::erase(_createdInOpen, keep);
}

std::string KORSession::NextDefaultName(const std::string& type) {
  std::string base = type.rfind("KOR", 0) == 0 ? type.substr(3) : type;
  return base + std::to_string(++_defaultNames[base]);
}

void KORSession::RecordRedraw(const KORDocumentRef& document) {
  _redraws.push_back(document->GetDisplayName());
  _events.Raise({KORDocEventKind::Redraw, document, {}, {}, {}});
}
