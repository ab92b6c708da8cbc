// The PDM identity and state of document items, against a fresh PDM installation and real host documents on
// disk whose PDM objects are made as an earlier save would have left them: look-up and buffers, the resets
// and the connection's notices, links and their dirtiness, the authorisation cache, whether an item needs a
// PDM save, the revision look-ups, the forwarding of sheets, and a PDM client that dies.
#include <filesystem>
#include <fstream>

#include "engine/CCADDllApp.h"
#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "items/KOREDBItemInPDM.h"
#include "KOREDBItemIntAdapter.h"
#include "KORFile.h"
#include "KORPath.h"
#include "KORUIJournal.h"
#include "KORLinkType.h"
#include "KORPdmObjectStore.h"
#include "KORPdmLifeCycle.h"
#include "KORProduct.h"
#include "KORProductObject.h"
#include "KORSession.h"
#include "KORTestFolder.h"
#include "KORTraceChannel.h"
#include "session/KORVtiBehaviorTables.h"
#include "KORVtiToolsOptions.h"
#include "lifecycle/KORVtiCOOTFlyManager.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiItemServices.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "save/KORVtiSaveInVantorel.h"
#include "KORVtiTraces.h"
#include "KORPdmTestInstallation.h"

#include <utime.h>

namespace {

namespace C = KORPdmDefaultClass;

// Checks what a document item remembers of the PDM and when it asks again. The tests save real
// documents, make their PDM objects directly, then change the PDM behind the item or inject faults
// into the client, so that a held answer and a fresh one differ. A held value stands until its own
// reset, ResetAll or a connection notice drops it. SetUp must write the link table and name its
// folder before it connects, and process-wide switches are put back at both ends.
class KOREDBItemInPDMTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("items test");
    KORVtiSetUI(1);
    // Static data outlives a test, so it is cleared here as well as in TearDown; a test then does
    // not depend on the one that ran before it.
    KOREDBItemInPDM::ResetStatics();
    KORVtiResetLinkBehaviors();
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    KOREDBItemIntAdapter::ResetChildrenLoadMode();
    // Lies beside the installation's folder and not in it, so the test's own table is kept apart
    // from the PDM's files.
    _reffiles = std::filesystem::path(Folder()).parent_path() / "reffiles";
    std::filesystem::create_directories(_reffiles / "Vantorel");
    // Each line pairs a document's behaviour with a link behaviour that counts for it. Products
    // get the component and the contextual link, parts only the contextual one; the links test
    // uses a behaviour missing here to show that it is left out.
    std::ofstream(_reffiles / "Vantorel" / "LinkBehaviors.txt")
        << "RQX_KORVA_PRODUCT;RQX_KORVA_COMPOSEDOF\nRQX_KORVA_PRODUCT;RQX_KOR_CONTXT_LNK\n"
           "RQX_KORVA_PART;RQX_KOR_CONTXT_LNK\n";
    // Held in an optional so that the setting begins once the table is written and can be ended in
    // TearDown before the link behaviours are forgotten again.
    _reffilesPath.emplace("KORReffilesPath", _reffiles.string().c_str());
    ConnectModule();
  }
  // The module is reset while the session still exists, and the session ends before the
  // environment setting and the statics go. The link behaviours are forgotten after the setting is
  // dropped, so the next reading does not come from this test's table.
  void TearDown() override {
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    _reffilesPath.reset();
    KORVtiResetLinkBehaviors();
    KOREDBItemInPDM::ResetStatics();
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    KORVtiSetUI(1);
    KORVtiPdmTest::TearDown();
  }

  std::string WorkPath(const std::string& name) const { return (std::filesystem::path(Folder()) / "work" / name).string(); }

  // A document saved in the work folder with the integration behaviour a PDM save leaves on it.
  KORDocumentRef Saved(const std::string& type, const std::string& name,
                       const std::vector<KORDocumentRef>& components = {}) {
    return KORVtiTestSaved(type, WorkPath(name), components);
  }
  static std::string BehaviorOf(const std::string& type) { return KORVtiTestBehaviorOf(type); }
  static int16_t ClassOf(const std::string& type) { return KORVtiTestClassOf(type); }
  static KORPdmObjectRef InPdm(const KORDocumentRef& document) { return KORVtiTestInPdm(CoreSession(), document); }
  static void CheckOut(KORPdmObjectRef ref) { ASSERT_TRUE(CoreSession().LifeCycle().CheckOut(ref).IsOk()); }
  // Creates the link straight in the PDM and tells no item about it, so an item that has already
  // read its links goes on answering with the old ones until they are reset.
  static void Link(KORPdmObjectRef parent, KORPdmObjectRef child, const std::string& behavior) {
    int32_t linkId = 0;
    KORPdmLinkSpec spec;
    spec.child = child;
    spec.behavior = behavior;
    const KORPdmStatus status = CoreSession().ObjectStore().CreateLink(parent, spec, linkId);
    ASSERT_TRUE(status.IsOk()) << status.Message();
  }
  // Modification time in whole seconds, the unit in which the dirty flag is stored, so the two can
  // be compared directly.
  static long FileTime(const std::string& path) {
    KORFileStatus status;
    EXPECT_EQ(KORFileStat(KORUnicodeString::FromUTF8(path), status), 0);
    return static_cast<long>(status.modificationTime);
  }
  static void SetFileTime(const std::string& path, long seconds) {
    std::filesystem::permissions(path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    struct utimbuf times {seconds, seconds};
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
  }

  // Calling this again for the same document gives access to the same held answers: they live with
  // the document's object and not with the returned handle. Several tests count on that when they
  // ask through a new handle.
  static KORIDBItemInPDM_var PdmOf(const KORDocumentRef& document) { return KORIDBItemInPDM_var(document->GetObject()); }
  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInt_var(document->GetObject()); }
  // -99 is no state, so it shows up if a call leaves the output alone. A caller that expects a
  // failure passes the code and ignores the returned number.
  static int StateOf(const KORIDBItemInPDM_var& item, HRESULT expected = S_OK) {
    int state = -99;
    EXPECT_EQ(item->GetState(state), expected);
    return state;
  }
  // Sends only the notice and leaves the connection as it is, so the items can ask the PDM again
  // right afterwards.
  static void SendConnectionNotice(const char* notification) {
    static_cast<KORVtiDBConnection*>(KORVtiGetDBConnection(0)->GetImpl())->Dispatch(notification);
  }
  // Faults stay active in the running client until ClearAll(), so a test that goes on to use the
  // PDM normally has to clear them first.
  static KORPdmFaults& Faults() { return KORPdmRunningClient()->Faults(); }

  std::filesystem::path _reffiles;
  std::optional<KORTestEnv> _reffilesPath;
};

