// The integration family's user-interface calls: the user-interface switch, catalogue panels and notify
// windows shown through the host's notify window (so through its journal), critical messages, catalogue
// texts. With the user interface off nothing is shown and the window's default answer holds.
#pragma once

#include <KORListVal.h>
#include <KORString.h>
#include <KORUnicodeString.h>

class KORDlgWindow;

// Non-zero while questions and panels are shown; on at start.
int KORVtiUseUI();
void KORVtiSetUI(int on);

// Holds the user interface off (or on) for a scope and restores what it was.
class KORVtiUIModeGuard {
 public:
  explicit KORVtiUIModeGuard(int on) : _before(KORVtiUseUI()) { KORVtiSetUI(on); }
  ~KORVtiUIModeGuard() { KORVtiSetUI(_before); }
  KORVtiUIModeGuard(const KORVtiUIModeGuard&) = delete;
  KORVtiUIModeGuard& operator=(const KORVtiUIModeGuard&) = delete;

 private:
  int _before;
};

// The catalogue's text for the key with its parameters (/P1, /P2...), else the default with them.
KORUnicodeString GetMessageInCatalog(const KORString& catalog, const KORString& key,
                                     const KORUnicodeString& defaultText,
                                     const KORListValKORUnicodeString& parameters = {});

// Shows the notify window `panelName` (host notify style bits) with the catalogue's title and text; a
// non-empty `parameter` fills /P1 of the text. Answers the button (1 OK, 2 Cancel, 3 Yes, 4 No, 5 closed).
int KORVtiDisplayPanel(const KORString& panelName, unsigned long style, const KORString& catalog,
                       const KORString& titleKey, const KORUnicodeString& titleDefault, const KORString& textKey,
                       const KORUnicodeString& textDefault, KORDlgWindow* parent,
                       const KORUnicodeString& parameter);

class KORVtiDlgService {
 public:
  // The window `key` with title "<key>.Title" and text "<key>.Text" of the catalogue, the text's parameters
  // filled; `defaultText` stands in for a text the catalogue lacks (the key when empty). Answers the button.
  static int DisplayNotify(const KORString& key, const KORListValKORUnicodeString& parameters, unsigned long style,
                           const KORString& catalog, const KORUnicodeString& defaultText);
};

// An error window of the main catalogue ("KORVantorelIntegration"): "<key>.Title", "<key>.Text".
int DisplayCriticalMessage(const KORString& key, const KORListValKORUnicodeString& parameters);

// The main catalogue of the integration.
inline constexpr const char* KORVtiMainCatalog = "KORVantorelIntegration";
