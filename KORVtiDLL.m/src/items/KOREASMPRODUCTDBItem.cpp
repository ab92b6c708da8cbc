// The component item: a component's own product attributes and parameters when components are exposed,
// else the properties of the document that holds it.
#include "items/KOREASMPRODUCTDBItem.h"

#include "items/KORVtiPropertyReaders.h"
#include "items/KORVtiPropertyWriters.h"

#include <KORIDBItemInPDM.h>
#include <KOREDBItemIntAdapter.h>
#include <KORProductObject.h>
#include <KORSpecInterfaces.h>
#include <KORVtiDocServices.h>
#include <KORVtiPerfoManager.h>

// Reads and writes properties on an ASMPRODUCT object, choosing per call between the product and
// its document. GetProperties and SetProperty look up the document first, then hand the base
// helpers the choice together with a lambda for the product case. Reads rebuild the cached name
// and value lists, while writes go through a separate parameter cache guarded by a validity flag.
KORVtiImplementClass(KOREASMPRODUCTDBItem, KORDataExtension, KOREZELVtiDBItem, "ASMPRODUCT")
KORImplementTIE(KORIDBItem, KOREASMPRODUCTDBItem)

KOREASMPRODUCTDBItem::KOREASMPRODUCTDBItem() { KORVtiPerfoInstance probe("DBItem", "ASMProduct::ASMProduct"); }
KOREASMPRODUCTDBItem::~KOREASMPRODUCTDBItem() { KORVtiPerfoInstance probe("DBItem", "ASMProduct::~ASMProduct"); }

// Answers 1 only for the two PDM item interfaces on a reference product that is not its document's
// root. An instance pointing to another reference gets 0, the root product gets 0, and a component
// defined inside the document gets 1.
int KOREASMPRODUCTDBItemPreCond(KORBaseUnknown* object, const IID& iid) {
  if (iid != KORIDBItem::ClassId() && iid != KORIDBItemInPDM::ClassId()) return 0;
  KORIProduct_var product(object);
  if (!product) return 0;
  KORIProduct_var reference = product->GetReferenceProduct();
  if (!reference || !(reference == product)) return 0;
  KORILinkableObject_var linkable(object);
  KORDocumentRef document = linkable ? linkable->GetDocument() : nullptr;
  if (!document) return 0;
  KORIProduct_var root = PrdGiveDocRootProduct(document->GetObject());
  return root && !(root == product) ? 1 : 0;
}

KORIProduct_var KOREASMPRODUCTDBItem::Product() const { return KORIProduct_var(GetExtendedObject()); }

// Null when the object is not linkable, so callers test the result before using it.
KORDocumentRef KOREASMPRODUCTDBItem::ProductDocument() const {
  KORILinkableObject_var linkable(GetExtendedObject());
  return linkable ? linkable->GetDocument() : nullptr;
}

HRESULT KOREASMPRODUCTDBItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                            int keepInCache) {
  KORVtiPerfoInstance probe("DBItem", "ASMProduct::GetProperties");
  // A component without its document is no component any more: it fails whatever its expose mode.
  const KORDocumentRef document = ProductDocument();
  return GetPropertiesOfPartOrDocument(
      document && KOREDBItemIntAdapter::GetExposeModeComponent(),
      [&] {
        // Must stay a named local: it lives until the fill on the next line has returned.
        KORVtiSpaEnvironmentScope measures(document, names);
        return FillPropertiesInForASMProduct(Product(), names);
      },
      document, names, values, keepInCache);
}

// Rebuilds both cache lists from scratch and keeps them parallel. A name found nowhere is left out
// of both: asked for A, B and C with B unknown, they hold A and C, and the result is still S_OK.
HRESULT KOREASMPRODUCTDBItem::FillPropertiesInForASMProduct(const KORIProduct_var& product,
                                                           const KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("DBItem", "ASMProduct::FillPropertiesInForASMProduct");
  if (!product) return E_FAIL;
  _cachedNames.RemoveAll();
  _cachedValues.RemoveAll();
  const KORDocumentRef document = ProductDocument();
  ParameterSearch parameters;
  // Passed to the search as a callback, so the publisher is obtained only if the search calls it.
  const auto ofProduct = [&](KORIParmPublisher_var& publisher) {
    publisher = KORIParmPublisher_var(product);
    return publisher ? S_OK : E_FAIL;
  };

  for (const KORUnicodeString& name : names) {
    KORUnicodeString value;
    int found = 0;
    ReadHostProperty(document, name, value, found);
    // The sources are tried in order, host property, product attribute, then parameter, and the
    // first hit wins. A failure here skips this name alone, without trying its parameters.
    if (!found && FAILED(KORVtiGetProductInstanceProperty(product, name, value, found))) continue;
    if (!found && FAILED(parameters.Find(ofProduct, name, value, found))) continue;
    if (!found) continue;
    _cachedNames.Append(name);
    _cachedValues.Append(value);
  }
  return S_OK;
}

HRESULT KOREASMPRODUCTDBItem::SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "ASMPRODUCTDBItem::SetProperty");
  // A component removed from its document is written neither in its own product nor in its former document.
  const KORDocumentRef document = ProductDocument();
  return SetPropertyOfPartOrDocument(
      document && KOREDBItemIntAdapter::GetExposeModeComponent(),
      [&] {
        // The parameter cache members go by reference, so a list filled by one write serves the
        // next.
        return SetPropertyOfProduct(Product(), _parameterCache, _parameterCacheNames, _parameterCacheValid, name, value);
      },
      document, name, value);
}

HRESULT KOREASMPRODUCTDBItem::SetPropertyOfProduct(const KORIProduct_var& product,
                                                   KORListValKORBaseUnknown_var& parameters,
                                                   KORListValKORUnicodeString& parameterNames, int& valid,
                                                   const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "ASMProduct::SetPropertyOfProduct");
  int found = 0;
  KORUnicodeString label;
  const HRESULT attribute = KORVtiSetProductDocProperty(KORVAProduct_var(product), name, value, found, label);
  if (FAILED(attribute)) return E_FAIL;
  if (found) return S_OK;
  // An empty value for a name that is no attribute leaves the parameters untouched. The 1 is
  // S_FALSE, which SUCCEEDED accepts.
  if (value.IsEmpty()) return 1;
  // The flag is raised only after the list was read, so a failed read is tried again on the next
  // write.
  if (!valid) {
    KORIParmPublisher_var publisher(product);
    if (!publisher || FAILED(KORVtiGetVisibleParms(publisher, parameters, parameterNames))) return E_FAIL;
    valid = 1;
  }
  if (FAILED(KORVtiSetCkeProperty(parameters, parameterNames, name, value, found, KORILinkableObject_var(product))))
    return E_FAIL;
  // A non-empty value that matched neither an attribute nor a parameter is reported as a failure.
  return found ? S_OK : E_FAIL;
}

// The preview is made from the whole document holding the component, whatever the expose mode.
HRESULT KOREASMPRODUCTDBItem::GeneratePreview(const KORUnicodeString& format) {
  KORVtiPerfoInstance probe("DBItem", "ASMProduct::GeneratePreview");
  KORDocumentRef document = ProductDocument();
  return document ? CreateDocumentPreview(document.get(), format) : E_FAIL;
}
