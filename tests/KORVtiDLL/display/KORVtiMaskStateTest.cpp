// The state display over real items: documents on disk in a host session, connected to a fresh PDM whose
// objects are made as an earlier save would have left them, each in a state; what the trees show for them
// through the providers (masks, sizes, short help) and what the choice answers, dirty and mapping dirty
// included; a client that dies while connected.
#include "CCADDllAppTestSupport.h"
#include "display/KORVtiMasks.h"

#include "KORDocumentServices.h"
#include "items/KOREDBItemInPDM.h"
#include "KOREDBItemIntAdapter.h"
#include "KORAutomationApplication.h"
#include "KORFile.h"
#include "KORHostLuaLibrary.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORMsgCatalog.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORPrdInterfaces.h"
#include "KORProductObject.h"
#include "KORScriptEngine.h"
#include "KORSession.h"
#include "KORTreeView.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "engine/KORVtiEventsSink.h"
#include "KORVtiItemManager.h"
#include "KORVtiPdmDocuments.h"
#include "KORVtiPdmFixture.h"
#include "display/KORVtiStateProviders.h"
#include "KORPdmTestInstallation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

namespace C = KORPdmDefaultClass;

// Here the masks come from a live connection. A test saves documents, gives them PDM objects in a
// chosen state, hangs the providers on them and draws the tree, then compares what the nodes show.
// The engine, the expose modes and the tooltip list are shared by the process, so set-up and
// tear-down must mirror each other.
class KORVtiMaskStateTest : public KORVtiPdmTest {
 protected:
  // The session has to exist before the connection is made, and the expose modes are set after it,
  // because connecting overwrites them. The tooltip list is left empty, so the first tree drawn
  // has to load it.
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("masks test");
    UseHolvaneDocEnvMode(0);
    KORVtiSetUI(1);
    KOREDBItemInPDM::ResetStatics();
    KORTreeView::ForgetRedraws();
    KORVtiStateToolTips->RemoveAll();
    KORMsgCatalog::ResetCache();
    // The setting has to outlast this method, since the tooltips are loaded later by the test
    // body. A local would end here, so the optional member holds it until TearDown.
    _catalogues.emplace("KORMsgCatalogPath", KOR_TEST_SOURCE_DIR "/resources");
    // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
    // connection. TearDown still runs and must cope with that.
    ASSERT_EQ(KORVtiTestConnectThroughEngine(), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
    // Sheets and components answer for their document (the connect read the PDM's expose modes).
    KOREDBItemIntAdapter::SetExposeModeComponent(0);
    KOREDBItemIntAdapter::SetExposeModeSheet(0);
  }
  // Disconnecting comes first, while the session is still there, because ending the session would
  // end the connection too. The result is dropped, as a test may have killed the client already.
  void TearDown() override {
    (void)Engine()->Disconnect();
    KORSession::End();
    KORVtiResetVtEventsSink();
    KOREDBItemInPDM::ResetStatics();
    // Both modes are static and were set to 0 for these tests. They go back to 1 so that later
    // fixtures do not inherit sheets and components that answer for their document.
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    KORTreeView::ForgetRedraws();
    KORVtiStateToolTips->RemoveAll();
    // The path setting goes before the cache is cleared, so that nothing read from this folder is
    // left for the next test.
    _catalogues.reset();
    KORMsgCatalog::ResetCache();
    KORVtiPdmTest::TearDown();
  }
  static KORIVtiEngineInt_var Engine() {
    KORIVtiEngineInt_var engine = KORVtiTestEngine();
    EXPECT_TRUE(engine);
    return engine;
  }
  std::string WorkPath(const std::string& name) const { return (std::filesystem::path(Folder()) / "work" / name).string(); }
  static std::string BehaviorOf(const std::string& type) { return KORVtiTestBehaviorOf(type); }
  // A document saved in the work folder as a PDM save leaves it: its behaviour set, its file as it was saved.
  KORDocumentRef Saved(const std::string& type, const std::string& name, const std::vector<KORDocumentRef>& parts = {}) {
    KORDocumentRef document;
    EXPECT_EQ(KORFileMenuMethods::New(type, document), S_OK);
    // The instances are added before the save, so the product's file holds the links to its parts.
    // The test that opens the product again from disk depends on this.
    for (const KORDocumentRef& part : parts) {
      KORProductInstanceRef instance;
      EXPECT_EQ(document->GetRootProduct()->AddProduct(part, instance), S_OK);
    }
    // Only a drawing gives a pointer here, and it gets one sheet. Its tree therefore has two
    // nodes.
    if (KORDrawing* drawing = document->GetDrawing()) {
      KORDrawingSheetRef sheet;
      EXPECT_EQ(drawing->AddSheet("Sheet.1", sheet), S_OK);
    }
    // The property is set before the save, so it is in the file and the document is clean
    // afterwards. Set later, it could make each document look modified and turn tooltip 2 into 3.
    document->SetDocProperty("INTEGRATION_BEHAVIOR", BehaviorOf(type));
    EXPECT_EQ(KORDocumentServices::SaveAs(document, WorkPath(name)), S_OK) << KORDocumentServices::GetLastError();
    return document;
  }
  // The state uses the numbers of the facts table: 0 new, 1 checked in, 2 checked out, 3 released.
  static KORPdmObjectRef InPdm(const KORDocumentRef& document, int state) {
    return KORVtiTestInPdm(CoreSession(), document, state);
  }
  // Asks the document's own object for its item, so repeated calls reach the same item along with
  // the state it has buffered.
  static KORIDBItemInPDM_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInPDM_var(document->GetObject()); }
  // The list must have been loaded by then, by drawing a tree or asking for a tooltip, because
  // SetUp leaves it empty.
  static std::string ToolTip(int entry) { return (*KORVtiStateToolTips)[entry].ToUTF8(); }

  std::optional<KORTestEnv> _catalogues;
};

