// The component item: a component's own product attributes and parameters when components are exposed,
// else the properties of the document that holds it.
#include "KOREASMPRODUCTDBItem.h"

#include "KORVtiPropertyReaders.h"
#include "KORVtiPropertyWriters.h"

#include <KORIDBItemInPDM.h>
#include <KOREDBItemIntAdapter.h>
#include <KORProductObject.h>
#include <KORSpecInterfaces.h>
#include <KORVtiDocServices.h>
#include <KORVtiPerfoManager.h>

// Reads and writes the properties of a component that lives inside a document without being its
// root product. Reads go through the inherited property cache: check it, fill it if invalid, then
// answer from it. Writes use a separate cache of parameters. Both roads follow the component
// expose switch, which CCADDllApp sets at connection: on, the product itself is used; off, the
// document that holds it.
KORVtiImplementClass(KOREASMPRODUCTDBItem, KORDataExtension, KOREZELVtiDBItem, "ASMPRODUCT")
KORImplementTIE(KORIDBItem, KOREASMPRODUCTDBItem)

KOREASMPRODUCTDBItem::KOREASMPRODUCTDBItem() { KORVtiPerfoInstance probe("DBItem", "ASMProduct::ASMProduct"); }
KOREASMPRODUCTDBItem::~KOREASMPRODUCTDBItem() { KORVtiPerfoInstance probe("DBItem", "ASMProduct::~ASMProduct"); }

// Answers 1 only for a reference product that is not the root of its document, and only for the
// two item interfaces. An instance is refused because its reference is another product, and a
// document's root product is refused by the last test. A missing link, document or root also gives
// 0.
int KOREASMPRODUCTDBItemPreCond(KORBaseUnknown* object, const IID& iid) {
  if (iid != KORIDBItem::ClassId() && iid != KORIDBItemInPDM::ClassId()) return 0;
  KORIProduct_var product(object);
  if (!product) return 0;
  KORIProduct_var reference = product->GetReferenceProduct();
  // A product that is its own reference is a reference and not an instance.
  if (!reference || !(reference == product)) return 0;
  KORILinkableObject_var linkable(object);
  KORDocumentRef document = linkable ? linkable->GetDocument() : nullptr;
  if (!document) return 0;
  KORIProduct_var root = PrdGiveDocRootProduct(document->GetObject());
  return root && !(root == product) ? 1 : 0;
}

KORIProduct_var KOREASMPRODUCTDBItem::Product() const { return KORIProduct_var(GetExtendedObject()); }

// Null when the object cannot be linked to a document; callers test for it.
KORDocumentRef KOREASMPRODUCTDBItem::ProductDocument() const {
  KORILinkableObject_var linkable(GetExtendedObject());
  return linkable ? linkable->GetDocument() : nullptr;
}

// With a valid cache the fill is skipped and the answer comes straight from the cached lists.
// Otherwise a component without a document fails, even in expose mode where the properties come
// from the product.
HRESULT KOREASMPRODUCTDBItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                            int keepInCache) {
  KORVtiPerfoInstance probe("DBItem", "ASMProduct::GetProperties");
  CheckCache();
  HRESULT result = S_OK;
  if (!_propertyCacheValid) {
    result = E_FAIL;
    if (KORDocumentRef document = ProductDocument()) {
      // Must stay in scope until the fill is done, since it surrounds the reading of the requested
      // names.
      KORVtiSpaEnvironmentScope measures(document, names);
      result = KOREDBItemIntAdapter::GetExposeModeComponent() ? FillPropertiesInForASMProduct(Product(), names)
                                                               : FillPropertiesIn(document, names);
      KeepCacheIfAllowed(result, keepInCache);
    }
  }
  return AnswerFromCache(result, names, values);
}

