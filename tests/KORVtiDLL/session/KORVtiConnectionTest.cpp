// Connect and disconnect through the engine the host finds by name, against a fresh PDM installation: the
// refusals of the connect, the silent connect of scripts, the three ways a connection ends and a PDM client
// that dies while connected.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "CCADDllAppTestSupport.h"
#include "engine/CCADDllApp.h"
#include "KORDisconnectionManager.h"
#include "KORDocEnvironment.h"
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"
#include "KORDocumentServices.h"
#include "KORFrame.h"
#include "KORObjectAllocator.h"
#include "items/KORVtiMigrationManager.h"
#include "KORPdmStatusField.h"
#include "KORProduct.h"
#include "KORTreeView.h"
#include "KORIVtiEngineManager.h"
#include "KORPdmConfig.h"
#include "KORPdmInstallation.h"
#include "KORPdmTrace.h"
#include "KORSession.h"
#include "session/KORVantorelServices.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "engine/KORVtiEventsSink.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "ZELEngine.h"

namespace {

// Counts each of the connection's notifications sent while it lives.
class NotificationCounter {
 public:
  explicit NotificationCounter(KORBaseUnknown* connection) : _manager(connection->GetCallbackManager()) {
    for (const char* name : {KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt::ClassName(),
                             KORVtiDBConnectionVantorel_BeforeDisconnectEvt::ClassName(),
                             KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt::ClassName()}) {
      std::string key(name);
      _ids.push_back(_manager->AddCallback(key, [this, key](KORBaseUnknown*, KORNotification*) { ++_counts[key]; }));
    }
  }
  ~NotificationCounter() {
    for (KORCallbackId id : _ids) _manager->RemoveCallback(id);
  }
  int StatusChanged() { return _counts[KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt::ClassName()]; }
  int BeforeDisconnect() { return _counts[KORVtiDBConnectionVantorel_BeforeDisconnectEvt::ClassName()]; }
  int BatchMode() { return _counts[KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt::ClassName()]; }

 private:
  KORCallbackManager* _manager;
  std::vector<KORCallbackId> _ids;
  std::map<std::string, int> _counts;
};

class KORVtiConnectionTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("connect test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
  }
  void TearDown() override {
    KORSession::End();
    KORVtiResetVtEventsSink();
    KORVtiSetUI(1);
    KORDocLocatorManager::Get().ResetDefault();
    KORVtiPdmTest::TearDown();
  }
  // The Holvane environment's locator switched off, as a host set up without the integration has it.
  static void WithoutHolvaneLocator() {
    UseHolvaneDocEnvMode(1);
    ASSERT_EQ(KORDocLocatorManager::Get().SetLocatorActive("Vantorel", 0), S_OK);
  }

