// Documents: state flags and their events, links computed from the content, properties and extensions.
#include "KORDocument.h"

#include "KORDocNotifications.h"
#include "KORDocPath.h"
#include "KORDocText.h"
#include "KORDocumentObject.h"
#include "KORDocumentTypes.h"
#include "KORSession.h"

#include <WinGuid.h>

#include <algorithm>
#include <random>
#include <set>
#include <unordered_set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps a document's identity, its modified and file state, its properties, and the links its
// content makes to others. Create wires the parameters, product and drawing to MarkModified, so an
// edit in any of them dirties the document. Changes of path, storage name or environment are
// reported to the session with the old value, because it looks documents up by them. Notifications
// go out only while the document is in the session. Links are computed from the content at each
// call, and the searches for pointing or modified documents walk them in waves.
std::string NewUUID() {
  static std::mt19937_64 generator{std::random_device{}()};
  GUID guid;
  const std::uint64_t high = generator();
  const std::uint64_t low = generator();
  // The high half fills the first three fields: 0x0123456789ABCDEF gives 01234567, 89AB and, once
  // the version digit has replaced the top one, 4DEF.
  guid.Data1 = static_cast<DWORD>(high >> 32);
  guid.Data2 = static_cast<WORD>(high >> 16);
  // Version 4, variant 1: a random UUID as any tool reads it.
  guid.Data3 = static_cast<WORD>((high & 0x0FFF) | 0x4000);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<BYTE>(low >> (8 * (7 - i)));
  // The top two bits become 10, so a first byte of 0xFF turns into 0xBF.
  guid.Data4[0] = static_cast<BYTE>((guid.Data4[0] & 0x3F) | 0x80);
  return GuidToString(guid);
}

// The types that get a root product; the others have none, and the methods below test _product
// before using it.
bool HasProduct(const std::string& type) {
  return KOREqualsIgnoringCase(type, "KORPart") || KOREqualsIgnoringCase(type, "KORProduct") ||
         KOREqualsIgnoringCase(type, "cgr") || KOREqualsIgnoringCase(type, "model");
}

// Keeps the first place of each document; the set makes large assemblies linear.
struct OrderedDocuments {
  std::vector<KORDocumentRef> list;
  std::unordered_set<const KORDocument*> seen;
  void Add(const KORDocumentRef& document) {
    // Null references are dropped, so links that are not loaded leave no gap in the list.
    if (document && seen.insert(document.get()).second) list.push_back(document);
  }
};

}  // namespace

KORDocument::KORDocument(std::string type) : _type(std::move(type)), _uuid(NewUUID()) {}

KORDocument::~KORDocument() = default;

KORDocumentRef KORDocument::Create(const std::string& type) {
  const auto info = KORDocumentTypes::FindByType(type);
  // An unknown type, or one that is not persistent, gives null.
  if (!info || !info->persistent) return nullptr;
  KORDocumentRef document(new KORDocument(info->type));
  // The content holds this callback and the document owns the content: a strong reference here
  // would be a cycle that keeps the document alive for good.
  std::weak_ptr<KORDocument> weak = document;
  auto* object = new KORDocumentObject();
  object->_document = weak;
  object->_parameters.document = weak;
  object->SetLateType(info->type);
  document->_object.Attach(object);
  auto changed = [weak] {
    if (auto self = weak.lock()) self->MarkModified();
  };
  document->_parameters = KORParameterList(changed);
  if (HasProduct(info->type)) {
    document->_product = std::make_unique<KORProduct>(changed);
    document->_product->SetOwner(weak);
  }
  if (info->type == "KORDrawing") {
    document->_drawing = std::make_unique<KORDrawing>(changed);
    document->_drawing->SetOwner(weak);
  }
  return document;
}

bool KORDocument::IsAKindOf(std::string_view lateType) const { return KOREqualsIgnoringCase(_type, lateType); }

KORIDocId KORDocument::GetDocId() const { return KORIDocId(_environment, _type, GetStorageName()); }

// Until a storage name is set the path stands in for it, so a change of path can change the
// document's identity too.
std::string KORDocument::GetStorageName() const { return _storageName.empty() ? _path : _storageName; }

// The session finds its documents by environment and storage name: it follows every change of either.
void KORDocument::SetStorageName(std::string storageName) {
  // Read before the change, since the session needs the old name to find the entry it has to move.
  const std::string old = GetStorageName();
  _storageName = std::move(storageName);
  if (KORSession* session = KORSession::GetPtrSession()) session->IdentityChanged(*this, _environment, old);
}

