// The host-event subscriber against a host session and a fresh PDM installation: the profile settings read at
// connect, its subscriptions and what is left of them after a disconnect, documents recorded during an open
// and set up at its end, renames, first modifications, closed CGRs, the excluded classes and its panel.
#include "engine/CCADDllApp.h"
#include "CCADDllAppTestSupport.h"
#include "KORCacheSetting.h"
#include "KORDocEnvironment.h"
#include "KORDocNotifications.h"
#include "KORDocumentServices.h"
#include "KOREDBItemIntAdapter.h"
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"
#include "KORPdmObjectStore.h"
#include "KORPdmSetup.h"
#include "KORSession.h"
#include "KORSessionRollCmd.h"
#include "KORUIJournal.h"
#include "session/KORVantorelServices.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "engine/KORVtiEventsSink.h"
#include "KORVtiItemManager.h"
#include "open/KORVtiOnInitializeDocument.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiUnloadServices.h"
#include "session/KORVtiOptions.h"
#include "KORVtiPerfoManager.h"

#include <fstream>
#include <optional>

namespace {

// Unlike a fixture that connects in SetUp, this one leaves the connection to the tests, because
// many must first put files on disk, set variables or observe the disconnected state. The
// performance manager runs from SetUp on, so document initialisations are counted over the whole
// test.
class CCADDllAppTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("subscriber test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
    KORVtiPerfoManager::Reset();
    KORVtiPerfoManager::Start();
    _documents = std::filesystem::path(Folder()) / "documents";
    std::filesystem::create_directories(_documents);
  }
  void TearDown() override {
    // Several tests disconnect by themselves, so the connection is checked first. The resets
    // further down clear settings and kept items that are reached through static calls and would
    // otherwise carry over into the next test.
    if (KORVtiIsConnected()) Engine()->Disconnect();
    KORSession::End();
    KORVtiResetVtEventsSink();
    KORVtiSetUI(1);
    KORVtiPerfoManager::Stop();
    KORVtiPerfoManager::Reset();
    KOREDBItemIntAdapter::ResetChildrenLoadMode();
    KORDocLocatorManager::Get().ResetDefault();
    KORVtiItemManager::DeleteAll();
    KORVtiResetEnvironmentCheck();
    KORVtiPdmTest::TearDown();
  }

  static KORIVtiEngineInt_var Engine() { return KORVtiTestEngine(); }
  static void ConnectToPdm() {
    // A failed assertion leaves this helper alone; the calling test goes on after it.
    ASSERT_EQ(KORVtiTestConnectThroughEngine(), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }

  std::string Path(const std::string& name) const { return (_documents / name).string(); }
  // A document of that type saved at `name`, in session.
  KORDocumentRef Saved(const std::string& type, const std::string& name) const {
    KORDocumentRef document;
    // New announces the document before it has a storage name, so it gets no subscriptions at that
    // moment. Tests that need them call KORVtiOnInitializeDocument once the document is saved.
    EXPECT_EQ(KORFileMenuMethods::New(type, document), S_OK);
    EXPECT_EQ(KORDocumentServices::SaveAs(document, Path(name)), S_OK) << KORDocumentServices::GetLastError();
    return document;
  }
  // A part on disk only, the session left without it.
  std::string PartOnDisk(const std::string& name) const {
    // Called before ConnectToPdm, this keeps the creation and the save of the part out of the
    // initialisation counts.
    KORDocumentRef part = Saved("KORPart", name);
    EXPECT_EQ(KORDocumentServices::Remove(part), S_OK);
    return Path(name);
  }
  static KORDocumentRef Open(const std::string& path) {
    KORDocumentRef document;
    // This open does not go through the File menu, so what the subscriber does at the end of a
    // File-menu open is not triggered by it.
    EXPECT_EQ(KORDocumentServices::Open(path, document), S_OK) << KORDocumentServices::GetLastError();
    return document;
  }

  // Every subscription on the document's object (the subscriber is the only module listening there).
  static int Subscriptions(const KORDocumentRef& document) {
    // No callback manager on the object means that nothing has subscribed, which counts as 0.
    KORCallbackManager* manager = document->GetObject()->FindCallbackManager();
    return manager ? manager->CountCallbacks() : 0;
  }
  // How often the document initialisation ran.
  static int Initialisations() {
    // The count adds up from SetUp on, as no test resets it midway: a second initialisation is
    // seen as 2. A missing entry means none has run.
    for (const KORVtiPerfoResult& result : KORVtiPerfoManager::Results())
      if (result.category == "Open - Connect" && result.label == "KORVtiOnInitializeDocument") return result.calls;
    return 0;
  }

  std::filesystem::path _documents;
};

// Counts the connection's update-command-headers notifications while it lives.
class CommandHeaderUpdates {
 public:
  CommandHeaderUpdates() : _manager(KORVtiGetDBConnection(1)->GetImpl()->GetCallbackManager()) {
    // The callback captures the address of this object, so the destructor has to withdraw it
    // before the object goes.
    _id = _manager->AddCallback(KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt::ClassName(),
                                [this](KORBaseUnknown*, KORNotification*) { ++_count; });
  }
  ~CommandHeaderUpdates() { _manager->RemoveCallback(_id); }
  int Count() const { return _count; }

