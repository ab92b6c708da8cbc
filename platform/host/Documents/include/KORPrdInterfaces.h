// The product structure in the component model: a product (a document's reference product, or an
// instance of one in a product) answers KORIProduct, KORVAProduct, KORIProductInSession and KORIMovable;
// a reference product also answers KORIAProducts, the collection of its instances.
#pragma once

#include <KORBaseUnknown.h>
#include <KORMathTransformation.h>
#include <KORTie.h>

#include <WinHResult.h>

#include <string>
#include <vector>

class KORIProduct : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The reference product: itself for a reference, the root product of its document for an instance
  // (null while that document is not loaded).
  virtual KORVar<KORIProduct> GetReferenceProduct() = 0;
  virtual std::string GetPartNumber() = 0;
  // An instance's name; a reference product answers its part number.
  virtual std::string GetPrdInstanceName() = 0;
  virtual int GetChildrenCount() = 0;
  // The direct children (instances) that answer the interface of that name, in order.
  virtual KORListValKORBaseUnknown_var GetChildren(const std::string& interfaceName) = 0;
  // Whether it is an instance, and the document of its reference product.
  virtual bool IsInstance() = 0;
};
KORDeclareHandle(KORIProduct);

class KORVAProduct : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // Texts of the reference product; an instance reads and writes those of its reference.
  virtual HRESULT GetText(const std::string& name, std::string& value) = 0;
  // Names: "PartNumber", "Revision", "Definition", "Nomenclature", "DescriptionRef", "Source".
  virtual HRESULT SetText(const std::string& name, const std::string& value) = 0;
};
KORDeclareHandle(KORVAProduct);

class KORIProductInSession : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetActiveShapeName(std::string& name) = 0;
  virtual HRESULT GetAllShapesNames(std::vector<std::string>& names) = 0;
  virtual HRESULT AddShapeRepresentation(const std::string& name) = 0;
  virtual HRESULT RemoveShapeRepresentation(const std::string& name) = 0;
  virtual HRESULT ActivateShapeRepresentation(const std::string& name) = 0;
};
KORDeclareHandle(KORIProductInSession);

class KORIMovable : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // An instance's placement; a reference product is where it is (identity) and cannot be moved.
  virtual HRESULT GetPosition(KORMathTransformation& position) = 0;
  virtual HRESULT SetPosition(const KORMathTransformation& position) = 0;
};
KORDeclareHandle(KORIMovable);

class KORIAProducts : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // A new instance of a component (a product or a document with a root product) as the last child.
  virtual HRESULT AddComponent(KORBaseUnknown* component, KORIProduct_var& out) = 0;
  // An instance given another reference: a product in session, or the document of a file (opened).
  virtual HRESULT ReplaceComponent(KORIProduct* instance, KORBaseUnknown* component, KORIProduct_var& out) = 0;
  virtual HRESULT ReplaceComponentByFile(KORIProduct* instance, const std::string& path, KORIProduct_var& out) = 0;
  // A new component: a product with its part number inside this product's document, as the last child.
  virtual HRESULT AddNewProduct(const std::string& partNumber, KORIProduct_var& out) = 0;
  // Removes the child of that name, an instance or a component.
  virtual HRESULT Remove(const std::string& instanceName) = 0;
};
KORDeclareHandle(KORIAProducts);

template <class Impl>
class TIEKORIProduct : public KORTieBase<KORIProduct, Impl> {
 public:
  using KORTieBase<KORIProduct, Impl>::KORTieBase;
  KORVar<KORIProduct> GetReferenceProduct() override { return this->Target()->GetReferenceProduct(); }
  std::string GetPartNumber() override { return this->Target()->GetPartNumber(); }
  std::string GetPrdInstanceName() override { return this->Target()->GetPrdInstanceName(); }
  int GetChildrenCount() override { return this->Target()->GetChildrenCount(); }
  KORListValKORBaseUnknown_var GetChildren(const std::string& i) override { return this->Target()->GetChildren(i); }
  bool IsInstance() override { return this->Target()->IsInstance(); }
};

template <class Impl>
class TIEKORVAProduct : public KORTieBase<KORVAProduct, Impl> {
 public:
  using KORTieBase<KORVAProduct, Impl>::KORTieBase;
  HRESULT GetText(const std::string& n, std::string& v) override { return this->Target()->GetText(n, v); }
  HRESULT SetText(const std::string& n, const std::string& v) override { return this->Target()->SetText(n, v); }
};

template <class Impl>
class TIEKORIProductInSession : public KORTieBase<KORIProductInSession, Impl> {
 public:
  using KORTieBase<KORIProductInSession, Impl>::KORTieBase;
  HRESULT GetActiveShapeName(std::string& n) override { return this->Target()->GetActiveShapeName(n); }
  HRESULT GetAllShapesNames(std::vector<std::string>& n) override { return this->Target()->GetAllShapesNames(n); }
  HRESULT AddShapeRepresentation(const std::string& n) override { return this->Target()->AddShapeRepresentation(n); }
  HRESULT RemoveShapeRepresentation(const std::string& n) override {
    return this->Target()->RemoveShapeRepresentation(n);
  }
  HRESULT ActivateShapeRepresentation(const std::string& n) override {
    return this->Target()->ActivateShapeRepresentation(n);
  }
};

template <class Impl>
class TIEKORIMovable : public KORTieBase<KORIMovable, Impl> {
 public:
  using KORTieBase<KORIMovable, Impl>::KORTieBase;
  HRESULT GetPosition(KORMathTransformation& p) override { return this->Target()->GetPosition(p); }
  HRESULT SetPosition(const KORMathTransformation& p) override { return this->Target()->SetPosition(p); }
};

template <class Impl>
class TIEKORIAProducts : public KORTieBase<KORIAProducts, Impl> {
 public:
  using KORTieBase<KORIAProducts, Impl>::KORTieBase;
  HRESULT AddComponent(KORBaseUnknown* c, KORIProduct_var& out) override { return this->Target()->AddComponent(c, out); }
  HRESULT ReplaceComponent(KORIProduct* i, KORBaseUnknown* c, KORIProduct_var& out) override {
    return this->Target()->ReplaceComponent(i, c, out);
  }
  HRESULT ReplaceComponentByFile(KORIProduct* i, const std::string& p, KORIProduct_var& out) override {
    return this->Target()->ReplaceComponentByFile(i, p, out);
  }
  HRESULT AddNewProduct(const std::string& p, KORIProduct_var& out) override {
    return this->Target()->AddNewProduct(p, out);
  }
  HRESULT Remove(const std::string& name) override { return this->Target()->Remove(name); }
};
