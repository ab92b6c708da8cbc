// Open from the PDM against a fresh PDM installation after a real connect: the descriptor of a pointed
// document missing from disk (its pointing documents, its reset, its load from the vault and what it refuses),
// the provider's descriptors, the PDM's open dialog and the choice brought to disk, and the File > Open source
// with its chooser.
#include <filesystem>

#include "KORDocDescriptor.h"
#include "KORHolvaneDocId.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "session/KORVtiCopyFile.h"
#include "KORIHolvaneDocDesc.h"
#include "KORIHolvaneDocEnv.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORSession.h"
#include "KORTestFiles.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiOpenEntries.h"
#include "KORVtiPdmFixture.h"
#include "engine/KORVtiEventsSink.h"
#include "engine/KORVtiZELProvider.h"
#include "open/KORVtiZELHolvaneDocDesc.h"
#include "ZELEngine.h"
#include "KORProduct.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiRecord.h"
#include "KORRecord.h"
#include "KORTestEnv.h"
#include "KORTestFolder.h"

namespace {

namespace fs = std::filesystem;
namespace C = KORPdmDefaultClass;

// Follows documents from the PDM's vault to the host session, by way of descriptors, the engine's
// provider and the PDM's dialogs. Tests that need the PDM log in through the engine first, then
// author documents outside the work folder and drop them from the session, so that a file found in
// the work folder was brought there by the code under test. Descriptors made for those objects are
// asked for identity and state or told to load. Dialog answers are queued in the journal before
// the call that shows the dialog.
bool ReadOnly(const std::string& path) {
  return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
}

class KORVtiOpenFromPdmTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("open test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
  }
  void TearDown() override {
    // The engine came from the session's engine manager, so the reference is given up before the
    // session ends. The document tables are cleared because tests reuse names such as
    // Plate.KORPart, and a mapping left behind would lead the next test to an old path.
    _engine = nullptr;
    if (KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv()) tables->ClearTables();
    KORSession::End();
    KORVtiResetVtEventsSink();
    KORVtiPdmTest::TearDown();
  }

  void ConnectThroughEngine() {
    KORIVtiEngineManager_var manager(KORSession::GetPtrSession());
    KORBaseUnknown_var engine;
    // The engine has to be fetched and made the current one before it connects. The reference kept
    // in _engine serves Provider() and the later Disconnect.
    ASSERT_EQ(manager->GetEngine("ZELEngine", engine), S_OK);
    ASSERT_EQ(manager->SetCurrentEngine("ZELEngine"), S_OK);
    _engine = KORIVtiEngineInt_var(engine.get());
    // Connect is called with empty arguments and the login comes from the dialog, so the answer
    // must be waiting before the call.
    KORUIJournal::Instance().QueueAnswer("VantorelLogin", KORUIAnswer::Button(KORUIButtonOK)
                                                              .Type("Login", "admin")
                                                              .Type("Password", KORTestPdmInstallation::kAdminPassword));
    ASSERT_EQ(_engine->Connect("", ""), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }
  // Another interface of the same engine object, so ConnectThroughEngine has to come first; until
  // then _engine is null.
  KORIVtiProvider_var Provider() { return KORIVtiProvider_var(_engine.get()); }

  // A host document of another designer, saved in a folder of their own and put in the PDM at `state`; the
  // session is left without it.
  KORPdmObjectRef Authored(const std::string& type, const std::string& name, int state) {
    // The "author" folder is not the work folder. A descriptor for WorkPath of the same name
    // therefore starts with no file, until something copies it from the vault.
    const fs::path folder = fs::path(Folder()) / "author";
    fs::create_directories(folder);
    KORDocumentRef document = KORVtiTestSaved(type, (folder / name).string());
    const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), document, state);
    // With the document gone from the session, a later load cannot simply find it open.
    KORDocumentServices::Remove(document);
    return ref;
  }
  std::string WorkPath(const std::string& name) const {
    // Normalised so that the result can be compared as a string with the paths documents and
    // dialogs answer.
    return (fs::path(CoreSession().DefaultWorkFolder()) / name).lexically_normal().string();
  }
  static std::string VaultFile(KORPdmObjectRef ref) {
    KORPdmObjectInfo info;
    // Tests delete the file named here to make a copy fail while the PDM still knows the object.
    EXPECT_TRUE(CoreSession().ObjectStore().RetrieveObject(ref, info).IsOk());
    return info.vaultFile;
  }

  // A descriptor of the object whose file is to lie at `path`, as the provider makes it.
  KORBaseUnknown_var Descriptor(const std::string& path, int16_t classId, int32_t objectId) {
    KORIDocId id;
    // The identifier is built from the path alone. The object comes in through the two setters
    // below, so tests can describe a path with an unknown or wrong object.
    EXPECT_EQ(KORHolvaneDocId::ComputeIdentifier(KORUnicodeString::FromUTF8(path), id), S_OK);
    KORBaseUnknown_var made;
    made.Attach(KORObjectAllocator::New<KORVtiZELHolvaneDocDesc>(id));
    auto* descriptor = static_cast<KORVtiZELHolvaneDocDesc*>(made.get());
    descriptor->SetClassId(classId);
    descriptor->SetObjectId(objectId);
    return made;
  }
  // An unchecked cast, valid only for objects made by Descriptor(). What the provider returns is
  // asked for its interfaces instead.
  static KORVtiZELHolvaneDocDesc* Desc(const KORBaseUnknown_var& object) {
    return static_cast<KORVtiZELHolvaneDocDesc*>(object.get());
  }
  static KORIDBItemInPDM_var PdmOf(const KORBaseUnknown_var& descriptor) {
    // Null when the descriptor offers no PDM view, which is why callers assert the result before
    // using it.
    return KORIDBItemInPDM_var(descriptor.get());
  }
  static KORPdmRecord Stored(KORPdmObjectRef ref) {
    KORPdmRecord record;
    // Read straight from the object store, so the expected values do not pass through the
    // descriptor being tested.
    EXPECT_TRUE(
        CoreSession().ObjectStore().GetAttributes(ref, {"STATE", "REVISION_STG", "UNDER_OPERATION", "REVISION"}, record).IsOk());
    return record;
  }
  // The first two parts are the same for every identifier made here, so two of them differ in the
  // path alone.
  static KORIDocId FileId(const std::string& path) { return KORIDocId("File", "KORProduct", path); }

  // Null until ConnectThroughEngine has run.
  KORIVtiEngineInt_var _engine;
};