 private:
  // This is a plain pointer into the connection, which must therefore stay alive as long as the
  // counter does.
  KORCallbackManager* _manager;
  KORCallbackId _id = 0;
  int _count = 0;
};

TEST_F(CCADDllAppTest, ProfileSettingsAreComparedAsTheConfigurationWritesThem) {
  ConnectToPdm();
  struct Case {
    const char* batchMode;
    unsigned char batchOn;
    const char* exposeMode;
    int exposeOn;
    const char* attributeLinks;
    int linksOn;
  };
  // Batch mode and expose mode compare exactly; the attribute links setting is upper-cased first.
  const Case cases[] = {
      {"FALSE", 0, "FALSE", 0, "no", 0},  {"false", 1, "false", 1, "False", 0},
      {"TRUE", 1, "NO", 0, "True", 1},    {"yes", 1, "no", 1, "yes", 1},
  };
  // For the exact comparisons a lower-case "false" is not "FALSE" and leaves batch mode and expose
  // mode on; expose mode also takes "NO" as off but "no" as on. The attribute links setting
  // accepts "no" and "False" alike as off.
  for (const Case& c : cases) {
    VR_WritePrivateProfileString(KORVtiSettings::BatchMode, c.batchMode);
    VR_WritePrivateProfileString(KORVtiSettings::ExposeMode, c.exposeMode);
    VR_WritePrivateProfileString(KORVtiSettings::CreateDrawingAttributeLinks, c.attributeLinks);
    // The settings are read again by a direct call, which spares a disconnect and reconnect for
    // each row.
    KORVtiCADDllApp->InitAtConnection();
    SCOPED_TRACE(std::string(c.batchMode) + " / " + c.exposeMode + " / " + c.attributeLinks);
    EXPECT_EQ(KORVtiCADDllApp->GetBatchMode(), c.batchOn);
    // One profile setting drives the expose mode of both components and sheets, so the two must
    // agree.
    EXPECT_EQ(KOREDBItemIntAdapter::GetExposeModeComponent(), c.exposeOn);
    EXPECT_EQ(KOREDBItemIntAdapter::GetExposeModeSheet(), c.exposeOn);
    EXPECT_EQ(KOREDBItemIntAdapter::GetSaveAttributeLinks(), c.linksOn);
  }
}

TEST_F(CCADDllAppTest, CadFileTypesGiveOneRecordEachWithABehaviourReadOnceAndForgottenAtDisconnect) {
  ConnectToPdm();
  // Two more file types: one without a behaviour, one sharing the part's behaviour but managing products.
  KORPdmObjectStore store = CoreSession().ObjectStore();
  for (const char* name : {"Sketch", "KORPart2"}) {
    KORPdmRecord record;
    ASSERT_TRUE(record.SetValue("RQX_NAME", KORPdmValue(name)).IsOk());
    KORPdmObjectRef ref;
    ASSERT_TRUE(store.CreateObject(KORPdmDefaultClass::FileType, record, ref).IsOk());
    // Sketch is the type without a behaviour. KORPart2 reuses the part's behaviour but is tied to
    // the product class, so a lookup by type and a lookup by behaviour give different answers for
    // it.
    const bool sketch = std::string(name) == "Sketch";
    ASSERT_TRUE(CoreSession()
                    .Database()
                    .AddCadFileType("KORVA", {ref.objectId, name, name, sketch ? "" : "RQX_KORVA_PART",
                                              sketch ? KORPdmDefaultClass::Part : KORPdmDefaultClass::Product})
                    .IsOk());
  }
  // Read twice: the second reading replaces the first.
  ASSERT_EQ(KORVtiCADDllApp->AddSupportedComponentTypes(), S_OK);
  ASSERT_EQ(KORVtiCADDllApp->AddSupportedComponentTypes(), S_OK);

  // Copies the host list into a vector for comparison. The host list is indexed from 1 up to and
  // including its size.
  auto texts = [](const KORListValKORUnicodeString& list) {
    std::vector<std::string> out;
    for (int i = 1; i <= list.Size(); ++i) out.push_back(list[i].ToUTF8());
    return out;
  };
  KORListValKORUnicodeString classes;
  EXPECT_EQ(KORVtiCADDllApp->GetClassesOfComponentType("KORPart2", classes), S_OK);
  EXPECT_EQ(texts(classes), std::vector<std::string>{"KORVA Product"});
  // The list is emptied before it is reused, so a class left from the previous lookup cannot pass
  // for a result of the next.
  classes.RemoveAll();
  EXPECT_EQ(KORVtiCADDllApp->GetClassesOfComponentType("Sketch", classes), E_FAIL);
  // The first record of a behaviour answers for it.
  KORVtiCADDllApp->GetClassesOfBehavior("RQX_KORVA_PART", classes);
  EXPECT_EQ(texts(classes), std::vector<std::string>{"KORVA Part"});
  KORListValKORUnicodeString types;
  KORVtiCADDllApp->GetComponentTypesOfClass("KORVA Product", types);
  // The added type comes after the two of the installation, and each name appears once although
  // the types were read twice.
  EXPECT_EQ(texts(types), (std::vector<std::string>{"KORProduct", "KORProcess", "KORPart2"}));
  EXPECT_EQ(KORVtiCADDllApp->IsSupportedBehavior("RQX_KORVA_PART"), S_OK);
  // Behaviours are matched without regard to case.
  EXPECT_EQ(KORVtiCADDllApp->IsSupportedBehavior("rqx_korva_part"), S_OK);
  EXPECT_EQ(KORVtiCADDllApp->IsSupportedBehavior(""), E_FAIL);
  EXPECT_EQ(KORVtiCADDllApp->IsSupportedBehavior("RQX_KORVA_SKETCH"), E_FAIL);

  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  classes.RemoveAll();
  // The part type belongs to the installation itself, so its failure here shows that the
  // disconnect drops all that was read and not just the two types added above.
  EXPECT_EQ(KORVtiCADDllApp->GetClassesOfComponentType("KORPart", classes), E_FAIL);
  EXPECT_EQ(KORVtiCADDllApp->IsSupportedBehavior("RQX_KORVA_PART"), E_FAIL);
}

TEST_F(CCADDllAppTest, AfterADisconnectOnlyTheCloseAndFileMenuSubscriptionsStayAndAReconnectDoublesNothing) {
  ConnectToPdm();
  // The host's disconnection; create, end of open, close, UUIDs replaced; end of a File-menu open.
  EXPECT_EQ(KORVtiCADDllApp->CountCallbacks(), 6);
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  // Three of the six subscriptions outlive the connection, so the reconnect below has to add the
  // missing ones without repeating these.
  EXPECT_EQ(KORVtiCADDllApp->CountCallbacks(), 3);

  // Disconnected, a document opened is neither recorded nor set up.
  const std::string path = PartOnDisk("A.KORPart");
  KORDocumentRef part = Open(path);
  EXPECT_TRUE(KORVtiCADDllApp->GetRecordedDocuments().empty());
  EXPECT_EQ(Subscriptions(part), 0);
  EXPECT_EQ(Initialisations(), 0);

  // The connect also watches the name of the document in session, which lives in the File environment.
  ConnectToPdm();
  // Six as at the first connect, plus one for the name of the part still in session. Had the three
  // kept subscriptions been added again, the count would be 10.
  EXPECT_EQ(KORVtiCADDllApp->CountCallbacks(), 7);
}

TEST_F(CCADDllAppTest, ADocumentCreatedDuringAnOpenIsSetUpOnceAtItsEndAndOneCreatedOutsideAtOnce) {
  // The part is made before the connect, so the count of initialisations starts at 0.
  const std::string path = PartOnDisk("A.KORPart");
  ConnectToPdm();
  KORDocumentRef part;
  {
    // The bracket stands for an enclosing open. The open inside it ends first, but the setup waits
    // until the outermost one ends, at the closing brace.
    KOROpenBracket outer;
    part = Open(path);
    // The host announces the document twice: it is recorded once.
    KORSendNotification<KORCreateDocumentNotification>(KORSession::GetPtrSession(),
                                                       [&](KORCreateDocumentNotification& n) { n.SetDocument(part); });
    ASSERT_EQ(KORVtiCADDllApp->GetRecordedDocuments().size(), 1u);
    EXPECT_EQ(KORVtiCADDllApp->GetRecordedDocuments().front(), part);
    EXPECT_EQ(Initialisations(), 0);
    EXPECT_EQ(Subscriptions(part), 0);
  }
  EXPECT_TRUE(KORVtiCADDllApp->GetRecordedDocuments().empty());
  EXPECT_EQ(Initialisations(), 1);
  // PDM property, name change, pointed revision, first modification.
  EXPECT_EQ(Subscriptions(part), 4);

  // Outside an open: at once; a new document has no storage name yet and gets nothing.
  KORDocumentRef fresh;
  ASSERT_EQ(KORFileMenuMethods::New("KORProduct", fresh), S_OK);
  // The initialisation does run for the new product, which makes 2, but it returns without
  // subscribing to anything.
  EXPECT_EQ(Initialisations(), 2);
  EXPECT_EQ(Subscriptions(fresh), 0);
}

TEST_F(CCADDllAppTest, InTheHolvaneModeADocumentOfAKnownPdmFileEntersTheHolvaneEnvironment) {
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  ASSERT_NE(tables, nullptr);
  ASSERT_EQ(tables->ClearTables(), S_OK);
  const std::string known = PartOnDisk("Known.KORPart");
  const std::string unknown = PartOnDisk("Unknown.KORPart");
  KORUnicodeString storageName;
  ASSERT_EQ(KORHolvaneDocId::ComputeStorageName(101, 42, storageName), S_OK);
  // Links the storage name computed from 101 and 42 to the path of the known part. This entry is
  // what makes the file known when it is opened; the other part has none.
  ASSERT_EQ(tables->RegisterStorageName(storageName, KORUnicodeString::FromUTF8(known)), S_OK);
  ConnectToPdm();
  struct Case {
    const char* what;
    short mode;
    std::string path;
    std::string environment;
    std::string storageName;
  };
  const Case cases[] = {
      {"known, Holvane mode", 1, known, "Holvane", storageName.ToUTF8()},
      {"unknown, Holvane mode", 1, unknown, "Holvane", unknown},
      {"known, File mode", 0, known, "File", known},
  };
  // The mode decides the environment and the table decides the name. In Holvane mode the unknown
  // file still enters the Holvane environment but keeps its path as storage name; in File mode the
  // table entry has no effect.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseHolvaneDocEnvMode(c.mode);
    KORDocumentRef document = Open(c.path);
    EXPECT_EQ(document->GetDocEnvironment(), c.environment);
    EXPECT_EQ(document->GetStorageName(), c.storageName);
    ASSERT_EQ(KORDocumentServices::Remove(document), S_OK);
    // The entry is registered again after the close, so the next round starts with the file known
    // whatever the close did to the table.
    ASSERT_EQ(tables->RegisterStorageName(storageName, KORUnicodeString::FromUTF8(known)), S_OK);
  }
  // The mode and the tables are not tied to this test's documents, so both are put back for the
  // tests that follow.
  UseHolvaneDocEnvMode(0);
  tables->ClearTables();
}

