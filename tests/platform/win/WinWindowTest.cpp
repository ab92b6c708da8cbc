// Tests of the window table: finding windows, placement and show states, the foreground rule and the input
// attachments between threads.
#include "WinWindow.h"

#include <gtest/gtest.h>

namespace {

// Exercises a window table through the Win32 calls that read and change it, with KORWin functions
// adding windows and foreign threads. The table outlives a single test, so the fixture resets it
// before and after each one. Show states go through the two placement helpers; the setter reads
// the current placement first, so that changing showCmd hands back the stored position unaltered.
// The foreground and input attachments depend on which thread owns a window, so those tests start
// a foreign thread before giving it windows.
class WinWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { KORResetWindowsForTests(); }
  void TearDown() override { KORResetWindowsForTests(); }

  static UINT ShowCmd(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    EXPECT_TRUE(GetWindowPlacement(window, &placement));
    return placement.showCmd;
  }
  static BOOL SetShowCmd(HWND window, UINT showCmd) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(window, &placement)) return FALSE;
    placement.showCmd = showCmd;
    return SetWindowPlacement(window, &placement);
  }
};

TEST_F(WinWindowTest, FindsTopLevelWindowsByClassIgnoringCaseAndByTitle) {
  HWND hidden = KORWinCreateWindow(u"TFirstForm", u"one", false);
  HWND second = KORWinCreateWindow(u"TSecondForm", u"two", true);
  HWND sameClass = KORWinCreateWindow(u"TSecondForm", u"three", true);
  ASSERT_TRUE(hidden && second && sameClass);

  EXPECT_EQ(FindWindowW(u"tfirstform", nullptr), hidden);  // hidden windows are found too
  EXPECT_EQ(FindWindowA("TSecondForm", nullptr), second);  // the first made of the class
  EXPECT_EQ(FindWindowA("TSecondForm", "three"), sameClass);
  EXPECT_EQ(FindWindowA(nullptr, "two"), second);
  // Class and title must match on the same window: a window titled one exists, but its class is
  // TFirstForm.
  EXPECT_EQ(FindWindowA("TSecondForm", "one"), nullptr);
  EXPECT_EQ(FindWindowA("TOtherForm", nullptr), nullptr);

  char16_t text[8];
  EXPECT_EQ(GetClassNameW(second, text, 8), 7);
  EXPECT_EQ(std::u16string(text), u"TSecond");  // cut to the buffer, NUL included
  EXPECT_EQ(GetWindowTextW(sameClass, text, 8), 5);
  EXPECT_EQ(std::u16string(text), u"three");

  EXPECT_TRUE(DestroyWindow(second));
  EXPECT_FALSE(IsWindow(second));
  EXPECT_FALSE(DestroyWindow(second));
  // With the first window of the class gone, the search moves on to the next one made.
  EXPECT_EQ(FindWindowA("TSecondForm", nullptr), sameClass);
  EXPECT_EQ(GetWindowTextW(second, text, 8), 0);
}

TEST_F(WinWindowTest, PlacementShowStatesAndWhatTheyLeave) {
  struct Case {
    UINT set;
    UINT read;
    bool visible;
    bool iconic;
    bool zoomed;
  };
  // The rows run in order on one window, each starting from the state the previous row left, so
  // they cannot be reordered freely. SW_SHOW reads back as minimised only because SW_MINIMIZE came
  // before SW_HIDE. set and read differ where the command is an action and not a lasting state:
  // SW_RESTORE reads back as SW_SHOWNORMAL.
  const Case cases[] = {
      {SW_SHOWMINIMIZED, SW_SHOWMINIMIZED, true, true, false},
      {SW_RESTORE, SW_SHOWNORMAL, true, false, false},
      {SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, true, false, true},
      {SW_MINIMIZE, SW_SHOWMINIMIZED, true, true, false},
      {SW_HIDE, SW_HIDE, false, true, false},  // hiding keeps the minimised state
      {SW_SHOW, SW_SHOWMINIMIZED, true, true, false},
      {SW_SHOWNORMAL, SW_SHOWNORMAL, true, false, false},
  };
  HWND window = KORWinCreateWindow(u"TForm", u"placed", true);
  EXPECT_EQ(ShowCmd(window), UINT(SW_SHOWNORMAL));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(SetShowCmd(window, c.set));
    EXPECT_EQ(ShowCmd(window), c.read);
    // BOOL is an integer in which any nonzero value means true, so it is narrowed to bool before
    // comparing.
    EXPECT_EQ(bool(IsWindowVisible(window)), c.visible);
    EXPECT_EQ(bool(IsIconic(window)), c.iconic);
    EXPECT_EQ(bool(IsZoomed(window)), c.zoomed);
  }
}

