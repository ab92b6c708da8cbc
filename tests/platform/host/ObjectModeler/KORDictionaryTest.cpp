// The dictionary: entries in insertion order, listing and removal per library, meta objects made once.
#include "KORObjectModelerFixture.h"

#include "KORModuleLoader.h"

using namespace omtest;

namespace {

// Exercises the dictionary by filling it, listing it and removing entries per library, then looks
// at meta objects and the module loader. The ComponentModelTest cases start from the six entries
// that the fixture's SetUp files under kTestLibrary, and TearDown removes that library's entries
// again. A case that registers under another owner has to remove those entries itself. Cases that
// make a meta object give it a name of its own, because a second retrieval under the same name
// returns the first object. The loader cases need no fixture.
TEST_F(ComponentModelTest, EntriesListedInInsertionOrderWithTheirFramework) {
  std::vector<KORDictionaryEntry> entries = KORListDictionary(kTestLibrary);
  // Has to stop the test on a mismatch: the loop below is bounded by entries.size() but also
  // indexes the six rows of expected.
  ASSERT_EQ(entries.size(), 6u);
  struct Expected {
    KORDictionaryEntryKind kind;
    const char* className;
    const char* interfaceName;
  };
  // The rows follow the order of the calls in SetUp. A registration added there needs a row here,
  // and the counts of 6 in this test and the next one change with it.
  const Expected expected[] = {
      {KORDictionaryEntryKind::CreateByName, "KORTestHost", nullptr},
      {KORDictionaryEntryKind::ClassInterface, "KORTestHost", "KORITestGreeter"},
      {KORDictionaryEntryKind::ClassInterface, "KORTestBoaGreeter", "KORITestGreeter"},
      {KORDictionaryEntryKind::ClassInterface, "KORETestCounter", "KORITestCounter"},
      {KORDictionaryEntryKind::ClassInterface, "KORETestHostCreate", "KORICreateInstance"},
      {KORDictionaryEntryKind::InterfaceId, "KORITestGreeter", "KORITestGreeter"},
  };
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].kind, expected[i].kind);
    EXPECT_EQ(entries[i].className, expected[i].className);
    // The CreateByName entry was registered with a name and a function only, so its interface meta
    // object is not touched.
    if (expected[i].interfaceName) {
      EXPECT_EQ(entries[i].interfaceMeta->GetClassName(), expected[i].interfaceName);
    }
    EXPECT_EQ(entries[i].library, kTestLibrary);
  }
  EXPECT_EQ(entries[0].framework, kTestFramework);  // from the owner scope
  EXPECT_EQ(entries[3].framework, kTestFramework);  // from the class meta object
  EXPECT_EQ(entries[4].framework, kTestFramework);
  // An entry's framework is that of the class, while the interface keeps its own: here the two
  // differ.
  EXPECT_EQ(entries[4].interfaceMeta->GetFWname(), "KORObjectModeler");
  EXPECT_EQ(entries[1].flag, 1);
  EXPECT_EQ(entries[5].interfaceId, KORITestGreeter::ClassId());
  EXPECT_EQ(entries[5].metaClassId, KORMetaClass::ClassId());
  EXPECT_EQ(entries[3].classMeta->GetKind(), KORDataExtension);
  // KORETestCounter names three extended types; the late type is the first of them.
  EXPECT_EQ(entries[3].classMeta->GetLateType(), "KORTestHost");
}

TEST_F(ComponentModelTest, RemovingALibraryLeavesTheOthers) {
  {
    // Ends with the inner block, so the KORTestUnowned registration after it is made with no owner
    // scope alive.
    KORDictionaryOwnerScope other("KOROtherLibrary", "KOROtherFW");
    KORFillDictionary("KORTestHostAlias", &fctCreateKORTestHost);
  }
  KORFillDictionary("KORTestUnowned", &fctCreateKORTestHost);
  // The result counts the removed entries: the six from SetUp, without the two added above.
  EXPECT_EQ(KORRemoveDictionaryEntries(kTestLibrary), 6);
  EXPECT_TRUE(KORListDictionary(kTestLibrary).empty());
  // The class is still linked in, but its CreateByName entry is gone, and creation by name depends
  // on that entry.
  EXPECT_FALSE(KORCreateObjectByName("KORTestHost"));
  KORBaseUnknown_var alias = KORCreateObjectByName("KORTestHostAlias");
  ASSERT_TRUE(alias);
  // The alias runs the same creation function, so the object is a KORTestHost whatever name it was
  // asked for by.
  EXPECT_TRUE(alias->IsA("KORTestHost"));
  // Without its pairs the class answers no interface any more.
  EXPECT_FALSE(KORITestGreeter_var(alias));
  EXPECT_EQ(KORListDictionary("KOROtherLibrary").at(0).framework, "KOROtherFW");
  EXPECT_EQ(KORRemoveDictionaryEntries("KOROtherLibrary"), 1);
  // TearDown names only kTestLibrary, so the entries of other owners have to go here or later
  // tests would see them.
  EXPECT_EQ(KORRemoveDictionaryEntries(""), 1);
  EXPECT_EQ(KORRemoveDictionaryEntries("KORNoSuchLibrary"), 0);
}

