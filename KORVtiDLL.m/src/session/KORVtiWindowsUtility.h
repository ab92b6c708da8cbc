// KORVtiWindowsUtility: moves the focus between the PDM client's main window and the host's main window, so
// that PDM dialogs and the host do not hide each other during long operations.
#pragma once

class KORVtiWindowsUtility {
 public:
  // The PDM client's main window ("TVantorelMainForm"), when it exists and is shown, is minimised; resp.
  // restored. A hidden or absent window is left alone.
  static void MinimizeVantorelEditor();
  static void RestoreVantorelEditor();
  // Brings the host's main window to the foreground, its thread's input attached to the foreground window's
  // thread for the time of the call. Nothing without a host main window, or when the attachment is refused.
  static void SetKORVAWindowPosition();
};
