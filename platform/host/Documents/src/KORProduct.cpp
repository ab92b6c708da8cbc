// Product structure: instance naming, cycle refusal, shape representations and reference binding.
#include "KORProduct.h"

#include "KORDocPath.h"
#include "KORDocText.h"
#include "KORDocument.h"
#include "KORProductObject.h"

#include <algorithm>
#include <set>

// Models a product as instances, which point weakly at other documents, and components, which are
// products of their own inside the same document. Both sit in vectors with name indexes that hold
// positions, so a removal rebuilds the index. Setters leave an equal value alone, without a call
// to Changed. A reference is kept as a weak handle plus a path: Resolve binds from the path, and
// Unbind goes back to it.
const char* const KORShapeRepDefault = "Default";
const char* const KORShapeRepVantorel = "Vantorel Rep";

// Only the start is checked for blanks: " Bolt" is refused and "Bolt 1" passes. An empty name is
// refused too.
bool KORPrdHasForbiddenSymbolsOrInitialSpaces(std::string_view name) {
  if (name.empty() || name.front() == ' ' || name.front() == '\t' || !KORDocCanHold(name)) return true;
  return name.find_first_of("\\/:*?\"<>|!") != std::string_view::npos;
}

// Shape representations.

bool KORShapeRepresentations::Has(std::string_view name) const {
  return std::find(_names.begin(), _names.end(), name) != _names.end();
}

HRESULT KORShapeRepresentations::Add(std::string name) {
  if (name.empty() || Has(name) || !KORDocCanHold(name)) return E_INVALIDARG;
  _names.push_back(std::move(name));
  return S_OK;
}

HRESULT KORShapeRepresentations::Remove(std::string_view name) {
  // Default cannot be removed, as the active name falls back on it.
  if (name == KORShapeRepDefault) return E_ACCESSDENIED;
  auto it = std::find(_names.begin(), _names.end(), name);
  if (it == _names.end()) return E_FAIL;
  if (_active == name) _active = KORShapeRepDefault;
  _names.erase(it);
  return S_OK;
}

HRESULT KORShapeRepresentations::Activate(std::string_view name) {
  if (!Has(name)) return E_FAIL;
  if (_active == name) return S_FALSE;
  _active = std::string(name);
  return S_OK;
}

void KORShapeRepresentations::Load(std::vector<std::string> names, std::string active) {
  // Names {"A"} with active "B" become {"Default", "A"} with Default active.
  if (std::find(names.begin(), names.end(), KORShapeRepDefault) == names.end())
    names.insert(names.begin(), KORShapeRepDefault);
  _names = std::move(names);
  // Has searches _names, so the names must be in place before this line.
  _active = Has(active) ? std::move(active) : std::string(KORShapeRepDefault);
}

// Instances.

HRESULT KORProductInstance::SetInstanceName(std::string name) {
  if (KORPrdHasForbiddenSymbolsOrInitialSpaces(name)) return E_INVALIDARG;
  if (name == _name) return S_FALSE;
  // With _rename set, the product decides: it refuses a name in use and keeps its index in step.
  // Without it, as after removal, the instance just takes the name.
  if (_rename) {
    if (!_rename(*this, name)) return E_INVALIDARG;
  } else {
    _name = std::move(name);
  }
  Changed();
  return S_OK;
}

void KORProductInstance::SetPosition(const KORPrdPosition& position) {
  if (position == _position) return;
  _position = position;
  Changed();
}

void KORProductInstance::SetActive(bool active) {
  if (active == _active) return;
  _active = active;
  Changed();
}

HRESULT KORProductInstance::AddShapeRepresentation(std::string name) {
  HRESULT hr = _shapes.Add(std::move(name));
  if (hr == S_OK) Changed();
  return hr;
}

HRESULT KORProductInstance::RemoveShapeRepresentation(std::string_view name) {
  HRESULT hr = _shapes.Remove(name);
  if (hr == S_OK) Changed();
  return hr;
}

HRESULT KORProductInstance::ActivateShapeRepresentation(std::string_view name) {
  HRESULT hr = _shapes.Activate(name);
  if (hr == S_OK) Changed();
  return hr;
}

// Reference product.

KORProduct::KORProduct(std::function<void()> onChange)
    : _userProperties(onChange), _onChange(std::move(onChange)) {}

HRESULT KORProduct::SetText(std::string KORVAProductTexts::*field, std::string value) {
  if (!KORDocCanHold(value)) return E_INVALIDARG;
  if (_texts.*field == value) return S_FALSE;
  _texts.*field = std::move(value);
  Changed();
  return S_OK;
}