TEST_F(WinWindowTest, PlacementKeepsPositionsAndRefusesBadCalls) {
  HWND window = KORWinCreateWindow(u"TForm", u"placed", true);
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  ASSERT_TRUE(GetWindowPlacement(window, &placement));
  placement.rcNormalPosition = {10, 20, 300, 400};
  placement.showCmd = SW_SHOWMINIMIZED;
  ASSERT_TRUE(SetWindowPlacement(window, &placement));
  // length stays zero here and the read still succeeds, whereas a write with a zero length is
  // refused below.
  WINDOWPLACEMENT read{};
  ASSERT_TRUE(GetWindowPlacement(window, &read));
  EXPECT_EQ(read.rcNormalPosition.left, 10);
  EXPECT_EQ(read.rcNormalPosition.bottom, 400);

  placement.length = 0;  // a caller that did not say which structure it passes
  placement.showCmd = SW_RESTORE;
  EXPECT_FALSE(SetWindowPlacement(window, &placement));
  // The refused call asked for SW_RESTORE, so a window that is still minimised shows that nothing
  // of it was applied.
  EXPECT_TRUE(IsIconic(window));
  EXPECT_FALSE(SetWindowPlacement(window, nullptr));
  EXPECT_FALSE(GetWindowPlacement(window, nullptr));
  DestroyWindow(window);
  EXPECT_FALSE(GetWindowPlacement(window, &read));
  EXPECT_FALSE(SetWindowPlacement(window, &read));
}

TEST_F(WinWindowTest, ForegroundNeedsTheForegroundThreadsInput) {
  const DWORD self = GetCurrentThreadId();
  const DWORD other = KORWinStartForeignThread();
  HWND mine = KORWinCreateWindow(u"TMine", u"mine", true);
  HWND theirs = KORWinCreateWindow(u"TTheirs", u"theirs", other, true);
  ASSERT_TRUE(mine && theirs);
  DWORD process = 0;
  // The return value is the owning thread, while the process id comes back through the pointer.
  EXPECT_EQ(GetWindowThreadProcessId(theirs, &process), other);
  EXPECT_NE(process, GetCurrentProcessId());
  EXPECT_EQ(GetWindowThreadProcessId(mine, &process), self);
  EXPECT_EQ(process, GetCurrentProcessId());

  // Nobody in the foreground: anyone may take it.
  ASSERT_EQ(GetForegroundWindow(), nullptr);
  // The foreign window must take the foreground first. Otherwise nobody would hold it, and the
  // later attempt with mine would succeed without any attachment.
  ASSERT_TRUE(SetForegroundWindow(theirs));
  EXPECT_EQ(GetForegroundWindow(), theirs);

  // Another thread holds it: refused until the input is shared, then allowed.
  EXPECT_FALSE(SetForegroundWindow(mine));
  EXPECT_EQ(GetForegroundWindow(), theirs);
  ASSERT_TRUE(AttachThreadInput(self, other, TRUE));
  EXPECT_TRUE(SetForegroundWindow(mine));
  EXPECT_EQ(GetForegroundWindow(), mine);
  ASSERT_TRUE(AttachThreadInput(self, other, FALSE));
  EXPECT_FALSE(KORWinInputAttached(self, other));
}

