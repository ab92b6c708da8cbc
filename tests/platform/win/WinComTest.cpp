// The COM run time: initialisation counts, creation by ProgID through registered factories, the refusal to
// create without COM, and the running-object table.
#include "WinCom.h"
#include "WinDispatchDriver.h"
#include "WinDispatchObject.h"
#include "WinRegistry.h"

#include <gtest/gtest.h>

namespace {

// Drives the COM run time from initialisation to the release of the last object, with a small
// counting class as the server. Factories, ProgIDs, the running-object table and the
// initialisation counts are process-wide, so the fixture resets them around each test. Creating an
// object needs both a registered factory and an open initialisation, and the tests take away one
// or the other to see which error results. The number of live counters shows whether references
// were released.
const CLSID CLSID_Counter{0xA1B2C3D4, 0x0001, 0x0002, {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80}};

// Test server with one method, number 1, which raises the value and returns it. The static count
// goes up in the constructor and down in the destructor, so a leaked reference shows as a number
// that stays above 0.
class Counter : public KORDispatchObject {
 public:
  explicit Counter(LONG start) : KORDispatchObject(u"Test.Counter"), value(start) {
    AddMethod(u"Next", 1, 0, 0, [this](const KORDispatchArgs&) { return KORVariant(LONG(++value)); });
    ++alive;
  }
  ~Counter() override { --alive; }
  LONG value;
  static inline int alive = 0;
};

struct ComTest : ::testing::Test {
  void SetUp() override { KORResetComForTests(); }
  void TearDown() override { KORResetComForTests(); }

  // Registers a factory that makes a new counter starting at 10 on each creation. The returned
  // cookie is needed only by a test that revokes the class itself; for the others the reset in
  // TearDown cleans up.
  DWORD RegisterCounter() {
    DWORD cookie = 0;
    auto factory = KORMakeClassFactory([] { return KORMakeComObject<Counter>(10); });
    EXPECT_EQ(KORRegisterClass(CLSID_Counter, u"Test.Counter.1", factory.Get(), &cookie), S_OK);
    return cookie;
  }
};

using ComScope = KORComInitialization;

}  // namespace

TEST_F(ComTest, InitialisationIsCounted) {
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE) << "nested";
  // A refused change of model opens nothing, so it needs no matching CoUninitialize.
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  CoUninitialize();
  CoUninitialize();  // one too many
  // Two initialisations succeeded, so the third close is the unbalanced one and the depth stays at
  // 0 instead of going negative. The call totals count attempts: the refused initialisation is
  // among the 3.
  const auto counts = KORGetComInitCounts();
  EXPECT_EQ(counts.depth, 0);
  EXPECT_EQ(counts.initializeCalls, 3);
  EXPECT_EQ(counts.uninitializeCalls, 3);
  EXPECT_EQ(counts.unbalancedUninitialize, 1);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "the model is free again once closed";
  CoUninitialize();
  KORResetComInitCounts();
  EXPECT_EQ(KORGetComInitCounts().initializeCalls, 0);
}

TEST_F(ComTest, InitialisationGuardClosesWhatItOpened) {
  {
    KORComInitialization outer;
    EXPECT_EQ(outer.Status(), S_OK);
    {
      KORComInitialization nested;
      EXPECT_EQ(nested.Status(), S_FALSE);
      // This guard remembers that it was refused, and its destructor must leave the count alone.
      KORComInitialization refused(COINIT_MULTITHREADED);
      EXPECT_EQ(refused.Status(), RPC_E_CHANGED_MODE);
    }
    // Only the nested guard has closed, taking the depth from 2 to 1. Had the refused one closed
    // too, the outer initialisation would be gone already.
    EXPECT_EQ(KORGetComInitCounts().depth, 1);
  }
  const auto counts = KORGetComInitCounts();
  EXPECT_EQ(counts.depth, 0);
  EXPECT_EQ(counts.uninitializeCalls, 2) << "the refused initialisation is not closed";
  EXPECT_EQ(counts.unbalancedUninitialize, 0);
}

TEST_F(ComTest, CreationByProgIdThroughTheFactory) {
  RegisterCounter();
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"test.counter.1", &clsid), S_OK) << "ProgIDs ignore case like registry keys";
  EXPECT_EQ(clsid, CLSID_Counter);
  std::u16string progId;
  ASSERT_EQ(ProgIDFromCLSID(CLSID_Counter, &progId), S_OK);
  EXPECT_EQ(progId, u"Test.Counter.1");

  // Resolving names works without COM, as the calls above show; creating objects does not.
  ComScope com;
  KORDispatchDriver driver;
  ASSERT_EQ(driver.CreateDispatch(u"Test.Counter.1"), S_OK);
  // The counter starts at 10 and is raised before it is returned, hence 11.
  EXPECT_EQ(driver.Call(1).lVal, 11);
  KORDispatchDriver other;
  ASSERT_EQ(other.CreateDispatch(CLSID_Counter), S_OK);
  EXPECT_EQ(other.Call(1).lVal, 11) << "each creation is a new object";
  EXPECT_EQ(Counter::alive, 2);
  // Each driver holds the last reference to its object, so releasing both brings the live count to
  // 0.
  driver.ReleaseDispatch();
  other.ReleaseDispatch();
  EXPECT_EQ(Counter::alive, 0);
}

