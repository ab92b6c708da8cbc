// SAX parsing: libxml2's event stream handed on in our terms.
#include "KORXMLSAXParser.h"

#include "KORXMLLibxml.h"

namespace {

// Turns parser events into calls on the caller's handler while the parse is still running,
// building no tree. Both entry points put a Relay on the stack and give it to Stream, so the
// handler may have seen many events before a failure status comes back; only EndDocument tells it
// the document was well-formed. Comments and processing instructions are not passed on.
class Relay : public KORXMLLibxml::Events {
 public:
  explicit Relay(KORXMLSAXHandler& handler) : _handler(handler) {}

  void StartDocument() override { _handler.StartDocument(); }
  void EndDocument(const xmlChar*, const xmlChar*) override { _handler.EndDocument(); }
  void StartElement(const xmlChar* localName, const xmlChar* prefix, int namespaceCount, const xmlChar** namespaces,
                    int attributeCount, const xmlChar** attributes) override {
    std::vector<KORXMLAttribute> list;
    list.reserve(static_cast<std::size_t>(namespaceCount + attributeCount));
    // Declarations come before ordinary attributes in the list: prefix x with URI u becomes
    // "xmlns:x" = "u", and a null prefix becomes plain "xmlns".
    for (int i = 0; i < namespaceCount; ++i) {
      const xmlChar* nsPrefix = namespaces[2 * i];
      list.push_back({nsPrefix ? KORXMLLibxml::QualifiedName(BAD_CAST "xmlns", nsPrefix) : std::string("xmlns"),
                      std::string(KORXMLLibxml::View(namespaces[2 * i + 1]))});
    }
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar** entry = attributes + 5 * i;
      list.push_back({KORXMLLibxml::QualifiedName(entry[1], entry[0]), AttributeValue(entry)});
    }
    _handler.StartElement(KORXMLLibxml::QualifiedName(prefix, localName), list);
  }
  void EndElement(const xmlChar* localName, const xmlChar* prefix) override {
    _handler.EndElement(KORXMLLibxml::QualifiedName(prefix, localName));
  }
  // CDATA arrives here too, through the base class, and one run may take several calls.
  void Characters(std::string_view text) override { _handler.Characters(text); }

 private:
  KORXMLSAXHandler& _handler;
};

}  // namespace

KORXMLStatus KORXMLSAXParser::ParseFile(const std::string& path, KORXMLSAXHandler& handler) {
  std::string content;
  // A file that cannot be read returns here, before the handler gets any event.
  if (KORXMLStatus read = KORXMLLibxml::ReadWholeFile(path, content); !read) return read;
  Relay relay(handler);
  return KORXMLLibxml::Stream(content, path, relay);
}

KORXMLStatus KORXMLSAXParser::ParseMemory(std::string_view text, KORXMLSAXHandler& handler,
                                          const std::string& sourceName) {
  Relay relay(handler);
  return KORXMLLibxml::Stream(text, sourceName, relay);
}