TEST_F(KORVtiOpenFromPdmTest, PointingDocumentsAreCountedByTheirFullPath) {
  KORBaseUnknown_var descriptor = Descriptor("/work/Plate.KORPart", 1, 1);
  KORVtiZELHolvaneDocDesc* d = Desc(descriptor);
  struct Step {
    const char* what;
    bool add;
    const char* path;
    int32_t count;
  };
  // The steps build on one another, as all of them work on one descriptor. The set goes from {a}
  // to {a}, {a, b}, {a, b} and at last {b}, which gives the counts 1, 1, 2, 2, 1.
  for (const Step& s : {Step{"a first pointing product", true, "/a/Hinge.KORProduct", 1},
                        Step{"the same one again", true, "/a/Hinge.KORProduct", 1},
                        Step{"another product of that name elsewhere", true, "/b/Hinge.KORProduct", 2},
                        Step{"removing one never added", false, "/c/Hinge.KORProduct", 2},
                        Step{"removing the first", false, "/a/Hinge.KORProduct", 1}}) {
    SCOPED_TRACE(s.what);
    // A repeated add and the removal of an unknown document succeed as well, so the result does
    // not tell whether anything changed; the count does.
    EXPECT_EQ(s.add ? d->AddPointingObject(FileId(s.path)) : d->RemovePointingObject(FileId(s.path)), S_OK);
    int32_t count = -1;
    d->GetPointingObjectCount(count);
    EXPECT_EQ(count, s.count);
  }
  EXPECT_EQ(d->AddPointingObject(KORIDocId()), S_OK) << "an empty identifier adds nothing";
  int32_t count = -1;
  d->GetPointingObjectCount(count);
  EXPECT_EQ(count, 1);
}

// One life-cycle state per run of the identity test: the object is put in the PDM at `state`, and
// the descriptor must answer the same value.
struct DescribedState {
  const char* name;
  int state;
};
class KORVtiDescribedIdentityTest : public KORVtiOpenFromPdmTest,
                                    public ::testing::WithParamInterface<DescribedState> {};

TEST_P(KORVtiDescribedIdentityTest, ADescribedDocumentAnswersItsPdmIdentityAndState) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", GetParam().state);
  KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
  KORIDBItemInPDM_var pdm = PdmOf(descriptor);
  ASSERT_TRUE(pdm) << "the descriptor's PDM view is registered";
  const KORPdmRecord stored = Stored(plate);
  int16_t classId = 0;
  int32_t objectId = 0;
  // Started at -9, a value no expectation uses, so an output the call never wrote fails the
  // comparison.
  int state = -9, stage = -9;
  int16_t underOperation = -9;
  EXPECT_EQ(pdm->GetState(state), S_OK);
  EXPECT_EQ(state, GetParam().state);
  EXPECT_EQ(pdm->GetClassID(classId), S_OK);
  EXPECT_EQ(classId, plate.classId);
  EXPECT_EQ(pdm->GetObjectID(objectId), S_OK);
  EXPECT_EQ(objectId, plate.objectId);
  EXPECT_EQ(pdm->GetRevisionStg(stage, underOperation), S_OK);
  // An attribute that cannot be read as a number makes the expected value -1, which the untouched
  // -9 does not match either.
  EXPECT_EQ(stage, stored.GetValue("REVISION_STG").AsInteger().value_or(-1));
  EXPECT_EQ(underOperation, static_cast<int16_t>(stored.GetValue("UNDER_OPERATION").AsInteger().value_or(-1)))
      << "kept in 16 bits";
  KORUnicodeString revision;
  EXPECT_EQ(pdm->GetRevision(revision), S_OK);
  EXPECT_EQ(revision.ToUTF8(), stored.GetValue("REVISION").AsString());
  EXPECT_EQ(pdm->IsDBLinksDirty(), 0) << "a described document is not edited";
}

INSTANTIATE_TEST_SUITE_P(States, KORVtiDescribedIdentityTest,
                         ::testing::Values(DescribedState{"New", KORPdmState::New},
                                           DescribedState{"CheckedIn", KORPdmState::CheckedIn},
                                           DescribedState{"Released", KORPdmState::Released}),
                         KORTestCaseName());