void KORDocument::SetDocEnvironment(std::string environment) {
  std::string old = std::exchange(_environment, std::move(environment));
  if (KORSession* session = KORSession::GetPtrSession()) session->IdentityChanged(*this, old, GetStorageName());
}

// The file name once there is a path ("/work/Bolt.KORPart" shows as "Bolt.KORPart"), then the
// default name, then the type.
std::string KORDocument::GetDisplayName() const {
  if (!_path.empty()) return KORDocPath::FileName(_path);
  return _defaultName.empty() ? _type : _defaultName;
}

bool KORDocument::InSession() const {
  KORSession* session = KORSession::GetPtrSession();
  return session && session->Contains(std::const_pointer_cast<KORDocument>(shared_from_this()));
}

KORBaseUnknown* KORDocument::GetObject() const { return _object.get(); }

void KORDocument::MarkModified() {
  // Only the step from clean to modified is announced. The flag is set before sending, so a
  // callback that edits the document again sends no second notification.
  if (_modified) return;
  _modified = true;
  if (InSession())
    KORSendNotification<KORFirstModificationNotification>(
        GetObject(), [this](KORFirstModificationNotification& n) { n.SetDocument(shared_from_this()); });
}

// Setting goes through MarkModified and may notify. Clearing is silent and, unlike MarkSaved,
// leaves the saved mark and the file stamp alone.
void KORDocument::SetDirty(int dirty) {
  if (dirty)
    MarkModified();
  else
    _modified = false;
}

// Every caller has just read or written the file at the document's path.
void KORDocument::MarkSaved() {
  _saved = true;
  _modified = false;
  _fileStamp = StampOfFile(_path);
}

KORDocument::FileStamp KORDocument::StampOfFile(const std::string& path) {
  struct stat status {};
  if (path.empty() || ::stat(path.c_str(), &status) != 0) return {};
  // Modification time in nanoseconds together with the size: 2 s and 5 ns give 2000000005. No path
  // or no file gives the default stamp.
  return {true, static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec,
          static_cast<long long>(status.st_size)};
}

// The file's read-only mark is its owner write bit (as the Windows attribute is), so that it holds for every
// user, the administrator included; a file this process may not write counts too.
void KORDocument::ComputeReadOnly() {
  struct stat status {};
  // Without a file there is nothing to protect, so an earlier read-only mark is dropped.
  if (_path.empty() || ::stat(_path.c_str(), &status) != 0) {
    _readOnly = false;
    return;
  }
  _readOnly = !(status.st_mode & S_IWUSR) || ::access(_path.c_str(), W_OK) != 0;
}

void KORDocument::SetPhysicalPath(std::string path) { SetNormalPhysicalPath(KORDocPath::Normalize(path)); }

// The path must already be in normal form, as it is compared and stored as it stands.
void KORDocument::SetNormalPhysicalPath(std::string normal) {
  if (normal == _path) return;
  const std::string oldStorage = GetStorageName();
  std::string old = std::exchange(_path, normal);
  // The session's look-ups are brought up to date before the notification, so that callbacks
  // already find the document under its new path.
  if (KORSession* session = KORSession::GetPtrSession()) {
    session->IdentityChanged(*this, _environment, oldStorage);
    session->PathChanged(shared_from_this(), old);
  }
  if (InSession())
    KORSendNotification<KORNameModificationNotification>(GetObject(), [&](KORNameModificationNotification& n) {
      n.SetDocument(shared_from_this());
      n.SetNames(old.empty() ? GetDisplayName() : old, _path);
    });
}

void KORDocument::ForgetFile() {
  const std::string oldStorage = GetStorageName();
  // Both are cleared because either could serve as the storage name. The display name then falls
  // back on the default name or the type.
  _path.clear();
  _storageName.clear();
  if (KORSession* session = KORSession::GetPtrSession()) session->IdentityChanged(*this, _environment, oldStorage);
  _saved = false;
  _readOnly = false;
}

// Only loaded documents, each once: instances first, then drawing views, then the other links. The
// last are kept as paths alone, so they need a session to be found.
std::vector<KORDocumentRef> KORDocument::IsPointingAt() const {
  OrderedDocuments pointed;
  if (_product)
    for (const auto& instance : _product->GetInstancesWithComponents()) pointed.Add(instance->GetReferenceDocument());
  if (_drawing)
    for (const auto& sheet : _drawing->GetSheets())
      for (const auto& view : sheet->GetViews()) pointed.Add(view->GetViewedDocument());
  if (KORSession* session = KORSession::GetPtrSession())
    for (const auto& link : _otherLinks) pointed.Add(session->FindDocumentByPath(link.path));
  // The list is a member of a local, which a plain return would copy; the move avoids that.
  return std::move(pointed.list);
}

