// A fresh PDM installation in a temporary folder with the automation classes registered, COM initialised and
// the UI journal, registry and running-object table emptied, so each test starts as a new process would.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "IVt.h"
#include "KORPdmAutomation.h"
#include "KORPdmClient.h"
#include "KORPdmSetup.h"
#include "KORTestPdmInstallation.h"
#include "KORUIJournal.h"
#include "WinCom.h"
#include "WinRegistry.h"

class KORPdmAutomationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KORResetComForTests();
    KORResetRegistryForTests();
    KORUIJournal::Instance().Reset();
    _installation = std::make_unique<KORTestPdmInstallation>("korpdmauto");
    _folder = _installation->Folder();
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    KORPdmAutomationOptions options;
    options.installationFolder = _folder;
    options.connectionPassword = KORTestPdmInstallation::kConnectionPassword;
    ASSERT_EQ(KORPdmRegisterAutomation(options), S_OK);
  }
  void TearDown() override {
    KORPdmUnregisterAutomation();
    CoUninitialize();
    KORResetComForTests();
    KORUIJournal::Instance().Reset();
    _installation.reset();
  }

  const std::string& Folder() const { return _folder; }
  std::string WorkFile(const std::string& name, const std::string& content) const {
    std::string path = (std::filesystem::path(_folder) / "work" / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    return path;
  }

  // What the module's attach does: the running application, else a new one.
  static IVtApplication Application() {
    KORDispatchDriver driver;
    EXPECT_EQ(driver.CreateDispatch(KORPdmProgId::Application), S_OK);
    return IVtApplication(driver.DetachDispatch());
  }

  // The connect walk up to the login: a new session on the first database, its CAD interface.
  struct Connection {
    IVtApplication application;
    IVtSession session;
    IVtCADInterface cad;
  };
  static Connection Connect() {
    Connection c;
    c.application = Application();
    IVtEngine engine = c.application.GetEngine();
    IVtDatabase database = engine.GetDatabases(0);
    c.session = engine.CreateSession("KORVA", "VNTREL32.INI");
    EXPECT_EQ(c.session.OpenDatabaseConnection(database.GetAlias(), database.GetPassword(), 1), 0);
    c.cad = c.application.GetInterfaceService(c.session);
    return c;
  }
  static Connection LoggedIn() {
    Connection c = Connect();
    EXPECT_EQ(c.cad.UserLogin("KORVA", "admin", "secret"), 0);
    return c;
  }

  static std::string Utf8(const KORUnicodeString& text) { return text.ConvertToChar(); }

 private:
  std::unique_ptr<KORTestPdmInstallation> _installation;
  std::string _folder;
};
