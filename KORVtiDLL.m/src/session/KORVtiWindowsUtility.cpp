// KORVtiWindowsUtility: the PDM client's main window minimised or restored, and the host's main window
// brought to the foreground.
#include "session/KORVtiWindowsUtility.h"

#include "KORFrame.h"

#include <WinWindow.h>

namespace {

constexpr const char* VantorelMainWindowClass = "TVantorelMainForm";

void PlaceVantorelEditor(UINT showCmd) {
  HWND window = FindWindowA(VantorelMainWindowClass, nullptr);
  if (!window || !IsWindowVisible(window)) return;
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!GetWindowPlacement(window, &placement)) return;
  placement.showCmd = showCmd;
  SetWindowPlacement(window, &placement);
}

// The input of this thread shared with another's for as long as the guard lives.
class AttachedInput {
 public:
  AttachedInput(DWORD self, DWORD other) : _self(self), _other(other), _attached(AttachThreadInput(self, other, TRUE)) {}
  ~AttachedInput() {
    if (_attached) AttachThreadInput(_self, _other, FALSE);
  }
  AttachedInput(const AttachedInput&) = delete;
  AttachedInput& operator=(const AttachedInput&) = delete;
  explicit operator bool() const { return _attached; }

 private:
  DWORD _self;
  DWORD _other;
  bool _attached;
};

}  // namespace

void KORVtiWindowsUtility::MinimizeVantorelEditor() { PlaceVantorelEditor(SW_SHOWMINIMIZED); }

void KORVtiWindowsUtility::RestoreVantorelEditor() { PlaceVantorelEditor(SW_RESTORE); }

void KORVtiWindowsUtility::SetKORVAWindowPosition() {
  KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
  HWND main = frame ? frame->GetMainWindowHandle() : nullptr;
  if (!IsWindow(main)) return;
  AttachedInput input(GetCurrentThreadId(), GetWindowThreadProcessId(GetForegroundWindow(), nullptr));
  if (!input) return;
  SetForegroundWindow(main);
}
