// The state display without a PDM behind it: the table from PDM facts to mask and tooltip, the tooltip
// list from its catalogue, the four shared providers on documents, what providers answer when no state can
// be had, and the redraws of document nodes with the PDM icons on and off.
#include "display/KORVtiMasks.h"

#include "KORDocInterfaces.h"
#include "KORDocumentServices.h"
#include "KORMsgCatalog.h"
#include "KORProductObject.h"
#include "KORSession.h"
#include "KORTreeView.h"
#include "display/KORVtiIconProvider.h"
#include "display/KORVtiIconProvider4Drafting.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiPdmFixture.h"
#include "display/KORVtiShortHelpProvider4Drafting.h"
#include "display/KORVtiShortHelpProvider4Prd.h"
#include "display/KORVtiStateProviders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// One row of the table: the facts that go in, and the mask name and tooltip number that must come
// out. The number counts from 1 as the tooltip list does, and 0 goes with an empty mask where a
// state has no display.
struct Case {
  KORVtiStateFacts facts;
  const char* mask;
  int toolTip;
};

// Facts: state, latest, latest revision locked, dirty, mapping dirty, links dirty.
KORVtiStateFacts F(int state, bool latest = true, bool locked = false, bool dirty = false, bool mapping = false,
                   bool links = false) {
  // The braces fill the facts by position, and the flags are all bool, so a change in the order of
  // the fields would still compile and quietly give each row another meaning. The defaults stand
  // for a clean object at its latest revision, so a row spells out only what differs.
  return {state, latest, locked, dirty, mapping, links};
}

// The choice is checked as a plain function of its facts, with no session, document or fixture, so
// a failure here lies in the table itself and not in how the facts were gathered.
TEST(KORVtiStateDisplayTest, EachStateRevisionAndDirtyCaseHasItsMaskAndToolTip) {
  // The rows also fix which fact wins. New and checked out ignore every flag. For checked in,
  // dirty beats mapping dirty: both set give tooltip 3, mapping alone gives 4. Locked changes the
  // tooltip but not always the mask: tooltips 7 and 8 share one mask. Obsolete stands apart, as
  // dirty links turn it to 21 while a dirty mapping leaves it at 20. States outside 0 to 4 give an
  // empty mask and 0.
  const Case cases[] = {
      {F(0), "I_MaskNew", 1},
      {F(0, true, false, true, true, true), "I_MaskNew", 1},
      {F(1), "I_MaskCheckedIn", 2},
      {F(1, true, false, true), "I_MaskCheckedInDirty", 3},
      {F(1, true, false, true, true), "I_MaskCheckedInDirty", 3},
      {F(1, true, false, false, true), "I_MaskCheckedInNotSynchronized", 4},
      {F(1, true, false, false, false, true), "I_MaskCheckedInNotSynchronized", 4},
      {F(1, false), "I_MaskCheckedInNotLatest", 5},
      {F(1, false, true), "I_MaskCheckedInNotLatestLocked", 6},
      {F(1, false, false, true), "I_MaskCheckedInNotLatestDirty", 7},
      {F(1, false, true, true), "I_MaskCheckedInNotLatestDirty", 8},
      {F(1, false, false, false, true), "I_MaskCheckedInNotLatest1NotSynchronized", 9},
      {F(1, false, true, false, false, true), "I_MaskCheckedInNotLatest1NotSynchronized", 10},
      {F(2), "I_MaskCheckedOut", 22},
      {F(2, false, true, true, true, true), "I_MaskCheckedOut", 22},
      {F(3), "I_MaskReleased1", 11},
      {F(3, true, false, true), "I_MaskReleased1Dirty", 12},
      {F(3, true, false, false, true), "I_MaskReleased1NotSynchronized", 13},
      {F(3, false), "I_MaskReleasedNotLatest1", 14},
      {F(3, false, true), "I_MaskReleasedNotLatestLocked", 15},
      // Released rows number their dirty tooltips the other way round from the checked-in ones.
      {F(3, false, true, true), "I_MaskReleasedNotLatest1Dirty", 16},
      {F(3, false, false, true), "I_MaskReleasedNotLatest1Dirty", 17},
      {F(3, false, false, false, false, true), "I_MaskReleasedNotLatest1NotSynchronized", 18},
      {F(3, false, true, false, true), "I_MaskReleasedNotLatest1NotSynchronized", 19},
      {F(4), "I_MaskObsolete", 20},
      {F(4, true, false, false, true), "I_MaskObsolete", 20},
      {F(4, true, false, true), "I_MaskObsoleteDirty", 21},
      {F(4, true, false, false, false, true), "I_MaskObsoleteDirty", 21},
      {F(-1), "", 0},
      {F(5), "", 0},
      {F(-2, false, true, true), "", 0},
  };
  for (const Case& c : cases) {
    const KORVtiStateFacts& f = c.facts;
    // Rows have no names, so the trace prints the facts, which is how a failing row is found.
    SCOPED_TRACE(testing::Message() << "state " << f.state << " latest " << f.latest << " locked " << f.latestLocked
                                    << " dirty " << f.dirty << " mapping " << f.mappingDirty << " links "
                                    << f.linksDirty);
    const KORVtiStateDisplay display = KORVtiStateDisplayFor(f);
    // The masks are C strings, so their text is compared and not their addresses. An unknown state
    // must therefore give an empty string, since a null pointer would not equal "".
    EXPECT_STREQ(display.mask, c.mask);
    EXPECT_EQ(display.toolTip, c.toolTip);
  }
}

