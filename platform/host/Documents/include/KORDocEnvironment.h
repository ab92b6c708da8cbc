// Document environments ("File", and those other libraries register such as "Holvane"), the identifiers
// they give documents, and the locator manager that finds a pointed document whose file has moved.
#pragma once

#include "KORDocId.h"

#include <WinHResult.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class KORDocEnvironment {
 public:
  explicit KORDocEnvironment(std::string name) : _name(std::move(name)) {}
  virtual ~KORDocEnvironment() = default;

  const std::string& GetName() const { return _name; }
  // The document types (kinds) this environment stores.
  virtual std::vector<std::string> GetKinds() const;
  // The identifier of a document of that path; the type comes from the extension, or is given.
  // An unknown type gives an empty identifier.
  virtual KORIDocId CreateIdentifier(const std::string& path, const std::string& type = {}) const;
  // The file that holds the document of an identifier of this environment; "" when it has none. The
  // "File" environment's identifiers are paths.
  virtual std::string GetPathOf(const KORIDocId& id) const;

 private:
  std::string _name;
};

class KORDocEnvManager {
 public:
  // Null when no environment of that name exists; "File" always does.
  static std::shared_ptr<KORDocEnvironment> GetEnvironment(const std::string& name);
  // E_INVALIDARG for a null environment or a name in use.
  static HRESULT Register(std::shared_ptr<KORDocEnvironment> environment);
  static HRESULT Unregister(const std::string& name);
  static std::vector<std::string> GetEnvironmentNames();
};

// Locators tried in order when a pointed document is not where its pointing document says.
class KORDocLocatorManager {
 public:
  static KORDocLocatorManager& Get();
  // The resolution locators by name, with a parallel list of on (1) / off (0) flags.
  void GetResolutionLocators(std::vector<std::string>& names, std::vector<int>& active) const;
  HRESULT SetLocatorActive(const std::string& name, int active);
  // A locator of an environment library, kept at `position` (1-based, clamped to the list) through resets:
  // `locate` answers the path where it finds the file, or "". E_INVALIDARG for no name, no function or a
  // name in use.
  using LocateFunction = std::function<std::string(const std::string& path, const std::string& pointingPath)>;
  HRESULT RegisterLocator(const std::string& name, int position, LocateFunction locate);
  HRESULT UnregisterLocator(const std::string& name);
  // Folders the "SearchFolders" locator looks in, in order.
  void SetSearchFolders(std::vector<std::string> folders) { _searchFolders = std::move(folders); }
  // The path where the file was found, or "" when no active locator finds it.
  std::string Locate(const std::string& path, const std::string& pointingPath) const;
  void ResetDefault();

 private:
  KORDocLocatorManager() { ResetDefault(); }
  struct Registered {
    std::string name;
    int position;
    LocateFunction locate;
  };
  void InsertRegistered(const Registered& locator);
  std::vector<std::string> _names;
  std::vector<int> _active;
  std::vector<std::string> _searchFolders;
  std::vector<Registered> _registered;
};
