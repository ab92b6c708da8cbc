// Serialisation of a KORXMLDocument in a chosen encoding (UTF-8, ISO-8859-1, ...) to a text or a file.
#pragma once

#include "KORXMLDocument.h"
#include "KORXMLError.h"

#include <string>

struct KORXMLWriteOptions {
  // Any encoding libxml2 knows; characters the encoding lacks are written as character references.
  std::string encoding = "UTF-8";
  bool indent = true;
};

class KORXMLWriter {
 public:
  static KORXMLStatus WriteMemory(const KORXMLDocument& document, std::string& out, const KORXMLWriteOptions& options = {});
  // Writes a temporary file beside the target and renames it over the target, so that a failed write
  // leaves the file that was there intact.
  static KORXMLStatus WriteFile(const KORXMLDocument& document, const std::string& path,
                                const KORXMLWriteOptions& options = {});
  // The same replacement for any content already serialised.
  static KORXMLStatus ReplaceFileContent(const std::string& path, const std::string& content);
};
