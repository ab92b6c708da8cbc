// The connection and mode commands against a fresh PDM, as a user runs them from the toolbar: connect with
// the PDM's login answered in the journal, the batch-mode header and the user-interface mode, disconnect.
#include "KORApplication.h"
#include "KORCmdHeader.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "connection/KORVtiConnect.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmFixture.h"
#include "base/KORVtiStateCommand.h"

#include <KORIntegrationEngineManager.h>
#include <KORObjectAllocator.h>
#include <KORPdmClient.h>
#include <KORVtiItemServices.h>

#include <memory>
#include <string>

namespace {

constexpr const char* kBatchHeader = "KORVtiBatchModeGlobal";

class KORVtiCommandsPdmTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORApplication::Reset();
    KORSession::Create();
    KORVtiConnect::ResetRecordModeCache();
    // Documents in the File environment: this host has no PDM locator to check for.
    UseHolvaneDocEnvMode(0);
    SetEngineUIMode(0);  // as the engine is at load
    KORCmdHeaderList::Add(std::make_unique<KORCheckHeader>(kBatchHeader, "KORVtiBatchModeCheck", "KORVtiBatchModeUncheck"));
  }
  void TearDown() override {
    if (KORVtiIsConnected()) Run("KORVtiDisconnect");
    KORCmdHeaderList::Remove(kBatchHeader);
    KORSession::End();
    KORApplication::Reset();
    KORVtiConnect::ResetRecordModeCache();
    KORVtiSetUI(1);  // as the services library is at load
    KORVtiPdmTest::TearDown();
  }

  static void QueueLogin(const char* password = "secret") {
    KORUIJournal::Instance().QueueAnswer(
        "VantorelLogin", KORUIAnswer::Button(KORUIButtonOK).Type("Login", "admin").Type("Password", password));
  }
  // Starts the command as the framework does and lets the loop destroy it, as after a click.
  static void Run(const char* className) {
    KORCommand* command = KORCmdCreation::Start(className);
    ASSERT_NE(command, nullptr) << className;
    KORCommandRef<KORCommand> alive(command);
    EXPECT_EQ(command->DelayedDestructionRequests(), 1) << className;
    KORApplication::MainApplication()->Settle();
    EXPECT_FALSE(alive) << className;
  }
  static void Click(const char* header) {
    KORCmdHeader* found = KORCmdHeaderList::Find(header);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->Start(), nullptr);
    KORApplication::MainApplication()->Settle();
  }
  static int HeaderState() { return KORCmdHeaderList::Find(kBatchHeader)->GetState(); }
  static int EngineUIMode() {
    KORIVtiEngineInt_var engine;
    return SUCCEEDED(KORVtiGetCurrentEngine(engine)) ? engine->GetUIMode() : -1;
  }
  static std::string CurrentEngineName() {
    KORString name;
    KORIVtiEngineManager_var manager = KORIntegrationEngineManager::OfCurrentSession();
    if (manager) manager->GetCurrentEngineName(name);
    return name.ConvertToChar();
  }
  static void SetEngineUIMode(int mode) {
    KORIVtiEngineManager_var manager = KORIntegrationEngineManager::OfCurrentSession();
    ASSERT_TRUE(manager);
    KORBaseUnknown_var engine;
    ASSERT_EQ(manager->GetEngine("ZELEngine", engine), S_OK);
    KORIVtiEngineInt_var(engine.get())->SetUIMode(mode);
  }
  static std::size_t LoginsShown() { return KORUIJournal::Instance().EntriesFor("VantorelLogin").size(); }
  static std::string BatchModeValue() {
    KORUnicodeString value;
    VR_GetPrivateProfileString(KORVtiSettings::BatchMode, value);
    return value.ToUTF8();
  }

  void Connect() {
    QueueLogin();
    Run("KORVtiConnect");
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }
};

TEST_F(KORVtiCommandsPdmTest, ConnectLogsInThroughThePdmsOwnLoginAndDisconnectEndsTheConnection) {
  QueueLogin();
  Run("KORVtiConnect");
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_EQ(CurrentEngineName(), "ZELEngine");
  EXPECT_EQ(EngineUIMode(), 1);
  EXPECT_EQ(KORUIJournal::Instance().PendingAnswers("VantorelLogin"), 0u);

  Run("KORVtiDisconnect");
  EXPECT_EQ(KORVtiIsConnected(), 0);
  // Disconnected, a second disconnect has nothing to end.
  Run("KORVtiDisconnect");
  EXPECT_EQ(KORVtiIsConnected(), 0);
}

