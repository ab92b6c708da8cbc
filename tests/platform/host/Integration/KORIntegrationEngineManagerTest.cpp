// The session's engine manager: engines found by name (create-by-name or a type's creating extension),
// kept per session, one current; an engine that is no KORIVtiEngineInt or an unknown name is refused.
#include "KORIntegrationEngineManager.h"
#include "KORIVtiEngineInt.h"

#include <KORDictionary.h>
#include <KORICreateInstance.h>
#include <KORSession.h>

#include <gtest/gtest.h>

// A named namespace: the registration macros define members that must be reachable from the dictionary.
namespace korint_test {

// One counter for the whole process, held in a function-local static and handed out by reference
// so that SetUp can set it back to zero.
int& EnginesMade() {
  static int made = 0;
  return made;
}

// An engine that remembers its connection, enough to tell one instance from another.
class TestEngine : public KORIVtiEngineInt {
  KORDeclareClass
 public:
  // Counts engines made; nothing is taken off when one is destroyed, so the number tells a reused
  // engine from a newly made one.
  TestEngine() { ++EnginesMade(); }
  // Accepts any user and ignores the second argument. The flag set here is the state by which a
  // later test recognises the same engine.
  HRESULT Connect(const KORUnicodeString& user, const KORUnicodeString&) override {
    _user = user;
    _connected = 1;
    return S_OK;
  }
  HRESULT Disconnect() override {
    _connected = 0;
    return S_OK;
  }
  int32_t IsConnected() override { return _connected; }
  // The operations on items answer E_NOTIMPL and leave their out arguments as they were; the tests
  // need only the engine's identity, its connection and the interface itself.
  HRESULT Save(KORIDBItemInt_var, KORIProgressTaskUI*) override { return E_NOTIMPL; }
  HRESULT LifeCycleCheckIn(KORIDBItemInt_var, KORIProgressTaskUI*) override { return E_NOTIMPL; }
  HRESULT LifeCycleRelease(KORIDBItemInt_var, KORIProgressTaskUI*) override { return E_NOTIMPL; }
  HRESULT LifeCycleCheckOut(KORIDBItemInt_var) override { return E_NOTIMPL; }
  HRESULT LifeCycleCheckOutEx(KORIDBItemInt_var) override { return E_NOTIMPL; }
  HRESULT LifeCycleNewRelease(KORIDBItemInt_var) override { return E_NOTIMPL; }
  HRESULT LifeCycleNewReleaseEx(KORIDBItemInt_var) override { return E_NOTIMPL; }
  HRESULT LifeCycleUndoCheckOut(KORIDBItemInt_var) override { return E_NOTIMPL; }
  HRESULT ReplaceSelectedRevision(KORIDBItemInt_var, const KORUnicodeString&) override { return E_NOTIMPL; }
  HRESULT GetVtiDBItemIntFromKORUnicodeString(const KORUnicodeString&, KORIDBItemInt_var&) override {
    return E_NOTIMPL;
  }
  HRESULT GetVtiDBItemIntFromKORBaseUnknown(KORBaseUnknown*, KORIDBItemInt_var&) override { return E_NOTIMPL; }
  HRESULT GetCurrentItem(KORIDBItemInt_var&) override { return E_NOTIMPL; }
  HRESULT GetCurrentItems(KORListValKORBaseUnknown_var&) override { return E_NOTIMPL; }
  HRESULT GetCurrentDocAsItem(KORIDBItemInt_var&) override { return E_NOTIMPL; }
  HRESULT GetCurrentDocsAsItems(KORListValKORBaseUnknown_var&) override { return E_NOTIMPL; }
  HRESULT GetItemObjectID(KORIDBItemInt_var, int32_t&) override { return E_NOTIMPL; }
  HRESULT GetItemClassID(KORIDBItemInt_var, int16_t&) override { return E_NOTIMPL; }
  HRESULT CopyAndOpenObject(int32_t, int16_t, KORIDBItemInt_var&) override { return E_NOTIMPL; }
  HRESULT CopyObjectFile(int32_t, int16_t, KORIDBItemInt_var&) override { return E_NOTIMPL; }
  int32_t GetUIMode() override { return _uiMode; }
  HRESULT SetUIMode(int32_t mode) override {
    _uiMode = mode;
    return S_OK;
  }
  HRESULT RefreshInfo() override { return S_OK; }
  HRESULT GetStorageName(KORIDBItemInt_var, KORUnicodeString&) override { return E_NOTIMPL; }