// The fixture supplies a session and documents but makes no connection to the PDM. The session,
// the redraw record, the tooltip list and the catalogue cache are shared by the whole process, so
// they are cleared both before and after each test.
class KORVtiMaskDisplayTest : public KORVtiPdmTest {
 protected:
  // The tooltip list starts empty and the catalogue cache is dropped, so a test sees only the
  // tooltips it loads itself.
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("masks test");
    KORTreeView::ForgetRedraws();
    KORVtiStateToolTips->RemoveAll();
    KORMsgCatalog::ResetCache();
    _work = std::filesystem::path(Folder()) / "work";
  }
  // The session ends before the redraw record is cleared, so redraws recorded while it closes do
  // not reach the next test. The base fixture goes last, in the reverse of the set-up order.
  void TearDown() override {
    KORSession::End();
    KORTreeView::ForgetRedraws();
    KORVtiStateToolTips->RemoveAll();
    KORMsgCatalog::ResetCache();
    KORVtiPdmTest::TearDown();
  }
  // The checks here are EXPECT and not ASSERT, because ASSERT can only be used in a function that
  // returns nothing. A failed step is reported and the test then goes on with whatever document it
  // got.
  KORDocumentRef Saved(const std::string& type, const std::string& name) {
    KORDocumentRef document;
    EXPECT_EQ(KORFileMenuMethods::New(type, document), S_OK);
    EXPECT_EQ(KORDocumentServices::SaveAs(document, (_work / name).string()), S_OK);
    return document;
  }
  // One sheet with two views, under the fixed names that the redraw test expects back in this
  // order.
  KORDocumentRef Drawing(const std::string& name) {
    KORDocumentRef drawing;
    EXPECT_EQ(KORFileMenuMethods::New("KORDrawing", drawing), S_OK);
    KORDrawingSheetRef sheet;
    KORDrawingViewRef view;
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
    EXPECT_EQ(sheet->AddView("Front", view), S_OK);
    EXPECT_EQ(sheet->AddView("Top", view), S_OK);
    EXPECT_EQ(KORDocumentServices::SaveAs(drawing, (_work / name).string()), S_OK);
    return drawing;
  }
  // A part given twice becomes two instances, which the redraw test sees as Part1.1 and Part1.2.
  // The product is saved before its instances are added, so the tests here use the product in
  // memory and not its file.
  KORDocumentRef Assembly(const std::string& name, const std::vector<KORDocumentRef>& parts) {
    KORDocumentRef product = Saved("KORProduct", name);
    for (const KORDocumentRef& part : parts) {
      KORProductInstanceRef instance;
      EXPECT_EQ(product->GetRootProduct()->AddProduct(part, instance), S_OK);
    }
    return product;
  }
  static std::vector<KORBaseUnknown_var> Providers(const KORDocumentRef& document, const char* interfaceName) {
    return document->GetProviders(interfaceName);
  }
  std::filesystem::path _work;
};

