// The global refresh monitor: prepares, proposes, refreshes from the dialog's answer, shows the result.
#include "KORVtiGlobalRefreshMonitor.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "KORDlgMainWindow.h"
#include "KORMsgCatalog.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiFramework.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"
#include "WinAutomationError.h"
#include "refresh/KORVtiGRError.h"
#include "refresh/KORVtiGenericDialog.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"
#include "refresh/KORVtiGlobalRefreshManager.h"
#include "save/KORVtiSaveGuards.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiOptions.h"

// Leads one global refresh at a time from its request to its result, through a single monitor
// object. Process prepares a manager, then either refreshes at once or shows a proposal and
// returns, leaving the manager and root held until OnOK or OnCancel takes over. The dialog
// remembered in _dialog is the waiting proposal, and comparing a publisher with it tells a
// proposal's answer from the closing of a result window. CleanMemory ends a refresh by letting the
// manager and its rows go.
KORVtiImplementClass(KORVtiGlobalRefreshMonitor, KORImplementation, KOREventSubscriber, "KORnull")

namespace {

void Trace(const std::string& text) { GetTraceVtiGR().Write(4, KORString(text)); }
// Signed decimal, so E_FAIL appears in the traces as -2147467259.
std::string Code(HRESULT hr) { return std::to_string(static_cast<long>(hr)); }

// The rows that failed or could not be refreshed, as entries of the operation report: what tells of them when
// no result dialog does (a refresh without user interface, a script's).
void ReportFailedRows(const KORVtiGlobalRefreshManager* manager) {
  if (!manager) return;
  KORListValKORBaseUnknown_var items, rows;
  (void)manager->GetListOfDBItems(items);
  if (FAILED(manager->GetListOfGenericProcessInfo(rows))) return;
  for (int i = 1; i <= rows.Size(); ++i) {
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(rows[i]);
    KORError* error = nullptr;
    // GetError succeeds with a null pointer for a row that has no message, hence both tests.
    if (!row || FAILED(row->GetError(error)) || !error) continue;
    const int type = KORVtiGRError::TypeOf(*error);
    if (type != KORVtiGRErrorType::Failed && type != KORVtiGRErrorType::Error) continue;
    // Same key suffix as the row's own GetMessageText after a refresh, so report and dialog read
    // the same catalogue entry. The parameters are added in the order the row's error holds them.
    if (KORVtiReportError* entry = AddErrorToReport(KORString(error->GetKey().Std() + ".AfterRefresh"), KORVtiGRCatalog,
                                                    KORUnicodeString()))
      for (const KORUnicodeString& parameter : error->GetParameters()) entry->AddParameter(parameter);
  }
}

constexpr unsigned long kProposalStyle = 0x02440200;
constexpr unsigned long kResultStyle = 0x10440200;

}  // namespace

KORVtiGlobalRefreshMonitor::KORVtiGlobalRefreshMonitor() {
  Trace("<--> KORVtiGlobalRefreshMonitor::KORVtiGlobalRefreshMonitor()");
}

KORVtiGlobalRefreshMonitor::~KORVtiGlobalRefreshMonitor() {
  Trace("--> KORVtiGlobalRefreshMonitor::~KORVtiGlobalRefreshMonitor()");
  _manager.reset();
  _root = nullptr;
  Trace("<-- KORVtiGlobalRefreshMonitor::~KORVtiGlobalRefreshMonitor() : OK");
}

// The monitor is made at the first call and the static keeps its reference from then on; callers
// get a borrowed pointer. It has to outlive the command, because a proposal's callbacks arrive
// after Process has returned.
KORVtiGlobalRefreshMonitor* theKORVtiGlobalRefreshMonitor() {
  static KORBaseUnknown_var monitor = [] {
    KORBaseUnknown_var made;
    made.Attach(new KORVtiGlobalRefreshMonitor());
    return made;
  }();
  return static_cast<KORVtiGlobalRefreshMonitor*>(monitor.get());
}

// Null unless a proposal is waiting for its answer; result dialogs are not remembered.
KORVtiGenericDialog* KORVtiGlobalRefreshMonitor::WaitingDialog() const { return _dialog.Get(); }

