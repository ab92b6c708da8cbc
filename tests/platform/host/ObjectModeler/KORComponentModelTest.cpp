// Objects, handles, adapters and extensions: lifetimes, casts and the paths where allocation fails.
#include "KORObjectModelerFixture.h"
#include "KORTestLabel.h"

using namespace omtest;

namespace {

// The object comes with one reference that belongs to the caller, who hands it to Attach or gives
// it back with Release.
KORTestHost* NewHost() { return new KORTestHost(); }

TEST_F(ComponentModelTest, HandleAddsAndReleasesOneReference) {
  KORTestHost* host = NewHost();
  {
    // A handle built from a plain pointer adds a reference of its own to the one from NewHost: 2.
    KORBaseUnknown_var first(static_cast<KORBaseUnknown*>(host));
    EXPECT_EQ(host->GetRefCount(), 2u);
    KORBaseUnknown_var copy = first;
    EXPECT_EQ(host->GetRefCount(), 3u);
    // A move hands the reference over, so the count stays at 3 and the source is left empty.
    KORBaseUnknown_var moved = std::move(copy);
    EXPECT_EQ(host->GetRefCount(), 3u);
    EXPECT_FALSE(copy);
    EXPECT_TRUE(moved == first);
  }
  // Two handles still held a reference at the end of the block, so 3 falls to 1; what remains is
  // the one from NewHost, released by hand next.
  EXPECT_EQ(host->GetRefCount(), 1u);
  host->Release();
  EXPECT_EQ(HostLives().destroyed, 1);
}

TEST_F(ComponentModelTest, AttachTakesOverAndDetachGivesBack) {
  KORBaseUnknown_var held;
  held.Attach(NewHost());
  EXPECT_EQ(held->GetRefCount(), 1u);
  // Detach empties the handle without releasing, so the object lives on and the caller owes the
  // Release that follows.
  KORBaseUnknown* raw = held.Detach();
  EXPECT_FALSE(held);
  EXPECT_EQ(HostLives().destroyed, 0);
  EXPECT_EQ(raw->Release(), 0u);
  EXPECT_EQ(HostLives().destroyed, 1);
}

TEST_F(ComponentModelTest, CastOnMissGivesNullAndKeepsCount) {
  KORBaseUnknown_var host;
  host.Attach(new KORTestBoaGreeter());
  // This class has no late type, so the counter extension finds nothing to attach to. The query
  // gives an empty handle and leaves no reference behind.
  KORITestCounter_var counter = host;
  EXPECT_FALSE(counter);
  EXPECT_TRUE(!counter);
  EXPECT_EQ(host->GetRefCount(), 1u);
  // Using an empty handle throws instead of following a null pointer.
  EXPECT_THROW(counter->Next(), std::logic_error);
}

TEST_F(ComponentModelTest, TieIsOnePerObjectAndForwards) {
  KORBaseUnknown_var host;
  host.Attach(NewHost());
  KORITestGreeter_var greeter = host;
  ASSERT_TRUE(greeter);
  // Compared as plain addresses, because handles compare by object: the tie is a separate object
  // in memory, yet equal to its host in the comparison further down.
  EXPECT_NE(static_cast<const void*>(greeter.get()), static_cast<const void*>(host.get()));
  EXPECT_EQ(greeter->GetImpl(), host.get());
  EXPECT_EQ(greeter->Greet("you"), "hello you");
  EXPECT_EQ(greeter->Add(2, 3), 5);
  EXPECT_TRUE(greeter->IsA("KORTestHost"));
  KORITestGreeter_var again = host;
  // A second query gives back the same tie and does not make another.
  EXPECT_EQ(again.get(), greeter.get());
  EXPECT_TRUE(again == host);
  // The tie's references are the object's.
  EXPECT_EQ(host->GetRefCount(), 3u);
}

TEST_F(ComponentModelTest, TieKeepsItsObjectAliveAndDiesWithIt) {
  KORITestGreeter_var greeter;
  {
    KORBaseUnknown_var host;
    host.Attach(NewHost());
    greeter = host;
  }
  // The block's handle is gone and the tie's handle alone keeps the object, since a reference on
  // the tie counts for the object.
  EXPECT_EQ(HostLives().destroyed, 0);
  EXPECT_EQ(greeter->Greet("still"), "hello still");
  greeter = nullptr;
  EXPECT_EQ(HostLives().destroyed, 1);
}

TEST_F(ComponentModelTest, ObjectAdapterIsTheObjectItself) {
  KORBaseUnknown_var boa;
  boa.Attach(new KORTestBoaGreeter());
  KORITestGreeter_var greeter = boa;
  ASSERT_TRUE(greeter);
  // The opposite of a tie: the interface pointer, taken as the base type, is the object's own
  // address.
  EXPECT_EQ(static_cast<KORBaseUnknown*>(greeter.get()), boa.get());
  EXPECT_EQ(greeter->GetImpl(), boa.get());
  // This class answers 6 where the tied host answers 5 for the same arguments, so the result shows
  // which implementation was reached.
  EXPECT_EQ(greeter->Add(2, 3), 6);
  EXPECT_TRUE(greeter->IsAKindOf("KORITestGreeter"));
  // IsA looks at the object's own class only, while IsAKindOf goes up the chain of bases.
  EXPECT_FALSE(greeter->IsA("KORITestGreeter"));
}

TEST_F(ComponentModelTest, DataExtensionMadeOnFirstQueryOnceAndDestroyedWithObject) {
  {
    KORBaseUnknown_var host;
    host.Attach(NewHost());
    // Making the host does not make its extension; the first query for the counter does.
    EXPECT_EQ(ExtensionLives().made, 0);
    KORITestCounter_var counter = host;
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->Next(), 1);
    // This query starts from the greeter's tie and still reaches the extension made before, so its
    // count goes on from 1 to 2.
    KORITestCounter_var again = KORITestGreeter_var(host);
    EXPECT_EQ(again->Next(), 2);  // same extension, its state kept
    EXPECT_EQ(ExtensionLives().made, 1);
    EXPECT_TRUE(counter == host);
    EXPECT_TRUE(counter->IsA("KORETestCounter"));
    // Behind this interface stands the extension, not the host, so the way to the object takes one
    // more step than it does from a greeter.
    EXPECT_EQ(counter->GetImpl()->GetExtendedObject(), host.get());
  }
  EXPECT_EQ(HostLives().destroyed, 1);
  EXPECT_EQ(ExtensionLives().destroyed, 1);
}