TEST_F(KOREDBItemInPDMTest, ADocumentNeverSavedIsNotInThePdmAndNothingAsksThePdm) {
  KORDocumentRef part;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", part), S_OK);
  KORIDBItemInPDM_var item = PdmOf(part);
  ASSERT_TRUE(item);
  // A client that is gone would make any PDM call fail: none is made.
  Faults().Die();
  EXPECT_EQ(StateOf(item), -1);
  int16_t classId = 0;
  EXPECT_EQ(item->GetClassID(classId), E_FAIL);
  // Filled beforehand, so that empty lists afterwards show that the call emptied them and did not
  // merely return early.
  KORRawCollint objects{7}, classes{7}, contextual{7};
  EXPECT_EQ(item->GetDBLinks(objects, classes, contextual), S_OK);
  EXPECT_TRUE(objects.IsEmpty() && classes.IsEmpty() && contextual.IsEmpty());
  KORUnicodeString name;
  EXPECT_EQ(item->GetDisplayName(name), E_FAIL);
  int answer = 5;
  EXPECT_EQ(item->IsOperationAllowedAndAuthorized("CHECKIN", answer), S_OK);
  EXPECT_EQ(answer, 0);
  // The two questions differ: there are no PDM links to compare, so the links are not dirty, yet
  // the document as a whole needs a save because the PDM does not have it.
  EXPECT_EQ(item->IsDBLinksDirty(), 0);
  EXPECT_EQ(KORVtiIsDBDirty(ItemOf(part)), 1);
}

TEST_F(KOREDBItemInPDMTest, ASavedDocumentIsFoundWithItsStateClassObjectAndRevision) {
  struct Case {
    const char* type;
    int state;
  };
  // One document for each of the four states, with the three document types spread over them, so
  // that the class check does not depend on a single type.
  const Case cases[] = {{"KORPart", 0}, {"KORPart", 1}, {"KORProduct", 2}, {"KORDrawing", 3}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " in state " + std::to_string(c.state));
    KORDocumentRef document = Saved(c.type, "doc" + std::to_string(n++) + "." + c.type);
    const KORPdmObjectRef ref = InPdm(document);
    ToState(ref, c.state);
    KORIDBItemInPDM_var item = PdmOf(document);
    EXPECT_EQ(StateOf(item), c.state);
    int16_t classId = 0;
    int32_t objectId = 0;
    EXPECT_EQ(item->GetClassID(classId), S_OK);
    EXPECT_EQ(item->GetObjectID(objectId), S_OK);
    EXPECT_EQ(classId, ClassOf(c.type));
    EXPECT_EQ(objectId, ref.objectId);
    int stage = 0;
    int16_t underOperation = -5;
    EXPECT_EQ(item->GetRevisionStg(stage, underOperation), S_OK);
    EXPECT_EQ(stage, 1) << "the latest revision";
    KORUnicodeString revision;
    EXPECT_EQ(item->GetRevision(revision), S_OK);
    EXPECT_EQ(revision.ToUTF8(), "A");
    EXPECT_EQ(item->GetRevisionByDisplaySize(revision), S_OK);
    EXPECT_EQ(revision.ToUTF8(), "A");
    EXPECT_EQ(item->GetLatestRevision(revision), S_OK);
    EXPECT_EQ(revision.ToUTF8(), "A");
    int latest = -9;
    EXPECT_EQ(item->GetStateLatestRevision(latest), S_OK);
    // 0 here does not mean the state "new": the drawing in the last case is released, state 3, and
    // still answers 0.
    EXPECT_EQ(latest, 0) << "its own latest revision: no later revision to tell of";
    KORUnicodeString className;
    // This function returns 0 for success and 1 when the item has no PDM class, as the next test
    // shows; it does not follow the HRESULT codes around it.
    EXPECT_EQ(S_GetClassNameFromDBItem(ItemOf(document), className), 0);
    KORUnicodeString expected;
    S_GetClassNameFromClassID(ClassOf(c.type), expected);
    EXPECT_EQ(className, expected);
  }
}

TEST_F(KOREDBItemInPDMTest, ASavedDocumentThePdmDoesNotHoldHasNoIdentityAndNeedsASave) {
  KORDocumentRef part = Saved("KORPart", "alone.KORPart");
  KORIDBItemInPDM_var item = PdmOf(part);
  // Not found, and no older document to migrate: not in the PDM, held as such until a reset.
  EXPECT_EQ(StateOf(item), -1);
  int32_t objectId = 0;
  EXPECT_EQ(item->GetObjectID(objectId), E_FAIL);
  // Given a text first, because a failed call must empty the output and not leave an old revision
  // in it.
  KORUnicodeString revision("x");
  EXPECT_EQ(item->GetRevision(revision), E_FAIL);
  EXPECT_TRUE(revision.IsEmpty());
  KORUnicodeString className;
  EXPECT_EQ(S_GetClassNameFromDBItem(ItemOf(part), className), 1);
  EXPECT_EQ(KORVtiIsDBDirty(ItemOf(part)), 1);
  // Once the PDM holds it, the look-up after a reset finds it.
  const KORPdmObjectRef ref = InPdm(part);
  // Not being in the PDM is held like any other answer, so the object made a line earlier goes
  // unnoticed until ResetAll.
  EXPECT_EQ(StateOf(item), -1);
  EXPECT_EQ(item->ResetAll(), S_OK);
  EXPECT_EQ(StateOf(item), 0);
  EXPECT_EQ(item->GetObjectID(objectId), S_OK);
  EXPECT_EQ(objectId, ref.objectId);
}

