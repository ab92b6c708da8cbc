// The DOM parser: a file or a text in memory into a KORXMLDocument, well-formedness checked, never validated.
#pragma once

#include "KORXMLDocument.h"
#include "KORXMLError.h"

#include <string>
#include <string_view>

struct KORXMLParseOptions {
  // Text nodes made only of blanks between elements are dropped unless asked for.
  bool keepBlankText = false;
  // Comments and processing instructions are kept in the tree unless asked not to.
  bool keepComments = true;
};

class KORXMLParser {
 public:
  // On failure `out` is left as it was: a malformed or truncated input never yields a partial tree.
  static KORXMLStatus ParseFile(const std::string& path, KORXMLDocument& out, const KORXMLParseOptions& options = {});
  static KORXMLStatus ParseMemory(std::string_view text, KORXMLDocument& out, const std::string& sourceName = {},
                                  const KORXMLParseOptions& options = {});
};
