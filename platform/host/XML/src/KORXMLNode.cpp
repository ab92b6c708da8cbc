// DOM nodes: ownership of children, attribute order and the small look-ups every reader of XML needs.
#include "KORXMLNode.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

// Builds and edits the nodes of an XML tree, each owning its children, and keeps the tree's rules
// at the point of change. The factories fix a node's kind, and the setters and InsertChild throw
// when a kind may not hold what is given. AppendChild goes through InsertChild, so its checks
// cover both ways of adding a node. The look-ups return pointers into the tree, which last only as
// long as the node or attribute they point to.
KORXMLNode::KORXMLNode(KORXMLNodeKind kind, std::string name, std::string value)
    : _kind(kind), _name(std::move(name)), _value(std::move(value)) {}

KORXMLNode KORXMLNode::Element(std::string name) {
  if (name.empty()) throw std::invalid_argument("XML element without a name");
  return KORXMLNode(KORXMLNodeKind::Element, std::move(name), {});
}
KORXMLNode KORXMLNode::Text(std::string value) {
  return KORXMLNode(KORXMLNodeKind::Text, "#text", std::move(value));
}
KORXMLNode KORXMLNode::CData(std::string value) {
  return KORXMLNode(KORXMLNodeKind::CData, "#cdata-section", std::move(value));
}
KORXMLNode KORXMLNode::Comment(std::string value) {
  return KORXMLNode(KORXMLNodeKind::Comment, "#comment", std::move(value));
}
KORXMLNode KORXMLNode::ProcessingInstruction(std::string target, std::string data) {
  if (target.empty()) throw std::invalid_argument("XML processing instruction without a target");
  return KORXMLNode(KORXMLNodeKind::ProcessingInstruction, std::move(target), std::move(data));
}

// Deep copy: each child is cloned by this same constructor, so the copy shares no node with the
// source and the recursion goes as deep as the tree.
KORXMLNode::KORXMLNode(const KORXMLNode& other)
    : _kind(other._kind), _name(other._name), _value(other._value), _attributes(other._attributes) {
  _children.reserve(other._children.size());
  for (const auto& child : other._children) _children.push_back(std::make_unique<KORXMLNode>(*child));
}

KORXMLNode& KORXMLNode::operator=(const KORXMLNode& other) {
  if (this != &other) {
    // The copy is complete before anything here is replaced. A node can thus be assigned one of
    // its own descendants, and a copy that throws leaves this node as it was.
    KORXMLNode copy(other);
    *this = std::move(copy);
  }
  return *this;
}

KORXMLNode::~KORXMLNode() = default;

bool KORXMLNode::HoldsChildren() const {
  return _kind == KORXMLNodeKind::Element || _kind == KORXMLNodeKind::Document;
}

void KORXMLNode::SetValue(std::string value) {
  if (HoldsChildren()) throw std::logic_error("an XML element or document holds no value of its own");
  _value = std::move(value);
}

// Replaces the value in place when the name exists, so names stay unique and keep their first
// position; a new name goes last. Names match as whole strings, prefix included.
void KORXMLNode::SetAttribute(std::string_view name, std::string value) {
  if (_kind != KORXMLNodeKind::Element) throw std::logic_error("only XML elements hold attributes");
  if (name.empty()) throw std::invalid_argument("XML attribute without a name");
  for (auto& attribute : _attributes) {
    if (attribute.name == name) {
      attribute.value = std::move(value);
      return;
    }
  }
  _attributes.push_back({std::string(name), std::move(value)});
}

// Null means absent; an attribute with an empty value still gives a pointer. Adding or removing
// attributes can invalidate that pointer.
const std::string* KORXMLNode::FindAttribute(std::string_view name) const {
  for (const auto& attribute : _attributes)
    if (attribute.name == name) return &attribute.value;
  return nullptr;
}

// The fallback stands in for a missing attribute only: one present as "" gives "".
std::string KORXMLNode::GetAttribute(std::string_view name, std::string_view fallback) const {
  const std::string* value = FindAttribute(name);
  return value ? *value : std::string(fallback);
}

bool KORXMLNode::RemoveAttribute(std::string_view name) {
  auto it = std::find_if(_attributes.begin(), _attributes.end(),
                         [&](const KORXMLAttribute& a) { return a.name == name; });
  if (it == _attributes.end()) return false;
  _attributes.erase(it);
  return true;
}

KORXMLNode& KORXMLNode::AppendChild(KORXMLNode child) { return InsertChild(_children.size(), std::move(child)); }

// An index equal to the child count appends. The reference returned stays good when siblings are
// added later, since each child is allocated on its own; TreeBuilder relies on this for its open
// elements.
KORXMLNode& KORXMLNode::InsertChild(std::size_t index, KORXMLNode child) {
  if (!HoldsChildren()) throw std::logic_error("only XML elements and documents hold children");
  if (child._kind == KORXMLNodeKind::Document) throw std::invalid_argument("an XML document cannot be a child");
  if (index > _children.size()) throw std::out_of_range("XML child index out of range");
  // Comments and processing instructions pass here in any number, before or after the root.
  if (_kind == KORXMLNodeKind::Document) {
    if (child._kind == KORXMLNodeKind::Text || child._kind == KORXMLNodeKind::CData)
      throw std::invalid_argument("an XML document holds no text outside its root element");
    if (child.IsElement() && FirstChildElement() != nullptr)
      throw std::invalid_argument("an XML document holds a single root element");
  }
  auto it = _children.insert(_children.begin() + static_cast<std::ptrdiff_t>(index),
                             std::make_unique<KORXMLNode>(std::move(child)));
  return **it;
}

void KORXMLNode::RemoveChild(std::size_t index) {
  if (index >= _children.size()) throw std::out_of_range("XML child index out of range");
  _children.erase(_children.begin() + static_cast<std::ptrdiff_t>(index));
}

// Looks at direct children only, and an empty name matches any element.
const KORXMLNode* KORXMLNode::FirstChildElement(std::string_view name) const {
  for (const auto& child : _children)
    if (child->IsElement() && (name.empty() || child->_name == name)) return child.get();
  return nullptr;
}

KORXMLNode* KORXMLNode::FirstChildElement(std::string_view name) {
  return const_cast<KORXMLNode*>(std::as_const(*this).FirstChildElement(name));
}

std::vector<const KORXMLNode*> KORXMLNode::ChildElements(std::string_view name) const {
  std::vector<const KORXMLNode*> found;
  for (const auto& child : _children)
    if (child->IsElement() && (name.empty() || child->_name == name)) found.push_back(child.get());
  return found;
}

// Joins the text below in document order, leaving out comments and processing instructions: a
// holding "x", b holding "y", a comment and "z" gives "xyz". Called on a comment itself, it gives
// an empty string.
std::string KORXMLNode::TextContent() const {
  if (_kind == KORXMLNodeKind::Text || _kind == KORXMLNodeKind::CData) return _value;
  std::string text;
  for (const auto& child : _children)
    if (child->HoldsChildren() || child->_kind == KORXMLNodeKind::Text || child->_kind == KORXMLNodeKind::CData)
      text += child->TextContent();
  return text;
}

// Order counts for attributes as for children, and text split over two nodes differs from the same
// text in one.
bool operator==(const KORXMLNode& a, const KORXMLNode& b) {
  if (a._kind != b._kind || a._name != b._name || a._value != b._value || a._attributes != b._attributes ||
      a._children.size() != b._children.size())
    return false;
  for (std::size_t i = 0; i < a._children.size(); ++i)
    if (!(*a._children[i] == *b._children[i])) return false;
  return true;
}