  KORUnicodeString _user;

 private:
  int32_t _connected = 0;
  int32_t _uiMode = 1;
};

// Made by its type's code extension, as the module registers its engine.
class TestEngineCreate : public KORBaseUnknown {
  KORDeclareClass
 public:
  // A null argument is refused before anything is made, so the counter does not move. The pointer
  // is stored as a KORBaseUnknown because a void pointer has to be cast back to the very type it
  // was stored from. The reference that comes with new passes to the caller.
  HRESULT CreateInstance(void** out) {
    if (!out) return E_UNEXPECTED;
    *out = static_cast<KORBaseUnknown*>(new TestEngine());
    return S_OK;
  }
};

// Something by name that is no engine.
class NotAnEngine : public KORBaseUnknown {
  KORDeclareClass
};

// The fourth argument is the late type. "ZELTestEngine" makes TestEngineCreate an extension of
// that type, which is how the name leads to it; "KORnull" on the other two means no late type.
KORImplementClass(TestEngine, KORImplementation, KORBaseUnknown, "KORnull", "KORIntegrationTests")
KORImplementClass(TestEngineCreate, KORCodeExtension, KORBaseUnknown, "ZELTestEngine", "KORIntegrationTests")
KORImplementClass(NotAnEngine, KORImplementation, KORBaseUnknown, "KORnull", "KORIntegrationTests")
KORImplementBOA(KORIVtiEngineInt, TestEngine)
KORImplementTIE(KORICreateInstance, TestEngineCreate)
KORImplementFactory(TestEngine)
KORImplementFactory(NotAnEngine)

}  // namespace korint_test

namespace {
using namespace korint_test;

class KORIntegrationEngineManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reset for each test, because the tests compare absolute numbers of engines made.
    EnginesMade() = 0;
    KORDictionaryOwnerScope owner("KORIntegrationTests", "KORIntegrationTests");
    // This name leads straight to the class's creating function. "ZELTestEngine" has no such entry
    // and is reached through the KORICreateInstance entry of its extension below, so the two names
    // take different paths through the manager.
    KORFillDictionary("ByNameEngine", &fctCreateTestEngine);
    // This object can be made by name; it is refused later, when it turns out not to answer
    // KORIVtiEngineInt.
    KORFillDictionary("NotAnEngine", &fctCreateNotAnEngine);
    KORFillDictionary(TestEngine::MetaObject(), KORIVtiEngineInt::MetaObject(), &CreateBOAKORIVtiEngineIntTestEngine);
    KORFillDictionary(TestEngineCreate::MetaObject(), KORICreateInstance::MetaObject(),
                      &CreateTIEKORICreateInstanceTestEngineCreate);
    KORSession::Create();
  }
  void TearDown() override {
    // The session goes before the dictionary entries, as its manager still holds engines whose
    // classes are registered there.
    KORSession::End();
    KORRemoveDictionaryEntries("KORIntegrationTests");
  }
  // Asks for the session's manager at each call and keeps nothing, so after a new session is
  // created it gives that session's manager.
  static KORIVtiEngineManager_var Manager() { return KORIntegrationEngineManager::OfCurrentSession(); }
};

TEST_F(KORIntegrationEngineManagerTest, TheSessionCastsToItsEngineManager) {
  KORIVtiEngineManager_var manager(KORSession::GetPtrSession());
  ASSERT_TRUE(manager);
  EXPECT_TRUE(KORIVtiEngineManager_var(KORSession::GetPtrSession()) == manager) << "one manager per session";
  KORBaseUnknown_var none;
  // Without a current engine the call fails and the handle passed in stays empty.
  EXPECT_EQ(manager->GetCurrentEngine(none), E_FAIL);
  EXPECT_FALSE(none);
}

