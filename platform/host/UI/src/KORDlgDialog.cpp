// Dialog buttons and their notifications.
#include "KORDlgDialog.h"

KORDlgDialog::KORDlgDialog(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {
  SetInitialVisibility(KORDlgHide);
}

const KORNotificationName& KORDlgDialog::GetDiaOKNotification() {
  static const KORNotificationName name = "KORDiaOKNotification";
  return name;
}
const KORNotificationName& KORDlgDialog::GetDiaCANCELNotification() {
  static const KORNotificationName name = "KORDiaCANCELNotification";
  return name;
}
const KORNotificationName& KORDlgDialog::GetDiaCLOSENotification() {
  static const KORNotificationName name = "KORDiaCLOSENotification";
  return name;
}
const KORNotificationName& KORDlgDialog::GetDiaAPPLYNotification() {
  static const KORNotificationName name = "KORDiaAPPLYNotification";
  return name;
}
const KORNotificationName& KORDlgDialog::GetWindCloseNotification() {
  static const KORNotificationName name = "KORWindCloseNotification";
  return name;
}

void KORDlgDialog::SetButtonTitle(KORUIButton button, const std::string& title) { buttonTitles_[button] = title; }

std::string KORDlgDialog::GetButtonTitle(KORUIButton button) const {
  auto it = buttonTitles_.find(button);
  return it == buttonTitles_.end() ? std::string(KORUIButtonName(button)) : it->second;
}

void KORDlgDialog::SetButtonSensitivity(KORUIButton button, int sensitivity) { buttonSensitivity_[button] = sensitivity; }

int KORDlgDialog::GetButtonSensitivity(KORUIButton button) const {
  auto it = buttonSensitivity_.find(button);
  return it == buttonSensitivity_.end() ? KORDlgEnable : it->second;
}

std::vector<KORUIButton> KORDlgDialog::Buttons() const {
  std::vector<KORUIButton> buttons;
  unsigned long style = GetStyle();
  if (style & (KORDlgWndBtnOKCancel | KORDlgWndBtnOK)) buttons.push_back(KORUIButtonOK);
  if (style & KORDlgWndBtnApply) buttons.push_back(KORUIButtonApply);
  if (style & KORDlgWndBtnOKCancel) buttons.push_back(KORUIButtonCancel);
  if (style & KORDlgWndBtnClose) buttons.push_back(KORUIButtonCloseButton);
  return buttons;
}

bool KORDlgDialog::IsButtonSensitive(KORUIButton button) const {
  return button == KORUIButtonClose || (GetButtonSensitivity(button) != KORDlgDisable && IsSensitive());
}

void KORDlgDialog::OnButton(KORUIButton button) {
  switch (button) {
    case KORUIButtonOK: SendNotification(GetDiaOKNotification()); break;
    case KORUIButtonCancel: SendNotification(GetDiaCANCELNotification()); break;
    case KORUIButtonApply: SendNotification(GetDiaAPPLYNotification()); break;
    case KORUIButtonCloseButton: SendNotification(GetDiaCLOSENotification()); break;
    case KORUIButtonClose: SendNotification(GetWindCloseNotification()); break;
    default: break;
  }
}
