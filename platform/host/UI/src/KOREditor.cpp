// Option editors and the Tools/Options dialog that drives them.
#include "KOREditor.h"

#include "KORDictionary.h"
#include "KORDlgMainWindow.h"

// Builds an options dialog whose pages come from editor factories registered in the dictionary.
// Open with names alone creates a manager, collects the factories among its extensions and passes
// them to the other Open, which makes the pages, connects the buttons and shows the dialog. OK,
// Cancel and both ways of closing end in Close, which commits or cancels all pages.
KORImplementInterface(KORIUserSettings, "{3E4B9A10-7C21-4D55-8E0F-5A1B2C3D4E04}", KORBaseUnknown, "KORUI")
KORImplementClass(KOREditor, KORImplementation, KORBaseUnknown, KORNullLateType, "KORUI")
KORImplementClass(KOREditorFactory, KORImplementation, KORBaseUnknown, KORNullLateType, "KORUI")
KORImplementClass(KORDlgToolsOptions, KORImplementation, KORDlgDialog, KORNullLateType, "KORUI")

KORBaseUnknown_var KORDlgToolsOptions::NewSettingsManager() {
  KORBaseUnknown_var manager;
  manager.Attach(KORObjectAllocator::New<KORBaseUnknown>());
  // The extensions looked up later are those declared for this late type, so it must be set before
  // FindEditorFactories runs.
  if (manager) manager->SetLateType("KORUserSettingsManager");
  return manager;
}

std::vector<KOREditorFactory*> KORDlgToolsOptions::FindEditorFactories(KORBaseUnknown* manager) {
  std::vector<KOREditorFactory*> factories;
  if (!manager) return factories;
  for (const KORDictionaryEntry& entry : KORListDictionary()) {
    if (entry.kind != KORDictionaryEntryKind::ClassInterface || !entry.classMeta) continue;
    if (entry.classMeta->GetKind() != KORCodeExtension || !entry.classMeta->Extends("KORUserSettingsManager")) continue;
    auto* factory = dynamic_cast<KOREditorFactory*>(manager->GetExtension(*entry.classMeta));
    // The dictionary can list one class under several interfaces, so the same factory may come up
    // again; it is kept once.
    bool known = false;
    for (KOREditorFactory* f : factories) known = known || f == factory;
    if (factory && !known) factories.push_back(factory);
  }
  return factories;
}

KORDlgToolsOptions::KORDlgToolsOptions()
    : KORDlgDialog(KORDlgMainWindow::Get(), WindowName(), KORDlgWndBtnOKCancel | KORDlgWndBtnClose) {}

KORDlgToolsOptions* KORDlgToolsOptions::Open(const std::vector<std::string>& editorNames) {
  // A manager per dialog: factories of a library unloaded since are never reused.
  KORBaseUnknown_var manager = NewSettingsManager();
  KORDlgToolsOptions* dialog = Open(editorNames, FindEditorFactories(manager.get()));
  // The factories were obtained as extensions of this manager, so the dialog holds on to it.
  dialog->_factoryHost = manager;
  return dialog;
}

KORDlgToolsOptions* KORDlgToolsOptions::Open(const std::vector<std::string>& editorNames,
                                             const std::vector<KOREditorFactory*>& factories) {
  auto* dialog = new KORDlgToolsOptions();
  dialog->SetTitle("Options");
  auto* tabs = new KORDlgFrame(dialog, "Pages", 0);
  auto* reset = new KORDlgPushButton(dialog, "Reset", 0);
  int row = 0;
  for (const std::string& name : editorNames) {
    // The order of the names gives the order of the pages, and the first factory that claims a
    // name decides. If it fails to make an editor, the name gets no page and later factories are
    // not asked.
    for (KOREditorFactory* factory : factories) {
      if (!factory || !factory->IsEditorName(name)) continue;
      KORBaseUnknown_var made;
      if (FAILED(factory->CreateEditor("KORIUserSettings", made)) || !made) break;
      KORIUserSettings_var page(made.get());
      if (!page) break;
      auto* frame = new KORDlgFrame(tabs, name, 0);
      // The row advances only for a page that is really built: if the first of two names is
      // skipped, the second lands in row 0.
      frame->SetGridConstraints(row++, 0, 1, 1, 30);
      page->BuildEditor(frame);
      page->SetUserSettingsValue();
      dialog->_pageNames.push_back(name);
      dialog->_pages.push_back(page);
      break;
    }
  }
  auto close = [dialog](bool commit) { dialog->Close(commit); };
  dialog->AddAnalyseNotificationCB(dialog, GetDiaOKNotification(), [close](KORCommand*, KORNotification*) { close(true); });
  for (const char* n : {GetDiaCANCELNotification(), GetDiaCLOSENotification(), GetWindCloseNotification()}) {
    dialog->AddAnalyseNotificationCB(dialog, n, [close](KORCommand*, KORNotification*) { close(false); });
  }
  dialog->AddAnalyseNotificationCB(reset, KORDlgPushButton::GetPushBActivateNotification(),
                                   [dialog](KORCommand*, KORNotification*) {
                                     // Each page is reset and then given its value again, as after
                                     // BuildEditor. The dialog stays open.
                                     for (auto& page : dialog->_pages) {
                                       page->ResetUserSettingsValue();
                                       page->SetUserSettingsValue();
                                     }
                                   });
  // Shown last, because showing journals a summary of the controls, which must exist by then.
  dialog->SetVisibility(KORDlgShow);
  return dialog;
}

void KORDlgToolsOptions::Close(bool commit) {
  if (_closed) return;
  // Set before the pages are called, so the first outcome stands: a window close arriving after OK
  // cannot cancel what was committed.
  _closed = true;
  for (auto& page : _pages) {
    if (commit) {
      page->CommitModification();
    } else {
      page->CancelModification();
    }
  }
  for (auto& page : _pages) page->CloseWindowFromEditor();
  SetVisibility(KORDlgHide);
  // Close runs inside a callback registered on this dialog, so deleting it here would destroy
  // objects still in use.
  RequestDelayedDestruction();
}