  static KORIVtiEngineInt_var Engine() {
    KORIVtiEngineInt_var engine = KORVtiTestEngine();
    EXPECT_TRUE(engine);
    return engine;
  }
  static KORBaseUnknown* ConnectionObject() { return KORVtiGetDBConnection(0)->GetImpl(); }
  static void AnswerLogin(const char* password = KORTestPdmInstallation::kAdminPassword) {
    KORUIJournal::Instance().QueueAnswer(
        "VantorelLogin", KORUIAnswer::Button(KORUIButtonOK).Type("Login", "admin").Type("Password", password));
  }
  static int Shown(const std::string& window) {
    int shown = 0;
    for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor(window))
      shown += entry.event == "show" || entry.event == "modal";
    return shown;
  }
  // Sessions the running client holds open; none when no client runs.
  static int OpenSessions() {
    KORPdmClient* client = KORPdmRunningClient();
    int open = 0;
    for (int i = 0; client && i < client->SessionCount(); ++i) open += client->Session(i).IsLoggedIn();
    return open;
  }
  static void ExpectDisconnected() {
    EXPECT_EQ(KORVtiIsConnected(), 0);
    EXPECT_FALSE(VtCADInterface->IsBound());
    EXPECT_FALSE(KORVtiGlobalApplication->IsBound());
    EXPECT_FALSE(KORVtiGlobalSpecificIntegrationStore->IsBound());
    EXPECT_FALSE(KORVtiIsVtEventsSinkAdvised());
  }
 public:
  std::string InstallationFolder() const { return Folder(); }
  std::string ConfigPath() const { return ConfigFile(); }
  // A document saved in the installation's work folder as a PDM save leaves it, with its components.
  KORDocumentRef SavedInWork(const std::string& type, const std::string& name,
                             const std::vector<KORDocumentRef>& components = {}) {
    const std::filesystem::path work = std::filesystem::path(Folder()) / "work";
    std::filesystem::create_directories(work);
    return KORVtiTestSaved(type, (work / name).string(), components);
  }
  void SetIntegrationRegistered(int registered) {
    RunSql("UPDATE PDM_INTEGRATIONS SET REGISTERED=" + std::to_string(registered));
  }
  // Changes the database behind the client's back, as its administrator would.
  void RunSql(const std::string& sql) {
    KORPdmInstallation installation;
    ASSERT_TRUE(KORPdmInstallation::Open(Folder(), installation).IsOk());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(installation.FilePath(installation.Databases().front()).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
};

TEST_F(KORVtiConnectionTest, TheEngineConnectsWithTheLoginAnsweredAndDisconnects) {
  KORIVtiEngineInt_var engine = Engine();
  ASSERT_TRUE(engine);
  EXPECT_EQ(KORVtiIsConnected(), 0);
  NotificationCounter counter(ConnectionObject());
  AnswerLogin();
  ASSERT_EQ(engine->Connect("", ""), S_OK);
  EXPECT_EQ(engine->IsConnected(), 1);
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_TRUE(VtCADInterface->IsBound());
  EXPECT_FALSE(KORVtiCADDllApp->GetDefaultWorkFolder().IsEmpty());
  EXPECT_EQ(counter.StatusChanged(), 1);
  KORString current;
  KORIVtiEngineManager_var(KORSession::GetPtrSession())->GetCurrentEngineName(current);
  EXPECT_EQ(current.Std(), "ZELEngine");
  EXPECT_EQ(KORSession::GetPtrSession()->LifeCycleObjectCount(), 1u);  // the connection killer
  // The session carries the entry that tells the client whose session it is.
  IVtSession session = VtCADInterface->GetSession();
  KORUnicodeString sessionId;
  KORUnicodeString::BuildFromVariant(session.GetGlobalData().GetValue("SessionID"), sessionId);
  EXPECT_EQ(sessionId.ToUTF8(), "VtiConnection");
  EXPECT_EQ(OpenSessions(), 1);

  // A second connect touches nothing.
  EXPECT_EQ(engine->Connect("", ""), S_OK);
  EXPECT_EQ(counter.StatusChanged(), 1);

  EXPECT_EQ(engine->Disconnect(), S_OK);
  ExpectDisconnected();
  EXPECT_EQ(counter.BeforeDisconnect(), 1);
  EXPECT_EQ(counter.StatusChanged(), 2);
  EXPECT_EQ(KORSession::GetPtrSession()->LifeCycleObjectCount(), 0u);
  // Disconnecting again sends nothing.
  EXPECT_EQ(engine->Disconnect(), S_OK);
  EXPECT_EQ(counter.StatusChanged(), 2);
}

TEST_F(KORVtiConnectionTest, EveryRefusedConnectIsShownOnceFailsAndLeavesNothingOpen) {
  struct Case {
    const char* name;
    std::function<void(KORVtiConnectionTest&)> arrange;
    const char* window;  // what the user sees; null for a refusal that shows nothing of its own
    bool login = true;
  };
  const Case cases[] = {
      {"obsolete variable \"no\"", [](auto&) { KORPutEnv("KORVA_HOLVANE_UUID=no"); }, "Warning"},
      {"no PDM client installed",
       [](auto&) {
         KORPdmUnregisterAutomation();
         KORResetRegistryForTests();
       },
       "GetVantorelCodeVersion"},
      {"a client that cannot start",
       [](auto& t) {
         KORPdmAutomationOptions broken;
         broken.installationFolder = t.InstallationFolder() + "/no-such-installation";
         KORPdmRegisterAutomation(broken);
       },
       "AttachVantorelNotifyDlg"},
      {"no database catalogued",
       [](auto& t) {
         KORPdmInstallation empty;
         ASSERT_TRUE(KORPdmInstallation::Create(t.InstallationFolder() + "/empty", empty).IsOk());
         KORPdmAutomationOptions options;
         options.installationFolder = empty.Folder();
         ASSERT_EQ(KORPdmRegisterAutomation(options), S_OK);
       },
       "NODatabaseConnectedDlg", false},
      {"integration not registered", [](auto& t) { t.SetIntegrationRegistered(0); }, "NoKORVAIntegration"},
      {"no default work folder",
       [](auto& t) {
         KORPdmConfig config;
         ASSERT_TRUE(KORPdmConfig::Load(t.ConfigPath(), config).IsOk());
         ASSERT_TRUE(config.SetValue("$Local\\Directory Structure\\WorkDirectory", "").IsOk());
       },
       "GetDefaultWorkFolder"},
      {"Holvane locator missing with user interface", [](auto&) { WithoutHolvaneLocator(); },
       "Incorrect Document Localization"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.arrange(*this);
    if (c.login) AnswerLogin();
    NotificationCounter counter(ConnectionObject());
    EXPECT_EQ(Engine()->Connect("", ""), E_FAIL);
    EXPECT_EQ(Shown(c.window), 1) << KORUIJournal::Instance().Print();
    EXPECT_EQ(Shown("Vantorel"), 1);  // the failure box, with user interface
    ExpectDisconnected();
    EXPECT_EQ(OpenSessions(), 0);
    EXPECT_EQ(counter.StatusChanged(), 0);
    EXPECT_EQ(KORSession::GetPtrSession()->LifeCycleObjectCount(), 0u);
    KORUnsetEnv("KORVA_HOLVANE_UUID");
  }
}

TEST_F(KORVtiConnectionTest, AnObsoleteVariableWithAnotherValueIsIgnored) {
  KORTestEnv variable("KORVA_HOLVANE_UUID", "yes");
  AnswerLogin();
  EXPECT_EQ(Engine()->Connect("", ""), S_OK);
  EXPECT_EQ(KORVtiIsConnected(), 1);
}

TEST_F(KORVtiConnectionTest, DatabaseChoiceByName) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  // No database of that name: refused with the name in the text.
  EXPECT_EQ(connection->ConnectWithUI("", "", "NOSUCH"), E_FAIL);
  auto notFound = KORUIJournal::Instance().EntriesFor("GetVantorelCodeVersion");
  ASSERT_FALSE(notFound.empty());
  EXPECT_NE(notFound.front().text.find("NOSUCH"), std::string::npos) << KORUIJournal::Instance().Print();
  ExpectDisconnected();

  // The client already has a session of another user on VANTOREL: another name is refused with VANTOREL's,
  // and that session stays open.
  KORUIJournal::Instance().Reset();
  Connection other = LoggedIn();
  EXPECT_EQ(connection->ConnectWithUI("", "", "OTHER"), E_FAIL);
  auto wrong = KORUIJournal::Instance().EntriesFor("GetVantorelCodeVersion");
  ASSERT_FALSE(wrong.empty());
  EXPECT_NE(wrong.front().text.find("VANTOREL"), std::string::npos);
  EXPECT_EQ(OpenSessions(), 1);
  EXPECT_NO_THROW(other.session.GetUserMetaInfo());

  // With the right name, the connect opens a session of its own beside it.
  EXPECT_EQ(connection->ConnectWithUI("admin", KORTestPdmInstallation::kAdminPassword, "VANTOREL"), S_OK);
  EXPECT_EQ(OpenSessions(), 2);
}

TEST_F(KORVtiConnectionTest, ACancelledLoginShowsNothingAndClosesTheSessionItOpened) {
  KORUIJournal::Instance().QueueAnswer("VantorelLogin", KORUIAnswer::Button(KORUIButtonCancel));
  EXPECT_EQ(KORVtiGetDBConnection(1)->ConnectWithUI("", "", ""), S_FALSE);
  EXPECT_EQ(Shown("Vantorel"), 0);
  ExpectDisconnected();
  EXPECT_EQ(OpenSessions(), 0);

  // The user tries again and logs in this time.
  AnswerLogin();
  EXPECT_EQ(KORVtiGetDBConnection(1)->ConnectWithUI("", "", ""), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_EQ(Shown("Vantorel"), 0);
}

TEST_F(KORVtiConnectionTest, WithTheHolvaneLocatorInPlaceTheLocatorCheckLetsTheConnectGoOn) {
  UseHolvaneDocEnvMode(1);
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_EQ(Shown("Incorrect Document Localization"), 0);
  EXPECT_EQ(Shown("WARNING: Incorrect Document Localization Setting"), 0) << "it is second, where it belongs";
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
}

TEST_F(KORVtiConnectionTest, WithoutUserInterfaceAFailureOpensNoModalBoxAndAMissingLocatorDoesNotStop) {
  KORVtiSetUI(0);
  WithoutHolvaneLocator();
  EXPECT_EQ(KORVtiGetDBConnection(1)->ConnectWithUI("admin", "wrong-password", ""), E_FAIL);
  EXPECT_EQ(Shown("Vantorel"), 0);
  EXPECT_EQ(Shown("Incorrect Document Localization"), 0);
  EXPECT_EQ(KORVtiGetDBConnection(1)->ConnectWithUI("admin", KORTestPdmInstallation::kAdminPassword, ""), S_OK);
  EXPECT_EQ(KORVtiIsConnected(), 1) << KORUIJournal::Instance().Print();
}

TEST_F(KORVtiConnectionTest, ConnectAfterUIJoinsOnlyTheSessionItIsGiven) {
  Connection user = LoggedIn();
  const KORUnicodeString usid = KORUnicodeString::BuildFromNum(static_cast<long long>(user.session.GetUsid()));
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  NotificationCounter counter(ConnectionObject());
  // A session id of nobody's: refused silently, the attempt's session closed again.
  EXPECT_EQ(connection->ConnectAfterUI("999999", ""), E_FAIL);
  EXPECT_TRUE(KORUIJournal::Instance().Entries().empty());
  ExpectDisconnected();
  EXPECT_EQ(OpenSessions(), 1);
  EXPECT_EQ(counter.StatusChanged(), 0);

  EXPECT_EQ(connection->ConnectAfterUI(usid, ""), S_OK);
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_EQ(counter.StatusChanged(), 1);
  EXPECT_EQ(KORSession::GetPtrSession()->LifeCycleObjectCount(), 1u);
}

// A disconnect ends the PDM session its connect opened: however many rounds a user makes, the client holds
// no session of the module's once disconnected, and one while connected.
TEST_F(KORVtiConnectionTest, ManyConnectAndDisconnectRoundsLeaveAtMostOneSession) {
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    AnswerLogin();
    ASSERT_EQ(Engine()->Connect("", ""), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
    ASSERT_EQ(KORPdmRunningClient()->SessionCount(), 1);
    ASSERT_EQ(Engine()->Disconnect(), S_OK);
  }
  KORPdmClient* client = KORPdmRunningClient();
  EXPECT_EQ(client ? client->SessionCount() : 0, 0);
}

TEST_F(KORVtiConnectionTest, TheEndOfTheHostSessionDisconnects) {
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  ASSERT_EQ(OpenSessions(), 1);
  KORSession::End();
  ExpectDisconnected();
  EXPECT_EQ(OpenSessions(), 0);
  KORSession::Create("after");
  EXPECT_EQ(KORVtiIsConnected(), 0);
}

TEST_F(KORVtiConnectionTest, TheHostsDisconnectionNotificationDisconnects) {
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  NotificationCounter counter(ConnectionObject());
  EXPECT_GE(KORDisconnectionManager::GetManager()->Disconnect(), 1);
  ExpectDisconnected();
  EXPECT_EQ(counter.StatusChanged(), 1);
  EXPECT_EQ(OpenSessions(), 0);
  // Told again while disconnected, it does nothing.
  KORDisconnectionManager::GetManager()->Disconnect();
  EXPECT_EQ(counter.StatusChanged(), 1);
}

TEST_F(KORVtiConnectionTest, AClientThatDiesWhileConnectedEndsInTheDisconnectedState) {
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  NotificationCounter counter(ConnectionObject());
  KORPdmRunningClient()->Faults().Die();
  // Any PDM call now throws; the provider finds the session lost and forces the disconnected state.
  EXPECT_NO_THROW(ZELEngine::ReportFatalException("test"));
  ExpectDisconnected();
  EXPECT_EQ(counter.BeforeDisconnect(), 1);
  EXPECT_EQ(counter.StatusChanged(), 1);
  EXPECT_EQ(Shown("CriticalErrorVantorelFatalException"), 1);
  EXPECT_EQ(KORSession::GetPtrSession()->LifeCycleObjectCount(), 0u);
  // The engine's disconnect afterwards has nothing left to do.
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(counter.StatusChanged(), 1);
}

TEST_F(KORVtiConnectionTest, AClientThatDiesBeforeTheDisconnectStillReleasesEverything) {
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  NotificationCounter counter(ConnectionObject());
  KORPdmRunningClient()->Faults().Die();
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
  ExpectDisconnected();
  EXPECT_EQ(counter.StatusChanged(), 1);
}

TEST_F(KORVtiConnectionTest, BatchModeWritesOnlyChangesAndAlwaysNotifiesWhileConnected) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  NotificationCounter counter(ConnectionObject());
  connection->SetBatchMode(1);
  EXPECT_EQ(connection->GetBatchMode(), -1);
  EXPECT_EQ(counter.BatchMode(), 0);
  AnswerLogin();
  ASSERT_EQ(connection->ConnectWithUI("", "", ""), S_OK);
  const int before = connection->GetBatchMode();
  connection->SetBatchMode(before ? 0 : 1);
  EXPECT_EQ(connection->GetBatchMode(), before ? 0 : 1);
  connection->SetBatchMode(2);
  EXPECT_EQ(connection->GetBatchMode(), before ? 0 : 1);
  EXPECT_EQ(counter.BatchMode(), 2);
}

TEST_F(KORVtiConnectionTest, BatchModeTheDeadClientCouldNotStoreIsNotClaimed) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  AnswerLogin();
  ASSERT_EQ(connection->ConnectWithUI("", "", ""), S_OK);
  // Both ways: from the mode the installation gives, to the other and back, then the client dies.
  const int given = connection->GetBatchMode();
  connection->SetBatchMode(given ? 0 : 1);
  const int before = connection->GetBatchMode();
  ASSERT_EQ(before, given ? 0 : 1);
  KORPdmRunningClient()->Faults().Die();
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      connection->SetBatchMode(before ? 0 : 1);
    } catch (const KORAutomationError&) {
      // A dead client may raise on the way: what matters is the flag afterwards.
    }
    EXPECT_EQ(connection->GetBatchMode(), before) << "nothing was stored";
  }
}

