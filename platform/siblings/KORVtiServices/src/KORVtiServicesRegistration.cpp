// The services library's one registration: the item views of documents, sheets, components and files.
#include "KOREDBItemIntAdapter.h"

#include <KORDictionary.h>

KORImplementBOA(KORIDBItemInt, KOREDBItemIntAdapter)
KORImplementBOA(KORIDBItemInt, KOREDBItemIntDocument)
KORImplementBOA(KORIDBItemInt, KOREDBItemIntSheet)
KORImplementBOA(KORIDBItemInt, KOREDBItemIntComponent)

namespace {

void RegisterServices() {
  KORDictionaryOwnerScope owner("KORVtiServices", "KORVtiServices");
  KORFillDictionary(KOREDBItemIntDocument::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntDocument);
  KORFillDictionary(KOREDBItemIntSheet::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntSheet);
  KORFillDictionary(KOREDBItemIntComponent::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntComponent);
  KORFillDictionary(KOREDBItemIntAdapter::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntAdapter);
}

struct KORVtiServicesRegistrar {
  KORVtiServicesRegistrar() { RegisterServices(); }
  ~KORVtiServicesRegistrar() { KORRemoveDictionaryEntries("KORVtiServices"); }
};
const KORVtiServicesRegistrar registrar;

}  // namespace
