// KORVtiMapTextValue: one pick of a drawing text, then the mapping dialog opened on it inside an
// attribute-cache bracket, with the drawing classes dropped from the mapping cache first so that the
// dialog and the mappings after it read the definition the PDM holds now.
#include "screens/KORVtiMapTextValue.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiAttributeCacheMode.h"
#include "KORVtiDBConnection.h"
#include "KORVtiFramework.h"
#include "KORVtiMapTextValueEntries.h"
#include "ZELEngine.h"

#include <KORDftInterfaces.h>
#include <KORDocument.h>
#include <KORDrawing.h>
#include <KORVtiItemServices.h>
#include <WinAutomationError.h>

KORVtiImplementClass(KORVtiMapTextValue, KORImplementation, KORStateCommand, KORNullLateType)
KORImplementFactory(KORVtiMapTextValue)

namespace {

constexpr const char* kExceptionTitle = "Map a Text Value";
// The host's selection flags of the pick agent, as its toolkit spells them.
constexpr int kSelectionBehavior = 0x800804;

// The drawing of the current document; null when there is none or it is no drawing.
KORDrawing* CurrentDrawing(KORDocumentRef& document) {
  KORIDBItemInt_var item;
  if (FAILED(KORVtiGetCurrentDocAsItem(item)) || !item || FAILED(item->GetDocument(document)) || !document)
    return nullptr;
  return document->GetDrawing();
}

bool IsAvailable() {
  KORDocumentRef document;
  return KORVtiIsConnected() && CurrentDrawing(document) != nullptr;
}

}  // namespace

KORVtiMapTextValue::KORVtiMapTextValue() : KORStateCommand("KORVtiMapTextValue", 0, KORCommand::Undefined) {}

void KORVtiMapTextValue::BuildGraph() {
  auto* agent = new KORPathElementAgent("SelDBItem", kSelectionBehavior, KORCommand::Agent);
  _selectionAgent = agent;
  KORDialogState* state = GetInitialState("stDBItem");
  state->AddDialogAgent(agent);
  AddTransition(state, nullptr, Condition([this] { return IsTextOfCurrentDrawingPicked(); }),
                Action([this] { return MapPickedText(); }));
  // This host valuates the agent on any pick: what is no text of the current drawing is refused, and the
  // command waits for the next pick as the host's own type filter would have it.
  AddTransition(state, state, Condition([this] { return !IsTextOfCurrentDrawingPicked(); }));
}

int KORVtiMapTextValue::Activate() {
  if (!IsAvailable()) RequestDelayedDestruction();
  return 0;
}

int KORVtiMapTextValue::Cancel() {
  RequestDelayedDestruction();
  return 0;
}

void KORVtiMapTextValue::OnCompleted() { RequestDelayedDestruction(); }

bool KORVtiMapTextValue::IsTextOfCurrentDrawingPicked() const {
  KORPathElementAgent* agent = _selectionAgent.Get();
  KORBaseUnknown* picked = agent && agent->IsOutputSet() ? agent->GetElement() : nullptr;
  if (!picked || !KORVtiIsConnected() || !KORIDrwText_var(picked)) return false;
  // The dialog maps the text into the current document: a text of another drawing would show a parameter
  // its own drawing does not have.
  KORDocumentRef document;
  KORDrawing* drawing = CurrentDrawing(document);
  if (!drawing) return false;
  for (const KORDrawingTextRef& text : drawing->AllTexts())
    if (text->GetObject() && text->GetObject()->GetImpl() == picked->GetImpl()) return true;
  return false;
}

bool KORVtiMapTextValue::MapPickedText() {
  try {
    KORVtiSelectZELEngine();
    KORPathElementAgent* agent = _selectionAgent.Get();
    KORBaseUnknown* picked = agent ? agent->GetElement() : nullptr;
    if (KORVtiIsConnected() && picked) {
      // The dialog reads the drawing's properties many times over while it is built.
      KORVtiAttributeCacheModeGuard cacheMode;
      // A class still cached would hide a mapping another session wrote meanwhile; a class that stays
      // cached is read again after the caches are reset, so the dialog opens all the same.
      (void)KORVtiRemoveDrawingClassesFromMappingMngr();
      if (KORIDrwText_var text{picked}) KORVtiOpenMapTextValueDialog(text);
    }
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException(kExceptionTitle);
  }
  return true;
}
