// The host's main window: root of the window tree and parent of every top-level dialog.
#pragma once

#include "KORDlgWindow.h"

class KORDlgMainWindow : public KORDlgWindow {
 public:
  // The one main window of the process; the application frame hands it out as its main window.
  static KORDlgMainWindow* Get();
  KORDeclareClass

 private:
  KORDlgMainWindow();
};
