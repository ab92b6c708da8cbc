// DOM parsing: our tree built straight from libxml2's event stream, so that no libxml2 type leaves this file
// and no tree of libxml2's is built only to be copied. External entities and the network are never loaded:
// input comes from users' files.
#include "KORXMLParser.h"

#include "KORXMLLibxml.h"

#include <utility>
#include <vector>

namespace {

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

class TreeBuilder : public KORXMLLibxml::Events {
 public:
  TreeBuilder(KORXMLDocument& document, const KORXMLParseOptions& options) : _document(document), _options(options) {
    _open.push_back(&_document);
  }

  void EndDocument(const xmlChar* version, const xmlChar* encoding) override {
    _document.SetVersion(version && *version ? std::string(KORXMLLibxml::View(version)) : std::string("1.0"));
    _document.SetEncoding(encoding && *encoding ? std::string(KORXMLLibxml::View(encoding)) : std::string("UTF-8"));
  }

  void StartElement(const xmlChar* localName, const xmlChar* prefix, int namespaceCount, const xmlChar** namespaces,
                    int attributeCount, const xmlChar** attributes) override {
    EndText();
    KORXMLNode& element = Parent().AppendElement(KORXMLLibxml::QualifiedName(prefix, localName));
    for (int i = 0; i < namespaceCount; ++i) {
      const xmlChar* nsPrefix = namespaces[2 * i];
      element.SetAttribute(nsPrefix ? KORXMLLibxml::QualifiedName(BAD_CAST "xmlns", nsPrefix) : std::string("xmlns"),
                           std::string(KORXMLLibxml::View(namespaces[2 * i + 1])));
    }
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar** entry = attributes + 5 * i;
      element.SetAttribute(KORXMLLibxml::QualifiedName(entry[1], entry[0]), AttributeValue(entry));
    }
    _open.push_back(&element);
  }

  void EndElement(const xmlChar*, const xmlChar*) override {
    EndText();
    _open.pop_back();
  }

  // libxml2 may split a run of text (at entities, at its buffer's end): one text node per run reads better.
  void Characters(std::string_view text) override {
    _text.append(text);
    _afterCData = false;
  }

  // Adjacent CDATA sections make one node, as libxml2's own tree has them.
  void CData(std::string_view text) override {
    if (_afterCData && _text.empty()) {
      KORXMLNode& last = Parent().Child(Parent().ChildCount() - 1);
      last.SetValue(last.Value() + std::string(text));
      return;
    }
    EndText();
    Parent().AppendChild(KORXMLNode::CData(std::string(text)));
    _afterCData = true;
  }

  void Comment(const xmlChar* text) override {
    if (!_options.keepComments) return;
    EndText();
    Parent().AppendChild(KORXMLNode::Comment(std::string(KORXMLLibxml::View(text))));
  }

  void ProcessingInstruction(const xmlChar* target, const xmlChar* data) override {
    if (!_options.keepComments) return;
    EndText();
    Parent().AppendChild(KORXMLNode::ProcessingInstruction(std::string(KORXMLLibxml::View(target)),
                                                           std::string(KORXMLLibxml::View(data))));
  }

 private:
  KORXMLNode& Parent() { return *_open.back(); }

  void EndText() {
    _afterCData = false;
    if (_text.empty()) return;
    if (_options.keepBlankText || !IsBlank(_text)) Parent().AppendText(std::move(_text));
    _text.clear();
  }

  KORXMLDocument& _document;
  const KORXMLParseOptions& _options;
  std::vector<KORXMLNode*> _open;  // the document, then every element not yet ended
  std::string _text;               // the run of text not yet given a node
  bool _afterCData = false;
};

KORXMLStatus Parse(std::string_view text, const std::string& sourceName, KORXMLDocument& out,
                   const KORXMLParseOptions& options) {
  KORXMLDocument result;
  TreeBuilder builder(result, options);
  if (KORXMLStatus status = KORXMLLibxml::Stream(text, sourceName, builder); !status) return status;
  if (!result.Root()) return KORXMLStatus::Failure({sourceName, 0, 0, "the document has no root element"});
  out = std::move(result);
  return KORXMLStatus::Ok();
}

}  // namespace

KORXMLStatus KORXMLParser::ParseFile(const std::string& path, KORXMLDocument& out, const KORXMLParseOptions& options) {
  std::string content;
  if (KORXMLStatus read = KORXMLLibxml::ReadWholeFile(path, content); !read) return read;
  return Parse(content, path, out, options);
}

KORXMLStatus KORXMLParser::ParseMemory(std::string_view text, KORXMLDocument& out, const std::string& sourceName,
                                       const KORXMLParseOptions& options) {
  return Parse(text, sourceName, out, options);
}
