// The window utility against the PDM client's real main window and the host frame's, and the PDM's view
// windows at disconnect and after a document is made, with the module connected to a fresh PDM.
#include "CCADDllAppTestSupport.h"
#include "engine/CCADDllApp.h"
#include "KORFrame.h"
#include "KORIVtiEngineManager.h"
#include "KORSession.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "engine/KORVtiEventsSink.h"
#include "KORVtiPdmFixture.h"
#include "session/KORVtiWindowsUtility.h"
#include "WinWindow.h"
#include "ZELEngine.h"

namespace {

// Windows are found by class name, so a form left over from one test would be picked up by the
// next. For that reason the window state is reset both before the base fixture is set up and after
// it is torn down.
class KORVtiWindowsUtilityTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORResetWindowsForTests();
    KORVtiPdmTest::SetUp();
  }
  // Undoes things in reverse order: first the host frame and the client reference a test body may
  // have made, then the base fixture, and last the window reset that SetUp did first.
  void TearDown() override {
    KORApplicationFrame::Destroy();
    application.Release();
    KORVtiPdmTest::TearDown();
    KORResetWindowsForTests();
  }

  // The PDM client started, with or without its user interface.
  void StartClient(bool userInterface) {
    KORPdmAutomationOptions options;
    options.installationFolder = Folder();
    options.userInterface = userInterface;
    ASSERT_EQ(KORPdmRegisterAutomation(options), S_OK);
    application = Application();
    // A main form is expected even without user interface. FindWindowA also finds windows that are
    // not visible, so a hidden client still passes here.
    ASSERT_NE(MainForm(), nullptr);
  }
  // Looked up anew on each call rather than kept, because tests restart the client and an old
  // handle would then be dead. Gives null while no client runs.
  static HWND MainForm() { return FindWindowA("TVantorelMainForm", nullptr); }
  // GetWindowPlacement fails unless the length is filled in first. If the call does fail, the
  // zeroed structure would read as SW_HIDE, which is why the result is checked here as well.
  static UINT ShowCmd(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    EXPECT_TRUE(GetWindowPlacement(window, &placement));
    return placement.showCmd;
  }

  // Reference to the started client. Tests that start the client again release it first, before
  // unregistering the automation.
  IVtApplication application;
};

TEST_F(KORVtiWindowsUtilityTest, MinimiseAndRestoreTouchOnlyAShownPdmMainWindow) {
  enum class Client { Absent, Hidden, Shown };
  struct Case {
    // For Absent there is no form to measure, so the two numbers in its row are never compared.
    Client client;
    UINT afterMinimise;
    UINT afterRestore;
  };
  const Case cases[] = {
      {Client::Absent, 0, 0},
      {Client::Hidden, SW_HIDE, SW_HIDE},
      {Client::Shown, SW_SHOWMINIMIZED, SW_SHOWNORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.client));
    // The previous case's client has to be gone before the next one starts, or MainForm would find
    // the old form and the case would measure the wrong window.
    KORResetWindowsForTests();
    application.Release();
    KORPdmUnregisterAutomation();
    // Another program's window that happens to be on the desktop is never touched.
    HWND other = KORWinCreateWindow(u"TOtherForm", u"other", true);
    if (c.client != Client::Absent) StartClient(c.client == Client::Shown);

    KORVtiWindowsUtility::MinimizeVantorelEditor();
    if (c.client == Client::Absent) {
      // Minimising must not start a client just to have something to minimise.
      EXPECT_EQ(MainForm(), nullptr);
    } else {
      // For the hidden client this expects SW_HIDE: a minimise that went ahead regardless would
      // turn an invisible window into an iconic one.
      EXPECT_EQ(ShowCmd(MainForm()), c.afterMinimise);
    }
    KORVtiWindowsUtility::RestoreVantorelEditor();
    if (c.client != Client::Absent) {
      EXPECT_EQ(ShowCmd(MainForm()), c.afterRestore);
    }
    // Read after both calls, so one check covers minimise and restore alike.
    EXPECT_EQ(ShowCmd(other), UINT(SW_SHOWNORMAL));
  }
}

TEST_F(KORVtiWindowsUtilityTest, ARestoreBringsBackAMaximisedOrMinimisedWindowToNormal) {
  StartClient(true);
  // Restoring from maximised must end in the normal state too, not leave the window maximised
  // because it was never iconic.
  ShowWindow(MainForm(), SW_SHOWMAXIMIZED);
  KORVtiWindowsUtility::RestoreVantorelEditor();
  EXPECT_EQ(ShowCmd(MainForm()), UINT(SW_SHOWNORMAL));
  KORVtiWindowsUtility::MinimizeVantorelEditor();
  KORVtiWindowsUtility::MinimizeVantorelEditor();  // twice is once
  EXPECT_TRUE(IsIconic(MainForm()));
  // A single restore has to undo both minimises; the calls are not counted against each other.
  KORVtiWindowsUtility::RestoreVantorelEditor();
  EXPECT_FALSE(IsIconic(MainForm()));
  EXPECT_TRUE(IsWindowVisible(MainForm()));
}

