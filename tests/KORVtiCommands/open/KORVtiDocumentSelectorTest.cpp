// The "Vantorel" source of File > Open against a fresh PDM: its availability by the connection, its chooser
// run through the host's File > Open with the PDM's open dialog answered in the journal, and what a cancel or
// a disconnected PDM leaves.
#include "../KORVtiCommandsTestSupport.h"

#include "KORApplication.h"
#include "KORFmuOpenDriver.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORSession.h"
#include "KORTestEnv.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "connection/KORVtiConnect.h"
#include "open/KORVtiBlockedDocChooser.h"
#include "open/KORVtiBlockedDocChooserFind.h"
#include "open/KORVtiDocumentSelector.h"

#include <KORCmdHeader.h>
#include <KORIVtiEngineManager.h>

#include <KORCommandSelector.h>
#include <KORFrame.h>

#include <algorithm>
#include <optional>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The name that both GetSelector and Open look the source up by. The query source is a separate
// registration with its own name, used in its own test.
constexpr const char* kSource = "VantorelDocSelector";

// Each test gets a fresh PDM and a fresh session but starts disconnected, so a test that needs the
// PDM calls ConnectCommand first.
class KORVtiDocumentSelectorTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORApplication::Reset();
    KORSession::Create();
    // Connect reads the record-mode variable once per process and keeps the answer. Without this
    // reset, a value read by an earlier test would decide the user-interface mode here.
    KORVtiConnect::ResetRecordModeCache();
    UseHolvaneDocEnvMode(0);
  }
  void TearDown() override {
    // The disconnect has to run while the session still exists: it finds its engine through the
    // session, and without one the command only ends itself, leaving the connection up.
    if (KORVtiIsConnected()) Run("KORVtiDisconnect");
    KORSession::End();
    KORApplication::Reset();
    KORVtiPdmTest::TearDown();
  }
  static void Run(const char* className) {
    KORCommand* command = KORCmdCreation::Start(className);
    ASSERT_NE(command, nullptr) << className;
    // The command asks for its own delayed destruction, which happens only when the loop settles.
    // Without this step it would outlive the call.
    KORApplication::MainApplication()->Settle();
  }
  static void ConnectCommand() { KORVtiCommandsTest::ConnectAsAdministrator(); }
  // A document another designer saved in a folder of their own, in the PDM at `state`, out of the session.
  void Authored(const std::string& type, const std::string& name, int state) {
    const fs::path folder = fs::path(Folder()) / "author";
    fs::create_directories(folder);
    KORDocumentRef document = KORVtiTestSaved(type, (folder / name).string());
    KORVtiTestInPdm(CoreSession(), document, state);
    // Saving leaves the document open in the session. It is removed so that a later open has to
    // load it rather than find it there. The file in the author folder stays on disk, unlike with
    // AuthoredProduct.
    KORDocumentServices::Remove(document);
  }
  // A product of the parts named ("Hinge.KORProduct" unless named), saved and checked in by another designer
  // in a folder of his own, linked in the PDM to its parts; his folder is gone. Answers the parts' objects in
  // order.
  std::vector<KORPdmObjectRef> AuthoredProduct(const std::vector<std::string>& partNames,
                                               const std::string& productName = "Hinge.KORProduct") {
    // The mode stays on after this helper returns, so the opens that follow run in it too. The
    // next SetUp puts it back to 0.
    UseHolvaneDocEnvMode(1);  // as the host runs it: documents of the PDM in the Holvane environment
    const fs::path folder = fs::path(Folder()) / "author";
    fs::create_directories(folder);
    std::vector<KORDocumentRef> parts;
    for (const std::string& name : partNames) parts.push_back(KORVtiTestSaved("KORPart", (folder / name).string()));
    KORDocumentRef hinge = KORVtiTestSaved("KORProduct", (folder / productName).string(), parts);
    std::vector<KORPdmObjectRef> refs;
    // The objects enter the PDM as new (state 0), are linked next and are checked in last, the
    // parts before the product that points to them.
    for (const KORDocumentRef& part : parts) refs.push_back(KORVtiTestInPdm(CoreSession(), part, 0));
    const KORPdmObjectRef hingeRef = KORVtiTestInPdm(CoreSession(), hinge, 0);
    for (const KORPdmObjectRef child : refs) {
      int32_t link = 0;
      EXPECT_TRUE(CoreSession().ObjectStore().CreateLink(hingeRef, {child, "RQX_KORVA_COMPOSEDOF", 1, {}}, link).IsOk());
    }
    for (const KORPdmObjectRef ref : refs) EXPECT_TRUE(CoreSession().LifeCycle().CheckIn(ref).IsOk());
    EXPECT_TRUE(CoreSession().LifeCycle().CheckIn(hingeRef).IsOk());
    // The product goes first because a part still used by a loaded product does not leave the
    // session.
    KORDocumentServices::Remove(hinge);
    for (const KORDocumentRef& part : parts) KORDocumentServices::Remove(part);
    // With the folder gone, the paths stored in the product lead nowhere, so an open can get the
    // parts only through the PDM. The references returned keep the order of partNames: for
    // {"Plate.KORPart", "Pin.KORPart"} the front one is the plate.
    fs::remove_all(folder);
    return refs;
  }
  static KORFmuOpenResult OpenHinge(const std::string& productName = "Hinge.KORProduct") {
    // The answer must be queued before the open starts, because the dialog runs inside Open and
    // falls back to Cancel when no answer is waiting.
    KORUIJournal::Instance().QueueAnswer("VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonOK).Type("Name", productName));
    return KORFmuOpenDriver::Open(kSource);
  }
  static int Availability() {
    KORIFmuDocumentSelector_var selector = KORFmuOpenDriver::GetSelector(kSource);
    EXPECT_TRUE(selector);
    // Starts at -1, which is none of the expected answers 0, 1 and 2, so a missing selector or a
    // call that writes nothing cannot pass for a real availability.
    int availability = -1;
    if (selector) selector->GetAvailability(availability);
    return availability;
  }
};

