// What the DOM and SAX parsers share of libxml2: its start-up, its errors in our form, file reading, and one
// event stream over a document that both build on.
#pragma once

#include "KORXMLError.h"

#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace KORXMLLibxml {

void Initialise();
// libxml2's xmlFree is a variable holding a function; this wraps it for unique_ptr.
struct Free {
  void operator()(void* memory) const { xmlFree(memory); }
};
// The error libxml2 recorded on the context, with the source name when libxml2 knows none.
KORXMLError ErrorOf(xmlParserCtxtPtr context, const std::string& sourceName);
// Reads a whole file; a missing or unreadable file is a failure that says which and why.
KORXMLStatus ReadWholeFile(const std::string& path, std::string& content);
// libxml2 takes int sizes: larger inputs are refused rather than cut.
KORXMLStatus CheckSize(std::size_t size, const std::string& sourceName);

inline std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}
inline std::string_view View(const xmlChar* text, int length) {
  return std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}
// "prefix:name", or the name alone without a prefix.
std::string QualifiedName(const xmlChar* prefix, const xmlChar* name);

// What libxml2 reports of a document, in its own terms. Text may come in several pieces for one run.
class Events {
 public:
  virtual ~Events() = default;
  virtual void StartDocument() {}
  // Only for a well-formed document; version and encoding as declared (null when not).
  virtual void EndDocument(const xmlChar* version, const xmlChar* encoding) = 0;
  // `namespaces`: prefix and URI per declaration; `attributes`: five entries each (local name, prefix, URI,
  // value start, value end), the value to be read with AttributeValue.
  virtual void StartElement(const xmlChar* localName, const xmlChar* prefix, int namespaceCount,
                            const xmlChar** namespaces, int attributeCount, const xmlChar** attributes) = 0;
  virtual void EndElement(const xmlChar* localName, const xmlChar* prefix) = 0;
  virtual void Characters(std::string_view text) = 0;
  virtual void CData(std::string_view text) { Characters(text); }
  // Comments and processing instructions of the document, not of its document type.
  virtual void Comment(const xmlChar*) {}
  virtual void ProcessingInstruction(const xmlChar*, const xmlChar*) {}

  // The value of one attribute of StartElement as the document means it: the references to entities the
  // parser leaves in values resolved.
  std::string AttributeValue(const xmlChar** attribute) const;

 private:
  friend KORXMLStatus Stream(std::string_view, const std::string&, Events&);
  xmlParserCtxtPtr _context = nullptr;
};

// Parses the text into `events`: well-formedness checked, never validated, neither the network nor an
// external entity ever read, entities declared inside the document expanded. An exception thrown by an
// event stops the parse and is passed on to the caller.
KORXMLStatus Stream(std::string_view text, const std::string& sourceName, Events& events);

}  // namespace KORXMLLibxml