// Each row is checked twice, through the drawn tree and by asking for the choice directly, so a
// fault in a provider can be told from one in the choice.
TEST_F(KORVtiMaskStateTest, EachStateShowsItsMaskSizeAndToolTipInTheProductTree) {
  struct Case {
    int state;        // -1: saved but not in the PDM
    bool modified;    // changed in session since its last save
    bool mappingDirty;
    const char* mask;
    int toolTip;
  };
  const Case cases[] = {
      {0, false, false, "I_MaskNew", 1},
      {0, true, true, "I_MaskNew", 1},
      {1, false, false, "I_MaskCheckedIn", 2},
      {1, true, false, "I_MaskCheckedInDirty", 3},
      {1, false, true, "I_MaskCheckedInNotSynchronized", 4},
      {2, false, false, "I_MaskCheckedOut", 22},
      {2, true, true, "I_MaskCheckedOut", 22},
      {3, false, false, "I_MaskReleased1", 11},
      {3, true, false, "I_MaskReleased1Dirty", 12},
      {3, false, true, "I_MaskReleased1NotSynchronized", 13},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " modified " << c.modified << " mapping " << c.mappingDirty);
    // Each row gets a part and file of its own, because an item buffers its state and a reused
    // part could show that of the row before.
    KORDocumentRef part = Saved("KORPart", "Part" + std::to_string(++n) + ".KORPart");
    InPdm(part, c.state);
    // The changes come after the save and the PDM object, as a user's would. For the row with
    // state 1 and modified set, the tree must show I_MaskCheckedInDirty and tooltip 3.
    if (c.modified) part->SetDirty(1);
    if (c.mappingDirty) KORVtiSetMappingDirty(part);
    KORVtiSetStateProviders(part);
    const std::vector<KORTreeNode> tree = KORTreeView::Draw(part);
    // The tree must have its single node before it is indexed below, so this check is fatal.
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].masks, (std::vector<std::string>{c.mask}));
    EXPECT_EQ(tree[0].sizes, (std::vector<KORMaskSize>{{12, 12, 1}}));
    // The tree's first node loaded the tooltips from their catalogue.
    ASSERT_EQ(KORVtiStateToolTips->Size(), 22);
    // The provider adds to the host's text and does not replace it: the node name, then " - " and
    // the tooltip.
    EXPECT_EQ(tree[0].shortHelp, tree[0].name + " - " + ToolTip(c.toolTip));
    // The second argument picks the answer: 0 gives the mask name and 1 the tooltip text for the
    // same state.
    EXPECT_EQ(KORVtiChooseMaskAndToolTip(ItemOf(part), 0).ToUTF8(), c.mask);
    EXPECT_EQ(KORVtiChooseMaskAndToolTip(ItemOf(part), 1).ToUTF8(), ToolTip(c.toolTip));
    KORVtiRemoveStateProviders(part);
  }
}

