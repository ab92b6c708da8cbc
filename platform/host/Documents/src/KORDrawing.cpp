// Drafting content: unique names per level, change notification, and binding of views to documents.
#include "KORDrawing.h"

#include "KORDocText.h"
#include "KORDocument.h"

#include <algorithm>

namespace {
// Holds a drawing as a tree of sheets, views and texts, with names unique among siblings, and ties
// views to the documents they show. A new element takes over its parent's _owner and _onChange, so
// the parent's must be set before children are added. A view keeps a weak reference to its
// document and also the path, from which Resolve can bind it again. Unbind, RelinkPaths and
// Resolve change that pair without calling the hook, so rebinding is not told as a change.
template <typename List>
auto FindNamed(const List& list, std::string_view name) -> typename List::value_type {
  for (const auto& item : list)
    if (item->GetName() == name) return item;
  // AddNamed takes this null as a sign that the name is free.
  return nullptr;
}

// Calls no hook itself, so that a caller can first bring its own data in line, as RemoveText does
// with its index.
template <typename List>
HRESULT RemoveNamed(List& list, std::string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item->GetName() == name; });
  if (it == list.end()) return E_FAIL;
  list.erase(it);
  return S_OK;
}

void Call(const std::function<void()>& hook) {
  // Calling an empty std::function throws, so an element without a hook is passed over here.
  if (hook) hook();
}

// Appends the element `make` gives under a name new at its level and tells of the change; E_INVALIDARG
// (and a null `out`) for an empty or a taken name.
template <typename List, typename Make>
HRESULT AddNamed(List& list, std::string_view name, const std::function<void()>& onChange, Make make,
                 typename List::value_type& out) {
  out.reset();
  // Tested before `make` runs, so a refused name leaves the list unchanged and sends no notice.
  // Adding "Front" twice gives S_OK, then E_INVALIDARG.
  if (name.empty() || !KORDocCanHold(name) || FindNamed(list, name)) return E_INVALIDARG;
  out = make();
  // In the list before the hook runs, so that a listener already finds the new element.
  list.push_back(out);
  Call(onChange);
  return S_OK;
}
}  // namespace

std::string KORDrawingText::GetDisplayedString(const KORParameterList& parameters) const {
  // With string "A" and link "Width", the text shows the value of "Width" while the list has that
  // parameter, and "A" when it does not.
  if (_link.empty()) return _string;
  const KORParameter* parameter = parameters.Find(_link);
  return parameter ? parameter->value : _string;
}

HRESULT KORDrawingText::SetString(std::string value) {
  if (!KORDocCanHold(value)) return E_INVALIDARG;
  // S_FALSE means accepted but unchanged; the hook stays silent, so setting the same value again
  // does not count as a change.
  if (value == _string) return S_FALSE;
  _string = std::move(value);
  Call(_onChange);
  return S_OK;
}

HRESULT KORDrawingText::SetAlias(std::string alias) {
  if (!KORDocCanHold(alias)) return E_INVALIDARG;
  if (alias == _alias) return S_FALSE;
  _alias = std::move(alias);
  Call(_onChange);
  return S_OK;
}

HRESULT KORDrawingText::SetLinkedParameter(std::string parameter) {
  if (!KORDocCanHold(parameter)) return E_INVALIDARG;
  // An empty _link is what GetDisplayedString reads as unlinked. The name is not looked up here,
  // so a text can be linked before its parameter exists.
  if (parameter == _link) return S_FALSE;
  _link = std::move(parameter);
  Call(_onChange);
  return S_OK;
}

void KORDrawingView::SetViewedDocument(const KORDocumentRef& document) {
  _viewed = document;
  // Copied while the document is at hand, so the view still knows its file after the weak
  // reference expires. A null document clears both, which leaves Resolve nothing to look up.
  _viewedPath = document ? document->GetPhysicalPath() : std::string();
  Call(_onChange);
}

KORDrawingTextRef KORDrawingView::FindText(std::string_view name) const {
  // The index answers with a position in _texts and reads names through the lambda, so it is right
  // only while it is kept in step with the vector.
  const std::size_t at = _textsByName.Find(name, [this](std::size_t i) -> const std::string& { return _texts[i]->_name; });
  return at == KORNameIndex::npos ? nullptr : _texts[at];
}