// Unlike IsPointingAt, this includes links whose document is not loaded.
std::vector<std::string> KORDocument::GetPointedPaths() const {
  std::vector<std::string> paths;
  std::unordered_set<std::string> seen;
  auto add = [&](const std::string& path) {
    if (!path.empty() && seen.insert(path).second) paths.push_back(path);
  };
  if (_product)
    for (const auto& instance : _product->GetInstancesWithComponents()) {
      auto reference = instance->GetReferenceDocument();
      // A loaded document answers with its current path, which may differ from the one written in
      // the link. If it has no file yet, its empty path is skipped.
      add(reference ? reference->GetPhysicalPath() : instance->GetReferencePath());
    }
  if (_drawing)
    for (const auto& sheet : _drawing->GetSheets())
      for (const auto& view : sheet->GetViews()) {
        auto viewed = view->GetViewedDocument();
        add(viewed ? viewed->GetPhysicalPath() : view->GetViewedPath());
      }
  for (const auto& link : _otherLinks) add(link.path);
  return paths;
}

// Nothing stores the backward links, so each wave asks the session's documents what they point at.
// With a bolt used in A and A used in B, mode 1 gives A for the bolt, while mode 2 gives A and
// then B.
std::vector<KORDocumentRef> KORDocument::IsPointedBy(int mode) const {
  std::vector<KORDocumentRef> pointing;
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return pointing;
  std::vector<const KORDocument*> wave{this};
  // Starting with this document keeps it out of its own result; along with the documents found, it
  // also ends the walk when links form a circle.
  std::set<const KORDocument*> seen{this};
  while (!wave.empty()) {
    std::vector<const KORDocument*> next;
    for (const auto& document : session->GetDocuments()) {
      if (seen.count(document.get())) continue;
      const auto targets = document->IsPointingAt();
      const bool points = std::any_of(targets.begin(), targets.end(), [&](const KORDocumentRef& target) {
        return std::find(wave.begin(), wave.end(), target.get()) != wave.end();
      });
      if (points) {
        pointing.push_back(document);
        seen.insert(document.get());
        next.push_back(document.get());
      }
    }
    // Below 2, only direct pointers are wanted.
    if (mode < 2) break;
    wave = std::move(next);
  }
  return pointing;
}

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Sets `key` in the ordered entries through their index, adding it at the end when new; true on a change.
bool PutEntry(Entries& entries, KORNameIndex& index, const std::string& key, std::string value) {
  // The index holds positions and reads the keys back from the entries. A new key is indexed at
  // the current size, so the append must follow before anything else changes the entries.
  auto [at, added] = index.Insert(key, entries.size(), [&](std::size_t i) -> const std::string& { return entries[i].first; });
  if (added) {
    entries.emplace_back(key, std::move(value));
    return true;
  }
  std::string& held = entries[at].second;
  // Writing the value already held is no change, so callers do not mark the document modified for
  // it.
  if (held == value) return false;
  held = std::move(value);
  return true;
}

const std::string* FindEntry(const Entries& entries, const KORNameIndex& index, const std::string& key) {
  const std::size_t at = index.Find(key, [&](std::size_t i) -> const std::string& { return entries[i].first; });
  return at == KORNameIndex::npos ? nullptr : &entries[at].second;
}

}  // namespace

HRESULT KORDocument::SetProperty(const std::string& set, const std::string& key, std::string value) {
  // All three texts are checked before the maps are touched, so a refused call leaves no empty set
  // behind.
  if (!KORDocCanHold(set) || !KORDocCanHold(key) || !KORDocCanHold(value)) return E_INVALIDARG;
  if (PutEntry(_sets[set], _setIndex[set], key, std::move(value))) MarkModified();
  return S_OK;
}

// Writes without MarkModified, so that the stamps of a save do not make the document modified
// again.
void KORDocument::RecordSaveProperties(const PropertySetMap& stamps) {
  for (const auto& [set, entries] : stamps)
    for (const auto& [key, value] : entries) PutEntry(_sets[set], _setIndex[set], key, value);
}

