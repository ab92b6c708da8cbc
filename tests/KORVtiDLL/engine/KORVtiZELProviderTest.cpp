// The provider the host's integration layer reaches through the engine, against a fresh PDM installation
// after a real connect: whether objects exist, the file catalogue's answers, target names, display names,
// the environment emptied at each change of connection status, and its answers with no or a dead client.
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "CCADDllAppTestSupport.h"
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"
#include "KORIVtiEngineManager.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORPdmSetup.h"
#include "KORSession.h"
#include "KORDocumentServices.h"
#include "KORTestFiles.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "engine/KORVtiEventsSink.h"
#include "session/KORVtiFeatureSwitches.h"
#include "KORVtiPdmFixture.h"
#include "KORPdmTestInstallation.h"
#include "ZELEngine.h"
#include "engine/KORVtiZELProvider.h"

namespace {

namespace fs = std::filesystem;
namespace C = KORPdmDefaultClass;

// Puts the provider's answers beside what the PDM, the disk and the Holvane tables really hold.
// Most tests connect through the engine, bring a document to a chosen state with Document(),
// sometimes delete or restamp a file behind the PDM, and then compare return code and outputs.
// Engine() and Provider() fetch their object at first use and keep it for the test, so when
// Provider() is first called decides whether a provider is alive at a change of connection.
// TearDown lets go of both before the session ends.
class KORVtiZELProviderTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("provider test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
  }
  // The provider goes before the engine it was obtained from, and both before the session ends and
  // the event sink is reset. The base class, set up first, is torn down last.
  void TearDown() override {
    _provider = nullptr;
    _engine = nullptr;
    KORSession::End();
    KORVtiResetVtEventsSink();
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }

  // Returns the member itself, so the fetched engine stays the same for the whole test. A failed
  // fetch is reported by EXPECT_TRUE without ending the test, and the next call tries again
  // because the member is still empty.
  KORIVtiEngineInt_var& Engine() {
    if (!_engine) _engine = KORVtiTestEngine();
    EXPECT_TRUE(_engine);
    return _engine;
  }
  // The provider is reached by converting the engine's pointer to the provider interface, the way
  // a caller outside would get it, and not by constructing one.
  KORIVtiProvider_var& Provider() {
    if (!_provider) _provider = KORIVtiProvider_var(Engine().get());
    EXPECT_TRUE(_provider);
    return _provider;
  }
  // A failed ASSERT leaves this helper and not the test that called it, so the error is recorded
  // but the test's next lines still run.
  void ConnectThroughEngine() {
    ASSERT_EQ(KORVtiTestConnectThroughEngine(), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }
  // A document object of the file, with that component name, taken to `state` (0 new, 1 checked in, 2
  // checked out again).
  KORPdmObjectRef Document(const std::string& name, int state, const std::string& component = "") {
    // WorkFile writes the file first, with its own name as content, and its path becomes
    // FILE_NAME. The checks are EXPECT because an ASSERT cannot be used in a function that returns
    // a value.
    KORPdmRecord record;
    EXPECT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile(name, name))).IsOk());
    // Left out when empty, so that a plain document has no component name at all; the UUID test
    // relies on such an object being refused.
    if (!component.empty()) {
      EXPECT_TRUE(record.SetValue("RQX_COMPONENT_NAME", KORPdmValue(component)).IsOk());
    }
    KORPdmObjectRef ref;
    const KORPdmStatus made = CoreSession().ObjectStore().CreateObject(C::Part, record, ref);
    EXPECT_TRUE(made.IsOk()) << made.Message();
    ToState(ref, state);
    return ref;
  }
  // Computes where WorkFile puts a file without creating it, so it also serves to delete a file or
  // to ask about one already gone.
  std::string WorkPath(const std::string& name) const { return (fs::path(Folder()) / "work" / name).string(); }

 private:
  KORIVtiEngineInt_var _engine;
  KORIVtiProvider_var _provider;
};

