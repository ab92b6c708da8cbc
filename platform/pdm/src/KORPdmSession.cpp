// A session of the PDM client.
#include "KORPdmSession.h"

#include <charconv>
#include <filesystem>

#include "KORPdmSql.h"

#include "KORPdmTrace.h"

namespace fs = std::filesystem;

// Ties one user's work to one PDM database: the open connection, its catalogue entry and the
// logged-in user. OpenDatabaseConnection comes first and UserLogin second; ObjectStore, LifeCycle
// and Query work after that, because Database() and User() throw until those calls have succeeded.
// Settings come from the installation's configuration, loaded here, and a logged-in user's own
// values from the database take precedence over it. Close drops connection and login together, so
// a logged-in session has a database.
KORPdmSession::KORPdmSession(const KORPdmInstallation& installation, KORPdmFaults& faults, int32_t usid)
    : _installation(installation), _faults(faults), _usid(usid), _name("Session" + std::to_string(usid)) {
  // A configuration that cannot be read leaves the session with no values, and refuses writes.
  if (auto status = KORPdmConfig::Load(installation.ConfigPath(), _config); !status) KORPdmTraceLine(status.Message());
}

KORPdmStatus KORPdmSession::OpenDatabaseConnection(std::string_view alias, std::string_view password) {
  if (auto status = _faults.Enter("OpenDatabaseConnection"); !status) return status;
  const KORPdmCatalogueEntry* entry = _installation.FindByAlias(alias);
  if (!entry) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no database of alias " + std::string(alias));
  if (auto status = _installation.CheckConnectionPassword(*entry, password); !status) return status;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = _installation.Connect(*entry, database); !status) return status;
  // The old connection is given up only once the new one stands, so a wrong alias or password
  // leaves the session as it was. After a change of database the user has to log in again, because
  // Close ends the login too.
  Close();
  _database = std::move(database);
  _entry = *entry;
  // Both waits are read from the configuration at each connect, so a value changed later reaches
  // the database at the next one.
  _database->SetBusyWait(BusyWait());
  _database->SetSaveOperationLease(SaveOperationLease());
  return KORPdmStatus::Ok();
}

std::chrono::milliseconds KORPdmSession::Seconds(const char* setting, std::chrono::milliseconds otherwise) const {
  // Whole seconds; a value that is no number from 0 to a day keeps the default, with a trace.
  auto configured = _config.GetValue(setting);
  // A setting that is present but empty counts as not set, and leaves no trace.
  if (!configured || configured->empty()) return otherwise;
  int seconds = -1;
  auto [end, error] = std::from_chars(configured->data(), configured->data() + configured->size(), seconds);
  // The whole text must be the number: "90" gives 90 seconds, while "90s" stops before its end, "
  // 90" does not parse and "-5" is below the range. 0 and 86400 are both accepted.
  if (error != std::errc() || end != configured->data() + configured->size() || seconds < 0 || seconds > 86400) {
    KORPdmTraceLine(std::string(setting) + " = " + *configured + " is no number of seconds; the default is kept");
    return otherwise;
  }
  return std::chrono::seconds(seconds);
}

std::chrono::milliseconds KORPdmSession::BusyWait() const { return Seconds(BusyWaitSetting, KORPdmSql::DefaultBusyWait); }

std::chrono::milliseconds KORPdmSession::SaveOperationLease() const {
  return Seconds(SaveOperationLeaseSetting, KORPdmDatabase::DefaultSaveOperationLease);
}

KORPdmDatabase& KORPdmSession::Database() const {
  if (!_database) throw KORPdmError("the session is not connected to a database");
  return *_database;
}

const KORPdmCatalogueEntry& KORPdmSession::DatabaseEntry() const {
  if (!_database) throw KORPdmError("the session is not connected to a database");
  return _entry;
}

