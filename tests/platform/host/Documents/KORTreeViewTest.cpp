// The trees drawn headlessly: which nodes a document shows in which order, what its providers add to each
// node (and that only the providers of the document's kind are asked), and the redraws asked of nodes.
#include "KORDocumentsFixture.h"

#include "KORDocInterfaces.h"
#include "KORDocumentObject.h"
#include "KORPrdInterfaces.h"
#include "KORProductObject.h"
#include "KORSession.h"
#include "KORSpecInterfaces.h"
#include "KORTreeView.h"

#include <KORDictionary.h>
#include <KORTie.h>

namespace kortree_test {

// A provider answering every interface a tree asks, marking each node with its kind and name so that the
// test sees which provider was asked for which node.
class KORTestTreeProvider : public KORBaseUnknown {
  KORDeclareClass
 public:
  // The mark is appended only when the caller passes a list, while the size is written either way:
  // an empty vector first grows to one entry, and entries after the first are left alone. The
  // prefix "icon:" tells this answer from the "dft:" of GetIconMask.
  HRESULT GetMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::vector<KORMaskSize>& sizes) {
    if (masks) masks->Append(KORUnicodeString::FromUTF8("icon:" + Describe(node)));
    if (sizes.empty()) sizes.emplace_back();
    sizes.front() = {12, 12, 1};
    return S_OK;
  }
  int IsMaskKeptUntilRedraw(KORBaseUnknown*) { return 1; }
  HRESULT GetIconMask(KORBaseUnknown* node, KORListValKORUnicodeString* masks, std::optional<KORMaskSize>& size) {
    if (masks) masks->Append(KORUnicodeString::FromUTF8("dft:" + Describe(node)));
    size = KORMaskSize{10, 8, 1};
    return S_OK;
  }
  // The text is read as well as written: what the caller put there stays in front and the mark
  // goes behind it, so "Sheet.1" becomes "Sheet.1 [Plan.KORDrawing]". A node asked twice would
  // carry two marks, which the exact comparisons in the tests would show.
  void GetShortHelp(const KORBaseUnknown_var& node, KORUnicodeString& shortHelp) {
    shortHelp = KORUnicodeString::FromUTF8(shortHelp.ToUTF8() + " [" + Describe(node.get()) + "]");
  }

 private:
  // Gives the display name of the document the node lives in, so the nodes of one tree share a
  // mark. A node that does not answer KORILinkableObject, or that has no document, gives "none";
  // both handles are tested before they are used.
  static std::string Describe(KORBaseUnknown* node) {
    KORILinkableObject_var linkable(node);
    KORDocumentRef document = linkable ? linkable->GetDocument() : nullptr;
    return document ? document->GetDisplayName() : "none";
  }
};

KORImplementClass(KORTestTreeProvider, KORImplementation, KORBaseUnknown, "KORNull", "KORTreeTests")
KORImplementTIE(KORIIconProvider, KORTestTreeProvider)
KORImplementTIE(KORIDftVantorelProvider, KORTestTreeProvider)
KORImplementTIE(KORIDftShortHelpProvider, KORTestTreeProvider)
KORImplementTIE(KORIPrdNodeShortHelpProvider, KORTestTreeProvider)

}  // namespace kortree_test