// One attempt to change engines. The field made counts the engines created by that attempt alone,
// without the one the test sets up first.
struct EngineNameCase {
  const char* label;
  const char* name;
  HRESULT expected;
  int made;
};

class EngineByName : public KORIntegrationEngineManagerTest, public ::testing::WithParamInterface<EngineNameCase> {};

// Each case starts from a current "ByNameEngine". That gives a refusal something to fall back on
// and lets the first case ask for an engine that is already there.
TEST_P(EngineByName, SetCurrentEngineFindsOrRefuses) {
  const EngineNameCase& c = GetParam();
  KORIVtiEngineManager_var manager = Manager();
  ASSERT_EQ(manager->SetCurrentEngine("ByNameEngine"), S_OK);
  EXPECT_EQ(manager->SetCurrentEngine(c.name), c.expected);
  KORString current;
  manager->GetCurrentEngineName(current);
  // A success makes the asked name current, a failure leaves the earlier one. For "NoSuchEngine"
  // the name read back is therefore still "ByNameEngine".
  EXPECT_EQ(current.Std(), SUCCEEDED(c.expected) ? c.name : "ByNameEngine") << "a refusal keeps the engine before";
  // The 1 is the engine set up at the start. Asking for "ByNameEngine" again leaves the total at
  // 1, since the kept engine is used; "ZELTestEngine" brings it to 2, and a refusal adds none.
  EXPECT_EQ(EnginesMade(), 1 + c.made);
}

// The empty name has a result of its own, E_INVALIDARG, where a name that leads to no engine gives
// E_FAIL. The labels name the tests because gtest takes only letters, digits and underscores
// there, which rules out the empty name itself.
INSTANTIATE_TEST_SUITE_P(Names, EngineByName,
                         ::testing::Values(EngineNameCase{"CreateByName", "ByNameEngine", S_OK, 0},
                                           EngineNameCase{"CodeExtensionOfType", "ZELTestEngine", S_OK, 1},
                                           EngineNameCase{"UnknownName", "NoSuchEngine", E_FAIL, 0},
                                           EngineNameCase{"NotAnEngine", "NotAnEngine", E_FAIL, 0},
                                           EngineNameCase{"EmptyName", "", E_INVALIDARG, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORIntegrationEngineManagerTest, AnEngineIsKeptForTheSessionAndGoesWithIt) {
  KORIVtiEngineManager_var manager = Manager();
  ASSERT_EQ(manager->SetCurrentEngine("ZELTestEngine"), S_OK);
  KORBaseUnknown_var current;
  ASSERT_EQ(manager->GetCurrentEngine(current), S_OK);
  KORIVtiEngineInt_var engine(current.get());
  ASSERT_TRUE(engine);
  // Puts a mark on this engine: a newly made one would answer 0 to IsConnected further down.
  EXPECT_EQ(engine->Connect("alice", ""), S_OK);
  ASSERT_EQ(manager->SetCurrentEngine("ZELTestEngine"), S_OK);
  KORBaseUnknown_var again;
  manager->GetCurrentEngine(again);
  EXPECT_EQ(KORIVtiEngineInt_var(again.get())->IsConnected(), 1) << "the same engine, its state kept";
  EXPECT_EQ(EnginesMade(), 1);
  // The handles current and again refer to the same engine and would raise the count from 2 to 4.
  // The manager's handle goes too, so that the test does not hold on to the manager when the
  // session ends.
  current = nullptr;
  again = nullptr;
  manager = nullptr;
  const ULONG held = engine->GetRefCount();
  EXPECT_EQ(held, 2u) << "our handle and the manager's";

  KORSession::End();
  EXPECT_EQ(engine->GetRefCount(), 1u) << "the session's end let the engine go";
  // The old engine is let go before the next session starts; that session is the one TearDown
  // ends.
  engine = nullptr;
  KORSession::Create();
  KORBaseUnknown_var fresh;
  EXPECT_EQ(Manager()->GetCurrentEngine(fresh), E_FAIL) << "a new session starts without a current engine";
}

}  // namespace