TEST_F(ComponentModelTest, ExtensionReachesTheInterfacesOfItsObject) {
  KORITestGreeter_var greeter;
  {
    KORBaseUnknown_var host;
    host.Attach(NewHost());
    KORITestCounter_var counter = host;
    host = nullptr;
    EXPECT_EQ(HostLives().destroyed, 0);  // the extension's handle holds the object
    // The query goes from the extension's interface to one implemented by the object itself. From
    // the end of the block the greeter is the only handle left.
    greeter = counter;
  }
  ASSERT_TRUE(greeter);
  EXPECT_EQ(greeter->Greet("ext"), "hello ext");
  greeter = nullptr;
  EXPECT_EQ(HostLives().destroyed, 1);
  EXPECT_EQ(ExtensionLives().destroyed, 1);
}

TEST_F(ComponentModelTest, CodeExtensionCreatesThroughItsInterface) {
  KORBaseUnknown_var host;
  host.Attach(NewHost());
  KORICreateInstance_var create = host;
  ASSERT_TRUE(create);
  void* made = nullptr;
  ASSERT_EQ(create->CreateInstance(&made), S_OK);
  KORBaseUnknown_var second;
  // CreateInstance hands over a reference with the new object, so it is attached; the void pointer
  // is cast back to the base type it was stored as.
  second.Attach(static_cast<KORBaseUnknown*>(made));
  EXPECT_TRUE(second->IsA("KORTestHost"));
  EXPECT_FALSE(second == host);
  EXPECT_EQ(CodeExtensionLives().made, 1);
  host = nullptr;
  EXPECT_EQ(CodeExtensionLives().destroyed, 0);  // the interface handle still holds the object
  create = nullptr;
  EXPECT_EQ(CodeExtensionLives().destroyed, 1);
  // Only the first host is gone; the one made through the extension is still held by its own
  // handle.
  EXPECT_EQ(HostLives().destroyed, 1);
}

// Every type the extension names (late type or further type) gets it; others do not.
struct LateTypeCase {
  const char* lateType;
  bool extended;
};
class LateTypeTest : public ComponentModelTest, public ::testing::WithParamInterface<LateTypeCase> {};

