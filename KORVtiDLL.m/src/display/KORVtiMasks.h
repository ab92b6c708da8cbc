// The PDM state as the host's trees show it: the choice of the overlay mask and tooltip of a document item,
// the item of a tree node, the state tooltips, and the redraw of a document's nodes when its state may
// have changed.
#pragma once

#include "KORDocument.h"
#include "KORIDBItemInPDM.h"
#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

#include <string_view>

// The 22 state tooltips, "ToolTip_1" to "ToolTip_22" of the catalogue "KORVtiToolTip".
extern KORVtiStatic<KORListValKORUnicodeString> KORVtiStateToolTips;
inline constexpr int KORVtiStateToolTipCount = 22;
inline constexpr const char* KORVtiToolTipCatalog = "KORVtiToolTip";

// What decides the display of an item in the PDM (state 0 to 4), and what it is shown with: a mask name
// (empty for none) and a tooltip entry (1 to 22, 0 for none).
struct KORVtiStateFacts {
  int state = -1;
  bool latest = true;        // the object's latest revision (asked for states 1 and 3 only)
  bool latestLocked = false; // not the latest, and the latest revision is checked out
  bool dirty = false;
  bool mappingDirty = false;
  bool linksDirty = false;
};
struct KORVtiStateDisplay {
  const char* mask = "";
  int toolTip = 0;
};
KORVtiStateDisplay KORVtiStateDisplayFor(const KORVtiStateFacts& facts);

// Fills the tooltip list again (one blank for a key the catalogue lacks).
void KORVtiLoadToolTips();
// Selector 0: the mask name; 1: the tooltip text. Empty while fewer than 22 tooltips are loaded, for a null
// item, and whenever the item's state cannot be read.
KORUnicodeString KORVtiChooseMaskAndToolTip(const KORIDBItemInPDM_var& item, int selector);
KORUnicodeString KORVtiGetItemMask(const KORIDBItemInPDM_var& item);
// Whether a tree node is of that host type ("DrwDrawing", "Sheet", "ASMPRODUCT"...): its implementation's
// class, one it derives from, or its late type.
bool KORVtiIsNodeOfKind(const KORBaseUnknown* node, std::string_view kind);
// The mask and tooltip of a tree node (a drawing, sheet, part or product node); empty for other nodes.
KORUnicodeString KORVtiGetCorrespondingMask(const KORBaseUnknown_var& node);
KORUnicodeString KORVtiGetCorrespondingToolTip(const KORBaseUnknown_var& node);
// The item whose state a drawing or sheet node, or a part or product node, shows; E_FAIL (null) when not
// connected or there is none.
HRESULT KORVtiGetDraftingItemInPDM(const KORBaseUnknown_var& node, KORIDBItemInPDM_var& item);
HRESULT KORVtiGetProductItemInPDM(const KORBaseUnknown_var& node, KORIDBItemInPDM_var& item);

// Redraws the nodes of documents so that the host asks their masks again; nothing while the PDM icons are
// off (UseVantorelIcons) or for a null document.
void KORVtiUpdateAllMasksInSession();
void KORVtiUpdateMasks(const KORDocumentRef& document);
void KORVtiUpdateDrawingMasks(const KORDocumentRef& document);
void KORVtiUpdateProductMasks(const KORDocumentRef& document);
void KORVtiUpdateProcessMasks(const KORDocumentRef& document);