TEST_F(KORVtiConnectionTest, RightsAreTheLoggedInUsers) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  EXPECT_EQ(connection->IsUserAdmin(), 0);
  EXPECT_EQ(connection->IsOperationAuthorized("CHECKIN", 0), 0);
  AnswerLogin();
  ASSERT_EQ(connection->ConnectWithUI("", "", ""), S_OK);
  // The installation's user is an administrator, who holds every right.
  EXPECT_EQ(connection->IsUserAdmin(), 1);
  EXPECT_EQ(connection->IsOperationAuthorized("CHECKIN", 0), 1);
  EXPECT_EQ(connection->IsOperationAuthorized("", 0), 0);
}

// ---- Module services on the default schema.

TEST_F(KORVtiConnectionTest, ClassLookUpsNeedAConnectionAndAnswerTheNoClassValueWhenNothingFits) {
  int16_t classId = 0;
  EXPECT_EQ(KORVantorelServices::Read_SCE_DocumentTableNameForNewFrom(classId), E_FAIL);
  EXPECT_EQ(classId, KORVtiNoClassId);
  EXPECT_EQ(KORVantorelServices::RetrieveCommonDocumentsSuperClassID(classId), E_FAIL);
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  // No table configured for New From: the classes are not walked.
  classId = 0;
  EXPECT_EQ(KORVantorelServices::Read_SCE_DocumentTableNameForNewFrom(classId), S_OK);
  EXPECT_EQ(classId, KORVtiNoClassId);
}

