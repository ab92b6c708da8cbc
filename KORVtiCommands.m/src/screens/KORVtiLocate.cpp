// KORVtiLocate: the selected items (else the current document's item, else the current document when it is
// no product) located in the PDM's view in one go.
#include "screens/KORVtiLocate.h"

#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORDocument.h"
#include "KORFrame.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiFramework.h"
#include "KORVtiPdmActions.h"
#include "screens/KORVtiScreenCommand.h"

#include <KORVtiItemServices.h>

KORVtiImplementClass(KORVtiLocate, KORImplementation, KORStateCommand, KORNullLateType)
KORImplementFactory(KORVtiLocate)

namespace {

constexpr int kBehavior = 64;
constexpr unsigned long kWarningPanel = KORDlgNfyWarning | KORDlgNfyOK | KORDlgNfyModal;

}  // namespace

KORVtiLocate::KORVtiLocate() : KORStateCommand("KORVtiLocate", kBehavior, KORCommand::Undefined) {}

void KORVtiLocate::BuildGraph() {
  KORDialogState* state = GetInitialState("Select a Component to Locate");
  AddTransition(state, nullptr, Condition([] { return true; }), Action([this] { return LocateSelection(); }));
}

int KORVtiLocate::Activate() {
  // This host fires a transition only when an agent is valuated; the one here waits for none.
  KORVtiRunScreenCommand("Show Profile Card", [this] { (void)LocateSelection(); });
  return Cancel();
}

int KORVtiLocate::Desactivate() { return Cancel(); }

int KORVtiLocate::Cancel() {
  RequestDelayedDestruction();
  return 0;
}

bool KORVtiLocate::LocateSelection() {
  if (!KORFrmEditor::GetCurrentEditor()) return false;
  KORListValKORBaseUnknown_var items;
  KORIVtiEngineInt_var engine;
  const HRESULT answer = SUCCEEDED(KORVtiGetCurrentEngine(engine)) ? engine->GetCurrentItems(items) : E_FAIL;
  if (items.IsEmpty()) {
    KORIDBItemInt_var item;
    if (SUCCEEDED(KORVtiGetCurrentDocAsItem(item)) && item) items.Append(KORBaseUnknown_var(item.get()));
  }
  if (!items.IsEmpty()) {
    VantorelMultiLocate(items);
  } else if (answer != S_OK) {
    const KORUnicodeString title = GetMessageInCatalog(KORVtiMainCatalog, "VantorelLocate.Title", "Locate Document");
    const KORUnicodeString text = GetMessageInCatalog(KORVtiMainCatalog, "VantorelLocateNone.Text", "Select the documents to locate in the PDM.");
    KORDlgNotify panel(KORDlgMainWindow::Get(), "VantorelLocateWarning", kWarningPanel);
    panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
  }
  return true;
}
