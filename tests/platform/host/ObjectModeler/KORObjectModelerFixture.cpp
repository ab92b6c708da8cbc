// Definitions and registration of the component-model test classes.
#include "KORObjectModelerFixture.h"

namespace omtest {

// Defines the life counters, the class registrations and the fixture steps that the
// component-model tests share. The macros tie each class to its meta data and supply the creation
// functions, whose addresses SetUp files in the dictionary. The counters are function-local
// statics that live as long as the process, so SetUp sets them to zero before each test. SetUp and
// TearDown are linked by kTestLibrary alone.
Lives& HostLives() {
  static Lives lives;
  return lives;
}
Lives& ExtensionLives() {
  static Lives lives;
  return lives;
}
Lives& CodeExtensionLives() {
  static Lives lives;
  return lives;
}

KORImplementInterface(KORITestGreeter, "{7B69DDC1-3D0B-4D0C-8E40-8BA5F4FC8EAB}", KORBaseUnknown, kTestFramework)
KORImplementInterface(KORITestCounter, "{D980BBFC-5DBC-4DAA-BC2D-8191502B3B2C}", KORBaseUnknown, kTestFramework)

KORImplementClass(KORTestHost, KORImplementation, KORBaseUnknown, "KORNull", kTestFramework)
KORImplementClass(KORTestBoaGreeter, KORImplementation, KORITestGreeter, "KORnull", kTestFramework)
KORImplementClass(KORETestCounter, KORDataExtension, KORBaseUnknown, "KORTestHost", kTestFramework,
                  "KORTestOtherType", "KORTestThirdType")
KORImplementClass(KORETestHostCreate, KORCodeExtension, KORBaseUnknown, "KORTestHost", kTestFramework)

HRESULT KORETestHostCreate::CreateInstance(void** out) {
  // Checked before the allocation, so a refused call creates no host.
  if (!out) return E_POINTER;
  *out = KORObjectAllocator::New<KORTestHost>();
  return *out ? S_OK : E_OUTOFMEMORY;
}

KORImplementFactory(KORTestHost)
KORImplementTIE(KORITestGreeter, KORTestHost)
KORImplementBOA(KORITestGreeter, KORTestBoaGreeter)
KORImplementTIE(KORITestCounter, KORETestCounter)
KORImplementTIE(KORICreateInstance, KORETestHostCreate)

void ComponentModelTest::SetUp() {
  HostLives() = {};
  ExtensionLives() = {};
  CodeExtensionLives() = {};
  // Stays alive to the end of SetUp, so each registration below is filed under this library and
  // framework. The order of the calls matters, because tests read the listed entries by position.
  KORDictionaryOwnerScope owner(kTestLibrary, kTestFramework);
  KORFillDictionary("KORTestHost", &fctCreateKORTestHost);
  KORFillDictionary(KORTestHost::MetaObject(), KORITestGreeter::MetaObject(), &CreateTIEKORITestGreeterKORTestHost);
  KORFillDictionary(KORTestBoaGreeter::MetaObject(), KORITestGreeter::MetaObject(),
                    &CreateBOAKORITestGreeterKORTestBoaGreeter);
  KORFillDictionary(KORETestCounter::MetaObject(), KORITestCounter::MetaObject(),
                    &CreateTIEKORITestCounterKORETestCounter);
  KORFillDictionary(KORETestHostCreate::MetaObject(), KORICreateInstance::MetaObject(),
                    &CreateTIEKORICreateInstanceKORETestHostCreate);
  KORFillDictionary(KORITestGreeter::ClassId(), KORMetaClass::ClassId(), KORITestGreeter::MetaObject());
}

// Removes by library name, so it also copes with a test that has already removed these entries.
void ComponentModelTest::TearDown() { KORRemoveDictionaryEntries(kTestLibrary); }

}  // namespace omtest
