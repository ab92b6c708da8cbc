// The overlay mask of part and product tree nodes.
#include "display/KORVtiIconProvider.h"

#include "KORVtiFramework.h"
#include "display/KORVtiMasks.h"
#include "KORVtiPerfoManager.h"

// Passes a node to the shared mask look-up and hands the host the mask name found, with its size.
KORVtiImplementClass(KORVtiIconProvider, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementTIE(KORIIconProvider, KORVtiIconProvider)

HRESULT KORVtiIconProvider::GetMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks,
                                    std::vector<KORMaskSize>& sizes) {
  KORVtiPerfoInstance probe("Icons", "KORVtiIconProvider::GetMask");
  if (!node) return S_OK;
  const KORUnicodeString mask = KORVtiGetCorrespondingMask(KORBaseUnknown_var(node));
  if (mask.IsEmpty()) return S_OK;
  if (masks) masks->Append(mask);
  // front() needs an element, so an empty vector gets one first; entries after the first keep
  // their values.
  if (sizes.empty()) sizes.emplace_back();
  sizes.front() = KORMaskSize{12, 12, 1};
  return S_OK;
}
