// The item a tree node shows the PDM state of, the node's mask and tooltip, and the redraw of documents'
// nodes after their PDM state may have changed.
#include "display/KORVtiMasks.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiConnectedState.h"

#include "KORDftInterfaces.h"
#include "KORDocInterfaces.h"
#include "KORIDBItemInt.h"
#include "KORPrdInterfaces.h"
#include "KORProductObject.h"
#include "KORSession.h"
#include "KORSpecInterfaces.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "session/KORVtiFeatureSwitches.h"
#include "KORVtiItemManager.h"
#include "KORVtiPerfoManager.h"

#include "WinAutomationError.h"

namespace {

bool IsOfKind(const KORBaseUnknown_var& node, std::string_view kind) { return KORVtiIsNodeOfKind(node.get(), kind); }

bool IsDrawingNode(const KORBaseUnknown_var& node) { return IsOfKind(node, "DrwDrawing"); }
bool IsSheetNode(const KORBaseUnknown_var& node) { return IsOfKind(node, "Sheet"); }
bool IsDraftingNode(const KORBaseUnknown_var& node) { return IsDrawingNode(node) || IsSheetNode(node); }
bool IsPartBodyNode(const KORBaseUnknown_var& node) {
  return IsOfKind(node, "MechanicalPart") || IsOfKind(node, "KORPrtCont");
}
// Every product of this host (reference, instance, component) answers KORIProduct; only components carry
// the class "ASMPRODUCT" itself, the others are products all the same.
bool IsAsmProductNode(const KORBaseUnknown_var& node) {
  return IsOfKind(node, "ASMPRODUCT") || KORIProduct_var(node.get()) != nullptr;
}
// True for part bodies as well as products; ProductItem tells the two apart again.
bool IsProductNode(const KORBaseUnknown_var& node) { return IsPartBodyNode(node) || IsAsmProductNode(node); }

// The document of a node seen as a linkable object; null when it is none or has no document.
KORDocumentRef LinkedDocument(KORBaseUnknown* node) {
  KORILinkableObject_var linkable(node);
  return linkable ? linkable->GetDocument() : nullptr;
}

// A null document leaves item as it was, so the public look-ups null it before they get here.
HRESULT ItemOfDocument(const KORDocumentRef& document, KORIDBItemInPDM_var& item) {
  if (!document) return E_FAIL;
  item = KORIDBItemInPDM_var(document->GetObject());
  return item ? S_OK : E_FAIL;
}

// A product whose reference is not loaded: the item the item manager keeps for its file.
HRESULT ItemOfUnloadedProduct(const KORBaseUnknown_var& node, KORIDBItemInPDM_var& item) {
  KORProductObject* product = KORProductObject::From(node.get());
  KORProductInstanceRef instance = product ? product->GetInstance() : nullptr;
  // The reference path is the only key to the item manager, so a product without an instance or
  // with an empty path has no item.
  if (!instance || instance->GetReferencePath().empty()) return E_FAIL;
  const KORUnicodeString path = KORUnicodeString::FromUTF8(instance->GetReferencePath());
  KORIDBItemInt_var fileItem;
  // The document descriptor is asked only when the file descriptor fails; the look-up gives up
  // when both do.
  if (FAILED(KORVtiItemManager::GetFileDescriptor(path, fileItem, 1)) &&
      FAILED(KORVtiItemManager::GetDocDescriptor(path, fileItem, 1)))
    return E_FAIL;
  item = KORIDBItemInPDM_var(fileItem.get());
  return item ? S_OK : E_FAIL;
}

// The part body test comes first: a node that also answers KORIProduct still gets its own
// document's item, with no look at a reference product.
HRESULT ProductItem(const KORBaseUnknown_var& node, KORIDBItemInPDM_var& item) {
  if (IsPartBodyNode(node)) return ItemOfDocument(LinkedDocument(node.get()), item);
  if (!IsAsmProductNode(node)) return E_FAIL;
  KORIProduct_var product(node.get());
  // The class name "ASMPRODUCT" alone passes the test above, so the interface can still be missing
  // here.
  if (!product) return E_NOINTERFACE;
  KORIProduct_var reference = product->GetReferenceProduct();
  if (!reference) return ItemOfUnloadedProduct(node, item);
  KORDocumentRef document = LinkedDocument(reference.get());
  if (!document) return E_FAIL;
  // The root tells whether the reference stands for its whole document. With a document D whose
  // root is R, reference R gives the item of D; a reference C that also lies in D differs from R,
  // so C itself is asked for the item interface.
  KORIProduct_var root = PrdGiveDocRootProduct(document->GetObject());
  if (!root) return E_FAIL;
  // A component that is not its document's root shows its own state; every other product its document's.
  if (root == reference) return ItemOfDocument(document, item);
  item = KORIDBItemInPDM_var(reference.get());
  return item ? S_OK : E_FAIL;
}

// Shared path of mask and tooltip, differing only in the selector. Each failure on the way, such
// as no connection, another kind of node or no item, ends as an empty string, which callers take
// as nothing to show.
KORUnicodeString Corresponding(const KORBaseUnknown_var& node, int selector) {
  if (!node) return {};
  KORIDBItemInPDM_var item;
  HRESULT found = E_FAIL;
  if (IsDraftingNode(node))
    found = KORVtiGetDraftingItemInPDM(node, item);
  else if (IsProductNode(node))
    found = KORVtiGetProductItemInPDM(node, item);
  if (FAILED(found) || !item) return {};
  // Needed for masks too: KORVtiChooseMaskAndToolTip answers empty for either selector until the
  // tooltips are loaded. The first node with an item therefore pays for the loading.
  if (KORVtiStateToolTips->IsEmpty()) KORVtiLoadToolTips();
  return KORVtiChooseMaskAndToolTip(item, selector);
}

// An object without the redraw interface is passed over and a failed redraw is ignored, so one
// node can't stop a walk over many.
void PlainRedraw(KORBaseUnknown* object) {
  if (KORIRedrawEvent_var redraw{object}) (void)redraw->Redraw();
}
void NodeRedraw(KORBaseUnknown* object) {
  if (KORIRedrawEvent_var redraw{object}) (void)redraw->RedrawNodeVisualisation();
}

bool IconsShown(const KORDocumentRef& document) { return UseVantorelIcons() && document; }

}  // namespace