// Two ways of being outside the PDM: a document that was never saved, and one with a file but no
// object in the PDM. Both must look the same to the user.
TEST_F(KORVtiMaskStateTest, ADocumentOutsideThePdmShowsNoMaskAndTheHostsShortHelpOnly) {
  KORDocumentRef unsaved;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", unsaved), S_OK);
  KORDocumentRef stray = Saved("KORPart", "Stray.KORPart");
  for (const KORDocumentRef& document : {unsaved, stray}) {
    SCOPED_TRACE(document->GetDisplayName());
    KORVtiSetStateProviders(document);
    const std::vector<KORTreeNode> tree = KORTreeView::Draw(document);
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_TRUE(tree[0].masks.empty());
    EXPECT_TRUE(tree[0].sizes.empty());
    EXPECT_EQ(tree[0].shortHelp, tree[0].name);
  }
  // The tooltips are loaded, and the choice still answers nothing for them.
  EXPECT_TRUE(KORVtiChooseMaskAndToolTip(ItemOf(unsaved), 0).IsEmpty());
  EXPECT_TRUE(KORVtiChooseMaskAndToolTip(ItemOf(stray), 1).IsEmpty());
}

TEST_F(KORVtiMaskStateTest, InstancesShowTheirPartsStateAndTheRootItsOwn) {
  KORDocumentRef released = Saved("KORPart", "Released.KORPart");
  KORDocumentRef checkedOut = Saved("KORPart", "Open.KORPart");
  KORDocumentRef stray = Saved("KORPart", "Stray.KORPart");
  // The order of the parts fixes the order of the nodes: the root first, then the released part,
  // the checked out one and the stray.
  KORDocumentRef product = Saved("KORProduct", "Top.KORProduct", {released, checkedOut, stray});
  InPdm(released, 3);
  InPdm(checkedOut, 2);
  InPdm(product, 1);
  KORVtiSetStateProviders(product);
  const std::vector<KORTreeNode> tree = KORTreeView::Draw(product);
  ASSERT_EQ(tree.size(), 4u);
  std::vector<std::vector<std::string>> masks;
  // The masks are gathered into one list, so a single comparison shows at once which node differs.
  for (const KORTreeNode& node : tree) masks.push_back(node.masks);
  // The product's links to its parts are not in the PDM yet: checked in, not synchronised.
  EXPECT_EQ(masks, (std::vector<std::vector<std::string>>{
                       {"I_MaskCheckedInNotSynchronized"}, {"I_MaskReleased1"}, {"I_MaskCheckedOut"}, {}}));
  EXPECT_EQ(tree[3].shortHelp, tree[3].name) << "the part outside the PDM adds nothing";
  EXPECT_EQ(tree[2].shortHelp, tree[2].name + " - " + ToolTip(22));
}

// A component lives inside the product's document and has no file of its own, so the expose mode
// decides whose state it shows.
TEST_F(KORVtiMaskStateTest, AComponentShowsItsOwnItemsStateOnlyWhenComponentsAreItemsOfTheirOwn) {
  KORDocumentRef product;
  ASSERT_EQ(KORFileMenuMethods::New("KORProduct", product), S_OK);
  KORIProduct_var bracket;
  ASSERT_EQ(KORIAProducts_var(PrdGiveDocRootProduct(product->GetObject()).get())->AddNewProduct("Bracket", bracket), S_OK);
  // The component has to be added between creation and save, which Saved has no place for, so the
  // behaviour is set by hand here.
  product->SetDocProperty("INTEGRATION_BEHAVIOR", "RQX_KORVA_PRODUCT");
  ASSERT_EQ(KORDocumentServices::SaveAs(product, WorkPath("Top.KORProduct")), S_OK);
  InPdm(product, 2);
  KORVtiSetStateProviders(product);
  std::vector<KORTreeNode> tree = KORTreeView::Draw(product);
  ASSERT_EQ(tree.size(), 2u);
  ASSERT_EQ(tree[1].kind, "Component");
  EXPECT_EQ(tree[1].masks, (std::vector<std::string>{"I_MaskCheckedOut"})) << "answering for its document";
  // An item of its own that the PDM does not hold shows nothing, while its document keeps its mask.
  KOREDBItemIntAdapter::SetExposeModeComponent(1);
  // Nothing is reset between the two trees: the mode is looked at when the tree is drawn, so the
  // change shows at once.
  tree = KORTreeView::Draw(product);
  EXPECT_EQ(tree[0].masks, (std::vector<std::string>{"I_MaskCheckedOut"}));
  EXPECT_TRUE(tree[1].masks.empty());
  EXPECT_EQ(tree[1].shortHelp, tree[1].name);
}

