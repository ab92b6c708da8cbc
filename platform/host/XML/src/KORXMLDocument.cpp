// The document node: a single root element among its top-level children.
#include "KORXMLDocument.h"

#include <stdexcept>
#include <utility>

// Builds the document node, optionally with a named root, and replaces that root in place through
// SetRoot.
KORXMLDocument::KORXMLDocument() : KORXMLNode(KORXMLNodeKind::Document, "#document", {}) {}

KORXMLDocument::KORXMLDocument(std::string rootName, std::string documentName) : KORXMLDocument() {
  _documentName = std::move(documentName);
  AppendChild(Element(std::move(rootName)));
}

KORXMLNode& KORXMLDocument::SetRoot(KORXMLNode root) {
  if (!root.IsElement()) throw std::invalid_argument("the root of an XML document must be an element");
  for (std::size_t i = 0; i < ChildCount(); ++i) {
    if (Child(i).IsElement()) {
      // After the removal, i is still the old root's place: with a comment at 0 and the root at 1,
      // the new root goes in at 1.
      RemoveChild(i);
      return InsertChild(i, std::move(root));
    }
  }
  return AppendChild(std::move(root));
}
