// The overlay mask of drawing and sheet nodes: sheets carry a smaller icon than drawings.
#include "display/KORVtiIconProvider4Drafting.h"

#include "KORVtiFramework.h"
#include "display/KORVtiMasks.h"
#include "KORVtiPerfoManager.h"

// Narrows the nodes to drawings and sheets before the shared mask look-up, which would also answer
// for parts and products, then returns the mask name with a size picked by the same kind test.
KORVtiImplementClass(KORVtiIconProvider4Drafting, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementTIE(KORIDftVantorelProvider, KORVtiIconProvider4Drafting)

HRESULT KORVtiIconProvider4Drafting::GetIconMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks,
                                                 std::optional<KORMaskSize>& size) {
  KORVtiPerfoInstance probe("Icons", "KORVtiIconProvider4Drafting::GetIconMask");
  if (!node) return S_OK;
  const bool sheet = KORVtiIsNodeOfKind(node, "Sheet");
  if (!sheet && !KORVtiIsNodeOfKind(node, "DrwDrawing")) return S_OK;
  const KORUnicodeString mask = KORVtiGetCorrespondingMask(KORBaseUnknown_var(node));
  if (mask.IsEmpty()) return S_OK;
  if (masks) masks->Append(mask);
  // Reached only with a mask in hand. A node matching both kinds takes the sheet size.
  size = sheet ? KORMaskSize{10, 8, 1} : KORMaskSize{12, 12, 1};
  return S_OK;
}
