// KOREASMPRODUCTDBItem: the item of a component (a product defined inside another product's document) behind
// KORIDBItem. Exposed, it answers and writes its own product's attributes and parameters; not exposed, its
// document's properties.
#pragma once

#include "items/KOREZELVtiDBItem.h"

#include <KORPrdInterfaces.h>

class KOREASMPRODUCTDBItem : public KOREZELVtiDBItem {
  KORDeclareClass
 public:
  KOREASMPRODUCTDBItem();
  ~KOREASMPRODUCTDBItem() override;

  HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values, int keepInCache) override;
  HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) override;
  HRESULT GeneratePreview(const KORUnicodeString& format) override;

 protected:
  HRESULT FillPropertiesInForASMProduct(const KORIProduct_var& product, const KORListValKORUnicodeString& names);
  HRESULT SetPropertyOfProduct(const KORIProduct_var& product, KORListValKORBaseUnknown_var& parameters,
                               KORListValKORUnicodeString& parameterNames, int& valid, const KORUnicodeString& name,
                               const KORUnicodeString& value);

 private:
  KORIProduct_var Product() const;
  KORDocumentRef ProductDocument() const;
};

KORDeclareTIECreator(KORIDBItem, KOREASMPRODUCTDBItem);

// Admits (1) the item interfaces only for a product that is its own reference, lives in a document with a
// root product, and is not that root product: a component. 0 for everything else.
int KOREASMPRODUCTDBItemPreCond(KORBaseUnknown* object, const IID& iid);
