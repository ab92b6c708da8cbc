// The component-model face of a document.
#include "KORDocumentObject.h"

KORImplementClass(KORDocumentObject, KORImplementation, KORBaseUnknown, "KORNull", "KORDocuments")

KORDocumentRef KORDocumentObject::DocumentOf(KORBaseUnknown* object) {
  if (!object) return nullptr;
  const KORBaseUnknown* identity = object->GetIdentity();
  if (!identity || !identity->IsAKindOf(ClassName())) return nullptr;
  return static_cast<const KORDocumentObject*>(identity)->GetDocument();
}
