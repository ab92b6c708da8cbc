// The proxy item: a stand-in in the tree has no properties of its own to read or write.
#include "items/KOREVtiProxyDBItem.h"

KORVtiImplementClass(KOREVtiProxyDBItem, KORDataExtension, KOREZELVtiDBItem, "KOREDBItemInt_Proxy")
KORImplementTIE(KORIDBItem, KOREVtiProxyDBItem)

HRESULT KOREVtiProxyDBItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values, int) {
  names.RemoveAll();
  values.RemoveAll();
  return S_OK;
}

HRESULT KOREVtiProxyDBItem::SetProperty(const KORUnicodeString&, const KORUnicodeString&) { return S_OK; }

HRESULT KOREVtiProxyDBItem::GeneratePreview(const KORUnicodeString&) { return S_OK; }
