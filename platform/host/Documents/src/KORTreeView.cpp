// The trees drawn headlessly: the walk of a document's nodes asking its providers, the redraw adapters of
// the nodes and the record of what was asked to be drawn again.
#include "KORTreeView.h"

#include "KORDocInterfaces.h"
#include "KORDocumentObject.h"
#include "KORDraftingObjects.h"
#include "KORProductObject.h"
#include "KORSession.h"
#include "KORSpecInterfaces.h"

namespace {

// Far deeper than any real assembly: only a document that (through links on disk) holds itself gets there.
constexpr int kMaxDepth = 64;

// One record for all documents. It grows with each redraw until ForgetRedraws empties it.
std::vector<KORNodeRedraw>& Redraws() {
  static std::vector<KORNodeRedraw> redraws;
  return redraws;
}

// Provider and interfaceName must name the same interface: the name selects the candidates, the
// type converts them. A candidate that does not convert is skipped.
template <class Provider, class Ask>
void AskProviders(const KORDocumentRef& document, const char* interfaceName, Ask ask) {
  for (const KORBaseUnknown_var& candidate : document->GetProviders(interfaceName)) {
    KORVar<Provider> provider(candidate.get());
    if (provider) ask(*provider);
  }
}

void AddNode(std::vector<KORTreeNode>& tree, int depth, std::string kind, std::string name, KORBaseUnknown* object) {
  KORTreeNode node;
  node.depth = depth;
  node.kind = std::move(kind);
  node.name = std::move(name);
  node.object = KORBaseUnknown_var(object);
  tree.push_back(std::move(node));
}

// Instance is tested first, so an instance is never named after what it refers to.
std::string KindOfProduct(KORProductObject* product) {
  if (product->IsInstance()) return "Instance";
  return product->IsComponent() ? "Component" : "Product";
}

// Writes each child before its own children, so the flat list with its depths still tells the
// tree: depths 1, 2, 1 mean a child, its child, then a sibling of the first.
void AddProductChildren(std::vector<KORTreeNode>& tree, KORBaseUnknown* parent, int depth) {
  // Nodes at depth 64 are still added and their children are not, which ends the walk of a
  // structure that holds itself.
  if (depth > kMaxDepth) return;
  KORIProduct_var product(parent);
  if (!product) return;
  const KORListValKORBaseUnknown_var children = product->GetChildren("KORIProduct");
  // These lists count from 1, so the last index is Size itself.
  for (int i = 1; i <= children.Size(); ++i) {
    KORProductObject* child = KORProductObject::From(children[i].get());
    // A child that is no product object is left out, and with it everything below it.
    if (!child) continue;
    AddNode(tree, depth, KindOfProduct(child), child->GetPrdInstanceName(), child);
    AddProductChildren(tree, child, depth + 1);
  }
}

// Null both for a node without the interface and for one whose adapter finds no document, such as
// a removed sheet or component.
KORDocumentRef DocumentOf(KORBaseUnknown* node) {
  KORILinkableObject_var linkable(node);
  return linkable ? linkable->GetDocument() : nullptr;
}

// The host's name of a node that asked to be drawn again, with its document.
KORNodeRedraw Describe(KORBaseUnknown* node) {
  KORNodeRedraw redraw;
  if (KORDocumentRef document = DocumentOf(node)) redraw.document = document->GetDisplayName();
  if (KORProductObject* product = KORProductObject::From(node)) {
    redraw.kind = KindOfProduct(product);
    redraw.name = product->GetPrdInstanceName();
  } else if (auto* sheet = dynamic_cast<KORSheetObject*>(node->GetImpl())) {
    redraw.kind = "Sheet";
    redraw.name = sheet->GetName();
  } else if (auto* view = dynamic_cast<KORViewObject*>(node->GetImpl())) {
    redraw.kind = "View";
    redraw.name = view->GetName();
  } else {
    // What is neither product, sheet nor view is taken as the drawing, which bears its document's
    // display name, as in Draw.
    redraw.kind = "Drawing";
    redraw.name = redraw.document;
  }
  return redraw;
}

// One adapter for every kind of node: the implementation's own object tells what to record.
template <class Impl>
class NodeRedrawTie : public KORTieBase<KORIRedrawEvent, Impl> {
 public:
  using KORTieBase<KORIRedrawEvent, Impl>::KORTieBase;
  HRESULT Redraw() override { return Record(false); }
  // Differs from Redraw only in the flag that goes into the record.
  HRESULT RedrawNodeVisualisation() override { return Record(true); }

 private:
  HRESULT Record(bool nodeVisualisation) {
    // The base depends on the template argument, so Target is only found through "this".
    KORBaseUnknown* node = this->Target();
    // A node whose document has gone is drawn nowhere.
    if (!DocumentOf(node)) return E_FAIL;
    KORNodeRedraw redraw = Describe(node);
    redraw.nodeVisualisation = nodeVisualisation;
    KORTreeView::RecordRedraw(std::move(redraw));
    return S_OK;
  }
};

}  // namespace