TEST_F(KOREDBItemInPDMTest, AnswersAreHeldUntilTheirResetAndSetValuesAreAnsweredWithoutThePdm) {
  KORDocumentRef part = Saved("KORPart", "held.KORPart");
  const KORPdmObjectRef ref = InPdm(part);
  KORIDBItemInPDM_var item = PdmOf(part);
  EXPECT_EQ(StateOf(item), 0);
  int dirty = 0;
  EXPECT_EQ(item->GetDirtyFlagValue(dirty), S_OK);
  // The stamp in the PDM equals the time of the file on disk, which is what "saved and unchanged"
  // looks like to the dirty check.
  EXPECT_EQ(dirty, FileTime(part->GetPhysicalPath()));

  // The PDM moves on behind the item: held answers stay until reset.
  ToState(ref, 1);
  EXPECT_EQ(StateOf(item), 0);
  EXPECT_EQ(item->ResetState(), S_OK);
  EXPECT_EQ(StateOf(item), 1);

  EXPECT_EQ(item->SetState(2), S_OK);
  // From here a look-up of the object fails, so a state that still comes back must be the one just
  // set.
  Faults().FailWithStatus("FindObject", 1);
  EXPECT_EQ(StateOf(item), 2) << "a set state is answered without the PDM";
  EXPECT_EQ(item->ResetState(), S_OK);
  // With the set state gone the item has to look the object up and meets the injected fault. That
  // also proves the fault was active during the check above.
  StateOf(item, E_FAIL);
  Faults().ClearAll();

  // The object identifier comes first and the class second, the reverse of most calls in this
  // test: 4242 is the object and 77 the class. Neither is checked against the PDM.
  EXPECT_EQ(item->SetClassIDObjectID(4242, 77), S_OK);
  int16_t classId = 0;
  int32_t objectId = 0;
  EXPECT_EQ(item->GetClassID(classId), S_OK);
  EXPECT_EQ(item->GetObjectID(objectId), S_OK);
  EXPECT_EQ(classId, 77);
  EXPECT_EQ(objectId, 4242);
  EXPECT_EQ(item->ResetClassIDObjectIDRevisionStg(), S_OK);
  // After the reset the look-up runs again and brings back the real object in place of the
  // invented 4242.
  EXPECT_EQ(item->GetObjectID(objectId), S_OK);
  EXPECT_EQ(objectId, ref.objectId);

  // The state of the latest revision is held once it is not 0, until its own reset; while the object is its
  // own latest revision it is 0 and asked again.
  int latest = -1;
  EXPECT_EQ(item->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, 0);
  // A new release is made from an approved object, so the approval has to come first. The item is
  // told of neither step.
  ASSERT_TRUE(CoreSession().LifeCycle().Approve(ref).IsOk());
  KORPdmObjectRef next;
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(ref, next).IsOk());
  // The 0 from before was not held, so this call asks again and sees the new revision without a
  // reset.
  EXPECT_EQ(item->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, 2) << "the new revision, checked out";
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(next).IsOk());
  // The new revision is checked in by now, state 1, but 2 was held as an answer other than 0. It
  // stays until ResetStateLatestRevision.
  EXPECT_EQ(item->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, 2);
  EXPECT_EQ(item->ResetStateLatestRevision(), S_OK);
  EXPECT_EQ(item->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, 1);
}

TEST_F(KOREDBItemInPDMTest, EachConnectionNoticeMakesEveryItemAskThePdmAgain) {
  for (const char* notice : {KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName(),
                             KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt::ClassName()}) {
    SCOPED_TRACE(notice);
    // The notice's name goes into the file names, so the second round works on new documents with
    // nothing held from the first.
    KORDocumentRef a = Saved("KORPart", std::string("a-") + notice + ".KORPart");
    KORDocumentRef b = Saved("KORPart", std::string("b-") + notice + ".KORPart");
    const KORPdmObjectRef refA = InPdm(a), refB = InPdm(b);
    EXPECT_EQ(StateOf(PdmOf(a)), 0);
    EXPECT_EQ(StateOf(PdmOf(b)), 0);
    ToState(refA, 1);
    ToState(refB, 2);
    EXPECT_EQ(StateOf(PdmOf(a)), 0);
    // One notice is sent for both items. The states 1 and 2 differ, so neither item can pass with
    // the answer of the other.
    SendConnectionNotice(notice);
    EXPECT_EQ(StateOf(PdmOf(a)), 1);
    EXPECT_EQ(StateOf(PdmOf(b)), 2);
  }
  // Other notices of the connection leave the items alone.
  KORDocumentRef c = Saved("KORPart", "c.KORPart");
  const KORPdmObjectRef refC = InPdm(c);
  EXPECT_EQ(StateOf(PdmOf(c)), 0);
  ToState(refC, 1);
  SendConnectionNotice(KORVtiDBConnectionVantorel_BeforeDisconnectEvt::ClassName());
  EXPECT_EQ(StateOf(PdmOf(c)), 0);
}

TEST_F(KOREDBItemInPDMTest, AnItemGoneBeforeTheConnectionLeavesNoSubscriptionBehind) {
  KORCallbackManager* manager = KORVtiGetDBConnection(1)->GetCallbackManager();
  // Taken before the part exists, so the counts below are measured against whatever is subscribed
  // already.
  const int before = manager->CountCallbacks();
  {
    KORDocumentRef part = Saved("KORPart", "brief.KORPart");
    ASSERT_TRUE(PdmOf(part));
    // An item adds two callbacks, in step with the two notices of the test before. A third
    // subscription would change this number.
    EXPECT_EQ(manager->CountCallbacks(), before + 2);
    // Removal from the session ends the document and its item, and with it both subscriptions; the
    // handle used above was gone with its own statement.
    ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  }
  EXPECT_EQ(manager->CountCallbacks(), before);
  // Sent with the item gone: a callback left behind would be called on an object that no longer
  // exists.
  SendConnectionNotice(KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName());
}

TEST_F(KOREDBItemInPDMTest, AnItemThatOutlivesItsSessionAndConnectionGoesQuietly) {
  KORDocumentRef part = Saved("KORPart", "outlives.KORPart");
  InPdm(part);
  KORIDBItemInPDM_var item = PdmOf(part);
  EXPECT_EQ(StateOf(item), 0);
  KORSession::End();  // the connection, a part of the session, goes first
  EXPECT_EQ(StateOf(item), 0) << "what it holds it still answers";
  // The item is let go after its connection, so its clean-up has to cope with having nothing left
  // to unsubscribe from.
  item = nullptr;
  part.reset();
  // TearDown resets the module and ends a session, so there has to be one again.
  KORSession::Create("items test, after");
}

TEST_F(KOREDBItemInPDMTest, ResetAllForgetsTheBuffersButKeepsIsOnFile) {
  KORDocumentRef part;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", part), S_OK);
  part->SetDocProperty("INTEGRATION_BEHAVIOR", "RQX_KORVA_PART");
  KORIDBItemInPDM_var item = PdmOf(part);
  // Tells the item that there is a file although the document was never saved, which sends the
  // state question past the early answer given to unsaved documents.
  EXPECT_EQ(item->SetIsOnfile(), S_OK);
  // With a file, a document the PDM does not know is what the migration finds of it: here nothing.
  EXPECT_EQ(StateOf(item), -1);
  // A state other than -1 is set so that the return to -1 after ResetAll can be seen.
  EXPECT_EQ(item->SetState(3), S_OK);
  EXPECT_EQ(item->ResetAll(), S_OK);
  EXPECT_EQ(StateOf(item), -1);
  EXPECT_EQ(item->IsAddDocDone(), 0);
}

