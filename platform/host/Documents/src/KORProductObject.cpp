// Products in the component model, forwarding to the product structure of the session's documents.
#include "KORProductObject.h"

#include "KORDocumentObject.h"
#include "KORDocumentServices.h"
#include "KORParameterObjects.h"

#include <KORDictionary.h>

// Puts products into the component model. One KORProductObject stands for a document's root
// product, an instance or a component, told apart by _isInstance and _isComponent, and holds them
// only by weak handles. Methods first turn these into the live product with Reference, the
// instance, or the shape set with Shapes, and fail or answer empty when it is gone. For an
// instance, Reference gives the product it refers to, so edits of texts, children or inertia mode
// reach that shared product, while name, position and shapes belong to the instance.
KORImplementClass(KORProductObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")
KORImplementClass(ASMPRODUCT, KORImplementation, KORProductObject, KORNullLateType, "KORDocuments")

namespace {

// GetText reads through this table; SetText spells the same names in its own chain, so a new text
// has to be added to both.
const std::pair<const char*, std::string KORVAProductTexts::*> kTexts[] = {
    {"PartNumber", &KORVAProductTexts::partNumber},     {"Revision", &KORVAProductTexts::revision},
    {"Definition", &KORVAProductTexts::definition},     {"Nomenclature", &KORVAProductTexts::nomenclature},
    {"DescriptionRef", &KORVAProductTexts::description}, {"Source", &KORVAProductTexts::source},
};

// The document a component given to a collection stands for: a document, or a product (its reference's).
KORDocumentRef ComponentDocument(KORBaseUnknown* component) {
  // A document is tried first. An instance given here yields its reference document, so the new
  // instance points at the same document.
  if (KORDocumentRef document = KORDocumentObject::DocumentOf(component)) return document;
  // A component has no file of its own to make an instance of.
  if (KORProductObject* product = KORProductObject::From(component); product && !product->IsComponent())
    return product->GetReferenceDocument();
  return nullptr;
}

KORIProduct_var AsProduct(KORBaseUnknown* object) { return object ? KORIProduct_var(object) : KORIProduct_var(); }

}  // namespace

KORProductObject* KORProductObject::From(KORBaseUnknown* object) {
  if (!object) return nullptr;
  // An interface pointer need not be the implementation itself, so the class is checked on the
  // identity; the cast is valid only after that. ASMPRODUCT passes as a derived class.
  const KORBaseUnknown* identity = object->GetIdentity();
  if (!identity || !identity->IsAKindOf(ClassName())) return nullptr;
  return const_cast<KORProductObject*>(static_cast<const KORProductObject*>(identity));
}

KORDocumentRef KORProductObject::GetReferenceDocument() const {
  // For a component this is the document it lies in, not one of its own.
  if (!_isInstance) return _document.lock();
  KORProductInstanceRef instance = _instance.lock();
  return instance ? instance->GetReferenceDocument() : nullptr;
}

KORProduct* KORProductObject::Reference() const {
  // The caller holds the document, which holds its components, for the time of the call. A component
  // removed or gone with its document is no product any more: never its document's root.
  if (_isComponent) {
    KORProductRef component = _component.lock();
    return component && !_document.expired() ? component.get() : nullptr;
  }
  KORDocumentRef document = GetReferenceDocument();
  return document ? document->GetRootProduct() : nullptr;
}

KORShapeRepresentations* KORProductObject::Shapes() const {
  if (_isInstance) {
    KORProductInstanceRef instance = _instance.lock();
    // The shapes of an instance are its own, apart from those of the product it refers to, and
    // need the document that contains it to be alive.
    return instance && _document.lock() ? &instance->ShapeRepresentations() : nullptr;
  }
  KORProduct* product = Reference();
  return product ? &product->ShapeRepresentations() : nullptr;
}

// Gives an instance the root product of its reference document, and anything else itself.
KORIProduct_var KORProductObject::GetReferenceProduct() {
  KORProduct* product = Reference();
  return product ? AsProduct(product->GetObject()) : KORIProduct_var();
}

std::string KORProductObject::GetPartNumber() {
  KORProduct* product = Reference();
  return product ? product->Texts().partNumber : std::string();
}

std::string KORProductObject::GetPrdInstanceName() {
  if (_isComponent) {
    KORProductRef component = _component.lock();
    return component ? component->GetComponentName() : std::string();
  }
  // A root product is nobody's instance, so its part number stands in.
  if (!_isInstance) return GetPartNumber();
  KORProductInstanceRef instance = _instance.lock();
  return instance ? instance->GetInstanceName() : std::string();
}

int KORProductObject::GetChildrenCount() {
  KORProduct* product = Reference();
  return product ? static_cast<int>(product->GetChildren().size() + product->GetComponents().size()) : 0;
}

KORListValKORBaseUnknown_var KORProductObject::GetChildren(const std::string& interfaceName) {
  KORListValKORBaseUnknown_var children;
  KORProduct* product = Reference();
  // An empty interface name means KORIProduct; an unknown one, or a name that is no interface,
  // gives an empty list.
  const KORMetaClass* meta = fct_FindMetaObject(interfaceName.empty() ? "KORIProduct" : interfaceName);
  if (!product || !meta || !meta->IsInterface()) return children;
  auto add = [&](KORBaseUnknown* object) {
    void* answered = nullptr;
    // Children without the interface are left out, so the list can be shorter than
    // GetChildrenCount says.
    if (SUCCEEDED(object->QueryInterface(meta->GetIID(), &answered)) && answered) {
      KORBaseUnknown_var child;
      // QueryInterface hands over a reference, as in COM, and Attach takes it on without adding
      // another.
      child.Attach(static_cast<KORBaseUnknown*>(answered));
      children.Append(child);
    }
  };
  for (const auto& instance : product->GetChildren()) add(instance->GetObject());
  for (const auto& component : product->GetComponents()) add(component->GetObject());
  return children;
}

HRESULT KORProductObject::GetText(const std::string& name, std::string& value) {
  KORProduct* product = Reference();
  if (!product) return E_FAIL;
  for (const auto& [textName, field] : kTexts)
    if (name == textName) {
      value = product->Texts().*field;
      return S_OK;
    }
  return E_INVALIDARG;
}

HRESULT KORProductObject::SetText(const std::string& name, const std::string& value) {
  KORProduct* product = Reference();
  if (!product) return E_FAIL;
  // The part number is held to the rules for names, so its result goes back to the caller.
  if (name == "PartNumber") return product->SetPartNumber(value);
  if (name == "Revision") product->SetRevision(value);
  else if (name == "Definition") product->SetDefinition(value);
  else if (name == "Nomenclature") product->SetNomenclature(value);
  else if (name == "DescriptionRef") product->SetDescription(value);
  else if (name == "Source") product->SetSource(value);
  else return E_INVALIDARG;
  return S_OK;
}

HRESULT KORProductObject::GetActiveShapeName(std::string& name) {
  KORShapeRepresentations* shapes = Shapes();
  if (!shapes) return E_FAIL;
  name = shapes->Active();
  return S_OK;
}

HRESULT KORProductObject::GetAllShapesNames(std::vector<std::string>& names) {
  KORShapeRepresentations* shapes = Shapes();
  if (!shapes) return E_FAIL;
  names = shapes->Names();
  return S_OK;
}

HRESULT KORProductObject::AddShapeRepresentation(const std::string& name) {
  // Goes through the instance, as its method calls Changed after the edit, which the shape set
  // itself does not do.
  if (KORProductInstanceRef instance = _instance.lock(); _isInstance && instance) return instance->AddShapeRepresentation(name);
  KORShapeRepresentations* shapes = Shapes();
  return shapes ? shapes->Add(name) : E_FAIL;
}

HRESULT KORProductObject::RemoveShapeRepresentation(const std::string& name) {
  if (KORProductInstanceRef instance = _instance.lock(); _isInstance && instance)
    return instance->RemoveShapeRepresentation(name);
  KORShapeRepresentations* shapes = Shapes();
  return shapes ? shapes->Remove(name) : E_FAIL;
}

HRESULT KORProductObject::ActivateShapeRepresentation(const std::string& name) {
  if (KORProductInstanceRef instance = _instance.lock(); _isInstance && instance)
    return instance->ActivateShapeRepresentation(name);
  KORShapeRepresentations* shapes = Shapes();
  return shapes ? shapes->Activate(name) : E_FAIL;
}

HRESULT KORProductObject::GetPosition(KORMathTransformation& position) {
  if (!_isInstance) {
    // Only instances have a place; root products and components sit at the identity.
    position = KORMathTransformation::Identity();
    return S_OK;
  }
  KORProductInstanceRef instance = _instance.lock();
  if (!instance) return E_FAIL;
  position = KORMathTransformation(instance->GetPosition());
  return S_OK;
}

HRESULT KORProductObject::SetPosition(const KORMathTransformation& position) {
  KORProductInstanceRef instance = _instance.lock();
  if (!_isInstance || !instance) return E_FAIL;
  instance->SetPosition(position.Coefficients());
  return S_OK;
}

HRESULT KORProductObject::AddComponent(KORBaseUnknown* component, KORIProduct_var& out) {
  out = nullptr;
  KORProduct* product = Reference();
  KORDocumentRef document = ComponentDocument(component);
  if (!product || !document) return E_INVALIDARG;
  KORProductInstanceRef instance;
  // Called without a name, so AddProduct makes one from the part number or the display name.
  if (HRESULT hr = product->AddProduct(document, instance); FAILED(hr)) return hr;
  out = AsProduct(instance->GetObject());
  return S_OK;
}

HRESULT KORProductObject::ReplaceComponent(KORIProduct* instance, KORBaseUnknown* component, KORIProduct_var& out) {
  out = nullptr;
  KORProduct* product = Reference();
  KORProductObject* replaced = From(instance);
  KORDocumentRef document = ComponentDocument(component);
  // Components cannot be replaced, as they refer to no document.
  if (!product || !replaced || !replaced->_isInstance || !document) return E_INVALIDARG;
  // A null target is refused by ReplaceProduct with E_INVALIDARG.
  KORProductInstanceRef target = replaced->GetInstance();
  if (HRESULT hr = product->ReplaceProduct(target, document); FAILED(hr)) return hr;
  out = AsProduct(target->GetObject());
  return S_OK;
}

HRESULT KORProductObject::ReplaceComponentByFile(KORIProduct* instance, const std::string& path, KORIProduct_var& out) {
  out = nullptr;
  KORDocumentRef document;
  // Opened first, so a file that fails to open leaves the structure as it was.
  if (HRESULT hr = KORDocumentServices::Open(path, document); FAILED(hr)) return hr;
  return ReplaceComponent(instance, document->GetObject(), out);
}

HRESULT KORProductObject::AddNewProduct(const std::string& partNumber, KORIProduct_var& out) {
  out = nullptr;
  KORProduct* product = Reference();
  if (!product) return E_FAIL;
  KORProductRef component;
  // No instance name is given, so one is made from the part number.
  if (HRESULT hr = product->AddNewComponent(partNumber, component); FAILED(hr)) return hr;
  out = AsProduct(component->GetObject());
  return S_OK;
}

HRESULT KORProductObject::Remove(const std::string& instanceName) {
  KORProduct* product = Reference();
  if (!product) return E_FAIL;
  // Components are tried first. An unknown name makes FindInstance return null, which
  // RemoveProduct turns into E_FAIL.
  if (KORProductRef component = product->FindComponent(instanceName)) return product->RemoveComponent(component);
  return product->RemoveProduct(product->FindInstance(instanceName));
}

HRESULT KORProductObject::GetUserPropertyPublisher(KORBaseUnknown_var& publisher) {
  publisher = nullptr;
  KORDocumentRef document = GetReferenceDocument();
  if (_isComponent) {
    // A component's own properties, written in its document's file; gone with the component.
    if (!Reference()) return E_FAIL;
    // The component handle and the true send KORParameterPlace::List to the component's own
    // properties instead of the root product's.
    publisher = KORParmPublisherObject::Make({document, KORParameterSource::UserProperties, _component, true});
    return S_OK;
  }
  // Checked now, so that no publisher is handed out for an instance whose reference is not
  // resolved.
  if (!document || !document->GetRootProduct()) return E_FAIL;
  publisher = KORParmPublisherObject::Make(document, KORParameterSource::UserProperties);
  return S_OK;
}

HRESULT KORProductObject::SetInertiaMode(int mode) {
  // On an instance this sets the mode of the product it refers to, and so for every instance of
  // that product.
  KORProduct* product = Reference();
  if (!product) return E_FAIL;
  product->SetInertiaMode(mode);
  return S_OK;
}

HRESULT KORProductObject::GetVolume(double& volume) {
  KORProduct* product = Reference();
  // Without a product, `volume` is left as the caller had it; GetMass and GetSurface do the same.
  if (!product) return E_FAIL;
  volume = product->GetInertia().Current().volume;
  return S_OK;
}

HRESULT KORProductObject::GetMass(double& mass) {
  KORProduct* product = Reference();
  if (!product) return E_FAIL;
  mass = product->GetInertia().Current().mass;
  return S_OK;
}

HRESULT KORProductObject::GetSurface(double& surface) {
  KORProduct* product = Reference();
  if (!product) return E_FAIL;
  surface = product->GetInertia().Current().surface;
  return S_OK;
}

KORIProduct_var PrdGiveDocRootProduct(KORBaseUnknown* document) {
  KORDocumentRef found = KORDocumentObject::DocumentOf(document);
  // Without a document or a root product the handle returned is empty.
  KORProduct* product = found ? found->GetRootProduct() : nullptr;
  return product ? AsProduct(product->GetObject()) : KORIProduct_var();
}
