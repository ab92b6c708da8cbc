// KORDlgDialog and KORFrmDialog: modeless top-level dialogs with OK/Cancel/Close/Apply buttons and the
// window's close box; showing one journals it, and the answer arrives when the event loop is pumped.
#pragma once

#include "KORDlgWindow.h"
#include "KORUINotifications.h"

#include <map>

// Dialog style bits of this toolkit.
constexpr unsigned long KORDlgWndBtnOKCancel = 0x00000200;
constexpr unsigned long KORDlgWndBtnOK = 0x00000400;
constexpr unsigned long KORDlgWndBtnApply = 0x00000800;
constexpr unsigned long KORDlgWndBtnClose = 0x01000000;

class KORDlgDialog : public KORDlgWindow {
 public:
  KORDlgDialog(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  static const char* GetDiaOKNotification();
  static const char* GetDiaCANCELNotification();
  static const char* GetDiaCLOSENotification();
  static const char* GetDiaAPPLYNotification();
  static const char* GetWindCloseNotification();

  // The dialog's own buttons: title and sensitivity (8 on, 16 off).
  void SetButtonTitle(KORUIButton button, const std::string& title);
  std::string GetButtonTitle(KORUIButton button) const;
  void SetButtonSensitivity(KORUIButton button, int sensitivity);
  int GetButtonSensitivity(KORUIButton button) const;
  void SetOKTitle(const std::string& title) { SetButtonTitle(KORUIButtonOK, title); }
  void SetOKSensitivity(int sensitivity) { SetButtonSensitivity(KORUIButtonOK, sensitivity); }
  void SetDefaultButton(int value) { _defaultButtonWord = value; }
  int GetDefaultButton() const { return _defaultButtonWord; }

  // Drives the dialog now as a person would (tests that build a dialog without the loop).
  KORUIButton Answer(const KORUIAnswer& answer) { return ApplyAnswer(answer, true); }

 protected:
  bool IsTopLevel() const override { return true; }
  KORUIKind Kind() const override { return KORUIKind::Dialog; }
  std::vector<KORUIButton> Buttons() const override;
  bool IsButtonSensitive(KORUIButton button) const override;
  void OnButton(KORUIButton button) override;

 private:
  std::map<int, std::string> _buttonTitles;
  std::map<int, int> _buttonSensitivity;
  int _defaultButtonWord = 0;
};

// The application frame's dialog: the same toolkit dialog, the base of the module's frame dialogs.
class KORFrmDialog : public KORDlgDialog {
 public:
  using KORDlgDialog::KORDlgDialog;
  KORDeclareClass
};
