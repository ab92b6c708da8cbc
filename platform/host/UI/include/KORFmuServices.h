// File menu services: the document extensions the File menu offers, their filters, the File menu's
// current folder, the document type of a path and the window names of editors.
#pragma once

#include "KORFrame.h"

#include <string>
#include <vector>

class KORFmuServices {
 public:
  // Extensions (without the dot) of the host's document types, in the host's order; with
  // `persistentOnly` 1, only the types the host reads and writes as documents.
  static void ListAvailableExtensions(std::vector<std::string>& extensions, int persistentOnly);
  // One filter text and one pattern per extension ("KORPart files (*.KORPart)", "*.KORPart"); with
  // `withAllFilter` 1 the first filter covers every extension at once.
  static void ComputeDefaultFilters(const std::vector<std::string>& extensions, std::vector<std::string>& texts,
                                    std::vector<std::string>& patterns, int withAllFilter);
  static void SetFmuCurrentDirectory(const std::string& folder);
  static const std::string& GetFmuCurrentDirectory();
  // The host document type of the path's extension ("KORPart"), empty when the host has none.
  static std::string GetFileExtension(const std::string& path);
  // The path's extension as written, without the dot; empty when it has none.
  static std::string GetFileExtensionName(const std::string& path);
  // Gives the editor's windows the title of its document (the frame's own rule).
  static HRESULT UpdateWindowName(const KORDocumentRef& document, const KORFrmEditorRef& editor);
};