TEST_F(KOREDBItemInPDMTest, SetDBLinksTakesOnlyListsOfOneLength) {
  KORDocumentRef part = Saved("KORPart", "links.KORPart");
  InPdm(part);
  KORIDBItemInPDM_var item = PdmOf(part);
  struct Case {
    KORRawCollint objects, classes, contextual;
  };
  // In each case another list differs in length from the other two: the contextual flags, then the
  // objects, then the classes.
  const Case refused[] = {{{1, 2}, {101, 101}, {0}}, {{1}, {101, 101}, {0, 0}}, {{1, 2}, {101}, {0, 1}}};
  for (const Case& c : refused) {
    // Valid links are set anew for each case and read back, so the empty answer after the refusal
    // shows that the refused call discarded them.
    ASSERT_EQ(item->SetDBLinks({9}, {101}, {1}), S_OK);
    KORRawCollint objects, classes, contextual;
    ASSERT_EQ(item->GetDBLinks(objects, classes, contextual), S_OK);
    EXPECT_EQ(objects, KORRawCollint({9}));
    EXPECT_EQ(item->SetDBLinks(c.objects, c.classes, c.contextual), E_FAIL);
    // The held links are no longer trusted: the PDM is asked, and holds none for this part.
    ASSERT_EQ(item->GetDBLinks(objects, classes, contextual), S_OK);
    EXPECT_TRUE(objects.IsEmpty());
  }
}

// A product "asm" with components a and b (product links) and a contextual link to c, in session and in the
// PDM; the PDM's links are made by each case.
class KOREDBItemInPDMLinksTest : public KOREDBItemInPDMTest {
 protected:
  void SetUp() override {
    KOREDBItemInPDMTest::SetUp();
    // The parts are saved before the product that takes them as components, and the contextual
    // link is added before the product is saved a second time, so its file contains all three
    // links.
    a = Saved("KORPart", "a.KORPart");
    b = Saved("KORPart", "b.KORPart");
    c = Saved("KORPart", "c.KORPart");
    asm_ = Saved("KORProduct", "asm.KORProduct", {a, b});
    ASSERT_EQ(asm_->AddOtherLink(c, KORLinkTypeServices::GetContextual()->GetName()), S_OK);
    ASSERT_EQ(KORDocumentServices::Save(asm_), S_OK);
    // PDM objects are made once the files are final, because their stamp is taken from the file.
    // They have no links to each other yet.
    refA = InPdm(a);
    refB = InPdm(b);
    refC = InPdm(c);
    refAsm = InPdm(asm_);
  }
  // The trailing underscore is needed because asm is a keyword in C++.
  KORDocumentRef a, b, c, asm_;
  KORPdmObjectRef refA, refB, refC, refAsm;
};

TEST_F(KOREDBItemInPDMLinksTest, TheLinksThePdmHoldsComeWithTheirContextualFlag) {
  Link(refAsm, refA, "RQX_KORVA_COMPOSEDOF");
  Link(refAsm, refB, "RQX_KORVA_COMPOSEDOF");
  Link(refAsm, refC, "RQX_KOR_CONTXT_LNK");
  Link(refAsm, refA, "RQX_KOR_DESIGN_LNK");  // a behaviour the table does not list for products
  KORIDBItemInPDM_var item = PdmOf(asm_);
  KORRawCollint objects, classes, contextual;
  ASSERT_EQ(item->GetDBLinks(objects, classes, contextual), S_OK);
  // Three of the four links come back, in the order in which they were made. Part a appears once,
  // as its second link has a behaviour the table does not allow for products.
  EXPECT_EQ(objects, KORRawCollint({refA.objectId, refB.objectId, refC.objectId}));
  EXPECT_EQ(classes, KORRawCollint({C::Part, C::Part, C::Part}));
  // The three lists run in parallel: the third entry of each describes c, and its 1 marks the
  // contextual link.
  EXPECT_EQ(contextual, KORRawCollint({0, 0, 1}));
  // Held: a link made since is not seen until the links are reset.
  KORDocumentRef d = Saved("KORPart", "d.KORPart");
  Link(refAsm, InPdm(d), "RQX_KORVA_COMPOSEDOF");
  ASSERT_EQ(item->GetDBLinks(objects, classes, contextual), S_OK);
  // The fourth link is in the PDM but the item still answers from its held lists; after
  // ResetDBLinks it counts 4.
  EXPECT_EQ(objects.Size(), 3);
  EXPECT_EQ(item->ResetDBLinks(), S_OK);
  ASSERT_EQ(item->GetDBLinks(objects, classes, contextual), S_OK);
  EXPECT_EQ(objects.Size(), 4);
}

TEST_F(KOREDBItemInPDMLinksTest, LinksAreDirtyAsTheDBLinkOptionSays) {
  enum Pdm { AllLinks, WithoutB, WithoutContextual };
  struct Case {
    const char* option;  // KORVA_HOLVANE_DBLINKDIRTY; null: unset
    Pdm pdm;
    int dirty;
  };
  // The session document links a, b and c in every case, and only the PDM side changes. With
  // EXCEPTCONTEXTUAL a missing link to b gives 1, while a missing link to c is ignored and gives
  // 0. With NONE both are ignored.
  const Case cases[] = {
      {nullptr, AllLinks, 0},          {nullptr, WithoutB, 1},          {nullptr, WithoutContextual, 1},
      {"NONE", WithoutB, 0},           {"NONE", WithoutContextual, 0},  {"EXCEPTCONTEXTUAL", AllLinks, 0},
      {"EXCEPTCONTEXTUAL", WithoutB, 1}, {"EXCEPTCONTEXTUAL", WithoutContextual, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.option ? k.option : "unset") + " / case " + std::to_string(k.pdm));
    // A null value leaves the variable unset. The options have to be reset after the change, or
    // the value read for the case before would still apply.
    KORTestEnv option("KORVA_HOLVANE_DBLINKDIRTY", k.option);
    KORVtiOptions::Reset();
    KORPdmObjectStore store = CoreSession().ObjectStore();
    // Replacing both behaviours by an empty list removes the links the previous case made, so each
    // case starts from a product without PDM links.
    ASSERT_TRUE(store.ReplaceLinks(refAsm, {"RQX_KORVA_COMPOSEDOF", "RQX_KOR_CONTXT_LNK"}, {}).IsOk());
    Link(refAsm, refA, "RQX_KORVA_COMPOSEDOF");
    if (k.pdm != WithoutB) Link(refAsm, refB, "RQX_KORVA_COMPOSEDOF");
    if (k.pdm != WithoutContextual) Link(refAsm, refC, "RQX_KOR_CONTXT_LNK");
    KORIDBItemInPDM_var item = PdmOf(asm_);
    // The product is the same document throughout and its item holds links and the check out mark
    // from the last case; both are dropped so that this case's PDM is really compared.
    item->ResetDBLinks();
    item->ResetAddDocDone();
    EXPECT_EQ(item->IsDBLinksDirty(), k.dirty);
    EXPECT_EQ(item->IsAddDocDone(), k.dirty) << "links that became dirty hand the document to check out on the fly";
  }
  // Done after the last setting has gone out of scope, so that later tests do not inherit an
  // option read in this loop.
  KORVtiOptions::Reset();
}