TEST_F(KORVtiZELProviderTest, AnObjectIsFoundWhenThePdmHoldsItAndANewOrCheckedOutOneOnlyWithItsFile) {
  ConnectThroughEngine();
  struct Case {
    const char* what;
    int state;
    bool removeWorkFile;
    int found;
  };
  // States 0 and 2 depend on the file in the work folder, state 1 does not: the same removal gives
  // 0 for the checked out object and 1 for the checked in one.
  const Case cases[] = {
      {"new, file in place", 0, false, 1},
      {"new, file gone", 0, true, 0},
      {"checked out, file gone", 2, true, 0},
      {"checked in, work file gone: the vault keeps it", 1, true, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "found" + std::to_string(n++) + ".KORPart";
    const KORPdmObjectRef ref = Document(name, c.state);
    if (c.removeWorkFile) {
      std::error_code error;
      // Permissions are opened first so that a file left read-only cannot hinder the removal. The
      // error_code overloads keep either call from throwing out of the test.
      fs::permissions(WorkPath(name), fs::perms::owner_all, error);
      fs::remove(WorkPath(name), error);
    }
    // Starts at -1, which is neither answer, so a 0 or 1 must have been written by the call.
    int32_t found = -1;
    EXPECT_EQ(Provider()->IsObjectFound(ref.classId, ref.objectId, found), S_OK);
    EXPECT_EQ(found, c.found);
  }
  int32_t found = -1;
  // Two kinds of "no" are kept apart: an unknown object of a known class is a valid question
  // answered 0 with S_OK, while an unknown class is a failed call that still leaves 0 in the
  // output.
  EXPECT_EQ(Provider()->IsObjectFound(C::Part, 987654, found), S_OK) << "an object the PDM does not hold";
  EXPECT_EQ(found, 0);
  EXPECT_EQ(Provider()->IsObjectFound(int16_t(31111), 1, found), E_FAIL) << "no such class";
  EXPECT_EQ(found, 0);
}

TEST_F(KORVtiZELProviderTest, TheFileCatalogueTellsWhichStoredObjectAFileHolds) {
  ConnectThroughEngine();
  const KORPdmObjectRef hub = Document("hub.KORPart", 1);
  // In state 0 the PDM holds the object, but the file lying in the work folder was written by the
  // test. This is the difference from hub, which was checked in.
  const KORPdmObjectRef fresh = Document("fresh.KORPart", 0);
  (void)fresh;
  const std::string stray = WorkFile("stray.KORPart", "stray");

  int32_t classId = 0, objectId = 0;
  EXPECT_EQ(Provider()->GetInfoFromFileCatalog(WorkPath("hub.KORPart").c_str(), classId, objectId), S_OK);
  EXPECT_EQ(classId, hub.classId);
  EXPECT_EQ(objectId, hub.objectId);

  struct Refused {
    const char* what;
    std::string path;
  };
  for (const Refused& r : {Refused{"a file the catalogue never had", stray},
                           Refused{"a new object's file, never written by the PDM", WorkPath("fresh.KORPart")},
                           Refused{"a path with nothing behind it", "/nowhere/none.KORPart"},
                           Refused{"an empty path", ""}}) {
    SCOPED_TRACE(r.what);
    // Both outputs still hold the identifiers of hub or of the case before; -1 makes anything
    // written on a refusal visible.
    classId = -1;
    objectId = -1;
    EXPECT_EQ(Provider()->GetInfoFromFileCatalog(r.path.c_str(), classId, objectId), E_FAIL);
    EXPECT_EQ(objectId, -1) << "nothing is written on a refusal";
  }

  // Catalogued but gone from the disk: the catalogue still names the object, and says the file is missing.
  std::error_code error;
  fs::permissions(WorkPath("hub.KORPart"), fs::perms::owner_all, error);
  fs::remove(WorkPath("hub.KORPart"), error);
  // The answer is 1, which is neither S_OK (0) nor a failure code. A caller testing with SUCCEEDED
  // accepts it, so one that needs the file itself has to compare with S_OK.
  EXPECT_EQ(Provider()->GetInfoFromFileCatalog(WorkPath("hub.KORPart").c_str(), classId, objectId), 1);
  // The loop above left -1 here, so the identifier was written by this call although the file is
  // gone.
  EXPECT_EQ(objectId, hub.objectId);
}

TEST_F(KORVtiZELProviderTest, TheTimeStampIsTheStoredFilesAndTheUuidTheObjectsComponentName) {
  ConnectThroughEngine();
  const KORPdmObjectRef gear = Document("gear.KORPart", 1, "c0ffee-gear");
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(gear, info).IsOk());
  ASSERT_FALSE(info.vaultFile.empty());
  // A known time on the vault's copy, so the answer shows it is read from there.
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  // 400 days back is far from the time of the work file written a moment ago, so an answer taken
  // from the work folder could not match by chance.
  fs::last_write_time(info.vaultFile, stamp);
  // The time is read back with stat rather than converted from `stamp`: the file clock may count
  // from another origin, and st_mtime is in whole seconds like GetSeconds().
  struct stat vault {};
  ASSERT_EQ(::stat(info.vaultFile.c_str(), &vault), 0);

  KORTime* time = nullptr;
  ASSERT_EQ(Provider()->GetTimeStampFromFileCatalog(WorkPath("gear.KORPart").c_str(), time), S_OK);
  ASSERT_NE(time, nullptr);
  EXPECT_EQ(time->GetSeconds(), static_cast<int64_t>(vault.st_mtime));
  // The provider hands over a new time object and the caller must delete it. The pointer is then
  // nulled so that the refusal below can be seen to leave it alone.
  delete time;
  time = nullptr;
  EXPECT_EQ(Provider()->GetTimeStampFromFileCatalog(WorkFile("other.KORPart", "x").c_str(), time), E_FAIL);
  EXPECT_EQ(time, nullptr);

  KORUnicodeString uuid;
  EXPECT_EQ(Provider()->GetUUID(WorkPath("gear.KORPart").c_str(), gear.classId, gear.objectId, uuid), S_OK);
  EXPECT_EQ(uuid.ToUTF8(), "c0ffee-gear");
  // The file must be catalogued, and the object named must be there and have a component name.
  const KORPdmObjectRef plain = Document("plain.KORPart", 1);
  // Emptied once for the three refusals that follow, each breaking one condition: an object
  // without component name, an object number the PDM does not hold, and a file the catalogue does
  // not know. One check at the end covers them all.
  uuid = KORUnicodeString();
  EXPECT_EQ(Provider()->GetUUID(WorkPath("plain.KORPart").c_str(), plain.classId, plain.objectId, uuid), E_FAIL);
  EXPECT_EQ(Provider()->GetUUID(WorkPath("gear.KORPart").c_str(), gear.classId, 987654, uuid), E_FAIL);
  EXPECT_EQ(Provider()->GetUUID(WorkFile("loose.KORPart", "x").c_str(), gear.classId, gear.objectId, uuid), E_FAIL);
  EXPECT_TRUE(uuid.IsEmpty());
}