HRESULT KORProduct::SetPartNumber(std::string value) {
  if (KORPrdHasForbiddenSymbolsOrInitialSpaces(value)) return E_INVALIDARG;
  SetText(&KORVAProductTexts::partNumber, std::move(value));  // checked above: a part number is a name
  return S_OK;
}

HRESULT KORProduct::SetMaterial(std::string material) {
  if (!KORDocCanHold(material)) return E_INVALIDARG;
  if (material == _material) return S_FALSE;
  _material = std::move(material);
  Changed();
  return S_OK;
}

HRESULT KORProduct::SetDesignTable(std::vector<KORAsmVariant> variants) {
  // The whole table is checked before it replaces the old one, so a bad row changes nothing. Names
  // must be unique: for M6, M8, M6 the third row meets the first and gives E_INVALIDARG.
  for (std::size_t i = 0; i < variants.size(); ++i) {
    if (variants[i].name.empty() || !KORDocCanHold(variants[i].name) || !KORDocCanHold(variants[i].comment))
      return E_INVALIDARG;
    for (std::size_t j = 0; j < i; ++j)
      if (variants[j].name == variants[i].name) return E_INVALIDARG;
  }
  if (variants == _designTable) return S_OK;
  _designTable = std::move(variants);
  Changed();
  return S_OK;
}

HRESULT KORProduct::SetSolvedVariant(KORAsmSolvedVariant solved) {
  if (!KORDocCanHold(solved.genericName) || !KORDocCanHold(solved.variantName) || !KORDocCanHold(solved.variantComment))
    return E_INVALIDARG;
  if (solved == _solvedVariant) return S_FALSE;
  _solvedVariant = std::move(solved);
  Changed();
  return S_OK;
}

void KORProduct::SetInertia(const KORInertia& inertia) {
  if (inertia == _inertia) return;
  _inertia = inertia;
  Changed();
}

KORProductInstanceRef KORProduct::FindInstance(std::string_view name) const {
  const std::size_t at =
      _instanceIndex.Find(name, [this](std::size_t i) -> const std::string& { return _instances[i]->_name; });
  return at == KORNameIndex::npos ? nullptr : _instances[at];
}

void KORProduct::AppendInstance(KORProductInstanceRef instance) {
  // Pushed first, because the callback given to the index reads names by position.
  _instances.push_back(std::move(instance));
  _instanceIndex.Insert(_instances.back()->_name, _instances.size() - 1,
                        [this](std::size_t i) -> const std::string& { return _instances[i]->_name; });
}

void KORProduct::AppendComponent(KORProductRef component) {
  _components.push_back(std::move(component));
  _componentIndex.Insert(_components.back()->_componentName, _components.size() - 1,
                         [this](std::size_t i) -> const std::string& { return _components[i]->_componentName; });
}

bool KORProduct::RenameInstance(KORProductInstance& instance, std::string& name) {
  if (NameInUse(name)) return false;
  auto nameAt = [this](std::size_t i) -> const std::string& { return _instances[i]->_name; };
  // AddUnresolved takes names unchecked, so two instances can share one and the entry found may be
  // the other's. It is moved only if it is this instance's.
  const std::size_t at = _instanceIndex.Find(instance._name, nameAt);
  // Erased under the old name and inserted under the new one, with the assignment between, since
  // nameAt reads the instance's current name.
  if (at != KORNameIndex::npos && _instances[at].get() == &instance) _instanceIndex.Erase(instance._name, at);
  instance._name = std::move(name);
  if (at != KORNameIndex::npos && _instances[at].get() == &instance) _instanceIndex.Insert(instance._name, at, nameAt);
  _numberedNames.Freed();
  return true;
}

KORBaseUnknown* KORProductInstance::GetObject() {
  // Made on first use and kept, so callers get the same object each time. It refers back through
  // weak handles, so holding it here makes no ownership loop.
  if (!_object) {
    auto* object = new KORProductObject();
    object->_document = _owner;
    object->_instance = _self;
    object->_isInstance = true;
    _object.Attach(object);
  }
  return _object.get();
}

KORBaseUnknown* KORProduct::GetObject() {
  if (!_object) {
    KORProductObject* object = _isComponent ? new ASMPRODUCT() : new KORProductObject();
    object->_document = _owner;
    object->_component = _self;
    object->_isComponent = _isComponent;
    _object.Attach(object);
  }
  return _object.get();
}