TEST_F(KORVtiConnectionTest, TheDocumentsSuperClassIsTheOneEveryManagedClassDerivesFrom) {
  namespace C = KORPdmDefaultClass;
  struct Case {
    const char* what;
    int drawingParent;  // -1: as the default schema has it
    int16_t expected;
  };
  const Case cases[] = {
      {"one super-class for all", -1, C::Document},
      {"the drawings under another super-class", C::Project, KORVtiNoClassId},
      {"the drawings a root class of their own", 0, KORVtiNoClassId},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.drawingParent >= 0)
      RunSql("UPDATE PDM_CLASSES SET PARENT_ID=" + std::to_string(c.drawingParent) +
             " WHERE CLASS_ID=" + std::to_string(C::Drawing));
    AnswerLogin();
    ASSERT_EQ(Engine()->Connect("", ""), S_OK);
    int16_t classId = 0;
    EXPECT_EQ(KORVantorelServices::RetrieveCommonDocumentsSuperClassID(classId), S_OK);
    EXPECT_EQ(classId, c.expected);
    ASSERT_EQ(Engine()->Disconnect(), S_OK);
  }
}

TEST_F(KORVtiConnectionTest, MultisiteNeedsTheSwitchRemoteVaultsAndTheCopyFromThem) {
  int multisite = 0;
  EXPECT_EQ(KORVtiCheckMultisiteEnv(IVtSession(), multisite), E_FAIL);
  EXPECT_EQ(multisite, -1);
  struct Case {
    const char* what;
    const char* check;
    bool remote;
    const char* copy;
    int expected;
  };
  const Case cases[] = {
      {"switch off", nullptr, true, "YES", 0},
      {"switch on, one site", "1", false, "YES", 0},
      {"switch on, remote vaults copied from", "1", true, "YES", 1},
      {"switch on, remote vaults not copied from", "1", true, "0", 0},
      {"switch on, the copy in lower case", "1", true, "yes", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORTestEnv check("KORVTI_CHECK_MULTISITE", c.check);
    KORPdmConfig config;
    ASSERT_TRUE(KORPdmConfig::Load(ConfigPath(), config).IsOk());
    ASSERT_TRUE(config.SetValue("$Local\\LifeCycleSetUp\\CopyFileFromRemoteVault", c.copy).IsOk());
    AnswerLogin();
    ASSERT_EQ(Engine()->Connect("", ""), S_OK);
    ASSERT_TRUE(CoreSession().Database().SetRemoteVaults(c.remote).IsOk());
    multisite = -5;
    EXPECT_EQ(KORVtiCheckMultisiteEnv(VtCADInterface->GetSession(), multisite), S_OK);
    EXPECT_EQ(multisite, c.expected);
    ASSERT_EQ(Engine()->Disconnect(), S_OK);
  }
}

TEST_F(KORVtiConnectionTest, IsOperationAllowedFallsBackFromUndoCheckOutAndCheckIn) {
  namespace C = KORPdmDefaultClass;
  struct Case {
    const char* what;
    const char* classOperations;  // the only operations of the part class, none: all
    const char* operation;
    bool allowed;
  };
  const Case cases[] = {
      // A new object is not checked out: the PDM refuses its undo check out, yet it may be checked in.
      {"undo check out answers as check in", nullptr, "UNDOCHECKOUT", true},
      {"check in of a new object", nullptr, "CHECKIN", true},
      {"check out of a new object", nullptr, "CHECKOUT", false},
      {"check in refused, registration allowed", "'REGISTRATION'", "CHECKIN", true},
      {"undo check out never asks about itself", "'REGISTRATION','UNDOCHECKOUT'", "UNDOCHECKOUT", false},
      {"no fallback for other operations", "'REGISTRATION'", "SAVE", false},
  };
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunSql("DELETE FROM PDM_CLASS_OPERATIONS");
    if (c.classOperations)
      RunSql("INSERT INTO PDM_CLASS_OPERATIONS(CLASS_ID, OPERATION_ID) SELECT " + std::to_string(C::Part) +
             ", OPERATION_ID FROM PDM_OPERATIONS WHERE NAME IN (" + c.classOperations + ")");
    AnswerLogin();
    ASSERT_EQ(Engine()->Connect("", ""), S_OK);
    KORDocumentRef part = SavedInWork("KORPart", "Allowed" + std::to_string(++made) + ".KORPart");
    KORVtiTestInPdm(CoreSession(), part);
    KORIDBItemInt_var item(part->GetObject());
    ASSERT_TRUE(item);
    EXPECT_EQ(KORVtiGetDBConnection(1)->IsOperationAllowed(item, c.operation), c.allowed);
    ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
    ASSERT_EQ(Engine()->Disconnect(), S_OK);
  }
}