TEST_F(KORVtiMaskDisplayTest, TheToolTipsComeFromTheirCatalogueAndAMissingKeyIsOneBlank) {
  {
    // The block limits the life of this setting to the first load, as a second setting for the
    // same variable follows further down.
    KORTestEnv path("KORMsgCatalogPath", KOR_TEST_SOURCE_DIR "/resources");
    KORVtiLoadToolTips();
  }
  ASSERT_EQ(KORVtiStateToolTips->Size(), 22);
  EXPECT_EQ((*KORVtiStateToolTips)[2].ToUTF8(), "Checked in");
  EXPECT_EQ((*KORVtiStateToolTips)[22].ToUTF8(), "Checked out");
  // A blank is what a missing key leaves behind, so this loop proves that the catalogue has a text
  // for each of the 22 entries.
  for (const KORUnicodeString& tip : *KORVtiStateToolTips) EXPECT_NE(tip.ToUTF8(), " ");

  // A catalogue with one key: the others are a blank, and loading again starts from empty.
  const std::string folder = (std::filesystem::path(Folder()) / "catalogues").string();
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/KORVtiToolTip.KORNLS") << "ToolTip_5 = \"Old revision\";\n";
  // The catalogue read by the first load may still be cached, so it is dropped before the path
  // points to the new folder.
  KORMsgCatalog::ResetCache();
  KORTestEnv path("KORMsgCatalogPath", folder.c_str());
  KORVtiLoadToolTips();
  // Still 22 and not 44: the list was rebuilt, with entry 5 from the single line of the file and a
  // blank for the rest, the first and last being checked.
  ASSERT_EQ(KORVtiStateToolTips->Size(), 22);
  EXPECT_EQ((*KORVtiStateToolTips)[5].ToUTF8(), "Old revision");
  EXPECT_EQ((*KORVtiStateToolTips)[1].ToUTF8(), " ");
  EXPECT_EQ((*KORVtiStateToolTips)[22].ToUTF8(), " ");
}

TEST_F(KORVtiMaskDisplayTest, FourSharedProvidersGoOnDocumentsByKindAndComeOffAgain) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  KORDocumentRef drawing = Drawing("Plan.KORDrawing");
  KORDocumentRef other = Drawing("Other.KORDrawing");
  // Taking providers off before any was made asks nothing and changes nothing.
  KORVtiRemoveStateProviders(part);
  // Null is accepted by both calls, so callers need not test for a document first.
  KORVtiRemoveStateProviders(nullptr);
  KORVtiSetStateProviders(nullptr);

  // Drawings and the part are mixed on purpose: the kind of each document decides which pair of
  // providers it gets, whatever was served before it.
  KORVtiSetStateProviders(drawing);
  KORVtiSetStateProviders(part);
  KORVtiSetStateProviders(other);
  KORVtiSetStateProviders(part);  // a second time adds nothing
  ASSERT_EQ(Providers(drawing, "KORIDftVantorelProvider").size(), 1u);
  ASSERT_EQ(Providers(drawing, "KORIDftShortHelpProvider").size(), 1u);
  EXPECT_TRUE(Providers(drawing, "KORIIconProvider").empty());
  ASSERT_EQ(Providers(part, "KORIIconProvider").size(), 1u);
  ASSERT_EQ(Providers(part, "KORIPrdNodeShortHelpProvider").size(), 1u);
  EXPECT_TRUE(Providers(part, "KORIDftVantorelProvider").empty());
  // The second drawing shares the first one's objects; four objects in all, each answering its interface.
  EXPECT_EQ(Providers(other, "KORIDftVantorelProvider")[0], Providers(drawing, "KORIDftVantorelProvider")[0]);
  EXPECT_EQ(Providers(other, "KORIDftShortHelpProvider")[0], Providers(drawing, "KORIDftShortHelpProvider")[0]);
  // Building the interface handle asks the object for that interface, and the handle is empty if
  // the object does not answer it. A provider registered under a name it does not implement would
  // fail here.
  EXPECT_TRUE(KORIDftVantorelProvider_var(Providers(drawing, "KORIDftVantorelProvider")[0].get()));
  EXPECT_TRUE(KORIDftShortHelpProvider_var(Providers(drawing, "KORIDftShortHelpProvider")[0].get()));
  EXPECT_TRUE(KORIIconProvider_var(Providers(part, "KORIIconProvider")[0].get()));
  EXPECT_TRUE(KORIPrdNodeShortHelpProvider_var(Providers(part, "KORIPrdNodeShortHelpProvider")[0].get()));
  EXPECT_TRUE(Providers(part, "KORIIconProvider")[0]->IsA("KORVtiIconProvider"));
  EXPECT_TRUE(Providers(part, "KORIPrdNodeShortHelpProvider")[0]->IsA("KORVtiShortHelpProvider4Prd"));

  // Removal works per document although the objects are shared: the first drawing loses its
  // entries while the second must keep the same objects in use.
  KORVtiRemoveStateProviders(drawing);
  EXPECT_TRUE(Providers(drawing, "KORIDftVantorelProvider").empty());
  EXPECT_TRUE(Providers(drawing, "KORIDftShortHelpProvider").empty());
  EXPECT_EQ(Providers(other, "KORIDftVantorelProvider").size(), 1u) << "other documents keep theirs";
  KORVtiRemoveStateProviders(part);
  EXPECT_TRUE(Providers(part, "KORIIconProvider").empty());
  EXPECT_TRUE(Providers(part, "KORIPrdNodeShortHelpProvider").empty());
  KORVtiRemoveStateProviders(other);
}

