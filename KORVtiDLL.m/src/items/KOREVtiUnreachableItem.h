// KOREVtiUnreachableItem: the item of a pointed file that cannot be found, behind KORIDBItem: every
// operation fails, so callers treat it as a document that cannot be read.
#pragma once

#include "items/KOREZELVtiDBItem.h"

class KOREVtiUnreachableItem : public KOREZELVtiDBItem {
  KORDeclareClass
 public:
  HRESULT GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values, int keepInCache) override;
  HRESULT SetProperty(const KORUnicodeString& name, const KORUnicodeString& value) override;
  HRESULT GeneratePreview(const KORUnicodeString& format) override;
};

KORDeclareTIECreator(KORIDBItem, KOREVtiUnreachableItem);
