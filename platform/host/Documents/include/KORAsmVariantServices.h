// Assembly variants as the host's services give them: whether a product is a generic assembly (it has a
// design table) and its variants' names and comments, and whether a product was solved from one.
#pragma once

#include "KORPrdInterfaces.h"

#include <KORListVal.h>
#include <KORUnicodeString.h>

#include <WinHResult.h>

class KORAsmVariantServices {
 public:
  // True when the product (an instance asks its reference) carries a design table.
  static bool IsVariantGeneric(KORIProduct* product);
  // The names, and parallel the comments, of a generic assembly's variants in the table's order; E_FAIL
  // for a product that is no generic assembly.
  static HRESULT GetVariantList(KORIProduct* product, KORListValKORUnicodeString& names);
  static HRESULT GetVariantComments(KORIProduct* product, KORListValKORUnicodeString& comments);
  // True when the product was solved from a generic assembly: the generic's name, the variant's name and
  // the variant's comment.
  static bool IsVariantSolved2(KORIProduct* product, KORUnicodeString& genericName, KORUnicodeString& variantName,
                               KORUnicodeString& variantComment);
};
