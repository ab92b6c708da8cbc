// The window table: top-level windows with their owners and placements, the foreground window and the input
// attachments between threads, all in one process-wide record that tests can reset.
#include "WinWindow.h"

#include "WinDetail.h"
#include "WinText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kor::win::detail;

namespace {

enum class Shown { Normal, Minimised, Maximised };

// Visibility and state are independent: a hidden window keeps its minimised or maximised state,
// and showing it again brings that state back.
struct Window {
  std::u16string className;
  std::u16string title;
  DWORD thread = 0;
  bool visible = false;
  Shown state = Shown::Normal;
  WINDOWPLACEMENT placement{};  // positions as last set; showCmd is derived from the fields above
};

// Two rules hold between calls. The foreground is null or the handle of an existing window that is
// visible and not minimised. Each window's thread is a key in threads, because ending a foreign
// thread destroys its windows first.
struct Desktop {
  std::map<std::uintptr_t, Window> windows;  // by handle value; handles are never reused
  // Windows get 0x10010, 0x10020 and so on, so a null handle never matches an entry.
  std::uintptr_t nextHandle = 0x10010;
  std::map<DWORD, DWORD> threads;  // live thread -> its process
  std::set<DWORD> localThreads;    // threads of this process, live for as long as the process
  std::set<std::pair<DWORD, DWORD>> attached;  // ordered pairs (smaller id first)
  HWND foreground = nullptr;
  // Local and foreign threads draw from this one counter, so their ids never collide.
  DWORD nextThread = 1001;
  DWORD nextProcess = 0x40000001u;
};

// Held for the whole process on purpose: windows may be destroyed by static destructors of other libraries.
Desktop& TheDesktop() {
  static Desktop* desktop = new Desktop;
  return *desktop;
}

// The pointer stays valid while other windows come and go, since map nodes do not move, but it
// dangles once this window is destroyed. Null and stale handles give nullptr, which callers use as
// their validity check.
Window* Find(HWND handle) {
  auto& windows = TheDesktop().windows;
  auto it = windows.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == windows.end() ? nullptr : &it->second;
}

// Ordering makes an attachment symmetric: (1002, 1001) and (1001, 1002) both become (1001, 1002).
std::pair<DWORD, DWORD> Pair(DWORD a, DWORD b) { return a < b ? std::make_pair(a, b) : std::make_pair(b, a); }

bool IsLive(DWORD thread) { return thread != 0 && TheDesktop().threads.count(thread) != 0; }

// A foreground window that can no longer be seen hands the foreground back to nobody.
void DropForegroundIfGone(HWND handle, const Window& window) {
  Desktop& desktop = TheDesktop();
  if (desktop.foreground == handle && (!window.visible || window.state == Shown::Minimised)) desktop.foreground = nullptr;
}

// Returns whether the window was visible before the command, which ShowWindow passes on as its own
// result.
bool ApplyShow(HWND handle, Window& window, int command) {
  const bool wasVisible = window.visible;
  switch (command) {
    case SW_HIDE:
      window.visible = false;
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
      window.visible = true;
      window.state = Shown::Normal;
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      window.visible = true;
      window.state = Shown::Minimised;
      break;
    case SW_SHOWMAXIMIZED:
      window.visible = true;
      window.state = Shown::Maximised;
      break;
    // The state is left alone, so a window minimised and then hidden comes back minimised.
    case SW_SHOW:
    case SW_SHOWNA:
      window.visible = true;
      break;
    // An unknown command changes nothing, so the foreground needs no check.
    default:
      return wasVisible;
  }
  // Must follow the switch, as it judges the new visibility and state.
  DropForegroundIfGone(handle, window);
  return wasVisible;
}

// The size counts the terminator but the result does not: "Editor" with size 4 writes "Edi" plus
// the zero and returns 3. With size 1 only the terminator is written and the result is 0.
int CopyOut(const std::u16string& text, LPWSTR buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

std::u16string Wide(const char* text) { return KORWinUtf8ToUtf16(text); }

}  // namespace

DWORD GetCurrentThreadId() {
  // Zero means no id has been given to this thread yet; the first call assigns one and later calls
  // return the same.
  thread_local DWORD id = 0;
  Desktop& desktop = TheDesktop();
  if (id == 0) {
    id = desktop.nextThread++;
    desktop.localThreads.insert(id);
  }
  desktop.threads.emplace(id, GetCurrentProcessId());
  return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(::getpid()); }

DWORD KORWinStartForeignThread(DWORD processId) {
  Desktop& desktop = TheDesktop();
  // A foreign thread must not appear to belong to this process, so zero or our own id is replaced
  // by a fresh made-up one.
  if (processId == 0 || processId == GetCurrentProcessId()) processId = desktop.nextProcess++;
  const DWORD id = desktop.nextThread++;
  desktop.threads[id] = processId;
  return id;
}

BOOL KORWinEndForeignThread(DWORD threadId) {
  Desktop& desktop = TheDesktop();
  // Threads of this process cannot be ended here; they stay live along with their windows.
  if (!IsLive(threadId) || desktop.localThreads.count(threadId)) return FALSE;
  // The handles are collected first because DestroyWindow erases from the map this loop walks.
  std::vector<HWND> owned;
  for (const auto& [handle, window] : desktop.windows)
    if (window.thread == threadId) owned.push_back(reinterpret_cast<HWND>(handle));
  for (HWND handle : owned) DestroyWindow(handle);
  // Attachments go with the thread, so the set names live threads only.
  std::erase_if(desktop.attached, [&](const auto& pair) { return pair.first == threadId || pair.second == threadId; });
  desktop.threads.erase(threadId);
  return TRUE;
}

HWND KORWinCreateWindow(std::u16string_view className, std::u16string_view title, DWORD ownerThread, bool visible) {
  (void)GetCurrentThreadId();  // the calling thread is live from its first window on
  // Refusing an owner that is not live keeps every window's thread resolvable to a process.
  if (!IsLive(ownerThread)) return nullptr;
  Desktop& desktop = TheDesktop();
  Window window;
  window.className = className;
  window.title = title;
  window.thread = ownerThread;
  window.visible = visible;
  window.placement.length = sizeof(WINDOWPLACEMENT);
  window.placement.rcNormalPosition = {0, 0, 800, 600};
  const std::uintptr_t handle = desktop.nextHandle;
  desktop.nextHandle += 0x10;
  desktop.windows.emplace(handle, std::move(window));
  return reinterpret_cast<HWND>(handle);
}

HWND KORWinCreateWindow(std::u16string_view className, std::u16string_view title, bool visible) {
  return KORWinCreateWindow(className, title, GetCurrentThreadId(), visible);
}

BOOL DestroyWindow(HWND window) {
  Desktop& desktop = TheDesktop();
  if (!desktop.windows.erase(reinterpret_cast<std::uintptr_t>(window))) return FALSE;
  // Without this the foreground would name a window that no longer exists.
  if (desktop.foreground == window) desktop.foreground = nullptr;
  return TRUE;
}

BOOL IsWindow(HWND window) { return Find(window) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND window) {
  const Window* found = Find(window);
  return found && found->visible ? TRUE : FALSE;
}

// Visibility is not consulted, so a hidden window can still be iconic.
BOOL IsIconic(HWND window) {
  const Window* found = Find(window);
  return found && found->state == Shown::Minimised ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
  const Window* found = Find(window);
  return found && found->state == Shown::Maximised ? TRUE : FALSE;
}

// A null argument matches anything; two nulls give the oldest surviving window, since the map is
// ordered by rising handle. Class names ignore case, titles must match exactly, and hidden windows
// are found too.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  for (const auto& [handle, window] : TheDesktop().windows) {
    if (className && !EqualsIgnoreCase(window.className, className)) continue;
    if (windowName && window.title != windowName) continue;
    return reinterpret_cast<HWND>(handle);
  }
  return nullptr;
}

