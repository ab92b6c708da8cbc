// The "Holvane" document environment: storage names of PDM objects mapped to their local files, registered
// with the host's environment manager while the library is loaded, with its document locator.
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"

#include <KORDocEnvironment.h>
#include <KORDocumentTypes.h>
#include <KORMsgCatalog.h>
#include <KORPath.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Ties storage names, local files and object ids together in three in-memory tables and answers
// the host's identifier and path lookups from them. RegisterStorageName fills the two name tables
// as mirror images, and RemovePath erases from both, so a lookup works in either direction. The id
// table stands apart: SetObjectIds can record ids for a path that has no storage name. The
// registrar puts one instance and its locator in place at load, and the locator and
// KORGetHolvaneDocEnv both reach that instance through the manager.
class KORHolvaneDocEnvironment : public KORDocEnvironment, public KORIHolvaneDocEnv {
 public:
  KORHolvaneDocEnvironment() : KORDocEnvironment(KORHolvaneEnvironmentName) {}

  // KORDocEnvironment: a path is named by its known storage name, or by itself.
  KORIDocId CreateIdentifier(const std::string& path, const std::string& type) const override {
    // The base works out the type from the path; for a known path only the identifier text is
    // replaced by the storage name, and the type is kept.
    KORIDocId byPath = KORDocEnvironment::CreateIdentifier(path, type);
    if (byPath.IsEmpty()) return byPath;
    auto known = _storageNameOfPath.find(path);
    return known == _storageNameOfPath.end() ? byPath : KORIDocId(GetName(), byPath.GetType(), known->second);
  }
  std::string GetPathOf(const KORIDocId& id) const override {
    if (id.GetEnvironment() != GetName()) return {};
    if (auto known = _pathOfStorageName.find(id.GetIdentifier()); known != _pathOfStorageName.end())
      return known->second;
    // A well-formed storage name that is not registered has no file, hence the empty answer. Other
    // text is taken to be a path and comes back unchanged, mirroring CreateIdentifier for unknown
    // paths.
    return IsAHolvaneIdentifier(KORUnicodeString::FromUTF8(id.GetIdentifier())) ? std::string() : id.GetIdentifier();
  }

  // KORIHolvaneDocEnv.
  const char* GetEnvironmentName() const override { return KORHolvaneEnvironmentName; }
  HRESULT RegisterStorageName(const KORUnicodeString& storageName, const KORUnicodeString& path) override {
    if (!IsAHolvaneIdentifier(storageName) || path.IsEmpty()) return E_INVALIDARG;
    const std::string name = storageName.ToUTF8();
    const std::string file = path.ToUTF8();
    // One file per object and one object per file: drop what either pointed at before.
    if (auto old = _pathOfStorageName.find(name); old != _pathOfStorageName.end()) _storageNameOfPath.erase(old->second);
    // With A at f1 and B at f2, registering A at f2 first drops f1's link to A, then B's link to
    // f2, which leaves A and f2 pointing at each other and B unknown.
    if (auto old = _storageNameOfPath.find(file); old != _storageNameOfPath.end()) _pathOfStorageName.erase(old->second);
    _pathOfStorageName[name] = file;
    _storageNameOfPath[file] = name;
    // The parse cannot fail here, because the check at the top ran the same parser; both ids are
    // therefore positive.
    int16_t classId = 0;
    int32_t objectId = 0;
    KORHolvaneDocId::ParseStorageName(storageName, classId, objectId);
    _objectOfPath[file] = {classId, objectId};
    return S_OK;
  }
  HRESULT GetPathOfStorageName(const KORUnicodeString& storageName, KORUnicodeString& path) const override {
    auto known = _pathOfStorageName.find(storageName.ToUTF8());
    path = known == _pathOfStorageName.end() ? KORUnicodeString() : KORUnicodeString::FromUTF8(known->second);
    return known == _pathOfStorageName.end() ? E_FAIL : S_OK;
  }
  HRESULT GetStorageNameOfPath(const KORUnicodeString& path, KORUnicodeString& storageName) const override {
    auto known = _storageNameOfPath.find(path.ToUTF8());
    storageName = known == _storageNameOfPath.end() ? KORUnicodeString() : KORUnicodeString::FromUTF8(known->second);
    return known == _storageNameOfPath.end() ? E_FAIL : S_OK;
  }
  // Replaces ids already held for the path and leaves the name tables alone. The ids are stored as
  // given, without the range check that a storage name passes.
  HRESULT SetObjectIds(const KORUnicodeString& path, int16_t classId, int32_t objectId) override {
    if (path.IsEmpty()) return E_INVALIDARG;
    _objectOfPath[path.ToUTF8()] = {classId, objectId};
    return S_OK;
  }
  HRESULT GetObjectIds(const KORUnicodeString& path, int16_t& classId, int32_t& objectId) const override {
    auto known = _objectOfPath.find(path.ToUTF8());
    if (known == _objectOfPath.end()) {
      // -1 marks an unknown object, as real ids in storage names start at 1.
      classId = -1;
      objectId = -1;
      return E_FAIL;
    }
    classId = known->second.first;
    objectId = known->second.second;
    return S_OK;
  }
  HRESULT RemovePath(const KORUnicodeString& path) override {
    const std::string file = path.ToUTF8();
    bool any = _objectOfPath.erase(file) > 0;
    if (auto known = _storageNameOfPath.find(file); known != _storageNameOfPath.end()) {
      // The reverse entry goes first, because its key is read from the entry that the next line
      // destroys.
      _pathOfStorageName.erase(known->second);
      _storageNameOfPath.erase(known);
      any = true;
    }
    return any ? S_OK : E_FAIL;
  }
  // Counts registered storage names; paths that have ids alone are not included.
  int GetCount() const override { return static_cast<int>(_pathOfStorageName.size()); }

