// KORVtiSaveAsType: the Save As Type dialog, in which the user picks the target document type of the current
// document and whether the new document stays linked to the original, then the save as that type, run as the
// task of a progress task.
#pragma once

#include "base/KORVtiStateCommand.h"

#include <KORDlgControls.h>
#include <KORDlgDialog.h>
#include <KORTie.h>
#include <KORUnicodeString.h>

class KORVtiSaveAsType : public KORVtiStateCommand {
  KORDeclareClass
 public:
  KORVtiSaveAsType();
  ~KORVtiSaveAsType() override;

  void BuildGraph() override;
  int Activate() override;
  int Cancel() override;
  HRESULT RunTask(KORIProgressTaskUI* progress) override;

  // Null when the current document has no target type (or there is no current document).
  KORDlgDialog* GetDialog() const { return _dialog.Get(); }
  const KORUnicodeString& GetChosenType() const { return _chosenType; }
  int GetLinkFlag() const { return _link; }

 private:
  void BuildDialog();
  bool ReadChoice();

  KORCommandRef<KORDlgDialog> _dialog;
  KORCommandRef<KORDialogAgent> _okAgent;
  KORCommandRef<KORDialogAgent> _cancelAgent;
  KORCommandRef<KORDialogAgent> _closeAgent;
  KORCommandRef<KORDialogAgent> _launchAgent;
  KORCommandRef<KORDialogAgent> _selectionAgent;
  KORCommandRef<KORDlgSelectorList> _types;
  KORCommandRef<KORDlgCheckButton> _linkButton;
  KORUnicodeString _chosenType;
  int _link = 0;
};

KORDeclareFactory(KORVtiSaveAsType);
