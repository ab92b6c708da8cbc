// What the DOM and SAX parsers share of libxml2: its start-up, its errors in our form, and file reading.
#pragma once

#include "KORXMLError.h"

#include <libxml/parser.h>
#include <libxml/xmlmemory.h>

#include <cstddef>
#include <string>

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

}  // namespace KORXMLLibxml