TEST_F(KORVtiConnectionTest, WithAnApplicationFrameTheConnectionIsTheFramesAndEndsWithIt) {
  KORIDBConnection_var onSession = KORVtiGetDBConnection(0);
  ASSERT_TRUE(onSession);
  EXPECT_EQ(onSession->GetImpl()->GetExtendedObject(), KORSession::GetPtrSession());
  KORApplicationFrame& frame = KORApplicationFrame::Create();
  KORIDBConnection_var onFrame = KORVtiGetDBConnection(0);
  ASSERT_TRUE(onFrame);
  EXPECT_EQ(onFrame->GetImpl()->GetExtendedObject(), &frame);
  {
    NotificationCounter counter(onFrame->GetImpl());
    AnswerLogin();
    ASSERT_EQ(Engine()->Connect("", ""), S_OK);
    EXPECT_EQ(counter.StatusChanged(), 1) << "told on the frame's connection";
    EXPECT_EQ(KORVtiIsConnected(), 1);
  }
  onFrame = KORIDBConnection_var();
  // The frame goes: its connection closes quietly.
  KORApplicationFrame::Destroy();
  ExpectDisconnected();
  EXPECT_EQ(KORSession::GetPtrSession()->LifeCycleObjectCount(), 0u) << "the killer was taken back";
  EXPECT_EQ(KORVtiGetDBConnection(0)->GetImpl()->GetExtendedObject(), KORSession::GetPtrSession());
}

}  // namespace

