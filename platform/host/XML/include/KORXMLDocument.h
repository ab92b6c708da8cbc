// An XML document: the document node with its top-level children (one root element, comments, processing
// instructions), the version and encoding it was read with, and the name a builder gave it.
#pragma once

#include "KORXMLNode.h"

#include <string>

class KORXMLDocument : public KORXMLNode {
 public:
  KORXMLDocument();
  // A document with a root element of that name, as a DOM builder creates it.
  explicit KORXMLDocument(std::string rootName, std::string documentName = {});

  // The root element; null for a document not yet given one.
  const KORXMLNode* Root() const { return FirstChildElement(); }
  KORXMLNode* Root() { return FirstChildElement(); }
  // Puts the element in place of the current root (or after the other top-level nodes).
  KORXMLNode& SetRoot(KORXMLNode root);

  const std::string& DocumentName() const { return _documentName; }
  void SetDocumentName(std::string name) { _documentName = std::move(name); }
  const std::string& Version() const { return _version; }
  void SetVersion(std::string version) { _version = std::move(version); }
  // Encoding named in the declaration of the file read ("UTF-8" when none was named).
  const std::string& Encoding() const { return _encoding; }
  void SetEncoding(std::string encoding) { _encoding = std::move(encoding); }

 private:
  std::string _documentName;
  std::string _version = "1.0";
  std::string _encoding = "UTF-8";
};
