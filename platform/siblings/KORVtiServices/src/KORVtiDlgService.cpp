// Catalogue windows through the host's notify window: shown (and journalled) with the user interface on,
// otherwise answered by the window's own default without showing.
#include "KORVtiDlgService.h"

#include "KORVtiTraces.h"

#include <KORDlgMainWindow.h>
#include <KORDlgNotify.h>
#include <KORMsgCatalog.h>

namespace {

// Builds message windows from catalogue keys and returns the button chosen as an int.
// KORVtiDisplayPanel and DisplayNotify both fetch title and text through GetMessageInCatalog and
// end in ShowNotify, the one place that reads the interface flag to choose between showing and
// answering by default. The flag starts on and is shared by the process, so a batch run must turn
// it off before the first message.
int& UIFlag() {
  static int on = 1;
  return on;
}

// The host's notify window, with its default answer readable when nothing is to be shown.
class KORVtiNotifyWindow : public KORDlgNotify {
 public:
  using KORDlgNotify::KORDlgNotify;
  int DefaultAnswer() const { return DefaultButton(); }
};

// Creates the window in both modes, because the default answer follows from the style and can only
// be read from a window.
int ShowNotify(const std::string& name, unsigned long style, const KORUnicodeString& title,
               const KORUnicodeString& text, KORDlgWindow* parent) {
  auto* window = new KORVtiNotifyWindow(parent ? parent : KORDlgMainWindow::Get(), name, style);
  int answer = 0;
  if (KORVtiUseUI()) {
    // Blocks until the user answers, so the caller continues with the choice made.
    answer = window->DisplayBlocked(text.ToUTF8(), title.ToUTF8());
  } else {
    answer = window->DefaultAnswer();
    GetTraceVtiDia().Write(3, ("no user interface: \"" + name + "\" not shown, default " + std::to_string(answer)).c_str());
  }
  // The window is given up here and must not be used or deleted afterwards; the answer was copied
  // out before.
  window->RequestDelayedDestruction();
  return answer;
}

}  // namespace

int KORVtiUseUI() { return UIFlag(); }
void KORVtiSetUI(int on) { UIFlag() = on ? 1 : 0; }

KORUnicodeString GetMessageInCatalog(const KORString& catalog, const KORString& key,
                                     const KORUnicodeString& defaultText,
                                     const KORListValKORUnicodeString& parameters) {
  return KORMsgCatalog::BuildMessage(catalog, key, defaultText, parameters);
}

int KORVtiDisplayPanel(const KORString& panelName, unsigned long style, const KORString& catalog,
                       const KORString& titleKey, const KORUnicodeString& titleDefault, const KORString& textKey,
                       const KORUnicodeString& textDefault, KORDlgWindow* parent,
                       const KORUnicodeString& parameter) {
  KORListValKORUnicodeString parameters;
  // An empty parameter is left out of the list instead of being passed as an empty value.
  if (!parameter.IsEmpty()) parameters.Append(parameter);
  const KORUnicodeString title = GetMessageInCatalog(catalog, titleKey, titleDefault);
  const KORUnicodeString text = GetMessageInCatalog(catalog, textKey, textDefault, parameters);
  return ShowNotify(panelName.Std(), style, title, text, parent);
}

// One key gives both entries: "Save" looks up "Save.Title" and "Save.Text". The key itself stands
// in for a title not found, and for the text when no default was given.
int KORVtiDlgService::DisplayNotify(const KORString& key, const KORListValKORUnicodeString& parameters,
                                    unsigned long style, const KORString& catalog,
                                    const KORUnicodeString& defaultText) {
  const KORString titleKey(key.Std() + ".Title");
  const KORString textKey(key.Std() + ".Text");
  const KORUnicodeString title = GetMessageInCatalog(catalog, titleKey, KORUnicodeString(key));
  const KORUnicodeString text =
      GetMessageInCatalog(catalog, textKey, defaultText.IsEmpty() ? KORUnicodeString(key) : defaultText, parameters);
  return ShowNotify(key.Std(), style, title, text, nullptr);
}

int DisplayCriticalMessage(const KORString& key, const KORListValKORUnicodeString& parameters) {
  return KORVtiDlgService::DisplayNotify(key, parameters, KORDlgNfyError | KORDlgNfyModal | KORDlgNfyOK,
                                         KORVtiMainCatalog, {});
}