TEST_F(KOREDBItemInPDMLinksTest, LinksThatBecomeDirtyProposeTheDocumentForCheckOutOnTheFlyOnce) {
  KORBaseUnknown_var controller;
  ASSERT_EQ(GetKORVtiVantorelSettingCtrl(KORIVtiVantorelSettingAtt::ClassId(), controller), S_OK);
  KORIVtiVantorelSettingAtt_var settings(controller.get());
  // The automatic check out is switched on for this test alone and off again at the end, since the
  // setting is not part of what TearDown restores.
  ASSERT_EQ(settings->SetAutoCheckOut(1), S_OK);
  KORVtiCOOTFlyManager::Reset();
  Link(refAsm, refA, "RQX_KORVA_COMPOSEDOF");  // b is not linked: the links are dirty
  KORIDBItemInPDM_var item = PdmOf(asm_);
  EXPECT_EQ(item->IsDBLinksDirty(), 1);
  // Asked a second time on purpose: the answer is the same, but the pending list below must
  // contain the product once.
  EXPECT_EQ(item->IsDBLinksDirty(), 1);
  KORListValKORUnicodeString pending;
  KORVtiCOOTFlyManager::GetPendingDocs(pending);
  EXPECT_EQ(pending, KORListValKORUnicodeString({KORUnicodeString::FromUTF8(asm_->GetPhysicalPath())}));
  KORVtiCOOTFlyManager::Reset();
  ASSERT_EQ(settings->SetAutoCheckOut(0), S_OK);
}

TEST_F(KOREDBItemInPDMLinksTest, AChildNotInThePdmMakesTheLinksDirty) {
  Link(refAsm, refA, "RQX_KORVA_COMPOSEDOF");
  Link(refAsm, refB, "RQX_KORVA_COMPOSEDOF");
  Link(refAsm, refC, "RQX_KOR_CONTXT_LNK");
  KORIDBItemInPDM_var item = PdmOf(asm_);
  EXPECT_EQ(item->IsDBLinksDirty(), 0);
  // Changes only what b's item holds; the PDM still has the part and the link. The product turns
  // dirty without a reset of its own, so it consults its children's items at each question.
  PdmOf(b)->SetState(-1);
  EXPECT_EQ(item->IsDBLinksDirty(), 1);
  // A part, with no child, is never dirty by its links.
  EXPECT_EQ(PdmOf(a)->IsDBLinksDirty(), 0);
}

TEST_F(KOREDBItemInPDMTest, AFileNotLoadedHasItsOwnPdmItemThroughItsFileDescriptor) {
  KORDocumentRef part = Saved("KORPart", "described.KORPart");
  ToState(InPdm(part), 1);
  const std::string path = part->GetPhysicalPath();
  // Closed in the session, so that the path leads to a description of the file instead of the
  // loaded document.
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  part.reset();
  KORIDBItemInt_var descriptor;
  ASSERT_EQ(KORVtiDBItemFromFullPath(KORUnicodeString::FromUTF8(path), descriptor), S_OK);
  KORIDBItemInPDM_var item(descriptor.get());
  ASSERT_TRUE(item);
  EXPECT_EQ(item, KORIDBItemInPDM_var(descriptor.get())) << "one item, holding its answers";
  // Setting the state spares the item the question to the PDM, so the two checks below depend on
  // nothing but a checked in state and a file that is not loaded.
  ASSERT_EQ(item->SetState(1), S_OK);
  EXPECT_EQ(KORIDBItemInPDM_var(descriptor.get())->IsDBLinksDirty(), 0) << "a file descriptor has no links to compare";
  EXPECT_EQ(KORVtiIsDBDirty(descriptor), 0) << "checked in, and no document in session to be modified";
}

TEST_F(KOREDBItemInPDMTest, APartsContextualLinksToFilesNotLoadedAreNotComparedUnlessTheyAreLoaded) {
  KORDocumentRef context = Saved("KORPart", "context.KORPart");
  KORDocumentRef part = Saved("KORPart", "contextual.KORPart");
  ASSERT_EQ(part->AddOtherLink(context, KORLinkTypeServices::GetContextual()->GetName()), S_OK);
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  InPdm(context);
  InPdm(part);  // the PDM holds no link of the part
  // The session has one contextual link and the PDM has none, so they differ while the context can
  // be asked.
  EXPECT_EQ(PdmOf(part)->IsDBLinksDirty(), 1) << "the context loaded";
  // A new session with the part opened alone.
  const std::string path = part->GetPhysicalPath();
  // The handles are dropped before the session ends, so that neither document is kept alive into
  // the next one.
  part.reset();
  context.reset();
  KORSession::End();  // which disconnects, as the end of the host's session does
  KORSession::Create("items test, again");
  ConnectModule();
  {
    // The scope covers the opening alone. The context's file stays unloaded, and the guard at the
    // end of the test can still have it loaded.
    KORProhibitLoadScope alone;
    ASSERT_EQ(KORDocumentServices::Open(path, part), S_OK);
  }
  KORIDBItemInPDM_var item = PdmOf(part);
  EXPECT_EQ(item->IsDBLinksDirty(), 0) << "the context only described";
  // Until the guard goes out of scope, children that are only described are opened for the
  // comparison. The missing PDM link then counts, and the same question turns from 0 to 1 without
  // a reset.
  KORVtiChildrenLoadModeGuard load(1);
  EXPECT_EQ(item->IsDBLinksDirty(), 1) << "the context opened to be asked";
}

