// The main window singleton; it is never destroyed so that late destructors may still name it.
#include "KORDlgMainWindow.h"

KORImplementClass(KORDlgMainWindow, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORDlgMainWindow::KORDlgMainWindow() : KORDlgWindow(nullptr, "KORVA", 0) {}

KORDlgMainWindow* KORDlgMainWindow::Get() {
  static auto* window = new KORDlgMainWindow();
  return window;
}