TEST_F(KORVtiDocumentSelectorTest, AvailableWhileConnectedAndNotOfferedWithTheUserInterfaceOff) {
  EXPECT_EQ(Availability(), 1) << "disconnected";
  ConnectCommand();
  EXPECT_EQ(Availability(), 2);
  {
    // Set while connected, where the answer was 2 a moment ago, so the 0 shows that the variable
    // outranks the connection. It lasts only for this block.
    KORTestEnv off("KORVTI_DEACTIVATE_INTEGRATION_UI", "1");
    EXPECT_EQ(Availability(), 0) << "whatever the connection";
  }
  std::string title, icon;
  KORFmuOpenDriver::GetSelector(kSource)->GetTitle(title);
  KORFmuOpenDriver::GetSelector(kSource)->GetIconName(icon);
  EXPECT_EQ(title, "Vantorel");
  EXPECT_EQ(icon, "I_WkNvVantorelOpen");
}

TEST_F(KORVtiDocumentSelectorTest, FileOpenOpensTheChosenDocumentsReadOnlyWhenOneIsInTheVault) {
  ConnectCommand();
  Authored("KORPart", "Plate.KORPart", 1);
  Authored("KORPart", "Pin.KORPart", 0);
  // Typing "Name" twice chooses two documents in the one dialog.
  KORUIJournal::Instance().QueueAnswer(
      "VantorelOpenDialog",
      KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Plate.KORPart").Type("Name", "Pin.KORPart"));
  KORFmuOpenResult result = KORFmuOpenDriver::Open(kSource);
  EXPECT_EQ(result.status, S_OK);
  // A yes-or-no flag, not a count: two documents were chosen and it is still 1.
  EXPECT_EQ(result.chosen, 1);
  ASSERT_EQ(result.ids.size(), 2u);
  EXPECT_EQ(result.ids[0].GetEnvironment(), "Holvane");
  // Read-only holds for the whole result. The plate is checked in (state 1) and the pin is new
  // (state 0), and the one checked-in part is enough. The bolt below, new and alone, leaves it
  // false.
  EXPECT_TRUE(result.readOnly) << "the checked-in part";
  ASSERT_EQ(result.documents.size(), 2u);

  Authored("KORPart", "Bolt.KORPart", 0);
  KORUIJournal::Instance().QueueAnswer("VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Bolt.KORPart"));
  result = KORFmuOpenDriver::Open(kSource);
  EXPECT_EQ(result.status, S_OK);
  EXPECT_FALSE(result.readOnly) << "only a new part";
}

