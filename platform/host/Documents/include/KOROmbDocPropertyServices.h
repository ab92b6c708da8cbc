// Document properties by name, as the host's document-property services give them to other layers.
#pragma once

#include "KORDocument.h"

#include <WinHResult.h>

#include <string>

class KOROmbDocPropertyServices {
 public:
  // E_POINTER for no document; E_INVALIDARG for an empty name.
  static HRESULT SetDocProperty(const KORDocumentRef& document, const std::string& name, const std::string& value);
  // E_FAIL when the document has no such property.
  static HRESULT GetDocProperty(const KORDocumentRef& document, const std::string& name, std::string& value);
  static HRESULT RemoveDocProperty(const KORDocumentRef& document, const std::string& name);
};