HRESULT KORDrawingView::AddText(std::string name, std::string string, KORDrawingTextRef& out) {
  out.reset();
  if (name.empty() || !KORDocCanHold(name) || !KORDocCanHold(string) || FindText(name)) return E_INVALIDARG;
  out = std::make_shared<KORDrawingText>();
  out->_owner = _owner;
  out->_self = out;
  out->_name = std::move(name);
  out->_string = std::move(string);
  out->_onChange = _onChange;
  _texts.push_back(out);
  // Comes after push_back, because the lambda must be able to read the new text at its position:
  // the third text is entered as 2.
  _textsByName.Insert(out->_name, _texts.size() - 1, [this](std::size_t i) -> const std::string& { return _texts[i]->_name; });
  Call(_onChange);
  return S_OK;
}

HRESULT KORDrawingView::RemoveText(std::string_view name) {
  HRESULT hr = RemoveNamed(_texts, name);
  // Removing A from A, B, C leaves B at 0 and C at 1, so the old positions 1 and 2 would give the
  // wrong text or run past the end. The index is rebuilt before the hook so that a listener can
  // use FindText.
  if (hr == S_OK) {
    // The texts after it moved up one place.
    _textsByName.Rebuild(_texts.size(), [this](std::size_t i) -> const std::string& { return _texts[i]->_name; });
    Call(_onChange);
  }
  return hr;
}

HRESULT KORDrawingSheet::SetFormatName(std::string format) {
  if (!KORDocCanHold(format)) return E_INVALIDARG;
  if (format == _format) return S_FALSE;
  _format = std::move(format);
  Call(_onChange);
  return S_OK;
}

KORDrawingViewRef KORDrawingSheet::FindView(std::string_view name) const { return FindNamed(_views, name); }

HRESULT KORDrawingSheet::AddView(std::string name, KORDrawingViewRef& out) {
  return AddNamed(_views, name, _onChange, [&] {
    auto view = std::make_shared<KORDrawingView>();
    view->_owner = _owner;
    view->_self = view;
    // Copied rather than moved, because AddNamed is still working with a string_view of `name`.
    view->_name = name;
    view->_onChange = _onChange;
    return view;
  }, out);
}

HRESULT KORDrawingSheet::RemoveView(std::string_view name) {
  HRESULT hr = RemoveNamed(_views, name);
  if (hr == S_OK) Call(_onChange);
  return hr;
}

KORDrawingSheetRef KORDrawing::FindSheet(std::string_view name) const { return FindNamed(_sheets, name); }

HRESULT KORDrawing::AddSheet(std::string name, KORDrawingSheetRef& out) {
  return AddNamed(_sheets, name, _onChange, [&] {
    auto sheet = std::make_shared<KORDrawingSheet>();
    sheet->_owner = _owner;
    sheet->_self = sheet;
    sheet->_name = name;
    sheet->_onChange = _onChange;
    return sheet;
  }, out);
}

HRESULT KORDrawing::RemoveSheet(std::string_view name) {
  HRESULT hr = RemoveNamed(_sheets, name);
  if (hr == S_OK) Call(_onChange);
  return hr;
}

// Texts come sheet by sheet, then view by view, in the order they were added; the list shares
// ownership, so they outlive a removal while it is held.
std::vector<KORDrawingTextRef> KORDrawing::AllTexts() const {
  std::vector<KORDrawingTextRef> texts;
  for (const auto& sheet : _sheets)
    for (const auto& view : sheet->GetViews())
      texts.insert(texts.end(), view->GetTexts().begin(), view->GetTexts().end());
  return texts;
}

// Looks up only views that have a path but no live document. Where `lookup` gives null the view
// keeps its path, so a later call can try again.
void KORDrawing::Resolve(const std::function<KORDocumentRef(const std::string&)>& lookup) {
  for (const auto& sheet : _sheets)
    for (const auto& view : sheet->GetViews())
      if (view->_viewed.expired() && !view->_viewedPath.empty())
        if (KORDocumentRef document = lookup(view->_viewedPath)) view->_viewed = document;
}

// Must run while `document` is still owned by a shared pointer, since an expired reference locks
// to null and would not match it.
void KORDrawing::Unbind(const KORDocument* document) {
  for (const auto& sheet : _sheets)
    for (const auto& view : sheet->GetViews())
      if (view->_viewed.lock().get() == document) {
        // Taken afresh before the reference goes, as the document's path may have changed since
        // the view was bound.
        view->_viewedPath = document->GetPhysicalPath();
        view->_viewed.reset();
      }
}

// Maps old paths to new ones. Bound views are left out, as Unbind takes their path from the
// document. A path moves one step per call: with a to b and b to c, a view on a ends at b.
void KORDrawing::RelinkPaths(const std::map<std::string, std::string>& moves) {
  for (const auto& sheet : _sheets)
    for (const auto& view : sheet->GetViews())
      if (view->_viewed.expired())
        if (auto moved = moves.find(view->_viewedPath); moved != moves.end()) view->_viewedPath = moved->second;
}