TEST_F(KORVtiOpenFromPdmTest, ADescribedDocumentWhosePdmObjectCannotBeReadAnswersNoIdentity) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", KORPdmState::CheckedIn);
  KORBaseUnknown_var known = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
  int state = -9;
  // A readable object is asked first, so that an answer wrongly shared between descriptors would
  // turn up in the failing cases below.
  ASSERT_EQ(PdmOf(known)->GetState(state), S_OK);
  struct Case {
    const char* what;
    int16_t classId;
    int32_t objectId;
  };
  // Each row breaks something different: no identifiers at all, an object number 1000 past a real
  // one, and a class the PDM lacks combined with a real object number.
  for (const Case& c : {Case{"a descriptor that does not know its object", -1, -1},
                        Case{"an object the PDM does not hold", plate.classId, plate.objectId + 1000},
                        Case{"a class the PDM does not have", 999, plate.objectId}}) {
    SCOPED_TRACE(c.what);
    KORBaseUnknown_var descriptor = Descriptor(WorkPath("Pin.KORPart"), c.classId, c.objectId);
    KORIDBItemInPDM_var pdm = PdmOf(descriptor);
    ASSERT_TRUE(pdm);
    // Asked twice because a first failure must not leave something behind that the second call
    // then gives as an answer.
    for (int attempt = 0; attempt < 2; ++attempt) {
      // On failure the identifiers must stay as the caller set them, so the 77 has to survive the
      // calls.
      int16_t classId = 77;
      int32_t objectId = 77;
      int stage = 77;
      int16_t underOperation = 77;
      EXPECT_EQ(pdm->GetClassID(classId), E_FAIL) << "attempt " << attempt;
      EXPECT_EQ(pdm->GetObjectID(objectId), E_FAIL) << "attempt " << attempt;
      EXPECT_EQ(pdm->GetState(state), E_FAIL) << "attempt " << attempt;
      EXPECT_EQ(pdm->GetRevisionStg(stage, underOperation), E_FAIL) << "attempt " << attempt;
      EXPECT_EQ(classId, 77);
      EXPECT_EQ(objectId, 77) << "no identifier is answered, least of all another object's";
    }
    KORUnicodeString revision;
    EXPECT_EQ(pdm->GetRevision(revision), E_FAIL);
    // The dirty flag behaves differently from the identifiers: on failure it is set to 0, and the
    // 5 put in here must be gone.
    int dirty = 5;
    EXPECT_EQ(pdm->GetDirtyFlagValue(dirty), E_FAIL);
    EXPECT_EQ(dirty, 0);
  }
  {
    SCOPED_TRACE("a state set to not in the PDM is answered without asking");
    KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
    // The identifiers are good and the PDM is connected, so the failure below comes from the state
    // alone.
    ASSERT_EQ(PdmOf(descriptor)->SetState(-1), S_OK);
    int16_t classId = 77;
    EXPECT_EQ(PdmOf(descriptor)->GetClassID(classId), E_FAIL);
  }
}

// A described document has the item view of its file: through it it answers its display name, its record, its
// links in the PDM and whether an operation is allowed, as a loaded document does.
TEST_F(KORVtiOpenFromPdmTest, ADescribedDocumentAnswersItsDisplayNameRecordLinksAndAuthorisation) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", KORPdmState::CheckedIn);
  KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
  // Its file brought from the vault, as the descriptor does before the host loads it.
  KORUnicodeString copied, into = KORUnicodeString::FromUTF8(fs::path(WorkPath("Plate.KORPart")).parent_path().string());
  // The copy takes the folder and not the full path; the file name comes from the object.
  ASSERT_EQ(KORVtiCopyFile(plate.objectId, plate.classId, copied, into, 1), S_OK);
  KORIDBItemInt_var item(descriptor.get());
  ASSERT_TRUE(item) << "the descriptor's item view is registered";
  KORUnicodeString path;
  EXPECT_EQ(item->GetFilePath(path), S_OK);
  EXPECT_EQ(path.ToUTF8(), WorkPath("Plate.KORPart"));
  EXPECT_EQ(item->IsLoaded(), 0);
  KORDocumentRef document;
  (void)item->GetDocument(document);
  EXPECT_FALSE(document) << "described, not loaded";

  KORIDBItemInPDM_var pdm = PdmOf(descriptor);
  KORUnicodeString name;
  EXPECT_EQ(pdm->GetDisplayName(name), S_OK);
  KORUnicodeString revision;
  ASSERT_EQ(pdm->GetRevision(revision), S_OK);
  EXPECT_FALSE(name.IsEmpty());
  EXPECT_NE(name.ToUTF8().find(revision.ToUTF8()), std::string::npos) << name.ToUTF8() << " names its revision";
  IVtRecordList record;
  // The list has to be attached to the interface before the record can be put into it.
  ASSERT_EQ(AttachVtRecordList(record), 0);
  ASSERT_EQ(pdm->GetRecordList(record), S_OK);
  ASSERT_EQ(record.GetRecordCount(), 1);
  KORUnicodeString file;
  EXPECT_EQ(record.GetValueAsString("FILE_NAME", 0, file), 0);
  // The document was saved in the "author" folder, yet the record names the work folder's path,
  // the place the descriptor describes.
  EXPECT_EQ(file.ToUTF8(), WorkPath("Plate.KORPart"));
  KORRawCollint objectIds, classIds, contextual;
  EXPECT_EQ(pdm->GetDBLinks(objectIds, classIds, contextual), S_OK);
  EXPECT_TRUE(objectIds.IsEmpty()) << "a part links to nothing";
  struct Asked {
    const char* operation;
    int answer;
  };
  // For a checked-in part a check-out is possible and a check-in is not. Both questions succeed;
  // the verdict is in the output and not in the result code.
  for (const Asked& a : {Asked{"CHECKOUT", 1}, Asked{"CHECKIN", 0}}) {
    SCOPED_TRACE(a.operation);
    int answer = -5;
    EXPECT_EQ(pdm->IsOperationAllowedAndAuthorized(a.operation, answer), S_OK);
    EXPECT_EQ(answer, a.answer);
  }
}

TEST_F(KORVtiOpenFromPdmTest, WhatADescribedDocumentHeldIsForgottenAtADisconnect) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", KORPdmState::CheckedIn);
  KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
  KORIDBItemInPDM_var pdm = PdmOf(descriptor);
  int state = -9;
  int16_t classId = 0;
  ASSERT_EQ(pdm->GetState(state), S_OK);
  ASSERT_EQ(state, KORPdmState::CheckedIn);
  int dirty = 0;
  EXPECT_EQ(pdm->GetDirtyFlagValue(dirty), S_OK);
  EXPECT_GT(dirty, 0) << "the flag the PDM holds for the file";

  // Released by someone else: the descriptor keeps what it read until the connection tells otherwise.
  ASSERT_TRUE(CoreSession().LifeCycle().Approve(plate).IsOk());
  EXPECT_EQ(pdm->GetState(state), S_OK);
  EXPECT_EQ(state, KORPdmState::CheckedIn);

  ASSERT_EQ(_engine->Disconnect(), S_OK);
  // The state read before would still be at hand, but answering it without a connection would pass
  // off old data as current.
  EXPECT_EQ(pdm->GetState(state), E_FAIL) << "without the PDM nothing is answered from before";
  EXPECT_EQ(pdm->GetClassID(classId), E_FAIL);
  EXPECT_EQ(pdm->GetDirtyFlagValue(dirty), E_FAIL);

  ConnectThroughEngine();
  // The view obtained before the disconnect is used again. It keeps its identifiers across the
  // connections and reads only the values anew, so Released shows up here.
  EXPECT_EQ(pdm->GetState(state), S_OK);
  EXPECT_EQ(state, KORPdmState::Released) << "the state is read again";
  EXPECT_EQ(pdm->GetClassID(classId), S_OK);
  EXPECT_EQ(classId, plate.classId);
}

