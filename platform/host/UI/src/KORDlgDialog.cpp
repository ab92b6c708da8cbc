// Dialog buttons and their notifications.
#include "KORDlgDialog.h"

// A dialog's style bits decide which buttons it offers, and OnButton turns a press into the
// matching notification. Titles and sensitivities sit in maps beside the style, so setting one
// does not make its button appear. The window base drives the sequence: it checks Buttons and
// IsButtonSensitive before it calls OnButton.
KORImplementClass(KORFrmDialog, KORImplementation, KORDlgDialog, KORNullLateType, "KORUI")

KORImplementClass(KORDlgDialog, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORDlgDialog::KORDlgDialog(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {
  SetInitialVisibility(KORDlgHide);
}

const char* KORDlgDialog::GetDiaOKNotification() { return KORDiaOKNotification::ClassName(); }
const char* KORDlgDialog::GetDiaCANCELNotification() { return KORDiaCANCELNotification::ClassName(); }
const char* KORDlgDialog::GetDiaCLOSENotification() { return KORDiaCLOSENotification::ClassName(); }
const char* KORDlgDialog::GetDiaAPPLYNotification() { return KORDiaAPPLYNotification::ClassName(); }
const char* KORDlgDialog::GetWindCloseNotification() { return KORWindCloseNotification::ClassName(); }

void KORDlgDialog::SetButtonTitle(KORUIButton button, const std::string& title) { _buttonTitles[button] = title; }

// The test is for an entry, not for its content, so a title set to an empty string is returned
// empty and does not fall back to the button's name.
std::string KORDlgDialog::GetButtonTitle(KORUIButton button) const {
  auto it = _buttonTitles.find(button);
  return it == _buttonTitles.end() ? std::string(KORUIButtonName(button)) : it->second;
}

void KORDlgDialog::SetButtonSensitivity(KORUIButton button, int sensitivity) { _buttonSensitivity[button] = sensitivity; }

// A button without an entry counts as enabled. IsButtonSensitive adds the state of the window and
// its parents.
int KORDlgDialog::GetButtonSensitivity(KORUIButton button) const {
  auto it = _buttonSensitivity.find(button);
  return it == _buttonSensitivity.end() ? KORDlgEnable : it->second;
}

std::vector<KORUIButton> KORDlgDialog::Buttons() const {
  std::vector<KORUIButton> buttons;
  unsigned long style = GetStyle();
  // OKCancel gives OK here and Cancel after Apply, so OKCancel with Apply lists OK, Apply, Cancel.
  // A style with both OK bits still gets one OK.
  if (style & (KORDlgWndBtnOKCancel | KORDlgWndBtnOK)) buttons.push_back(KORUIButtonOK);
  if (style & KORDlgWndBtnApply) buttons.push_back(KORUIButtonApply);
  if (style & KORDlgWndBtnOKCancel) buttons.push_back(KORUIButtonCancel);
  if (style & KORDlgWndBtnClose) buttons.push_back(KORUIButtonCloseButton);
  return buttons;
}

bool KORDlgDialog::IsButtonSensitive(KORUIButton button) const {
  // Closing the window itself stays possible while the dialog is insensitive; the Close button of
  // the row, KORUIButtonCloseButton, gets no such exception.
  return button == KORUIButtonClose || (GetButtonSensitivity(button) != KORDlgDisable && IsSensitive());
}

void KORDlgDialog::OnButton(KORUIButton button) {
  switch (button) {
    case KORUIButtonOK: SendNotification<KORDiaOKNotification>(); break;
    case KORUIButtonCancel: SendNotification<KORDiaCANCELNotification>(); break;
    case KORUIButtonApply: SendNotification<KORDiaAPPLYNotification>(); break;
    case KORUIButtonCloseButton: SendNotification<KORDiaCLOSENotification>(); break;
    case KORUIButtonClose: SendNotification<KORWindCloseNotification>(); break;
    default: break;
  }
}
