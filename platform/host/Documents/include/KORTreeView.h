// The host's feature and product trees, drawn headlessly: each node of a document with what the
// document's providers answer for it (overlay masks and their sizes, short help), as a user would see it;
// and the record of the nodes the integration asked to be drawn again.
#pragma once

#include "KORDocument.h"
#include "KORTreeProviderInterfaces.h"

#include <KORBaseUnknown.h>

#include <string>
#include <vector>

struct KORTreeNode {
  int depth = 0;                       // 0 for the root of the tree
  std::string kind;                    // "Product", "Instance", "Component", "Drawing", "Sheet" or "View"
  std::string name;                    // the host's text of the node, and its short help before providers
  KORBaseUnknown_var object;           // the node as the providers are given it
  std::vector<std::string> masks;      // overlay masks, in the order the providers added them
  std::vector<KORMaskSize> sizes;      // what the providers wrote for them
  std::string shortHelp;               // what the host shows when the pointer rests on the node
};

// One redraw asked of a node through KORIRedrawEvent.
struct KORNodeRedraw {
  std::string document;  // display name of the node's document
  std::string kind;      // as KORTreeNode::kind
  std::string name;
  bool nodeVisualisation = false;  // the node-visualisation redraw rather than the plain one
  friend bool operator==(const KORNodeRedraw&, const KORNodeRedraw&) = default;
};

class KORTreeView {
 public:
  // The tree of the document in the host's order (parent before children): a drawing with its sheets and
  // their views; a part, product or other document with a root product and its instances and components,
  // an instance's children being those of the document it stands for. Empty for a null document.
  static std::vector<KORTreeNode> Draw(const KORDocumentRef& document);

  // The nodes the user selected in the trees (several with the control key, of one document or several), in
  // the order picked; selecting again replaces them, an empty list clears them. A node whose document left
  // the session is no longer selected.
  static void Select(std::vector<KORBaseUnknown_var> nodes);
  static std::vector<KORBaseUnknown_var> Selection();
  // The document a selected node stands for: an instance's reference document (null when not loaded), else
  // the node's own document.
  static KORDocumentRef DocumentOfNode(KORBaseUnknown* node);

  // Redraws asked of nodes (products, drawings, sheets, views), in order; tests forget them between cases.
  static const std::vector<KORNodeRedraw>& RecordedRedraws();
  static void ForgetRedraws();
  static void RecordRedraw(KORNodeRedraw redraw);
};

// The adapters through which products, drawings, sheets and views answer KORIRedrawEvent.
KORBaseUnknown* KORCreateRedrawOfProduct(KORBaseUnknown* product);
KORBaseUnknown* KORCreateRedrawOfDrawing(KORBaseUnknown* drawing);
KORBaseUnknown* KORCreateRedrawOfSheet(KORBaseUnknown* sheet);
KORBaseUnknown* KORCreateRedrawOfView(KORBaseUnknown* view);
