// Two PDM clients on one installation, as two users' processes share its database: a write waits for the other
// user's (then fails as busy, changing nothing), readers never wait, and each rule is checked in the
// transaction that applies it.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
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

TEST_F(KORPdmSharedDatabaseTest, TheSaveOperationsLeaseIsTheSettingsWholeSecondsElseHalfAMinute) {
  struct Case {
    const char* value;
    std::chrono::milliseconds lease;
  };
  for (const Case& c : {Case{"5", 5000ms}, Case{"0", 0ms}, Case{"", 30000ms}, Case{"later", 30000ms}, Case{"86401", 30000ms}}) {
    SCOPED_TRACE(std::string("setting '") + c.value + "'");
    KORPdmConfig config;
    ASSERT_TRUE(KORPdmConfig::Load(otherClient->Installation().ConfigPath(), config).IsOk());
    ASSERT_TRUE(config.SetValue(KORPdmSession::SaveOperationLeaseSetting, c.value).IsOk());
    EXPECT_EQ(otherClient->CreateSession().SaveOperationLease(), c.lease);
  }
}

// Each definition is made by this connection after the other administrator's connection changed the schema
// this one read at its start: its rules are those of the database as it is then.
TEST_F(KORPdmSharedDatabaseTest, SchemaDefinitionsCheckTheirRulesAgainstTheDatabaseAsItIsThen) {
  using Definition = std::function<KORPdmStatus(KORPdmDatabase&)>;
  auto part = [](int16_t id, const char* name, const char* table) {
    return KORPdmClassDef{id, name, C::Part, KORPdmClassType::Document, table, {{"RQX_SIZE", "RQX_SIZE"}}};
  };
  struct Case {
    const char* what;
    Definition theirs;  // by the other connection
    Definition mine;    // then by this one
    const char* refusal;  // part of the refusal, or nullptr when it is allowed
  };
  const Case cases[] = {
      {"a class of an identifier the other defined",
       [&](KORPdmDatabase& db) { return db.DefineClass(part(600, "Gasket", "GASKET")); },
       [&](KORPdmDatabase& db) { return db.DefineClass(part(600, "Seal", "SEAL")); }, "class 600 exists already"},
      {"a class of a name the other defined",
       [&](KORPdmDatabase& db) { return db.DefineClass(part(601, "Shim", "SHIM")); },
       [&](KORPdmDatabase& db) { return db.DefineClass(part(602, "Shim", "SHIM2")); }, "is empty or taken"},
      {"a look-up value the other added",
       [](KORPdmDatabase& db) { return db.AddLookUp({C::Phase, 77, "P77", "Phase 77"}); },
       [](KORPdmDatabase& db) { return db.AddLookUp({C::Phase, 77, "P77", "Phase 77"}); }, "exists already"},
      {"an operation the other defined, allowed on a class",
       [](KORPdmDatabase& db) { return db.DefineOperation(90, "INSPECT"); },
       [](KORPdmDatabase& db) { return db.AllowOperationOnClass(C::Part, "INSPECT"); }, nullptr},
      {"the display attributes of a class the other defined",
       [&](KORPdmDatabase& db) { return db.DefineClass(part(603, "Washer", "WASHER")); },
       [](KORPdmDatabase& db) { return db.SetDisplayAttributes(603, {"RQX_SIZE"}); }, nullptr},
      {"a user the other added",
       [](KORPdmDatabase& db) { return db.AddUser("third", "pw4", false, KORPdmHashStrength::Minimum); },
       [](KORPdmDatabase& db) { return db.AddUser("third", "pw5", false, KORPdmHashStrength::Minimum); },
       "exists already"},
  };
  KORPdmDatabase& mine = session.Database();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const KORPdmStatus theirs = c.theirs(other.Database());
    ASSERT_TRUE(theirs.IsOk()) << theirs.Message();
    KORPdmStatus status;
    try {
      status = c.mine(mine);
    } catch (const KORPdmError& error) {
      ADD_FAILURE() << "the definition broke on the database instead of answering: " << error.what();
      continue;
    }
    if (c.refusal) {
      EXPECT_FALSE(status.IsOk());
      EXPECT_NE(status.Message().find(c.refusal), std::string::npos) << status.Message();
    } else {
      EXPECT_TRUE(status.IsOk()) << status.Message();
    }
  }
  // What this connection knows now is what the database holds.
  const KORPdmMetaInfo& meta = mine.MetaInfo();
  EXPECT_EQ(meta.Class(600)->name, "Gasket");
  const auto operations = meta.OperationsForClass(C::Part);
  EXPECT_TRUE(std::any_of(operations.begin(), operations.end(), [](const KORPdmOperationDef& o) { return o.name == "INSPECT"; }));
  ExpectWhole();
}