namespace {
using namespace kortree_test;

// The part of a tree node that can be written down as an expected value. The defaulted comparison
// lets a whole vector of rows be compared at once.
struct Row {
  int depth;
  std::string kind;
  std::string name;
  friend bool operator==(const Row&, const Row&) = default;
};

// Keeps the order of the tree and copies plain values only, so the result holds no reference to
// the objects behind the nodes.
std::vector<Row> Rows(const std::vector<KORTreeNode>& tree) {
  std::vector<Row> rows;
  for (const KORTreeNode& node : tree) rows.push_back({node.depth, node.kind, node.name});
  return rows;
}

class KORTreeViewTest : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    // The recorded redraws are reached through static calls and outlast a test, so they are
    // cleared here and again in TearDown.
    KORTreeView::ForgetRedraws();
    // The scope stands before the first entry is filled in, and its name is the one TearDown hands
    // to KORRemoveDictionaryEntries; the two have to stay the same.
    KORDictionaryOwnerScope owner("KORTreeTests", "KORTreeTests");
    // Each entry joins the provider class and one interface to the function that makes the tie
    // between them. An interface added to the provider needs its KORImplementTIE above, an entry
    // here and its name in AddProvider.
    KORFillDictionary(KORTestTreeProvider::MetaObject(), KORIIconProvider::MetaObject(),
                      &CreateTIEKORIIconProviderKORTestTreeProvider);
    KORFillDictionary(KORTestTreeProvider::MetaObject(), KORIDftVantorelProvider::MetaObject(),
                      &CreateTIEKORIDftVantorelProviderKORTestTreeProvider);
    KORFillDictionary(KORTestTreeProvider::MetaObject(), KORIDftShortHelpProvider::MetaObject(),
                      &CreateTIEKORIDftShortHelpProviderKORTestTreeProvider);
    KORFillDictionary(KORTestTreeProvider::MetaObject(), KORIPrdNodeShortHelpProvider::MetaObject(),
                      &CreateTIEKORIPrdNodeShortHelpProviderKORTestTreeProvider);
    // Attach takes over the reference that comes with new; building a handle from the raw pointer
    // would add a second one that nobody releases.
    _provider.Attach(new KORTestTreeProvider());
  }
  void TearDown() override {
    // The provider goes first and the documents next, while the dictionary entries are still there
    // for any query made on the way; the entries are removed after both.
    _provider = nullptr;
    KORDocumentsFixture::TearDown();
    KORRemoveDictionaryEntries("KORTreeTests");
    KORTreeView::ForgetRedraws();
  }
  // Puts the one provider on the document under every interface the trees ask.
  void AddProvider(const KORDocumentRef& document) {
    // The document's object is queried for its provider list. The same provider object then goes
    // in under four names, those of the product trees and those of the drawing trees alike, so a
    // tree that asked the wrong kind would get an answer and show it.
    KORIProviders_var list(document->GetObject());
    ASSERT_TRUE(list);
    for (const char* name : {"KORIIconProvider", "KORIDftVantorelProvider", "KORIDftShortHelpProvider",
                             "KORIPrdNodeShortHelpProvider"})
      ASSERT_EQ(list->AddProvider(name, _provider.get()), S_OK);
  }
  // Makes a drawing whose tree has four nodes: the drawing, "Sheet.1" with the view "Front", and
  // an empty "Sheet.2". The checks are EXPECT and not ASSERT because a gtest ASSERT returns
  // without a value and cannot stand in a function that returns one.
  KORDocumentRef Drawing() {
    KORDocumentRef drawing = New("KORDrawing");
    KORDrawingSheetRef first, second;
    KORDrawingViewRef view;
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", first), S_OK);
    EXPECT_EQ(first->AddView("Front", view), S_OK);
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.2", second), S_OK);
    // The file name matters to the tests: "Plan.KORDrawing" is the display name they look for in
    // masks, short helps and recorded redraws.
    EXPECT_EQ(KORDocumentServices::SaveAs(drawing, Path("Plan.KORDrawing")), S_OK);
    return drawing;
  }
  // "Top.KORProduct" with an instance of "Bolt.KORPart", and "Plan.KORDrawing", drawn.
  void DrawProductAndPlan() {
    // The part has to exist before the assembly that instantiates it, and the documents before
    // their trees are drawn.
    bolt = SavedPart("Bolt.KORPart", "BOLT");
    top = SavedAssembly("Top.KORProduct", {bolt});
    plan = Drawing();
    _productTree = KORTreeView::Draw(top);
    _planTree = KORTreeView::Draw(plan);
  }
  KORBaseUnknown_var _provider;
  // Filled by DrawProductAndPlan. The tests that do not call it declare locals of the same names
  // instead.
  KORDocumentRef bolt, top, plan;
  // The nodes hold handles to their objects, so a drawn tree keeps those objects referenced until
  // it is cleared.
  std::vector<KORTreeNode> _productTree, _planTree;
};

// Rows come parent first, with the whole branch below a node before its next sibling: "Sub.1" at
// depth 1 is followed by its own "BOLT.1" at depth 2, and only then by the "BOLT.1" that sits
// directly in the top assembly, back at depth 1.
TEST_F(KORTreeViewTest, AProductShowsItsInstancesWithTheirOwnChildrenAndItsComponents) {
  KORDocumentRef bolt = SavedPart("Bolt.KORPart", "BOLT");
  KORDocumentRef sub = SavedAssembly("Sub.KORProduct", {bolt});
  KORDocumentRef top = SavedAssembly("Top.KORProduct", {sub, bolt});
  KORIProduct_var made;
  // "Bracket" is made inside the assembly and not taken from a saved document; that is what makes
  // its row a "Component" where the others are "Instance". It comes last because it is added last.
  ASSERT_EQ(KORIAProducts_var(PrdGiveDocRootProduct(top->GetObject()).get())->AddNewProduct("Bracket", made), S_OK);

  const std::vector<Row> expected{{0, "Product", ""},
                                  {1, "Instance", "Sub.1"},
                                  {2, "Instance", "BOLT.1"},
                                  {1, "Instance", "BOLT.1"},
                                  {1, "Component", "Bracket"}};
  std::vector<Row> rows = Rows(KORTreeView::Draw(top));
  // An ASSERT, since the loop below indexes both vectors with the same counter.
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].depth, expected[i].depth) << i;
    EXPECT_EQ(rows[i].kind, expected[i].kind) << i;
  }
  // No document gives an empty tree, not even a root row.
  EXPECT_TRUE(KORTreeView::Draw(nullptr).empty());
}