TEST_F(CCADDllAppTest, ADocumentThatLeftTheSessionBeforeTheEndOfTheOpenIsNotSetUpNorHeld) {
  const std::string path = PartOnDisk("A.KORPart");
  ConnectToPdm();
  // A weak reference does not keep the document alive. It expires only when no strong one is left,
  // which shows that the subscriber's record has let go of it too.
  std::weak_ptr<KORDocument> gone;
  {
    KOROpenBracket outer;
    KORDocumentRef part = Open(path);
    gone = part;
    // The removal happens inside the bracket, after the document was recorded and before the setup
    // that would have used the record.
    ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  }
  EXPECT_EQ(Initialisations(), 0);
  EXPECT_TRUE(KORVtiCADDllApp->GetRecordedDocuments().empty());
  EXPECT_TRUE(gone.expired());
}

TEST_F(CCADDllAppTest, ADisconnectDuringAnOpenReleasesTheRecordedDocuments) {
  const std::string path = PartOnDisk("A.KORPart");
  ConnectToPdm();
  KORDocumentRef part;
  {
    KOROpenBracket outer;
    part = Open(path);
    ASSERT_EQ(KORVtiCADDllApp->GetRecordedDocuments().size(), 1u);
    // The bracket is still open here, so its end comes when the client is already disconnected.
    // The record has to be emptied by the disconnect itself and not by the end of the open.
    ASSERT_EQ(Engine()->Disconnect(), S_OK);
    EXPECT_TRUE(KORVtiCADDllApp->GetRecordedDocuments().empty());
  }
  // The next connection's first open does not set up documents of the one cut short.
  ConnectToPdm();
  { KOROpenBracket another; }
  EXPECT_EQ(Initialisations(), 0);
  // Only the connect's watch of its name: the document lives in the File environment.
  EXPECT_EQ(Subscriptions(part), 1);
}

