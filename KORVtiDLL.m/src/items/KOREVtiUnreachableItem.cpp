// The unreachable item: a missing file can neither be read, written nor previewed.
#include "items/KOREVtiUnreachableItem.h"

KORVtiImplementClass(KOREVtiUnreachableItem, KORDataExtension, KOREZELVtiDBItem, "KOREDBItemInt_Unreachable")
KORImplementTIE(KORIDBItem, KOREVtiUnreachableItem)

HRESULT KOREVtiUnreachableItem::GetProperties(KORListValKORUnicodeString& names, KORListValKORUnicodeString& values,
                                              int) {
  names.RemoveAll();
  values.RemoveAll();
  return E_FAIL;
}

HRESULT KOREVtiUnreachableItem::SetProperty(const KORUnicodeString&, const KORUnicodeString&) { return E_FAIL; }

HRESULT KOREVtiUnreachableItem::GeneratePreview(const KORUnicodeString&) { return E_FAIL; }
