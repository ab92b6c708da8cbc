// The registration pass the module's libraries share: entries tagged with the library under the module's
// framework, statics undone in reverse order, and a failing pass leaving nothing behind.
#include "KORIGenericProcessInfoNew.h"
#include "KORLibraryStatics.h"
#include "KORVtiRegistrationPass.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// A data extension declared with the module's macro, with and without further extended types.
class KORVtiPassTestExtension : public KORBaseUnknown {
  KORDeclareClass
};
// The counterpart without an extended type: the single name "KORnull" has to leave the class with
// no late type and no further types.
class KORVtiPassTestPlain : public KORBaseUnknown {
  KORDeclareClass
};
// The first name in the list becomes the late type, and the names after it become the further
// extended types, in the order given here.
KORVtiImplementClass(KORVtiPassTestExtension, KORDataExtension, KORBaseUnknown, "KORVtiPassTestHost",
                     "KORVtiPassTestOther", "KORVtiPassTestThird")
KORVtiImplementClass(KORVtiPassTestPlain, KORImplementation, KORBaseUnknown, "KORnull")
// An interface with no operations, for the pairs of the extension.
class KORIVtiPassTestInterface : public KORBaseUnknown {
  KORDeclareInterface
};
KORDeclareHandle(KORIVtiPassTestInterface);
template <class Impl>
using TIEKORIVtiPassTestInterface = KORTieBase<KORIVtiPassTestInterface, Impl>;
// The TIE line that follows supplies the creator function which the last test hands to Pair.
KORVtiImplementInterface(KORIVtiPassTestInterface, "{5B0D3E61-8C2A-4F7E-9A41-2D6C0B7E9F13}", KORBaseUnknown)
KORImplementTIE(KORIVtiPassTestInterface, KORVtiPassTestExtension)

namespace {

constexpr const char* kLibrary = "KORVtiPassTest";

// Records its own destruction so that the order of it can be checked.
struct Recorder {
  // The log is borrowed, so it has to outlive the recorder, whose destructor still writes to it.
  Recorder(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
  ~Recorder() { log_->push_back(name_); }
  std::vector<std::string>* log_;
  std::string name_;
};

// These holders outlive each test, so a pass has to leave them unbuilt: the failing pass further
// down builds "first" again.
KORVtiStatic<Recorder> first, second, third;
KORVtiStatic<int> number;

// Adapter and creator that yield nothing; the tests using them look only at how entries are listed
// and removed.
KORBaseUnknown* NoAdapter(KORBaseUnknown*) { return nullptr; }
KORBaseUnknown* NoObject() { return nullptr; }

TEST(KORVtiRegistrationPassTest, StaticsDestroyedInReverseOrderThenEntriesRemoved) {
  std::vector<std::string> log;
  // Drops events of earlier tests, because the journal is compared in full at the end.
  KORLibraryStatics::ClearJournal();
  {
    // Leaving the inner scope ends the pass and triggers the undoing. The log is declared outside
    // so that the recorders can still write to it then.
    KORVtiRegistrationPass pass(kLibrary);
    pass.Static(first, 3, "first", &log, "first");
    pass.InterfaceId(KORIGenericProcessInfoNew::MetaObject());
    pass.Static(second, 7, "second", &log, "second");
    pass.CreateByName("KORVtiPassTestCommand", &NoObject);
    pass.Pair(fct_RetrieveMetaObject("KORVtiPassTestClass", KORImplementation, KORBaseUnknown::MetaObject(),
                                     "KORNull", KORVtiFrameworkName),
              KORIGenericProcessInfoNew::MetaObject(), &NoAdapter);
    // Static hands back the object it built, so the value can be checked at once.
    EXPECT_EQ(pass.Static(number, 9, "number", -12345), -12345);
    pass.Static(third, 11, "third", &log, "third");

    std::vector<KORDictionaryEntry> entries = KORListDictionary(kLibrary);
    // Four statics and three entries were registered in turn; the statics are absent here, and the
    // entries keep their order of registration.
    ASSERT_EQ(entries.size(), 3u);
    for (const KORDictionaryEntry& entry : entries) EXPECT_EQ(entry.framework, KORVtiFrameworkName);
    EXPECT_EQ(entries[0].kind, KORDictionaryEntryKind::InterfaceId);
    EXPECT_EQ(entries[1].kind, KORDictionaryEntryKind::CreateByName);
    EXPECT_EQ(entries[2].kind, KORDictionaryEntryKind::ClassInterface);
    EXPECT_EQ(entries[2].flag, 1);
    EXPECT_EQ(entries[2].secondCreator, nullptr);
    // Live statics come in order of construction: first, second, number, third. Index 2 is
    // therefore the integer, described by name, type and value.
    ASSERT_EQ(KORLibraryStatics::Live(kLibrary).size(), 4u);
    EXPECT_EQ(KORLibraryStatics::Live(kLibrary)[2].description, "number = integer -12345");
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "first"}));
  EXPECT_FALSE(first.IsBuilt());
  EXPECT_FALSE(number.IsBuilt());
  EXPECT_TRUE(KORListDictionary(kLibrary).empty());
  EXPECT_TRUE(KORLibraryStatics::Live(kLibrary).empty());
  // The integer leaves no trace in the log, so the journal shows its place: built as 3, 7, 9, 11,
  // destroyed as 11, 9, 7, 3.
  std::vector<int> destroyed;
  for (const KORStaticObjectEvent& event : KORLibraryStatics::Journal())
    if (!event.constructed) destroyed.push_back(event.object.number);
  EXPECT_EQ(destroyed, (std::vector<int>{11, 9, 7, 3}));
}

