// A node of the host's XML DOM: element (attributes in insertion order, children in order), text, CDATA,
// comment or processing instruction. Children are owned by their parent and keep their addresses.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class KORXMLNodeKind { Document, Element, Text, CData, Comment, ProcessingInstruction };

struct KORXMLAttribute {
  std::string name;
  std::string value;

  friend bool operator==(const KORXMLAttribute&, const KORXMLAttribute&) = default;
};

class KORXMLNode {
 public:
  static KORXMLNode Element(std::string name);
  static KORXMLNode Text(std::string value);
  static KORXMLNode CData(std::string value);
  static KORXMLNode Comment(std::string value);
  static KORXMLNode ProcessingInstruction(std::string target, std::string data);

  KORXMLNode(const KORXMLNode& other);
  KORXMLNode& operator=(const KORXMLNode& other);
  KORXMLNode(KORXMLNode&&) noexcept = default;
  KORXMLNode& operator=(KORXMLNode&&) noexcept = default;
  ~KORXMLNode();

  KORXMLNodeKind Kind() const { return _kind; }
  bool IsElement() const { return _kind == KORXMLNodeKind::Element; }
  // Element name, processing-instruction target; "#text", "#cdata-section", "#comment" otherwise.
  const std::string& Name() const { return _name; }
  // Text of a text, CDATA, comment or processing-instruction node; empty for an element.
  const std::string& Value() const { return _value; }
  void SetValue(std::string value);

  // Attributes (elements only). Setting an existing name keeps its place; a new name goes last.
  const std::vector<KORXMLAttribute>& Attributes() const { return _attributes; }
  void SetAttribute(std::string_view name, std::string value);
  const std::string* FindAttribute(std::string_view name) const;
  std::string GetAttribute(std::string_view name, std::string_view fallback = {}) const;
  bool HasAttribute(std::string_view name) const { return FindAttribute(name) != nullptr; }
  bool RemoveAttribute(std::string_view name);

  // Children (elements and the document only). The returned reference stays valid while the child is held.
  std::size_t ChildCount() const { return _children.size(); }
  const KORXMLNode& Child(std::size_t index) const { return *_children.at(index); }
  KORXMLNode& Child(std::size_t index) { return *_children.at(index); }
  KORXMLNode& AppendChild(KORXMLNode child);
  KORXMLNode& InsertChild(std::size_t index, KORXMLNode child);
  void RemoveChild(std::size_t index);
  void ClearChildren() { _children.clear(); }

  // Shortcuts for the common walk: element children by name ("" for any) and the text below a node.
  KORXMLNode& AppendElement(std::string name) { return AppendChild(Element(std::move(name))); }
  KORXMLNode& AppendText(std::string value) { return AppendChild(Text(std::move(value))); }
  const KORXMLNode* FirstChildElement(std::string_view name = {}) const;
  KORXMLNode* FirstChildElement(std::string_view name = {});
  std::vector<const KORXMLNode*> ChildElements(std::string_view name = {}) const;
  std::string TextContent() const;

  friend bool operator==(const KORXMLNode& a, const KORXMLNode& b);

 protected:
  KORXMLNode(KORXMLNodeKind kind, std::string name, std::string value);

 private:
  bool HoldsChildren() const;

  KORXMLNodeKind _kind;
  std::string _name;
  std::string _value;
  std::vector<KORXMLAttribute> _attributes;
  std::vector<std::unique_ptr<KORXMLNode>> _children;
};
