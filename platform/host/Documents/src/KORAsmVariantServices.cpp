// Assembly variants read from the product structure of the session's documents.
#include "KORAsmVariantServices.h"

#include "KORDocument.h"
#include "KORProductObject.h"

namespace {
// The reference product's structure behind a product of the component model; null when it is gone.
const KORProduct* ReferenceOf(KORIProduct* product, KORDocumentRef& holder) {
  // A product that does not map to a host object gives null, which the services below turn into
  // false or E_FAIL.
  KORProductObject* object = KORProductObject::From(product);
  if (!object) return nullptr;
  if (object->IsComponent()) {
    holder = object->GetOwnerDocument();
    KORProductRef component = object->GetComponent();
    return holder ? component.get() : nullptr;  // the document holds its components for the call
  }
  // For an instance the answer comes from the root product of the document it stands for, not from
  // the instance. The raw pointer returned belongs to that document, so it is good only as long as
  // the caller keeps `holder`.
  holder = object->GetReferenceDocument();
  return holder ? holder->GetRootProduct() : nullptr;
}
}  // namespace

// False both for a product whose reference cannot be reached and for one whose design table is
// empty.
bool KORAsmVariantServices::IsVariantGeneric(KORIProduct* product) {
  KORDocumentRef holder;
  const KORProduct* reference = ReferenceOf(product, holder);
  return reference && !reference->GetDesignTable().empty();
}

HRESULT KORAsmVariantServices::GetVariantList(KORIProduct* product, KORListValKORUnicodeString& names) {
  // Cleared before any check, so that a failed call leaves an empty list rather than the caller's
  // old names.
  names.RemoveAll();
  KORDocumentRef holder;
  const KORProduct* reference = ReferenceOf(product, holder);
  if (!reference || reference->GetDesignTable().empty()) return E_FAIL;
  for (const KORAsmVariant& variant : reference->GetDesignTable()) names.Append(KORUnicodeString::FromUTF8(variant.name));
  return S_OK;
}

// Walks the same table in the same order as GetVariantList and adds an entry for each row, so
// comment i belongs to name i.
HRESULT KORAsmVariantServices::GetVariantComments(KORIProduct* product, KORListValKORUnicodeString& comments) {
  comments.RemoveAll();
  KORDocumentRef holder;
  const KORProduct* reference = ReferenceOf(product, holder);
  if (!reference || reference->GetDesignTable().empty()) return E_FAIL;
  for (const KORAsmVariant& variant : reference->GetDesignTable())
    comments.Append(KORUnicodeString::FromUTF8(variant.comment));
  return S_OK;
}

bool KORAsmVariantServices::IsVariantSolved2(KORIProduct* product, KORUnicodeString& genericName,
                                             KORUnicodeString& variantName, KORUnicodeString& variantComment) {
  // On false the three texts are empty, whatever the caller passed in. The design table is not
  // consulted here: only the solved variant recorded on the reference decides.
  genericName = variantName = variantComment = KORUnicodeString();
  KORDocumentRef holder;
  const KORProduct* reference = ReferenceOf(product, holder);
  if (!reference || !reference->GetSolvedVariant().IsSolved()) return false;
  const KORAsmSolvedVariant& solved = reference->GetSolvedVariant();
  genericName = KORUnicodeString::FromUTF8(solved.genericName);
  variantName = KORUnicodeString::FromUTF8(solved.variantName);
  variantComment = KORUnicodeString::FromUTF8(solved.variantComment);
  return true;
}