TEST_F(KORVtiMaskDisplayTest, WithoutAPdmStateProvidersLeaveTheHostsListSizesAndShortHelpAsTheyWere) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  KORDocumentRef product = Assembly("Top.KORProduct", {part});
  KORDocumentRef drawing = Drawing("Plan.KORDrawing");
  // The tooltips are loaded up front, so that an empty mask below comes from the missing state. An
  // empty tooltip list is enough by itself to keep an item's mask empty.
  KORVtiLoadToolTips();
  for (const KORDocumentRef& document : {product, drawing}) KORVtiSetStateProviders(document);
  // Not connected: every node is drawn as the host draws it.
  for (const KORDocumentRef& document : {product, drawing}) {
    for (const KORTreeNode& node : KORTreeView::Draw(document)) {
      SCOPED_TRACE(node.name);
      EXPECT_TRUE(node.masks.empty());
      EXPECT_TRUE(node.sizes.empty());
      EXPECT_EQ(node.shortHelp, node.name);
    }
  }
  // Null nodes and nodes of no tree kind, asked directly.
  KORVtiIconProvider icons;
  // These are marker values: the host passes in a list and sizes that may already hold entries of
  // others, and a provider with nothing to add must leave both untouched.
  KORListValKORUnicodeString masks{KORUnicodeString(u"kept")};
  std::vector<KORMaskSize> sizes{{1, 2, 3}};
  // A missing node or a missing list is no error for a provider: it answers S_OK and adds nothing.
  // The item lookups at the end of this test answer E_FAIL instead.
  EXPECT_EQ(icons.GetMask(nullptr, &masks, sizes), S_OK);
  EXPECT_EQ(icons.GetMask(product->GetObject(), nullptr, sizes), S_OK);
  EXPECT_EQ(masks.Size(), 1);
  EXPECT_EQ(sizes, (std::vector<KORMaskSize>{{1, 2, 3}}));
  EXPECT_EQ(icons.IsMaskKeptUntilRedraw(nullptr), 1);
  KORVtiIconProvider4Drafting drafting;
  std::optional<KORMaskSize> size;
  EXPECT_EQ(drafting.GetIconMask(nullptr, &masks, size), S_OK);
  // A product is not a node of a drawing, so the drafting provider treats it like null and leaves
  // the optional size unset.
  EXPECT_EQ(drafting.GetIconMask(product->GetObject(), &masks, size), S_OK);
  EXPECT_FALSE(size);
  KORUnicodeString help(u"Pin");
  // Short help works by changing the text it is given, so doing nothing means that the host's own
  // text "Pin" survives both calls.
  KORVtiShortHelpProvider4Drafting().GetShortHelp(nullptr, help);
  KORVtiShortHelpProvider4Prd().GetShortHelp(nullptr, help);
  EXPECT_EQ(help.ToUTF8(), "Pin");
  EXPECT_TRUE(KORVtiGetCorrespondingMask(nullptr).IsEmpty());
  EXPECT_TRUE(KORVtiGetItemMask(nullptr).IsEmpty());
  KORIDBItemInPDM_var found;
  EXPECT_EQ(KORVtiGetProductItemInPDM(KORBaseUnknown_var(product->GetObject()), found), E_FAIL);
  EXPECT_EQ(KORVtiGetDraftingItemInPDM(KORBaseUnknown_var(drawing->GetObject()), found), E_FAIL);
  EXPECT_FALSE(found);
}