TEST_F(KORVtiWindowsUtilityTest, TheHostWindowComesToTheFrontOverThePdmWindowWithInputAttachedOnlyMeanwhile) {
  StartClient(true);
  // The PDM window must be in front first, since the utility has to take the foreground from
  // another thread for the test to mean anything.
  ASSERT_TRUE(SetForegroundWindow(MainForm()));
  KORApplicationFrame& frame = KORApplicationFrame::Create();
  HWND host = frame.GetMainWindowHandle();
  const DWORD pdmThread = GetWindowThreadProcessId(MainForm(), nullptr);
  // Without the utility the host may not take the foreground from the PDM client's thread.
  ASSERT_FALSE(SetForegroundWindow(host));

  KORVtiWindowsUtility::SetKORVAWindowPosition();
  EXPECT_EQ(GetForegroundWindow(), host);
  // Attached threads share their input state, so an attachment left behind would go on tying the
  // host's focus and keyboard handling to the PDM client.
  EXPECT_FALSE(KORWinInputAttached(GetCurrentThreadId(), pdmThread));
}

TEST_F(KORVtiWindowsUtilityTest, NothingIsDoneWithoutAHostWindowOrWhenTheAttachmentIsRefused) {
  StartClient(true);
  struct Case {
    const char* name;
    bool frame;
    // The frame object stays while its window is destroyed, so the existence of a frame does not
    // prove there is a window to bring forward.
    bool hostWindowGone;
    // What is in front when the utility is called. The same window, or none, must be in front
    // afterwards.
    enum { PdmWindow, HostsOtherWindow, Nobody } foreground;
  };
  const Case cases[] = {
      {"no frame", false, false, Case::PdmWindow},
      {"the frame's window is gone", true, true, Case::PdmWindow},
      // The foreground belongs to this very thread: a thread cannot attach to itself.
      {"another window of the host in front", true, false, Case::HostsOtherWindow},
      // No foreground window: there is no thread to attach to.
      {"nothing in front", true, false, Case::Nobody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh desktop each time: nothing in front, the PDM client just started.
    KORApplicationFrame::Destroy();
    application.Release();
    KORPdmUnregisterAutomation();
    KORResetWindowsForTests();
    StartClient(true);
    HWND host = nullptr;
    if (c.frame) {
      host = KORApplicationFrame::Create().GetMainWindowHandle();
      if (c.hostWindowGone) DestroyWindow(host);
    }
    // Created in each case but brought forward in just one, so its mere presence is shown to make
    // no difference in the others.
    HWND hostsOther = KORWinCreateWindow(u"THostPanel", u"panel", true);
    // Stays null for Nobody, which then matches the null that GetForegroundWindow returns when
    // nothing is in front.
    HWND expected = nullptr;
    if (c.foreground == Case::PdmWindow) expected = MainForm();
    if (c.foreground == Case::HostsOtherWindow) expected = hostsOther;
    if (expected) {
      ASSERT_TRUE(SetForegroundWindow(expected));
    }
    // Creating the frame and the panel must not have moved the foreground already, or the
    // comparison after the call would prove nothing.
    ASSERT_EQ(GetForegroundWindow(), expected);

    KORVtiWindowsUtility::SetKORVAWindowPosition();
    EXPECT_EQ(GetForegroundWindow(), expected);
    // Leaving early must not leave the threads attached either.
    EXPECT_FALSE(KORWinInputAttached(GetCurrentThreadId(), GetWindowThreadProcessId(MainForm(), nullptr)));
    DestroyWindow(hostsOther);
  }
}

// The module connected through its engine while the person's own PDM session is open in the same client, with
// view windows of that session on the screen; the module's session joins it, as the PDM's login does.
class KORVtiPdmViewWindowsTest : public KORVtiWindowsUtilityTest {
 protected:
  void SetUp() override {
    KORVtiWindowsUtilityTest::SetUp();
    KORSession::Create("windows test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
    Register();
    // The person logs in before the module connects, so session 0 of the client is the person's.
    // The disconnect test relies on this when it asks for Session(0).
    own = LoggedIn();
    ownServices = own.application.GetGUIService(own.session);
    ASSERT_TRUE(ownServices);
  }
  // The module disconnects first, while the client and the person's session still exist. The
  // person's service and connection are dropped next, and the client reference goes in the base
  // class.
  void TearDown() override {
    if (KORVtiIsConnected()) Engine()->Disconnect();
    ownServices.Release();
    own = Connection();
    KORSession::End();
    KORVtiResetVtEventsSink();
    KORVtiWindowsUtilityTest::TearDown();
  }

  static KORIVtiEngineInt_var Engine() {
    KORIVtiEngineInt_var engine = KORVtiTestEngine();
    EXPECT_TRUE(engine);
    return engine;
  }
  void ConnectModule() {
    ASSERT_EQ(Engine()->Connect("", ""), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }
  // Opens the window through the person's service, not the module's. In these tests style 0 is a
  // workspace window and styles 1 and 4 are floating ones; states 0, 1, 2 and 3 are hidden,
  // normal, minimised and maximised.
  IVtViewWindow Open(const char* title, long style, long state) {
    IVtViewWindow window = ownServices.NewViewWindow();
    window.SetTitle(title);
    window.SetStyle(style);
    window.SetWindowState(state);
    return window;
  }
  // Asks the client for its collection each time, so windows closed by a disconnect are no longer
  // counted.
  long OpenCount() const { return ownServices.GetSmViewWindows().GetCount(); }

  Connection own;
  IVtGUIServices ownServices;
};

TEST_F(KORVtiPdmViewWindowsTest, DisconnectClosesEveryViewWindowThoughThePersonsSessionStaysOpen) {
  // Four windows catch a loop that closes by rising index while the list shrinks: it would close
  // the first, then the third, and stop with the second and fourth still open.
  for (const char* title : {"first", "second", "third", "fourth"}) Open(title, 0, 1);
  ConnectModule();
  ASSERT_EQ(OpenCount(), 4);

  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(KORVtiIsConnected(), 0);
  EXPECT_EQ(OpenCount(), 0);
  // The window itself must be gone as well, not just its entry in the collection.
  EXPECT_EQ(FindWindowA("TVantorelViewWindow", nullptr), nullptr);
  EXPECT_TRUE(KORPdmRunningClient()->Session(0).IsLoggedIn());  // only the module's session ended
}

TEST_F(KORVtiPdmViewWindowsTest, AFailingCloseEndsOnlyItsOwnStepOfTheDisconnect) {
  Open("one", 0, 1);
  ConnectModule();
  // Set after connecting, so the fault meets the disconnect alone.
  KORPdmRunningClient()->Faults().FailWithError("Close", "the PDM client does not answer");
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  KORPdmRunningClient()->Faults().ClearAll();
  EXPECT_EQ(KORVtiIsConnected(), 0);
  // The steps besides closing the windows must still run, so both global interfaces are unbound
  // despite the error.
  EXPECT_FALSE(VtCADInterface->IsBound());
  EXPECT_FALSE(KORVtiGlobalApplication->IsBound());
  EXPECT_EQ(OpenCount(), 1);  // the PDM refused; nothing claimed it closed
}

TEST_F(KORVtiPdmViewWindowsTest, RestoreGivesOnlyWorkspaceWindowsTheirNormalStateAndOnlyWhileConnected) {
  struct Row {
    const char* title;
    long style;
    long state;
    // Style decides the result: style 0 ends in state 1 from any of the states listed, while
    // styles 1 and 4 keep what they had.
    long afterRestore;
  };
  const Row rows[] = {
      {"workspace minimised", 0, 2, 1},
      {"floating minimised", 1, 2, 2},
      {"workspace maximised", 0, 3, 1},
      {"floating hidden", 4, 0, 0},
      {"workspace hidden", 0, 0, 1},
  };
  std::vector<IVtViewWindow> windows;
  for (const Row& row : rows) windows.push_back(Open(row.title, row.style, row.state));

  KORVtiRestorePDMViewWindows();  // not connected: nothing
  for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(windows[i].GetWindowState(), rows[i].state) << rows[i].title;

  ConnectModule();
  KORVtiRestorePDMViewWindows();
  for (std::size_t i = 0; i < windows.size(); ++i)
    EXPECT_EQ(windows[i].GetWindowState(), rows[i].afterRestore) << rows[i].title;
}

TEST_F(KORVtiPdmViewWindowsTest, RestoreSurvivesAPdmClientThatHasDied) {
  Open("workspace", 0, 2);
  ConnectModule();
  // The fault is on the window state alone, so the connection still looks alive when the restore
  // begins and the error comes in the middle of it.
  KORPdmRunningClient()->Faults().FailWithError("WindowState", "gone");
  EXPECT_NO_THROW(KORVtiRestorePDMViewWindows());
  // The check below reads the same property, so the fault has to be lifted first.
  KORPdmRunningClient()->Faults().ClearAll();
  EXPECT_EQ(ownServices.GetSmViewWindows().GetItem(0).GetWindowState(), 2);
}

}  // namespace