// The product another designer checked in, with two parts, his folder gone: the part whose vault file is
// lost is named to the user once, the rest opens.
TEST_F(KORVtiDocumentSelectorTest, AProductWhosePartLostItsVaultFileOpensWithTheOtherPartAndNamesTheLostOne) {
  ConnectCommand();
  const std::vector<KORPdmObjectRef> parts = AuthoredProduct({"Plate.KORPart", "Pin.KORPart"});
  KORPdmObjectInfo info;
  ASSERT_TRUE(CoreSession().ObjectStore().RetrieveObject(parts.front(), info).IsOk());
  // The author's folder is already gone, so deleting the vault file removes the last copy of the
  // plate while its PDM object and its link to the product remain.
  fs::remove(info.vaultFile);

  const KORFmuOpenResult result = OpenHinge();
  EXPECT_EQ(result.status, S_OK);
  ASSERT_EQ(result.documents.size(), 1u) << "the product opens";
  // The result lists only what the user chose, the product. The session also counts what came
  // along with it: the product and the pin make 2.
  EXPECT_EQ(KORSession::GetPtrSession()->GetDocuments().size(), 2u) << "with the part the vault still has";
  const auto told = KORUIJournal::Instance().EntriesFor("OpenCopyFailed");
  ASSERT_EQ(told.size(), 2u) << "one window, shown and answered";
  EXPECT_NE(told.front().text.find("Plate.KORPart"), std::string::npos) << told.front().text;
  EXPECT_EQ(told.front().text.find("Pin.KORPart"), std::string::npos) << told.front().text;
}

// The parts a product points to, missing from disk, are found through the product's links in the PDM, asked
// once for the whole open however many parts there are (as often for four parts as for one); each part comes
// under its own name.
TEST_F(KORVtiDocumentSelectorTest, AProductsMissingPartsAreFoundThroughItsLinksAskedOncePerOpen) {
  ConnectCommand();
  (void)AuthoredProduct({"Washer.KORPart"}, "Single.KORProduct");
  (void)AuthoredProduct({"Plate.KORPart", "Pin.KORPart", "Bolt.KORPart", "Nut.KORPart"});
  // Creating the products talks to the PDM as well, so the counter is cleared to leave only the
  // calls of the open itself.
  KORPdmRunningClient()->Faults().ResetCalls();
  ASSERT_EQ(OpenHinge("Single.KORProduct").documents.size(), 1u);
  // The product with one part sets the measure. The product with four parts must later cost
  // exactly this many calls, whatever the number is, so a lookup per part would show up as a
  // difference.
  const int asked = KORPdmRunningClient()->Faults().Calls("GetLinkedObjects");
  EXPECT_GT(asked, 0) << "the part is found through the product's links";
  for (int pass = 0; pass < 2; ++pass)  // the part once its product is gone
    for (const KORDocumentRef& document : KORSession::GetPtrSession()->GetDocuments()) KORDocumentServices::Remove(document);
  // The second open must start from an empty session, otherwise the names compared below would
  // include documents left from the first.
  ASSERT_TRUE(KORSession::GetPtrSession()->GetDocuments().empty());
  KORPdmRunningClient()->Faults().ResetCalls();
  const KORFmuOpenResult result = OpenHinge();
  EXPECT_EQ(result.status, S_OK);
  ASSERT_EQ(result.documents.size(), 1u);
  EXPECT_TRUE(result.errors.empty());
  std::vector<std::string> names;
  for (const KORDocumentRef& document : KORSession::GetPtrSession()->GetDocuments())
    names.push_back(fs::path(document->GetPhysicalPath()).filename().string());
  // Sorted because the order in which the parts are loaded is not part of the expectation.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Bolt.KORPart", "Hinge.KORProduct", "Nut.KORPart", "Pin.KORPart",
                                             "Plate.KORPart"}));
  EXPECT_TRUE(result.documents.front()->GetUnresolvedPaths().empty()) << "every instance bound to its part";
  EXPECT_EQ(KORPdmRunningClient()->Faults().Calls("GetLinkedObjects"), asked);
}

