// Document-property services: checks at the boundary, storage in the document.
#include "KOROmbDocPropertyServices.h"

// Checks arguments and passes calls on to the document, which holds the properties; a null
// document gives E_POINTER in all three calls.
HRESULT KOROmbDocPropertyServices::SetDocProperty(const KORDocumentRef& document, const std::string& name,
                                                  const std::string& value) {
  if (!document) return E_POINTER;
  if (name.empty()) return E_INVALIDARG;
  document->SetDocProperty(name, value);
  return S_OK;
}

HRESULT KOROmbDocPropertyServices::GetDocProperty(const KORDocumentRef& document, const std::string& name,
                                                  std::string& value) {
  // The name is not checked here, and the document's own result goes back to the caller, whereas
  // SetDocProperty refuses an empty name.
  return document ? document->GetDocProperty(name, value) : E_POINTER;
}

HRESULT KOROmbDocPropertyServices::RemoveDocProperty(const KORDocumentRef& document, const std::string& name) {
  return document ? document->RemoveDocProperty(name) : E_POINTER;
}
