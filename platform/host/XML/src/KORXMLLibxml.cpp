// libxml2 glue shared by the parsers: one initialisation, errors turned into KORXMLError, whole-file reads,
// and the SAX2 stream both parsers build on.
#include "KORXMLLibxml.h"

#include <libxml/parserInternals.h>

#include "KORFile.h"

#include <climits>
#include <cstring>
#include <exception>
#include <memory>

namespace KORXMLLibxml {

void Initialise() {
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
}

KORXMLError ErrorOf(xmlParserCtxtPtr context, const std::string& sourceName) {
  KORXMLError error;
  error.file = sourceName;
  const xmlError* last = context ? xmlCtxtGetLastError(context) : nullptr;
  if (last && last->code != XML_ERR_OK) {
    if (last->file && *last->file) error.file = last->file;
    error.line = last->line;
    error.column = last->int2;
    error.message = last->message ? last->message : "malformed XML";
    while (!error.message.empty() && (error.message.back() == '\n' || error.message.back() == ' '))
      error.message.pop_back();
  } else {
    error.message = "malformed XML";
  }
  return error;
}

KORXMLStatus ReadWholeFile(const std::string& path, std::string& content) {
  // Only a regular file the parser can take is read, its size checked first: a pipe or a device never is.
  std::string error;
  if (KORReadRegularFile(path, static_cast<std::size_t>(INT_MAX), content, error) != 0)
    return KORXMLStatus::Failure({path, 0, 0, error});
  return KORXMLStatus::Ok();
}

KORXMLStatus CheckSize(std::size_t size, const std::string& sourceName) {
  if (size > static_cast<std::size_t>(INT_MAX))
    return KORXMLStatus::Failure({sourceName, 0, 0, "the input is too large to parse"});
  return KORXMLStatus::Ok();
}

std::string QualifiedName(const xmlChar* prefix, const xmlChar* name) {
  if (!prefix) return std::string(View(name));
  std::string qualified(View(prefix));
  qualified += ':';
  qualified += View(name);
  return qualified;
}

std::string Events::AttributeValue(const xmlChar** attribute) const {
  const xmlChar* start = attribute[3];
  const int length = static_cast<int>(attribute[4] - start);
  // Left as references in a value: "&#38;" for a written "&" and "&name;" for an entity of the document.
  if (!std::memchr(start, '&', static_cast<std::size_t>(length))) return std::string(View(start, length));
  std::unique_ptr<xmlChar, Free> decoded(xmlStringLenDecodeEntities(_context, start, length, XML_SUBSTITUTE_REF, 0, 0, 0));
  return std::string(View(decoded.get()));
}

namespace {

struct StreamState {
  Events& events;
  xmlParserCtxtPtr context = nullptr;
  std::exception_ptr failure;
};

template <typename Call>
void Guarded(void* userData, Call call) {
  auto* state = static_cast<StreamState*>(userData);
  if (state->failure) return;
  try {
    call(state->events);
  } catch (...) {
    state->failure = std::current_exception();
    xmlStopParser(state->context);
  }
}

void OnStartDocument(void* userData) {
  // libxml2's start makes the document that declarations of entities go into.
  xmlSAX2StartDocument(static_cast<StreamState*>(userData)->context);
  Guarded(userData, [](Events& e) { e.StartDocument(); });
}
// libxml2 ends the document even after a fault; the events see the end only of a well-formed one.
void OnEndDocument(void* userData) {
  xmlParserCtxtPtr context = static_cast<StreamState*>(userData)->context;
  xmlSAX2EndDocument(context);  // settles the encoding libxml2 read the document with
  if (!context->wellFormed) return;
  const xmlDoc* doc = context->myDoc;
  Guarded(userData, [&](Events& e) { e.EndDocument(doc ? doc->version : nullptr, doc ? doc->encoding : nullptr); });
}

void OnStartElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                    const xmlChar** attributes) {
  Guarded(userData, [&](Events& e) {
    e.StartElement(localName, prefix, namespaceCount, namespaces, attributeCount, attributes);
  });
}
void OnEndElement(void* userData, const xmlChar* localName, const xmlChar* prefix, const xmlChar*) {
  Guarded(userData, [&](Events& e) { e.EndElement(localName, prefix); });
}
void OnCharacters(void* userData, const xmlChar* text, int length) {
  Guarded(userData, [&](Events& e) { e.Characters(View(text, length)); });
}
void OnCData(void* userData, const xmlChar* text, int length) {
  Guarded(userData, [&](Events& e) { e.CData(View(text, length)); });
}
void OnComment(void* userData, const xmlChar* text) {
  if (static_cast<StreamState*>(userData)->context->inSubset) return;  // of the document type
  Guarded(userData, [&](Events& e) { e.Comment(text); });
}
void OnProcessingInstruction(void* userData, const xmlChar* target, const xmlChar* data) {
  if (static_cast<StreamState*>(userData)->context->inSubset) return;
  Guarded(userData, [&](Events& e) { e.ProcessingInstruction(target, data); });
}

// Entities declared inside the document expand; libxml2's own handlers keep them, and they expect the
// parser context where our callbacks get our state. External ones are never fetched (no network, no
// external loading asked), and an unknown one is a fault, not silence.
xmlEntityPtr OnGetEntity(void* userData, const xmlChar* name) {
  return xmlSAX2GetEntity(static_cast<StreamState*>(userData)->context, name);
}
void OnInternalSubset(void* userData, const xmlChar* name, const xmlChar* externalId, const xmlChar* systemId) {
  xmlSAX2InternalSubset(static_cast<StreamState*>(userData)->context, name, externalId, systemId);
}
void OnEntityDecl(void* userData, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                  xmlChar* content) {
  xmlSAX2EntityDecl(static_cast<StreamState*>(userData)->context, name, type, publicId, systemId, content);
}

}  // namespace