TEST_F(CCADDllAppTest, RemovingTheDocumentCallbacksLeavesNoneOfTheSubscriberOnTheDocument) {
  ConnectToPdm();
  KORDocumentRef part = Saved("KORPart", "A.KORPart");
  KORVtiOnInitializeDocument(part);
  KORVtiCADDllApp->AddHolvaneDocumentCallback(part);
  // Four subscriptions come from the initialisation and one from the Holvane name callback.
  EXPECT_EQ(Subscriptions(part), 5);
  KORVtiCADDllApp->RemoveDocumentCallbacks(part);
  EXPECT_EQ(Subscriptions(part), 0);

  // A document type the PDM does not hold gets the Holvane name callback only, and keeps it.
  KORDocumentRef process = Saved("KORProcess", "P.KORProcess");
  KORVtiOnInitializeDocument(process);
  KORVtiCADDllApp->AddHolvaneDocumentCallback(process);
  EXPECT_EQ(Subscriptions(process), 1);
  KORVtiCADDllApp->RemoveDocumentCallbacks(process);
  // For this type the removal does nothing, so the one callback remains. The call on the object
  // itself, below, takes it off.
  EXPECT_EQ(Subscriptions(process), 1);
  KORVtiCADDllApp->RemoveCallbacksOn(process->GetObject());
}