TEST_F(KORVtiOpenFromPdmTest, AResetOfADescribedDocumentReadsItsStateAgainButKeepsThatOfItsLatestRevision) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", KORPdmState::CheckedIn);
  KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
  KORIDBItemInPDM_var pdm = PdmOf(descriptor);
  int state = -9, latest = -9;
  ASSERT_EQ(pdm->GetState(state), S_OK);
  // An answer of 0 says that the object is its own latest revision; it is not a life-cycle state
  // in this place.
  ASSERT_EQ(pdm->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, 0) << "its own latest revision";
  ASSERT_TRUE(CoreSession().LifeCycle().Approve(plate).IsOk());
  KORPdmObjectRef next;
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(plate, next).IsOk());
  // The 0 from before did not stick: with no reset in between, the new revision is found at once.
  // The state answered from here on is the one that is kept.
  EXPECT_EQ(pdm->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, KORPdmState::CheckedOut) << "the new revision";

  // Both values are now out of date: the described part is Released and its successor CheckedIn.
  // ResetAll renews the first and leaves the second at CheckedOut, which takes
  // ResetStateLatestRevision to renew.
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(next).IsOk());
  ASSERT_EQ(pdm->ResetAll(), S_OK);
  EXPECT_EQ(pdm->GetState(state), S_OK);
  EXPECT_EQ(state, KORPdmState::Released) << "read again after the reset";
  EXPECT_EQ(pdm->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, KORPdmState::CheckedOut) << "the reset leaves the latest revision's state";
  ASSERT_EQ(pdm->ResetStateLatestRevision(), S_OK);
  EXPECT_EQ(pdm->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, KORPdmState::CheckedIn);
}

TEST_F(KORVtiOpenFromPdmTest, RemoveForgetsEverythingButTheSecondMode) {
  KORBaseUnknown_var descriptor = Descriptor("/work/Plate.KORPart", 12, 34);
  KORVtiZELHolvaneDocDesc* d = Desc(descriptor);
  d->AddPointingObject(FileId("/a/Hinge.KORProduct"));
  d->SetLoadMode(1);
  d->SetSecondMode(7);
  d->remove(0);
  // Every start value differs from the expected one, for example 0 where -1 must come back, so a
  // getter that wrote nothing would be noticed.
  int16_t classId = 0;
  int32_t objectId = 0, state = -1, count = -1, loadMode = -1, secondMode = -1;
  d->GetObjectInfo(classId, objectId);
  d->GetState(state);
  d->GetPointingObjectCount(count);
  d->GetLoadMode(loadMode);
  d->GetSecondMode(secondMode);
  EXPECT_EQ(classId, -1);
  EXPECT_EQ(objectId, -1);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(loadMode, 0);
  EXPECT_EQ(secondMode, 7);
}

// The load brings the file from the vault only for a known object while connected, and opens only a file the
// copy made: a copy that fails opens nothing, even with a file an earlier copy left at the path.
TEST_F(KORVtiOpenFromPdmTest, TheLoadOpensOnlyWhatTheCopyBrought) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", 1);
  const KORPdmObjectRef pin = Authored("KORPart", "Pin.KORPart", 1);

  {
    SCOPED_TRACE("a checked-in part missing from the work folder comes from the vault");
    // Authored saved the part elsewhere, so the work folder has no file yet and the load has to
    // fetch it.
    KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
    KORDocumentRef document;
    ASSERT_EQ(Desc(descriptor)->LoadDoc(document), S_OK);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->GetPhysicalPath(), WorkPath("Plate.KORPart"));
    EXPECT_TRUE(ReadOnly(WorkPath("Plate.KORPart"))) << "a checked-in document's copy";
    EXPECT_EQ(document->GetDocEnvironment(), KORHolvaneEnvironmentName);
    int32_t state = 0;
    Desc(descriptor)->GetState(state);
    EXPECT_EQ(state, 1);
    // The second load goes into an empty reference and must give the very same document, with no
    // second copy opened.
    KORDocumentRef again;
    EXPECT_EQ(Desc(descriptor)->LoadDoc(again), S_OK);
    EXPECT_EQ(again, document) << "a loaded descriptor answers its document";
  }
  {
    SCOPED_TRACE("a stale file at the path while the vault lost the object's file");
    // A document that would open, so that only the refusal keeps it out of the session.
    KORDocumentRef stale = KORVtiTestSaved("KORPart", WorkPath("Pin.KORPart"));
    KORDocumentServices::Remove(stale);
    // The content is taken before the load, so that the comparison at the end would show a failed
    // copy that had emptied or overwritten the file.
    const std::string staleContent = KORTestReadFile(WorkPath("Pin.KORPart"));
    // The object stays in the PDM and only its file is lost. The descriptor is therefore valid and
    // the copy itself is what fails.
    fs::remove(VaultFile(pin));
    KORBaseUnknown_var descriptor = Descriptor(WorkPath("Pin.KORPart"), pin.classId, pin.objectId);
    KORDocumentRef document;
    EXPECT_EQ(Desc(descriptor)->LoadDoc(document), E_FAIL);
    EXPECT_FALSE(document);
    KORDocumentRef inSession;
    // The session is asked as well, since a document could have been opened even though the load
    // answered E_FAIL.
    EXPECT_EQ(KORDocumentServices::GetDocumentInSession(WorkPath("Pin.KORPart"), inSession), E_FAIL);
    EXPECT_EQ(KORTestReadFile(WorkPath("Pin.KORPart")), staleContent) << "the stale file is left as it was";
  }
}

