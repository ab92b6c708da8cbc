// The component-model face of a document.
#include "KORDocumentObject.h"

KORImplementClass(KORDocumentObject, KORImplementation, KORBaseUnknown, "KORNull", "KORDocuments")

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

HRESULT KORDocumentObject::GetDrawing(KORBaseUnknown_var& drawing) {
  drawing = nullptr;
  KORDocumentRef document = GetDocument();
  if (!document || !document->GetDrawing()) return E_FAIL;
  drawing = document->GetDrawing()->GetObject();
  return S_OK;
}

KORDocumentRef KORDocumentObject::DocumentOf(KORBaseUnknown* object) {
  if (!object) return nullptr;
  const KORBaseUnknown* identity = object->GetIdentity();
  if (!identity || !identity->IsAKindOf(ClassName())) return nullptr;
  return static_cast<const KORDocumentObject*>(identity)->GetDocument();
}