TEST_F(CCADDllAppTest, AFirstModificationForgetsTheItemKeptForTheFileUnlessRolledBack) {
  struct Case {
    const char* rollBack;
    bool kept;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"1", true}}) {
    SCOPED_TRACE(c.rollBack ? "rolled back" : "default");
    KORTestEnv variable("KORVTI_ROLLBACK_DELETE_FILE_DOCDESC_ON_FIRST_MODIFY", c.rollBack);
    // The connection of the first round serves the second as well. The switch changes between them
    // and still takes effect, so it is not fixed at connect time.
    if (!KORVtiIsConnected()) ConnectToPdm();
    // Each round has its own file, A0 and then A1, because the document of the first round stays
    // in session.
    KORDocumentRef part = Saved("KORPart", std::string("A") + (c.kept ? "1" : "0") + ".KORPart");
    KORVtiOnInitializeDocument(part);
    // Puts an item in the table under the file's path. Setting the document dirty then raises the
    // first modification, which the subscription made by the initialisation hears.
    KORVtiItemManager::MakeFileDescriptor(part->GetPhysicalPath());
    part->SetDirty(1);
    KORIDBItemInt_var item;
    EXPECT_EQ(SUCCEEDED(KORVtiItemManager::GetFileDescriptor(KORUnicodeString::FromUTF8(part->GetPhysicalPath()), item, 0)),
              c.kept);
  }
}

TEST_F(CCADDllAppTest, ARenameResetsThePdmIdentityOnlyWhenTheDocumentBecameAnotherFile) {
  ConnectToPdm();
  KORDocumentRef part = Saved("KORPart", "A.KORPart");
  KORVtiOnInitializeDocument(part);
  const std::string a = part->GetPhysicalPath();
  const std::string b = Path("B.KORPart");
  // This has to be a real file with a different identity, since the outcome depends on the files
  // on disk and not just on the two names.
  std::ofstream(b) << "another file";
  const std::string link = Path("Link.KORPart");
  // The link gives one file two paths, so comparing names alone would wrongly take the change for
  // another file.
  std::filesystem::create_symlink(a, link);
  const std::string textA = Path("a.txt"), textB = Path("b.txt");
  std::ofstream(textA) << "a";
  std::ofstream(textB) << "b";

  struct Case {
    const char* what;
    std::string oldName, newName;
    bool displayNameOnly;
    int childrenLoadMode;
    std::optional<int> rollState;  // a session roll in that state meanwhile
    int updates;
  };
  const Case cases[] = {
      {"another file", a, b, false, 0, {}, 1},
      {"the same file through a link", link, a, false, 0, {}, 0},
      {"a display name given again", a, b, true, 0, {}, 0},
      {"while children are being loaded", a, b, false, 1, {}, 0},
      {"from a name that is no file", Path("Gone.KORPart"), b, false, 0, {}, 0},
      {"between files the PDM cannot hold", textA, textB, false, 0, {}, 0},
      {"to a file the PDM cannot hold", a, textB, false, 0, {}, 1},
      {"while a session roll reloads documents", a, b, false, 0, KORSessionRollCmd::kReloading, 0},
      {"after a session roll", a, b, false, 0, KORSessionRollCmd::kDone, 1},
  };
  // The reset needs an old name that is an existing file and a new name that is a different one.
  // It is enough that the PDM can hold one of the two: from A to b.txt counts, from a.txt to b.txt
  // does not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The guard and the optional roll live until the end of the round, so their state is in force
    // while the notification is sent and gone before the next case.
    KORVtiChildrenLoadModeGuard loading(c.childrenLoadMode);
    std::optional<KORSessionRollCmd> roll;
    if (c.rollState) roll.emplace().SetState(*c.rollState);
    CommandHeaderUpdates updates;
    // The notifications are sent by hand and carry the names of the case; the document itself
    // keeps its own name during the loop. The display-name notification derives from the name
    // modification, so one filler serves both.
    auto fill = [&](KORNameModificationNotification& n) {
      n.SetDocument(part);
      n.SetNames(c.oldName, c.newName);
    };
    if (c.displayNameOnly)
      KORSendNotification<KORVtiDisplayNameChangedNotification>(part->GetObject(), fill);
    else
      KORSendNotification<KORNameModificationNotification>(part->GetObject(), fill);
    EXPECT_EQ(updates.Count(), c.updates);
  }

  // The host's own rename, a save under another name.
  CommandHeaderUpdates updates;
  ASSERT_EQ(KORDocumentServices::SaveAs(part, Path("C.KORPart")), S_OK);
  EXPECT_EQ(updates.Count(), 1);
}

