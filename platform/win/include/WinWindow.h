// Top-level windows of the desktop, as far as the module and the stand-ins use them: a process-wide table of
// windows (class name, title, owning thread, visibility, placement), the foreground window and the sharing
// of input state between threads. Nothing is drawn; the table is what a person would see on the screen.
#pragma once

#include "WinTypes.h"

#include <string>
#include <string_view>

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

struct WINDOWPLACEMENT {
  UINT length;
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};

// Show states of ShowWindow and of a placement's showCmd.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// Threads. The calling thread has its own identifier; a window belongs to the thread that made it. The UI
// threads of other programs (the PDM client runs as its own process) are started and ended explicitly.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
// A new live UI thread of another process (a new process identifier unless `processId` names one already
// given out); its identifier.
DWORD KORWinStartForeignThread(DWORD processId = 0);
// The thread ends: its windows are destroyed and its input attachments undone. FALSE for an unknown thread.
BOOL KORWinEndForeignThread(DWORD threadId);

// Making and destroying top-level windows. The window starts in the normal (restored) state, shown or
// hidden as asked. Null for an unknown or ended owner thread.
HWND KORWinCreateWindow(std::u16string_view className, std::u16string_view title, DWORD ownerThread, bool visible);
// The same, owned by the calling thread.
HWND KORWinCreateWindow(std::u16string_view className, std::u16string_view title, bool visible);
BOOL DestroyWindow(HWND window);

BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
// The first top-level window (in creation order) whose class name (ignoring case) and title match; a null
// name matches any. Hidden windows are found too.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowA(const char* className, const char* windowName);
// Class name and title copied into `buffer` (room for `size` characters with the terminating NUL); the
// characters copied, 0 for a window that does not exist.
int GetClassNameW(HWND window, LPWSTR buffer, int size);
int GetWindowTextW(HWND window, LPWSTR buffer, int size);
BOOL SetWindowTextW(HWND window, LPCWSTR text);

// Placement: showCmd answers SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_SHOWNORMAL for a shown window and SW_HIDE
// for a hidden one. Setting it applies the show state as ShowWindow does; the length must be
// sizeof(WINDOWPLACEMENT). Placement never moves the foreground, except that a foreground window that is
// hidden or minimised stops being it (no window is then in the foreground).
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);
// Whether the window was visible before.
BOOL ShowWindow(HWND window, int showCommand);

// The foreground window; null when there is none. SetForegroundWindow succeeds when the calling thread may
// take the foreground: there is no foreground window, or it belongs to the calling thread or to a thread
// whose input is attached to it. A hidden window cannot become the foreground, a minimised one is restored.
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND window);
// The owning thread (0 for a window that does not exist) and, when asked, its process.
DWORD GetWindowThreadProcessId(HWND window, DWORD* processId);

// Shares (or stops sharing) input state between two threads. Fails for a thread attached to itself, for a
// thread that is not live, for a pair already attached when attaching and for a pair not attached when
// detaching.
BOOL AttachThreadInput(DWORD attachThread, DWORD attachToThread, BOOL attach);
// Whether two threads share input state now (a thread with itself always does).
bool KORWinInputAttached(DWORD a, DWORD b);

// Test hook: destroys every window, forgets the foreground, the attachments and the foreign threads.
void KORResetWindowsForTests();
