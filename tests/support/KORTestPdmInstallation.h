// A fresh PDM installation in a new temporary folder, made by the same init as vantorel-admin and removed
// with the object: the one way the suites make the PDM their tests run against.
#pragma once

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
    KORPdmInitOptions options;
    options.folder = _folder;
    options.password = kAdminPassword;
    options.connectionPassword = kConnectionPassword;
    // The interactive hash strength is slow under the sanitizers and proves nothing more here.
    options.strength = KORPdmHashStrength::Minimum;
    const auto status = KORPdmInitInstallation(options);
    EXPECT_TRUE(status.IsOk()) << status.Message();
  }
  KORTestPdmInstallation(const KORTestPdmInstallation&) = delete;
  KORTestPdmInstallation& operator=(const KORTestPdmInstallation&) = delete;

  const std::filesystem::path& Root() const { return _root; }
  // The installation folder: catalogue, "VNTREL32.INI", database, vault and work folder.
  const std::string& Folder() const { return _folder; }

 private:
  KORTestFolder _rootFolder;  // read-only files inside (vault copies) go with it
  std::filesystem::path _root;
  std::string _folder;
};