TEST_F(KORVtiDocumentSelectorTest, ACancelledDialogChoosesNothingAndForgetsTheLastChoice) {
  ConnectCommand();
  Authored("KORPart", "Plate.KORPart", 1);
  // The chooser is made by hand instead of through Open so that the same instance can be shown
  // several times and its memory between showings checked.
  KORIFmuDocumentSelector_var selector = KORFmuOpenDriver::GetSelector(kSource);
  KORIFmuBlockedDocChooser_var chooser;
  ASSERT_EQ(selector->CreateBlockedDocChooser(chooser), S_OK);
  KORUIJournal::Instance().QueueAnswer("VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Plate.KORPart"));
  int chosen = -1, count = -1;
  ASSERT_EQ(chooser->DisplayBlocked(chosen), S_OK);
  chooser->GetDocIdCount(count);
  EXPECT_EQ(count, 1);
  // Only one answer was queued and the first showing used it up. A cancel is still S_OK: it is
  // told by chosen being 0 and by the count falling from 1 to 0.
  ASSERT_EQ(chooser->DisplayBlocked(chosen), S_OK) << "cancelled by default";
  chooser->GetDocIdCount(count);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(count, 0);

  Run("KORVtiDisconnect");
  // The chooser outlives the connection it was made under. It then fails outright, which lets a
  // caller tell this from a user's cancel.
  EXPECT_EQ(chooser->DisplayBlocked(chosen), E_FAIL) << "disconnected";
}

TEST_F(KORVtiDocumentSelectorTest, TheQuerySourceOpensWhatTheFindDialogChose) {
  ConnectCommand();
  Authored("KORPart", "Plate.KORPart", 1);
  Authored("KORPart", "Pin.KORPart", 1);
  KORIFmuDocumentSelector_var selector = KORFmuOpenDriver::GetSelector("VantorelDocSelectorFind");
  ASSERT_TRUE(selector);
  std::string title;
  selector->GetTitle(title);
  EXPECT_EQ(title, "Vantorel Query");
  // This source shows a different dialog, so the answer is queued under that dialog's name.
  KORUIJournal::Instance().QueueAnswer(
      "VantorelSelectOnQuery", KORUIAnswer::Button(KORUIButtonOK).Type("Name", "Plate.KORPart").Type("Name", "Pin.KORPart"));
  KORFmuOpenResult result = KORFmuOpenDriver::Open("VantorelDocSelectorFind");
  EXPECT_EQ(result.status, S_OK);
  ASSERT_EQ(result.documents.size(), 2u);
  // Both parts are checked in, which through the other source would make the result read-only.
  EXPECT_FALSE(result.readOnly) << "the find chooser answers no read-only";

  KORIFmuBlockedDocChooser_var chooser;
  ASSERT_EQ(selector->CreateBlockedDocChooser(chooser), S_OK);
  int chosen = -1, count = -1;
  ASSERT_EQ(chooser->DisplayBlocked(chosen), S_OK) << "cancelled by default";
  chooser->GetDocIdCount(count);
  EXPECT_EQ(chosen, 0);
  EXPECT_EQ(count, 0);
}