HWND FindWindowA(const char* className, const char* windowName) {
  const std::u16string wideClass = className ? Wide(className) : std::u16string();
  const std::u16string wideName = windowName ? Wide(windowName) : std::u16string();
  // Null is passed on as null, because an empty title would match only untitled windows.
  return FindWindowW(className ? wideClass.c_str() : nullptr, windowName ? wideName.c_str() : nullptr);
}

int GetClassNameW(HWND window, LPWSTR buffer, int size) {
  const Window* found = Find(window);
  return found ? CopyOut(found->className, buffer, size) : 0;
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size) {
  const Window* found = Find(window);
  return found ? CopyOut(found->title, buffer, size) : 0;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text) {
  Window* found = Find(window);
  if (!found) return FALSE;
  found->title = text ? std::u16string(text) : std::u16string();
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  const Window* found = Find(window);
  if (!found || !placement) return FALSE;
  *placement = found->placement;
  // SetWindowPlacement accepts only this length, so the result can be handed straight back to it.
  placement->length = sizeof(WINDOWPLACEMENT);
  // Hidden takes precedence: a hidden maximised window reports SW_HIDE.
  if (!found->visible)
    placement->showCmd = SW_HIDE;
  else if (found->state == Shown::Minimised)
    placement->showCmd = SW_SHOWMINIMIZED;
  else if (found->state == Shown::Maximised)
    placement->showCmd = SW_SHOWMAXIMIZED;
  else
    placement->showCmd = SW_SHOWNORMAL;
  return TRUE;
}

