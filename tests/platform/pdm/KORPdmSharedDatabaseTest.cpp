// Two PDM clients on one installation, as two users' processes share its database: a write waits for the other
// user's (then fails as busy, changing nothing), readers never wait, and each rule is checked in the
// transaction that applies it.
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "KORPdmIntegrity.h"
#include "KORPdmTestInstallation.h"

namespace C = KORPdmDefaultClass;
using namespace std::chrono_literals;

namespace {

class KORPdmSharedDatabaseTest : public KORPdmDesignerTest {
 protected:
  KORPdmObjectStore store = session.ObjectStore();
  KORPdmLifeCycle life = session.LifeCycle();
  KORPdmObjectRef bolt = Create(store, "bolt.KORPart");

  // The other user's client: a process of its own, with its own connection to the database.
  std::unique_ptr<KORPdmClient> otherClient = StartOtherClient();
  KORPdmSession& other = Login(*otherClient, "other", "pw3");

  std::unique_ptr<KORPdmClient> StartOtherClient() {
    std::unique_ptr<KORPdmClient> client;
    auto status = KORPdmClient::Start(pdm.Folder(), client);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return client;
  }
  static KORPdmSession& Login(KORPdmClient& client, const std::string& login, const std::string& password) {
    KORPdmSession& made = client.CreateSession();
    auto status = made.OpenDatabaseConnection("VANTOREL", KORTestPdmInstallation::kConnectionPassword);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    status = made.UserLogin(login, password);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return made;
  }
  KORPdmObjectRef Create(KORPdmObjectStore& in, const std::string& name) {
    KORPdmObjectRef ref;
    auto status = in.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile(name, "content of " + name)), ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  KORPdmObjectInfo Info(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    auto status = store.RetrieveObject(ref, info);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return info;
  }
  void ExpectWhole() {
    std::vector<std::string> problems;
    auto status = KORPdmIntegrity::Check(session.Database(), problems);
    ASSERT_TRUE(status.IsOk()) << status.Message();
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
  }
};

}  // namespace

TEST_F(KORPdmSharedDatabaseTest, AWriteWaitsForAnotherUsersOperationAndPastTheWaitFailsAsBusyChangingNothing) {
  session.Database().BeginSaveOperation();
  other.Database().SetBusyWait(150ms);
  KORPdmObjectStore others = other.ObjectStore();
  // Readers never wait for the writer.
  KORPdmObjectInfo seen;
  EXPECT_TRUE(others.RetrieveObject(bolt, seen).IsOk());
  const KORPdmRecord nutRecord = KORPdmDocumentRecord(pdm.WorkFile("nut.KORPart", "nut"));
  const std::string before = pdm.Snapshot();
  KORPdmObjectRef nut;
  const auto start = std::chrono::steady_clock::now();
  try {
    (void)others.CreateObject(C::Part, nutRecord, nut);
    ADD_FAILURE() << "a write past the wait is refused";
  } catch (const KORPdmBusyError& busy) {
    EXPECT_NE(std::string(busy.what()).find("the PDM is busy"), std::string::npos) << busy.what();
  }
  EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms) << "the write waited before it gave up";
  EXPECT_EQ(pdm.Snapshot(), before);
  // A save operation is refused as busy too, before any of its saves.
  EXPECT_THROW(other.Database().BeginSaveOperation(), KORPdmBusyError);
  EXPECT_FALSE(other.Database().InSaveOperation());

  ASSERT_TRUE(session.Database().EndSaveOperation().IsOk());
  auto status = others.CreateObject(C::Part, nutRecord, nut);
  EXPECT_TRUE(status.IsOk()) << status.Message();
  ExpectWhole();
}

TEST_F(KORPdmSharedDatabaseTest, AWriteWaitingWithinItsBoundGoesThroughOnceTheOtherUsersOperationEnds) {
  session.Database().BeginSaveOperation();
  auto waiting = std::async(std::launch::async, [&] {
    KORPdmObjectRef nut;
    return other.ObjectStore().CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("nut.KORPart", "nut")), nut);
  });
  EXPECT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "the write waits for the operation";
  ASSERT_TRUE(session.Database().EndSaveOperation().IsOk());
  auto status = waiting.get();
  EXPECT_TRUE(status.IsOk()) << status.Message();
}

