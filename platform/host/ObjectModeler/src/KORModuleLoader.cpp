// KORModuleLoader: dlopen/dlclose of module libraries, last loaded unloaded first.
#include "KORModuleLoader.h"

#include <algorithm>
#include <dlfcn.h>

// Loads shared libraries with dlopen and records each under a module name derived from its path.
// Load appends to the list and UnloadAll takes from its end, so the last loaded goes first, also
// at destruction. Failures come back as a status, with the text in _lastError.
KORModuleLoader::~KORModuleLoader() { UnloadAll(); }

std::string KORModuleLoader::ModuleNameOf(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.starts_with("lib")) name.remove_prefix(3);
  // Cuts at the first ".so", so a version suffix goes too: "/opt/libFoo.so.2" gives "Foo".
  if (std::size_t dot = name.find(".so"); dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

std::string KORModuleLoader::LibraryFileName(std::string_view moduleName) {
  return "lib" + std::string(moduleName) + ".so";
}

bool KORModuleLoader::IsLoaded(std::string_view moduleName) const {
  return std::any_of(_modules.begin(), _modules.end(), [&](const Module& m) { return m.name == moduleName; });
}

HRESULT KORModuleLoader::Load(const std::string& path) {
  _lastError.clear();
  std::string name = ModuleNameOf(path);
  if (path.empty() || name.empty()) {
    _lastError = "no library path given";
    return E_FAIL;
  }
  // Only the name counts: a library of the same name in another folder is not loaded either.
  if (IsLoaded(name)) return S_FALSE;
  // Clears any older error, so that the text read after a failure belongs to this dlopen.
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
  if (!handle) {
    const char* why = dlerror();
    _lastError = "cannot load " + path + ": " + (why ? why : "unknown error");
    return E_FAIL;
  }
  _modules.push_back({std::move(name), path, handle});
  return S_OK;
}

HRESULT KORModuleLoader::LoadFromFolder(const std::string& directory, std::string_view moduleName) {
  std::string folder = directory.empty() ? std::string(".") : directory;
  if (folder.back() != '/') folder += '/';
  return Load(folder + LibraryFileName(moduleName));
}

HRESULT KORModuleLoader::Unload(std::string_view moduleName) {
  _lastError.clear();
  auto found = std::find_if(_modules.begin(), _modules.end(), [&](const Module& m) { return m.name == moduleName; });
  if (found == _modules.end()) return S_FALSE;
  // The handle and path are copied out because erasing the entry invalidates the iterator.
  void* handle = found->handle;
  std::string path = found->path;
  _modules.erase(found);
  dlerror();
  if (dlclose(handle) != 0) {
    const char* why = dlerror();
    _lastError = "cannot unload " + path + ": " + (why ? why : "unknown error");
    return E_FAIL;
  }
  // The system keeps a library mapped while another loaded library needs it; say so rather than let a
  // later load believe it starts afresh.
  if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    // A successful probe adds a reference of its own, which must be given back or the library
    // could never be unmapped.
    dlclose(still);
    _lastError = path + " stays loaded: another loaded library still needs it";
    return S_FALSE;
  }
  return S_OK;
}

void KORModuleLoader::UnloadAll() {
  while (!_modules.empty()) {
    std::string last = _modules.back().name;
    // Unload drops the entry even when dlclose fails, so each pass shortens the list and the loop
    // ends.
    Unload(last);
  }
}
