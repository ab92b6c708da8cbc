// The PDM client's windows: its main window while the application object lives, shown only with the user
// interface; and the view windows of a session, opened by its views, placed, styled and closed.
#include <filesystem>

#include "KORPdmAutomationFixture.h"
#include "WinWindow.h"

namespace {

namespace C = KORPdmDefaultClass;

class KORPdmAutomationWindowsTest : public KORPdmAutomationTest {
 protected:
  void SetUp() override {
    KORResetWindowsForTests();
    KORPdmAutomationTest::SetUp();
  }
  void TearDown() override {
    KORPdmAutomationTest::TearDown();
    KORResetWindowsForTests();
  }
};

TEST_F(KORPdmAutomationWindowsTest, TheMainWindowLivesWithTheApplicationAndShowsOnlyWithTheUserInterface) {
  for (bool userInterface : {false, true}) {
    SCOPED_TRACE(userInterface);
    KORPdmUnregisterAutomation();
    KORPdmAutomationOptions options;
    options.installationFolder = Folder();
    options.userInterface = userInterface;
    ASSERT_EQ(KORPdmRegisterAutomation(options), S_OK);
    EXPECT_EQ(FindWindowA("TVantorelMainForm", nullptr), nullptr);  // no client runs yet

    IVtApplication application = Application();
    HWND main = FindWindowA("TVantorelMainForm", nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(bool(IsWindowVisible(main)), userInterface);
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(main, &process);
    EXPECT_NE(thread, GetCurrentThreadId());  // the client's own program
    EXPECT_NE(process, GetCurrentProcessId());
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), thread, TRUE));
    EXPECT_TRUE(AttachThreadInput(GetCurrentThreadId(), thread, FALSE));

    // The running-object table lets go; the window stays while a caller still holds the application.
    KORPdmUnregisterAutomation();
    EXPECT_TRUE(IsWindow(main));
    application.Release();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_FALSE(AttachThreadInput(GetCurrentThreadId(), thread, TRUE));
  }
}

class KORPdmViewWindowsTest : public KORPdmAutomationWindowsTest {
 protected:
  void SetUp() override {
    KORPdmAutomationWindowsTest::SetUp();
    c = LoggedIn();
    services = c.application.GetGUIService(c.session);
    ASSERT_TRUE(services);
  }
  void TearDown() override {
    services.Release();
    c = Connection();
    KORPdmAutomationWindowsTest::TearDown();
  }

  // A life-cycle view run on a checked-in part: the client shows it in a window of its workspace.
  void RunLifeCycleView() {
    KORPdmRecord record;
    ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("crank.KORPart", "crank"))).IsOk());
    KORPdmSession& session = KORPdmRunningClient()->Session(0);
    KORPdmObjectRef part;
    ASSERT_TRUE(session.ObjectStore().CreateObject(C::Part, record, part).IsOk());
    ASSERT_TRUE(session.LifeCycle().CheckIn(part).IsOk());
    IVtObjectStore store = c.session.GetObjectStore();
    IVtObjects objects = store.NewObjects();
    objects.Add(store.RetrieveObject(part.classId, part.objectId));
    IVtLifeCycleView view = services.NewLifeCycleView();
    const std::string target = (std::filesystem::path(Folder()) / "checkout").string();
    std::filesystem::create_directories(target);
    IVtRecordList parameters = view.GetParameters();
    ASSERT_EQ(parameters.AddHeader("DIRECTORY", 257, 1), 0);
    ASSERT_EQ(parameters.SetValueAsString("DIRECTORY", 0, target.c_str()), 0);
    view.SetObjects(objects);
    view.SetOperation(c.session.GetMetaInfo().GetVtOperationByName("CHECKOUT"));
    ASSERT_EQ(view.Run(), 0);
  }

  Connection c;
  IVtGUIServices services;
};

