// The services library's one registration: the item views of documents, sheets, components, files and
// described documents.
#include "KOREDBItemIntAdapter.h"

#include <KORDictionary.h>
#include <KORIFileDescriptor.h>

// Ties the item classes to the interfaces they answer and enters the pairs in the host's
// dictionary. The macros here supply the creation functions whose addresses RegisterServices
// passes on. A static object runs the registration when the library is loaded and takes the
// entries out when it is unloaded.
KORImplementBOA(KORIDBItemInt, KOREDBItemIntAdapter)
KORImplementBOA(KORIDBItemInt, KOREDBItemIntDocument)
KORImplementBOA(KORIDBItemInt, KOREDBItemIntSheet)
KORImplementBOA(KORIDBItemInt, KOREDBItemIntComponent)
KORImplementBOA(KORIDBItemInt, KOREDBItemInt_DocDescriptor)
KORImplementTIE(KORIFileDescriptor, KOREDBItemInt_FileDescriptor)

namespace {

void RegisterServices() {
  // Entries made while this scope lives belong to the named owner, so it has to come before the
  // first KORFillDictionary.
  KORDictionaryOwnerScope owner("KORVtiServices", "KORVtiServices");
  KORFillDictionary(KOREDBItemIntDocument::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntDocument);
  KORFillDictionary(KOREDBItemIntSheet::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntSheet);
  KORFillDictionary(KOREDBItemIntComponent::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntComponent);
  KORFillDictionary(KOREDBItemInt_DocDescriptor::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemInt_DocDescriptor);
  KORFillDictionary(KOREDBItemIntAdapter::MetaObject(), KORIDBItemInt::MetaObject(),
                    &CreateBOAKORIDBItemIntKOREDBItemIntAdapter);
  // The file descriptor class is entered here for KORIFileDescriptor and through a TIE, unlike the
  // KORIDBItemInt entries above.
  KORFillDictionary(KOREDBItemInt_FileDescriptor::MetaObject(), KORIFileDescriptor::MetaObject(),
                    &CreateTIEKORIFileDescriptorKOREDBItemInt_FileDescriptor);
}

struct KORVtiServicesRegistrar {
  KORVtiServicesRegistrar() { RegisterServices(); }
  // The name must equal the owner given in RegisterServices. Entries left behind would hold
  // addresses of creation functions in an unloaded library.
  ~KORVtiServicesRegistrar() { KORRemoveDictionaryEntries("KORVtiServices"); }
};
// Nothing refers to this object; its construction and destruction are its whole use.
const KORVtiServicesRegistrar registrar;

}  // namespace