TEST_F(KORTreeViewTest, EachNodeGetsWhatTheProvidersOfItsDocumentsKindAnswer) {
  KORDocumentRef bolt = SavedPart("Bolt.KORPart", "BOLT");
  KORDocumentRef top = SavedAssembly("Top.KORProduct", {bolt});
  KORDocumentRef plan = Drawing();

  // Without providers the host shows its own text only.
  for (const KORTreeNode& node : KORTreeView::Draw(top)) {
    EXPECT_TRUE(node.masks.empty());
    EXPECT_EQ(node.shortHelp, node.name);
  }
  // The trees drawn above had no providers; the same documents are drawn again below, so providers
  // are looked up at each Draw and nothing is kept from the earlier one.
  AddProvider(top);
  AddProvider(plan);
  std::vector<KORTreeNode> product = KORTreeView::Draw(top);
  ASSERT_EQ(product.size(), 2u);
  // The list must hold exactly one mark. Had the product tree also asked the drafting provider, a
  // second entry "dft:Top.KORProduct" would stand beside it.
  EXPECT_EQ(product[0].masks, (std::vector<std::string>{"icon:Top.KORProduct"}));
  EXPECT_EQ(product[0].sizes, (std::vector<KORMaskSize>{{12, 12, 1}}));
  // The instance is marked with the assembly's name and not with "Bolt.KORPart", because the node
  // lives in the assembly that holds it.
  EXPECT_EQ(product[1].masks, (std::vector<std::string>{"icon:Top.KORProduct"}));
  EXPECT_EQ(product[1].shortHelp, product[1].name + " [Top.KORProduct]");

  std::vector<KORTreeNode> drafting = KORTreeView::Draw(plan);
  ASSERT_EQ(Rows(drafting), (std::vector<Row>{{0, "Drawing", "Plan.KORDrawing"},
                                              {1, "Sheet", "Sheet.1"},
                                              {2, "View", "Front"},
                                              {1, "Sheet", "Sheet.2"}}));
  for (const KORTreeNode& node : drafting) {
    SCOPED_TRACE(node.name);
    // The counterpart of the product's check: one "dft:" mark and the size 10, 8, 1 show that
    // GetIconMask answered and GetMask was not asked.
    EXPECT_EQ(node.masks, (std::vector<std::string>{"dft:Plan.KORDrawing"}));
    EXPECT_EQ(node.sizes, (std::vector<KORMaskSize>{{10, 8, 1}}));
    EXPECT_EQ(node.shortHelp, node.name + " [Plan.KORDrawing]");
  }
}