TEST_F(KORVtiZELProviderTest, TargetNamesLoseTheObjectAndClassIdentifiers) {
  // Made directly and without a connection, since the renaming is called here with nothing but a
  // name and two numbers. The test owns this reference and gives it back with Release() at the
  // end.
  auto* provider = static_cast<KORVtiZELProvider*>(KORObjectAllocator::New<KORVtiZELProvider>());
  struct Case {
    const char* name;
    int32_t objectId;
    int16_t classId;
    const char* expected;
  };
  // An identifier goes only as a suffix behind an underscore, before any extension: "part_1234_17"
  // loses both, "part_17.cgr" loses the class and keeps ".cgr". In "a1234_b" the number stands
  // inside the name and stays. The minus sign belongs to the identifier, so class -3 takes "_-3"
  // off "x_-3".
  for (const Case& c : {Case{"part_1234_17", 1234, 17, "part"}, Case{"part_1234", 1234, 17, "part"},
                        Case{"part_17.cgr", 1234, 17, "part.cgr"}, Case{"gear", 1234, 17, "gear"},
                        Case{"a1234_b", 1234, 17, "a1234_b"}, Case{"x_-3", 5, -3, "x"}}) {
    KORUnicodeString name(c.name);
    EXPECT_EQ(provider->ModifyTargetName(name, c.objectId, c.classId), S_OK);
    EXPECT_EQ(name.ToUTF8(), c.expected) << c.name;
  }
  provider->Release();
}