KORPdmStatus KORPdmSession::UserLogin(std::string_view login, std::string_view password, const LoginPrompt& prompt) {
  if (auto status = _faults.Enter("UserLogin"); !status) return status;
  if (!_database) return KORPdmStatus::Failure("log in needs a database connection first");
  std::string askedLogin(login), askedPassword(password);
  // Without a password the PDM asks for it, with the user given already filled in.
  if (askedPassword.empty()) {
    // The prompt gets copies it may change, so the user can correct the login as well as give the
    // password. A session without a prompt ends as cancelled here, just as when the prompt returns
    // false.
    if (!prompt || !prompt(askedLogin, askedPassword))
      return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, "the login was cancelled");
  }
  KORPdmUser user;
  // Authenticate fills a local user, so a refused login leaves an earlier login of this session in
  // force.
  auto status = _database->Authenticate(askedLogin, askedPassword, user);
  if (!status) {
    KORPdmTraceLine("login refused for user " + askedLogin);
    return status;
  }
  _user = user;
  _loggedIn = true;
  return KORPdmStatus::Ok();
}

const KORPdmUser& KORPdmSession::User() const {
  if (!_loggedIn) throw KORPdmError("no user is logged in to the session");
  return _user;
}

std::optional<std::string> KORPdmSession::ConfigValue(std::string_view path) const {
  // A user's own value wins over the configuration file; when there is none, or nobody is logged
  // in, the lookup falls through to the file.
  if (_loggedIn && _database && KORPdmConfig::IsUserScope(path))
    if (auto own = _database->UserSetting(_user.login, path)) return own;
  return _config.GetValue(path);
}

KORPdmStatus KORPdmSession::SetConfigValue(std::string_view path, std::string_view value) {
  if (!_loggedIn) return KORPdmStatus::Failure("a setting is written by a logged-in user; nobody is logged in");
  // A setting of user scope goes to the database under the login, so it needs no administrator and
  // touches nobody else.
  if (KORPdmConfig::IsUserScope(path)) return Database().SetUserSetting(_user.login, path, value);
  if (!KORPdmConfig::IsWellFormed(path))
    return KORPdmStatus::Failure("malformed configuration path '" + std::string(path) + "'");
  // One user's write would steer every other user's sessions (their folders among them).
  if (!_user.administrator)
    return KORPdmStatus::Failure("the setting " + std::string(path) + " is the installation's: only an administrator changes it, not " +
                                 _user.login);
  return _config.SetValue(path, value);
}

KORPdmObjectStore KORPdmSession::ObjectStore() const { return KORPdmObjectStore(Database(), User(), _faults); }
KORPdmLifeCycle KORPdmSession::LifeCycle() const {
  return KORPdmLifeCycle(Database(), User(), _faults, DefaultWorkFolder());
}

// The query is not given the user, so User() is called just for its exception when nobody is
// logged in.
KORPdmQuery KORPdmSession::Query() const {
  (void)User();
  return KORPdmQuery(Database(), _faults);
}

std::string KORPdmSession::DefaultWorkFolder() const {
  // The logged-in user's own work folder first, so that users sharing the installation each work in theirs.
  if (_loggedIn)
    if (auto own = _config.GetValue(KORPdmConfig::UserWorkDirectoryKey(_user.login)); own && !own->empty()) return *own;
  // Without the setting, the installation's own work folder; a setting left empty means none is defined.
  auto configured = _config.GetValue("$Local\\Directory Structure\\WorkDirectory");
  if (configured) return *configured;
  return (fs::path(_installation.Folder()) / "work").string();
}

std::string KORPdmSession::TemporaryFolder() const {
  auto configured = _config.GetValue("$Local\\Directory Structure\\TempDirectory");
  // An empty value falls back to the installation's "temp" folder here, whereas DefaultWorkFolder
  // returns an empty WorkDirectory as it stands.
  if (configured && !configured->empty()) return *configured;
  return (fs::path(_installation.Folder()) / "temp").string();
}

// Login, user, connection and entry go together: ConfigValue, User and DatabaseEntry each test one
// of them and rely on the others matching.
void KORPdmSession::Close() {
  _loggedIn = false;
  _user = KORPdmUser();
  _database.reset();
  _entry = KORPdmCatalogueEntry();
}
