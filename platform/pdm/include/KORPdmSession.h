// A session of the PDM client: its database connection, the logged-in user, configuration and global data.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "KORPdmConfig.h"
#include "KORPdmDatabase.h"
#include "KORPdmFaults.h"
#include "KORPdmInstallation.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORPdmQuery.h"

class KORPdmSession {
 public:
  // Asked for a login and password when none are given; answers false when the user cancels.
  using LoginPrompt = std::function<bool(std::string& login, std::string& password)>;

  KORPdmSession(const KORPdmInstallation& installation, KORPdmFaults& faults, int32_t usid);

  int32_t Usid() const { return _usid; }
  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }

  // Connects to the catalogued database of that alias; a wrong alias or password is refused.
  KORPdmStatus OpenDatabaseConnection(std::string_view alias, std::string_view password);
  bool IsConnected() const { return _database != nullptr; }
  // Throw KORPdmError when the session has no connection.
  KORPdmDatabase& Database() const;
  const KORPdmCatalogueEntry& DatabaseEntry() const;

  // Logs the user in. An empty login and password ask the prompt; no prompt or a cancelled one gives
  // status 6. A wrong password is refused; the password is never kept or traced.
  KORPdmStatus UserLogin(std::string_view login, std::string_view password, const LoginPrompt& prompt = {});
  bool IsLoggedIn() const { return _loggedIn; }
  // Throws KORPdmError when nobody is logged in.
  const KORPdmUser& User() const;

  // The services of the logged-in user; they throw KORPdmError without a login.
  KORPdmObjectStore ObjectStore() const;
  KORPdmLifeCycle LifeCycle() const;
  KORPdmQuery Query() const;

  // The installation's "VNTREL32.INI" as this session read it.
  const KORPdmConfig& Config() const { return _config; }
  // A value as this session's user sees it: his own for a "$User" path, when he wrote one, else the
  // installation's.
  std::optional<std::string> ConfigValue(std::string_view path) const;
  // Writes a value for the logged-in user: a "$User" value is his own and no other user's; "$Admin" and "$Local"
  // values are the installation's, which only an administrator changes. Refused without a login.
  KORPdmStatus SetConfigValue(std::string_view path, std::string_view value);
  // How long the session's operations wait for other users' writes to the database before they fail as busy:
  // the setting's whole seconds, else a minute.
  static constexpr const char* BusyWaitSetting = "$Admin\\Database\\BusyWaitSeconds";
  std::chrono::milliseconds BusyWait() const;
  // How long a save operation of the session may wait for its next call before it is abandoned (see
  // KORPdmDatabase::SetSaveOperationLease): the setting's whole seconds (0: never), else half a minute.
  static constexpr const char* SaveOperationLeaseSetting = "$Admin\\Database\\SaveOperationLeaseSeconds";
  std::chrono::milliseconds SaveOperationLease() const;
  // Named values any caller may keep in the session.
  std::map<std::string, KORPdmValue, std::less<>>& GlobalData() { return _globalData; }
  // "$Local\Directory Structure\WorkDirectory" (and "TempDirectory"), else the folders in the installation.
  std::string DefaultWorkFolder() const;
  std::string TemporaryFolder() const;

  // Logs out and drops the connection; the session can connect again.
  void Close();

 private:
  // A setting of whole seconds from 0 to a day, else `otherwise`.
  std::chrono::milliseconds Seconds(const char* setting, std::chrono::milliseconds otherwise) const;
  const KORPdmInstallation& _installation;
  KORPdmFaults& _faults;
  int32_t _usid;
  std::string _name;
  std::unique_ptr<KORPdmDatabase> _database;
  KORPdmCatalogueEntry _entry;
  KORPdmUser _user;
  bool _loggedIn = false;
  KORPdmConfig _config;
  std::map<std::string, KORPdmValue, std::less<>> _globalData;
};