bool KORVtiIsNodeOfKind(const KORBaseUnknown* node, std::string_view kind) {
  if (!node) return false;
  const KORBaseUnknown* impl = node->GetImpl();
  return impl->IsAKindOf(kind) || impl->GetLateType() == kind;
}

HRESULT KORVtiGetDraftingItemInPDM(const KORBaseUnknown_var& node, KORIDBItemInPDM_var& item) {
  // Nulled before the first return, so a caller reusing its variable never keeps the item of an
  // earlier node.
  item = nullptr;
  if (!node || !KORVtiIsConnected()) return E_FAIL;
  if (IsDrawingNode(node)) return ItemOfDocument(LinkedDocument(node.get()), item);
  if (!IsSheetNode(node)) return E_FAIL;
  // A sheet is an item of its own.
  item = KORIDBItemInPDM_var(node.get());
  return item ? S_OK : E_FAIL;
}

HRESULT KORVtiGetProductItemInPDM(const KORBaseUnknown_var& node, KORIDBItemInPDM_var& item) {
  item = nullptr;
  if (!node || !KORVtiIsConnected()) return E_FAIL;
  // The walk through products, references and the item manager can throw. An automation error is
  // reported and turned into E_FAIL with a null item, so it doesn't reach the tree that asked for
  // an icon; other exceptions pass through.
  try {
    const HRESULT status = ProductItem(node, item);
    if (FAILED(status)) item = nullptr;
    return status;
  } catch (const KORAutomationError&) {
    item = nullptr;
    KORVtiReportFatalException(KORUnicodeString(u"Get Mask"));
    return E_FAIL;
  }
}

KORUnicodeString KORVtiGetCorrespondingMask(const KORBaseUnknown_var& node) {
  KORVtiPerfoInstance probe("Icons", "GetCorrespondingMask");
  return Corresponding(node, 0);
}

KORUnicodeString KORVtiGetCorrespondingToolTip(const KORBaseUnknown_var& node) {
  KORVtiPerfoInstance probe("Icons", "KORVtiGetCorrespondingToolTip");
  return Corresponding(node, 1);
}