TEST_F(CCADDllAppTest, ClosingACgrForgetsThePartFileItRepresentsEvenAfterADisconnect) {
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  ASSERT_NE(tables, nullptr);
  ASSERT_EQ(tables->ClearTables(), S_OK);
  KORUnicodeString represented, other;
  ASSERT_EQ(KORHolvaneDocId::ComputeStorageName(101, 7, represented), S_OK);
  ASSERT_EQ(KORHolvaneDocId::ComputeStorageName(101, 8, other), S_OK);
  // The paths are mere table entries: no file is created in the vault folder, and forgetting an
  // entry does not need one.
  ASSERT_EQ(tables->RegisterStorageName(represented, KORUnicodeString::FromUTF8(Path("vault/Wheel.KORPart"))), S_OK);
  ASSERT_EQ(tables->RegisterStorageName(other, KORUnicodeString::FromUTF8(Path("vault/Axle.KORPart"))), S_OK);

  ConnectToPdm();
  // The client has to have been connected once for the close subscription to exist. It is one of
  // those that stay after the disconnect.
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  // The part is found by file name and not by folder: without its last extension Wheel.KORPart.cgr
  // gives Wheel.KORPart, which matches the entry in the vault although the CGR lies elsewhere.
  KORDocumentRef cgr = Saved("cgr", "Wheel.KORPart.cgr");
  // Another document type closed: nothing forgotten.
  KORDocumentRef part = Saved("KORPart", "Wheel.KORPart");
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  // A part named Wheel.KORPart was closed, the very name of a registered file, and both entries
  // are still there. It is the document type that decides.
  EXPECT_EQ(tables->GetCount(), 2);

  ASSERT_EQ(KORDocumentServices::Remove(cgr), S_OK);
  KORUnicodeString path;
  EXPECT_EQ(tables->GetPathOfStorageName(represented, path), E_FAIL);
  EXPECT_EQ(tables->GetPathOfStorageName(other, path), S_OK);
  tables->ClearTables();
}

TEST_F(CCADDllAppTest, ClosingACgrOfTheHostsCacheForgetsTheItemKeptForItsPartFileUnlessRolledBack) {
  const std::string cache = Path("cache");
  std::filesystem::create_directories(cache);
  // Makes the folder the host's local cache, so that a CGR saved below it counts as one of the
  // cache. The setting is put back at the end of the test.
  ASSERT_EQ(KORCacheSetting::SetLocalPath(KORUnicodeString::FromUTF8(cache)), 0);
  struct Case {
    const char* what;
    std::string cgr;
    const char* rollBack;
    bool kept;
  };
  // The CGR has the same file name in all three rows. Its place below the cache folder decides
  // whether the item is forgotten, and the switch turns that off.
  const Case cases[] = {
      {"in the cache", "cache/Wheel.KORPart.cgr", nullptr, false},
      {"outside the cache", "Wheel.KORPart.cgr", nullptr, true},
      {"in the cache, rolled back", "cache/Wheel.KORPart.cgr", "1", true},
  };
  ConnectToPdm();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORTestEnv variable("KORVTI_ROLLBACK_CLEAN_HT_DURING_CLOSE_DOC", c.rollBack);
    // The item is made anew in each round, because the first round forgets it.
    KORVtiItemManager::MakeDocDescriptor("Wheel.KORPart", Path("vault/Wheel.KORPart"));
    KORDocumentRef cgr = Saved("cgr", c.cgr);
    ASSERT_EQ(KORDocumentServices::Remove(cgr), S_OK);
    KORIDBItemInt_var item;
    EXPECT_EQ(SUCCEEDED(KORVtiItemManager::GetDocDescriptor("Wheel.KORPart", item, 0)), c.kept);
  }
  EXPECT_EQ(KORCacheSetting::SetLocalPath(KORUnicodeString()), 0);
}