TEST_F(KORPdmViewWindowsTest, ViewsOpenWindowsOnTheClientsThreadInOpeningOrder) {
  EXPECT_EQ(services.GetSmViewWindows().GetCount(), 0);
  RunLifeCycleView();
  IVtViewWindow floating = services.NewViewWindow();
  ASSERT_TRUE(floating);

  IVtViewWindows windows = services.GetSmViewWindows();
  ASSERT_EQ(windows.GetCount(), 2);
  IVtViewWindow lifeCycle = windows.GetItem(0);
  EXPECT_EQ(lifeCycle.GetStyle(), 0);  // the view's window of the workspace
  EXPECT_EQ(Utf8(lifeCycle.GetTitle()), "CHECKOUT");
  EXPECT_EQ(windows.GetItem(1).GetStyle(), 1);
  EXPECT_EQ(lifeCycle.GetWindowState(), 1);
  EXPECT_THROW(windows.GetItem(2), KORAutomationError);

  HWND window = FindWindowA("TVantorelViewWindow", "CHECKOUT");
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetWindowThreadProcessId(window, nullptr),
            GetWindowThreadProcessId(FindWindowA("TVantorelMainForm", nullptr), nullptr));
}

TEST_F(KORPdmViewWindowsTest, WindowStateAndStyleAreTheWindowsOwn) {
  IVtViewWindow view = services.NewViewWindow();
  view.SetTitle("Where used");
  HWND window = FindWindowA("TVantorelViewWindow", "Where used");
  ASSERT_NE(window, nullptr);

  struct Case {
    long state;
    bool visible;
    bool iconic;
    bool zoomed;
  };
  for (const Case& k : {Case{2, true, true, false}, Case{1, true, false, false}, Case{3, true, false, true},
                        Case{0, false, false, true}, Case{1, true, false, false}}) {
    SCOPED_TRACE(k.state);
    view.SetWindowState(k.state);
    EXPECT_EQ(view.GetWindowState(), k.state);
    EXPECT_EQ(bool(IsWindowVisible(window)), k.visible);
    EXPECT_EQ(bool(IsIconic(window)), k.iconic);
    EXPECT_EQ(bool(IsZoomed(window)), k.zoomed);
  }
  // Someone minimises the window itself: the view window says so.
  ShowWindow(window, SW_SHOWMINIMIZED);
  EXPECT_EQ(view.GetWindowState(), 2);

  EXPECT_THROW(view.SetWindowState(4), KORAutomationError);
  EXPECT_THROW(view.SetWindowState(-1), KORAutomationError);
  EXPECT_EQ(view.GetWindowState(), 2);  // a refused state changes nothing

  view.SetStyle(0);
  EXPECT_EQ(services.GetSmViewWindows().GetItem(0).GetStyle(), 0);  // the same window through the collection
}

TEST_F(KORPdmViewWindowsTest, ClosingFromTheLastDownEmptiesTheCollectionAndTheDesktop) {
  for (int i = 0; i < 3; ++i) services.NewViewWindow().SetTitle(KORUnicodeString(std::to_string(i).c_str()));
  IVtViewWindows windows = services.GetSmViewWindows();
  ASSERT_EQ(windows.GetCount(), 3);
  IVtViewWindow first = windows.GetItem(0);
  // The collection follows the closing: the later windows move down, so a walk from the first up runs past
  // the end, and one from the last down closes them all.
  windows.GetItem(0).Close();
  EXPECT_EQ(windows.GetCount(), 2);
  EXPECT_EQ(Utf8(windows.GetItem(0).GetTitle()), "1");
  windows.GetItem(1).Close();
  EXPECT_THROW(windows.GetItem(2), KORAutomationError);
  for (int i = 0; i < 2; ++i) services.NewViewWindow();
  for (long i = windows.GetCount() - 1; i >= 0; --i) {
    windows.GetItem(i).Close();
    EXPECT_EQ(windows.GetCount(), i);
  }
  EXPECT_EQ(FindWindowA("TVantorelViewWindow", nullptr), nullptr);

  // An item taken before its window closed still answers its Close, and nothing else.
  IVtViewWindow closed = first;
  EXPECT_NO_THROW(closed.Close());
  EXPECT_THROW(closed.GetStyle(), KORAutomationError);
  EXPECT_THROW(closed.SetWindowState(1), KORAutomationError);
}

TEST_F(KORPdmViewWindowsTest, ASessionsWindowsCloseWithIt) {
  services.NewViewWindow();
  services.NewViewWindow();
  IVtViewWindow kept = services.GetSmViewWindows().GetItem(1);
  c.session.Close();
  EXPECT_EQ(FindWindowA("TVantorelViewWindow", nullptr), nullptr);
  EXPECT_THROW(kept.GetWindowState(), KORAutomationError);
  EXPECT_TRUE(IsWindow(FindWindowA("TVantorelMainForm", nullptr)));  // the client runs on
}

}  // namespace