// Works in two passes: first the nodes in tree order, then the masks and help texts for each. A
// drawing takes precedence, so a document that also has a root product shows only its sheets and
// views. With neither, the tree is empty.
std::vector<KORTreeNode> KORTreeView::Draw(const KORDocumentRef& document) {
  std::vector<KORTreeNode> tree;
  if (!document) return tree;
  const bool drafting = document->GetDrawing() != nullptr;
  if (KORDrawing* drawing = document->GetDrawing()) {
    AddNode(tree, 0, "Drawing", document->GetDisplayName(), drawing->GetObject());
    for (const KORDrawingSheetRef& sheet : drawing->GetSheets()) {
      AddNode(tree, 1, "Sheet", sheet->GetName(), sheet->GetObject());
      for (const KORDrawingViewRef& view : sheet->GetViews()) AddNode(tree, 2, "View", view->GetName(), view->GetObject());
    }
  } else if (KORProduct* root = document->GetRootProduct()) {
    KORBaseUnknown* object = root->GetObject();
    AddNode(tree, 0, "Product", KORProductObject::From(object)->GetPartNumber(), object);
    AddProductChildren(tree, object, 1);
  }

  for (KORTreeNode& node : tree) {
    KORListValKORUnicodeString masks;
    // Help starts as the node's name, which stays if no provider changes it. Providers are handed
    // the same text and mask list in turn, so a later one meets what an earlier one left.
    KORUnicodeString shortHelp = KORUnicodeString::FromUTF8(node.name);
    if (drafting) {
      AskProviders<KORIDftVantorelProvider>(document, "KORIDftVantorelProvider", [&](KORIDftVantorelProvider& p) {
        std::optional<KORMaskSize> size;
        // A size counts only if the call succeeded and gave one, so a node can have masks without
        // sizes.
        if (SUCCEEDED(p.GetIconMask(node.object.get(), &masks, size)) && size) node.sizes.push_back(*size);
      });
      AskProviders<KORIDftShortHelpProvider>(document, "KORIDftShortHelpProvider",
                                             [&](KORIDftShortHelpProvider& p) { p.GetShortHelp(node.object, shortHelp); });
    } else {
      AskProviders<KORIIconProvider>(document, "KORIIconProvider", [&](KORIIconProvider& p) {
        // A fresh list for each provider, so sizes from a failed call are dropped with it.
        std::vector<KORMaskSize> sizes;
        if (SUCCEEDED(p.GetMask(node.object.get(), &masks, sizes)))
          node.sizes.insert(node.sizes.end(), sizes.begin(), sizes.end());
      });
      AskProviders<KORIPrdNodeShortHelpProvider>(
          document, "KORIPrdNodeShortHelpProvider",
          [&](KORIPrdNodeShortHelpProvider& p) { p.GetShortHelp(node.object, shortHelp); });
    }
    for (int i = 1; i <= masks.Size(); ++i) node.masks.push_back(masks[i].ToUTF8());
    node.shortHelp = shortHelp.ToUTF8();
  }
  return tree;
}

namespace {
std::vector<KORBaseUnknown_var>& Selected() {
  static std::vector<KORBaseUnknown_var> selected;
  return selected;
}
}  // namespace

// Replaces the whole selection and checks nothing; Selection sorts out stale nodes when it is
// read.
void KORTreeView::Select(std::vector<KORBaseUnknown_var> nodes) { Selected() = std::move(nodes); }

std::vector<KORBaseUnknown_var> KORTreeView::Selection() {
  std::vector<KORBaseUnknown_var>& selected = Selected();
  KORSession* session = KORSession::GetPtrSession();
  // Prunes the stored list itself, not just the returned copy: a node dropped because its document
  // left the session stays dropped if the document comes back. Without a session nothing stays
  // selected.
  std::erase_if(selected, [&](const KORBaseUnknown_var& node) {
    const KORDocumentRef document = node ? DocumentOf(node.get()) : nullptr;
    return !document || !session || !session->Contains(document);
  });
  return selected;
}

// For an instance this is the document it refers to, while DocumentOf would give the assembly that
// it sits in. Other nodes get the same answer from both.
KORDocumentRef KORTreeView::DocumentOfNode(KORBaseUnknown* node) {
  if (!node) return nullptr;
  if (KORProductObject* product = KORProductObject::From(node); product && product->IsInstance())
    return product->GetReferenceDocument();
  return DocumentOf(node);
}

// Refers to the live record: later redraws appear in it and ForgetRedraws empties it, so copy it
// to keep it.
const std::vector<KORNodeRedraw>& KORTreeView::RecordedRedraws() { return Redraws(); }
void KORTreeView::ForgetRedraws() { Redraws().clear(); }
void KORTreeView::RecordRedraw(KORNodeRedraw redraw) { Redraws().push_back(std::move(redraw)); }

KORBaseUnknown* KORCreateRedrawOfProduct(KORBaseUnknown* product) {
  return kor_detail::MakeTie<NodeRedrawTie<KORProductObject>, KORProductObject>(product, KORIRedrawEvent::ClassId());
}
KORBaseUnknown* KORCreateRedrawOfDrawing(KORBaseUnknown* drawing) {
  return kor_detail::MakeTie<NodeRedrawTie<KORDrawingObject>, KORDrawingObject>(drawing, KORIRedrawEvent::ClassId());
}
// A sheet no longer in its drawing has no document, so its redraw fails and nothing is recorded.
KORBaseUnknown* KORCreateRedrawOfSheet(KORBaseUnknown* sheet) {
  return kor_detail::MakeTie<NodeRedrawTie<KORSheetObject>, KORSheetObject>(sheet, KORIRedrawEvent::ClassId());
}
KORBaseUnknown* KORCreateRedrawOfView(KORBaseUnknown* view) {
  return kor_detail::MakeTie<NodeRedrawTie<KORViewObject>, KORViewObject>(view, KORIRedrawEvent::ClassId());
}