KORXMLStatus Stream(std::string_view text, const std::string& sourceName, Events& events) {
  Initialise();
  if (KORXMLStatus size = CheckSize(text.size(), sourceName); !size) return size;

  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startDocument = &OnStartDocument;
  sax.endDocument = &OnEndDocument;
  sax.startElementNs = &OnStartElement;
  sax.endElementNs = &OnEndElement;
  sax.characters = &OnCharacters;
  // Blanks between elements are text like any other; the reader decides what to keep.
  sax.ignorableWhitespace = &OnCharacters;
  sax.cdataBlock = &OnCData;
  sax.comment = &OnComment;
  sax.processingInstruction = &OnProcessingInstruction;
  sax.getEntity = &OnGetEntity;
  sax.internalSubset = &OnInternalSubset;
  sax.entityDecl = &OnEntityDecl;

  if (text.empty()) return KORXMLStatus::Failure({sourceName, 1, 1, "the document is empty"});
  // A pull parse over the whole text: its faults are placed where the text ends, not where a chunk did.
  std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
      xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size())), &xmlFreeParserCtxt);
  if (!context) return KORXMLStatus::Failure({sourceName, 0, 0, "out of memory creating the XML parser"});
  xmlCtxtUseOptions(context.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  // Our handlers for this parse; libxml2's own set goes back before the context is freed.
  xmlSAXHandlerPtr ownHandlers = context->sax;
  context->sax = &sax;
  StreamState state{events, context.get(), nullptr};
  context->userData = &state;
  events._context = context.get();
  const int result = xmlParseDocument(context.get());
  events._context = nullptr;
  context->sax = ownHandlers;
  context->userData = context.get();
  // The document libxml2 made to hold declarations; nothing else frees it.
  if (context->myDoc) {
    xmlFreeDoc(context->myDoc);
    context->myDoc = nullptr;
  }
  if (state.failure) std::rethrow_exception(state.failure);
  if (result != 0 || !context->wellFormed) return KORXMLStatus::Failure(ErrorOf(context.get(), sourceName));
  return KORXMLStatus::Ok();
}

}  // namespace KORXMLLibxml
