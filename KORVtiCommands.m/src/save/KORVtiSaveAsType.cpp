// KORVtiSaveAsType: the Save As Type dialog over the target types the exchange table offers for the current
// document, then the save as the chosen type through SaveAsTypeManager; a PDM failure goes to the current
// engine's provider under the title "Save As Type".
#include "save/KORVtiSaveAsType.h"

#include "KORVtiDBConnection.h"
#include "KORVtiFramework.h"
#include "KORVtiSaveAsTypeEntries.h"
#include "SaveAsTypeManager.h"
#include "ZELEngine.h"

#include <KORBusyCursor.h>
#include <KORDlgMainWindow.h>
#include <KORDlgNotify.h>
#include <KORFrame.h>
#include <KORVtiDlgService.h>
#include <KORVtiItemServices.h>
#include <WinAutomationError.h>

// Lets the user pick a target type, then saves the document as that type in a progress task. The
// constructor builds the dialog, and BuildGraph wires the states around it: the launch agent leads
// from Begin to Select and shows the dialog, and OK leads to OK Panel while ReadChoice stores
// _chosenType and _link. The selection agent then starts the task, whose RunTask hands both values
// to SaveAsTypeManager. Cancelling or closing hides the dialog and ends the command. The dialog
// must exist before the graph is built.
KORVtiImplementClass(KORVtiSaveAsType, KORImplementation, KORStateCommand, "KORNull")
KORImplementFactory(KORVtiSaveAsType)

namespace {

constexpr unsigned long kDialogStyle = 0x2040201;
constexpr unsigned long kFrameStyle = 0x40001;
constexpr unsigned long kNoSupportedTypesStyle = KORDlgNfyInformation | KORDlgNfyOK | KORDlgNfyModal;
constexpr int kJustification = 30;
// The link button's sensitivity when the setting asks for the link.
constexpr int kLinkButtonSensitivity = 0x10;

KORDialogAgent* NewAgent(const char* name) { return new KORDialogAgent(name, 0, KORCommand::Agent); }

}  // namespace

KORVtiSaveAsType::KORVtiSaveAsType() : KORVtiStateCommand("KORVtiSaveAsType") {
  SetResourceClass("KORVtiSave");
  BuildDialog();
  // BuildDialog leaves _dialog empty when there is no current item or no target type; the command
  // then has nothing to show and ends itself.
  if (!_dialog) RequestDelayedDestruction();
}

KORVtiSaveAsType::~KORVtiSaveAsType() {
  if (KORDlgDialog* dialog = _dialog.Get()) dialog->RequestDelayedDestruction();
}

void KORVtiSaveAsType::BuildDialog() {
  KORIDBItemInt_var item;
  // A missing item ends the method silently; only a failed or empty type lookup is told to the
  // user.
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item) return;
  KORListValKORUnicodeString targets;
  if (FAILED(KORVtiGetExchangeTargetTypes(item, targets)) || targets.IsEmpty()) {
    (void)KORVtiDlgService::DisplayNotify("NoSupportedTypes", {}, kNoSupportedTypesStyle, KORVtiMainCatalog,
                                          KORUnicodeString());
    return;
  }
  auto* dialog = new KORDlgDialog(KORDlgMainWindow::Get(), "Save As Type", kDialogStyle);
  _dialog = dialog;
  dialog->SetTitle(GetMessageInCatalog(KORVtiMainCatalog, "SaveAsType.Title", u"Save As Type...").ToUTF8());
  auto* frame = new KORDlgFrame(dialog, "FrameId", kFrameStyle);
  frame->SetGridConstraints(0, 0, 1, 1, kJustification);
  auto* types = new KORDlgSelectorList(frame, "Types", 0);
  _types = types;
  types->SetVisibleTextWidth(20);
  types->SetVisibleLineCount(6);
  types->SetGridConstraints(0, 0, 1, 1, kJustification);
  auto* link = new KORDlgCheckButton(frame, "LinktoOriginalDoc", 0);
  _linkButton = link;
  link->SetTitle(GetMessageInCatalog(KORVtiMainCatalog, "LinktoOriginalDoc.Title", u"Link to Original Document").ToUTF8());
  link->SetGridConstraints(1, 0, 1, 1, kJustification);
  // The numbers handed over run from 1, so three targets get 1, 2 and 3.
  int number = 1;
  for (const KORUnicodeString& target : targets) types->SetLine(target.ToUTF8(), number++, KORDlgDataAdd);
  types->SetSelect({0});

  KORUnicodeString setting;
  if (SUCCEEDED(KORVtiGetLinkToOriginalDocSetting(setting)) && !setting.IsEmpty()) {
    // The comparison ignores case, so "no" and "No" both clear the button. Other non-empty text,
    // such as "YES", checks it and also sets its sensitivity. An empty or unreadable setting
    // leaves the button as it was created.
    if (setting.ToUpper() == KORUnicodeString(u"NO")) {
      link->SetState(KORDlgUncheck);
    } else {
      link->SetState(KORDlgCheck);
      link->SetSensitivity(kLinkButtonSensitivity);
    }
  }
}