// The greeter class has no counter by itself, so the answer depends on the late type alone. The
// type is set before the first query.
TEST_P(LateTypeTest, ExtensionFoundThroughEveryExtendedType) {
  KORBaseUnknown_var object;
  object.Attach(new KORTestBoaGreeter());
  object->SetLateType(GetParam().lateType);
  EXPECT_EQ(object->GetLateType(), GetParam().lateType);
  KORITestCounter_var counter = object;
  EXPECT_EQ(static_cast<bool>(counter), GetParam().extended);
}

// KORTestHost is the late type the extension names, and KORTestOtherType and KORTestThirdType are
// its further types. An unknown type and both spellings of null find nothing.
INSTANTIATE_TEST_SUITE_P(Types, LateTypeTest,
                         ::testing::Values(LateTypeCase{"KORTestHost", true}, LateTypeCase{"KORTestOtherType", true},
                                           LateTypeCase{"KORTestThirdType", true}, LateTypeCase{"KORTestNone", false},
                                           LateTypeCase{"KORNull", false}, LateTypeCase{"KORnull", false}),
                         [](const auto& info) { return KORTestLabel(info.param.lateType); });

// A late type declared a kind of an extended one gets its extensions, through every step of the chain.
TEST_F(ComponentModelTest, ExtensionFoundThroughTheTypesALateTypeIsAKindOf) {
  KORDeclareLateTypeKindOf("KORTestSpecialHost", "KORTestHost");
  // This type gets two parents, and the one declared first leads to no extension. The search
  // therefore has to go on to the second and from there one step further to KORTestHost.
  KORDeclareLateTypeKindOf("KORTestMoreSpecialHost", "KORTestUnextended");
  KORDeclareLateTypeKindOf("KORTestMoreSpecialHost", "KORTestSpecialHost");
  for (const char* type : {"KORTestSpecialHost", "KORTestMoreSpecialHost"}) {
    KORBaseUnknown_var object;
    object.Attach(new KORTestBoaGreeter());
    object->SetLateType(type);
    EXPECT_TRUE(KORITestCounter_var(object)) << type;
  }
  // The relation does not work downwards: this type is a parent of one that reaches the extension,
  // but gains nothing from it.
  KORBaseUnknown_var unrelated;
  unrelated.Attach(new KORTestBoaGreeter());
  unrelated->SetLateType("KORTestUnextended");
  EXPECT_FALSE(KORITestCounter_var(unrelated));
}

TEST_F(ComponentModelTest, LateTypeIsTheClassNameUnlessSet) {
  KORTestHost host;
  EXPECT_EQ(host.GetLateType(), "KORTestHost");
  host.SetLateType("KORTestOtherType");
  EXPECT_EQ(host.GetLateType(), "KORTestOtherType");
}

TEST_F(ComponentModelTest, BothNullSpellingsMeanNoLateType) {
  const KORMetaClass* upper = KORTestHost::MetaObject();
  const KORMetaClass* lower = KORTestBoaGreeter::MetaObject();
  EXPECT_EQ(upper->GetLateType(), "KORNull");
  EXPECT_EQ(lower->GetLateType(), "KORnull");
  EXPECT_FALSE(upper->HasLateType());
  EXPECT_FALSE(lower->HasLateType());
  EXPECT_FALSE(upper->Extends("KORNull"));
  KORMetaClass* extension = KORETestCounter::MetaObject();
  // A null spelling adds no type: the list still holds the two further types it had.
  extension->SetExtensionOf("KORnull");
  EXPECT_EQ(extension->GetFurtherExtendedTypes(), (std::vector<std::string>{"KORTestOtherType", "KORTestThirdType"}));
}

TEST_F(ComponentModelTest, KindOfFollowsTheBaseChain) {
  KORTestBoaGreeter boa;
  EXPECT_TRUE(boa.IsA("KORTestBoaGreeter"));
  EXPECT_TRUE(boa.IsAKindOf("KORTestBoaGreeter"));
  EXPECT_TRUE(boa.IsAKindOf("KORITestGreeter"));
  EXPECT_TRUE(boa.IsAKindOf("KORBaseUnknown"));
  EXPECT_FALSE(boa.IsAKindOf("KORTestHost"));
  // The same question can be put to a class's meta object, by class id and without an instance.
  EXPECT_TRUE(KORITestGreeter::MetaObject()->IsAKindOf(KORBaseUnknown::ClassId()));
}