TEST_F(KOREDBItemInPDMTest, TheAuthorisationIsAskedOncePerStateAndOperation) {
  KORDocumentRef part = Saved("KORPart", "auth.KORPart");
  const KORPdmObjectRef ref = InPdm(part);
  ToState(ref, 1);
  KORIDBItemInPDM_var item = PdmOf(part);
  int answer = -5;
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKOUT", answer), S_OK);
  EXPECT_EQ(answer, 1);
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKIN", answer), S_OK);
  EXPECT_EQ(answer, 0) << "checked in already";

  // Refused by the PDM from now on: the held answer stands until the cache is reset.
  Faults().FailWithStatus("IsOperationAllowed", 1);
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKOUT", answer), S_OK);
  EXPECT_EQ(answer, 1);
  EXPECT_EQ(item->ResetAuthorization(), S_OK);
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKOUT", answer), S_OK);
  // A refusal by the PDM is an answer and not an error: the call returns S_OK with 0.
  EXPECT_EQ(answer, 0);
  Faults().ClearAll();

  // A state change alone selects another row, asked afresh; the row asked before keeps its answer.
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKIN", answer), S_OK);
  EXPECT_EQ(answer, 0);
  CheckOut(ref);
  // The check out went straight to the PDM, so the item has to be told. Answers are kept by state
  // and operation, and this call selects the row of state 2.
  item->SetState(2);
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKIN", answer), S_OK);
  EXPECT_EQ(answer, 1) << "checked out now";
  // The PDM object is still checked out and a fresh question would now allow the check in. The 0
  // therefore comes from the cached row of state 1, so setting a state never clears the rows of
  // the others.
  item->SetState(1);
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKIN", answer), S_OK);
  EXPECT_EQ(answer, 0) << "the row of state 1 was asked before";

  // Names without an index, and items outside the PDM, answer 0 without asking.
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("NO_SUCH_OPERATION", answer), S_OK);
  EXPECT_EQ(answer, 0);
  item->SetState(-1);
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("CHECKOUT", answer), S_OK);
  EXPECT_EQ(answer, 0);
}

TEST_F(KOREDBItemInPDMTest, UndoCheckOutIsAskedWithTheUsersRight) {
  KORDocumentRef part = Saved("KORPart", "undo.KORPart");
  const KORPdmObjectRef ref = InPdm(part);
  // Undoing needs a check out to undo, so the first part is brought to state 2; the second,
  // checked in, is the counterpart that answers 0.
  ToState(ref, 2);
  KORIDBItemInPDM_var item = PdmOf(part);
  int answer = -5;
  ASSERT_EQ(item->IsOperationAllowedAndAuthorized("UNDOCHECKOUT", answer), S_OK);
  EXPECT_EQ(answer, 1);
  KORDocumentRef other = Saved("KORPart", "undo2.KORPart");
  ToState(InPdm(other), 1);
  ASSERT_EQ(PdmOf(other)->IsOperationAllowedAndAuthorized("UNDOCHECKOUT", answer), S_OK);
  EXPECT_EQ(answer, 0) << "not checked out";
}

TEST_F(KOREDBItemInPDMTest, WhetherAnItemNeedsAPdmSave) {
  struct Case {
    const char* what;
    int state;      // -1: no PDM object
    long offset;    // stored stamp minus the file's time
    bool modified;
    int dirty;
  };
  // The file's time matters only for new and checked out documents. With a file time of 1000 and
  // an offset of -100 the stamp is 900, the file is newer and the answer is 1; offset 0 gives
  // equal times and 0. A document modified in session needs a save whatever its times, and one
  // outside the PDM always does.
  const Case cases[] = {
      {"not in the PDM", -1, 0, false, 1},          {"modified", 1, 0, true, 1},
      {"checked in", 1, -100, false, 0},            {"released", 3, -100, false, 0},
      {"new, file as saved", 0, 0, false, 0},       {"new, file newer", 0, -100, false, 1},
      {"checked out, file as saved", 2, 0, false, 0}, {"checked out, file newer", 2, -100, false, 1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORDocumentRef part = Saved("KORPart", "dirty" + std::to_string(n++) + ".KORPart");
    if (c.state >= 0) {
      const KORPdmObjectRef ref = InPdm(part);
      ToState(ref, c.state);
      KORPdmRecord stamp;
      // The file's time is read after ToState, because a check out can put the vault's copy over
      // the work file and change it.
      ASSERT_TRUE(stamp.SetValue("RQX_CAD_DIRTYFLAG", KORPdmValue(int64_t{FileTime(part->GetPhysicalPath()) + c.offset}),
                                 KORPdmType::Integer)
                      .IsOk());
      // The stamp is written for new and checked out objects only; for states 1 and 3 the offset
      // in the table is not stored.
      if (c.state == 0 || c.state == 2) {
        ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(ref, stamp).IsOk());
      }
    }
    if (c.modified) part->SetDirty(1);
    EXPECT_EQ(KORVtiIsDBDirty(ItemOf(part)), c.dirty);
  }
  // No item means nothing to save, so null is accepted and answers 0.
  EXPECT_EQ(KORVtiIsDBDirty(nullptr), 0);
}

TEST_F(KOREDBItemInPDMTest, ADirtyFlagThatCannotBeReadIsShownWithTheUserInterfaceOnly) {
  for (int ui : {1, 0}) {
    SCOPED_TRACE(ui);
    KORVtiSetUI(ui);
    // The journal is emptied in each round, so that a message shown with the interface on is not
    // counted when it is off.
    KORUIJournal::Instance().Reset();
    KORDocumentRef part = Saved("KORPart", "flag" + std::to_string(ui) + ".KORPart");
    InPdm(part);
    KORIDBItemInPDM_var item = PdmOf(part);
    // The state is asked before the fault is set, so the look-up is over and the failure can come
    // from reading the attributes alone.
    EXPECT_EQ(StateOf(item), 0);
    Faults().FailWithError("RetrieveAttributes", "the attributes cannot be read");
    int dirty = 5;
    EXPECT_EQ(item->GetDirtyFlagValue(dirty), E_FAIL);
    EXPECT_EQ(dirty, 0);
    // The two sides agree when a message was shown with the interface on and none with it off.
    EXPECT_EQ(KORUIJournal::Instance().EntriesFor("CriticalErrorGetDirtyFlag").empty(), ui == 0);
    EXPECT_EQ(KORVtiIsDBDirty(ItemOf(part)), 1) << "what cannot be checked needs a save";
    Faults().ClearAll();
    // Works without any reset, so the failed reading left nothing behind in the item that would
    // block the next one.
    EXPECT_EQ(item->GetDirtyFlagValue(dirty), S_OK) << "a failure is not held";
  }
}

