// The file format of host documents: one XML file per document with its type, UUID, properties, parameters,
// product structure or drafting content and the paths of the documents it points to.
#pragma once

#include "KORDocument.h"

#include <KORXMLError.h>

#include <string>
#include <vector>

class KORDocumentFile {
 public:
  // Writes the document as `type` (its own type when empty) to `path`, replacing any file atomically.
  // Paths of pointed documents are written relative to `path`.
  // `stamps` are property-set values written over the document's own (what the host records at a save).
  static KORXMLStatus Write(const KORDocument& document, const std::string& path, const std::string& type = {},
                            const std::string& uuid = {}, const KORDocument::PropertySetMap& stamps = {});
  // What Write puts in the file, for writers that replace many files together.
  static KORXMLStatus Serialize(const KORDocument& document, const std::string& path, std::string& out,
                                const std::string& type = {}, const std::string& uuid = {},
                                const KORDocument::PropertySetMap& stamps = {});
  // Reads a document outside any session: links stay unresolved, with absolute paths.
  static KORXMLStatus Read(const std::string& path, KORDocumentRef& out);
  // The same for a path in normal form (KORDocPath::Normalize), such as the links of a document read.
  static KORXMLStatus ReadNormal(const std::string& normal, KORDocumentRef& out);
  // A view's document as written in the file of `path`.
  static void SetViewedPath(KORDrawingView& view, const std::string& written, const std::string& path);

 private:
  static KORXMLStatus ReadFile(const std::string& path, const std::string& normal, KORDocumentRef& out);
};