// Values in `from` win, and keys already present keep their place: A=1, B=2 merged with B=3, C=4
// gives A=1, B=3, C=4.
void KORDocument::MergePropertySets(PropertySetMap& into, const PropertySetMap& from) {
  for (const auto& [set, entries] : from)
    for (const auto& [key, value] : entries) {
      auto& own = into[set];
      auto it = std::find_if(own.begin(), own.end(), [&](const auto& e) { return e.first == key; });
      if (it == own.end())
        own.emplace_back(key, value);
      else
        it->second = value;
    }
}

HRESULT KORDocument::GetProperty(const std::string& set, const std::string& key, std::string& value) const {
  auto it = _sets.find(set);
  if (it == _sets.end()) return E_FAIL;
  // at() throws for a missing set, so a set and its index must always be created together, as both
  // writers do. On failure `value` is left as it was.
  const std::string* found = FindEntry(it->second, _setIndex.at(set), key);
  if (!found) return E_FAIL;
  value = *found;
  return S_OK;
}

HRESULT KORDocument::SetDocProperty(const std::string& name, std::string value) {
  if (!KORDocCanHold(name) || !KORDocCanHold(value)) return E_INVALIDARG;
  if (PutEntry(_docProperties, _docPropertyIndex, name, std::move(value))) MarkModified();
  return S_OK;
}

// Makes room in the entries and in their index alike before many properties are added.
void KORDocument::ReserveDocProperties(std::size_t count) {
  _docProperties.reserve(count);
  _docPropertyIndex.Reserve(count);
}

HRESULT KORDocument::GetDocProperty(const std::string& name, std::string& value) const {
  const std::string* found = FindEntry(_docProperties, _docPropertyIndex, name);
  if (!found) return E_FAIL;
  value = *found;
  return S_OK;
}

HRESULT KORDocument::RemoveDocProperty(const std::string& name) {
  auto nameAt = [this](std::size_t i) -> const std::string& { return _docProperties[i].first; };
  const std::size_t at = _docPropertyIndex.Find(name, nameAt);
  if (at == KORNameIndex::npos) return E_FAIL;
  _docProperties.erase(_docProperties.begin() + static_cast<std::ptrdiff_t>(at));
  // The erase moves later entries down by one: removing entry 1 of 4 puts entries 2 and 3 at 1 and
  // 2, so the positions in the index no longer hold.
  _docPropertyIndex.Rebuild(_docProperties.size(), nameAt);
  MarkModified();
  return S_OK;
}

// The link keeps the document's path and not a reference, so a document without a file cannot be
// linked. The same path with another link type is a separate link; an exact repeat gives S_FALSE
// and no modification.
HRESULT KORDocument::AddOtherLink(const KORDocumentRef& document, const std::string& linkType) {
  if (!document || document.get() == this || document->GetPhysicalPath().empty()) return E_INVALIDARG;
  for (const auto& link : _otherLinks)
    if (link.path == document->GetPhysicalPath() && link.linkType == linkType) return S_FALSE;
  _otherLinks.push_back({document->GetPhysicalPath(), linkType});
  MarkModified();
  return S_OK;
}

// Takes a path without needing its document, skips repeats and empty paths, and does not mark the
// document modified.
void KORDocument::AddOtherLinkPath(const std::string& path, const std::string& linkType) {
  for (const auto& link : _otherLinks)
    if (link.path == path && link.linkType == linkType) return;
  if (!path.empty()) _otherLinks.push_back({path, linkType});
}

HRESULT KORDocument::Unlock() {
  if (_locks == 0) return E_FAIL;  // an unlock without its lock is the caller's fault, not a negative count
  --_locks;
  return S_OK;
}

// A provider may be added under several interface names, but once under each, so a single
// RemoveProvider takes it off that name.
HRESULT KORDocument::AddProvider(const std::string& interfaceName, const KORBaseUnknown_var& provider) {
  if (!provider || interfaceName.empty()) return E_INVALIDARG;
  for (const auto& entry : _providers)
    if (entry.first == interfaceName && entry.second == provider) return S_FALSE;
  _providers.emplace_back(interfaceName, provider);
  return S_OK;
}

HRESULT KORDocument::RemoveProvider(const std::string& interfaceName, const KORBaseUnknown_var& provider) {
  auto it = std::find_if(_providers.begin(), _providers.end(),
                         [&](const auto& e) { return e.first == interfaceName && e.second == provider; });
  if (it == _providers.end()) return E_FAIL;
  _providers.erase(it);
  return S_OK;
}