// The registrar takes a plain function, which cannot capture the test's log; the test sets this
// pointer before creating the registrar.
std::vector<std::string>* failingLog = nullptr;

// Throws only after a static and an entry exist, so that both kinds have to be undone.
void FailingRoutine(KORVtiRegistrationPass& pass) {
  pass.Static(first, 1, "first", failingLog, "first");
  pass.CreateByName("KORVtiPassTestFailing", &NoObject);
  throw std::runtime_error("cannot go on");
}

TEST(KORVtiRegistrationPassTest, FailingPassIsUndoneAndReported) {
  std::vector<std::string> log;
  failingLog = &log;
  testing::internal::CaptureStderr();
  {
    const KORVtiRegistrar registrar(kLibrary, &FailingRoutine);
    // The registrar is still alive here: the undoing happened during its construction, and the
    // exception did not get out of it.
    EXPECT_EQ(log, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(KORListDictionary(kLibrary).empty());
    EXPECT_TRUE(KORLibraryStatics::Live(kLibrary).empty());
  }
  const std::string reported = testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find("KORVtiPassTest: registration failed"), std::string::npos) << reported;
  EXPECT_NE(reported.find("cannot go on"), std::string::npos) << reported;
  EXPECT_EQ(log.size(), 1u);  // destroyed once, not again when the registrar goes
}

TEST(KORVtiRegistrationPassTest, StaticUsedOutsideItsLibraryLifeIsAnError) {
  // No pass owns this holder, so the test builds and destroys the value by hand.
  KORVtiStatic<int> unbuilt;
  EXPECT_FALSE(unbuilt.IsBuilt());
  EXPECT_THROW(*unbuilt, std::logic_error);
  unbuilt.Construct(4);
  EXPECT_EQ(*unbuilt, 4);
  unbuilt.Destroy();
  EXPECT_THROW(*unbuilt, std::logic_error);
}

}  // namespace

namespace {

TEST(KORVtiRegistrationPassTest, ModuleClassMacroGivesFrameworkAndFurtherTypes) {
  const KORMetaClass* extension = KORVtiPassTestExtension::MetaObject();
  EXPECT_EQ(extension->GetFWname(), KORVtiFrameworkName);
  EXPECT_EQ(extension->GetKind(), KORDataExtension);
  EXPECT_EQ(extension->GetLateType(), "KORVtiPassTestHost");
  EXPECT_EQ(extension->GetFurtherExtendedTypes(), (std::vector<std::string>{"KORVtiPassTestOther", "KORVtiPassTestThird"}));
  const KORMetaClass* plain = KORVtiPassTestPlain::MetaObject();
  EXPECT_EQ(plain->GetFWname(), KORVtiFrameworkName);
  EXPECT_TRUE(plain->GetFurtherExtendedTypes().empty());
  EXPECT_FALSE(plain->HasLateType());
}

TEST(KORVtiRegistrationPassTest, PairedExtensionAnswersOnEveryExtendedType) {
  // The pair lasts only as long as this pass, which therefore has to outlive the queries below.
  KORVtiRegistrationPass pass(kLibrary);
  pass.Pair(KORVtiPassTestExtension::MetaObject(), KORIVtiPassTestInterface::MetaObject(),
            &CreateTIEKORIVtiPassTestInterfaceKORVtiPassTestExtension);
  for (const char* type : {"KORVtiPassTestHost", "KORVtiPassTestOther", "KORVtiPassTestThird"}) {
    SCOPED_TRACE(type);
    KORBaseUnknown_var host;
    // A bare object is enough as host, since the extension is found through the late type set on
    // it.
    host.Attach(new KORBaseUnknown());
    host->SetLateType(type);
    KORIVtiPassTestInterface_var info = host;
    ASSERT_TRUE(info);
    // The answer comes from the extension, yet it compares equal to the host it extends.
    EXPECT_TRUE(info->IsA("KORVtiPassTestExtension"));
    EXPECT_TRUE(info == host);
  }
  // With the pair still registered, a type the extension does not name gets an empty interface.
  KORBaseUnknown_var other;
  other.Attach(new KORBaseUnknown());
  other->SetLateType("KORVtiPassTestUnrelated");
  EXPECT_FALSE(KORIVtiPassTestInterface_var(other));
}

}  // namespace
