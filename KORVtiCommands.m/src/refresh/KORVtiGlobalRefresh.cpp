// KORVtiGlobalRefresh: the current document's tree refreshed against the PDM. With the user interface the
// proposal is shown and the refresh waits for its answer; without, the refresh runs at once. Its failures are
// told in a window of their own; the operation report follows in every case.
#include "refresh/KORVtiGlobalRefresh.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"
#include "KORVtiGlobalRefreshMonitor.h"

#include <KORDlgMainWindow.h>
#include <KORError.h>
#include <KORVtiDBConnection.h>
#include <KORVtiDlgService.h>
#include <KORVtiDocServices.h>
#include <KORVtiItemServices.h>
#include <KORVtiReportWindowManager.h>
#include <KORVtiTraces.h>

KORVtiImplementClass(KORVtiGlobalRefresh, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiGlobalRefresh)

namespace {

// The error window of the command, over the main window (error, application modal).
constexpr unsigned long kErrorPanel = 0x12000200;

void Tell(const char* name, const char* key, const char* title) {
  const std::string k(key);
  (void)KORVtiDisplayPanel(name, kErrorPanel, KORVtiMainCatalog, KORString(k + ".Title"), KORUnicodeString(title),
                           KORString(k + ".Text"), KORUnicodeString("Error during Vantorel Global Refresh operation"),
                           KORDlgMainWindow::Get(), KORUnicodeString());
}

}  // namespace

KORVtiGlobalRefresh::KORVtiGlobalRefresh() : KORCommand(nullptr, "KORVtiGlobalRefresh", KORCommand::Undefined) {
  GetTraceVti().Write(4, "<--> KORVtiGlobalRefresh::KORVtiGlobalRefresh");
}

KORVtiGlobalRefresh::~KORVtiGlobalRefresh() { GetTraceVti().Write(4, "<--> KORVtiGlobalRefresh::~KORVtiGlobalRefresh"); }

int KORVtiGlobalRefresh::Activate() {
  GetTraceVti().Write(4, "--> KORVtiGlobalRefresh::Activate");
  KORVtiSelectZELEngine();
  if (!KORVtiIsConnected()) {
    RequestDelayedDestruction();
    return 0;
  }
  ResetReporter();
  KORVtiEmptyUndo();
  KORIDBItemInt_var item;
  if (SUCCEEDED(KORVtiGetCurrentDocAsItem(item)) && item) {
    KORErrorContext context;
    HRESULT status = S_OK;
    // Nobody at the screen answers a proposal: without the user interface the refresh runs at once.
    const unsigned char check = KORVtiUseUI() ? 1 : 0;
    if (!context.Run([&] { status = KORVtiRunGlobalRefresh(item, check); })) {
      if (!context.GetError()->IsAKindOf("KORError")) context.Rethrow();
      GetTraceVti().Write(4, KORString(std::string("KORVtiGlobalRefresh::PerformTaskSimple: ") +
                                       context.GetError()->what()));
      (void)context.Release();
      if (KORDlgMainWindow::Get())
        Tell("Vantorel Global Refresh Interrupted", "GlobalRefreshInterrupted", "Vantorel Global Refresh Interrupted");
    } else if (FAILED(status)) {
      Tell("Vantorel Global Refresh Aborted", "GlobalRefreshAborted", "Vantorel Global Refresh Aborted");
    }
  }
  (void)DisplayReporter(KORUnicodeString());
  RequestDelayedDestruction();
  return 0;
}