TEST_F(KOREDBItemInPDMTest, WithSheetsNotExposedASheetAnswersForItsDrawing) {
  KORDocumentRef drawing = Saved("KORDrawing", "sheets.KORDrawing");
  KORDrawingSheetRef sheet;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.2", sheet), S_OK);
  const KORPdmObjectRef ref = InPdm(drawing);
  ToState(ref, 1);
  // Switched off after the drawing is in the PDM and before the sheet's item is fetched, so that
  // everything asked through this item goes to the drawing.
  KOREDBItemIntAdapter::SetExposeModeSheet(0);
  KORIDBItemInPDM_var sheetItem(sheet->GetObject());
  ASSERT_TRUE(sheetItem);
  KORTraceChannel& channel = GetTraceZELError();
  const bool wasOn = channel.IsOn();
  // The channel is turned on because the test needs its messages, and its former setting is put
  // back below so that other tests trace as before.
  channel.SetOn(true);
  KORTraceCapture capture;
  EXPECT_EQ(StateOf(sheetItem), 1);
  EXPECT_TRUE(capture.Contains("WARNING: KOREDBItemInPDM::GetState is called on PLQ Item when ExposeMode=No"));
  int32_t objectId = 0;
  EXPECT_EQ(sheetItem->GetObjectID(objectId), S_OK);
  EXPECT_EQ(objectId, ref.objectId);
  int latest = 0;
  capture.Clear();
  EXPECT_EQ(sheetItem->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, 0) << "the drawing is its own latest revision";
  EXPECT_TRUE(capture.Contains("KOREDBItemInPDM::GetState is called"));
  // Questions are passed on to the drawing with a warning, but setting links through a sheet is
  // refused and traced as an error.
  EXPECT_EQ(sheetItem->SetDBLinks({}, {}, {}), E_FAIL);
  EXPECT_TRUE(capture.Contains("ERROR: KOREDBItemInPDM::SetDBLinks is called on PLQ Item when ExposeMode=No"));
  channel.SetOn(wasOn);
  // The drawing's own item holds what was asked through the sheet.
  Faults().Die();
  // The client is dead, so this state can only have been held. It was asked through the sheet and
  // is now found on the drawing's own item.
  EXPECT_EQ(StateOf(PdmOf(drawing)), 1);
}

TEST_F(KOREDBItemInPDMTest, AComponentIsAnItemOfItsOwnOnlyWhenComponentsAreExposed) {
  KORDocumentRef product;
  ASSERT_EQ(KORFileMenuMethods::New("KORProduct", product), S_OK);
  KORProductRef component;
  ASSERT_EQ(product->GetRootProduct()->AddNewComponent("FRAME", component, "Frame"), S_OK);
  product->SetDocProperty("INTEGRATION_BEHAVIOR", "RQX_KORVA_PRODUCT");
  ASSERT_EQ(KORDocumentServices::SaveAs(product, WorkPath("frame.KORProduct")), S_OK);
  const KORPdmObjectRef productRef = InPdm(product);
  ToState(productRef, 1);
  KORPdmObjectRef componentRef;
  // A second PDM object for the same file, told apart from the product's by the component name
  // "Frame". It stays new while the product is checked in, so the state alone shows which of the
  // two answered.
  ASSERT_TRUE(CoreSession()
                  .ObjectStore()
                  .CreateObject(C::Product, KORPdmDocumentRecord(product->GetPhysicalPath(), "Frame", "RQX_KORVA_PRODUCT",
                                                                 "KORProduct"),
                                componentRef)
                  .IsOk());

  struct Case {
    int expose;
    KORPdmObjectRef expected;
    int state;
  };
  // With components exposed the item finds the object named "Frame", state 0; without, the same
  // component answers as its product, state 1.
  for (const Case& c : {Case{1, componentRef, 0}, Case{0, productRef, 1}}) {
    SCOPED_TRACE(c.expose);
    KOREDBItemIntAdapter::SetExposeModeComponent(c.expose);
    KORIDBItemInPDM_var item(component->GetObject());
    ASSERT_TRUE(item);
    // Drops what was held under the other mode, which would otherwise be returned without a new
    // look-up.
    item->ResetAll();
    EXPECT_EQ(StateOf(item), c.state);
    int32_t objectId = 0;
    EXPECT_EQ(item->GetObjectID(objectId), S_OK);
    EXPECT_EQ(objectId, c.expected.objectId);
  }
}

TEST_F(KOREDBItemInPDMTest, APdmClientThatDiesGivesFailuresAndNoCrash) {
  KORDocumentRef part = Saved("KORPart", "dies.KORPart");
  InPdm(part);
  KORDocumentRef product = Saved("KORProduct", "dies.KORProduct", {part});
  InPdm(product);
  // The client dies before the items were asked anything, so no held answer can hide a failure.
  Faults().Die();
  KORIDBItemInPDM_var item = PdmOf(product);
  StateOf(item, E_FAIL);
  int16_t classId = 0;
  EXPECT_EQ(item->GetClassID(classId), E_FAIL);
  int dirty = 5;
  EXPECT_EQ(item->GetDirtyFlagValue(dirty), E_FAIL);
  KORRawCollint objects, classes, contextual;
  EXPECT_EQ(item->GetDBLinks(objects, classes, contextual), E_FAIL);
  // With the state set, GetDBLinks gets past the question whether the object exists and fails at
  // reading the links themselves.
  item->SetState(1);
  EXPECT_EQ(item->GetDBLinks(objects, classes, contextual), E_FAIL);
  // Links that cannot be read are not reported as dirty, whereas the whole-document check further
  // down answers 1 when the PDM cannot be asked. Callers must not take this 0 as proof that the
  // links agree.
  EXPECT_EQ(item->IsDBLinksDirty(), 0);
  int answer = 5;
  EXPECT_EQ(item->IsOperationAllowedAndAuthorized("CHECKOUT", answer), E_FAIL);
  EXPECT_EQ(answer, 0);
  KORUnicodeString revision;
  EXPECT_EQ(item->GetRevision(revision), E_FAIL);
  EXPECT_EQ(item->GetLatestRevision(revision), E_FAIL);
  int latest = 7;
  // Unlike the other calls this one reports S_OK with 0, the same answer as for an object without
  // a later revision.
  EXPECT_EQ(item->GetStateLatestRevision(latest), S_OK);
  EXPECT_EQ(latest, 0);
  EXPECT_EQ(KORVtiIsDBDirty(ItemOf(part)), 1);
  // The items react to the notice by dropping what they hold, which has to work with no client
  // behind them.
  SendConnectionNotice(KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName());
}

