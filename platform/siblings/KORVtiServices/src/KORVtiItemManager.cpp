// One item per file path (or storage name) for files not in session, kept until DeleteAll (disconnection).
#include "KORVtiItemManager.h"

#include "KORVtiDocServices.h"
#include "KOREDBItemIntAdapter.h"

#include <KORObjectAllocator.h>

namespace {

// Keeps three process-wide maps of items: file descriptors, unreachables and document descriptors.
// The Make methods return the item already held under a key or create and store one; the Get
// methods only look up and fail when nothing is held. The first two maps are keyed by file path
// and the third by storage name, so the same text can be a key in several of them. Entries stay,
// and keep their items referenced, until DeleteItem, Delete or DeleteAll removes them.
template <class Item>
KORIDBItemInt_var FindOrMake(std::map<std::string, KORIDBItemInt_var>& store, const std::string& path) {
  // An empty path gets a null item and leaves no entry behind.
  if (path.empty()) return nullptr;
  if (auto found = store.find(path); found != store.end()) return found->second;
  KORIDBItemInt_var made;
  made.Attach(new Item(path));
  store.emplace(path, made);
  return made;
}

// The exact key is tried first. Only with flag 1 does a miss lead to a walk through the whole map
// with KORVtiAreSamePaths, so two spellings of one path can meet; the first match in key order
// wins. With another flag, a different spelling is a failure.
HRESULT Find(const std::map<std::string, KORIDBItemInt_var>& store, const std::string& path, int flag,
             KORIDBItemInt_var& item) {
  item = nullptr;
  if (auto found = store.find(path); found != store.end()) {
    item = found->second;
  } else if (flag == 1) {
    for (const auto& [known, held] : store) {
      if (KORVtiAreSamePaths(known, path)) {
        item = held;
        break;
      }
    }
  }
  return item ? S_OK : E_FAIL;
}

}  // namespace

// The map is built at the first call, so code running during library loading can use it whatever
// the initialisation order.
std::map<std::string, KORIDBItemInt_var>& KORVtiItemManager::FileDescriptors() {
  static std::map<std::string, KORIDBItemInt_var> store;
  return store;
}

std::map<std::string, KORIDBItemInt_var>& KORVtiItemManager::Unreachables() {
  static std::map<std::string, KORIDBItemInt_var> store;
  return store;
}

std::map<std::string, KORIDBItemInt_var>& KORVtiItemManager::DocDescriptors() {
  static std::map<std::string, KORIDBItemInt_var> store;
  return store;
}

// The key is the storage name while the item is built from the path. When the name is already
// known, the held item is returned and the path given now is not looked at.
KORIDBItemInt_var KORVtiItemManager::MakeDocDescriptor(const std::string& storageName, const std::string& path) {
  if (storageName.empty() || path.empty()) return nullptr;
  if (auto found = DocDescriptors().find(storageName); found != DocDescriptors().end()) return found->second;
  KORIDBItemInt_var made;
  made.Attach(new KOREDBItemInt_FileDescriptor(path));
  DocDescriptors().emplace(storageName, made);
  return made;
}

HRESULT KORVtiItemManager::GetDocDescriptor(const KORUnicodeString& storageName, KORIDBItemInt_var& item, int flag) {
  return Find(DocDescriptors(), storageName.ToUTF8(), flag, item);
}

// Compares items, not keys, so an item is removed from all three maps and from under each name
// that holds it. The caller's own reference is not touched.
HRESULT KORVtiItemManager::DeleteItem(const KORIDBItemInt_var& item) {
  if (!item) return E_FAIL;
  bool any = false;
  for (auto* store : {&FileDescriptors(), &Unreachables(), &DocDescriptors()}) {
    for (auto held = store->begin(); held != store->end();) {
      if (held->second == item) {
        // Erasing invalidates the iterator, so the walk goes on from the one erase returns.
        held = store->erase(held);
        any = true;
      } else {
        ++held;
      }
    }
  }
  return any ? S_OK : E_FAIL;
}

HRESULT KORVtiItemManager::GetFileDescriptor(const KORUnicodeString& path, KORIDBItemInt_var& item, int flag) {
  return Find(FileDescriptors(), path.ToUTF8(), flag, item);
}

KORIDBItemInt_var KORVtiItemManager::MakeFileDescriptor(const std::string& path) {
  return FindOrMake<KOREDBItemInt_FileDescriptor>(FileDescriptors(), path);
}

KORIDBItemInt_var KORVtiItemManager::MakeUnreachable(const std::string& path) {
  return FindOrMake<KOREDBItemInt_Unreachable>(Unreachables(), path);
}

HRESULT KORVtiItemManager::GetUnreachable(const KORUnicodeString& path, KORIDBItemInt_var& item) {
  return Find(Unreachables(), path.ToUTF8(), 0, item);
}

// Takes exact keys only, without the path comparison of Find. The three counts are added rather
// than joined with ||, so the erase runs on each map even when the first already had the key.
HRESULT KORVtiItemManager::Delete(const KORUnicodeString& path) {
  const std::string key = path.ToUTF8();
  const bool any = FileDescriptors().erase(key) + Unreachables().erase(key) + DocDescriptors().erase(key) > 0;
  return any ? S_OK : E_FAIL;
}

void KORVtiItemManager::DeleteAll() {
  FileDescriptors().clear();
  Unreachables().clear();
  DocDescriptors().clear();
}

// Counts entries, so an item held under two keys counts twice.
int KORVtiItemManager::Count() {
  return static_cast<int>(FileDescriptors().size() + Unreachables().size() + DocDescriptors().size());
}
