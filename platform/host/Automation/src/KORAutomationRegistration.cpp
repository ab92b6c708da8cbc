// The library's one registration routine, run by its one static object at load: the interfaces the host's
// automation declares and the base object's own adapter.
#include "KORBaseObject.h"
#include "KORDictionary.h"
#include "KORIVBExtension.h"
#include "KORVAutomationResolution.h"

KORImplementInterface(KORIVBExtension, "{3F0B8E21-7C4A-4D59-A1E6-2B9D5C7F0A13}", KORBaseUnknown, "KORAutomation")
KORImplementInterface(KORVAutomationResolution, "{9D4C1A72-E35B-4B08-8F6A-51C2D7E9B304}", KORBaseUnknown,
                      "KORAutomation")

namespace {

KORImplementBOA(KORVABase, KORBaseObject)

void RegisterAutomation() {
  KORDictionaryOwnerScope owner("KORAutomation", "KORAutomation");
  KORFillDictionary(KORVABase::ClassId(), KORMetaClass::ClassId(), KORVABase::MetaObject());
  KORFillDictionary(KORIVBExtension::ClassId(), KORMetaClass::ClassId(), KORIVBExtension::MetaObject());
  KORFillDictionary(KORVAutomationResolution::ClassId(), KORMetaClass::ClassId(), KORVAutomationResolution::MetaObject());
  KORFillDictionary(KORBaseObject::MetaObject(), KORVABase::MetaObject(), &CreateBOAKORVABaseKORBaseObject);
}

struct Registration {
  Registration() { RegisterAutomation(); }
  ~Registration() { KORRemoveDictionaryEntries("KORAutomation"); }
};
const Registration registration;

}  // namespace