TEST_F(KORVtiMaskStateTest, AnInstanceOfAPartNotLoadedShowsWhatTheItemOfItsFileShows) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  KORDocumentRef saved = Saved("KORProduct", "Top.KORProduct", {part});
  InPdm(part, 3);
  // The path is read now, because the part is closed and its reference dropped before the path is
  // needed.
  const std::string partPath = part->GetPhysicalPath();
  // Closed, and the product opened again alone (ending the session would end the connection).
  ASSERT_EQ(KORDocumentServices::Remove(saved), S_OK);
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  saved = part = nullptr;
  KORSession::GetPtrSession()->SetLoadMode(1);
  KORDocumentRef product;
  ASSERT_EQ(KORDocumentServices::Open(WorkPath("Top.KORProduct"), product), S_OK) << KORDocumentServices::GetLastError();
  // This proves that the load mode left the part out. With the part loaded, its own document would
  // supply the state and the lookup by file would not be tested.
  ASSERT_EQ(KORSession::GetPtrSession()->GetDocuments().size(), 1u);
  KORVtiSetStateProviders(product);
  std::vector<KORTreeNode> tree = KORTreeView::Draw(product);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_TRUE(tree[1].masks.empty()) << "no item stands for the file yet";
  // The item the item manager keeps for the file answers for the instance.
  KORIDBItemInt_var file = KORVtiItemManager::MakeFileDescriptor(partPath);
  ASSERT_TRUE(file);
  KORIDBItemInPDM_var item;
  ASSERT_EQ(KORVtiGetProductItemInPDM(tree[1].object, item), S_OK);
  // Both handles must lead to the same item, not to two items that happen to agree.
  EXPECT_EQ(item, KORIDBItemInPDM_var(file.get()));
  tree = KORTreeView::Draw(product);
  EXPECT_EQ(KORVtiGetItemMask(item).ToUTF8(), "I_MaskReleased1");
  EXPECT_EQ(tree[1].masks, std::vector<std::string>{"I_MaskReleased1"}) << "the released part, found by its file";
  KORVtiItemManager::DeleteAll();
  // The handle still holds the item found earlier, so the failed lookup must also clear it, or a
  // caller would go on using an item the manager has dropped.
  EXPECT_EQ(KORVtiGetProductItemInPDM(tree[1].object, item), E_FAIL);
  EXPECT_FALSE(item);
}

// The sheet has no state of its own here, because SetUp switched the sheet mode to 0. It repeats
// the drawing's mask but has another size.
TEST_F(KORVtiMaskStateTest, ADrawingAndItsSheetsShowTheDrawingsStateWithTheirOwnSizes) {
  KORDocumentRef drawing = Saved("KORDrawing", "Plan.KORDrawing");
  InPdm(drawing, 2);
  KORVtiSetStateProviders(drawing);
  const std::vector<KORTreeNode> tree = KORTreeView::Draw(drawing);
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].kind, "Drawing");
  EXPECT_EQ(tree[0].masks, (std::vector<std::string>{"I_MaskCheckedOut"}));
  EXPECT_EQ(tree[0].sizes, (std::vector<KORMaskSize>{{12, 12, 1}}));
  EXPECT_EQ(tree[1].kind, "Sheet");
  EXPECT_EQ(tree[1].masks, (std::vector<std::string>{"I_MaskCheckedOut"}));
  EXPECT_EQ(tree[1].sizes, (std::vector<KORMaskSize>{{10, 8, 1}}));
  EXPECT_EQ(tree[1].shortHelp, "Sheet.1 - " + ToolTip(22));
  // The tree providers of parts and products are not asked for a drawing, nor the other way round.
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  InPdm(part, 1);
  KORVtiSetStateProviders(part);
  EXPECT_TRUE(drawing->GetProviders("KORIIconProvider").empty());
  EXPECT_TRUE(part->GetProviders("KORIDftVantorelProvider").empty());
}

TEST_F(KORVtiMaskStateTest, TheItemMaskAnswersNothingUntilATreeHasLoadedTheToolTips) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  InPdm(part, 1);
  // The part has a state already, so the empty answer is due to the tooltip list alone. Asking for
  // an item's mask does not load that list.
  EXPECT_TRUE(KORVtiGetItemMask(ItemOf(part)).IsEmpty());
  // Asking for the tooltip of a node does load the list. It has to come before ToolTip(2), which
  // would otherwise index an empty list.
  const std::string toolTip =
      KORVtiGetCorrespondingToolTip(KORBaseUnknown_var(PrdGiveDocRootProduct(part->GetObject()).get())).ToUTF8();
  EXPECT_EQ(toolTip, ToolTip(2));
  EXPECT_EQ(KORVtiGetItemMask(ItemOf(part)).ToUTF8(), "I_MaskCheckedIn");
  // The state is the item's buffered one: a check out in the PDM shows once the item forgets it.
  ASSERT_TRUE(CoreSession().LifeCycle().CheckOut({C::Part, [&] {
                                                    // The identifier comes back through an argument, so
                                                    // a lambda called on the spot turns it into a value
                                                    // for the object reference.
                                                    int32_t id = 0;
                                                    ItemOf(part)->GetObjectID(id);
                                                    return id;
                                                  }()}).IsOk());
  EXPECT_EQ(KORVtiGetItemMask(ItemOf(part)).ToUTF8(), "I_MaskCheckedIn");
  // Forgetting the buffered state makes the next question go to the PDM again, and the same item
  // then changes from checked in to checked out.
  ItemOf(part)->ResetAll();
  EXPECT_EQ(KORVtiGetItemMask(ItemOf(part)).ToUTF8(), "I_MaskCheckedOut");
}