namespace {

TEST_F(KORVtiConnectionTest, TheStartVariablesArePutBackAndTheHooksRunAroundTheDisconnect) {
  KORTestEnv install("KORInstallPath", "/opt/host");
  KORUnsetEnv("KORSTART_TMSTMP");
  struct Hooks : KORVtiDisconnectHooks {
    std::vector<std::string> calls;
    void Before() override { calls.push_back("before"); }
    void After() override { calls.push_back("after"); }
  };
  auto hooks = std::make_shared<Hooks>();
  KORVtiSetDisconnectHooks(hooks);
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  EXPECT_STREQ(KORGetEnv("KORInstallPath"), "/opt/host");
  // A variable that was not set comes back set and empty.
  ASSERT_NE(KORGetEnv("KORSTART_TMSTMP"), nullptr);
  EXPECT_STREQ(KORGetEnv("KORSTART_TMSTMP"), "");
  EXPECT_TRUE(hooks->calls.empty());
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(hooks->calls, (std::vector<std::string>{"before", "after"}));
  KORVtiSetDisconnectHooks(nullptr);
}

TEST_F(KORVtiConnectionTest, ARefusedPasswordIsNeitherShownNorTraced) {
  KORVtiSetUI(0);
  std::string trace;
  {
    KORPdmTraceCapture capture([&trace](std::string_view line) { trace += std::string(line) + "\n"; });
    EXPECT_EQ(KORVtiGetDBConnection(1)->ConnectWithUI("admin", "Guessed-Pa55", ""), E_FAIL);
  }
  EXPECT_EQ(trace.find("Guessed-Pa55"), std::string::npos) << trace;
  EXPECT_EQ(KORUIJournal::Instance().Print().find("Guessed-Pa55"), std::string::npos);
  ExpectDisconnected();
}

}  // namespace

TEST_F(KORVtiConnectionTest, TheHolvaneTablesAreEmptiedAtConnectOnlyWhenTheSwitchAsks) {
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  ASSERT_NE(tables, nullptr);
  const KORUnicodeString storage("Holvane://DBExtractor?CLASSID.EQ.12.AND.OBJECTID.EQ.7.AND.Vers.EQ.1");
  for (const char* value : {static_cast<const char*>(nullptr), "1"}) {
    SCOPED_TRACE(value ? "switch on" : "switch off");
    TearDown();
    SetUp();
    KORTestEnv clear("KORVTI_CLEAR_HASH_TABLES", value);
    ASSERT_EQ(tables->RegisterStorageName(storage, "/work/A.KORPart"), S_OK);
    AnswerLogin();
    ASSERT_EQ(Engine()->Connect("", ""), S_OK);
    EXPECT_EQ(tables->GetCount(), value ? 0 : 1);
    EXPECT_EQ(Engine()->Disconnect(), S_OK);
    tables->ClearTables();
  }
}

