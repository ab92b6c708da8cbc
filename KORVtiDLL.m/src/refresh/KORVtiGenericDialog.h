// KORVtiGenericDialog: the report dialog of a global refresh ("Global Refresh"): with the proposal flag it lists
// what the refresh will do and offers OK to run it; without, what it did. It does not close itself: OK and
// Cancel send KORVtiGROKNotification and KORVtiGRCancelNotification to whoever listens.
#pragma once

#include "KORDlgControls.h"
#include "KORDlgDialog.h"
#include "KORListVal.h"
#include "KORNotification.h"
#include "KORString.h"
#include "KORUnicodeString.h"

class KORVtiGROKNotification : public KORNotification {
  KORDeclareClass
};
class KORVtiGRCancelNotification : public KORNotification {
  KORDeclareClass
};

class KORVtiGenericDialog : public KORDlgDialog {
  KORDeclareClass
 public:
  KORVtiGenericDialog(KORDlgWindow* parent, const KORString& name, const KORListValKORBaseUnknown_var& items,
                      const KORListValKORBaseUnknown_var& rows, unsigned long style, unsigned char proposal);
  ~KORVtiGenericDialog() override;

  std::string GetResourceFilename(int level) const override;
  void Show();
  static KORUnicodeString GetMessage(const KORString& key, const KORUnicodeString& defaultText,
                                     const KORListValKORUnicodeString& parameters = {});
  void OnOK(KORCommand* sender, KORNotification* notification);
  void OnCancel(KORCommand* sender, KORNotification* notification);

  // Whether KORVA_HOLVANE_GR_SHOW_ONLY is set: the proposal can be read but not confirmed (read once).
  static bool ShowOnly();
  KORDlgMultiList* List() const { return _list; }

 private:
  void Build();
  void CreateReport();

  KORDlgFrame* _reportFrame = nullptr;
  KORDlgLabel* _label = nullptr;
  KORDlgFrame* _baseFrame = nullptr;
  KORDlgMultiList* _list = nullptr;
  KORListValKORBaseUnknown_var _items;
  KORListValKORBaseUnknown_var _rows;
  unsigned char _proposal = 1;
};
