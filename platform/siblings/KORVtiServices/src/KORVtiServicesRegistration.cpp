// The services library's one registration: the item views of documents and of files.
#include "KOREDBItemIntAdapter.h"

#include <KORDictionary.h>

KORImplementBOA(KORIDBItemInt, KOREDBItemIntAdapter)
KORImplementBOA(KORIDBItemInt, KOREDBItemIntDocument)

namespace {

void RegisterServices() {
  KORDictionaryOwnerScope owner("KORVtiServices", "KORVtiServices");
  KORFillDictionary(KOREDBItemIntDocument::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntDocument);
  KORFillDictionary(KOREDBItemIntAdapter::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntAdapter);
}

struct KORVtiServicesRegistrar {
  KORVtiServicesRegistrar() { RegisterServices(); }
  ~KORVtiServicesRegistrar() { KORRemoveDictionaryEntries("KORVtiServices"); }
};
const KORVtiServicesRegistrar registrar;

}  // namespace
