// KOREVtiProxyDBItem: the item of a proxy behind KORIDBItem: it answers no property and accepts every write
// and preview without effect.
#pragma once

#include "items/KOREZELVtiDBItem.h"

class KOREVtiProxyDBItem : public KOREZELVtiDBItem {
  KORDeclareClass
 public:
  HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values, int keepInCache) override;
  HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) override;
  HRESULT GeneratePreview(const KORUnicodeString& format) override;
};

KORDeclareTIECreator(KORIDBItem, KOREVtiProxyDBItem);