void KORVtiUpdateAllMasksInSession() {
  KORVtiPerfoInstance probe("Icons", "KORVtiUpdateAllMasksInSession");
  KORSession* session = KORSession::GetPtrSession();
  if (!UseVantorelIcons() || !session) return;
  // A copy: a redraw may reach code that opens or closes documents.
  const std::vector<KORDocumentRef> documents = session->GetDocuments();
  for (const KORDocumentRef& document : documents) {
    if (KORVtiIsDocValidForVantorel(document) < 0) continue;
    KORIDBItemInt_var item(document->GetObject());
    KORString type;
    // Documents whose object has no item interface, or gives no item type, are left out before a
    // redraw is spent on them.
    if (!item || FAILED(item->GetItemType(type)) || type.IsEmpty()) continue;
    KORVtiUpdateMasks(document);
  }
}

// The document's own object is redrawn first, whatever its kind; the first matching branch then
// adds the nodes below it. A document matching no branch gets just that first redraw.
void KORVtiUpdateMasks(const KORDocumentRef& document) {
  KORVtiPerfoInstance probe("Icons", "KORVtiUpdateMasks");
  if (!IconsShown(document)) return;
  PlainRedraw(document->GetObject());
  if (document->IsAKindOf("KORProduct") || document->IsAKindOf("KORPart"))
    KORVtiUpdateProductMasks(document);
  else if (document->IsAKindOf("KORProcess") || document->IsAKindOf("KORShape"))
    KORVtiUpdateProcessMasks(document);
  else if (document->GetLateType() == "KORDrawing")
    KORVtiUpdateDrawingMasks(document);
}

void KORVtiUpdateDrawingMasks(const KORDocumentRef& document) {
  KORVtiPerfoInstance probe("Icons", "KORVtiUpdateDrawingMasks");
  if (!IconsShown(document)) return;
  KORIDftDocumentServices_var services(document->GetObject());
  KORBaseUnknown_var drawing;
  // Without the drafting services or a drawing there are no sheets to reach, so the walk ends
  // quietly.
  if (!services || FAILED(services->GetDrawing(drawing)) || !drawing) return;
  PlainRedraw(drawing.get());
  KORIDrawing_var sheets(drawing.get());
  if (!sheets) return;
  const KORListValKORBaseUnknown_var list = sheets->GetSheets();
  for (const KORBaseUnknown_var& sheetObject : list) {
    // Redrawn before the sheet interface is asked for, so an object lacking that interface loses
    // only the redraw of its views.
    PlainRedraw(sheetObject.get());
    KORISheet_var sheet(sheetObject.get());
    if (!sheet) continue;
    for (const KORBaseUnknown_var& view : sheet->GetViews()) PlainRedraw(view.get());
  }
}

void KORVtiUpdateProductMasks(const KORDocumentRef& document) {
  KORVtiPerfoInstance probe("Icons", "KORVtiUpdateProductMasks");
  // The kind is tested again because this function can also be called directly, not just from
  // KORVtiUpdateMasks.
  if (!IconsShown(document) || !(document->IsAKindOf("KORPart") || document->IsAKindOf("KORProduct"))) return;
  KORIProduct_var root = PrdGiveDocRootProduct(document->GetObject());
  if (!root) return;
  for (const KORBaseUnknown_var& child : root->GetChildren("KORIProduct")) PlainRedraw(child.get());
  // The children get the plain redraw in both cases; the environment setting changes only how the
  // root is redrawn, falling back from RedrawNodeVisualisation to Redraw.
  if (KORVtiEnvVariableServices::RollbackRedrawNodeVisuForReference())
    PlainRedraw(root.get());
  else
    NodeRedraw(root.get());
}

void KORVtiUpdateProcessMasks(const KORDocumentRef& document) {
  if (!IconsShown(document)) return;
  KORIDocRoots_var roots(document->GetObject());
  if (!roots) return;
  // A document may list several roots here, unlike the single root product above, and each gets
  // the node redraw without a walk to its children.
  for (const KORBaseUnknown_var& root : roots->GiveDocRoots()) NodeRedraw(root.get());
}