TEST_F(WinWindowTest, ForegroundIsLostByHidingOrMinimisingAndRestoredWindowsTakeIt) {
  HWND window = KORWinCreateWindow(u"TForm", u"a", true);
  HWND hidden = KORWinCreateWindow(u"TForm", u"b", false);
  // Nobody holds the foreground at this point, so the refusal comes from the window being hidden
  // and not from the thread rule.
  EXPECT_FALSE(SetForegroundWindow(hidden));
  ASSERT_TRUE(SetForegroundWindow(window));
  ASSERT_TRUE(SetShowCmd(window, SW_SHOWMINIMIZED));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  // Minimising left the foreground empty, so this thread may take it again without sharing input.
  ASSERT_TRUE(SetForegroundWindow(window));
  EXPECT_FALSE(IsIconic(window));  // brought to the front means restored
  // ShowWindow returns whether the window was visible before the call, not whether the call
  // worked: FALSE for the hidden one, TRUE for the one being hidden.
  EXPECT_FALSE(ShowWindow(hidden, SW_SHOW));
  EXPECT_TRUE(ShowWindow(window, SW_HIDE));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

TEST_F(WinWindowTest, AttachThreadInputRefusals) {
  const DWORD self = GetCurrentThreadId();
  const DWORD other = KORWinStartForeignThread();
  EXPECT_FALSE(AttachThreadInput(self, self, TRUE));     // a thread with itself
  EXPECT_FALSE(AttachThreadInput(self, 0, TRUE));        // the thread of no window
  EXPECT_FALSE(AttachThreadInput(self, 999999, TRUE));   // no such thread
  EXPECT_FALSE(AttachThreadInput(self, other, FALSE));   // detaching what is not attached
  // Attached as other to self, then queried and detached as self to other: the pair has no
  // direction.
  ASSERT_TRUE(AttachThreadInput(other, self, TRUE));
  EXPECT_TRUE(KORWinInputAttached(self, other));
  EXPECT_FALSE(AttachThreadInput(self, other, TRUE));    // already attached, either way round
  EXPECT_TRUE(AttachThreadInput(self, other, FALSE));
}

TEST_F(WinWindowTest, AnEndedThreadTakesItsWindowsAndAttachmentsAlong) {
  const DWORD self = GetCurrentThreadId();
  const DWORD process = 0x7000;
  const DWORD other = KORWinStartForeignThread(process);
  // Both threads share one process id, so the sibling's window surviving below shows that windows
  // go with their thread and not with the process.
  const DWORD sibling = KORWinStartForeignThread(process);
  DWORD seen = 0;
  HWND theirs = KORWinCreateWindow(u"TTheirs", u"theirs", other, true);
  HWND siblings = KORWinCreateWindow(u"TTheirs", u"sibling", sibling, true);
  GetWindowThreadProcessId(siblings, &seen);
  EXPECT_EQ(seen, process);
  // The foreground and the attachment are set up before the thread ends, so that the checks
  // afterwards have something to see disappear.
  ASSERT_TRUE(SetForegroundWindow(theirs));
  ASSERT_TRUE(AttachThreadInput(self, other, TRUE));

  EXPECT_TRUE(KORWinEndForeignThread(other));
  EXPECT_FALSE(IsWindow(theirs));
  EXPECT_TRUE(IsWindow(siblings));
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  EXPECT_FALSE(KORWinInputAttached(self, other));
  // The ended id is now treated like one that never existed: it can be neither attached, given a
  // window nor ended again.
  EXPECT_FALSE(AttachThreadInput(self, other, TRUE));
  EXPECT_EQ(KORWinCreateWindow(u"TTheirs", u"late", other, true), nullptr);
  EXPECT_FALSE(KORWinEndForeignThread(other));
  EXPECT_FALSE(KORWinEndForeignThread(self));  // this process's threads are not ended this way
}

TEST_F(WinWindowTest, ResetForgetsWindowsAndForeignThreadsButNotThisThread) {
  const DWORD other = KORWinStartForeignThread();
  HWND window = KORWinCreateWindow(u"TForm", u"a", true);
  KORResetWindowsForTests();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(FindWindowA("TForm", nullptr), nullptr);
  // The foreign thread was forgotten with the windows, so its id can no longer own one, while the
  // calling thread can go on creating windows at once.
  EXPECT_EQ(KORWinCreateWindow(u"TForm", u"b", other, true), nullptr);
  EXPECT_NE(KORWinCreateWindow(u"TForm", u"c", true), nullptr);
  // A stale handle kept from before the reset therefore cannot come to name one of these newer
  // windows.
  EXPECT_NE(KORWinCreateWindow(u"TForm", u"d", true), window);  // handles are not reused
}

}  // namespace