// The open-for-edit choice is offered only when switched on, by a PDM client from 5.19 service pack 2 on, and
// from File > Open itself: the dialog then shows its box.
struct OfferCase {
  const char* label;
  const char* allow;  // KORVTI_ALLOW_OPEN_FOR_EDIT, null: not set
  const char* version;
  int servicePack;
  bool offered;
};
class KORVtiOpenForEditOfferTest : public KORVtiDocumentSelectorTest, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(KORVtiOpenForEditOfferTest, TheDialogOffersOpenForEditOnlyWhenAllowed) {
  const OfferCase& c = GetParam();
  // Optional so that a row with null leaves the variable unset rather than empty. When set, it
  // stays in force until the test ends.
  std::optional<KORTestEnv> allow;
  if (c.allow) allow.emplace("KORVTI_ALLOW_OPEN_FOR_EDIT", c.allow);
  Register(c.version, c.servicePack);
  ConnectCommand();
  Authored("KORPart", "Plate.KORPart", 1);
  // Clears what was shown earlier so that the first entry found below belongs to this open.
  KORUIJournal::Instance().ClearEntries();
  KORUIJournal::Instance().QueueAnswer("VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonCancel));
  (void)KORFmuOpenDriver::Open(kSource);
  const auto shown = KORUIJournal::Instance().EntriesFor("VantorelOpenDialog");
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front().content.find("chkOpenForEdit") != std::string::npos, c.offered) << shown.front().content;
}

// The first row has a recent enough client and lacks only the switch. The middle two sit on either
// side of the limit. The last has service pack 0, below 2, yet is offered, because the service
// pack counts only within 5.19.
INSTANTIATE_TEST_SUITE_P(Cases, KORVtiOpenForEditOfferTest,
                         ::testing::Values(OfferCase{"NotSwitchedOn", nullptr, "5.24", 2, false},
                                           OfferCase{"ClientOf519ServicePack1", "1", "5.19", 1, false},
                                           OfferCase{"ClientOf519ServicePack2", "1", "5.19", 2, true},
                                           OfferCase{"ClientOf524", "1", "5.24", 0, true}),
                         [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.label); });

// Run while another command is active in the current editor, the chooser does not offer it; while File > Open
// ("OpenBox") is, it does.
TEST_F(KORVtiDocumentSelectorTest, OpenForEditIsOfferedFromFileOpenOnlyWhenAnEditorIsOpen) {
  // The switch and the client version both allow the offer here, so the active command alone
  // decides the outcome.
  KORTestEnv allow("KORVTI_ALLOW_OPEN_FOR_EDIT", "1");
  Register("5.24", 2);
  ConnectCommand();
  Authored("KORPart", "Plate.KORPart", 1);
  KORApplicationFrame::Create();
  fs::create_directories(fs::path(Folder()) / "work");
  KORDocumentRef open = KORVtiTestSaved("KORPart", (fs::path(Folder()) / "work" / "Other.KORPart").string());
  KORFrmEditorRef editor;
  ASSERT_EQ(KORApplicationFrame::GetFrame()->OpenEditor(open, editor), S_OK);
  for (const auto& [name, offered] : {std::pair{"Measure", false}, std::pair{"OpenBox", true}}) {
    SCOPED_TRACE(name);
    KORCommand* active = new KORCommand(nullptr, name, KORCommand::Exclusive);
    {
      // The guard keeps the command active in the editor for this block only. It must end before
      // the command's destruction is requested, or the selector would still hold a command about
      // to go.
      KORActiveCommandGuard guard(KORCommandSelector::OfEditor(editor), active);
      KORBaseUnknown_var chooser;
      // Attach takes over the reference that New returns, so the chooser is released at the end of
      // the block. It is made directly because the test itself supplies the active command.
      chooser.Attach(KORObjectAllocator::New<KORVtiBlockedDocChooser>());
      KORUIJournal::Instance().ClearEntries();
      KORUIJournal::Instance().QueueAnswer("VantorelOpenDialog", KORUIAnswer::Button(KORUIButtonCancel));
      int chosen = -1;
      ASSERT_EQ(static_cast<KORVtiBlockedDocChooser*>(chooser.get())->DisplayBlocked(chosen), S_OK);
      EXPECT_EQ(chosen, 0);
    }
    active->RequestDelayedDestruction();
    KORApplication::MainApplication()->Settle();
    const auto shown = KORUIJournal::Instance().EntriesFor("VantorelOpenDialog");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().event, "show");
    EXPECT_EQ(shown.front().content.find("chkOpenForEdit") != std::string::npos, offered) << shown.front().content;
  }
  // The frame is created by this test and not by the fixture, so it is also destroyed here.
  KORApplicationFrame::Destroy();
}

}  // namespace
