// Parameter publishers and parameters of the component model.
#include "KORParameterObjects.h"

// Gives parameters to the component model as objects that hold no pointer to a parameter, only a
// KORParameterPlace and a name. Each call finds the list again through KORParameterPlace::List and
// the parameter by its name, so an object may outlive what it stands for. When the look-up fails,
// the call answers with E_FAIL, an empty text or false. Publishers work on the same kind of place
// and hand it on to the parameter objects they make.
KORImplementClass(KORParmPublisherObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")
KORImplementClass(KORParameterObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

KORParameterList* KORParameterPlace::List() const {
  // A component place answers only for UserProperties, and only while both the document and the
  // component live; otherwise the result is null.
  KORDocumentRef held = document.lock();
  if (!ofComponent) return KORParameterObject::ListOf(held, source);
  // The caller holds the document, which holds its components, for the time of the call.
  KORProductRef product = component.lock();
  return held && product && source == KORParameterSource::UserProperties ? &product->UserProperties() : nullptr;
}

KORParameterList* KORParameterObject::ListOf(const KORDocumentRef& document, KORParameterSource source) {
  // Any source other than Document means the root product's user properties, so a document without
  // a root product gives null for it.
  if (!document) return nullptr;
  if (source == KORParameterSource::Document) return &document->Parameters();
  KORProduct* product = document->GetRootProduct();
  return product ? &product->UserProperties() : nullptr;
}

KORListValKORBaseUnknown_var KORParmPublisherBase::GetParameters(bool visibleOnly) {
  KORListValKORBaseUnknown_var parameters;
  // Not read below, yet needed: List drops its own hold on the document when it returns, and this
  // one keeps the list alive during the loop.
  KORDocumentRef document = PublisherPlace().document.lock();
  KORParameterList* list = PublisherPlace().List();
  if (!list) return parameters;
  // Straight from the list: a copy of the visible ones first would double the cost for large lists.
  for (const KORParameter& parameter : list->All())
    if (!visibleOnly || parameter.visible) parameters.Append(KORParameterObject::Make(PublisherPlace(), parameter.name));
  return parameters;
}

HRESULT KORParmPublisherBase::FindParameter(const std::string& name, KORBaseUnknown_var& parameter) {
  parameter = nullptr;
  KORDocumentRef document = PublisherPlace().document.lock();
  KORParameterList* list = PublisherPlace().List();
  const KORParameter* found = list ? list->Find(name) : nullptr;
  if (!found) return E_FAIL;
  // The stored name is used, not the one asked for, so a parameter found by its alias stays
  // reachable after the alias changes.
  parameter = KORParameterObject::Make(PublisherPlace(), found->name);
  return S_OK;
}

HRESULT KORParmPublisherBase::AddParameter(const std::string& type, const std::string& name, const std::string& value,
                                           KORBaseUnknown_var& parameter) {
  parameter = nullptr;
  KORDocumentRef document = PublisherPlace().document.lock();
  KORParameterList* list = PublisherPlace().List();
  if (!list) return E_FAIL;
  KORParameter added;
  added.name = name;
  added.type = type.empty() ? std::string("String") : type;
  added.value = value;
  // Add takes a copy, so a name it makes up does not show in `added`.
  if (HRESULT hr = list->Add(added); FAILED(hr)) return hr;
  // An empty name was given one: the parameter added last is the new one.
  parameter = KORParameterObject::Make(PublisherPlace(), list->All().back().name);
  return S_OK;
}

KORBaseUnknown_var KORParmPublisherObject::Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source) {
  // The empty component and the false mark a place in the document itself, which List passes on to
  // ListOf.
  return Make(KORParameterPlace{document, source, {}, false});
}

KORBaseUnknown_var KORParmPublisherObject::Make(KORParameterPlace place) {
  auto* object = new KORParmPublisherObject();
  object->_place = std::move(place);
  KORBaseUnknown_var held;
  held.Attach(object);
  return held;
}

KORBaseUnknown_var KORParameterObject::Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source,
                                            std::string name) {
  return Make(KORParameterPlace{document, source, {}, false}, std::move(name));
}

KORBaseUnknown_var KORParameterObject::Make(KORParameterPlace place, std::string name) {
  auto* object = new KORParameterObject();
  object->_place = std::move(place);
  object->_name = std::move(name);
  KORBaseUnknown_var held;
  held.Attach(object);
  return held;
}

// Looked up anew for each call, since a stored pointer would dangle once the list's vector grows.
const KORParameter* KORParameterObject::Find() const {
  KORParameterList* list = _place.List();
  return list ? list->Find(_name) : nullptr;
}

std::string KORParameterObject::GetType() {
  const KORParameter* parameter = Find();
  return parameter ? parameter->type : std::string();
}

HRESULT KORParameterObject::GetValueAsText(std::string& value) {
  const KORParameter* parameter = Find();
  if (!parameter) return E_FAIL;
  value = parameter->value;
  return S_OK;
}

HRESULT KORParameterObject::SetValueFromText(const std::string& value) {
  KORParameterList* list = _place.List();
  if (!list) return E_FAIL;
  const HRESULT hr = list->SetValue(_name, value);
  // Setting the value it already has counts as plain success here, while SetAlias below passes
  // S_FALSE on.
  return hr == S_FALSE ? S_OK : hr;
}

bool KORParameterObject::IsReadOnly() {
  const KORParameter* parameter = Find();
  return parameter && parameter->readOnly;
}

bool KORParameterObject::IsVisible() {
  const KORParameter* parameter = Find();
  return parameter && parameter->visible;
}

HRESULT KORParameterObject::GetAlias(std::string& alias) {
  const KORParameter* parameter = Find();
  if (!parameter) return E_FAIL;
  alias = parameter->alias;
  return S_OK;
}

HRESULT KORParameterObject::SetAlias(const std::string& alias) {
  KORParameterList* list = _place.List();
  return list ? list->SetAlias(_name, alias) : E_FAIL;
}
