// The SAX parser: a file or a text read as a stream of start-element, end-element and character callbacks.
#pragma once

#include "KORXMLError.h"
#include "KORXMLNode.h"

#include <string>
#include <string_view>
#include <vector>

class KORXMLSAXHandler {
 public:
  virtual ~KORXMLSAXHandler() = default;
  virtual void StartDocument() {}
  virtual void EndDocument() {}
  // Names are qualified ("prefix:name"); attributes come in document order.
  virtual void StartElement(const std::string& name, const std::vector<KORXMLAttribute>& attributes) = 0;
  virtual void EndElement(const std::string& name) = 0;
  // Text may arrive in several pieces for one run of characters.
  virtual void Characters(std::string_view text) = 0;
};

class KORXMLSAXParser {
 public:
  // A malformed input ends the stream at the fault and answers its place; an exception thrown by the handler
  // stops the parse and is passed on to the caller.
  static KORXMLStatus ParseFile(const std::string& path, KORXMLSAXHandler& handler);
  static KORXMLStatus ParseMemory(std::string_view text, KORXMLSAXHandler& handler, const std::string& sourceName = {});
};