// With check set, the user may be asked first; with check 0 the refresh runs at once and failed
// rows go to the operation report. When a proposal is shown, the returned code is that of the
// preparation and says nothing of the refresh still to come.
HRESULT KORVtiGlobalRefreshMonitor::Process(const KORIDBItemInt_var& root, unsigned char check) {
  Trace("--> KORVtiGlobalRefreshMonitor::Process()");
  if (!root) {
    Trace("<-- KORVtiGlobalRefreshMonitor::Process() : KO - NULL root DB Item");
    return E_FAIL;
  }
  // A proposal still waiting belongs to the refresh that starts over: its answer must not act on the new one.
  if (KORVtiGenericDialog* waiting = _dialog.Get()) DropDialog(waiting);
  _root = root;
  _check = check;
  _manager = std::make_unique<KORVtiGlobalRefreshManager>(_root);
  HRESULT result = _manager->InitRefresh();
  if (FAILED(result)) {
    Trace("<-- KORVtiGlobalRefreshMonitor::Process() : KO - InitRefresh returned " + Code(result));
    CleanMemory();
    return result;
  }
  if (check) {
    // Besides answering, this call tells the user when there is nothing to refresh, so only the
    // clean-up is left to do here.
    if (IsAssemblyUptoDate(check)) {
      CleanMemory();
    } else if (CheckPanelDisplay()) {
      (void)DisplayGenericDialog(1, 0);
      // The manager is deliberately left alive here: OnOK refreshes the very rows the dialog
      // proposes.
      Trace("<-- KORVtiGlobalRefreshMonitor::Process() : OK");
      return result;
    } else {
      // Reached when the panels are switched off and no prepared row carries a failure or error:
      // nothing needs asking.
      result = _manager->Refresh();
      if (FAILED(result)) {
        Trace("<-- KORVtiGlobalRefreshMonitor::Process() : KO - Refresh returned " + Code(result));
        CleanMemory();
        return result;
      }
      // Asked again because the refresh has rewritten the rows' messages: a row that failed
      // meanwhile opens the result dialog even with the panels switched off.
      if (CheckPanelDisplay()) (void)DisplayGenericDialog(0, 0);
      CleanMemory();
    }
  } else {
    result = _manager->Refresh();
    if (FAILED(result)) {
      Trace("<-- KORVtiGlobalRefreshMonitor::Process() : KO - Refresh returned " + Code(result));
      CleanMemory();
      return result;
    }
    ReportFailedRows(_manager.get());
    CleanMemory();
  }
  Trace("<-- KORVtiGlobalRefreshMonitor::Process() : OK");
  return result;
}

// Answers 0 as soon as one row has an action and can be unloaded. A row whose document is kept in
// session, for instance with status 5 because it is modified, does not count, so when only such
// rows have actions the user is told there is nothing to refresh.
unsigned char KORVtiGlobalRefreshMonitor::IsAssemblyUptoDate(unsigned char) {
  // With this option the dialog is wanted even when no row has an action, so the rows are not
  // looked at.
  if (KORVtiOptions::ShowNoneActions()) return 0;
  KORListValKORBaseUnknown_var rows;
  if (_manager) (void)_manager->GetListOfGenericProcessInfo(rows);
  for (const KORBaseUnknown_var& object : rows)
    if (KORIGenericProcessInfoNew_var row = KORVtiRowOf(object);
        row && row->GetReplaceAction() != KORVtiReplaceAction::None && row->GetNotUnloadableStatus() == 0)
      return 0;
  if (AddErrorToReport("GloablRefreshNoItem.Text", KORVtiMainCatalog, KORUnicodeString())) {
    (void)DisplayReporter(KORMsgCatalog::BuildMessage(KORVtiMainCatalog, "GloablRefreshNoItem.Title",
                                                      KORUnicodeString("Global Refresh Report")));
    // Told once: the command's report at its end is not to show it again.
    ResetReporter();
  }
  return 1;
}

// Panels are shown unless the environment switches them off; even then one Failed or Error row
// brings them back. It reads the rows as they stand, so the answer can differ before and after the
// refresh.
unsigned char KORVtiGlobalRefreshMonitor::CheckPanelDisplay() {
  if (DisplayGRPanels()) return 1;
  KORListValKORBaseUnknown_var rows;
  if (_manager) (void)_manager->GetListOfGenericProcessInfo(rows);
  for (const KORBaseUnknown_var& object : rows) {
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(object);
    KORError* error = nullptr;
    if (!row || FAILED(row->GetError(error)) || !error) continue;
    const int type = KORVtiGRError::TypeOf(*error);
    if (type == KORVtiGRErrorType::Failed || type == KORVtiGRErrorType::Error) return 1;
  }
  return 0;
}

unsigned char KORVtiGlobalRefreshMonitor::DisplayGRPanels() {
  // Read once and kept for the whole process, so a later change of the variable has no effect.
  // Unset means on; "no" or "False" in any case means off; other values, "0" included, leave the
  // panels on.
  static const unsigned char on = [] {
    const char* value = std::getenv("GLOBAL_REFRESH_PANELS");
    if (!value) return static_cast<unsigned char>(1);
    std::string upper(value);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return static_cast<unsigned char>(upper == "NO" || upper == "FALSE" ? 0 : 1);
  }();
  return on;
}