// Looks for each name in turn among the two computed names, the product's properties and its
// visible parameters; the first hit wins. Names found nowhere are left out and the result is still
// S_OK, so three requested names with one unknown leave two entries in the cache.
HRESULT KOREASMPRODUCTDBItem::FillPropertiesInForASMProduct(const KORIProduct_var& product,
                                                           const KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("DBItem", "ASMProduct::FillPropertiesInForASMProduct");
  if (!product) return E_FAIL;
  _cachedNames.RemoveAll();
  _cachedValues.RemoveAll();
  const KORDocumentRef document = ProductDocument();
  KORListValKORBaseUnknown_var parameters;
  KORListValKORUnicodeString parameterNames;
  bool parametersLoaded = false;

  for (const KORUnicodeString& name : names) {
    KORUnicodeString value;
    int found = 0;
    const std::string text = name.ToUTF8();
    // If a computed value cannot be had, found stays 0 and the name is searched like any other.
    if (text == "CN_VERSION_TO_READ") {
      found = SUCCEEDED(KORVtjGetMinimalVersionToRead(document.get(), value)) ? 1 : 0;
    } else if (text == "OEM Environment") {
      found = SUCCEEDED(KORVtiGetKORVAEnvironment(value)) ? 1 : 0;
    }
    // An error drops the name at once; only a clean "not found" goes on to the parameters.
    if (!found && FAILED(KORVtiGetProductInstanceProperty(product, name, value, found))) continue;
    if (!found) {
      // Parameters are loaded at the first name that needs them and at most once per fill, so a
      // request met by product properties never loads them.
      if (!parametersLoaded) {
        parametersLoaded = true;  // a failure leaves the list empty for the next names
        if (FAILED(KORVtiGetVisibleParms(KORIParmPublisher_var(product), parameters, parameterNames))) continue;
      }
      if (FAILED(KORVtiGetCkeProperty(parameters, parameterNames, name, value, found))) continue;
    }
    if (!found) continue;
    // Both lists grow together, as a value is matched to its name by position.
    _cachedNames.Append(name);
    _cachedValues.Append(value);
  }
  return S_OK;
}

// The parameter cache is handed down by reference so that a series of writes can load the
// parameters once. With components not exposed and no document, the initial E_FAIL stands.
HRESULT KOREASMPRODUCTDBItem::SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("DBItem", "ASMPRODUCTDBItem::SetProperty");
  CheckCache();
  HRESULT result = E_FAIL;
  if (KOREDBItemIntAdapter::GetExposeModeComponent()) {
    result = SetPropertyOfProduct(Product(), _parameterCache, _parameterCacheNames, _parameterCacheValid, name, value);
  } else if (KORDocumentRef document = ProductDocument()) {
    result = KORVtiSetPropertyOfDoc(document, _parameterCache, _parameterCacheNames, _parameterCacheValid, name, value);
  }
  // Comes after the write, which may just have filled the parameter cache.
  DropParameterCacheOutsideMode();
  return result;
}

// Tries the product's own attributes first and its parameters only if none has the name. Besides
// S_OK and E_FAIL it can return 1, which SUCCEEDED accepts but which is not S_OK: nothing was
// written.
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
  // An empty value can clear a product attribute but is not passed on to a parameter.
  if (value.IsEmpty()) return 1;
  if (!valid) {
    KORIParmPublisher_var publisher(product);
    if (!publisher || FAILED(KORVtiGetVisibleParms(publisher, parameters, parameterNames))) return E_FAIL;
    // Set only after a successful load, so a failed one is tried again at the next write.
    valid = 1;
  }
  if (FAILED(KORVtiSetCkeProperty(parameters, parameterNames, name, value, found, KORILinkableObject_var(product))))
    return E_FAIL;
  // Here a name that matches no parameter is a failure, whereas reading just leaves it out.
  return found ? S_OK : E_FAIL;
}

// Made from the whole document, whatever the expose switch says.
HRESULT KOREASMPRODUCTDBItem::GeneratePreview(const KORUnicodeString& format) {
  KORVtiPerfoInstance probe("DBItem", "ASMProduct::GeneratePreview");
  KORDocumentRef document = ProductDocument();
  return document ? CreateDocumentPreview(document.get(), format) : E_FAIL;
}