TEST_F(KOREDBItemInPDMTest, TheRecordOfAnItemIsHeldAndCanBeSetFromAOneRecordList) {
  KORDocumentRef part = Saved("KORPart", "record.KORPart");
  KORIDBItemInPDM_var item = PdmOf(part);
  IVtRecordList list;
  // A record list has to be attached before it is used; each list in this test is a new one, so a
  // value read from it cannot be left over from an earlier call.
  ASSERT_EQ(AttachVtRecordList(list), 0);
  ASSERT_EQ(item->GetRecordList(list), S_OK);
  KORUnicodeString value;
  list.GetValueAsString("FILE_NAME", 0, value);
  EXPECT_EQ(value.ToUTF8(), part->GetPhysicalPath());
  list.GetValueAsString("INTEGRATION_BEHAVIOR", 0, value);
  EXPECT_EQ(value.ToUTF8(), "RQX_KORVA_PART");

  // A list of one record replaces the held record; any other count is refused and changes nothing.
  IVtRecordList two;
  ASSERT_EQ(AttachVtRecordList(two), 0);
  RecListAddRecord(two, ItemOf(part), "first.KORPart");
  RecListAddRecord(two, ItemOf(part), "second.KORPart");
  // Two records are refused because an item stands for a single document.
  EXPECT_EQ(item->SetRecordList(two), E_FAIL);
  IVtRecordList one;
  ASSERT_EQ(AttachVtRecordList(one), 0);
  RecListAddRecord(one, ItemOf(part), "/elsewhere/renamed.KORPart");
  EXPECT_EQ(item->SetRecordList(one), S_OK);
  IVtRecordList read;
  ASSERT_EQ(AttachVtRecordList(read), 0);
  // Read into a fresh list, which shows that the item kept the record and did not depend on the
  // list it was set from.
  ASSERT_EQ(item->GetRecordList(read), S_OK);
  read.GetValueAsString("FILE_NAME", 0, value);
  EXPECT_EQ(value.ToUTF8(), "/elsewhere/renamed.KORPart");
  // Once the set record is dropped, the next question builds it from the document again and the
  // real path returns.
  EXPECT_EQ(item->ResetRecordList(), S_OK);
  IVtRecordList again;
  ASSERT_EQ(AttachVtRecordList(again), 0);
  ASSERT_EQ(item->GetRecordList(again), S_OK);
  again.GetValueAsString("FILE_NAME", 0, value);
  EXPECT_EQ(value.ToUTF8(), part->GetPhysicalPath());

  // A document never saved is recorded in the PDM's work folder.
  KORDocumentRef fresh;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", fresh), S_OK);
  fresh->SetDocProperty("INTEGRATION_BEHAVIOR", "RQX_KORVA_PART");
  IVtRecordList unsaved;
  ASSERT_EQ(AttachVtRecordList(unsaved), 0);
  ASSERT_EQ(PdmOf(fresh)->GetRecordList(unsaved), S_OK);
  unsaved.GetValueAsString("FILE_NAME", 0, value);
  KORUnicodeString folder;
  KORMakePath(VtCADInterface->GetDefaultWorkFolder(), KORUnicodeString(), folder);
  // The value is the folder alone: a document never saved has no file name to put behind it.
  EXPECT_EQ(value, folder);
}

TEST_F(KOREDBItemInPDMTest, TheLatestRevisionIsThatOfTheNewRelease) {
  KORDocumentRef part = Saved("KORPart", "released.KORPart");
  const KORPdmObjectRef ref = InPdm(part);
  // The object has to be released before a new release can be made from it.
  ToState(ref, 3);
  KORPdmObjectRef next;
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(ref, next).IsOk());
  KORUnicodeString revision;
  // The old object keeps revision A as its own, and the same identifiers lead to B when the latest
  // revision is asked for.
  EXPECT_EQ(GetCurrentRevision(ref.classId, ref.objectId, revision, 0), S_OK);
  EXPECT_EQ(revision.ToUTF8(), "A");
  EXPECT_EQ(GetLatestRevision(ref.classId, ref.objectId, revision, 0), S_OK);
  EXPECT_EQ(revision.ToUTF8(), "B");
  EXPECT_EQ(GetLatestRevision(ref.classId, 999999, revision, 0), E_FAIL);
  EXPECT_EQ(GetCurrentRevision(ref.classId, 999999, revision, 1), E_FAIL);
  // The document's file now names the new revision, checked out.
  KORIDBItemInPDM_var item = PdmOf(part);
  // The item is asked here for the first time, after the new release, so its look-up by file meets
  // revision B and no reset is needed.
  EXPECT_EQ(StateOf(item), 2);
  EXPECT_EQ(item->GetRevision(revision), S_OK);
  EXPECT_EQ(revision.ToUTF8(), "B");
}

}  // namespace

namespace {

// Runs without the fixture, since the registration can be read with neither a session nor a PDM.
// If a type is missing from the list, converting its objects to the PDM interface would find no
// implementation.
TEST(KOREDBItemInPDMRegistration, ADataExtensionOfEveryKindOfDocumentItem) {
  const KORMetaClass* meta = KOREDBItemInPDM::MetaObject();
  EXPECT_EQ(meta->GetKind(), KORDataExtension);
  EXPECT_EQ(meta->GetBaseMetaObject(), KORBaseUnknown::MetaObject());
  EXPECT_EQ(meta->GetLateType(), "KORDocument");
  EXPECT_EQ(meta->GetFWname(), "KORVantorelIntegration");
  for (const char* type : {"KORxPDMInternalDescriptor", "ASMPRODUCT", "Sheet", "KORProduct", "KORPart", "KORDrawing",
                           "KOREDBItemInt_Proxy"})
    EXPECT_TRUE(meta->Extends(type)) << type;
  EXPECT_FALSE(meta->Extends("KOREDBItemInt_Unreachable")) << "unreachable items have no PDM identity";
}

}  // namespace