HRESULT KORVtiGlobalRefreshMonitor::DisplayGenericDialog(unsigned char proposal, unsigned char) {
  Trace("--> KORVtiGlobalRefreshMonitor::DisplayGenericDialog()");
  KORListValKORBaseUnknown_var items, rows;
  if (_manager) {
    (void)_manager->GetListOfDBItems(items);
    (void)_manager->GetListOfGenericProcessInfo(rows);
  }
  auto* dialog = new KORVtiGenericDialog(KORDlgMainWindow::Get(), "Global Refresh", items, rows,
                                         proposal ? kProposalStyle : kResultStyle, proposal);
  Trace("KORVtiGlobalRefreshMonitor::DisplayGenericDialog : pGUI is OK");
  // Both kinds of dialog get both callbacks, since a result dialog too is taken down through OnOK
  // or OnCancel.
  AddCallback(dialog, KORVtiGROKNotification::ClassName(), &KORVtiGlobalRefreshMonitor::OnOK, nullptr);
  AddCallback(dialog, KORVtiGRCancelNotification::ClassName(), &KORVtiGlobalRefreshMonitor::OnCancel, nullptr);
  // Set before Show, so that an answer is recognised as the proposal's from the moment the dialog
  // is up.
  if (proposal) _dialog = dialog;
  dialog->Show();
  Trace("<-- KORVtiGlobalRefreshMonitor::DisplayGenericDialog : OK");
  return S_OK;
}

// Callbacks go first, so that hiding the dialog cannot call back into the monitor. Destruction is
// delayed because OnOK and OnCancel run inside the dialog's own notification, and deleting it
// there would pull it from under its caller.
void KORVtiGlobalRefreshMonitor::DropDialog(KORBaseUnknown* publisher) {
  RemoveCallbacksOn(publisher);
  if (auto* dialog = dynamic_cast<KORVtiGenericDialog*>(publisher)) {
    if (dialog == _dialog.Get()) _dialog.Reset();
    dialog->SetVisibility(KORDlgHide);
    dialog->RequestDelayedDestruction();
  }
}

void KORVtiGlobalRefreshMonitor::OnOK(KORBaseUnknown* publisher, KORNotification*, void*) {
  Trace("--> KORVtiGlobalRefreshMonitor::OnOK()");
  if (!publisher) {
    Trace("<-- KORVtiGlobalRefreshMonitor::OnOK() : KO - Publisher is NULL");
    return;
  }
  // Only the proposal of the refresh prepared now runs it; a result dialog's OK only closes it.
  const bool proposal = publisher == static_cast<KORBaseUnknown*>(_dialog.Get());
  // The comparison above has to come before this call, which empties _dialog when the publisher is
  // the proposal.
  DropDialog(publisher);
  if (!proposal) return;
  try {
    // Stands as the result when no manager is left to run.
    HRESULT result = E_FAIL;
    if (_manager) {
      // The refresh runs long after the command that proposed it: it is a PDM transaction of its own.
      KORVtiTransactionKeyGuard key;
      result = _manager->Refresh();
    }
    // 1 is a success code and would pass the SUCCEEDED test below, so it is singled out first; it
    // ends here without a result dialog.
    if (result == 1) return;
    if (SUCCEEDED(result)) {
      if (CheckPanelDisplay()) (void)DisplayGenericDialog(0, 0);
      Trace("<-- KORVtiGlobalRefreshMonitor::OnOK() : OK");
      CleanMemory();
    } else {
      Trace("<-- KORVtiGlobalRefreshMonitor::OnOK() : KO - Refresh returned" + Code(result));
    }
  } catch (const KORAutomationError&) {
    KORVtiReportFatalException("KORVtiGlobalRefreshMonitor::OnOK");
    CleanMemory();
  } catch (const std::exception& error) {
    // The host's dialog called in: nothing may go back to it but the refresh's end.
    Trace(std::string("<-- KORVtiGlobalRefreshMonitor::OnOK() : KO - ") + error.what());
    CleanMemory();
  }
}

void KORVtiGlobalRefreshMonitor::OnCancel(KORBaseUnknown* publisher, KORNotification*, void*) {
  Trace("--> KORVtiGlobalRefreshMonitor::OnCancel()");
  if (!publisher) {
    Trace("<-- KORVtiGlobalRefreshMonitor::OnCancel() : KO - Publisher is NULL");
    return;
  }
  const bool proposal = publisher == static_cast<KORBaseUnknown*>(_dialog.Get());
  DropDialog(publisher);
  // Closing a result dialog must leave the manager alone: a newer refresh may be waiting with its
  // own proposal.
  if (proposal) CleanMemory();
  Trace("<-- KORVtiGlobalRefreshMonitor::OnCancel() : OK");
}

// Leaves _dialog untouched, which is DropDialog's part, and may be called when nothing is held.
void KORVtiGlobalRefreshMonitor::CleanMemory() {
  _manager.reset();
  _root = nullptr;
}

HRESULT KORVtiRunGlobalRefresh(const KORIDBItemInt_var& item, unsigned char check) {
  // Tested before the guard, so that a refused call opens no transaction.
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  KORVtiTransactionKeyGuard key;
  KORVtiPerfoInstance probe("KORVtiGlobalRefresh::PerformTaskSimple", "VantorelGlobalRefresh");
  try {
    return theKORVtiGlobalRefreshMonitor()->Process(item, check);
  } catch (const KORAutomationError&) {
    // An automation error from the PDM ends here as a reported E_FAIL, so the caller sees it as an
    // ordinary failure code.
    KORVtiReportFatalException("Global Refresh");
    return E_FAIL;
  }
}