// The caller must set length beforehand. An unknown showCmd still stores the positions but leaves
// visibility and state as they were.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  Window* found = Find(window);
  if (!found || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
  found->placement = *placement;
  ApplyShow(window, *found, static_cast<int>(placement->showCmd));
  return TRUE;
}

// FALSE means the window was hidden before or does not exist, not that the command failed.
BOOL ShowWindow(HWND window, int showCommand) {
  Window* found = Find(window);
  if (!found) return FALSE;
  return ApplyShow(window, *found, showCommand) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return TheDesktop().foreground; }

BOOL SetForegroundWindow(HWND window) {
  Window* found = Find(window);
  if (!found || !found->visible) return FALSE;
  Desktop& desktop = TheDesktop();
  const DWORD caller = GetCurrentThreadId();
  // With nobody in the foreground any thread may take it. Otherwise the caller must own the
  // current foreground window or be attached to its thread: if thread 1002 holds it, thread 1001
  // is refused until the two are attached.
  if (const Window* current = Find(desktop.foreground)) {
    if (!KORWinInputAttached(caller, current->thread)) return FALSE;
  }
  // A minimised window may not hold the foreground, so it is restored; a maximised one stays
  // maximised.
  if (found->state == Shown::Minimised) found->state = Shown::Normal;
  desktop.foreground = window;
  return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) {
  const Window* found = Find(window);
  if (!found) {
    if (processId) *processId = 0;
    return 0;
  }
  if (processId) {
    auto it = TheDesktop().threads.find(found->thread);
    *processId = it == TheDesktop().threads.end() ? 0 : it->second;
  }
  return found->thread;
}

BOOL AttachThreadInput(DWORD attachThread, DWORD attachToThread, BOOL attach) {
  (void)GetCurrentThreadId();
  if (attachThread == attachToThread || !IsLive(attachThread) || !IsLive(attachToThread)) return FALSE;
  auto& attached = TheDesktop().attached;
  const auto pair = Pair(attachThread, attachToThread);
  // Attaching an attached pair, or detaching one that is not, returns FALSE and changes nothing.
  if (attach) return attached.insert(pair).second ? TRUE : FALSE;
  return attached.erase(pair) ? TRUE : FALSE;
}

// A thread counts as attached to itself. Attachment does not chain: 1001 with 1002 and 1002 with
// 1003 leaves 1001 and 1003 apart.
bool KORWinInputAttached(DWORD a, DWORD b) { return a == b || TheDesktop().attached.count(Pair(a, b)) != 0; }

// The counters keep running, so a handle kept from before the reset never matches a later window.
// Local threads stay registered because each holds on to its id.
void KORResetWindowsForTests() {
  Desktop& desktop = TheDesktop();
  desktop.windows.clear();
  desktop.attached.clear();
  desktop.foreground = nullptr;
  std::erase_if(desktop.threads, [&](const auto& entry) { return !desktop.localThreads.count(entry.first); });
}