// Both users ask while the first's operation holds the database: the second's check out reads the object
// only once the first's is committed, and is refused with the holder's name.
TEST_F(KORPdmSharedDatabaseTest, OfTwoUsersCheckingOutOneObjectAtOnceTheSecondIsToldWhoHoldsIt) {
  ASSERT_TRUE(life.CheckIn(bolt).IsOk());
  const std::string theirs = (std::filesystem::path(pdm.Folder()) / "other-work").string();
  session.Database().BeginSaveOperation();
  auto second = std::async(std::launch::async, [&] { return other.LifeCycle().CheckOut(bolt, theirs); });
  ASSERT_EQ(second.wait_for(200ms), std::future_status::timeout) << "the second check out waits";
  ASSERT_TRUE(life.CheckOut(bolt).IsOk());
  ASSERT_TRUE(session.Database().EndSaveOperation().IsOk());
  const KORPdmStatus refused = second.get();
  ASSERT_FALSE(refused.IsOk());
  EXPECT_NE(refused.Message().find("checked out by designer"), std::string::npos) << refused.Message();
  const KORPdmObjectInfo info = Info(bolt);
  EXPECT_EQ(info.state, KORPdmState::CheckedOut);
  EXPECT_EQ(info.checkedOutBy, "designer");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(theirs) / "bolt.KORPart")) << "nothing copied for the refused";
  ExpectWhole();
}

// The life cycle's rules hold for the object's attributes: a checked-in object changes only through a check
// out, but for the integration's bookkeeping of its files.
TEST_F(KORPdmSharedDatabaseTest, AttributesChangeUnderTheRulesOfTheFile) {
  auto record = [](const char* name, KORPdmValue value) {
    KORPdmRecord values;
    EXPECT_TRUE(values.SetValue(name, std::move(value)).IsOk());
    return values;
  };
  const KORPdmRecord value = record("RQX_PART_NUMBER", KORPdmValue("PN-2"));
  const KORPdmRecord stamp = record("RQX_CAD_DIRTYFLAG", KORPdmValue(int64_t{1234}));
  KORPdmObjectStore others = other.ObjectStore();
  EXPECT_TRUE(store.SetAttributes(bolt, value).IsOk()) << "a new object";
  ASSERT_TRUE(life.CheckIn(bolt).IsOk());
  const std::string before = pdm.Snapshot();
  for (KORPdmObjectStore* who : {&store, &others}) {
    const KORPdmStatus refused = who->SetAttributes(bolt, value);
    EXPECT_FALSE(refused.IsOk());
    EXPECT_NE(refused.Message().find("RQX_PART_NUMBER changes only once it is checked out"), std::string::npos)
        << refused.Message();
  }
  EXPECT_EQ(pdm.Snapshot(), before);
  EXPECT_TRUE(others.SetAttributes(bolt, stamp).IsOk()) << "the time of a local file is no value of the document";
  ASSERT_TRUE(life.CheckOut(bolt).IsOk());
  EXPECT_TRUE(store.SetAttributes(bolt, value).IsOk()) << "checked out to the writer";
  EXPECT_FALSE(others.SetAttributes(bolt, value).IsOk()) << "checked out to another user";
}

TEST_F(KORPdmSharedDatabaseTest, TheWaitIsTheSettingsWholeSecondsElseAMinute) {
  struct Case {
    const char* value;
    std::chrono::milliseconds wait;
  };
  for (const Case& c : {Case{"5", 5000ms}, Case{"0", 0ms}, Case{"", 60000ms}, Case{"soon", 60000ms}, Case{"-3", 60000ms},
                        Case{"86401", 60000ms}}) {
    SCOPED_TRACE(std::string("setting '") + c.value + "'");
    KORPdmConfig config;
    ASSERT_TRUE(KORPdmConfig::Load(otherClient->Installation().ConfigPath(), config).IsOk());
    ASSERT_TRUE(config.SetValue(KORPdmSession::BusyWaitSetting, c.value).IsOk());
    EXPECT_EQ(otherClient->CreateSession().BusyWait(), c.wait);
  }
}
