// Drafting objects of the component model, made on first request and kept by their entities.
#include "KORDraftingObjects.h"

#include "KORDocument.h"

// Wraps drawings, sheets, views and texts in component objects through which callers read and
// change them. A wrapper refers weakly to its entity, or for a drawing to the owning document,
// while the entity keeps the wrapper in _object, so the two do not hold each other alive. Calls
// lock the weak reference first and answer with an empty value or E_FAIL once the target has gone.
// Lists are built anew on each call by asking the child entities for their objects, so walking a
// drawing twice gives the same wrappers.
KORImplementClass(KORDrawingObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")
KORImplementClass(KORSheetObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")
KORImplementClass(KORViewObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")
KORImplementClass(KORTextObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

namespace {
// GetObject makes a wrapper where one is still missing, so the list has one entry per entity, in
// the entities' order.
template <class Entity>
KORListValKORBaseUnknown_var ObjectsOf(const std::vector<std::shared_ptr<Entity>>& entities) {
  KORListValKORBaseUnknown_var objects;
  for (const auto& entity : entities) objects.Append(KORBaseUnknown_var(entity->GetObject()));
  return objects;
}
// Runs `use` on the entity while it exists; E_FAIL once it has gone.
template <class Entity, class Use>
HRESULT OnEntity(const std::weak_ptr<Entity>& weak, Use use) {
  // The locked pointer keeps the entity alive until `use` returns, even if its parent drops it
  // meanwhile.
  auto entity = weak.lock();
  if (!entity) return E_FAIL;
  use(*entity);
  return S_OK;
}
}  // namespace

// Entities' accessors, here so that the drafting model stays free of the objects' classes: each makes its
// object on first call and keeps it.
KORBaseUnknown* KORDrawing::GetObject() {
  if (!_object) {
    auto* object = new KORDrawingObject();
    // The drawing's wrapper goes through the document, which GetSheets locks; the wrappers below
    // refer to their entity itself by its _self.
    object->_document = _owner;
    object->SetLateType("DrwDrawing");  // the host's type name of drawings, which kind tests of drawings name
    _object.Attach(object);
  }
  return _object.get();
}
KORBaseUnknown* KORDrawingSheet::GetObject() {
  if (!_object) {
    auto* object = new KORSheetObject();
    // AddSheet sets _self. In a sheet where it was not set, the lock would fail and the wrapper
    // would act as if the sheet had gone.
    object->_sheet = _self;
    object->SetLateType("Sheet");  // the host's type name of sheets, which extensions of sheets name
    _object.Attach(object);
  }
  return _object.get();
}
KORBaseUnknown* KORDrawingView::GetObject() {
  if (!_object) {
    // Views and texts get no late type here, unlike drawings and sheets.
    auto* object = new KORViewObject();
    object->_view = _self;
    _object.Attach(object);
  }
  return _object.get();
}
KORBaseUnknown* KORDrawingText::GetObject() {
  if (!_object) {
    auto* object = new KORTextObject();
    object->_text = _self;
    _object.Attach(object);
  }
  return _object.get();
}

KORListValKORBaseUnknown_var KORDrawingObject::GetSheets() {
  KORDocumentRef document = _document.lock();
  // A document that has gone and one without a drawing both give an empty list, so a caller cannot
  // tell them apart by it.
  if (!document || !document->GetDrawing()) return {};
  return ObjectsOf(document->GetDrawing()->GetSheets());
}

std::string KORSheetObject::GetName() {
  auto sheet = _sheet.lock();
  return sheet ? sheet->GetName() : std::string();
}

std::string KORSheetObject::GetFormatName() {
  auto sheet = _sheet.lock();
  return sheet ? sheet->GetFormatName() : std::string();
}

HRESULT KORSheetObject::GetView(KORBaseUnknown_var& view) {
  // Cleared first, so that a failed call does not leave the caller with an earlier view.
  view = nullptr;
  auto sheet = _sheet.lock();
  if (!sheet || sheet->GetViews().empty()) return E_FAIL;
  // Views stand in the order they were added: with "Front" and then "Top" this gives "Front", and
  // "Top" once "Front" is removed.
  view = sheet->GetViews().front()->GetObject();
  return S_OK;
}

KORListValKORBaseUnknown_var KORSheetObject::GetViews() {
  auto sheet = _sheet.lock();
  return sheet ? ObjectsOf(sheet->GetViews()) : KORListValKORBaseUnknown_var();
}

HRESULT KORSheetObject::SignalModification() {
  auto sheet = _sheet.lock();
  KORDocumentRef document = sheet ? sheet->GetDocument() : nullptr;
  if (!document) return E_FAIL;
  document->SignalDBPropertyModification();
  return S_OK;
}

std::string KORViewObject::GetName() {
  auto view = _view.lock();
  return view ? view->GetName() : std::string();
}

KORListValKORBaseUnknown_var KORViewObject::GetTexts() {
  auto view = _view.lock();
  return view ? ObjectsOf(view->GetTexts()) : KORListValKORBaseUnknown_var();
}

// When the text has gone the lambda does not run, so `value` keeps what the caller had in it; the
// other getters of texts behave alike.
HRESULT KORTextObject::GetString(std::string& value) {
  return OnEntity(_text, [&](KORDrawingText& text) { value = text.GetString(); });
}
HRESULT KORTextObject::SetString(const std::string& value) {
  return OnEntity(_text, [&](KORDrawingText& text) { text.SetString(value); });
}
HRESULT KORTextObject::GetLinkedParameter(std::string& parameter) {
  return OnEntity(_text, [&](KORDrawingText& text) { parameter = text.GetLinkedParameter(); });
}
HRESULT KORTextObject::SetLinkedParameter(const std::string& parameter) {
  return OnEntity(_text, [&](KORDrawingText& text) { text.SetLinkedParameter(parameter); });
}
HRESULT KORTextObject::GetAlias(std::string& alias) {
  return OnEntity(_text, [&](KORDrawingText& text) { alias = text.GetAlias(); });
}
HRESULT KORTextObject::SetAlias(const std::string& alias) {
  return OnEntity(_text, [&](KORDrawingText& text) { text.SetAlias(alias); });
}

// The argument has no effect. The redraw is asked of the document that holds the text, so a text
// without a document gives E_FAIL.
HRESULT KORTextObject::Update(int) {
  auto text = _text.lock();
  KORDocumentRef document = text ? text->GetDocument() : nullptr;
  if (!document) return E_FAIL;
  document->Redraw();
  return S_OK;
}
