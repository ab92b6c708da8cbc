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
  // libxml2's start makes the document that declarations of entities go into.
  xmlSAX2StartDocument(static_cast<SAXState*>(userData)->context);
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

// Entities declared inside the document expand; libxml2's own handlers keep them, and they expect the
// parser context where our callbacks get our state. External ones are never fetched (no network, no
// external loading asked), and an unknown one is a fault, not silence.
xmlEntityPtr OnGetEntity(void* userData, const xmlChar* name) {
  return xmlSAX2GetEntity(static_cast<SAXState*>(userData)->context, name);
}
void OnInternalSubset(void* userData, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
  xmlSAX2InternalSubset(static_cast<SAXState*>(userData)->context, name, externalId, systemId);
}
void OnEntityDecl(void* userData, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                  xmlChar* content) {
  xmlSAX2EntityDecl(static_cast<SAXState*>(userData)->context, name, type, publicId, systemId, content);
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
  sax.internalSubset = &OnInternalSubset;
  sax.entityDecl = &OnEntityDecl;

  SAXState state{handler, nullptr, nullptr};
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(
      xmlCreatePushParserCtxt(&sax, &state, nullptr, 0, sourceName.empty() ? nullptr : sourceName.c_str()),
      &xmlFreeParserCtxt);
  if (!context) return KORXMLStatus::Failure({sourceName, 0, 0, "out of memory creating the XML parser"});
  state.context = context.get();
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);

  const int result = xmlParseChunk(context.get(), text.data(), static_cast<int>(text.size()), 1);
  // A document type makes libxml2 build a document to hold it; nothing else frees that one.
  if (context->myDoc) {
    xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
  }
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