TEST_F(KORVtiMaskStateTest, AClientThatDiesLeavesNodesWithoutMaskAndNothingBroken) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  InPdm(part, 1);
  KORVtiSetStateProviders(part);
  ASSERT_EQ(KORTreeView::Draw(part)[0].masks, (std::vector<std::string>{"I_MaskCheckedIn"}));
  KORPdmRunningClient()->Faults().Die();
  // Without this reset the buffered state would still answer and the mask would stay, so the dead
  // client would not be noticed.
  ItemOf(part)->ResetAll();
  const std::vector<KORTreeNode> tree = KORTreeView::Draw(part);
  ASSERT_EQ(tree.size(), 1u);
  EXPECT_TRUE(tree[0].masks.empty());
  EXPECT_EQ(tree[0].shortHelp, tree[0].name);
}

TEST_F(KORVtiMaskStateTest, TheSessionRefreshRedrawsThePdmDocumentsNodes) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  KORDocumentRef product = Saved("KORProduct", "Top.KORProduct", {part});
  // Only the part gets a PDM object, yet the product is expected in the list too: the refresh does
  // not ask whether a document is in the PDM.
  InPdm(part, 1);
  const std::size_t before = KORSession::GetPtrSession()->GetRecordedRedraws().size();
  KORVtiUpdateAllMasksInSession();
  const auto& redraws = KORSession::GetPtrSession()->GetRecordedRedraws();
  EXPECT_EQ(std::vector<std::string>(redraws.begin() + static_cast<std::ptrdiff_t>(before), redraws.end()),
            (std::vector<std::string>{"Pin.KORPart", "Top.KORProduct"}));
  std::vector<std::string> nodes;
  // The document name is put in front, because both documents have a node of kind Product. Within
  // the assembly the instance comes before its root.
  for (const KORNodeRedraw& r : KORTreeView::RecordedRedraws()) nodes.push_back(r.document + " " + r.kind);
  EXPECT_EQ(nodes, (std::vector<std::string>{"Pin.KORPart Product", "Top.KORProduct Instance", "Top.KORProduct Product"}));
}

// Lua counts from 1, so tree[1] is the root product and tree[2] the instance of the part.
// Released, clean and latest is tooltip 11, whose catalogue text is "Released".
TEST_F(KORVtiMaskStateTest, AScriptReadsTheMasksAndToolTipsOfATreeAsAUserSeesThem) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  KORDocumentRef product = Saved("KORProduct", "Top.KORProduct", {part});
  InPdm(part, 3);
  for (const KORDocumentRef& document : {part, product}) KORVtiSetStateProviders(document);
  std::ostringstream output;
  bool ok = false;
  std::string failure;
  {
    KORScriptEngine engine(output);
    KORLuaOpenHost(engine.State());
    // A failed assert in the script does not stop the C++ test: RunString returns false and the
    // engine keeps the message.
    ok = engine.RunString(R"(
      local tree = host.tree(app.Documents:Item("Top.KORProduct"))
      assert(#tree == 2, #tree)
      assert(tree[1].mask == "", "the product is not in the PDM: " .. tree[1].mask)
      assert(tree[1].short_help == tree[1].name)
      assert(tree[2].mask == "I_MaskReleased1", tree[2].mask)
      assert(tree[2].short_help == tree[2].name .. " - Released", tree[2].short_help)
      print(tree[2].name .. ": " .. tree[2].mask)
    )", "masks");
    // The message is copied out before the engine goes at the end of the block, so it can still be
    // printed with the check below.
    failure = engine.LastFailure().message;
  }
  KORAutomationApplication::Reset();
  EXPECT_TRUE(ok) << failure;
  // The print is the last statement of the script, so finding its text shows that the script ran
  // to its end.
  EXPECT_NE(output.str().find(": I_MaskReleased1"), std::string::npos) << output.str();
}

}  // namespace