// A group of operations in one transaction, as the PDM runs an operation on several objects: the files of
// its operations change only once the whole group is kept, and a refusal of one leaves every object, every
// vault file and every work file as it was.
TEST_F(KORPdmSharedDatabaseTest, OperationsJoinedInOneTransactionChangeFilesOnlyWhenAllOfItIsKept) {
  ASSERT_TRUE(life.CheckIn(bolt).IsOk());
  const KORPdmObjectRef washer = Create(store, "washer.KORPart");
  ASSERT_TRUE(life.CheckIn(washer).IsOk());
  ASSERT_TRUE(life.CheckOut(washer).IsOk());
  KORTestWriteFile(Info(washer).WorkPath(), "the washer changed");
  const KORPdmObjectRef nut = Create(store, "nut.KORPart");
  ASSERT_TRUE(life.CheckIn(nut).IsOk());
  const std::string theirs = (std::filesystem::path(pdm.Folder()) / "other-work").string();
  ASSERT_TRUE(other.LifeCycle().CheckOut(nut, theirs).IsOk());
  const std::string target = (std::filesystem::path(pdm.Folder()) / "mine").string();
  const std::string checkedOut = (std::filesystem::path(target) / "bolt.KORPart").string();
  const std::string before = pdm.Snapshot();
  {
    KORPdmDatabase::Batch group(session.Database());
    ASSERT_TRUE(life.CheckIn(washer).IsOk());
    ASSERT_TRUE(life.CheckOut(bolt, target).IsOk());
    EXPECT_FALSE(std::filesystem::exists(checkedOut)) << "the file waits for the group to be kept";
    const KORPdmStatus refused = life.CheckOut(nut, target);
    ASSERT_FALSE(refused.IsOk());
    EXPECT_NE(refused.Message().find("checked out by other"), std::string::npos) << refused.Message();
  }
  EXPECT_EQ(pdm.Snapshot(), before) << "the washer's vault copy, the bolt's state and every folder as they were";
  ExpectWhole();

  {
    KORPdmDatabase::Batch group(session.Database());
    ASSERT_TRUE(life.CheckIn(washer).IsOk());
    ASSERT_TRUE(life.CheckOut(bolt, target).IsOk());
    group.Commit();
    EXPECT_TRUE(group.Kept().IsOk()) << group.Kept().Message();
  }
  EXPECT_EQ(KORTestReadFile(checkedOut), "content of bolt.KORPart");
  EXPECT_EQ(Info(bolt).state, KORPdmState::CheckedOut);
  EXPECT_EQ(Info(washer).state, KORPdmState::CheckedIn);
  EXPECT_EQ(KORTestReadFile(Info(washer).vaultFile), "the washer changed");
  ExpectWhole();
}

// The administrator takes a right away in an operation of his while this user's write waits for it: the
// write, once it runs, reads the right as the operation left it.
TEST_F(KORPdmSharedDatabaseTest, ARightTakenAwayWhileAWriteWaitsIsMissingWhenTheWriteRuns) {
  KORPdmSession& admin = Login(*otherClient, "admin", KORTestPdmInstallation::kAdminPassword);
  const KORPdmObjectRef nut = Create(store, "nut.KORPart");
  KORPdmRecord number;
  ASSERT_TRUE(number.SetValue("RQX_PART_NUMBER", KORPdmValue("PN-7")).IsOk());
  const KORPdmRecord screwRecord = KORPdmDocumentRecord(pdm.WorkFile("screw.KORPart", "screw"));
  struct Case {
    std::vector<const char*> rights;
    std::function<KORPdmStatus()> write;
  };
  const Case cases[] = {
      {{"EDIT"}, [&] { return store.SetAttributes(bolt, number); }},
      {{"EDIT", "SAVE"}, [&] { return store.ReplaceLinks(bolt, {"RQX_KOR_DESIGN_LNK"}, {{nut, "RQX_KOR_DESIGN_LNK", 1, {}}}); }},
      {{"SAVE"}, [&] {
         KORPdmObjectRef screw;
         return store.CreateObject(C::Part, screwRecord, screw);
       }},
      {{"DELETE"}, [&] { return store.DeleteObject(nut, false); }},
  };
  // Everything the PDM keeps but the rights, which the administrator changes.
  auto withoutRights = [&] {
    std::string snapshot = pdm.Snapshot();
    const size_t rights = snapshot.find("[PDM_OPERATION_RIGHTS]");
    return snapshot.erase(rights, snapshot.find("\n[", rights + 1) - rights);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rights.front());
    const std::string before = withoutRights();
    admin.Database().BeginSaveOperation();
    for (const char* right : c.rights) ASSERT_TRUE(admin.Database().SetOperationRight("designer", right, false).IsOk());
    auto waiting = std::async(std::launch::async, c.write);
    ASSERT_EQ(waiting.wait_for(200ms), std::future_status::timeout) << "the write waits for the operation";
    ASSERT_TRUE(admin.Database().EndSaveOperation().IsOk());
    const KORPdmStatus refused = waiting.get();
    EXPECT_FALSE(refused.IsOk());
    EXPECT_NE(refused.Message().find("has no right to " + std::string(c.rights.front())), std::string::npos)
        << refused.Message();
    for (const char* right : c.rights) ASSERT_TRUE(admin.Database().SetOperationRight("designer", right, true).IsOk());
    EXPECT_EQ(withoutRights(), before) << "nothing of the refused write";
  }
}

