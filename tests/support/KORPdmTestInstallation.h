// A fresh PDM installation per test, made by the same init as vantorel-admin, with helpers to log in, make
// work files and take a snapshot of everything the PDM keeps (tables, vault, work folder).
#pragma once

#include <algorithm>
#include <filesystem>
#include <vector>
#include <memory>
#include <sstream>
#include <string>

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "KORPdmClient.h"
#include "KORPdmSetup.h"
#include "KORTestFiles.h"
#include "KORTestPdmInstallation.h"

class KORPdmTestInstallation {
 public:
  KORPdmTestInstallation() {
    StartClient();
    auto& admin = Login("admin", KORTestPdmInstallation::kAdminPassword);
    auto added = admin.Database().AddUser("designer", "pw2", false, KORPdmHashStrength::Minimum);
    EXPECT_TRUE(added.IsOk()) << added.Message();
    added = admin.Database().AddUser("other", "pw3", false, KORPdmHashStrength::Minimum);
    EXPECT_TRUE(added.IsOk()) << added.Message();
  }
  ~KORPdmTestInstallation() { _client.reset(); }

  const std::string& Folder() const { return _installation.Folder(); }
  std::string WorkFolder() const { return (std::filesystem::path(Folder()) / "work").string(); }
  std::string Path(const std::string& relative) const { return (_installation.Root() / relative).string(); }
  KORPdmClient& Client() { return *_client; }

  // A new client process, as a fresh instance of the PDM client would be.
  void StartClient() {
    _client.reset();
    auto status = KORPdmClient::Start(Folder(), _client);
    ASSERT_TRUE(status.IsOk()) << status.Message();
  }

  KORPdmSession& Login(const std::string& login, const std::string& password) {
    KORPdmSession& session = _client->CreateSession();
    auto status = session.OpenDatabaseConnection("VANTOREL", "dbsecret");
    EXPECT_TRUE(status.IsOk()) << status.Message();
    status = session.UserLogin(login, password);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return session;
  }

  std::string WorkFile(const std::string& name, const std::string& content) const {
    std::string path = (std::filesystem::path(WorkFolder()) / name).string();
    KORTestWriteFile(path, content);
    return path;
  }

  static std::string Read(const std::string& path) { return KORTestReadFile(path); }

  // Every row of every table, then every file under the installation with its content and write permission.
  std::string Snapshot() const {
    std::ostringstream out;
    sqlite3* db = nullptr;
    std::string file = (std::filesystem::path(Folder()) / "databases" / "VANTOREL.db").string();
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<std::string> tables;
    sqlite3_exec(
        db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name",
        [](void* list, int, char** values, char**) {
          static_cast<std::vector<std::string>*>(list)->push_back(values[0]);
          return 0;
        },
        &tables, nullptr);
    for (const auto& table : tables) {
      out << "[" << table << "]\n";
      std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
      sqlite3_exec(
          db, sql.c_str(),
          [](void* stream, int count, char** values, char**) {
            for (int i = 0; i < count; ++i) *static_cast<std::ostringstream*>(stream) << (values[i] ? values[i] : "NULL") << "|";
            *static_cast<std::ostringstream*>(stream) << "\n";
            return 0;
          },
          &out, nullptr);
    }
    sqlite3_close(db);
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Folder()))
      if (entry.is_regular_file() && !IsDatabaseFile(entry.path()))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
      bool writable = (std::filesystem::status(path).permissions() & std::filesystem::perms::owner_write) != std::filesystem::perms::none;
      out << path.string() << (writable ? " rw " : " ro ") << Read(path.string()) << "\n";
    }
    return out.str();
  }

 private:
  // The database and what SQLite keeps beside it (its journal, write-ahead log and shared index).
  static bool IsDatabaseFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    if (path.extension() == ".db") return true;
    for (const char* suffix : {".db-journal", ".db-wal", ".db-shm", ".CAT-wal", ".CAT-shm", ".CAT-journal"})
      if (name.ends_with(suffix)) return true;
    return false;
  }
  KORTestPdmInstallation _installation{"korpdm"};
  std::unique_ptr<KORPdmClient> _client;
};

// Tests that work as the user "designer" in a fresh installation.
class KORPdmDesignerTest : public testing::Test {
 protected:
  KORPdmTestInstallation pdm;
  KORPdmSession& session = pdm.Login("designer", "pw2");
};

// A document record as the module sends it: the file path and, for a component, its name.
inline KORPdmRecord KORPdmDocumentRecord(const std::string& path, const std::string& component = {},
                                         const std::string& behavior = {}, const std::string& fileType = {}) {
  KORPdmRecord record;
  (void)record.SetValue("FILE_NAME", KORPdmValue(path));
  if (!component.empty()) (void)record.SetValue("RQX_COMPONENT_NAME", KORPdmValue(component));
  if (!behavior.empty()) (void)record.SetValue("INTEGRATION_BEHAVIOR", KORPdmValue(behavior));
  if (!fileType.empty()) (void)record.SetValue("FILE_TYPE", KORPdmValue(fileType));
  return record;
}
