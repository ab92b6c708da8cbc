// A fresh PDM installation in a temporary folder, registered as the installed client, with the module's
// process-wide PDM objects unbound and its held answers forgotten, so each test starts as a new process.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "KORPdmAutomationFixture.h"
#include "KORTestEnv.h"
#include "engine/CCADDllApp.h"
#include "KOREnvironment.h"
#include "session/KORVtiFeatureSwitches.h"
#include "items/KORVtiMigrationManager.h"
#include "mapping/KORVtiMappingDocManager.h"
#include "mapping/KORVtiMappingMngr.h"
#include "session/KORVtiOptions.h"
#include "KORVtiPdmDocuments.h"
#include "session/VTCOMUtil.h"

// Forgets what the module holds for the process and unbinds its PDM objects.
inline void KORVtiForgetModuleState() {
  KORVtiResetFeatureSwitches();
  KORVtiOptions::Reset();
  KORVtiResetSaveDebugCache();
  KORVtiResetConfigWriteCache();
  KORVtiMigrationManager::ResetAll();
  KORVtiMappingMngr::ResetAll();
  KORVtiMappingDocManager::ClearRecordedObjects();
  int mappingDirty = 0;
  (void)KORVtiMappingDocManager::MapRecordedDocuments(mappingDirty);  // nothing left waiting to be mapped
  VtCADInterface->Release();
  KORVtiGlobalSpecificIntegrationStore->Release();
  KORVtiGlobalApplication->Release();
}

class KORVtiPdmTest : public KORPdmAutomationTest {
 protected:
  void SetUp() override {
    KORVtiForgetModuleState();
    KORPdmAutomationTest::SetUp();
  }
  void TearDown() override {
    KORVtiForgetModuleState();
    KORPdmAutomationTest::TearDown();
  }

  // Registers the installation again as a client of that version and service pack.
  void Register(const std::string& version = "5.24", int servicePack = 2) {
    KORPdmAutomationOptions options;
    options.installationFolder = Folder();
    options.connectionPassword = "dbsecret";
    options.version = version;
    options.servicePack = servicePack;
    ASSERT_EQ(KORPdmRegisterAutomation(options), S_OK);
  }

  // What the connect does up to binding the CAD-integration object: the running client (started when none
  // runs), a session on its first database, the login (the administrator's unless another user is given).
  void Connect(const char* login = "admin", const char* password = "secret") {
    ASSERT_EQ(AttachVantorel(), 0);
    IVtEngine engine = KORVtiGlobalApplication->GetEngine();
    IVtDatabase database = engine.GetDatabases(0);
    IVtSession session = engine.CreateSession(KORVtiIntegrationApplicationName, "VNTREL32.INI");
    ASSERT_EQ(session.OpenDatabaseConnection(database.GetAlias(), database.GetPassword(), 1), 0);
    IVtCADInterface cad = KORVtiGlobalApplication->GetInterfaceService(session);
    ASSERT_EQ(cad.UserLogin(KORVtiIntegrationApplicationName, login, password), 0);
    *VtCADInterface = std::move(cad);
  }

  // Connect, and the module's connected state as the connect leaves it (the subscriber's set-up).
  void ConnectModule() {
    Connect();
    KORVtiCADDllApp->InitAtConnection();
  }

  // The storage core of the connected session, to set up objects and revisions as other users of the PDM do.
  static KORPdmSession& CoreSession() {
    KORPdmClient* client = KORPdmRunningClient();
    EXPECT_NE(client, nullptr);
    return client->Session(client->SessionCount() - 1);
  }

  // Takes a new object through the life cycle to the state asked (0 to 3), as the connected user.
  static void ToState(KORPdmObjectRef ref, int state) { KORVtiTestToState(CoreSession(), ref, state); }

  std::string ConfigFile() const { return (std::filesystem::path(Folder()) / "VNTREL32.INI").string(); }
};
