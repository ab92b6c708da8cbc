// Parameter publishers and parameters of the component model.
#include "KORParameterObjects.h"

KORImplementClass(KORParmPublisherObject, KORImplementation, KORBaseUnknown, "KORNull", "KORDocuments")
KORImplementClass(KORParameterObject, KORImplementation, KORBaseUnknown, "KORNull", "KORDocuments")

KORParameterList* KORParameterObject::ListOf(const KORDocumentRef& document, KORParameterSource source) {
  if (!document) return nullptr;
  if (source == KORParameterSource::Document) return &document->Parameters();
  KORProduct* product = document->GetRootProduct();
  return product ? &product->UserProperties() : nullptr;
}

KORListValKORBaseUnknown_var KORParmPublisherBase::GetParameters(bool visibleOnly) {
  KORListValKORBaseUnknown_var parameters;
  KORDocumentRef document = PublisherDocument();
  KORParameterList* list = KORParameterObject::ListOf(document, PublisherSource());
  if (!list) return parameters;
  for (const KORParameter& parameter : visibleOnly ? list->Visible() : list->All())
    parameters.Append(KORParameterObject::Make(document, PublisherSource(), parameter.name));
  return parameters;
}

HRESULT KORParmPublisherBase::FindParameter(const std::string& name, KORBaseUnknown_var& parameter) {
  parameter = nullptr;
  KORDocumentRef document = PublisherDocument();
  KORParameterList* list = KORParameterObject::ListOf(document, PublisherSource());
  const KORParameter* found = list ? list->Find(name) : nullptr;
  if (!found) return E_FAIL;
  parameter = KORParameterObject::Make(document, PublisherSource(), found->name);
  return S_OK;
}

HRESULT KORParmPublisherBase::AddParameter(const std::string& type, const std::string& name, const std::string& value,
                                           KORBaseUnknown_var& parameter) {
  parameter = nullptr;
  KORDocumentRef document = PublisherDocument();
  KORParameterList* list = KORParameterObject::ListOf(document, PublisherSource());
  if (!list) return E_FAIL;
  KORParameter added;
  added.name = name;
  added.type = type.empty() ? std::string("String") : type;
  added.value = value;
  if (HRESULT hr = list->Add(added); FAILED(hr)) return hr;
  // An empty name was given one: the parameter added last is the new one.
  parameter = KORParameterObject::Make(document, PublisherSource(), list->All().back().name);
  return S_OK;
}

KORBaseUnknown_var KORParmPublisherObject::Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source) {
  auto* object = new KORParmPublisherObject();
  object->_document = document;
  object->_source = source;
  KORBaseUnknown_var held;
  held.Attach(object);
  return held;
}

KORBaseUnknown_var KORParameterObject::Make(const std::weak_ptr<KORDocument>& document, KORParameterSource source,
                                            std::string name) {
  auto* object = new KORParameterObject();
  object->_document = document;
  object->_source = source;
  object->_name = std::move(name);
  KORBaseUnknown_var held;
  held.Attach(object);
  return held;
}

const KORParameter* KORParameterObject::Find() const {
  KORParameterList* list = ListOf(_document.lock(), _source);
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
  KORParameterList* list = ListOf(_document.lock(), _source);
  if (!list) return E_FAIL;
  const HRESULT hr = list->SetValue(_name, value);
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
  KORParameterList* list = ListOf(_document.lock(), _source);
  return list ? list->SetAlias(_name, alias) : E_FAIL;
}
