// Option editors of the Tools/Options dialog: the user-settings interface each page implements, the
// editor and editor-factory bases, and the Tools/Options dialog that builds the pages and forwards OK,
// Cancel and Reset to them.
#pragma once

#include "KORDlgControls.h"
#include "KORDlgDialog.h"
#include "KORTie.h"

#include <string>
#include <vector>

class KORIUserSettings : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // Builds the page's controls inside the frame the dialog gives it.
  virtual HRESULT BuildEditor(KORDlgFrame* parent) = 0;
  // Fills the page from the settings.
  virtual HRESULT SetUserSettingsValue() = 0;
  virtual HRESULT CommitModification() = 0;
  virtual HRESULT CancelModification() = 0;
  virtual HRESULT CloseWindowFromEditor() = 0;
  virtual HRESULT ResetUserSettingsValue() = 0;
};
KORDeclareHandle(KORIUserSettings);

template <class Impl>
class TIEKORIUserSettings : public KORTieBase<KORIUserSettings, Impl> {
 public:
  using KORTieBase<KORIUserSettings, Impl>::KORTieBase;
  HRESULT BuildEditor(KORDlgFrame* parent) override { return this->Target()->BuildEditor(parent); }
  HRESULT SetUserSettingsValue() override { return this->Target()->SetUserSettingsValue(); }
  HRESULT CommitModification() override { return this->Target()->CommitModification(); }
  HRESULT CancelModification() override { return this->Target()->CancelModification(); }
  HRESULT CloseWindowFromEditor() override { return this->Target()->CloseWindowFromEditor(); }
  HRESULT ResetUserSettingsValue() override { return this->Target()->ResetUserSettingsValue(); }
};

// Base of an options page's editor.
class KOREditor : public KORBaseUnknown {
  KORDeclareClass
 public:
  // Whether the editor works on the current document; pages of settings answer 1.
  virtual int QueryAcceptDocument() { return 1; }
  // The dialog is closing: the page's window goes with it.
  virtual HRESULT CloseWindowFromEditor() { return S_OK; }
};

// Base of the factories that make option editors by name.
class KOREditorFactory : public KORBaseUnknown {
  KORDeclareClass
 public:
  // A new editor answering `interfaceName` (such as "KORIUserSettings") in `editor`.
  virtual HRESULT CreateEditor(const std::string& interfaceName, KORBaseUnknown_var& editor) = 0;
  // Whether this factory makes the editor of that name.
  virtual bool IsEditorName(const std::string& editorName) = 0;
};

// The Tools/Options dialog: one page (frame) per editor name, built by the factory that owns the name.
class KORDlgToolsOptions : public KORDlgDialog {
  KORDeclareClass
 public:
  static const char* WindowName() { return "Options"; }

  // Shows the dialog with the pages of these editors; a name no factory takes gets no page. OK commits
  // every page, Cancel and closing cancel them, the "Reset" push button resets them and fills them again.
  // The dialog destroys itself (delayed) when it closes.
  static KORDlgToolsOptions* Open(const std::vector<std::string>& editorNames,
                                  const std::vector<KOREditorFactory*>& factories);
  // The same with the factories the dictionary registers: the code extensions of the settings manager
  // "KORUserSettingsManager", made on a manager the dialog holds while it is open.
  static KORDlgToolsOptions* Open(const std::vector<std::string>& editorNames);
  // The editor factories among the code extensions of `manager` (a host object of the settings
  // manager's type), in dictionary order; they live as long as the manager.
  static std::vector<KOREditorFactory*> FindEditorFactories(KORBaseUnknown* manager);
  static KORBaseUnknown_var NewSettingsManager();

  const std::vector<std::string>& PageNames() const { return _pageNames; }
  const std::vector<KORIUserSettings_var>& Pages() const { return _pages; }

 private:
  KORDlgToolsOptions();
  void Close(bool commit);

  std::vector<std::string> _pageNames;
  std::vector<KORIUserSettings_var> _pages;
  KORBaseUnknown_var _factoryHost;
  bool _closed = false;
};