TEST_F(KORVtiCommandsPdmTest, ConnectWhileConnectedAsksNoSecondLogin) {
  Connect();
  Run("KORVtiConnect");
  EXPECT_EQ(KORVtiIsConnected(), 1);
  EXPECT_EQ(LoginsShown(), 2u);  // the one showing and its answer
}

TEST_F(KORVtiCommandsPdmTest, CancelledLoginLeavesTheSessionDisconnected) {
  Run("KORVtiConnect");  // no answer queued: the login dialog's default is Cancel
  EXPECT_EQ(LoginsShown() > 0, true);
  EXPECT_EQ(KORVtiIsConnected(), 0);
  // The user tries again and logs in this time.
  QueueLogin();
  Run("KORVtiConnect");
  EXPECT_EQ(KORVtiIsConnected(), 1) << KORUIJournal::Instance().Print();
}

TEST_F(KORVtiCommandsPdmTest, ARefusedEngineSelectionConnectsNothing) {
  KORSession::Create();  // a session whose manager has made no engine yet
  KORCommand* command = KORCmdCreation::Create("KORVtiConnect");
  ASSERT_NE(command, nullptr);
  QueueLogin();
  {
    KORAllocationFailureScope scope;  // the engine cannot be made
    command->Start();
  }
  KORApplication::MainApplication()->Settle();
  EXPECT_EQ(LoginsShown(), 0u);
  EXPECT_EQ(KORVtiIsConnected(), 0);
  EXPECT_NE(CurrentEngineName(), "ZELEngine");
}

// The variable only decides the engine's user-interface mode for the connect; whether the connect gets
// through without dialogs is the connection's business.
TEST_F(KORVtiCommandsPdmTest, RecordModeConnectsWithoutUserInterfaceAndIsReadOncePerProcess) {
  {
    KORTestEnv record("ZEL_RECORD_MODE", "");
    Run("KORVtiConnect");
    EXPECT_EQ(EngineUIMode(), 0);
    EXPECT_EQ(KORVtiUseUI(), 0);
  }
  // The variable is gone now, but the process read it already.
  Run("KORVtiConnect");
  EXPECT_EQ(EngineUIMode(), 0);

  // A new process, without the variable, connects with user interface.
  KORVtiConnect::ResetRecordModeCache();
  Run("KORVtiConnect");
  EXPECT_EQ(EngineUIMode(), 1);
}

// A host in batch has nobody at the screen: the connect runs the engine without user interface, and a host
// out of batch again connects with it.
TEST_F(KORVtiCommandsPdmTest, AHostInBatchConnectsWithoutUserInterface) {
  KORApplication::SetBatch(true);
  Run("KORVtiConnect");
  EXPECT_EQ(EngineUIMode(), 0);
  EXPECT_EQ(KORVtiUseUI(), 0);
  KORApplication::SetBatch(false);
  Run("KORVtiConnect");
  EXPECT_EQ(EngineUIMode(), 1);
  EXPECT_EQ(KORVtiUseUI(), 1);
}

TEST_F(KORVtiCommandsPdmTest, UserInterfaceModeCommandsSwitchTheEngineOnlyWhileConnected) {
  Run("KORVtiUIModeUnCheck");
  Run("KORVtiUIModeCheck");
  EXPECT_EQ(EngineUIMode(), 0);  // as the engine was loaded

  Connect();
  // The mode the engine keeps is the one the module's roads ask before they show a dialog.
  Run("KORVtiUIModeUnCheck");
  EXPECT_EQ(EngineUIMode(), 0);
  EXPECT_EQ(KORVtiUseUI(), 0);
  Run("KORVtiUIModeCheck");
  EXPECT_EQ(EngineUIMode(), 1);
  EXPECT_EQ(KORVtiUseUI(), 1);

  Run("KORVtiUIModeUnCheck");
  Run("KORVtiDisconnect");
  Run("KORVtiUIModeCheck");
  EXPECT_EQ(EngineUIMode(), 0);
  EXPECT_EQ(KORVtiUseUI(), 0);
}