TEST_F(KORVtiZELProviderTest, TheLightFileOfADocumentWorkedOnWhereItLiesIsNamedNotCopied) {
  ConnectThroughEngine();
  // In these two states the document is worked on in the work folder, so there is nothing to fetch
  // from the vault.
  for (int state : {0, 2}) {
    SCOPED_TRACE(state);
    const std::string name = "wheel" + std::to_string(state) + ".KORPart";
    const KORPdmObjectRef ref = Document(name, state);
    KORUnicodeString folder, fileName;
    // The answer 1 tells the caller that a name was given but no file made. For state 0 the name
    // ends in "wheel0.KORPart.cgr", and the folder output receives the full path of the document,
    // file name included.
    EXPECT_EQ(Provider()->GetCgrFile(ref.objectId, ref.classId, folder, fileName), 1);
    EXPECT_EQ(folder.ToUTF8(), WorkPath(name)) << "an empty folder receives where the file lies";
    EXPECT_EQ(fs::path(fileName.ToUTF8()).filename().string(), name + ".cgr");
    EXPECT_FALSE(fs::exists(fileName.ToUTF8()));

    // Outputs given by the caller stay as they are.
    KORUnicodeString mine = "/tmp/mine", given = "given.cgr";
    EXPECT_EQ(Provider()->GetCgrFile(ref.objectId, ref.classId, mine, given), 1);
    EXPECT_EQ(mine.ToUTF8(), "/tmp/mine");
    EXPECT_EQ(given.ToUTF8(), "given.cgr");
  }
  // A checked-in document whose vault holds no light file: the copy fails and nothing is named.
  const KORPdmObjectRef stored = Document("stored.KORPart", 1);
  const std::string out = (fs::path(Folder()) / "work").string();
  KORUnicodeString folder = out.c_str(), fileName;
  EXPECT_EQ(Provider()->GetCgrFile(stored.objectId, stored.classId, folder, fileName), E_FAIL);
  EXPECT_TRUE(fileName.IsEmpty());
  EXPECT_FALSE(fs::exists(fs::path(out) / "stored.KORPart.cgr"));
  // One identifier is made invalid at a time while the other stays good, so each is seen to be
  // checked by itself.
  for (auto [objectId, classId] : {std::pair<int32_t, int16_t>{-1, stored.classId}, {stored.objectId, int16_t(-1)}}) {
    EXPECT_EQ(Provider()->GetCgrFile(objectId, classId, folder, fileName), E_FAIL);
  }
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(Provider()->GetCgrFile(stored.objectId, stored.classId, folder, fileName), E_FAIL) << "not connected";
}

TEST_F(KORVtiZELProviderTest, TheLightFileOfADocumentInTheVaultIsCopiedFromIt) {
  ConnectThroughEngine();
  for (int state : {1, 3}) {
    SCOPED_TRACE(state);
    const std::string name = "gear" + std::to_string(state) + ".KORPart";
    // The light file must lie beside the document before Document() brings it to its state,
    // because that is when the vault gets its copies. Without it GetCgrFile fails, as the stored
    // document of the test before shows.
    WorkFile(name + ".cgr", "light of " + name);
    const KORPdmObjectRef ref = Document(name, state);
    // A folder for each state, so that a copy left by the first round cannot pass for one made by
    // the second.
    const std::string out = (fs::path(Folder()) / ("light" + std::to_string(state))).string();
    fs::create_directories(out);
    KORUnicodeString folder = KORUnicodeString::FromUTF8(out), fileName;
    ASSERT_EQ(Provider()->GetCgrFile(ref.objectId, ref.classId, folder, fileName), S_OK);
    EXPECT_EQ(fs::path(fileName.ToUTF8()), fs::path(out) / (name + ".cgr"));
    EXPECT_EQ(KORTestReadFile(fileName.ToUTF8()), "light of " + name);

    // The copy gets the extension that the given name lacks: the file on disk is "chosen.cgr"
    // while the caller's string remains "chosen". The caller has to add the extension to find the
    // file.
    KORUnicodeString given = "chosen";
    ASSERT_EQ(Provider()->GetCgrFile(ref.objectId, ref.classId, folder, given), S_OK);
    EXPECT_EQ(given.ToUTF8(), "chosen") << "a name given by the caller stays as given";
    EXPECT_TRUE(fs::exists(fs::path(out) / "chosen.cgr"));
  }
}

