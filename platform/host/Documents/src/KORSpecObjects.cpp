// Adapters through which documents, products and sheets answer the document-structure interfaces: each
// forwards to the document structure and keeps no state, but for the space-analysis brackets it counts.
#include "KORSpecInterfaces.h"

#include "KORDocumentObject.h"
#include "KORDraftingObjects.h"
#include "KORParameterObjects.h"
#include "KORProductObject.h"

// Gives documents, products, drawings, views and sheets their answers to the structure interfaces.
// Each adapter asks its target anew on a call, so the answer follows the present structure, and a
// missing document, sheet or view shows as E_FAIL, null or an empty list. The functions at the end
// make the adapters, all through MakeTieOf, which joins an adapter with its implementation class
// and interface id. Products reach their parameters through a publisher object chosen by the kind
// of product.
KORImplementClass(KORDftFormatObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

namespace {

// The space-analysis environment of one document: the adapter is kept by the document object, so the
// depth lives as long as the document.
class SpaEnvironmentTie : public KORTieBase<KORISpaEnvironment, KORDocumentObject> {
 public:
  using KORTieBase::KORTieBase;
  // Brackets nest: after two calls of Init, one Close leaves the depth at 1 and the environment
  // still initialized; the second Close ends it.
  HRESULT Init() override {
    if (!Target()->GetDocument()) return E_FAIL;
    ++_depth;
    return S_OK;
  }
  HRESULT Close() override {
    // A surplus Close fails and leaves the depth at 0. Were it to fall to -1, the next Init would
    // only bring it back to 0 and not count as initialized.
    if (_depth <= 0) return E_FAIL;
    --_depth;
    return S_OK;
  }
  int IsInitialized() override { return _depth > 0 ? 1 : 0; }

 private:
  int _depth = 0;
};

// Lists the root product before the drawing. A document with neither, or an object whose document
// is gone, gives an empty list.
class DocRootsTie : public KORTieBase<KORIDocRoots, KORDocumentObject> {
 public:
  using KORTieBase::KORTieBase;
  KORListValKORBaseUnknown_var GiveDocRoots() override {
    KORListValKORBaseUnknown_var roots;
    KORDocumentRef document = Target()->GetDocument();
    if (!document) return roots;
    if (KORProduct* product = document->GetRootProduct()) roots.Append(KORBaseUnknown_var(product->GetObject()));
    if (KORDrawing* drawing = document->GetDrawing()) roots.Append(KORBaseUnknown_var(drawing->GetObject()));
    return roots;
  }
};

// The document object is its own container and literals root: its knowledge parameters are published by it.
class ContainerTie : public KORTieBase<KORIContainerOfDocument, KORDocumentObject> {
 public:
  using KORTieBase::KORTieBase;
  HRESULT GetLiteralsRoot(KORBaseUnknown_var& root) override {
    // Cleared before the test, so a failed call leaves no old handle with the caller.
    root = nullptr;
    if (!Target()->GetDocument()) return E_FAIL;
    root = KORBaseUnknown_var(static_cast<KORBaseUnknown*>(Target()));
    return S_OK;
  }
};

// Answers with the document object itself, as ContainerTie does for the literals root, so both
// lead to the same object.
class LiteralsRootTie : public KORTieBase<KORILiteralsRoot, KORDocumentObject> {
 public:
  using KORTieBase::KORTieBase;
  HRESULT GetPublisher(KORBaseUnknown_var& publisher) override {
    publisher = nullptr;
    if (!Target()->GetDocument()) return E_FAIL;
    publisher = KORBaseUnknown_var(static_cast<KORBaseUnknown*>(Target()));
    return S_OK;
  }
};

class LinkableDocumentTie : public KORTieBase<KORILinkableObject, KORDocumentObject> {
 public:
  using KORTieBase::KORTieBase;
  KORDocumentRef GetDocument() override { return Target()->GetDocument(); }
};

// Whether the component is still defined in the product, at any depth.
bool HoldsComponent(const KORProduct& product, const KORProduct* component) {
  // Compares by address and looks into a child's own components before going on to the next child.
  for (const KORProductRef& child : product.GetComponents())
    if (child.get() == component || HoldsComponent(*child, component)) return true;
  return false;
}

class LinkableProductTie : public KORTieBase<KORILinkableObject, KORProductObject> {
 public:
  using KORTieBase::KORTieBase;
  // The document the product is in: a reference product's own, a component's, an instance's assembly. A
  // component removed from its document lives in none, even while something still holds it.
  KORDocumentRef GetDocument() override {
    KORDocumentRef owner = Target()->GetOwnerDocument();
    // Reference products and instances take their owner as it is; only a component must prove that
    // it is still in the structure.
    if (!owner || !Target()->IsComponent()) return owner;
    KORProductRef component = Target()->GetComponent();
    const KORProduct* root = owner->GetRootProduct();
    // The search starts at the root, not at the component's parent. If C sits in B and B is taken
    // out of the root, C yields null although B still holds it.
    return component && root && HoldsComponent(*root, component.get()) ? owner : nullptr;
  }
};

class LinkableDrawingTie : public KORTieBase<KORILinkableObject, KORDrawingObject> {
 public:
  using KORTieBase::KORTieBase;
  KORDocumentRef GetDocument() override { return Target()->GetDocument(); }
};

class LinkableViewTie : public KORTieBase<KORILinkableObject, KORViewObject> {
 public:
  using KORTieBase::KORTieBase;
  KORDocumentRef GetDocument() override {
    auto view = Target()->GetView();
    // An object left without its view belongs to no document.
    return view ? view->GetDocument() : nullptr;
  }
};

class LinkableSheetTie : public KORTieBase<KORILinkableObject, KORSheetObject> {
 public:
  using KORTieBase::KORTieBase;
  // A sheet removed from its drawing lives in no document.
  KORDocumentRef GetDocument() override {
    auto sheet = Target()->GetSheet();
    KORDocumentRef document = sheet ? sheet->GetDocument() : nullptr;
    // Without a drawing there is no sheet list to find the sheet in, so the answer is null.
    if (!document || !document->GetDrawing()) return nullptr;
    // The sheet may still name its document after removal; only the drawing's own list decides.
    for (const KORDrawingSheetRef& held : document->GetDrawing()->GetSheets())
      if (held == sheet) return document;
    return nullptr;
  }
};

// What a product publishes: a reference product its document's knowledge parameters, a component the
// parameters written with it (its own list, gone with it), an instance what its reference publishes.
class ProductPublisherTie : public KORTieBase<KORIParmPublisher, KORProductObject> {
 public:
  using KORTieBase::KORTieBase;
  KORListValKORBaseUnknown_var GetParameters(bool visibleOnly) override {
    KORBaseUnknown_var publisher = Publisher();
    // The cast holds because Publisher returns only what KORParmPublisherObject::Make gives, or
    // null. Returning another kind of object there would break all three methods.
    return publisher ? static_cast<KORParmPublisherObject*>(publisher.get())->GetParameters(visibleOnly)
                     : KORListValKORBaseUnknown_var();
  }
  HRESULT FindParameter(const std::string& name, KORBaseUnknown_var& parameter) override {
    // A missing publisher and a failed search can both leave a handle behind, so it is emptied
    // before either.
    parameter = nullptr;
    KORBaseUnknown_var publisher = Publisher();
    return publisher ? static_cast<KORParmPublisherObject*>(publisher.get())->FindParameter(name, parameter) : E_FAIL;
  }
  HRESULT AddParameter(const std::string& type, const std::string& name, const std::string& value,
                       KORBaseUnknown_var& parameter) override {
    parameter = nullptr;
    KORBaseUnknown_var publisher = Publisher();
    return publisher ? static_cast<KORParmPublisherObject*>(publisher.get())->AddParameter(type, name, value, parameter)
                     : E_FAIL;
  }

 private:
  // Made anew for each call, so a product whose reference or owner changed is answered from its
  // present state. Null means there is nowhere to publish, which the callers turn into an empty
  // list or E_FAIL.
  KORBaseUnknown_var Publisher() const {
    KORProductObject* product = Target();
    if (product->IsComponent()) {
      KORProductRef component = product->GetComponent();
      KORDocumentRef owner = product->GetOwnerDocument();
      // A component's parameters need both the component they were written with and the document
      // it is in.
      if (!component || !owner) return nullptr;
      return KORParmPublisherObject::Make(
          KORParameterPlace{owner, KORParameterSource::UserProperties, component, true});
    }
    // Reference products and instances share this path: both publish the parameters of the
    // reference document, so a parameter added through an instance goes to that document.
    KORDocumentRef reference = product->GetReferenceDocument();
    if (!reference) return nullptr;
    return KORParmPublisherObject::Make(reference, KORParameterSource::Document);
  }
};

class SheetFormatTie : public KORTieBase<KORIDftSheetFormat, KORSheetObject> {
 public:
  using KORTieBase::KORTieBase;
  HRESULT GetSheetFormat(KORBaseUnknown_var& format) override {
    format = nullptr;
    auto sheet = Target()->GetSheet();
    // A sheet without a format name has no format, which is a failure and not an empty object.
    if (!sheet || sheet->GetFormatName().empty()) return E_FAIL;
    // Attach takes over the reference the object is made with. Two calls give two objects, so
    // callers should not compare formats by address.
    format.Attach(new KORDftFormatObject(sheet->GetFormatName()));
    return S_OK;
  }
};

// The three arguments must agree with those the adapter passes to KORTieBase: Impl is the type its
// Target has, and Interface supplies the id under which it is made.
template <class Tie, class Impl, class Interface>
KORBaseUnknown* MakeTieOf(KORBaseUnknown* object) {
  return kor_detail::MakeTie<Tie, Impl>(object, Interface::ClassId());
}

}  // namespace

KORImplementTIE(KORIDftFormat, KORDftFormatObject)

KORBaseUnknown* KORCreateSpaEnvironmentOfDocument(KORBaseUnknown* document) {
  return MakeTieOf<SpaEnvironmentTie, KORDocumentObject, KORISpaEnvironment>(document);
}
KORBaseUnknown* KORCreateDocRootsOfDocument(KORBaseUnknown* document) {
  return MakeTieOf<DocRootsTie, KORDocumentObject, KORIDocRoots>(document);
}
KORBaseUnknown* KORCreateContainerOfDocument(KORBaseUnknown* document) {
  return MakeTieOf<ContainerTie, KORDocumentObject, KORIContainerOfDocument>(document);
}
KORBaseUnknown* KORCreateLiteralsRootOfDocument(KORBaseUnknown* document) {
  return MakeTieOf<LiteralsRootTie, KORDocumentObject, KORILiteralsRoot>(document);
}
// This and the next four functions give one interface to five kinds of object, so a caller can ask
// for a node's document without knowing its kind.
KORBaseUnknown* KORCreateLinkableDocument(KORBaseUnknown* document) {
  return MakeTieOf<LinkableDocumentTie, KORDocumentObject, KORILinkableObject>(document);
}
// One adapter serves reference products, components and instances, since all are KORProductObject;
// it tells them apart on each call.
KORBaseUnknown* KORCreateLinkableProduct(KORBaseUnknown* product) {
  return MakeTieOf<LinkableProductTie, KORProductObject, KORILinkableObject>(product);
}
KORBaseUnknown* KORCreateLinkableDrawing(KORBaseUnknown* drawing) {
  return MakeTieOf<LinkableDrawingTie, KORDrawingObject, KORILinkableObject>(drawing);
}
KORBaseUnknown* KORCreateLinkableView(KORBaseUnknown* view) {
  return MakeTieOf<LinkableViewTie, KORViewObject, KORILinkableObject>(view);
}
KORBaseUnknown* KORCreateLinkableSheet(KORBaseUnknown* sheet) {
  return MakeTieOf<LinkableSheetTie, KORSheetObject, KORILinkableObject>(sheet);
}
KORBaseUnknown* KORCreateParmPublisherOfProduct(KORBaseUnknown* product) {
  return MakeTieOf<ProductPublisherTie, KORProductObject, KORIParmPublisher>(product);
}
// Made for any sheet object; whether the sheet has a format is only found out in GetSheetFormat.
KORBaseUnknown* KORCreateSheetFormatOfSheet(KORBaseUnknown* sheet) {
  return MakeTieOf<SheetFormatTie, KORSheetObject, KORIDftSheetFormat>(sheet);
}
