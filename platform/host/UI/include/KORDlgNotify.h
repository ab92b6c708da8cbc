// KORDlgNotify: the host's notification window (information, warning, error or question). Shown blocked
// it answers the button at once; shown modeless its answer comes with the next pump.
#pragma once

#include "KORDlgWindow.h"
#include "KORUINotifications.h"

// Notify style bits of this toolkit; a style without a button bit offers OK alone.
constexpr unsigned long KORDlgNfyModal = 0x00000200;
constexpr unsigned long KORDlgNfyOK = 0x00100000;
// A window the user confirms to go on with; it offers OK, whose answer lets the caller go on.
constexpr unsigned long KORDlgNfyConfirm = 0x00200000;
constexpr unsigned long KORDlgNfyOKCancel = 0x00400000;
constexpr unsigned long KORDlgNfyYesNo = 0x00800000;
constexpr unsigned long KORDlgNfyYesNoCancel = 0x01000000;
constexpr unsigned long KORDlgNfyApplicationModal = 0x02000000;
constexpr unsigned long KORDlgNfyInformation = 0x04000000;
constexpr unsigned long KORDlgNfyWarning = 0x08000000;
constexpr unsigned long KORDlgNfyError = 0x10000000;

class KORDlgNotify : public KORDlgWindow {
 public:
  KORDlgNotify(KORDlgWindow* parent, std::string name, unsigned long style);
  KORDeclareClass

  void SetText(const std::string& text) { _text = text; }
  const std::string& GetText() const { return _text; }

  // Shows the window modally with this text and title and answers the button pressed (1 OK, 2 Cancel,
  // 3 Yes, 4 No, 5 window closed): the queued answer for its name, else the default.
  int DisplayBlocked(const std::string& text, const std::string& title);
  int DisplayBlocked() { return DisplayBlocked(_text, GetTitle()); }
  // The button of the last answer, modal or not; 0 before any.
  int GetAnswer() const { return _answer; }

  static const char* GetNfyOKNotification();
  static const char* GetNfyCANCELNotification();
  static const char* GetNfyYESNotification();
  static const char* GetNfyNONotification();
  static const char* GetWindCloseNotification();

 protected:
  bool IsTopLevel() const override { return true; }
  KORUIKind Kind() const override { return KORUIKind::Notify; }
  std::vector<KORUIButton> Buttons() const override;
  // OK when it is the only choice; otherwise the answer that changes nothing (No, Cancel).
  KORUIButton DefaultButton() const override;
  void OnButton(KORUIButton button) override;
  std::string ShownText() const override { return _text; }

 private:
  std::string _text;
  int _answer = 0;
};
