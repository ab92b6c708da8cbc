// Serialisation of a KORXMLDocument in a chosen encoding (UTF-8, ISO-8859-1, ...) to a text or a file.
#pragma once

#include "KORXMLDocument.h"
#include "KORXMLError.h"

#include <string>
#include <vector>

struct KORXMLWriteOptions {
  // Any encoding libxml2 knows; characters the encoding lacks are written as character references.
  std::string encoding = "UTF-8";
  bool indent = true;
};

struct KORXMLFileContent {
  std::string path;
  std::string content;
};

class KORXMLWriter {
 public:
  static KORXMLStatus WriteMemory(const KORXMLDocument& document, std::string& out, const KORXMLWriteOptions& options = {});
  // Writes a temporary file beside the target, flushes it and renames it over the target, so that a failed
  // write leaves the file that was there intact; the folder is flushed too, so the new file lasts.
  static KORXMLStatus WriteFile(const KORXMLDocument& document, const std::string& path,
                                const KORXMLWriteOptions& options = {});
  // The same replacement for any content already serialised.
  static KORXMLStatus ReplaceFileContent(const std::string& path, const std::string& content);
  // Replaces all the files as one durable batch: all written and flushed before the first rename, each
  // folder flushed once after the last. A refused target (a folder, a read-only file) or a failure before
  // the renames leaves every file as it was; each file is always either its old or its new content.
  static KORXMLStatus ReplaceFiles(std::vector<KORXMLFileContent> files);
};