TEST_F(KORTreeViewTest, NodesAskedToBeDrawnAgainAreRecordedWithTheirDocumentAndTheRedrawAsked) {
  DrawProductAndPlan();
  std::vector<KORTreeNode>& product = _productTree;
  std::vector<KORTreeNode>& drafting = _planTree;
  ASSERT_EQ(product.size(), 2u);
  ASSERT_EQ(drafting.size(), 4u);

  // The calls mix nodes of both documents, so each record has to take its document from the node
  // itself. The records are expected in the order of the calls.
  for (const KORTreeNode* node : {&product[1], &drafting[0], &drafting[1], &drafting[2]})
    EXPECT_EQ(KORIRedrawEvent_var(node->object.get())->Redraw(), S_OK) << node->name;
  // The other kind of redraw, asked of the product's root; its record comes fifth and is the one
  // with nodeVisualisation set.
  EXPECT_EQ(KORIRedrawEvent_var(product[0].object.get())->RedrawNodeVisualisation(), S_OK);
  const std::vector<KORNodeRedraw> expected{{"Top.KORProduct", "Instance", "BOLT.1", false},
                                            {"Plan.KORDrawing", "Drawing", "Plan.KORDrawing", false},
                                            {"Plan.KORDrawing", "Sheet", "Sheet.1", false},
                                            {"Plan.KORDrawing", "View", "Front", false},
                                            {"Top.KORProduct", "Product", "", true}};
  // The size is asserted first because the loop indexes the records by the expected entries.
  ASSERT_EQ(KORTreeView::RecordedRedraws().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(KORTreeView::RecordedRedraws()[i].document, expected[i].document);
    EXPECT_EQ(KORTreeView::RecordedRedraws()[i].kind, expected[i].kind);
    EXPECT_EQ(KORTreeView::RecordedRedraws()[i].nodeVisualisation, expected[i].nodeVisualisation);
  }
  // The instance's name is compared with what the tree showed, so this holds whatever name the
  // instance was given.
  EXPECT_EQ(KORTreeView::RecordedRedraws()[0].name, product[1].name);
  EXPECT_EQ(KORTreeView::RecordedRedraws()[2].name, "Sheet.1");

  // A sheet whose drawing has gone is drawn nowhere.
  KORBaseUnknown_var sheet = drafting[1].object;
  // The handle taken above keeps the sheet alive while the tree's own handles go. The document is
  // then removed and the last member handle to it dropped, which leaves a sheet without its
  // drawing.
  drafting.clear();
  ASSERT_EQ(KORDocumentServices::Remove(plan), S_OK);
  plan = nullptr;
  // Clears the five records made above, so that the empty list below speaks of the last call
  // alone: it fails and leaves no record.
  KORTreeView::ForgetRedraws();
  EXPECT_EQ(KORIRedrawEvent_var(sheet.get())->Redraw(), E_FAIL);
  EXPECT_TRUE(KORTreeView::RecordedRedraws().empty());
}

TEST_F(KORTreeViewTest, EveryNodeIsLinkableToTheDocumentItLivesIn) {
  DrawProductAndPlan();
  // Gives null for an object that is not linkable, so a failed query shows up as a wrong document
  // and not as a call through an empty handle.
  auto documentOf = [](KORBaseUnknown* node) {
    KORILinkableObject_var linkable(node);
    return linkable ? linkable->GetDocument() : nullptr;
  };
  EXPECT_EQ(documentOf(_productTree[0].object.get()), top);
  EXPECT_EQ(documentOf(_productTree[1].object.get()), top) << "an instance lives in its assembly";
  // The instance and the product it refers to live in different documents: the first in the
  // assembly, the second in the part's own.
  KORIProduct_var reference = KORIProduct_var(_productTree[1].object.get())->GetReferenceProduct();
  EXPECT_EQ(documentOf(reference.get()), bolt);
  for (const KORTreeNode& node : _planTree) EXPECT_EQ(documentOf(node.object.get()), plan) << node.name;
  // The provider does not implement KORILinkableObject, which shows that the query can fail and
  // that the results above come from the nodes.
  EXPECT_FALSE(KORILinkableObject_var(_provider.get()));
}

}  // namespace

// A selection of several nodes: an instance stands for the document it instantiates, the tree's root for its
// own document; a node whose document leaves the session leaves the selection, and an ended session keeps
// none.
TEST_F(KORTreeViewTest, ASelectionOfSeveralNodesKeepsOnlyNodesOfDocumentsInSession) {
  DrawProductAndPlan();
  ASSERT_EQ(_productTree.size(), 2u);
  // The plan's node stands between the two product nodes, so that its removal also shows the order
  // of the others being kept.
  KORTreeView::Select({_productTree[1].object, _planTree[0].object, _productTree[0].object});
  ASSERT_EQ(KORTreeView::Selection().size(), 3u);
  // Not the answer KORILinkableObject gives: there the same instance belongs to the assembly, here
  // it stands for the part it instantiates.
  EXPECT_EQ(KORTreeView::DocumentOfNode(_productTree[1].object.get()), bolt);
  EXPECT_EQ(KORTreeView::DocumentOfNode(_planTree[0].object.get()), plan);
  EXPECT_EQ(KORTreeView::DocumentOfNode(_productTree[0].object.get()), top);

  // The fixture still holds the plan and its drawn nodes, so the selected object is alive; it
  // leaves the selection because its document left the session.
  ASSERT_EQ(KORDocumentServices::Remove(plan), S_OK);
  const std::vector<KORBaseUnknown_var> left = KORTreeView::Selection();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], _productTree[1].object);
  EXPECT_EQ(left[1], _productTree[0].object);

  KORSession::End();
  EXPECT_TRUE(KORTreeView::Selection().empty());
}