// ---- The engine's copies.

TEST_F(KORVtiZELProviderTest, TheEngineCopiesAnObjectsFileAndOpensItOrNot) {
  ConnectThroughEngine();
  // The part is saved outside the PDM's work folder, so a Wheel.KORPart found there can only be
  // the engine's copy.
  const std::string author = (fs::path(Folder()) / "author").string();
  fs::create_directories(author);
  KORDocumentRef part = KORVtiTestSaved("KORPart", (fs::path(author) / "Wheel.KORPart").string());
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part, 3);
  // Closed in the session and released here, so that a document found in session later is one the
  // engine opened.
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  part.reset();
  const fs::path copy = fs::path(CoreSession().DefaultWorkFolder()) / "Wheel.KORPart";

  KORIDBItemInt_var item;
  ASSERT_EQ(Engine()->CopyObjectFile(ref.objectId, ref.classId, item), S_OK);
  ASSERT_TRUE(item);
  EXPECT_TRUE(fs::exists(copy));
  KORDocumentRef inSession;
  EXPECT_TRUE(FAILED(KORDocumentServices::GetDocumentInSession(copy.string(), inSession))) << "the file alone is copied";

  item = nullptr;
  ASSERT_EQ(Engine()->CopyAndOpenObject(ref.objectId, ref.classId, item), S_OK);
  ASSERT_TRUE(item);
  // The path is normalised before the look-up and on both sides of the comparison below, so that
  // two spellings of one path count as equal.
  ASSERT_EQ(KORDocumentServices::GetDocumentInSession(copy.lexically_normal().string(), inSession), S_OK);
  KORUnicodeString itemPath;
  item->GetFilePath(itemPath);
  EXPECT_EQ(fs::path(itemPath.ToUTF8()).lexically_normal(), copy.lexically_normal());
  ASSERT_EQ(KORDocumentServices::Remove(inSession), S_OK);
}

TEST_F(KORVtiZELProviderTest, AFailedEngineCopyAnswersNoItem) {
  ConnectThroughEngine();
  const KORPdmObjectRef ref = Document("gone.KORPart", 1);
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
  // The PDM still knows the object and only the stored file is gone, so the failure comes from the
  // copy and not from finding the object.
  fs::remove(info.vaultFile);
  // Both engine calls have the same signature, so a pointer to member runs them through the same
  // two failures.
  for (auto copy : {&KORIVtiEngineInt::CopyObjectFile, &KORIVtiEngineInt::CopyAndOpenObject}) {
    KORIDBItemInt_var item;
    EXPECT_EQ((Engine().get()->*copy)(ref.objectId, ref.classId, item), E_FAIL);
    EXPECT_FALSE(item);
    EXPECT_EQ((Engine().get()->*copy)(987654, C::Part, item), E_FAIL) << "no such object";
  }
}

TEST_F(KORVtiZELProviderTest, OnlyADocumentItemHasADisplayableName) {
  KORUnicodeString name("untouched");
  // A null item and an object that is no document item, here the engine itself, are refused alike,
  // and the name passed in keeps its text.
  EXPECT_EQ(Provider()->RetrieveDisplayableName(nullptr, name), E_FAIL);
  EXPECT_EQ(Provider()->RetrieveDisplayableName(Engine().get(), name), E_FAIL);
  EXPECT_EQ(name.ToUTF8(), "untouched");
}

