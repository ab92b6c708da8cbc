// The library's one registration routine, run by its one static object at load: the interfaces of the
// session and of documents and the adapters through which they answer them.
#include "KORDocInterfaces.h"
#include "KORDocumentObject.h"
#include "KORSession.h"

#include <KORDictionary.h>

KORImplementInterface(KORIDocLifeEvents, "{6E2A9C41-5B3D-4F7A-9E18-C04D7B2A6F35}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIDocModificationEvents, "{A1D47E93-2C6B-4E05-8B7F-3E9C15D8A260}", KORBaseUnknown,
                      "KORDocuments")
KORImplementInterface(KORIDBProperty, "{4F8B2D16-9A7E-4C31-B5D0-7E2A6C9F1B84}", KORBaseUnknown, "KORDocuments")
KORImplementInterface(KORIRedrawEvent, "{C73E5A08-1F94-4B6D-A2C7-95B0E3D41F6A}", KORBaseUnknown, "KORDocuments")

namespace {

KORImplementTIE(KORIDocLifeEvents, KORSession)
KORImplementTIE(KORIDocModificationEvents, KORDocumentObject)
KORImplementTIE(KORIDBProperty, KORDocumentObject)
KORImplementTIE(KORIRedrawEvent, KORDocumentObject)

void RegisterDocuments() {
  KORDictionaryOwnerScope owner("KORDocuments", "KORDocuments");
  KORFillDictionary(KORIDocLifeEvents::ClassId(), KORMetaClass::ClassId(), KORIDocLifeEvents::MetaObject());
  KORFillDictionary(KORIDocModificationEvents::ClassId(), KORMetaClass::ClassId(),
                    KORIDocModificationEvents::MetaObject());
  KORFillDictionary(KORIDBProperty::ClassId(), KORMetaClass::ClassId(), KORIDBProperty::MetaObject());
  KORFillDictionary(KORIRedrawEvent::ClassId(), KORMetaClass::ClassId(), KORIRedrawEvent::MetaObject());
  KORFillDictionary(KORSession::MetaObject(), KORIDocLifeEvents::MetaObject(), &CreateTIEKORIDocLifeEventsKORSession);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIDocModificationEvents::MetaObject(),
                    &CreateTIEKORIDocModificationEventsKORDocumentObject);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIDBProperty::MetaObject(),
                    &CreateTIEKORIDBPropertyKORDocumentObject);
  KORFillDictionary(KORDocumentObject::MetaObject(), KORIRedrawEvent::MetaObject(),
                    &CreateTIEKORIRedrawEventKORDocumentObject);
}

struct Registration {
  Registration() { RegisterDocuments(); }
  ~Registration() { KORRemoveDictionaryEntries("KORDocuments"); }
};
const Registration registration;

}  // namespace