TEST_F(KORVtiMaskDisplayTest, MaskRefreshRedrawsEachDocumentsNodesAndNothingWithThePdmIconsOff) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  KORDocumentRef product = Assembly("Top.KORProduct", {part, part});
  KORDocumentRef drawing = Drawing("Plan.KORDrawing");
  KORDocumentRef analysis = Saved("KORAnalysis", "Load.KORAnalysis");
  // This is a copy, not a reference: the session's record goes on growing, and the size of the
  // copy marks where the redraws of this test begin.
  const std::vector<std::string> documentsBefore = KORSession::GetPtrSession()->GetRecordedRedraws();
  // Joins both records into readable lines, document redraws first. ForgetRedraws clears only the
  // node record, so document lines pile up over the test, which is why Top.KORProduct shows up
  // again in the list expected for the drawing.
  auto redrawn = [&] {
    std::vector<std::string> lines;
    const auto& all = KORSession::GetPtrSession()->GetRecordedRedraws();
    for (std::size_t i = documentsBefore.size(); i < all.size(); ++i) lines.push_back("document " + all[i]);
    for (const KORNodeRedraw& r : KORTreeView::RecordedRedraws())
      lines.push_back(r.kind + (r.kind == "Product" ? "" : " " + r.name) + (r.nodeVisualisation ? " (node)" : ""));
    return lines;
  };

  KORVtiUpdateMasks(product);
  // The instances come before the root product, and only the root is redrawn through its node
  // visualisation.
  EXPECT_EQ(redrawn(), (std::vector<std::string>{"document Top.KORProduct", "Instance Part1.1", "Instance Part1.2",
                                                 "Product (node)"}));
  KORTreeView::ForgetRedraws();
  KORVtiUpdateMasks(drawing);
  EXPECT_EQ(redrawn(), (std::vector<std::string>{"document Top.KORProduct", "document Plan.KORDrawing",
                                                 "Drawing Plan.KORDrawing", "Sheet Sheet.1", "View Front", "View Top"}));
  KORTreeView::ForgetRedraws();
  {
    // The reference product of a part or product gets the plain redraw when the rollback switch is on.
    KORTestEnv rollback("KORVTI_ROLLBACK_REDRAW_NODE_VISU_FOR_REFERENCE", "1");
    KORVtiUpdateProductMasks(part);
    KORVtiUpdateProductMasks(drawing);  // not a part or product: nothing
  }
  // One redraw in all: the part's reference product. The drawing passed to the same call added
  // none.
  ASSERT_EQ(KORTreeView::RecordedRedraws().size(), 1u);
  EXPECT_EQ(KORTreeView::RecordedRedraws()[0].kind, "Product");
  EXPECT_FALSE(KORTreeView::RecordedRedraws()[0].nodeVisualisation);

  // With the PDM icons off nothing is redrawn, one document or all of them.
  KORTestEnv icons("KORVA_HOLVANE_ICONS", "no");
  // The earlier calls ran with the icons on, so the switches are reset for the new setting to
  // count.
  KORVtiResetFeatureSwitches();
  // The document record cannot be cleared here, so its size is noted and must be the same after
  // all the calls.
  const std::size_t documentRedraws = KORSession::GetPtrSession()->GetRecordedRedraws().size();
  KORTreeView::ForgetRedraws();
  KORVtiUpdateMasks(product);
  KORVtiUpdateDrawingMasks(drawing);
  KORVtiUpdateProductMasks(product);
  KORVtiUpdateAllMasksInSession();
  KORVtiUpdateMasks(nullptr);
  EXPECT_TRUE(KORTreeView::RecordedRedraws().empty());
  EXPECT_EQ(KORSession::GetPtrSession()->GetRecordedRedraws().size(), documentRedraws);
  (void)analysis;
}

// The analysis document is open like the others, yet it must be missing from the redrawn list,
// which otherwise follows the order in which the documents were made.
TEST_F(KORVtiMaskDisplayTest, TheWholeSessionRefreshSkipsDocumentsThePdmCannotHold) {
  KORDocumentRef part = Saved("KORPart", "Pin.KORPart");
  KORDocumentRef drawing = Drawing("Plan.KORDrawing");
  KORDocumentRef analysis = Saved("KORAnalysis", "Load.KORAnalysis");
  // Making and saving the documents may already have recorded redraws, so only the entries after
  // this count are compared.
  const std::size_t before = KORSession::GetPtrSession()->GetRecordedRedraws().size();
  KORVtiUpdateAllMasksInSession();
  const auto& all = KORSession::GetPtrSession()->GetRecordedRedraws();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            (std::vector<std::string>{"Pin.KORPart", "Plan.KORDrawing"}));
  (void)part;
  (void)analysis;
  // No session: nothing, and no failure.
  KORSession::End();
  KORVtiUpdateAllMasksInSession();
  // TearDown ends the session, so a new one is made for it to end.
  KORSession::Create("masks test");
}

}  // namespace