TEST_F(KORVtiOpenFromPdmTest, WithoutItsObjectOrTheConnectionOnlyAFileAlreadyThereIsOpened) {
  const fs::path loose = fs::path(Folder()) / "loose";
  fs::create_directories(loose);
  KORDocumentRef saved = KORVtiTestSaved("KORPart", (loose / "Here.KORPart").string());
  KORDocumentServices::Remove(saved);
  struct Case {
    const char* what;
    const char* name;
    int16_t classId;
    int32_t objectId;
    HRESULT expected;
  };
  // This test never connects. With no object known, the file on disk is all there is to go by and
  // is opened if present. With a known object the PDM would have to supply the file, so
  // Here.KORPart is refused although it exists.
  for (const Case& c : {Case{"unknown object, file there", "Here.KORPart", -1, -1, S_OK},
                        Case{"unknown object, no file", "Gone.KORPart", -1, -1, E_FAIL},
                        Case{"known object, not connected", "Here.KORPart", C::Part, 5, E_FAIL}}) {
    SCOPED_TRACE(c.what);
    KORBaseUnknown_var descriptor = Descriptor((loose / c.name).string(), c.classId, c.objectId);
    KORDocumentRef document;
    EXPECT_EQ(Desc(descriptor)->LoadDoc(document), c.expected);
    EXPECT_EQ(static_cast<bool>(document), c.expected == S_OK);
    // The third case uses the same path as the first, and a document still in the session could
    // answer for it.
    if (document) KORDocumentServices::Remove(document);
  }
}

TEST_F(KORVtiOpenFromPdmTest, ACopyToAnotherFileNameIsRefused) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", 1);
  KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
  const fs::path elsewhere = fs::path(Folder()) / "elsewhere";
  fs::create_directories(elsewhere);
  // The copy may go to another folder but must keep the name of the described file: Other.KORPart
  // is refused, Plate.KORPart in the same folder is accepted.
  EXPECT_EQ(Desc(descriptor)->CopyToFile(KORUnicodeString::FromUTF8((elsewhere / "Other.KORPart").string())), E_FAIL);
  EXPECT_FALSE(fs::exists(WorkPath("Plate.KORPart"))) << "nothing fetched for a refused copy";
  EXPECT_EQ(Desc(descriptor)->CopyToFile(KORUnicodeString::FromUTF8((elsewhere / "Plate.KORPart").string())), S_OK);
  EXPECT_TRUE(fs::exists(elsewhere / "Plate.KORPart"));
  EXPECT_TRUE(fs::exists(WorkPath("Plate.KORPart"))) << "fetched into its own folder first";
}

TEST_F(KORVtiOpenFromPdmTest, TheProviderDescribesAMissingDocumentOfAPointingDocumentInSession) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", 1);
  // The product stays in the session, because the provider describes a pointed document only for a
  // pointing one that is open there.
  KORDocumentRef hinge = KORVtiTestSaved("KORProduct", (fs::path(Folder()) / "Hinge.KORProduct").string());
  KORUnicodeString storageName;
  // The storage name is made from the class and object numbers, mapped to the path the file is to
  // have, and then turned into the identifier. The mapping is what leads from the object to a
  // place on disk.
  ASSERT_EQ(KORHolvaneDocId::ComputeStorageName(plate.classId, plate.objectId, storageName), S_OK);
  ASSERT_EQ(KORGetHolvaneDocEnv()->RegisterStorageName(storageName, KORUnicodeString::FromUTF8(WorkPath("Plate.KORPart"))), S_OK);
  KORIDocId pointed;
  ASSERT_EQ(KORHolvaneDocId::ComputeIdentifier(storageName, pointed), S_OK);

  struct Refused {
    const char* what;
    KORIDocId pointed;
    std::string pointing;
    int16_t classId;
    int32_t objectId;
  };
  // Each row spoils one argument of the call that succeeds below, so every refusal has a single
  // cause. In the last row the class alone is negative and the object number is good, so one bad
  // number is enough.
  for (const Refused& r : {Refused{"pointing document not in session", pointed, "/nowhere/Other.KORProduct", plate.classId, plate.objectId},
                           Refused{"no pointed identifier", KORIDocId(), hinge->GetPhysicalPath(), plate.classId, plate.objectId},
                           Refused{"negative identifiers", pointed, hinge->GetPhysicalPath(), -1, plate.objectId}}) {
    SCOPED_TRACE(r.what);
    KORBaseUnknown_var descriptor;
    EXPECT_EQ(Provider()->RetrieveDocDescriptor(r.pointed, descriptor, KORUnicodeString::FromUTF8(r.pointing),
                                                r.classId, r.objectId),
              E_FAIL);
    EXPECT_FALSE(descriptor);
  }

  KORBaseUnknown_var descriptor;
  ASSERT_EQ(Provider()->RetrieveDocDescriptor(pointed, descriptor, KORUnicodeString::FromUTF8(hinge->GetPhysicalPath()),
                                              plate.classId, plate.objectId),
            S_OK);
  // Both interfaces are asked of the one object: the host loads through the first and reads the
  // PDM object through the second.
  KORIDocDescriptor_var asDescriptor(descriptor.get());
  KORIHolvaneDocDesc_var asHolvane(descriptor.get());
  ASSERT_TRUE(asDescriptor);
  ASSERT_TRUE(asHolvane);
  int16_t classId = 0;
  int32_t objectId = 0, pointing = 0;
  asHolvane->GetObjectInfo(classId, objectId);
  asHolvane->GetPointingObjectCount(pointing);
  EXPECT_EQ(classId, plate.classId);
  EXPECT_EQ(objectId, plate.objectId);
  // The provider has already entered the hinge as a pointing document, without a call to
  // AddPointingObject here.
  EXPECT_EQ(pointing, 1);
  KORDocumentRef loaded;
  ASSERT_EQ(asDescriptor->LoadDoc(loaded), S_OK);
  // The document carries the PDM's storage name and not its file path, so it can be matched with
  // its object again.
  EXPECT_EQ(loaded->GetStorageName(), storageName.ToUTF8());
}