TEST_F(ComponentModelTest, MetaObjectMadeOnceAndKeptUnchanged) {
  KORMetaClass* first =
      fct_RetrieveMetaObject("KORTestMadeOnce", KORCodeExtension, KORBaseUnknown::MetaObject(), "KORTestHost", "FW1");
  // Two null results would also compare equal below, and second is dereferenced after that.
  ASSERT_NE(first, nullptr);
  // Each argument but the name differs from the first call, so a value overwritten by the second
  // call would show in the checks below.
  KORMetaClass* second = fct_RetrieveMetaObject("KORTestMadeOnce", KORDataExtension, nullptr, "Other", "FW2");
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->GetKind(), KORCodeExtension);
  EXPECT_EQ(second->GetLateType(), "KORTestHost");
  EXPECT_EQ(second->GetFWname(), "FW1");
  EXPECT_EQ(fct_FindMetaObject("KORTestMadeOnce"), first);
  EXPECT_EQ(KORTestHost::MetaObject(), fct_FindMetaObject("KORTestHost"));
  EXPECT_EQ(fct_FindMetaObject("KORTestNeverMade"), nullptr);
}

TEST_F(ComponentModelTest, RetrieveRefusesWhatCannotBeAClass) {
  EXPECT_EQ(fct_RetrieveMetaObject(nullptr, KORImplementation, nullptr, "KORNull", "FW"), nullptr);
  EXPECT_EQ(fct_RetrieveMetaObject("", KORImplementation, nullptr, "KORNull", "FW"), nullptr);
  EXPECT_EQ(fct_RetrieveMetaObject("KORTestBadKind", 0, nullptr, "KORNull", "FW"), nullptr);
  EXPECT_EQ(fct_RetrieveMetaObject("KORTestBadKind", KORInterface, nullptr, "KORNull", "FW"), nullptr);
  // A refused call must leave nothing under the name, since a later retrieval would hand that
  // object back unchanged.
  EXPECT_EQ(fct_FindMetaObject("KORTestBadKind"), nullptr);
}

TEST_F(ComponentModelTest, FurtherTypeKnownOrNotIsRecordedByName) {
  KORMetaClass* meta = fct_RetrieveMetaObject("KORTestFurther", KORDataExtension, KORBaseUnknown::MetaObject(),
                                              "KORTestHost", kTestFramework);
  meta->SetExtensionOf(*KORTestBoaGreeter::MetaObject());
  meta->SetExtensionOf("KORTestNotYetKnown");
  // A repeated name is recorded once. KORTestHost, added next, is already the late type and so
  // does not join the further types, yet Extends answers true for it.
  meta->SetExtensionOf("KORTestNotYetKnown");
  meta->SetExtensionOf("KORTestHost");
  EXPECT_EQ(meta->GetFurtherExtendedTypes(), (std::vector<std::string>{"KORTestBoaGreeter", "KORTestNotYetKnown"}));
  EXPECT_TRUE(meta->Extends("KORTestNotYetKnown"));
  EXPECT_TRUE(meta->Extends("KORTestHost"));
}

TEST_F(ComponentModelTest, IncompleteEntriesAreRefusedAndAddNothing) {
  // No owner scope is alive in this test, so an entry added by mistake would not be filed under
  // kTestLibrary; the count is therefore taken without a library name.
  const std::size_t before = KORListDictionary().size();
  EXPECT_THROW(KORFillDictionary(nullptr, &fctCreateKORTestHost), std::invalid_argument);
  EXPECT_THROW(KORFillDictionary("KORTestHost", nullptr), std::invalid_argument);
  EXPECT_THROW(KORFillDictionary(KORTestHost::MetaObject(), nullptr, &CreateTIEKORITestGreeterKORTestHost),
               std::invalid_argument);
  EXPECT_THROW(KORFillDictionary(KORTestHost::MetaObject(), KORITestGreeter::MetaObject(), nullptr),
               std::invalid_argument);
  // Nothing is null here: the call is refused because KORTestBoaGreeter is an implementation class
  // standing where an interface is expected.
  EXPECT_THROW(KORFillDictionary(KORTestHost::MetaObject(), KORTestBoaGreeter::MetaObject(),
                                 &CreateTIEKORITestGreeterKORTestHost),
               std::invalid_argument);
  EXPECT_THROW(KORFillDictionary(KORITestGreeter::ClassId(), KORMetaClass::ClassId(), nullptr), std::invalid_argument);
  EXPECT_EQ(KORListDictionary().size(), before);
}

TEST_F(ComponentModelTest, UnknownNameCreatesNothing) { EXPECT_FALSE(KORCreateObjectByName("KORNoSuchClass")); }

TEST(KORModuleLoaderTest, MissingLibraryGivesAClearError) {
  KORModuleLoader loader;
  EXPECT_EQ(loader.Load("/nonexistent/libKORNothing.so"), E_FAIL);
  EXPECT_NE(loader.LastError().find("/nonexistent/libKORNothing.so"), std::string::npos);
  EXPECT_TRUE(loader.Modules().empty());
  EXPECT_EQ(loader.Load(""), E_FAIL);
  // Unloading a module that was not loaded is no error, only nothing to do, hence S_FALSE and not
  // E_FAIL.
  EXPECT_EQ(loader.Unload("KORNothing"), S_FALSE);
}

TEST(KORModuleLoaderTest, ModuleNamesFromPaths) {
  // The folder, the "lib" prefix and everything from ".so" on are dropped, so a version suffix
  // such as ".so.1" does not change the name.
  EXPECT_EQ(KORModuleLoader::ModuleNameOf("/opt/lib/libKORVtiDLL.so"), "KORVtiDLL");
  EXPECT_EQ(KORModuleLoader::ModuleNameOf("libKORVtiDLL.so.1"), "KORVtiDLL");
  EXPECT_EQ(KORModuleLoader::LibraryFileName("KORVtiDLL"), "libKORVtiDLL.so");
}

}  // namespace