void KORProduct::SetOwner(const std::weak_ptr<KORDocument>& owner) {
  _owner = owner;
  // Only components are passed the new owner. An instance copies _owner in MakeInstance, so the
  // owner has to be set before instances are added.
  for (const auto& component : _components) component->SetOwner(owner);
}

KORProductRef KORProduct::FindComponent(std::string_view name) const {
  const std::size_t at = _componentIndex.Find(
      name, [this](std::size_t i) -> const std::string& { return _components[i]->_componentName; });
  return at == KORNameIndex::npos ? nullptr : _components[at];
}

HRESULT KORProduct::AddNewComponent(std::string partNumber, KORProductRef& out, std::string name) {
  out.reset();
  if (KORPrdHasForbiddenSymbolsOrInitialSpaces(partNumber)) return E_INVALIDARG;
  if (name.empty()) name = NextInstanceName(partNumber);
  else if (KORPrdHasForbiddenSymbolsOrInitialSpaces(name) || NameInUse(name)) return E_INVALIDARG;
  // Shares the parent's callback, so an edit inside the component reports like one in the parent.
  auto component = std::make_shared<KORProduct>(_onChange);
  component->_isComponent = true;
  component->_componentName = std::move(name);
  // MakeInstance and GetObject hand out _self, so it is set before the component can be reached.
  component->_self = component;
  component->_owner = _owner;
  // Written directly, not through SetPartNumber, so that the whole addition reports one change.
  component->_texts.partNumber = std::move(partNumber);
  AppendComponent(component);
  Changed();
  out = std::move(component);
  return S_OK;
}

HRESULT KORProduct::RemoveComponent(const KORProductRef& component) {
  auto it = std::find(_components.begin(), _components.end(), component);
  if (!component || it == _components.end()) return E_FAIL;
  // A removed component still held changes its document no more.
  component->Detach();
  _components.erase(it);
  // The components after it moved up one place.
  _componentIndex.Rebuild(_components.size(),
                          [this](std::size_t i) -> const std::string& { return _components[i]->_componentName; });
  _numberedNames.Freed();
  Changed();
  return S_OK;
}

// Works down through nested components, so that held parts of a removed tree neither report
// changes nor rename through it. With _rename gone, SetInstanceName sets the name itself.
void KORProduct::Detach() {
  _onChange = nullptr;
  _userProperties.SetOnChange(nullptr);
  for (const auto& instance : _instances) {
    instance->_onChange = nullptr;
    instance->_rename = nullptr;
  }
  for (const auto& component : _components) component->Detach();
}

// Own instances come first, then each component's in turn; reference documents are not entered.
std::vector<KORProductInstanceRef> KORProduct::GetInstancesWithComponents() const {
  std::vector<KORProductInstanceRef> all(_instances);
  for (const auto& component : _components) {
    auto further = component->GetInstancesWithComponents();
    all.insert(all.end(), further.begin(), further.end());
  }
  return all;
}

KORProductInstanceRef KORProduct::MakeInstance(std::string name) {
  KORProductInstanceRef instance(new KORProductInstance());
  instance->_owner = _owner;
  instance->_self = instance;
  instance->_name = std::move(name);
  instance->_onChange = _onChange;
  // Through the owner or the component's own handle, not `this`: a held instance may outlive its product.
  instance->_rename = [owner = _owner, component = _self, isComponent = _isComponent](KORProductInstance& self,
                                                                                       std::string& candidate) {
    KORProductRef held = component.lock();
    auto document = owner.lock();
    // A component is reached by its own handle, the root product through its document. When that
    // is gone, there is no index to keep and the name is simply taken.
    KORProduct* product = isComponent ? held.get() : document ? document->GetRootProduct() : nullptr;
    if (!product) {
      self._name = std::move(candidate);
      return true;
    }
    return product->RenameInstance(self, candidate);
  };
  return instance;
}

namespace {
// True when `document` is `owner` or reaches it through loaded instances: adding it would make a loop.
bool Reaches(const KORDocumentRef& document, const KORDocument* owner, std::set<const KORDocument*>& seen) {
  if (!document) return false;
  // Tested before anything is explored, so a document added to itself is caught too.
  if (document.get() == owner) return true;
  // Each document is explored once: if A points at B and C and both point at D, D is entered once,
  // and a loop among them ends.
  if (!seen.insert(document.get()).second) return false;
  for (const auto& pointed : document->IsPointingAt())
    if (Reaches(pointed, owner, seen)) return true;
  return false;
}
}  // namespace

