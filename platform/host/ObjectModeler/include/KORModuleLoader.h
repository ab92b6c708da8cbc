// KORModuleLoader: how the host loads and unloads the shared libraries of its modules at run time.
#pragma once

#include "WinHResult.h"

#include <string>
#include <string_view>
#include <vector>

class KORModuleLoader {
 public:
  struct Module {
    std::string name;  // "KORVtiDLL" for ".../libKORVtiDLL.so"
    std::string path;
    void* handle;
  };

  KORModuleLoader() = default;
  // Unloads what is still loaded, last loaded first.
  ~KORModuleLoader();
  KORModuleLoader(const KORModuleLoader&) = delete;
  KORModuleLoader& operator=(const KORModuleLoader&) = delete;

  // Loads a library by path, its symbols resolved now and visible to the libraries loaded after it.
  // S_OK when loaded, S_FALSE when it already was, E_FAIL with LastError() telling why otherwise.
  HRESULT Load(const std::string& path);
  // The library of that module name in a folder ("<dir>/lib<name>.so").
  HRESULT LoadFromFolder(const std::string& directory, std::string_view moduleName);
  // S_OK when unloaded; S_FALSE when no module of that name is loaded, or when the loader let it go but the
  // system keeps it because another loaded library needs it (LastError() says so); E_FAIL when refused.
  HRESULT Unload(std::string_view moduleName);
  void UnloadAll();

  bool IsLoaded(std::string_view moduleName) const;
  const std::vector<Module>& Modules() const { return _modules; }
  const std::string& LastError() const { return _lastError; }

  static std::string ModuleNameOf(std::string_view path);
  static std::string LibraryFileName(std::string_view moduleName);

 private:
  std::vector<Module> _modules;
  std::string _lastError;
};