// The fast copy brings a checked-in document's file from the vault and registers it in the file catalogue,
// which then names the object of that file.
TEST_F(KORVtiOpenFromPdmTest, TheFastCopyRegistersTheCopyInTheFileCatalogue) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", 1);
  const fs::path target = fs::path(Folder()) / "fast";
  fs::create_directories(target);
  // The target is a folder outside the work folder, so the catalogue entry checked below can stem
  // only from this copy.
  ASSERT_EQ(Provider()->ExtractFastCopiedFile(plate.objectId, plate.classId, KORUnicodeString::FromUTF8(target.string()),
                                              "Plate.KORPart"),
            S_OK);
  EXPECT_TRUE(ReadOnly((target / "Plate.KORPart").string()));
  int32_t classId = -1, objectId = -1;
  EXPECT_EQ(Provider()->GetInfoFromFileCatalog(KORUnicodeString::FromUTF8((target / "Plate.KORPart").string()), classId,
                                               objectId),
            S_OK);
  EXPECT_EQ(objectId, plate.objectId);

  // Through the catalogue a descriptor loads only a file the catalogue knows: an unknown path copies nothing.
  KORBaseUnknown_var descriptor = Descriptor(WorkPath("Plate.KORPart"), plate.classId, plate.objectId);
  // Load mode 1 sends the load through the file catalogue. Only the copy in "fast" was registered
  // there, so the work folder's path is unknown and the load fails, although the object is known
  // and connected.
  Desc(descriptor)->SetLoadMode(1);
  KORDocumentRef document;
  EXPECT_EQ(Desc(descriptor)->LoadDoc(document), E_FAIL);
  EXPECT_FALSE(fs::exists(WorkPath("Plate.KORPart")));
}

TEST_F(KORVtiOpenFromPdmTest, TheFastCopyOfADocumentWorkedOnWhereItLiesCopiesNothing) {
  ConnectThroughEngine();
  const KORPdmObjectRef plate = Authored("KORPart", "Plate.KORPart", 2);
  const fs::path target = fs::path(Folder()) / "fast";
  fs::create_directories(target);
  const KORUnicodeString folder = KORUnicodeString::FromUTF8(target.string());
  // At state 2 the call succeeds without making a file. A caller must not take S_OK as proof that
  // there is one.
  EXPECT_EQ(Provider()->ExtractFastCopiedFile(plate.objectId, plate.classId, folder, "Plate.KORPart"), S_OK);
  EXPECT_FALSE(fs::exists(target / "Plate.KORPart"));
  // A missing target folder and an unknown object are real failures, unlike the document that
  // needs no copy.
  EXPECT_EQ(Provider()->ExtractFastCopiedFile(plate.objectId, plate.classId, KORUnicodeString(), "Plate.KORPart"), E_FAIL);
  EXPECT_EQ(Provider()->ExtractFastCopiedFile(987654, plate.classId, folder, "Plate.KORPart"), E_FAIL);
}

// The PDM's open dialog offers the objects of the classes the filters' file types manage, every managed
// class when no filter names one; the choice comes back as local files with a read-only flag each.
TEST_F(KORVtiOpenFromPdmTest, TheOpenDialogOffersTheFiltersClassesAndBringsTheChoiceToDisk) {
  ConnectThroughEngine();
  // The states differ on purpose: the new part at 0 and the released one at 3 are chosen further
  // down and reach the user in different ways.
  Authored("KORPart", "Plate.KORPart", 0);
  Authored("KORPart", "Pin.KORPart", 3);
  Authored("KORProduct", "Hinge.KORProduct", 1);
  struct Case {
    const char* what;
    KORListValKORUnicodeString filters;
    bool offersPart;
    bool offersProduct;
  };
  // A filter that matches no managed file type does not empty the list: "*.txt" offers parts and
  // products alike.
  const Case cases[] = {
      {"parts only", {KORUnicodeString("*.KORPart")}, true, false},
      {"parts and products", {KORUnicodeString("*.KORPart"), KORUnicodeString("*.KORProduct")}, true, true},
      {"a type no CAD file type has: every managed class", {KORUnicodeString("*.txt")}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORUIJournal::Instance().ClearEntries();
    KORListValKORUnicodeString paths;
    KORRawCollint readOnly;
    // No answer is queued, so the dialog is cancelled. That still gives S_OK with an empty list,
    // so callers have to look at the number of paths and not at the result.
    EXPECT_EQ(VantorelOpenDialog("Open", c.filters, 0, paths, readOnly), S_OK);
    EXPECT_EQ(paths.Size(), 0) << "cancelled by default";
    const auto shown = KORUIJournal::Instance().EntriesFor("VantorelOpenDialog");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().content.find("Pin.KORPart") != std::string::npos, c.offersPart);
    EXPECT_EQ(shown.front().content.find("Hinge.KORProduct") != std::string::npos, c.offersProduct);
  }

  // Two answers are queued ahead and used up in order, the first dialog taking Plate and the
  // second one Pin.
  KORUIJournal::Instance().QueueAnswer(
      "VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Plate.KORPart"));
  KORUIJournal::Instance().QueueAnswer(
      "VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Pin.KORPart"));
  KORListValKORUnicodeString paths;
  KORRawCollint readOnly;
  ASSERT_EQ(VantorelOpenDialog("Open", {KORUnicodeString("*.KORPart")}, 0, paths, readOnly), S_OK);
  ASSERT_EQ(paths.Size(), 1);
  // The lists count from 1. The new part is opened in its author's folder and may be written,
  // while the released Pin comes as a copy in the work folder, flagged read-only.
  EXPECT_EQ(paths[1].ToUTF8(), (fs::path(Folder()) / "author" / "Plate.KORPart").string()) << "a new part where it lies";
  EXPECT_EQ(readOnly[1], 0);
  // The lists still hold Plate when they are passed in again; a size of 1 shows that they are
  // emptied before being filled.
  ASSERT_EQ(VantorelOpenDialog("Open", {KORUnicodeString("*.KORPart")}, 0, paths, readOnly), S_OK);
  ASSERT_EQ(paths.Size(), 1) << "the lists hold the last dialog's choice only";
  EXPECT_EQ(fs::path(paths[1].ToUTF8()).lexically_normal().string(), WorkPath("Pin.KORPart"));
  EXPECT_EQ(readOnly[1], 1) << "a released part";
}

