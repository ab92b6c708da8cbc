// KORVtiGlobalRefreshMonitor: the one entry of a global refresh. With the check flag it prepares the rows,
// says when nothing needs refreshing, else shows the proposal ("Global Refresh", modeless) and refreshes on
// its OK, then shows the result; without, it prepares and refreshes at once, without any dialog.
#pragma once

#include <memory>

#include "KORCommand.h"
#include "KOREventSubscriber.h"
#include "KORIDBItemInt.h"

class KORVtiGlobalRefreshManager;
class KORVtiGenericDialog;

class KORVtiGlobalRefreshMonitor : public KOREventSubscriber {
  KORDeclareClass
 public:
  KORVtiGlobalRefreshMonitor();
  ~KORVtiGlobalRefreshMonitor() override;

  // 0 (or the refresh's own positive answer) when it ran or waits for the proposal; the failing step's code.
  HRESULT Process(const KORIDBItemInt_var& root, unsigned char check);
  void OnOK(KORBaseUnknown* publisher, KORNotification* notification, void* clientData);
  void OnCancel(KORBaseUnknown* publisher, KORNotification* notification, void* clientData);

  // The proposal dialog waiting for its answer; null when none waits.
  KORVtiGenericDialog* WaitingDialog() const;
  // The prepared refresh; null when none is.
  KORVtiGlobalRefreshManager* Manager() const { return _manager.get(); }

 private:
  unsigned char IsAssemblyUptoDate(unsigned char check);
  unsigned char CheckPanelDisplay();
  static unsigned char DisplayGRPanels();
  HRESULT DisplayGenericDialog(unsigned char proposal, unsigned char unused);
  void CleanMemory();
  // Unsubscribes from the dialog, hides it and has the host destroy it later.
  void DropDialog(KORBaseUnknown* dialog);

  unsigned char _check = 1;
  std::unique_ptr<KORVtiGlobalRefreshManager> _manager;
  KORIDBItemInt_var _root;
  KORCommandRef<KORVtiGenericDialog> _dialog;
};

// The process-wide monitor, made on first use.
KORVtiGlobalRefreshMonitor* theKORVtiGlobalRefreshMonitor();

// The global refresh of the document tree under `item` as a command or a script starts it: the PDM transaction
// key present while it runs, the performance probe, and the PDM layer's exceptions kept inside (handed to the
// provider as "Global Refresh", E_FAIL). With `check` the user is asked first (and the answer comes later);
// without, it refreshes at once with no dialog. E_FAIL when not connected or for no item.
HRESULT KORVtiRunGlobalRefresh(const KORIDBItemInt_var& item, unsigned char check);