TEST_F(CCADDllAppTest, TheEndOfAFileMenuOpenBringsBackTheUnloadedDocumentsRerouted) {
  struct Case {
    const char* what;
    const char* linkDirty;
    const char* skipResetDirty;
    bool modified;
  };
  // The reopened assembly stays modified in one combination alone: links set to "none" together
  // with the skipped reset. Either setting by itself leaves it unmodified.
  const Case cases[] = {
      {"by default the reroute is no modification", nullptr, nullptr, false},
      {"links not dirty, reset skipped", "none", "1", true},
      {"reset skipped while links count", nullptr, "1", false},
      {"links not dirty, reset kept", "none", nullptr, false},
  };
  ConnectToPdm();
  // This document has nothing to do with the assembly. It is opened from the File menu merely to
  // bring about the end of such an open.
  const std::string other = PartOnDisk("Other.KORPart");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORTestEnv linkDirty("KORVA_HOLVANE_DBLINKDIRTY", c.linkDirty);
    KORTestEnv skip("KORVTI_SKIP_RESET_DIRTY", c.skipResetDirty);
    // The options are reset once the variables are set, so that the values of this round are read
    // and not those of an earlier one.
    KORVtiOptions::Reset();
    KORDocumentRef a = Saved("KORPart", "A.KORPart");
    KORDocumentRef b = Saved("KORPart", "B.KORPart");
    KORDocumentRef assembly = KORVtiTestSaved("KORProduct", Path("Asm.KORProduct"), {a, b});
    // The target of the reroute must exist on disk for the assembly to resolve it later. The copy
    // overwrites because the rounds share the same file names.
    std::filesystem::copy_file(Path("B.KORPart"), Path("Moved.KORPart"), std::filesystem::copy_options::overwrite_existing);
    // An operation of the open unloads them; the PDM puts B's file elsewhere.
    KORVtiUnloadReloadManager::SetDocEnv(1);
    // The paths are stored and the documents leave the session. The test then drops its own
    // references, so what is found later has really been loaded again.
    ASSERT_EQ(KORVtiUnloadReloadManager::StoreAndUnload({a, b, assembly}), S_OK);
    a.reset();
    b.reset();
    assembly.reset();
    ASSERT_EQ(KORVtiUnloadReloadManager::Reroute(Path("B.KORPart"), Path("Moved.KORPart")), S_OK);

    KORDocumentRef opened;
    ASSERT_EQ(KORFileMenuMethods::Open(other, opened), S_OK);
    EXPECT_TRUE(KORVtiUnloadReloadManager::StoredPaths().empty());
    EXPECT_EQ(KORVtiUnloadReloadManager::GetDocEnv(), 0);
    KORDocumentRef back = KORSession::GetPtrSession()->FindDocumentByPath(Path("Asm.KORProduct"));
    ASSERT_TRUE(back);
    // The rerouted path takes the place of the old one and the order of the components is kept.
    EXPECT_EQ(back->GetPointedPaths(), (std::vector<std::string>{Path("A.KORPart"), Path("Moved.KORPart")}));
    EXPECT_EQ(back->GetUnresolvedPaths(), std::vector<std::string>{});
    EXPECT_EQ(back->IsModified(), c.modified);
    EXPECT_FALSE(KORSession::GetPtrSession()->FindDocumentByPath(Path("B.KORPart"))) << "the old file stays closed";
    back.reset();
    opened.reset();
    // Newest first, so that no document leaves while another points at it.
    const std::vector<KORDocumentRef> left = KORSession::GetPtrSession()->GetDocuments();
    for (auto document = left.rbegin(); document != left.rend(); ++document)
      EXPECT_EQ(KORDocumentServices::Remove(*document), S_OK);
  }
  // The variables of the last round are out of scope by now, so the options no longer reflect them
  // after this reset.
  KORVtiOptions::Reset();
}

TEST_F(CCADDllAppTest, ExcludedClassesAreReadOnceFromTheFileTheSwitchNames) {
  const std::string ini = Path("skip.ini");
  // One line has a value, one is a bare name, one is a comment, and one lies in another section.
  // The first two should be read as class names, the value after the equals sign being left out.
  std::ofstream(ini) << "[OTHER]\nNotThis=1\n[ExcludeClasses]\nKORVA Drawing=1\n; a comment\nExchange\n";

  // Without the switch the caller's list is left as it is.
  {
    KORTestEnv variable("KORVTI_SKIP_SAVE_NON_LOADED_DOCS", nullptr);
    ConnectToPdm();
    KORListValKORUnicodeString classes;
    classes.Append("untouched");
    KORVtiCADDllApp->GetExcludedClasses(classes);
    ASSERT_EQ(classes.Size(), 1);
    EXPECT_EQ(classes[1], KORUnicodeString("untouched"));
    // The disconnect lets the second half start with a connect of its own, made with the switch
    // set.
    ASSERT_EQ(Engine()->Disconnect(), S_OK);
  }
  KORTestEnv variable("KORVTI_SKIP_SAVE_NON_LOADED_DOCS", ini.c_str());
  ConnectToPdm();
  KORListValKORUnicodeString classes;
  KORVtiCADDllApp->GetExcludedClasses(classes);
  ASSERT_EQ(classes.Size(), 2);
  EXPECT_EQ(classes[1], KORUnicodeString("KORVA Drawing"));
  EXPECT_EQ(classes[2], KORUnicodeString("Exchange"));

  // Kept through a disconnection; a changed file is not read again.
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  // Opening the stream truncates the file, so the earlier entries are gone from disk and can come
  // back only from memory.
  std::ofstream(ini) << "[EXCLUDECLASSES]\nKORVA Part=1\n";
  ConnectToPdm();
  KORVtiCADDllApp->GetExcludedClasses(classes);
  // The list passed in already held the two classes. A size of 2, not 4, shows that the call does
  // not append to what it finds there.
  ASSERT_EQ(classes.Size(), 2);
  EXPECT_EQ(classes[1], KORUnicodeString("KORVA Drawing"));
}