TEST_F(KORVtiOpenFromPdmTest, ADocumentWhoseCopyFailsIsLeftOutOfTheChoice) {
  ConnectThroughEngine();
  Authored("KORPart", "Plate.KORPart", 1);
  const KORPdmObjectRef pin = Authored("KORPart", "Pin.KORPart", 1);
  // With its vault file gone, Pin is still offered and can be chosen, and fails only when it is to
  // be copied.
  fs::remove(VaultFile(pin));
  KORUIJournal::Instance().QueueAnswer(
      "VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Plate.KORPart").Type("Name", "Pin.KORPart"));
  KORListValKORUnicodeString paths;
  KORRawCollint readOnly;
  // One failed copy does not fail the dialog. The others are delivered, and the user learns of the
  // missing one through a message.
  ASSERT_EQ(VantorelOpenDialog("Open", {KORUnicodeString("*.KORPart")}, 0, paths, readOnly), S_OK);
  ASSERT_EQ(paths.Size(), 1);
  EXPECT_EQ(fs::path(paths[1].ToUTF8()).lexically_normal().string(), WorkPath("Plate.KORPart"));
  // The two lists are read by the same index, so a document left out must be missing from both.
  ASSERT_EQ(readOnly.Size(), 1) << "one flag per path";
  EXPECT_FALSE(fs::exists(WorkPath("Pin.KORPart")));
  const auto told = KORUIJournal::Instance().EntriesFor("OpenCopyFailed");
  ASSERT_FALSE(told.empty()) << "the user is told which document was not brought";
  EXPECT_NE(told.front().text.find("Pin.KORPart"), std::string::npos) << told.front().text;
  EXPECT_EQ(told.front().text.find("Plate.KORPart"), std::string::npos);
}

TEST_F(KORVtiOpenFromPdmTest, ThePreviewFollowsTheUsersSetting) {
  ConnectThroughEngine();
  Authored("KORPart", "Plate.KORPart", 1);
  struct Case {
    const char* value;
    const char* shown;
  };
  // "false" is the value here that turns the preview off; an unknown word such as "maybe" leaves
  // it on.
  for (const Case& c : {Case{"false", "cbxPreview=off"}, Case{"TRUE", "cbxPreview=on"}, Case{"maybe", "cbxPreview=on"}}) {
    SCOPED_TRACE(c.value);
    // The setting is changed between dialogs with no reset, so it has to be read anew each time
    // the dialog opens.
    VR_WritePrivateProfileString("$User", "OpenDialog", "ShowPreview", c.value);
    KORUIJournal::Instance().ClearEntries();
    KORListValKORUnicodeString paths;
    KORRawCollint readOnly;
    VantorelOpenDialog("Open", {}, 0, paths, readOnly);
    const auto shown = KORUIJournal::Instance().EntriesFor("VantorelOpenDialog");
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.front().content.find(c.shown), std::string::npos) << shown.front().content;
  }
}

// A choice captured under the host's recorder is replayed without showing the dialog, and the replay leaves
// the current project as it was.
TEST_F(KORVtiOpenFromPdmTest, TheChoiceIsCapturedAndReplayedWithoutTheDialog) {
  ConnectThroughEngine();
  Authored("KORPart", "Plate.KORPart", 1);
  Authored("KORPart", "Pin.KORPart", 1);
  KORTestFolder record("kor_vti_open_record");
  // These variables hold for the rest of the test, so the capture and the replay find the same
  // record folder.
  KORTestEnv rec("PLW_QTR_REC", record.Path().c_str()), slash("PLW_QTR_SLASH", "/"), mode("ZEL_RECORD_MODE", "1"),
      name("VTQTR_RECORD_FILE_NAME", nullptr);
  const std::string hostFile = (fs::path(record.Path()) / "host_session.xml").string();
  auto run = [&](KORRecord::Mode recorderMode) {
    // Each run starts with the module's recording state forgotten, so the replay cannot live on
    // what the capture left in memory.
    KORVtiResetRecordState();
    std::string error;
    // The replay's host file is written as an empty root element and holds no choice. The path
    // that comes back therefore stems from the module's own record.
    if (recorderMode == KORRecord::Mode::Replay) KORTestWriteFile(hostFile, "<KORRecord/>");
    EXPECT_TRUE(KORRecord::Start(recorderMode, hostFile, error)) << error;
    KORListValKORUnicodeString paths;
    KORRawCollint readOnly;
    EXPECT_EQ(VantorelOpenDialog("Open", {}, 0, paths, readOnly), S_OK);
    (void)KORRecord::Stop(error);
    return paths;
  };
  // One answer is queued, for the capture. The replay has none waiting, so showing the dialog
  // there would end in a cancelled, empty choice.
  KORUIJournal::Instance().QueueAnswer("VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Pin.KORPart"));
  const KORListValKORUnicodeString captured = run(KORRecord::Mode::Capture);
  ASSERT_EQ(captured.Size(), 1);

  // Cleared so that the check for no dialog looks at the replay alone and not at the window the
  // capture showed.
  KORUIJournal::Instance().ClearEntries();
  const KORListValKORUnicodeString replayed = run(KORRecord::Mode::Replay);
  KORVtiResetRecordState();
  ASSERT_EQ(replayed.Size(), 1);
  EXPECT_EQ(replayed[1], captured[1]);
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("VantorelOpenDialog").empty()) << "no dialog in a replay";
  // Started at -1, so the expected 0, no project, must really have been written by the call.
  long projectId = -1;
  short projectClass = -1;
  VtCADInterface->GetProject(projectId, projectClass);
  EXPECT_EQ(projectId, 0);
}