HRESULT KORProduct::AddProduct(const KORDocumentRef& reference, KORProductInstanceRef& out, std::string name,
                               const KORPrdPosition& position) {
  out.reset();
  if (!reference || !reference->GetRootProduct()) return E_INVALIDARG;
  std::set<const KORDocument*> seen;
  if (auto owner = _owner.lock(); owner && Reaches(reference, owner.get(), seen)) return E_FAIL;
  if (name.empty()) {
    // The part number is the base of the made-up name, or the display name when it is empty.
    const std::string& base = reference->GetRootProduct()->Texts().partNumber;
    name = NextInstanceName(base.empty() ? reference->GetDisplayName() : base);
  } else if (KORPrdHasForbiddenSymbolsOrInitialSpaces(name) || NameInUse(name)) {
    return E_INVALIDARG;
  }
  auto instance = MakeInstance(std::move(name));
  instance->_reference = reference;
  // Kept beside the weak handle so that Resolve can bind again once the document has gone.
  instance->_referencePath = reference->GetPhysicalPath();
  instance->_position = position;
  AppendInstance(instance);
  Changed();
  out = std::move(instance);
  return S_OK;
}

// Only an instance held directly here can be replaced; its name and position stay.
HRESULT KORProduct::ReplaceProduct(const KORProductInstanceRef& instance, const KORDocumentRef& reference) {
  if (!instance || !reference || !reference->GetRootProduct()) return E_INVALIDARG;
  if (std::find(_instances.begin(), _instances.end(), instance) == _instances.end()) return E_FAIL;
  std::set<const KORDocument*> seen;
  if (auto owner = _owner.lock(); owner && Reaches(reference, owner.get(), seen)) return E_FAIL;
  instance->_reference = reference;
  instance->_referencePath = reference->GetPhysicalPath();
  Changed();
  return S_OK;
}

HRESULT KORProduct::RemoveProduct(const KORProductInstanceRef& instance) {
  // A null instance gives E_FAIL, which KORProductObject::Remove relies on for unknown names.
  auto it = std::find(_instances.begin(), _instances.end(), instance);
  if (!instance || it == _instances.end()) return E_FAIL;
  // The removed instance may still be held; it no longer reaches this product.
  (*it)->_onChange = nullptr;
  (*it)->_rename = nullptr;
  _instances.erase(it);
  // The instances after it moved up one place.
  _instanceIndex.Rebuild(_instances.size(), [this](std::size_t i) -> const std::string& { return _instances[i]->_name; });
  _numberedNames.Freed();
  Changed();
  return S_OK;
}

// Takes the name unchecked and reports no change; the instance has only its path until Resolve
// finds the document.
KORProductInstanceRef KORProduct::AddUnresolved(std::string name, std::string referencePath) {
  auto instance = MakeInstance(std::move(name));
  instance->_referencePath = std::move(referencePath);
  AppendInstance(instance);
  return instance;
}

void KORProduct::Resolve(const std::function<KORDocumentRef(const std::string&)>& lookup) {
  for (const auto& instance : _instances) {
    // Bound instances are skipped, so a repeated call only fills the gaps.
    if (!instance->_reference.expired() || instance->_referencePath.empty()) continue;
    KORDocumentRef document = lookup(instance->_referencePath);
    if (document && document->GetRootProduct()) instance->_reference = document;
  }
  for (const auto& component : _components) component->Resolve(lookup);
}

void KORProduct::Unbind(const KORDocument* document) {
  // `document` must not be null, since an expired handle also gives null and would match. It must
  // still be held by someone, or its handles have expired and nothing matches.
  for (const auto& instance : _instances)
    if (instance->_reference.lock().get() == document) {
      // The path is taken from the document before the handle goes, so Resolve later looks for its
      // current place.
      instance->_referencePath = document->GetPhysicalPath();
      instance->_reference.reset();
    }
  for (const auto& component : _components) component->Unbind(document);
}

void KORProduct::RelinkPaths(const std::map<std::string, std::string>& moves) {
  // Bound instances need no new path, as Unbind takes it from the document. Each path is looked up
  // once: with moves a to b and b to c, a becomes b.
  for (const auto& instance : _instances)
    if (instance->_reference.expired())
      if (auto moved = moves.find(instance->_referencePath); moved != moves.end()) instance->_referencePath = moved->second;
  for (const auto& component : _components) component->RelinkPaths(moves);
}
