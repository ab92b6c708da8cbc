// Message boxes on the UI journal, with the Windows button codes.
#include "KORUIMessageBox.h"

#include "KORUIJournal.h"

#include <string>
#include <vector>

namespace {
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
    default: return {{KORUIButtonOK, IDOK}};
  }
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8(const WCHAR* text) {
  std::string out;
  if (!text) return out;
  for (const WCHAR* p = text; *p; ++p) {
    char32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}
}  // namespace

int MessageBoxA(HWND /*owner*/, const char* text, const char* caption, UINT type) {
  std::vector<BoxButton> buttons = ButtonsOf(type);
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
  std::string captionUtf8 = Utf8(caption);
  std::string textUtf8 = Utf8(text);
  return MessageBoxA(owner, textUtf8.c_str(), caption ? captionUtf8.c_str() : nullptr, type);
}
