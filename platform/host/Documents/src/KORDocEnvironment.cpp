// The registry of document environments with the built-in "File" one, and the resolution locators.
#include "KORDocEnvironment.h"

#include "KORDocPath.h"
#include "KORDocumentTypes.h"

#include <algorithm>
#include <filesystem>

namespace {
// Names documents through environments and finds the files of links whose written path may no
// longer hold. Environments live in one process-wide list that starts with "File" and turn a path
// and type into an identifier and back. The locator manager keeps an ordered list of locator names
// with a parallel list of active flags; Locate tries the active ones in turn and returns the first
// existing file in normal form. Libraries may add their own locators, which a reset puts back
// among the built-in ones.
std::vector<std::shared_ptr<KORDocEnvironment>>& Environments() {
  static std::vector<std::shared_ptr<KORDocEnvironment>> environments{std::make_shared<KORDocEnvironment>("File")};
  return environments;
}
// The error code overload makes a path that cannot be examined answer false instead of throwing; a
// folder is not a match either.
bool Exists(const std::string& path) {
  std::error_code code;
  return std::filesystem::is_regular_file(path, code);
}
}  // namespace

std::vector<std::string> KORDocEnvironment::GetKinds() const {
  std::vector<std::string> kinds;
  for (const auto& info : KORDocumentTypes::All())
    if (info.persistent) kinds.push_back(info.type);
  return kinds;
}

KORIDocId KORDocEnvironment::CreateIdentifier(const std::string& path, const std::string& type) const {
  // Without a type the path decides it. The identifier takes the registry's own spelling of the
  // type, and is empty for an unknown type or an empty path.
  const auto info = type.empty() ? KORDocumentTypes::FindByPath(path) : KORDocumentTypes::FindByType(type);
  if (!info || path.empty()) return {};
  return KORIDocId(_name, info->type, KORDocPath::Normalize(path));
}

std::string KORDocEnvironment::GetPathOf(const KORIDocId& id) const {
  return id.GetEnvironment() == _name ? id.GetIdentifier() : std::string();
}

std::shared_ptr<KORDocEnvironment> KORDocEnvManager::GetEnvironment(const std::string& name) {
  for (const auto& environment : Environments())
    if (environment->GetName() == name) return environment;
  return nullptr;
}

HRESULT KORDocEnvManager::Register(std::shared_ptr<KORDocEnvironment> environment) {
  // Names stay unique, so a look-up has one answer at most; "File" is taken from the start and
  // cannot be replaced this way.
  if (!environment || environment->GetName().empty() || GetEnvironment(environment->GetName())) return E_INVALIDARG;
  Environments().push_back(std::move(environment));
  return S_OK;
}

HRESULT KORDocEnvManager::Unregister(const std::string& name) {
  if (name == "File") return E_ACCESSDENIED;  // documents fall back on it
  auto& all = Environments();
  auto it = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e->GetName() == name; });
  if (it == all.end()) return E_FAIL;
  all.erase(it);
  return S_OK;
}

std::vector<std::string> KORDocEnvManager::GetEnvironmentNames() {
  std::vector<std::string> names;
  for (const auto& environment : Environments()) names.push_back(environment->GetName());
  return names;
}

KORDocLocatorManager& KORDocLocatorManager::Get() {
  static KORDocLocatorManager manager;
  return manager;
}

// Puts back the built-in order with every locator active, and forgets the search folders.
void KORDocLocatorManager::ResetDefault() {
  _names = {"AbsolutePath", "PointingDocumentFolder", "SearchFolders"};
  _active = {1, 1, 1};
  _searchFolders.clear();
  // The libraries' locators stay while their library is loaded, at the place they asked for.
  for (const Registered& locator : _registered) InsertRegistered(locator);
}

void KORDocLocatorManager::InsertRegistered(const Registered& locator) {
  // Positions count from 1 and are clamped to the list. With three names, position 0 gives index
  // 0, position 2 gives index 1, and position 9 gives index 3, which is the end.
  const auto at = static_cast<std::size_t>(std::clamp(locator.position, 1, static_cast<int>(_names.size()) + 1) - 1);
  _names.insert(_names.begin() + static_cast<std::ptrdiff_t>(at), locator.name);
  // Both lists get their entry at the same index, since Locate reads the flag of name i from
  // _active[i].
  _active.insert(_active.begin() + static_cast<std::ptrdiff_t>(at), 1);
}

HRESULT KORDocLocatorManager::RegisterLocator(const std::string& name, int position, LocateFunction locate) {
  if (name.empty() || !locate || std::find(_names.begin(), _names.end(), name) != _names.end()) return E_INVALIDARG;
  _registered.push_back({name, position, std::move(locate)});
  InsertRegistered(_registered.back());
  return S_OK;
}

HRESULT KORDocLocatorManager::UnregisterLocator(const std::string& name) {
  auto registered = std::find_if(_registered.begin(), _registered.end(), [&](const auto& r) { return r.name == name; });
  // Built-in locators are not in _registered, so they cannot be removed; SetLocatorActive can
  // still switch them off.
  if (registered == _registered.end()) return E_FAIL;
  _registered.erase(registered);
  if (auto it = std::find(_names.begin(), _names.end(), name); it != _names.end()) {
    // The flag goes first: its index is computed from `it`, which is no longer valid once the name
    // is erased.
    _active.erase(_active.begin() + (it - _names.begin()));
    _names.erase(it);
  }
  return S_OK;
}

void KORDocLocatorManager::GetResolutionLocators(std::vector<std::string>& names, std::vector<int>& active) const {
  names = _names;
  active = _active;
}

HRESULT KORDocLocatorManager::SetLocatorActive(const std::string& name, int active) {
  auto it = std::find(_names.begin(), _names.end(), name);
  if (it == _names.end()) return E_FAIL;
  _active[static_cast<std::size_t>(it - _names.begin())] = active ? 1 : 0;
  return S_OK;
}

// The order of the names is the priority. An absolute path that exists wins over the same file
// name in the pointing document's folder while the default order holds; an empty result means that
// no active locator found a file.
std::string KORDocLocatorManager::Locate(const std::string& path, const std::string& pointingPath) const {
  const std::string fileName = KORDocPath::FileName(path);
  for (std::size_t i = 0; i < _names.size(); ++i) {
    if (!_active[i]) continue;
    if (_names[i] == "AbsolutePath") {
      if (Exists(path)) return KORDocPath::Normalize(path);
    } else if (_names[i] == "PointingDocumentFolder") {
      const auto candidate = (std::filesystem::path(pointingPath).parent_path() / fileName).string();
      // Without a pointing path the candidate would be a bare file name, looked up in the
      // process's working folder, so it is refused.
      if (!pointingPath.empty() && Exists(candidate)) return KORDocPath::Normalize(candidate);
    } else if (_names[i] == "SearchFolders") {
      for (const auto& folder : _searchFolders) {
        const auto candidate = (std::filesystem::path(folder) / fileName).string();
        if (Exists(candidate)) return KORDocPath::Normalize(candidate);
      }
    } else {
      for (const Registered& locator : _registered)
        if (locator.name == _names[i])
          if (std::string found = locator.locate(path, pointingPath); !found.empty() && Exists(found))
            return KORDocPath::Normalize(found);
    }
  }
  return {};
}
