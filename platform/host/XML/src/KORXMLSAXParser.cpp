// SAX parsing through libxml2's push parser; handler exceptions are held across the C callbacks and rethrown.
#include "KORXMLSAXParser.h"

#include "KORXMLLibxml.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <exception>
#include <memory>

namespace {

struct SAXState {
  KORXMLSAXHandler& handler;
  xmlParserCtxtPtr context = nullptr;
  std::exception_ptr failure;
};

std::string Text(const xmlChar* text) { return text ? std::string(reinterpret_cast<const char*>(text)) : std::string(); }

std::string QualifiedName(const xmlChar* prefix, const xmlChar* name) {
  return prefix ? Text(prefix) + ":" + Text(name) : Text(name);
}

template <typename Call>
void Guarded(void* userData, Call call) {
  auto* state = static_cast<SAXState*>(userData);
  if (state->failure) return;
  try {
    call(state->handler);
  } catch (...) {
    state->failure = std::current_exception();
    xmlStopParser(state->context);
  }
}

void OnStartDocument(void* userData) {
  Guarded(userData, [](KORXMLSAXHandler& h) { h.StartDocument(); });
}
// libxml2 ends the document even after a fault; handlers see the end only of a well-formed one.
void OnEndDocument(void* userData) {
  if (!static_cast<SAXState*>(userData)->context->wellFormed) return;
  Guarded(userData, [](KORXMLSAXHandler& h) { h.EndDocument(); });
}

void OnStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                    const xmlChar** attributes) {
  Guarded(userData, [&](KORXMLSAXHandler& h) {
    std::vector<KORXMLAttribute> list;
    for (int i = 0; i < namespaceCount; ++i) {
      const xmlChar* nsPrefix = namespaces[2 * i];
      list.push_back({nsPrefix ? "xmlns:" + Text(nsPrefix) : std::string("xmlns"), Text(namespaces[2 * i + 1])});
    }
    // Five entries per attribute: local name, prefix, URI, value start, value end.
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar** entry = attributes + 5 * i;
      list.push_back({QualifiedName(entry[1], entry[0]),
                      std::string(reinterpret_cast<const char*>(entry[3]), static_cast<std::size_t>(entry[4] - entry[3]))});
    }
    h.StartElement(QualifiedName(prefix, localName), list);
  });
}

void OnEndElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
  Guarded(userData, [&](KORXMLSAXHandler& h) { h.EndElement(QualifiedName(prefix, localName)); });
}

void OnCharacters(void* userData, const xmlChar* text, int length) {
  Guarded(userData, [&](KORXMLSAXHandler& h) {
    h.Characters(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
  });
}

// Declared entities are not expanded from outside the document; an unknown one is a fault, not silence.
xmlEntityPtr OnGetEntity(void* userData, const xmlChar* name) {
  auto* state = static_cast<SAXState*>(userData);
  return xmlSAX2GetEntity(state->context, name);
}

KORXMLStatus Run(std::string_view text, KORXMLSAXHandler& handler, const std::string& sourceName) {
  KORXMLLibxml::Initialise();
  if (KORXMLStatus size = KORXMLLibxml::CheckSize(text.size(), sourceName); !size) return size;

  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = &OnStartDocument;
  sax.endDocument = &OnEndDocument;
  sax.startElementNs = &OnStartElement;
  sax.endElementNs = &OnEndElement;
  sax.characters = &OnCharacters;
  sax.cdataBlock = &OnCharacters;
  sax.getEntity = &OnGetEntity;
  sax.internalSubset = &xmlSAX2InternalSubset;
  sax.entityDecl = &xmlSAX2EntityDecl;

  SAXState state{handler, nullptr, nullptr};
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
      xmlCreatePushParserCtxt(&sax, &state, nullptr, 0, sourceName.empty() ? nullptr : sourceName.c_str()),
      &xmlFreeParserCtxt);
  if (!context) return KORXMLStatus::Failure({sourceName, 0, 0, "out of memory creating the XML parser"});
  state.context = context.get();
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);

  const int result = xmlParseChunk(context.get(), text.data(), static_cast<int>(text.size()), 1);
  if (state.failure) std::rethrow_exception(state.failure);
  if (result != 0 || !context->wellFormed) return KORXMLStatus::Failure(KORXMLLibxml::ErrorOf(context.get(), sourceName));
  return KORXMLStatus::Ok();
}

}  // namespace

KORXMLStatus KORXMLSAXParser::ParseFile(const std::string& path, KORXMLSAXHandler& handler) {
  std::string content;
  if (KORXMLStatus read = KORXMLLibxml::ReadWholeFile(path, content); !read) return read;
  return Run(content, handler, path);
}

KORXMLStatus KORXMLSAXParser::ParseMemory(std::string_view text, KORXMLSAXHandler& handler,
                                          const std::string& sourceName) {
  return Run(text, handler, sourceName);
}
