// Notify windows: buttons by style, safe default, modal and modeless answers.
#include "KORDlgNotify.h"

// Puts a message to the user and reports the answer both as a notification and in _answer. The
// style picks the buttons, and DefaultButton picks the one that stands in when no answer is there.
// DisplayBlocked fetches and applies the answer before it returns, while a window shown through
// SetVisibility is answered later by the base.
KORImplementClass(KORDlgNotify, KORImplementation, KORDlgWindow, KORNullLateType, "KORUI")

KORDlgNotify::KORDlgNotify(KORDlgWindow* parent, std::string name, unsigned long style)
    : KORDlgWindow(parent, std::move(name), style) {
  SetInitialVisibility(KORDlgHide);
}

const char* KORDlgNotify::GetNfyOKNotification() { return KORNfyOKNotification::ClassName(); }
const char* KORDlgNotify::GetNfyCANCELNotification() { return KORNfyCANCELNotification::ClassName(); }
const char* KORDlgNotify::GetNfyYESNotification() { return KORNfyYESNotification::ClassName(); }
const char* KORDlgNotify::GetNfyNONotification() { return KORNfyNONotification::ClassName(); }
const char* KORDlgNotify::GetWindCloseNotification() { return KORWindCloseNotification::ClassName(); }

// The first matching bit wins, from the widest set to the narrowest; with none of them the window
// offers OK alone.
std::vector<KORUIButton> KORDlgNotify::Buttons() const {
  unsigned long style = GetStyle();
  if (style & KORDlgNfyYesNoCancel) return {KORUIButtonYes, KORUIButtonNo, KORUIButtonCancel};
  if (style & KORDlgNfyYesNo) return {KORUIButtonYes, KORUIButtonNo};
  if (style & KORDlgNfyOKCancel) return {KORUIButtonOK, KORUIButtonCancel};
  return {KORUIButtonOK};
}

// Yes/No/Cancel defaults to Cancel, Yes/No to No, and a lone OK to OK.
KORUIButton KORDlgNotify::DefaultButton() const {
  std::vector<KORUIButton> buttons = Buttons();
  if (buttons.size() == 1) return buttons.front();
  for (KORUIButton safe : {KORUIButtonCancel, KORUIButtonNo}) {
    for (KORUIButton b : buttons) {
      if (b == safe) return b;
    }
  }
  return KORUIButtonClose;
}

void KORDlgNotify::OnButton(KORUIButton button) {
  // Stored before sending, so the answer is already in place when the callbacks run.
  _answer = button;
  switch (button) {
    case KORUIButtonOK: SendNotification<KORNfyOKNotification>(); break;
    case KORUIButtonCancel: SendNotification<KORNfyCANCELNotification>(); break;
    case KORUIButtonYes: SendNotification<KORNfyYESNotification>(); break;
    case KORUIButtonNo: SendNotification<KORNfyNONotification>(); break;
    case KORUIButtonClose: SendNotification<KORWindCloseNotification>(); break;
    default: break;
  }
}

int KORDlgNotify::DisplayBlocked(const std::string& text, const std::string& title) {
  _text = text;
  SetTitle(title);
  KORUIEntry entry = NewEntry("modal");
  entry.text = _text;
  for (KORUIButton button : Buttons()) entry.choices.push_back(KORUIButtonName(button));
  KORUIJournal::Instance().Record(std::move(entry));

  bool scripted = false;
  std::optional<KORUIAnswer> answer = KORUIJournal::Instance().TakeAnswer(GetName(), &scripted);
  if (!answer || answer->LeavesOpen()) {
    // A modal window cannot stay open in a headless host: nothing scripted means the default.
    answer = KORUIAnswer::Button(DefaultButton());
    // The default did not come from the script, so it must not be journaled as scripted.
    scripted = false;
  }
  _answer = 0;
  // When a step or the scripted button is refused, this is the default button and not the one the
  // script asked for.
  KORUIButton pressed = ApplyAnswer(*answer, scripted);
  SetInitialVisibility(KORDlgHide);
  return pressed;
}