// A client that opened a save operation and never comes back (hung, or a script waiting on something else)
// holds the write lock only until its lease runs out: then the operation is rolled back, the other users'
// writes go through, and its late caller is refused and told.
TEST_F(KORPdmSharedDatabaseTest, ASaveOperationLeftOpenPastItsLeaseIsAbandonedAndItsCallerTold) {
  session.Database().SetSaveOperationLease(200ms);
  other.Database().SetBusyWait(5s);
  session.Database().BeginSaveOperation();
  KORPdmObjectRef nut;
  ASSERT_TRUE(store.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("nut.KORPart", "nut")), nut).IsOk());

  KORPdmObjectRef washer;
  const KORPdmStatus theirs =
      other.ObjectStore().CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("washer.KORPart", "washer")), washer);
  ASSERT_TRUE(theirs.IsOk()) << theirs.Message();

  KORPdmObjectRef screw;
  const KORPdmRecord screwRecord = KORPdmDocumentRecord(pdm.WorkFile("screw.KORPart", "screw"));
  EXPECT_THROW((void)store.CreateObject(C::Part, screwRecord, screw), KORPdmAbandonedError);
  const KORPdmStatus ended = session.Database().EndSaveOperation();
  EXPECT_FALSE(ended.IsOk());
  EXPECT_NE(ended.Message().find("was left open for 200 ms without a call and was abandoned: none of its writes were kept"),
            std::string::npos)
      << ended.Message();
  std::vector<KORPdmObjectInfo> objects;
  ASSERT_TRUE(other.ObjectStore().ListObjects(objects).IsOk());
  std::vector<std::string> names;
  for (const KORPdmObjectInfo& object : objects)
    if (!object.fileName.empty()) names.push_back(object.fileName);
  EXPECT_EQ(names, (std::vector<std::string>{"bolt.KORPart", "washer.KORPart"}));

  // The next operation is one as before.
  session.Database().BeginSaveOperation();
  ASSERT_TRUE(store.CreateObject(C::Part, screwRecord, screw).IsOk());
  ASSERT_TRUE(session.Database().EndSaveOperation().IsOk());
  EXPECT_EQ(Info(screw).fileName, "screw.KORPart");
  ExpectWhole();
}

// The bound is on the time without a call: an operation whose caller keeps working is kept however long it
// takes.
TEST_F(KORPdmSharedDatabaseTest, ASaveOperationWhoseCallerKeepsCallingOutlivesItsLease) {
  session.Database().SetSaveOperationLease(1s);
  session.Database().BeginSaveOperation();
  KORPdmObjectRef nut;
  ASSERT_TRUE(store.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("nut.KORPart", "nut")), nut).IsOk());
  for (int call = 0; call < 8; ++call) {
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(store.RetrieveObject(nut, *std::make_unique<KORPdmObjectInfo>()).IsOk());
  }
  const KORPdmStatus ended = session.Database().EndSaveOperation();
  EXPECT_TRUE(ended.IsOk()) << ended.Message();
  EXPECT_EQ(Info(nut).fileName, "nut.KORPart");
}
