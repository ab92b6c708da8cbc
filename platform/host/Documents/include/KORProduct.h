// Product structure: the reference product of a part or product document (texts, user properties, material,
// inertia, shape representations) and its instances (name, reference document, position, activity).
#pragma once

#include "KORParameter.h"

#include <KORBaseUnknown.h>
#include <KORNameIndex.h>
#include <KORNumberedNames.h>
#include <WinHResult.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class KORDocument;
using KORDocumentRef = std::shared_ptr<KORDocument>;

// The twelve coefficients of a placement in the host's order: a11 a21 a31 a12 a22 a32 a13 a23 a33 u1 u2 u3.
using KORPrdPosition = std::array<double, 12>;
constexpr KORPrdPosition KORPrdIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

extern const char* const KORShapeRepDefault;   // "Default"
extern const char* const KORShapeRepVantorel;  // "Vantorel Rep"

// Named shape representations of which one is active; "Default" always exists.
class KORShapeRepresentations {
 public:
  KORShapeRepresentations() = default;
  const std::vector<std::string>& Names() const { return _names; }
  const std::string& Active() const { return _active; }
  bool Has(std::string_view name) const;
  HRESULT Add(std::string name);       // E_INVALIDARG for an empty or existing name
  HRESULT Remove(std::string_view name);  // the default cannot go; removing the active one activates the default
  HRESULT Activate(std::string_view name);  // E_FAIL for an unknown name
  void Load(std::vector<std::string> names, std::string active);

 private:
  std::vector<std::string> _names{KORShapeRepDefault};
  std::string _active = KORShapeRepDefault;
};

// The product-definition texts every reference product carries.
struct KORVAProductTexts {
  std::string partNumber;
  std::string revision;
  std::string definition;
  std::string nomenclature;
  std::string description;
  std::string source;

  friend bool operator==(const KORVAProductTexts&, const KORVAProductTexts&) = default;
};

struct KORInertiaValues {
  double volume = 0;
  double mass = 0;
  double surface = 0;

  friend bool operator==(const KORInertiaValues&, const KORInertiaValues&) = default;
};

// Inertia of a product: of the whole, and of its main body alone; the mode says which one reads answer
// (1 the whole, 0 the main body), as readers switch to the main body and back.
struct KORInertia {
  KORInertiaValues whole;
  KORInertiaValues mainBody;
  int mode = 1;

  const KORInertiaValues& Current() const { return mode == 0 ? mainBody : whole; }
  friend bool operator==(const KORInertia&, const KORInertia&) = default;
};

// Assembly variants. A generic assembly carries a design table, one row per variant it can be solved to;
// a product solved from a generic assembly knows the generic's name, its variant and that variant's comment.
struct KORAsmVariant {
  std::string name;
  std::string comment;
  friend bool operator==(const KORAsmVariant&, const KORAsmVariant&) = default;
};
struct KORAsmSolvedVariant {
  std::string genericName;
  std::string variantName;
  std::string variantComment;
  bool IsSolved() const { return !genericName.empty(); }
  friend bool operator==(const KORAsmSolvedVariant&, const KORAsmSolvedVariant&) = default;
};

class KORProductInstance {
 public:
  const std::string& GetInstanceName() const { return _name; }
  // The reference document when it is loaded in session; null when not loaded or gone.
  KORDocumentRef GetReferenceDocument() const { return _reference.lock(); }
  // The path the instance was written with, kept when the document is not loaded.
  const std::string& GetReferencePath() const { return _referencePath; }
  const KORPrdPosition& GetPosition() const { return _position; }
  bool IsActive() const { return _active; }
  KORShapeRepresentations& ShapeRepresentations() { return _shapes; }
  const KORShapeRepresentations& ShapeRepresentations() const { return _shapes; }