// Returns a new list in the order of adding, so a caller may add or remove providers while going
// through it.
std::vector<KORBaseUnknown_var> KORDocument::GetProviders(const std::string& interfaceName) const {
  std::vector<KORBaseUnknown_var> found;
  for (const auto& entry : _providers)
    if (entry.first == interfaceName) found.push_back(entry.second);
  return found;
}

void KORDocument::SignalDBPropertyModification() {
  // Counted even outside the session, where no notification is sent.
  ++_dbPropertySignals;
  if (InSession())
    KORSendNotification<KORDBPropertyModificationNotification>(
        GetObject(), [this](KORDBPropertyModificationNotification& n) { n.SetDocument(shared_from_this()); });
}

void KORDocument::Redraw() {
  if (!InSession()) return;
  KORSession::GetPtrSession()->RecordRedraw(shared_from_this());
  KORSendNotification<KORRedrawNotification>(GetObject(),
                                             [this](KORRedrawNotification& n) { n.SetDocument(shared_from_this()); });
}

void KORDocument::ResolveLinks(const std::function<KORDocumentRef(const std::string&)>& lookup) {
  auto others = [&](const std::string& path) {
    KORDocumentRef document = lookup(path);
    // A path that leads back to this document counts as not found, so its content is not bound to
    // itself.
    return document.get() == this ? nullptr : document;
  };
  if (_product) _product->Resolve(others);
  if (_drawing) _drawing->Resolve(others);
}

void KORDocument::UnbindLinksTo(const KORDocument* document) {
  if (_product) _product->Unbind(document);
  if (_drawing) _drawing->Unbind(document);
}

// Lists one path per unresolved instance or view, so a path used twice comes twice. The other
// links are not looked at.
std::vector<std::string> KORDocument::GetUnresolvedPaths() const {
  std::vector<std::string> paths;
  if (_product)
    for (const auto& instance : _product->GetInstancesWithComponents())
      if (!instance->GetReferenceDocument() && !instance->GetReferencePath().empty())
        paths.push_back(instance->GetReferencePath());
  if (_drawing)
    for (const auto& sheet : _drawing->GetSheets())
      for (const auto& view : sheet->GetViews())
        if (!view->GetViewedDocument() && !view->GetViewedPath().empty()) paths.push_back(view->GetViewedPath());
  return paths;
}

void KORDocument::RelinkPath(const std::string& oldPath, const std::string& newPath) {
  RelinkPaths({{oldPath, newPath}});
}

void KORDocument::RelinkPaths(const std::map<std::string, std::string>& moves) {
  if (moves.empty()) return;
  if (_product) _product->RelinkPaths(moves);
  if (_drawing) _drawing->RelinkPaths(moves);
  // Each link is looked up once in the whole map, so a swap works: with a to b and b to a, the two
  // links trade paths. One RelinkPath after the other would leave both on the same path.
  for (auto& link : _otherLinks)
    if (auto moved = moves.find(link.path); moved != moves.end()) link.path = moved->second;
}

void KORDocument::RenewUUID() { _uuid = NewUUID(); }

std::shared_ptr<KORProduct> PrdGiveDocRootProduct(const KORDocumentRef& document) {
  if (!document || !document->GetRootProduct()) return nullptr;
  // The pointer shares ownership of the document while pointing at its product, so whoever holds
  // the product keeps the document alive.
  return std::shared_ptr<KORProduct>(document, document->GetRootProduct());
}

// Gives 3 when the document itself is modified, 2 when it is clean but a loaded document it points
// at, at any depth, is modified, and 0 otherwise or for null.
int KORGetDocumentDirtyStatus(const KORDocumentRef& document) {
  if (!document) return 0;
  if (document->IsModified()) return 3;
  std::set<const KORDocument*> seen{document.get()};
  std::vector<KORDocumentRef> wave = document->IsPointingAt();
  while (!wave.empty()) {
    std::vector<KORDocumentRef> next;
    for (const auto& pointed : wave) {
      // Skips documents already visited, so shared parts are examined once and circular links end.
      if (!seen.insert(pointed.get()).second) continue;
      if (pointed->IsModified()) return 2;
      for (const auto& further : pointed->IsPointingAt()) next.push_back(further);
    }
    wave = std::move(next);
  }
  return 0;
}

void KORLockDocument(const KORDocumentRef& document) {
  if (document) document->Lock();
}

// Null gives E_POINTER here, whereas locking null is silently ignored; E_FAIL means that no lock
// was held.
HRESULT KORUnLockDocument(const KORDocumentRef& document) { return document ? document->Unlock() : E_POINTER; }
