// KORDlgMapTextValue: the dialog in which a designer maps a drawing text to a PDM attribute. On OK the text
// shows a knowledge parameter of the drawing named after the attribute, and the PDM's mapping definition
// gets the group property that fills that parameter from the attribute (and back, when asked).
#pragma once

#include <string>

#include "KORDftInterfaces.h"
#include "KORDlgControls.h"
#include "KORDlgDialog.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

class KORDlgMapTextValue : public KORFrmDialog {
  KORDeclareClass
 public:
  // Builds and shows the dialog for the picked text, or shows why it cannot and destroys itself.
  explicit KORDlgMapTextValue(const KORIDrwText_var& text);

  std::string GetResourceFilename(int level) const override;

  void cb_ok_new(KORCommand* sender, KORNotification* notification);
  void cb_cancel_new(KORCommand* sender, KORNotification* notification);
  // Hides the dialog and has the host destroy it later.
  int Cancel() override;
  void ListSelectNotificationCB(KORCommand* sender, KORNotification* notification);

  // Drops the PDM classes of drawings from the mapping manager's class cache, so that the next mapping of a
  // drawing reads their definition again. A class not cached is no failure; E_FAIL when a cached one stays.
  static HRESULT RemoveDrawingClassesFromMappingMngr();

 private:
  // Shows the warning of the main catalogue and has the dialog destroyed without being shown.
  void GiveUp(const char* key, const KORUnicodeString& parameter);
  void Build();
  // The first button may not ask the host to write an attribute the class mapping may never write.
  void UpdateFirstButton();
  // The drawing text becomes a display of the parameter; false, with the text as it was, when it cannot.
  bool ShowParameterInText(KORUnicodeString& createdParameter);
  void RestoreText(const KORUnicodeString& createdParameter);

  KORDlgLabel* _headerLabel = nullptr;
  KORDlgLabel* _emptyLabel = nullptr;
  KORDlgSelectorList* _attributesList = nullptr;
  KORDlgCheckButton* _map1Button = nullptr;
  KORDlgCheckButton* _map2Button = nullptr;
  KORUnicodeString _selectedAttribute;
  KORUnicodeString _parameterName;
  int _selectedLine = -1;
  KORIDrwText_var _text;
  KORIDBItemInt_var _item;
  KORUnicodeString _className;
  KORListValKORUnicodeString _attributeNames;
  // The text as it was before OK, put back when the PDM refuses the mapping.
  std::string _textStringBefore;
  std::string _textLinkBefore;
};