TEST_F(ComponentModelTest, FailingAllocatorMakesFactoriesAndAdaptersGiveNull) {
  {
    KORAllocationFailureScope failing;
    EXPECT_FALSE(KORCreateObjectByName("KORTestHost"));
    EXPECT_EQ(fctCreateKORTestHost(), nullptr);
    // One refused allocation for each of the two ways to create the host, by name and by its
    // creating function.
    EXPECT_EQ(failing.Refused(), 2);
  }
  // Made between the two failing scopes, so that the second one fails on the tie and the extension
  // and not on the object.
  KORBaseUnknown_var host = KORCreateObjectByName("KORTestHost");
  ASSERT_TRUE(host);
  {
    KORAllocationFailureScope failing;
    EXPECT_FALSE(KORITestGreeter_var(host));  // the tie cannot be made
    EXPECT_FALSE(KORITestCounter_var(host));  // nor the extension
  }
  // The refused query left no extension behind. Nor is the failure remembered, as the same object
  // answers the queries that follow.
  EXPECT_EQ(ExtensionLives().made, 0);
  // Once allocation works again the same object answers.
  EXPECT_TRUE(KORITestGreeter_var(host));
  EXPECT_TRUE(KORITestCounter_var(host));
}

TEST_F(ComponentModelTest, FailureScopeGrantsTheFirstAllocations) {
  // One allocation is granted and the next refused. That the first object is made shows that
  // creating this host takes no more than one.
  KORAllocationFailureScope failing(1);
  KORBaseUnknown_var first = KORCreateObjectByName("KORTestHost");
  KORBaseUnknown_var second = KORCreateObjectByName("KORTestHost");
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
}

TEST_F(ComponentModelTest, QueryInterfaceChecksItsOutArgument) {
  KORTestHost host;
  EXPECT_EQ(host.QueryInterface(KORITestGreeter::ClassId(), nullptr), E_POINTER);
  // Starts out pointing at something, so that the null found afterwards must have been written by
  // the failing call.
  void* out = &host;
  EXPECT_EQ(host.QueryInterface(GUID_NULL, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

}  // namespace

namespace {

TEST_F(ComponentModelTest, HandleListHoldsAndFindsObjectsByIdentity) {
  KORBaseUnknown_var host;
  host.Attach(NewHost());
  {
    KORListValKORBaseUnknown_var list;
    list.Append(host);
    list.Append(KORITestGreeter_var(host));  // the tie, as a handle of the base type
    EXPECT_EQ(list.Size(), 2);
    // Positions count from 1, and the first match is given. The tie appended second stands for the
    // same object but does not add to what Locate reports.
    EXPECT_EQ(list.Locate(host), 1);
    // The test's handle and the two entries of the list; the list releases its share when the
    // block ends.
    EXPECT_EQ(host->GetRefCount(), 3u);
  }
  EXPECT_EQ(host->GetRefCount(), 1u);
}

}  // namespace

namespace {

TEST_F(ComponentModelTest, AssignmentsKeepTheCountRight) {
  KORBaseUnknown_var host;
  host.Attach(NewHost());
  KORBaseUnknown_var other;
  other.Attach(NewHost());
  KORITestGreeter_var greeter;
  greeter = host;  // from another interface: queried
  ASSERT_TRUE(greeter);
  EXPECT_EQ(host->GetRefCount(), 2u);
  greeter = greeter;  // self-assignment keeps the reference
  EXPECT_EQ(host->GetRefCount(), 2u);
  greeter = other.get();  // from a raw pointer of another interface: queried, the old one released
  // Assigning over a full handle releases what it held: the first host falls from 2 to 1 while the
  // other one rises to 2.
  EXPECT_EQ(host->GetRefCount(), 1u);
  EXPECT_EQ(other->GetRefCount(), 2u);
  KORITestGreeter_var moved;
  moved = std::move(greeter);
  EXPECT_FALSE(greeter);
  EXPECT_EQ(other->GetRefCount(), 2u);
  // Assigning null releases the reference that the move had carried over.
  moved = nullptr;
  EXPECT_EQ(other->GetRefCount(), 1u);
  KORITestCounter_var counter = KORITestGreeter_var(host);  // handle to handle of another interface
  EXPECT_TRUE(counter);
  // Handles of different interfaces compare by the object behind them, and this counter belongs to
  // the first host.
  EXPECT_FALSE(counter == other);
  EXPECT_TRUE(counter != other);
}

}  // namespace