TEST_F(KORVtiConnectionTest, ADisconnectForgetsTheScreenRefreshSetting) {
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  KORVtiRefreshScreen(1);
  ASSERT_FALSE(KORVtiRefreshScreenCache->IsEmpty());
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_TRUE(KORVtiRefreshScreenCache->IsEmpty());
}

// Documents already in session when the connect comes: a document of the Holvane environment whose file
// changed behind the session is no longer trusted as the PDM's, and the user is told once; one in step and
// one of another environment are left as they are.
TEST_F(KORVtiConnectionTest, AtConnectADocumentOutOfStepWithItsFileLeavesTheHolvaneEnvironment) {
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  ASSERT_NE(tables, nullptr);
  auto inHolvane = [&](const char* name, int objectId) {
    KORDocumentRef document = SavedInWork("KORPart", name);
    const std::string path = document->GetPhysicalPath();
    KORUnicodeString storage;
    EXPECT_EQ(KORHolvaneDocId::ComputeStorageName(12, objectId, storage), S_OK);
    EXPECT_EQ(tables->RegisterStorageName(storage, KORUnicodeString::FromUTF8(path)), S_OK);
    KORIDocId id;
    EXPECT_EQ(KORHolvaneDocId::ComputeIdentifier(storage, id), S_OK);
    EXPECT_EQ(PutHolvaneEnv(document, id), S_OK);
    EXPECT_EQ(document->GetDocEnvironment(), KORHolvaneEnvironmentName);
    return document;
  };
  KORDocumentRef changed = inHolvane("Changed.KORPart", 7);
  KORDocumentRef inStep = inHolvane("InStep.KORPart", 8);
  { std::ofstream(changed->GetPhysicalPath(), std::ios::app) << "\n"; }
  ASSERT_EQ(changed->GetSaveFlag(), 1);

  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_EQ(Shown("CriticalErrorConnect"), 1) << KORUIJournal::Instance().Print();
  EXPECT_EQ(changed->GetSaveFlag(), 0) << "the user must save it again";
  EXPECT_NE(changed->GetDocEnvironment(), KORHolvaneEnvironmentName);
  EXPECT_EQ(inStep->GetDocEnvironment(), KORHolvaneEnvironmentName);
  EXPECT_EQ(inStep->GetSaveFlag(), 1);
  EXPECT_EQ(Engine()->Disconnect(), S_OK);
  tables->ClearTables();
}

// A database not prepared for template projects: the user is warned; closing the warning instead of
// confirming it gives the connect up. Without user interface the connect goes on unwarned.
TEST_F(KORVtiConnectionTest, ADatabaseWithoutTemplateProjectsWarnsAndTheUserMayGiveUp) {
  RunSql("DELETE FROM PDM_ATTRIBUTES WHERE NAME='CN_TEMPLATE_PROJECT'");
  AnswerLogin();
  KORUIJournal::Instance().QueueAnswer("NewFromWarning", KORUIAnswer::Button(KORUIButtonClose));
  EXPECT_EQ(Engine()->Connect("", ""), E_FAIL);
  EXPECT_EQ(Shown("NewFromWarning"), 1);
  ExpectDisconnected();
  EXPECT_EQ(OpenSessions(), 0);

  KORUIJournal::Instance().Reset();
  AnswerLogin();
  EXPECT_EQ(Engine()->Connect("", ""), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_EQ(Shown("NewFromWarning"), 1) << "confirmed with OK, its default";
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_EQ(Engine()->Disconnect(), S_OK);

  KORUIJournal::Instance().Reset();
  KORVtiSetUI(0);
  EXPECT_EQ(KORVtiGetDBConnection(1)->ConnectWithUI("admin", KORTestPdmInstallation::kAdminPassword, ""), S_OK);
  EXPECT_EQ(Shown("NewFromWarning"), 0);
  EXPECT_EQ(KORVtiIsConnected(), 1);
}

// What the user sees of the PDM in the product tree of documents already in session: nothing before the
// connect, the state of the part the PDM holds once connected, nothing again after the disconnect.
TEST_F(KORVtiConnectionTest, TheStateOfDocumentsInSessionShowsInTheirTreeWhileConnected) {
  KORDocumentRef plate = SavedInWork("KORPart", "Plate.KORPart");
  KORDocumentRef pin = SavedInWork("KORPart", "Pin.KORPart");
  KORDocumentRef hinge = SavedInWork("KORProduct", "Hinge.KORProduct", {plate, pin});

  // The plate was saved and checked in by an earlier session of the designer.
  {
    Connection earlier = LoggedIn();
    KORPdmClient* client = KORPdmRunningClient();
    KORVtiTestInPdm(client->Session(client->SessionCount() - 1), plate, 1);
  }
  // The masks drawn over the node of the product's instance of that part, the plate being the first.
  auto masksOf = [&](const std::string& part) {
    const std::vector<KORTreeNode> nodes = KORTreeView::Draw(hinge);
    const std::size_t at = part == "Plate" ? 1 : 2;
    EXPECT_GT(nodes.size(), at);
    return nodes.size() > at ? nodes[at].masks : std::vector<std::string>{};
  };
  EXPECT_TRUE(masksOf("Plate").empty());

  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK) << KORUIJournal::Instance().Print();
  EXPECT_EQ(hinge->GetProviders("KORIIconProvider").size(), 1u);
  EXPECT_EQ(hinge->GetProviders("KORIPrdNodeShortHelpProvider").size(), 1u);
  EXPECT_EQ(masksOf("Plate"), std::vector<std::string>{"I_MaskCheckedIn"});
  EXPECT_TRUE(masksOf("Pin").empty()) << "the PDM does not hold it";

  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_TRUE(hinge->GetProviders("KORIIconProvider").empty());
  EXPECT_TRUE(hinge->GetProviders("KORIPrdNodeShortHelpProvider").empty());
  EXPECT_TRUE(masksOf("Plate").empty());
}