TEST_F(KORVtiZELProviderTest, EveryChangeOfConnectionStatusEmptiesTheHolvaneTablesAndTheCatalogueIsFetchedAgain) {
  KORIHolvaneDocEnv* holvane = KORGetHolvaneDocEnv();
  ASSERT_NE(holvane, nullptr);
  // The provider has to exist before the connection changes, because it is the one that empties
  // the tables; the next test shows the row surviving when none is alive.
  ASSERT_TRUE(Provider());
  ConnectThroughEngine();
  const KORPdmObjectRef hub = Document("hub.KORPart", 1);
  int32_t classId = 0, objectId = 0;
  ASSERT_EQ(Provider()->GetInfoFromFileCatalog(WorkPath("hub.KORPart").c_str(), classId, objectId), S_OK);

  KORUnicodeString storageName;
  KORHolvaneDocId::ComputeStorageName(hub.classId, hub.objectId, storageName);
  // One row is put in by hand, so that the count of 0 after the disconnect proves an emptying and
  // not a table that was empty all along.
  ASSERT_EQ(holvane->RegisterStorageName(storageName, WorkPath("hub.KORPart").c_str()), S_OK);
  ASSERT_GT(holvane->GetCount(), 0);
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(holvane->GetCount(), 0);
  EXPECT_EQ(Provider()->GetInfoFromFileCatalog(WorkPath("hub.KORPart").c_str(), classId, objectId), E_FAIL)
      << "not connected";

  // A new connection is a new session: the catalogue of the one before is not used again.
  ConnectThroughEngine();
  // Cleared so that the identifier has to come from the catalogue of the new connection.
  objectId = 0;
  EXPECT_EQ(Provider()->GetInfoFromFileCatalog(WorkPath("hub.KORPart").c_str(), classId, objectId), S_OK);
  EXPECT_EQ(objectId, hub.objectId);
}

TEST_F(KORVtiZELProviderTest, AProviderGoneHearsNoMoreStatusChanges) {
  KORIHolvaneDocEnv* holvane = KORGetHolvaneDocEnv();
  ASSERT_NE(holvane, nullptr);
  // Made and released before the connection changes: its subscription must leave with it (the sanitizer
  // would catch a call into the released provider).
  KORObjectAllocator::New<KORVtiZELProvider>()->Release();
  ConnectThroughEngine();
  const KORPdmObjectRef hub = Document("hub.KORPart", 1);
  KORUnicodeString storageName;
  KORHolvaneDocId::ComputeStorageName(hub.classId, hub.objectId, storageName);
  ASSERT_EQ(holvane->RegisterStorageName(storageName, WorkPath("hub.KORPart").c_str()), S_OK);
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_EQ(holvane->GetCount(), 1) << "no provider lives to empty the tables";
  // This fixture's TearDown does not clear the tables, so the surviving row is taken out here
  // before another test counts.
  holvane->ClearTables();
}

TEST_F(KORVtiZELProviderTest, WithoutAConnectionOrWithADeadClientNothingIsAnswered) {
  int32_t found = -1, classId = -1, objectId = -1;
  KORTime* time = nullptr;
  KORUnicodeString uuid;
  EXPECT_EQ(Provider()->IsObjectFound(C::Part, 1, found), E_FAIL);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(Provider()->GetInfoFromFileCatalog("/tmp/x.KORPart", classId, objectId), E_FAIL);
  EXPECT_EQ(Provider()->GetTimeStampFromFileCatalog("/tmp/x.KORPart", time), E_FAIL);
  EXPECT_EQ(Provider()->GetUUID("/tmp/x.KORPart", C::Part, 1, uuid), E_FAIL);

  ConnectThroughEngine();
  const KORPdmObjectRef hub = Document("hub.KORPart", 1);
  // IsObjectFound is the first provider call after the client's death and so the one that meets
  // it. The connection is marked as lost on the way, and the catalogue question that follows is
  // asked in the disconnected state.
  KORPdmRunningClient()->Faults().Die();
  EXPECT_EQ(Provider()->IsObjectFound(hub.classId, hub.objectId, found), E_FAIL);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(KORVtiIsConnected(), 0) << "a dead client forces the disconnected state";
  EXPECT_EQ(Provider()->GetInfoFromFileCatalog(WorkPath("hub.KORPart").c_str(), classId, objectId), E_FAIL);
  // Still the -1 from the start of the test: neither the refusal before the connect nor the one
  // after the client's death wrote to it.
  EXPECT_EQ(objectId, -1);
}

}  // namespace
