// One command selector per editor, forgotten with its editor.
#include "KORCommandSelector.h"

#include <map>
#include <memory>

namespace {
// Keeps one command selector for each editor, made at the first OfEditor call and owned by the
// map. The map is keyed by the editor's address, and a weak pointer beside it tells whether that
// editor still lives. KORActiveCommandGuard makes a command the activated one of a selector for
// the length of a scope.
struct EditorSelector {
  std::weak_ptr<KORFrmEditor> editor;
  std::unique_ptr<KORCommandSelector> selector;
};

std::map<const KORFrmEditor*, EditorSelector>& Selectors() {
  static std::map<const KORFrmEditor*, EditorSelector> selectors;
  return selectors;
}
}  // namespace

KORCommandSelector* KORCommandSelector::OfEditor(const KORFrmEditorRef& editor) {
  if (!editor) return nullptr;
  auto& selectors = Selectors();
  // Dead entries go before the lookup; otherwise a new editor placed at a freed address would be
  // handed the old one's selector.
  for (auto it = selectors.begin(); it != selectors.end();) {
    it = it->second.editor.expired() ? selectors.erase(it) : std::next(it);
  }
  EditorSelector& entry = selectors[editor.get()];
  if (!entry.selector) {
    entry.editor = editor;
    entry.selector = std::make_unique<KORCommandSelector>();
  }
  return entry.selector.get();
}

KORCommandSelector* KORCommandSelector::OfCurrentEditor() { return OfEditor(KORFrmEditor::GetCurrentEditor()); }

void KORCommandSelector::Reset() { Selectors().clear(); }

KORActiveCommandGuard::KORActiveCommandGuard(KORCommandSelector* selector, KORCommand* command) : _selector(selector) {
  if (!_selector) return;
  _previous = _selector->GetActivatedCommand();
  _selector->SetActivatedCommand(command);
}

// Puts back the command found at construction, so nested guards on one selector unwind in reverse
// order.
KORActiveCommandGuard::~KORActiveCommandGuard() {
  if (_selector) _selector->SetActivatedCommand(_previous.Get());
}
