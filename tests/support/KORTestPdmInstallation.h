// A fresh PDM installation in a new temporary folder, made by the same init as vantorel-admin and removed
// with the object: the one way the suites make the PDM their tests run against.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "KORPdmSetup.h"
#include "KORTestFolder.h"

class KORTestPdmInstallation {
 public:
  static constexpr const char* kAdminPassword = "secret";
  static constexpr const char* kConnectionPassword = "dbsecret";

  // `prefix` names the temporary folder, so a left-over folder tells which suite made it.
  explicit KORTestPdmInstallation(const std::string& prefix) : _rootFolder(prefix), _root(_rootFolder.Path()) {
    _folder = (_root / "pdm").string();
    // A copy of the installation the init made once for this build of the PDM library: the init itself (its
    // schema above all) costs more than the copy, in every test that starts from a fresh installation.
    const std::string& made = Template();
    const auto status = made.empty() ? KORPdmInitInstallation(Options(_folder)) : KORPdmCopyInstallation(made, _folder);
    EXPECT_TRUE(status.IsOk()) << status.Message();
  }
  KORTestPdmInstallation(const KORTestPdmInstallation&) = delete;
  KORTestPdmInstallation& operator=(const KORTestPdmInstallation&) = delete;

  const std::filesystem::path& Root() const { return _root; }
  // The installation folder: catalogue, "VNTREL32.INI", database, vault and work folder.
  const std::string& Folder() const { return _folder; }

 private:
  static KORPdmInitOptions Options(const std::string& folder) {
    KORPdmInitOptions options;
    options.folder = folder;
    options.password = kAdminPassword;
    options.connectionPassword = kConnectionPassword;
    // The interactive hash strength is slow under the sanitizers and proves nothing more here.
    options.strength = KORPdmHashStrength::Minimum;
    return options;
  }

  // The installation the copies are made from, in the build tree, one per build of the PDM library (named
  // after its time and size), made by the first test process that needs it and shared by the others; empty
  // when it cannot be made (each test then makes its own).
  static const std::string& Template() {
    static const std::string folder = [] {
      namespace fs = std::filesystem;
      std::error_code error;
      const fs::path library = fs::path(KOR_TEST_LIB_DIR) / "libKORPdm.so";
      const auto stamp = static_cast<unsigned long long>(fs::last_write_time(library, error).time_since_epoch().count());
      const auto size = fs::file_size(library, error);
      if (error) return std::string();
      const fs::path root = fs::path(KOR_TEST_BINARY_DIR) / "test-pdm-template";
      const fs::path ready = root / (std::to_string(stamp) + "-" + std::to_string(size));
      if (fs::exists(ready / "VNTREL32.INI", error)) return ready.string();
      // Made aside and renamed into place, so that a process sees a whole template or none; of several made
      // at once the first renamed is kept.
      const fs::path making = root / ("making-" + std::to_string(::getpid()));
      fs::remove_all(making, error);
      if (!KORPdmInitInstallation(Options(making.string())).IsOk()) {
        fs::remove_all(making, error);
        return std::string();
      }
      fs::rename(making, ready, error);
      if (error) fs::remove_all(making, error);
      // The templates of earlier builds of the library go.
      for (const auto& entry : fs::directory_iterator(root, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path() != ready && !name.starts_with("making-")) fs::remove_all(entry.path(), error);
      }
      return fs::exists(ready / "VNTREL32.INI", error) ? ready.string() : std::string();
    }();
    return folder;
  }

  KORTestFolder _rootFolder;  // read-only files inside (vault copies) go with it
  std::filesystem::path _root;
  std::string _folder;
};