TEST_F(ComTest, UnknownOrUnregisteredClassesAreRefused) {
  CLSID clsid = GUID_NULL;
  EXPECT_EQ(CLSIDFromProgID(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);
  // The ProgID exists here but its class text cannot be parsed, which gives the same error as a
  // missing ProgID.
  ASSERT_EQ(KORRegSetString(HKEY_CLASSES_ROOT, u"Broken.Class\\CLSID", u"", u"{not a guid}"), ERROR_SUCCESS);
  EXPECT_EQ(CLSIDFromProgID(u"Broken.Class", &clsid), CO_E_CLASSSTRING);

  // Without an open initialisation the calls below would fail with CO_E_NOTINITIALIZED and hide
  // the error meant here.
  ComScope com;
  KORComPtr<IUnknown> object;
  EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(object.Out())),
            REGDB_E_CLASSNOTREG);
  // Registered by ProgID only, as an installation that lost its server would be.
  ASSERT_EQ(KORRegisterProgID(u"Orphan.Class", CLSID_Counter), S_OK);
  KORDispatchDriver driver;
  // The name resolves to a class, but no factory stands behind it, so the creation fails and the
  // driver stays empty.
  EXPECT_EQ(driver.CreateDispatch(u"Orphan.Class"), REGDB_E_CLASSNOTREG);
  EXPECT_FALSE(driver);
}

TEST_F(ComTest, CreationNeedsCom) {
  const DWORD cookie = RegisterCounter();
  KORComPtr<IDispatch> object;
  // The factory is registered, so the missing initialisation alone causes the failure.
  EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(object.Out())),
            CO_E_NOTINITIALIZED);
  {
    ComScope com;
    EXPECT_EQ(
        CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(object.Out())),
        S_OK);
  }
  // Releases the counter, so that the pointer is empty when it is passed as an output again below.
  object.Reset();
  DWORD second = 0;
  auto factory = KORMakeClassFactory([] { return KORMakeComObject<Counter>(0); });
  // A class takes one factory at a time; the first registration stays valid and its cookie can
  // still be revoked.
  EXPECT_EQ(CoRegisterClassObject(CLSID_Counter, factory.Get(), CLSCTX_ALL, 0, &second), CO_E_OBJISREG);
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
  // Opened again so that the last failure comes from the revoked class and not from missing COM.
  ComScope com;
  EXPECT_EQ(CoCreateInstance(CLSID_Counter, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(object.Out())),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ComTest, RunningObjectFirstElseNew) {
  RegisterCounter();
  ComScope com;
  KORComPtr<IUnknown> found;
  // A registered factory alone does not make a running object.
  EXPECT_EQ(GetActiveObject(CLSID_Counter, nullptr, found.Out()), MK_E_UNAVAILABLE);

  auto running = KORMakeComObject<Counter>(100);
  DWORD registration = 0;
  ASSERT_EQ(RegisterActiveObject(static_cast<IDispatch*>(running.Get()), CLSID_Counter, ACTIVEOBJECT_STRONG,
                                 &registration),
            S_OK);
  ASSERT_EQ(GetActiveObject(CLSID_Counter, nullptr, found.Out()), S_OK);
  // The table hands back a plain IUnknown, so IDispatch has to be queried before a method can be
  // called.
  KORDispatchDriver driver(KORComPtr<IDispatch>::Query(found, IID_IDispatch));
  // 100 raised by one gives 101; a new object from the factory would have answered 11.
  EXPECT_EQ(driver.Call(1).lVal, 101) << "the running instance, not a new one";

  // Gives up the three references held by the test, leaving the strong one of the table as the
  // last.
  running.Reset();
  driver.ReleaseDispatch();
  found.Reset();
  EXPECT_EQ(Counter::alive, 1) << "the table holds the object until it is revoked";
  EXPECT_EQ(RevokeActiveObject(registration, nullptr), S_OK);
  EXPECT_EQ(Counter::alive, 0);
  EXPECT_EQ(RevokeActiveObject(registration, nullptr), E_INVALIDARG);
  EXPECT_EQ(GetActiveObject(CLSID_Counter, nullptr, found.Out()), MK_E_UNAVAILABLE);
}

TEST_F(ComTest, ResetForgetsEverything) {
  RegisterCounter();
  // Deliberately left without a matching CoUninitialize, so that the depth of 0 below can only
  // come from the reset.
  CoInitialize(nullptr);
  auto running = KORMakeComObject<Counter>(0);
  DWORD registration = 0;
  RegisterActiveObject(static_cast<IDispatch*>(running.Get()), CLSID_Counter, ACTIVEOBJECT_STRONG, &registration);
  // From here the table alone keeps the counter alive, so a live count of 0 after the reset proves
  // that its entry was released.
  running.Reset();
  KORResetComForTests();
  EXPECT_EQ(Counter::alive, 0);
  EXPECT_EQ(KORGetComInitCounts().depth, 0);
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(u"Test.Counter.1", &clsid), CO_E_CLASSSTRING);
}