  HRESULT SetInstanceName(std::string name);
  void SetPosition(const KORPrdPosition& position);
  void SetActive(bool active);
  HRESULT AddShapeRepresentation(std::string name);
  HRESULT RemoveShapeRepresentation(std::string_view name);
  HRESULT ActivateShapeRepresentation(std::string_view name);
  // The instance in the component model (KORIProduct, KORIMovable, ...), made on first call.
  KORBaseUnknown* GetObject();

 private:
  friend class KORProduct;
  friend class KORDocumentFile;
  KORProductInstance() = default;
  void Changed() const {
    if (_onChange) _onChange();
  }

  std::string _name;
  std::weak_ptr<KORDocument> _reference;
  std::string _referencePath;
  KORPrdPosition _position = KORPrdIdentity;
  bool _active = true;
  KORShapeRepresentations _shapes;
  std::function<void()> _onChange;
  // Gives the instance the name when it is free in its product, keeping the product's index of names;
  // false when the name is taken.
  std::function<bool(KORProductInstance&, std::string&)> _rename;
  std::weak_ptr<KORDocument> _owner;
  std::weak_ptr<KORProductInstance> _self;
  KORVar<KORBaseUnknown> _object;
};

using KORProductInstanceRef = std::shared_ptr<KORProductInstance>;

class KORProduct;
using KORProductRef = std::shared_ptr<KORProduct>;

// A reference product: a document's root product, or a component, a product defined inside a product
// document without a file of its own (its part number, texts and children are written in that file).
class KORProduct {
 public:
  explicit KORProduct(std::function<void()> onChange = {});

  const KORVAProductTexts& Texts() const { return _texts; }
  HRESULT SetPartNumber(std::string value);  // E_INVALIDARG for forbidden symbols or leading blanks
  // These and the other text setters answer E_INVALIDARG, changing nothing, for a text a document cannot
  // hold (KORDocCanHold).
  HRESULT SetRevision(std::string value) { return SetText(&KORVAProductTexts::revision, std::move(value)); }
  HRESULT SetDefinition(std::string value) { return SetText(&KORVAProductTexts::definition, std::move(value)); }
  HRESULT SetNomenclature(std::string value) { return SetText(&KORVAProductTexts::nomenclature, std::move(value)); }
  HRESULT SetDescription(std::string value) { return SetText(&KORVAProductTexts::description, std::move(value)); }
  HRESULT SetSource(std::string value) { return SetText(&KORVAProductTexts::source, std::move(value)); }

  KORParameterList& UserProperties() { return _userProperties; }
  const KORParameterList& UserProperties() const { return _userProperties; }
  const std::string& GetMaterial() const { return _material; }
  HRESULT SetMaterial(std::string material);
  const KORInertia& GetInertia() const { return _inertia; }
  void SetInertia(const KORInertia& inertia);
  // The mode is a reading state, not a change of the product.
  void SetInertiaMode(int mode) { _inertia.mode = mode == 0 ? 0 : 1; }
  KORShapeRepresentations& ShapeRepresentations() { return _shapes; }
  const KORShapeRepresentations& ShapeRepresentations() const { return _shapes; }

  // The design table of a generic assembly (empty for any other product), and what a solved variant was
  // solved from. E_INVALIDARG for a variant without a name or two of the same name.
  const std::vector<KORAsmVariant>& GetDesignTable() const { return _designTable; }
  HRESULT SetDesignTable(std::vector<KORAsmVariant> variants);
  const KORAsmSolvedVariant& GetSolvedVariant() const { return _solvedVariant; }
  HRESULT SetSolvedVariant(KORAsmSolvedVariant solved);

  // The product context's mode (KORIProductContext): 2 while the product is edited in design mode,
  // 0 otherwise. A working state of the session, not written to the file.
  int GetContextMode() const { return _contextMode; }
  void SetContextMode(int mode) { _contextMode = mode; }