TEST_F(CCADDllAppTest, TheSaveInterruptedPanelShowsTheCatalogueTexts) {
  KORUIJournal::Instance().ClearEntries();
  // No connection is made in this test: the panel does not depend on one, and what it shows is
  // read back from the journal.
  KORVtiCADDllApp->DisplaySaveInterrupted();
  const auto shown = KORUIJournal::Instance().EntriesFor("Vantorel Save Interrupted");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().style, 0x12000200u);
  EXPECT_EQ(shown.front().title, "Vantorel Save Interrupted");
  EXPECT_EQ(shown.front().text, "Error during save operation");
}

TEST_F(CCADDllAppTest, MovingToTheFileEnvironmentKeepsTheNameAndMarksADocumentWhoseFileIsGone) {
  ConnectToPdm();
  struct Case {
    const char* what;
    bool holvane;
    bool fileGone;
    bool moved;
    bool dirty;
  };
  // A missing file makes the document dirty only when it really moves from the Holvane
  // environment. The third row has lost its file too but was in the File environment already, so
  // nothing is touched.
  const Case cases[] = {
      {"a Holvane document whose file is there", true, false, true, false},
      {"a Holvane document whose file is gone", true, true, true, true},
      {"a document of the File environment", false, true, false, false},
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORDocumentRef part = Saved("KORPart", "M" + std::to_string(i++) + ".KORPart");
    const std::string path = part->GetPhysicalPath();
    if (c.holvane) {
      KORUnicodeString storageName;
      // The counter was advanced when the part was named, so M0 gets the number 101 and M1 gets
      // 102, which keeps the two identifiers apart.
      ASSERT_EQ(KORHolvaneDocId::ComputeStorageName(101, 100 + i, storageName), S_OK);
      KORIDocId id;
      ASSERT_EQ(KORHolvaneDocId::ComputeIdentifier(storageName, id), S_OK);
      ASSERT_EQ(PutHolvaneEnv(part, id), S_OK);
    }
    // The file goes while its document stays in session, after the save and before the move.
    if (c.fileGone) std::filesystem::remove(path);
    const std::string displayName = part->GetDisplayName();
    int displayNameChanges = 0;
    KORCallbackManager* manager = part->GetObject()->GetCallbackManager();
    const KORCallbackId id = manager->AddCallback(KORNameModificationNotification::ClassName(),
                                                  [&](KORBaseUnknown*, KORNotification* n) {
                                                    // The callback is registered for the base
                                                    // notification and also hears plain name changes.
                                                    // The cast keeps just the display-name ones, which
                                                    // tell listeners that the file did not change.
                                                    if (dynamic_cast<KORVtiDisplayNameChangedNotification*>(n))
                                                      ++displayNameChanges;
                                                  });
    KORVtiSetFileDocEnvironment(part);
    // The callback refers to a counter local to this round, so it must not stay on the document
    // beyond it.
    manager->RemoveCallback(id);
    EXPECT_EQ(part->GetDocEnvironment(), "File");
    EXPECT_EQ(part->GetStorageName(), path);
    EXPECT_EQ(part->GetDisplayName(), displayName);
    EXPECT_EQ(part->IsDirty(), c.dirty);
    // The save flag goes the opposite way to the dirty state: 0 for the document whose file is
    // gone, 1 for the others.
    EXPECT_EQ(part->GetSaveFlag(), c.dirty ? 0 : 1);
    EXPECT_EQ(displayNameChanges, c.moved ? 1 : 0);
  }
}

TEST_F(CCADDllAppTest, TheEndOfAFileMenuOpenLiftsTheOpenCheckSuppressionEvenWhenDisconnected) {
  const std::string path = PartOnDisk("A.KORPart");
  ConnectToPdm();
  // Connecting once creates the File-menu subscription, and the disconnect leaves it in place.
  // That is what lifts the suppression below.
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  KORVtiSuppressEnvironmentCheckOnOpen(1);
  // An open by other means leaves it to the caller.
  Open(path);
  EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenSuppressed(), 1);
  KORDocumentRef again;
  // The document is already in session from the open before, yet the File-menu open still runs to
  // its end and lifts the suppression.
  ASSERT_EQ(KORFileMenuMethods::Open(path, again), S_OK);
  EXPECT_EQ(KORVtiIsEnvironmentCheckOnOpenSuppressed(), 0);
}

}  // namespace
