// The component-model face of a document.
#include "KORDocumentObject.h"

// Gives component-model callers access to a document: the methods on an object fetch the document
// through GetDocument and forward to it, answering E_FAIL, or an empty list, when there is none.
// DocumentOf goes the other way, from a component object back to its document.
KORImplementClass(KORDocumentObject, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

HRESULT KORDocumentObject::SignalModification() {
  KORDocumentRef document = GetDocument();
  if (!document) return E_FAIL;
  document->SignalDBPropertyModification();
  return S_OK;
}

HRESULT KORDocumentObject::Redraw() {
  KORDocumentRef document = GetDocument();
  if (!document) return E_FAIL;
  document->Redraw();
  return S_OK;
}

HRESULT KORDocumentObject::AddProvider(const std::string& interfaceName, KORBaseUnknown* provider) {
  KORDocumentRef document = GetDocument();
  return document ? document->AddProvider(interfaceName, KORBaseUnknown_var(provider)) : E_FAIL;
}

HRESULT KORDocumentObject::RemoveProvider(const std::string& interfaceName, KORBaseUnknown* provider) {
  KORDocumentRef document = GetDocument();
  return document ? document->RemoveProvider(interfaceName, KORBaseUnknown_var(provider)) : E_FAIL;
}

KORListValKORBaseUnknown_var KORDocumentObject::GetProviders(const std::string& interfaceName) {
  KORListValKORBaseUnknown_var providers;
  if (KORDocumentRef document = GetDocument())
    for (const auto& provider : document->GetProviders(interfaceName)) providers.Append(provider);
  return providers;
}

HRESULT KORDocumentObject::GetDrawing(KORBaseUnknown_var& drawing) {
  // Cleared first, so that a caller whose variable held an earlier drawing gets null on failure.
  drawing = nullptr;
  KORDocumentRef document = GetDocument();
  if (!document || !document->GetDrawing()) return E_FAIL;
  drawing = document->GetDrawing()->GetObject();
  return S_OK;
}

KORDocumentRef KORDocumentObject::DocumentOf(KORBaseUnknown* object) {
  if (!object) return nullptr;
  // An adapter or extension is not itself a KORDocumentObject, so the class test is made on the
  // identity it belongs to. The test is also what makes the static_cast below valid.
  const KORBaseUnknown* identity = object->GetIdentity();
  if (!identity || !identity->IsAKindOf(ClassName())) return nullptr;
  return static_cast<const KORDocumentObject*>(identity)->GetDocument();
}