  // Instances in order. A new instance is named "<part number>.<n>" when no name is given.
  const std::vector<KORProductInstanceRef>& GetChildren() const { return _instances; }
  KORProductInstanceRef FindInstance(std::string_view name) const;
  // E_INVALIDARG for a null reference or a name in use; E_FAIL when the reference would contain this product.
  HRESULT AddProduct(const KORDocumentRef& reference, KORProductInstanceRef& out, std::string name = {},
                     const KORPrdPosition& position = KORPrdIdentity);
  HRESULT ReplaceProduct(const KORProductInstanceRef& instance, const KORDocumentRef& reference);
  HRESULT RemoveProduct(const KORProductInstanceRef& instance);

  // Components in order, after the instances among the children. A component's name is unique among the
  // product's children; a new one is named "<part number>.<n>" when no name is given.
  const std::vector<KORProductRef>& GetComponents() const { return _components; }
  KORProductRef FindComponent(std::string_view name) const;
  bool IsComponent() const { return _isComponent; }
  const std::string& GetComponentName() const { return _componentName; }
  // E_INVALIDARG for a bad part number or a name in use.
  HRESULT AddNewComponent(std::string partNumber, KORProductRef& out, std::string name = {});
  HRESULT RemoveComponent(const KORProductRef& component);
  // The instances of this product and of its components at any depth: what the document points at.
  std::vector<KORProductInstanceRef> GetInstancesWithComponents() const;

  // Instance whose reference is only known by path (reading a file whose pointed document is not loaded).
  KORProductInstanceRef AddUnresolved(std::string name, std::string referencePath);
  // Binds each unresolved instance to the document the look-up gives for its path, if any.
  void Resolve(const std::function<KORDocumentRef(const std::string&)>& lookup);
  // Unresolved instances whose path is an old path of `moves` take its new one.
  void RelinkPaths(const std::map<std::string, std::string>& moves);
  // Instances of that document go back to being known by path only.
  void Unbind(const KORDocument* document);
  void SetOwner(const std::weak_ptr<KORDocument>& owner);
  // The reference product in the component model (KORIProduct, KORIAProducts, ...), made on first call.
  KORBaseUnknown* GetObject();

 private:
  HRESULT SetText(std::string KORVAProductTexts::*field, std::string value);
  KORProductInstanceRef MakeInstance(std::string name);
  // Puts a new instance or component at the end of its list and in its index.
  void AppendInstance(KORProductInstanceRef instance);
  void AppendComponent(KORProductRef component);
  bool RenameInstance(KORProductInstance& instance, std::string& name);
  std::string NextInstanceName(const std::string& base) {
    return _numberedNames.Next(base, [this](const std::string& name) { return NameInUse(name); });
  }
  // Cuts a removed component off its document's change signal and name checks.
  void Detach();
  bool NameInUse(std::string_view name) const { return FindInstance(name) || FindComponent(name); }
  void Changed() const {
    if (_onChange) _onChange();
  }

  KORVAProductTexts _texts;
  KORParameterList _userProperties;
  std::string _material;
  KORInertia _inertia;
  KORShapeRepresentations _shapes;
  std::vector<KORAsmVariant> _designTable;
  KORAsmSolvedVariant _solvedVariant;
  int _contextMode = 0;
  std::vector<KORProductInstanceRef> _instances;
  std::vector<KORProductRef> _components;
  // Positions by name: products of many thousands of instances are filled in linear time.
  KORNameIndex _instanceIndex;
  KORNameIndex _componentIndex;
  // Instances and components share the names.
  KORNumberedNames _numberedNames;
  bool _isComponent = false;
  std::string _componentName;
  std::weak_ptr<KORProduct> _self;  // a component: itself, for the objects and instances that outlive it
  std::weak_ptr<KORDocument> _owner;
  std::function<void()> _onChange;
  KORVar<KORBaseUnknown> _object;
};

// Part numbers and instance names refuse the symbols the host's tree uses and leading blanks.
bool KORPrdHasForbiddenSymbolsOrInitialSpaces(std::string_view name);
