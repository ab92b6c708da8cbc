// Message boxes on the UI journal, with the Windows button codes.
#include "KORUIMessageBox.h"

#include "KORUIJournal.h"
#include "KORUnicodeString.h"

#include <string>
#include <vector>

namespace {
// Answers a message box from the UI journal. The flags choose the buttons, an answer is taken by
// caption, and the default button is pressed when there is none or it does not fit. The journal
// gets a "modal" entry, then a "refused" one if an answer was turned down, then an "answer" entry
// with the button whose id is returned. The wide version converts to UTF-8 and goes the same way.
struct BoxButton {
  KORUIButton button;
  int id;
};

std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{KORUIButtonOK, IDOK}, {KORUIButtonCancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{KORUIButtonAbort, IDABORT}, {KORUIButtonRetry, IDRETRY}, {KORUIButtonIgnore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{KORUIButtonYes, IDYES}, {KORUIButtonNo, IDNO}, {KORUIButtonCancel, IDCANCEL}};
    case MB_YESNO: return {{KORUIButtonYes, IDYES}, {KORUIButtonNo, IDNO}};
    case MB_RETRYCANCEL: return {{KORUIButtonRetry, IDRETRY}, {KORUIButtonCancel, IDCANCEL}};
    // Takes MB_OK and any unlisted type, so the list is never empty and index 0 is valid for the
    // caller.
    default: return {{KORUIButtonOK, IDOK}};
  }
}

}  // namespace

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT type) {
  std::vector<BoxButton> buttons = ButtonsOf(type);
  // MB_DEFBUTTON2 (0x100) gives index 1; MB_DEFBUTTON4 (0x300) gives 3, past the longest list
  // here, and becomes 0.
  std::size_t defaultIndex = (type & MB_DEFMASK) >> 8;
  if (defaultIndex >= buttons.size()) defaultIndex = 0;
  const BoxButton& fallback = buttons[defaultIndex];

  KORUIEntry entry;
  entry.kind = KORUIKind::MessageBox;
  entry.event = "modal";
  entry.name = caption ? caption : "Error";  // the caption Windows shows when none is given
  entry.title = entry.name;
  entry.text = text ? text : "";
  entry.style = type;
  for (const auto& b : buttons) entry.choices.push_back(KORUIButtonName(b.button));

  bool scripted = false;
  std::optional<KORUIAnswer> answer = KORUIJournal::Instance().TakeAnswer(entry.name, &scripted);
  const BoxButton* pressed = &fallback;
  std::string refusal;
  if (answer) {
    KORUIButton wanted = answer->FinalButton();
    // The close box of a box that offers Cancel presses Cancel.
    if (wanted == KORUIButtonClose) wanted = KORUIButtonCancel;
    const BoxButton* found = nullptr;
    for (const auto& b : buttons) {
      if (b.button == wanted) found = &b;
    }
    // An answer with steps is refused even when its button is offered. Close on a Yes/No box is
    // refused too: it became Cancel, which that box lacks.
    if (found && answer->Steps().empty()) {
      pressed = found;
    } else {
      refusal = answer->Describe() + ": not offered";
      scripted = false;
    }
  }
  KORUIJournal& journal = KORUIJournal::Instance();
  journal.Record(entry);
  if (!refusal.empty()) {
    KORUIEntry refused = entry;
    refused.event = "refused";
    refused.text.clear();
    refused.choices.clear();
    refused.answer = refusal;
    refused.scripted = true;
    journal.Record(std::move(refused));
  }
  KORUIEntry result = entry;
  result.event = "answer";
  result.text.clear();
  result.choices.clear();
  result.answer = KORUIButtonName(pressed->button);
  result.scripted = scripted;
  result.result = pressed->id;
  journal.Record(std::move(result));
  return pressed->id;
}

int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type) {
  std::string captionUtf8 = KORUnicodeString(caption).ToUTF8();
  std::string textUtf8 = KORUnicodeString(text).ToUTF8();
  // A null caption stays null here, since an empty string would lose the "Error" default.
  return MessageBoxA(owner, textUtf8.c_str(), caption ? captionUtf8.c_str() : nullptr, type);
}