// The host's status bar follows the connection through its status-changed notification: one line per
// change, however often the field is asked to watch, and none once the session has ended.
TEST_F(KORVtiConnectionTest, TheStatusBarShowsEachChangeOfTheConnectionOnce) {
  KORSession& session = *KORSession::GetPtrSession();
  KORPdmStatusField::Watch(session);
  KORPdmStatusField::Watch(session);
  auto shown = [] {
    std::vector<std::string> texts;
    for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor(KORPdmStatusField::Name))
      texts.push_back(entry.text);
    return texts;
  };
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  EXPECT_EQ(shown(), std::vector<std::string>{"Connected"});
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(shown(), (std::vector<std::string>{"Connected", "Not connected"}));

  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  KORSession::End();  // disconnects through the session's end, after the field stopped watching
  EXPECT_EQ(shown().size(), 3u);
  EXPECT_EQ(KORVtiIsConnected(), 0);
  KORSession::Create("connect test");
}

// Refreshing the state display redraws the nodes of the documents the PDM can hold.
TEST_F(KORVtiConnectionTest, RefreshingTheStateDisplayRedrawsTheDocumentsInSession) {
  KORDocumentRef part = SavedInWork("KORPart", "Shown.KORPart");
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  KORTreeView::ForgetRedraws();
  EXPECT_EQ(KORVtiGetDBConnection(1)->RefreshStateDisplay(), S_OK);
  bool redrawn = false;
  for (const KORNodeRedraw& redraw : KORTreeView::RecordedRedraws()) redrawn = redrawn || redraw.document == part->GetDisplayName();
  EXPECT_TRUE(redrawn) << KORTreeView::RecordedRedraws().size();
}

// What the module learned of documents during a connection is forgotten with it: a migration that failed
// is tried again at the next connection.
TEST_F(KORVtiConnectionTest, ADisconnectForgetsTheMigrationsThatFailed) {
  KORDocumentRef part = SavedInWork("KORPart", "Old.KORPart");
  AnswerLogin();
  ASSERT_EQ(Engine()->Connect("", ""), S_OK);
  const KORIDBItemInt_var item(part->GetObject());
  ASSERT_EQ(KORVtiMigrationManager::RecordFailedItem(item), S_OK);
  ASSERT_EQ(KORVtiMigrationManager::FindFailedItem(item), 1);
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(item), 0);
}

// The PDM side connected but the host cannot make the engine: the connect fails and leaves nothing open,
// rather than a connected flag without an engine.
TEST_F(KORVtiConnectionTest, AnEngineThatCannotBeMadeUndoesThePdmSideOfTheConnect) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  ASSERT_TRUE(KORIVtiEngineManager_var(KORSession::GetPtrSession()));
  NotificationCounter counter(ConnectionObject());
  AnswerLogin();
  HRESULT result = S_OK;
  {
    KORAllocationFailureScope noObjects;
    result = connection->ConnectWithUI("", "", "");
    ASSERT_GT(noObjects.Refused(), 0) << "the engine was asked for";
  }
  EXPECT_EQ(result, E_FAIL);
  // The PDM side went through (login shown, no failure box of a refused PDM connect).
  EXPECT_EQ(Shown("VantorelLogin"), 1);
  EXPECT_EQ(Shown("Vantorel"), 0) << KORUIJournal::Instance().Print();
  ExpectDisconnected();
  EXPECT_EQ(OpenSessions(), 0);
  EXPECT_EQ(counter.StatusChanged(), 0);
  EXPECT_EQ(KORSession::GetPtrSession()->LifeCycleObjectCount(), 0u);
}