void KORVtiSaveAsType::BuildGraph() {
  // After this early return the agent members stay unset, which is why their users test them for
  // null.
  if (!KORVtiIsConnected() || !_dialog) return;
  KORDialogAgent* launch = NewAgent("LaunchSaveAsType");
  KORDialogAgent* ok = NewAgent("TypesDialogOKAgent");
  KORDialogAgent* cancel = NewAgent("TypesDialogCANCELAgent");
  KORDialogAgent* close = NewAgent("TypesDialogCLOSEAgent");
  KORDialogAgent* selection = NewAgent("SelectionAgent");
  // The members keep the agents for ReadChoice and Cancel, which run after the local pointers are
  // gone.
  _launchAgent = launch;
  _okAgent = ok;
  _cancelAgent = cancel;
  _closeAgent = close;
  _selectionAgent = selection;
  SetLaunchAgent(launch);
  // OK, cancel and window close each get an agent of their own. The selection agent is tied to no
  // notification; ReadChoice accepts it by hand.
  ok->AcceptOnNotify(_dialog.Get(), KORDlgDialog::GetDiaOKNotification());
  cancel->AcceptOnNotify(_dialog.Get(), KORDlgDialog::GetDiaCANCELNotification());
  close->AcceptOnNotify(_dialog.Get(), KORDlgDialog::GetWindCloseNotification());

  KORDialogState* begin = GetInitialState("Begin");
  begin->AddDialogAgent(launch);
  KORDialogState* select = AddDialogState("Select");
  select->AddDialogAgent(ok);
  select->AddDialogAgent(cancel);
  select->AddDialogAgent(close);
  KORDialogState* okPanel = AddDialogState("OK Panel");
  okPanel->AddDialogAgent(selection);
  KORDialogState* cancelPanel = AddDialogState("CANCEL Panel");

  AddTransition(begin, select, IsOutputSetCondition(launch), Action([this] {
                  if (KORDlgDialog* dialog = _dialog.Get()) dialog->SetVisibility(KORDlgShow);
                  return true;
                }));
  AddTransition(select, okPanel, IsOutputSetCondition(ok), Action([this] { return ReadChoice(); }));
  // Shared by the cancel and close transitions, so closing the window ends the command just as
  // cancelling does.
  auto end = [this] {
    if (KORDlgDialog* dialog = _dialog.Get()) dialog->SetVisibility(KORDlgHide);
    RequestDelayedDestruction();
    return true;
  };
  AddTransition(select, cancelPanel, IsOutputSetCondition(cancel), Action(end));
  AddTransition(select, cancelPanel, IsOutputSetCondition(close), Action(end));
  // Runs once ReadChoice has accepted the selection agent. The dialog is hidden before the task
  // starts, and the result of LaunchProgressTask becomes the result of the transition.
  AddTransition(okPanel, nullptr, IsOutputSetCondition(selection), Action([this] {
                  if (KORDlgDialog* dialog = _dialog.Get()) dialog->SetVisibility(KORDlgHide);
                  return LaunchProgressTask();
                }));
}

bool KORVtiSaveAsType::ReadChoice() {
  // Cleared first, so that OK with no line selected leaves an empty type, which RunTask refuses,
  // and not an earlier choice.
  _chosenType = KORUnicodeString();
  if (KORApplicationFrame::GetFrame()) KORBusyCursor::Show();
  if (KORDlgSelectorList* types = _types.Get(); types && types->GetSelectCount() > 0) {
    // Only the first selected line counts; the count test above keeps front() from being called on
    // an empty selection.
    std::string line;
    if (types->GetLine(types->GetSelect().front(), line)) _chosenType = KORUnicodeString::FromUTF8(line);
  }
  KORDlgCheckButton* link = _linkButton.Get();
  // A missing button counts as unchecked and gives 0.
  _link = link && link->GetState() == KORDlgCheck ? 1 : 0;
  // This moves the graph on from OK Panel; without it the progress task would not start.
  if (KORDialogAgent* selection = _selectionAgent.Get()) selection->Accept();
  return true;
}

int KORVtiSaveAsType::Activate() { return ActivateLaunch(); }

int KORVtiSaveAsType::Cancel() {
  // Agents are unset when BuildGraph returned early, so each is tested before its destruction is
  // asked for.
  for (KORDialogAgent* agent : {_launchAgent.Get(), _okAgent.Get(), _cancelAgent.Get(), _closeAgent.Get(), _selectionAgent.Get()})
    if (agent) agent->RequestDelayedDestruction();
  if (KORDlgSelectorList* types = _types.Get()) types->RequestDelayedDestruction();
  if (KORDlgCheckButton* link = _linkButton.Get()) link->RequestDelayedDestruction();
  if (KORDlgDialog* dialog = _dialog.Get()) dialog->RequestDelayedDestruction();
  return 0;
}

HRESULT KORVtiSaveAsType::RunTask(KORIProgressTaskUI* progress) {
  // Stops before the PDM is called when no type was read from the list.
  if (_chosenType.IsEmpty()) return E_FAIL;
  // Only KORAutomationError is reported and turned into E_FAIL; other exceptions pass on to the
  // caller.
  try {
    KORIDBItemInt_var item;
    KORVtiGetCurrentDocAsItem(item);
    SaveAsTypeManager manager(item, _chosenType, _link);
    return manager.VantorelSaveAsType(progress);
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("Save As Type");
    return E_FAIL;
  }
}
