// One item per file path for files not in session; the store lives until DeleteAll (disconnection).
#include "KORVtiItemManager.h"

#include "KORVtiDocServices.h"
#include "KOREDBItemIntAdapter.h"

#include <KORObjectAllocator.h>

namespace {

template <class Item>
KORIDBItemInt_var FindOrMake(std::map<std::string, KORIDBItemInt_var>& store, const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto found = store.find(path); found != store.end()) return found->second;
  KORIDBItemInt_var made;
  made.Attach(new Item(path));
  store.emplace(path, made);
  return made;
}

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

std::map<std::string, KORIDBItemInt_var>& KORVtiItemManager::FileDescriptors() {
  static std::map<std::string, KORIDBItemInt_var> store;
  return store;
}

std::map<std::string, KORIDBItemInt_var>& KORVtiItemManager::Unreachables() {
  static std::map<std::string, KORIDBItemInt_var> store;
  return store;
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

HRESULT KORVtiItemManager::Delete(const KORUnicodeString& path) {
  const std::string key = path.ToUTF8();
  const bool any = FileDescriptors().erase(key) + Unreachables().erase(key) > 0;
  return any ? S_OK : E_FAIL;
}

void KORVtiItemManager::DeleteAll() {
  FileDescriptors().clear();
  Unreachables().clear();
}

int KORVtiItemManager::Count() { return static_cast<int>(FileDescriptors().size() + Unreachables().size()); }
