// The current session and its end: life-cycle objects first, then each document's close transaction.
#include "KORSession.h"

#include "KORTreeView.h"

#include "KORDocNotifications.h"
#include "KORDocumentTypes.h"
#include "KORFrame.h"

#include <algorithm>

// Keeps the one current session and its documents, with indexes that find a document by path or by
// environment and storage name, and a list of documents still waiting for a link target.
// AddDocument enters a document in all of them and RemoveDocument takes it out again. PathChanged
// and IdentityChanged move its entries when the document already bears its new values. Ending runs
// in a fixed order: life-cycle objects first, then documents from newest to oldest, then the
// selection and the engine manager.
KORImplementClass(KORSession, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

namespace {
// The current session, holding the reference it was made with.
KORVar<KORSession>& Current() {
  static KORVar<KORSession> session;
  return session;
}
}  // namespace

// Null before the first Create and after End, so callers must test it.
KORSession* KORSession::GetPtrSession() { return Current().get(); }

// Ends the running session completely before the new one is built, so two sessions never overlap
// here.
KORSession& KORSession::Create(const std::string& name) {
  End();
  Current().Attach(new KORSession(name));
  return *Current();
}

void KORSession::End() {
  if (!Current()) return;
  // Still current while it ends, so that what its objects and events ask of the session finds it.
  Current()->EndItself();
  Current() = nullptr;
}

KORSession::~KORSession() = default;

void KORSession::EndItself() {
  // Removing may register or unregister others; take them as they stand.
  auto objects = std::move(_lifeCycle);
  // A moved-from container is valid but its content is not specified; clearing makes it surely
  // empty for what registers during the loop.
  _lifeCycle.clear();
  for (const auto& object : objects) object->Remove();
  // Set only after the life-cycle objects ran: documents they close still have their incoming
  // links unbound, those closed below do not.
  _ending = true;
  while (!_documents.empty()) RemoveDocument(_documents.back());
  KORTreeView::Select({});  // nothing of an ended session stays selected
  _engineManager = nullptr;
}

KORDocumentRef KORSession::FindDocumentByPath(const std::string& path) const {
  if (path.empty()) return nullptr;
  auto it = _byPath.find(path);
  // The index holds weak references, so an entry whose document is gone reads as not found.
  return it == _byPath.end() ? nullptr : it->second.lock();
}

// The last document indexed under a path owns the entry. One without a path is never entered.
void KORSession::Index(const KORDocumentRef& document) {
  if (!document->GetPhysicalPath().empty()) _byPath[document->GetPhysicalPath()] = document;
}

namespace {
// The zero byte keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise both
// give "abc".
std::string IdentityKey(const std::string& environment, const std::string& storageName) {
  std::string key;
  key.reserve(environment.size() + 1 + storageName.size());
  key.append(environment).push_back('\0');
  key.append(storageName);
  return key;
}
}  // namespace

// Documents may share an identity, so each key holds a list. Its pointers are raw: a document must
// be unindexed before it dies, as RemoveDocument does.
void KORSession::IndexIdentity(const KORDocument& document) {
  _byIdentity[IdentityKey(document.GetDocEnvironment(), document.GetStorageName())].push_back(&document);
}

void KORSession::UnindexIdentity(const KORDocument& document, const std::string& environment,
                                 const std::string& storageName) {
  auto it = _byIdentity.find(IdentityKey(environment, storageName));
  if (it == _byIdentity.end()) return;
  std::erase(it->second, &document);
  if (it->second.empty()) _byIdentity.erase(it);
}

void KORSession::IdentityChanged(const KORDocument& document, const std::string& oldEnvironment,
                                 const std::string& oldStorageName) {
  // A document outside the session must not enter the index, since RemoveDocument would never take
  // it out.
  if (!_members.count(&document)) return;
  // Take out first, then add: if old and new identity are equal, the reverse order would erase the
  // fresh entry too.
  UnindexIdentity(document, oldEnvironment, oldStorageName);
  IndexIdentity(document);
}

// An empty type accepts any document of that identity; otherwise types are compared without regard
// to case.
KORDocumentRef KORSession::FindDocumentByIdentity(const std::string& environment, const std::string& storageName,
                                                  const std::string& type) const {
  auto it = _byIdentity.find(IdentityKey(environment, storageName));
  if (it == _byIdentity.end()) return nullptr;
  std::vector<const KORDocument*> matching;
  for (const KORDocument* document : it->second)
    if (type.empty() || KOREqualsIgnoringCase(document->GetType(), type)) matching.push_back(document);
  if (matching.empty()) return nullptr;
  if (matching.size() == 1) return std::const_pointer_cast<KORDocument>(matching.front()->shared_from_this());
  // The index order can differ from the session's, because IdentityChanged appends again. If A and
  // B share a key and A left and came back, the index has B, A, but the session's order still
  // yields A.
  for (const KORDocumentRef& document : _documents)
    if (std::find(matching.begin(), matching.end(), document.get()) != matching.end()) return document;
  return nullptr;
}

void KORSession::BindWaitingFor(const KORDocumentRef& document) {
  auto it = _waiting.find(document->GetPhysicalPath());
  if (it == _waiting.end()) return;
  // The list leaves the map before any link is resolved, so changes to the map meanwhile cannot
  // disturb the loop.
  auto waiting = std::move(it->second);
  _waiting.erase(it);
  for (const auto& weak : waiting)
    if (auto waiter = weak.lock(); waiter && Contains(waiter))
      waiter->ResolveLinks([&](const std::string& path) { return path == document->GetPhysicalPath() ? document : nullptr; });
}

void KORSession::PathChanged(const KORDocumentRef& document, const std::string& oldPath) {
  if (!Contains(document)) return;
  // Another document may have taken over the old path; its entry then stays.
  if (auto it = _byPath.find(oldPath); it != _byPath.end() && it->second.lock() == document) _byPath.erase(it);
  Index(document);
  BindWaitingFor(document);
}

void KORSession::AddLifeCycleObject(std::shared_ptr<KORSessionLifeCycleObject> object) {
  if (object && std::find(_lifeCycle.begin(), _lifeCycle.end(), object) == _lifeCycle.end())
    _lifeCycle.push_back(std::move(object));
}

HRESULT KORSession::RemoveLifeCycleObject(const std::shared_ptr<KORSessionLifeCycleObject>& object) {
  auto it = std::find(_lifeCycle.begin(), _lifeCycle.end(), object);
  // Also the answer once EndItself has taken the list, even for an object it has yet to call.
  if (it == _lifeCycle.end()) return E_FAIL;
  _lifeCycle.erase(it);
  return S_OK;
}

namespace {
// A component object in the session's list of life-cycle objects.
class TiedLifeCycleObject : public KORSessionLifeCycleObject {
 public:
  explicit TiedLifeCycleObject(LifeCycleObject_var object) : _object(std::move(object)) {}
  void Remove() override { _object->remove(0); }
  // Compares identities, not pointers, so two handles on one component count as the same.
  bool Holds(const LifeCycleObject_var& object) const { return _object->GetIdentity() == object->GetIdentity(); }

 private:
  LifeCycleObject_var _object;
};
}  // namespace

HRESULT KORSession::AddLifeCycleObject(const LifeCycleObject_var& object) {
  if (!object) return E_INVALIDARG;
  // Registering a component twice succeeds but leaves one entry, so it is removed once. Entries of
  // the other overload fail the cast and are skipped.
  for (const auto& held : _lifeCycle)
    if (auto* tied = dynamic_cast<TiedLifeCycleObject*>(held.get()); tied && tied->Holds(object)) return S_OK;
  _lifeCycle.push_back(std::make_shared<TiedLifeCycleObject>(object));
  return S_OK;
}

HRESULT KORSession::RemoveLifeCycleObject(const LifeCycleObject_var& object) {
  if (!object) return E_INVALIDARG;
  auto it = std::find_if(_lifeCycle.begin(), _lifeCycle.end(), [&](const auto& held) {
    auto* tied = dynamic_cast<TiedLifeCycleObject*>(held.get());
    return tied && tied->Holds(object);
  });
  if (it == _lifeCycle.end()) return E_FAIL;
  _lifeCycle.erase(it);
  return S_OK;
}

void KORSession::AddDocument(const KORDocumentRef& document) {
  if (!document || Contains(document)) return;
  _documents.push_back(document);
  _members.insert(document.get());
  Index(document);
  IndexIdentity(*document);
  document->ResolveLinks([this](const std::string& path) { return FindDocumentByPath(path); });
  // If A links to a path not here, A is noted under it; when B arrives with that path,
  // BindWaitingFor gives B to A.
  for (const std::string& path : document->GetUnresolvedPaths()) _waiting[path].push_back(document);
  BindWaitingFor(document);
  if (_openDepth > 0) _createdInOpen.push_back(document);
  // Sent last, so receivers find the document indexed and its links resolved.
  KORSendNotification<KORCreateDocumentNotification>(this,
                                                     [&](KORCreateDocumentNotification& n) { n.SetDocument(document); });
}

void KORSession::RemoveDocument(const KORDocumentRef& document) {
  if (!Contains(document)) return;
  KORDocumentRef keep = document;  // the event may drop the caller's handle
  // Sent first, while the document can still be found in the session.
  KORSendNotification<KORCloseDocTransactionNotification>(
      this, [&](KORCloseDocTransactionNotification& n) { n.SetDocument(keep); });
  // From the back: the session's end removes the newest first, which keeps it linear.
  auto it = std::find(_documents.rbegin(), _documents.rend(), keep);
  // A reverse iterator's base is one place further on, hence the step: for C in A, B, C it yields
  // C itself. The argument may be this very element, as in EndItself, so only the copy is used
  // afterwards.
  if (it != _documents.rend()) _documents.erase(std::next(it).base());
  _members.erase(keep.get());
  UnindexIdentity(*keep, keep->GetDocEnvironment(), keep->GetStorageName());
  if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) frame->CloseEditorsOf(keep.get());
  // Documents still here that used it wait for it by path again (not worth it when all are leaving).
  if (!_ending)
    for (const auto& pointing : keep->IsPointedBy(1)) {
      // Unbound first, then noted as waiting, so a document added later with this path is bound
      // again.
      pointing->UnbindLinksTo(keep.get());
      if (!keep->GetPhysicalPath().empty()) _waiting[keep->GetPhysicalPath()].push_back(pointing);
    }
  if (auto at = _byPath.find(keep->GetPhysicalPath()); at != _byPath.end() && at->second.lock() == keep)
    _byPath.erase(at);
  if (_openDepth > 0) std::erase(_createdInOpen, keep);
}

// Numbers count from 1 for each base name, and a leading "KOR" is dropped: "KORPart" gives
// "Part1", then "Part" gives "Part2". Removing a document does not free its number.
std::string KORSession::NextDefaultName(const std::string& type) {
  std::string base = type.rfind("KOR", 0) == 0 ? type.substr(3) : type;
  return base + std::to_string(++_defaultNames[base]);
}

void KORSession::RecordRedraw(const KORDocumentRef& document) {
  _redraws.push_back(document->GetDisplayName());
}