// The project picked in the dialog becomes current only while no valid one is, and the current one is
// preselected; a pick while a valid one is current, or a dialog where none is picked, leaves it.
TEST_F(KORVtiOpenFromPdmTest, TheProjectPickedInTheDialogBecomesCurrentOnlyWhenNoneWas) {
  ConnectThroughEngine();
  Authored("KORPart", "Plate.KORPart", 1);
  KORPdmRecord record;
  ASSERT_TRUE(record.SetValue("RQX_NAME", KORPdmValue("Hinges")).IsOk());
  KORPdmObjectRef hinges;
  ASSERT_TRUE(CoreSession().ObjectStore().CreateObject(C::Project, record, hinges).IsOk());
  // GetProject gives a long and a short; they are put into an object reference so that whole
  // projects can be compared.
  auto current = [] {
    long objectId = -1;
    short classId = -1;
    EXPECT_EQ(VtCADInterface->GetProject(objectId, classId), 0);
    return KORPdmObjectRef{classId, static_cast<int32_t>(objectId)};
  };
  auto open = [](const KORUIAnswer& answer) {
    KORUIJournal::Instance().QueueAnswer("VantorelOpenDialog", answer);
    // Every answer used with this helper also names Plate, so exactly one path is expected
    // whatever is done with the project.
    KORListValKORUnicodeString paths;
    KORRawCollint readOnly;
    EXPECT_EQ(VantorelOpenDialog("Open", {}, 0, paths, readOnly), S_OK);
    EXPECT_EQ(paths.Size(), 1);
  };
  ASSERT_EQ(current().objectId, 0) << "no project at first";
  // The lines of the projects: the installation's "Templates", then "Hinges".
  open(KORUIAnswer::Button(KORUIButtonOK).Select("Projects", {1}).Type("Name", "Plate.KORPart"));
  const KORPdmObjectRef templates = current();
  EXPECT_GT(templates.objectId, 0);
  EXPECT_NE(templates.objectId, hinges.objectId);

  open(KORUIAnswer::Button(KORUIButtonOK).Select("Projects", {2}).Type("Name", "Plate.KORPart"));
  EXPECT_EQ(current(), templates) << "a pick in the dialog does not replace a valid earlier project";

  // The entries of the two earlier dialogs would otherwise come first, and the preselection is
  // read from the front entry.
  KORUIJournal::Instance().ClearEntries();
  open(KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Plate.KORPart"));
  EXPECT_EQ(current(), templates) << "nothing picked: the project stays";
  const auto shown = KORUIJournal::Instance().EntriesFor("VantorelOpenDialog");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.front().content.find("Templates (selected)"), std::string::npos) << "the current project preselected";
}

TEST_F(KORVtiOpenFromPdmTest, SelectedComponentsAreCopiedTheFirstOnlyUnlessSeveralAreAsked) {
  ConnectThroughEngine();
  Authored("KORPart", "Plate.KORPart", 1);
  Authored("KORPart", "Pin.KORPart", 1);
  // The same two names are chosen in both cases, so the difference in the number of paths comes
  // from the flag alone.
  const KORUIAnswer both = KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Plate.KORPart").Type("Name", "Pin.KORPart");
  struct Case {
    const char* what;
    unsigned char multiple;
    int paths;
  };
  for (const Case& c : {Case{"one asked", 0, 1}, Case{"several asked", 1, 2}}) {
    SCOPED_TRACE(c.what);
    KORUIJournal::Instance().QueueAnswer("VantorelSelectOnQuery", both);
    KORListValKORUnicodeString paths;
    VantorelSelectComponents(paths, c.multiple);
    // With the flag at 0 the second name is dropped silently; the path that stays is Plate, the
    // first one chosen.
    ASSERT_EQ(paths.Size(), c.paths);
    EXPECT_EQ(fs::path(paths[1].ToUTF8()).lexically_normal().string(), WorkPath("Plate.KORPart"));
  }
}

TEST_F(KORVtiOpenFromPdmTest, ComponentsChosenInThePdmAreAddedUnderTheProducts) {
  ConnectThroughEngine();
  const KORPdmObjectRef pin = Authored("KORPart", "Pin.KORPart", 1);
  KORDocumentRef hinge = KORVtiTestSaved("KORProduct", (fs::path(Folder()) / "Hinge.KORProduct").string());
  // An empty list of products is refused although the PDM is connected; there is nothing to put a
  // component under.
  EXPECT_EQ(KORVtiSelectandAddComponent(std::vector<KORDocumentRef>{}), E_FAIL) << "no product";
  KORUIJournal::Instance().QueueAnswer("VantorelSelectOnQuery",
                                       KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Pin.KORPart"));
  // Pin was never in the work folder, so the call has to bring its file from the vault before it
  // can hang the part under the root product.
  ASSERT_EQ(KORVtiSelectandAddComponent(hinge), S_OK);
  ASSERT_EQ(hinge->GetRootProduct()->GetChildren().size(), 1u);
  EXPECT_EQ(hinge->GetRootProduct()->GetChildren()[0]->GetReferenceDocument()->GetPhysicalPath(), WorkPath("Pin.KORPart"));

  // A script without user interface inserts the component its insert call named, with no dialog.
  KORVtiSetUI(0);
  // Without the dialog the class and object numbers are the only word on what to insert, so both
  // are set before the call.
  ZELEngine::SetInsertComponentClassId(pin.classId);
  ZELEngine::SetInsertComponentObjectId(pin.objectId);
  KORUIJournal::Instance().ClearEntries();
  EXPECT_EQ(KORVtiSelectandAddComponent(hinge), S_OK);
  // Pin is under the product already, and the second insert adds another child instead of being
  // taken for a duplicate.
  EXPECT_EQ(hinge->GetRootProduct()->GetChildren().size(), 2u);
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("VantorelSelectOnQuery").empty());
  // These values and the user-interface mode are not tied to the fixture's objects. They are put
  // back so that a later insert does not pick up Pin.
  ZELEngine::SetInsertComponentClassId(0);
  ZELEngine::SetInsertComponentObjectId(0);
  KORVtiSetUI(1);
}

}  // namespace