TEST_F(KORVtiCommandsPdmTest, BatchModeHeaderFollowsTheModeThePdmKeeps) {
  Connect();
  // A fresh installation stores "0", which is not "FALSE": batch mode is on from the connect.
  ASSERT_EQ(KORVtiGetDBConnection(0)->GetBatchMode(), 1);
  KORCmdHeaderList::Find(kBatchHeader)->SetState(1);

  Click(kBatchHeader);
  EXPECT_EQ(HeaderState(), 0);
  EXPECT_EQ(KORVtiGetDBConnection(0)->GetBatchMode(), 0);
  EXPECT_EQ(BatchModeValue(), "FALSE");

  Click(kBatchHeader);
  EXPECT_EQ(HeaderState(), 1);
  EXPECT_EQ(KORVtiGetDBConnection(0)->GetBatchMode(), 1);
  EXPECT_EQ(BatchModeValue(), "TRUE");
}

// Disconnected there is no batch mode in force: neither a check nor an uncheck leaves the header checked.
TEST_F(KORVtiCommandsPdmTest, BatchModeHeaderStaysUncheckedWhileDisconnected) {
  for (int before : {0, 1}) {
    KORCmdHeaderList::Find(kBatchHeader)->SetState(before);
    Click(kBatchHeader);
    EXPECT_EQ(HeaderState(), 0) << "header " << before << " before the click";
    EXPECT_EQ(KORVtiGetDBConnection(0)->GetBatchMode(), -1);
  }
}

// Whatever the PDM client does, the header ends showing the mode the connection reports.
TEST_F(KORVtiCommandsPdmTest, BatchModeHeaderAgreesWithTheConnectionAfterThePdmClientHasDied) {
  Connect();
  KORPdmRunningClient()->Faults().Die();
  for (int click = 0; click < 2; ++click) {
    Click(kBatchHeader);
    EXPECT_EQ(HeaderState(), KORVtiGetDBConnection(0)->GetBatchMode() == 1 ? 1 : 0) << "click " << click;
  }
}

// A command of the save family: the shared launch graph, Activate and Cancel, and a task body that counts.
class LaunchedCommand : public KORVtiStateCommand {
 public:
  LaunchedCommand() : KORVtiStateCommand("KORVtiSave") {}
  void BuildGraph() override { BuildLaunchGraph("LaunchSaveHolvane"); }
  int Activate() override { return ActivateLaunch(); }
  int Cancel() override { return CancelLaunch(); }
  HRESULT RunTask(KORIProgressTaskUI*) override {
    ++runs;
    return S_OK;
  }
  int runs = 0;
};

TEST_F(KORVtiCommandsPdmTest, ASaveFamilyCommandWhileDisconnectedShowsNoProgressAndRunsNothing) {
  auto* command = new LaunchedCommand();
  command->Start();
  EXPECT_EQ(command->GetBehavior(), 0x40);
  EXPECT_EQ(command->GetLaunchAgent(), nullptr);
  EXPECT_EQ(command->runs, 0);
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor(KORTaskController::WindowName()).empty());
  EXPECT_EQ(command->DelayedDestructionRequests(), 0);
  KORCommandDeletion(command);
}

TEST_F(KORVtiCommandsPdmTest, ASaveFamilyCommandWhileConnectedRunsItsTaskOnceAndEndsItself) {
  Connect();
  auto* command = new LaunchedCommand();
  KORCommandRef<LaunchedCommand> alive(command);
  command->Start();
  ASSERT_NE(command->GetLaunchAgent(), nullptr);
  EXPECT_EQ(command->GetLaunchAgent()->GetName(), "LaunchSaveHolvane");
  EXPECT_EQ(command->runs, 1);
  EXPECT_EQ(KORUIJournal::Instance().EntriesFor(KORTaskController::WindowName()).size(), 2u);  // show, end
  EXPECT_EQ(command->DelayedDestructionRequests(), 1);
  KORApplication::MainApplication()->Settle();
  EXPECT_FALSE(alive);
}

TEST_F(KORVtiCommandsPdmTest, CancellingASaveFamilyCommandDropsItsLaunchAgent) {
  Connect();
  auto* command = new LaunchedCommand();
  command->BuildGraph();
  KORCommandRef<KORDialogAgent> agent(command->GetLaunchAgent());
  ASSERT_TRUE(agent);
  EXPECT_EQ(command->Cancel(), 0);
  KORApplication::MainApplication()->Settle();
  EXPECT_FALSE(agent);
  EXPECT_EQ(command->runs, 0);
  KORCommandDeletion(command);
}

}  // namespace
