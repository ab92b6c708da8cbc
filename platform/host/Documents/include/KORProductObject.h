// A product in the component model: the reference product of a document, a component (a product defined
// inside a product document, late type "ASMPRODUCT"), or an instance of a document inside a product. It
// forwards to the product structure of the documents and keeps no state of its own.
#pragma once

#include "KORDocument.h"
#include "KORPrdInterfaces.h"
#include "KORProduct.h"

#include <KORBaseUnknown.h>

class KORProductObject : public KORBaseUnknown {
  KORDeclareClass
 public:
  // KORIProduct.
  KORIProduct_var GetReferenceProduct();
  std::string GetPartNumber();
  std::string GetPrdInstanceName();
  int GetChildrenCount();
  KORListValKORBaseUnknown_var GetChildren(const std::string& interfaceName);
  bool IsInstance() { return _isInstance; }
  // KORVAProduct.
  HRESULT GetText(const std::string& name, std::string& value);
  HRESULT SetText(const std::string& name, const std::string& value);
  // KORIProductInSession.
  HRESULT GetActiveShapeName(std::string& name);
  HRESULT GetAllShapesNames(std::vector<std::string>& names);
  HRESULT AddShapeRepresentation(const std::string& name);
  HRESULT RemoveShapeRepresentation(const std::string& name);
  HRESULT ActivateShapeRepresentation(const std::string& name);
  // KORIMovable.
  HRESULT GetPosition(KORMathTransformation& position);
  HRESULT SetPosition(const KORMathTransformation& position);
  // KORIAProducts (an instance's collection is its reference's).
  HRESULT AddComponent(KORBaseUnknown* component, KORIProduct_var& out);
  HRESULT ReplaceComponent(KORIProduct* instance, KORBaseUnknown* component, KORIProduct_var& out);
  HRESULT ReplaceComponentByFile(KORIProduct* instance, const std::string& path, KORIProduct_var& out);
  HRESULT AddNewProduct(const std::string& partNumber, KORIProduct_var& out);
  HRESULT Remove(const std::string& instanceName);
  // KORIPrdProperties: the reference product's user properties as a publisher.
  HRESULT GetUserPropertyPublisher(KORBaseUnknown_var& publisher);
  // KORIInertia of the reference product.
  HRESULT SetInertiaMode(int mode);
  HRESULT GetVolume(double& volume);
  HRESULT GetMass(double& mass);
  HRESULT GetSurface(double& surface);

  // The document whose reference product this is (for an instance: its reference's, null when not
  // loaded); the instance of an instance product.
  KORDocumentRef GetReferenceDocument() const;
  KORProductInstanceRef GetInstance() const { return _instance.lock(); }
  // The document the product is in: a reference product's own, a component's, an instance's assembly.
  KORDocumentRef GetOwnerDocument() const { return _document.lock(); }
  // A component: its product structure while it is in its document; null for other products.
  KORProductRef GetComponent() const { return _component.lock(); }
  bool IsComponent() const { return _isComponent; }
  // The product object behind any handle on one (an adapter included); null for other objects.
  static KORProductObject* From(KORBaseUnknown* object);

 protected:
  KORProductObject() = default;

 private:
  friend class KORProduct;
  friend class KORProductInstance;
  // The reference product's structure this object works on; null when its document is gone or not loaded.
  KORProduct* Reference() const;
  KORShapeRepresentations* Shapes() const;

  std::weak_ptr<KORDocument> _document;  // a reference product: its document; an instance: the one it is in
  std::weak_ptr<KORProductInstance> _instance;
  std::weak_ptr<KORProduct> _component;
  bool _isInstance = false;
  bool _isComponent = false;
};

// A component in the component model: its class is the host's type name for components, so that kind tests
// and the data extensions declared on "ASMPRODUCT" find it.
class ASMPRODUCT : public KORProductObject {
  KORDeclareClass
 private:
  friend class KORProduct;
  ASMPRODUCT() = default;
};

// The root product of a document object as the component model gives it; null when it has none.
KORIProduct_var PrdGiveDocRootProduct(KORBaseUnknown* document);