  // The locator's search: a file of the PDM objects known here with the same name as the one looked for.
  std::string FindFileNamed(const std::string& path) const {
    const KORUnicodeString wanted = KORUnicodeString::FromUTF8(path);
    // The map is sorted by path, so when several folders hold a file of that name, the path that
    // sorts first wins. Paths with ids but no storage name are not searched.
    for (const auto& [file, storageName] : _storageNameOfPath)
      if (KORIsSameFileName(KORUnicodeString::FromUTF8(file), wanted)) return file;
    return {};
  }
  // Forgets each known file of that name, whatever its folder. The argument is a bare file name,
  // compared with the last part of each path ignoring case.
  HRESULT CleanFile(const KORUnicodeString& fileName, int) override {
    if (fileName.IsEmpty()) return E_INVALIDARG;
    std::vector<KORUnicodeString> paths;
    auto collect = [&](const std::string& file) {
      KORUnicodeString folder, name;
      const KORUnicodeString path = KORUnicodeString::FromUTF8(file);
      if (KORSplitPath(path, folder, name) == 0 && name.EqualsIgnoringCase(fileName)) paths.push_back(path);
    };
    for (const auto& entry : _objectOfPath) collect(entry.first);
    for (const auto& entry : _storageNameOfPath)
      if (!_objectOfPath.count(entry.first)) collect(entry.first);
    // Removal waits until both loops are over, since RemovePath erases from the very maps they
    // walk.
    for (const KORUnicodeString& path : paths) RemovePath(path);
    return paths.empty() ? E_FAIL : S_OK;
  }
  HRESULT ClearTables() override {
    _pathOfStorageName.clear();
    _storageNameOfPath.clear();
    _objectOfPath.clear();
    return S_OK;
  }

 private:
  std::map<std::string, std::string> _pathOfStorageName;
  std::map<std::string, std::string> _storageNameOfPath;
  std::map<std::string, std::pair<int16_t, int32_t>> _objectOfPath;
};

struct KORHolvaneEnvironmentRegistrar {
  KORHolvaneEnvironmentRegistrar() : locatorName(KORHolvaneDocLocatorName()) {
    KORDocEnvManager::Register(std::make_shared<KORHolvaneDocEnvironment>());
    // Second in the resolution order, behind the absolute path, as an installation of the integration sets it.
    KORDocLocatorManager::Get().RegisterLocator(locatorName, 2, [](const std::string& path, const std::string&) {
      // The environment is looked up at each call instead of being captured, so a search made
      // after it was unregistered finds nothing and returns an empty path.
      auto* environment =
          dynamic_cast<KORHolvaneDocEnvironment*>(KORDocEnvManager::GetEnvironment(KORHolvaneEnvironmentName).get());
      return environment ? environment->FindFileNamed(path) : std::string();
    });
  }
  // Both registrations are undone when the library unloads, because the locator's function and the
  // environment's methods are code of this library. The locator goes first, as it depends on the
  // environment.
  ~KORHolvaneEnvironmentRegistrar() {
    KORDocLocatorManager::Get().UnregisterLocator(locatorName);
    KORDocEnvManager::Unregister(KORHolvaneEnvironmentName);
  }
  // Kept from construction so that the locator is unregistered under exactly the name it was
  // registered with, without asking the catalogue again.
  const std::string locatorName;
};
const KORHolvaneEnvironmentRegistrar registrar;

}  // namespace

std::string KORHolvaneDocLocatorName() {
  return KORMsgCatalog::BuildMessage("KORHolvaneDocLoc", "LocatorName", KORUnicodeString::FromUTF8("Vantorel")).ToUTF8();
}

// Null when the environment is not registered. The caller does not own the pointer, which relies
// on the manager keeping the environment.
KORIHolvaneDocEnv* KORGetHolvaneDocEnv() {
  return dynamic_cast<KORHolvaneDocEnvironment*>(KORDocEnvManager::GetEnvironment(KORHolvaneEnvironmentName).get());
}
