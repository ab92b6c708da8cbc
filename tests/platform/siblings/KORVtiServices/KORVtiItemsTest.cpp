// Items over a real product and drawing on disk: children with link type, instance and activity, a missing
// child as an unreachable item, sheets as items, the children load mode, one item per file, link behaviours,
// document tests.
#include "KORDocumentsFixture.h"

#include "KORVtiDocServices.h"
#include "KOREDBItemIntAdapter.h"
#include "KORVtiItemManager.h"
#include "KORVtiItemServices.h"
#include "KORTestLabel.h"

#include <KORDrawing.h>
#include <KORProduct.h>
#include <KORProductObject.h>

namespace {

// The item manager and the children load mode are static state shared between tests. The fixture
// therefore resets them, so that counts, lookups and the default mode do not depend on which test
// ran before.
class KORVtiItemsTest : public KORDocumentsFixture {
 protected:
  // The base class is set up first, then the shared item state is put to its start.
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    KORVtiItemManager::DeleteAll();
    KOREDBItemIntAdapter::ResetChildrenLoadMode();
  }
  // In the reverse order of SetUp, the items go before the base class tears down its own part.
  void TearDown() override {
    KORVtiItemManager::DeleteAll();
    KORDocumentsFixture::TearDown();
  }
  // "Asm.KORProduct" of A and B on disk, B's file then deleted, and a fresh session.
  void SaveAssemblyWithMissingB() {
    SaveAssemblyOfTwoParts();
    // The assembly on disk keeps its link to B, which now leads to no file.
    std::filesystem::remove(Path("B.KORPart"));
  }
  // Asks the document's object for its item interface; the result tests false if there is none.
  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInt_var(document->GetObject()); }
  static std::string FilePath(const KORIDBItemInt_var& item) {
    KORUnicodeString path;
    item->GetFilePath(path);
    return path.ToUTF8();
  }
};

// Follows one assembly through its item, its children list and the manager. The children are
// counted from 1, and a link whose file is gone keeps its place in the list, so the positions of
// the others do not shift.
TEST_F(KORVtiItemsTest, ProductChildrenWithAMissingOneAsUnreachable) {
  SaveAssemblyWithMissingB();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORIDBItemInt_var item = ItemOf(assembly);
  ASSERT_TRUE(item);
  EXPECT_EQ(FilePath(item), Path("Asm.KORProduct"));
  KORString type;
  item->GetItemType(type);
  EXPECT_EQ(type.Std(), "KORProduct");
  EXPECT_EQ(item->IsWholeDocument(), 1);

  KORIDBChildrenInt_var children;
  ASSERT_EQ(item->GetChildren(children), S_OK);
  int count = 0;
  children->GetCount(count);
  ASSERT_EQ(count, 2);

  KORIDBItemInt_var a;
  ASSERT_EQ(children->GetChild(1, a), S_OK);
  KORDocumentRef aDocument;
  EXPECT_EQ(a->GetDocument(aDocument), S_OK);
  ASSERT_TRUE(aDocument);
  EXPECT_EQ(aDocument->GetPhysicalPath(), Path("A.KORPart"));
  KORLinkTypeRef link;
  children->GetLinkType(1, link);
  EXPECT_EQ(link, KORLinkTypeServices::GetProduct());
  KORUnicodeString instance;
  children->GetInstanceName(1, instance);
  // The product's own children are a vector counted from 0, so item child 1 is matched with
  // element 0.
  EXPECT_EQ(instance.ToUTF8(), assembly->GetRootProduct()->GetChildren()[0]->GetInstanceName());
  int active = 0;
  children->IsActive(1, active);
  EXPECT_EQ(active, 1);

  KORIDBItemInt_var b;
  ASSERT_EQ(children->GetChild(2, b), S_OK) << "a missing child still answers an item";
  EXPECT_TRUE(b->IsA("KOREDBItemInt_Unreachable"));
  EXPECT_EQ(FilePath(b), Path("B.KORPart"));
  EXPECT_EQ(b->IsLoaded(), 0);
  KORUnicodeString fileType;
  b->GetFileType(fileType);
  EXPECT_EQ(fileType.ToUTF8(), "KORPart") << "from its extension";
  KORIDBChildrenInt_var none;
  // An unreachable item has no children to give, which is S_FALSE and not an error.
  EXPECT_EQ(b->GetChildren(none), S_FALSE);
  KORIDBItemInt_var again;
  children->GetChild(2, again);
  EXPECT_TRUE(again == b) << "one unreachable item per path";

  KORIDBItemInt_var outside;
  // Both neighbours of the valid range 1 to 2 are refused with E_INVALIDARG.
  EXPECT_EQ(children->GetChild(3, outside), E_INVALIDARG);
  EXPECT_EQ(children->GetChild(0, outside), E_INVALIDARG);

  KORListValKORBaseUnknown_var subtree;
  // The subtree includes its root: the assembly, A and the unreachable B make three.
  ASSERT_EQ(KORVtiGetDBItemsOfSubtree(item, subtree), S_OK);
  EXPECT_EQ(subtree.Size(), 3);

  // A document descriptor is found by its storage name, while the file path is only carried along.
  const char* storageName = "Holvane://DBExtractor?CLASSID.EQ.12.AND.OBJECTID.EQ.345.AND.Vers.EQ.1";
  KORIDBItemInt_var descriptor = KORVtiItemManager::MakeDocDescriptor(storageName, Path("B.KORPart"));
  KORIDBItemInt_var same;
  ASSERT_EQ(KORVtiItemManager::GetDocDescriptor(storageName, same, 0), S_OK);
  EXPECT_TRUE(same == descriptor);
  EXPECT_EQ(FilePath(descriptor), Path("B.KORPart"));
  // Deleting takes the item out of the manager. The local variable still refers to it, which is
  // how the second delete can be tried and fail.
  EXPECT_EQ(KORVtiItemManager::DeleteItem(descriptor), S_OK);
  EXPECT_EQ(KORVtiItemManager::GetDocDescriptor(storageName, same, 0), E_FAIL);
  EXPECT_EQ(KORVtiItemManager::DeleteItem(descriptor), E_FAIL) << "held nowhere any more";

  KORVtiItemManager::DeleteAll();
  EXPECT_EQ(KORVtiItemManager::Count(), 0);
  KORIDBItemInt_var gone;
  // The lookup only finds and does not make: once all items are deleted, even the path used above
  // has no unreachable item.
  EXPECT_EQ(KORVtiItemManager::GetUnreachable(KORUnicodeString::FromUTF8(Path("B.KORPart")), gone), E_FAIL);
}

// Asks the same children list for one child in each mode and counts the session's documents to see
// whether a file was opened.
TEST_F(KORVtiItemsTest, ChildrenLoadModeDecidesWhetherAChildIsOpened) {
  SaveAssemblyOfTwoParts();
  KORDocumentRef assembly;
  {
    // The scope keeps the parts from being opened with the assembly, so the session starts with
    // one document. It ends with the block and does not affect the child requests below.
    KORLoadModeScope alone(1);
    assembly = Open(Path("Asm.KORProduct"));
  }
  ASSERT_EQ(Session().GetDocuments().size(), 1u);
  KORIDBChildrenInt_var children;
  ASSERT_EQ(ItemOf(assembly)->GetChildren(children), S_OK);

  KORIDBItemInt_var described;
  ASSERT_EQ(children->GetChild(1, described), S_OK);
  EXPECT_EQ(described->IsLoaded(), 0) << "mode 0 describes the file";
  EXPECT_TRUE(described->IsA("KOREDBItemInt_FileDescriptor"));
  EXPECT_EQ(Session().GetDocuments().size(), 1u);
  KORIDBItemInt_var known;
  // The descriptor was made for "A.KORPart"; with flag 0 the lower-case path does not match it.
  EXPECT_EQ(KORVtiItemManager::GetFileDescriptor(KORUnicodeString::FromUTF8(Path("a.korpart")), known, 0), E_FAIL);
  EXPECT_EQ(FilePath(described), Path("A.KORPart"));
  EXPECT_EQ(KORVtiItemManager::GetFileDescriptor(KORUnicodeString::FromUTF8(Path("a.korpart")), known, 1), S_OK)
      << "flag 1 ignores letter case";
  EXPECT_TRUE(known == described);
  EXPECT_EQ(KORVtiItemManager::GetFileDescriptor(KORUnicodeString::FromUTF8(Path("A.KORPart")), known, 0), S_OK);
  EXPECT_EQ(KORVtiItemManager::GetFileDescriptor(KORUnicodeString::FromUTF8(Path("B.KORPart")), known, 1), E_FAIL)
      << "only A was described so far";

  {
    // The guard sets mode 1 for this block only and restores the former mode when it is destroyed,
    // also when an assertion leaves the test early.
    KORVtiChildrenLoadModeGuard load(1);
    KORIDBItemInt_var loaded;
    ASSERT_EQ(children->GetChild(2, loaded), S_OK);
    EXPECT_EQ(loaded->IsLoaded(), 1) << "mode 1 opens the child";
  }
  EXPECT_EQ(KOREDBItemIntAdapter::GetChildrenLoadMode(), 0) << "the guard put the mode back";
  // The assembly and B, which mode 1 opened.
  EXPECT_EQ(Session().GetDocuments().size(), 2u);
  EXPECT_EQ(described->IsLoaded(), 0) << "A is still only described";
}

// Looks up items by path and by name with UUID, then checks the status questions asked about a
// document before saving.
TEST_F(KORVtiItemsTest, ItemFromPathNameAndUUIDAndDocumentTests) {
  SaveAssemblyOfTwoParts();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  KORIDBItemInt_var item;
  ASSERT_EQ(KORVtiDBItemFromFullPath(KORUnicodeString::FromUTF8(Path("A.KORPart")), item), S_OK);
  EXPECT_EQ(item->IsLoaded(), 1);
  EXPECT_EQ(KORVtiDBItemFromFullPath(KORUnicodeString::FromUTF8(Path("None.KORPart")), item), E_FAIL);
  // The name is matched without regard to case, but the UUID must agree too: the right name with a
  // foreign UUID finds nothing.
  EXPECT_TRUE(KORVtiGetDBItemFromNameAndUUID("ASM.korproduct", KORUnicodeString::FromUTF8(assembly->GetUUID())));
  EXPECT_FALSE(KORVtiGetDBItemFromNameAndUUID("Asm.KORProduct", "not-its-uuid"));

  // Zero means valid and a negative value a refusal, so the result must not be read as a boolean.
  EXPECT_EQ(KORVtiIsDocValidForVantorel(assembly), 0);
  EXPECT_LT(KORVtiIsDocValidForVantorel(KORDocumentRef()), 0);
  int dirty = -1;
  ASSERT_EQ(KORVtiIsDirtyForSave(assembly, dirty), S_OK);
  EXPECT_EQ(dirty, 0);
  // The document itself is untouched; only its file goes. The save test looks at the disk and
  // turns to 1, while the plain dirty test looks at changes in the session and stays 0.
  std::filesystem::remove(Path("Asm.KORProduct"));
  KORVtiIsDirtyForSave(assembly, dirty);
  EXPECT_EQ(dirty, 1) << "a file gone from disk must be saved again";
  KORVtiIsDirty(assembly, dirty);
  EXPECT_EQ(dirty, 0);

  // This flag is set and cleared only by its own pair of calls here, apart from the dirty states
  // above.
  EXPECT_EQ(KORVtiIsMappingDirty(assembly), 0);
  KORVtiSetMappingDirty(assembly);
  EXPECT_EQ(KORVtiIsMappingDirty(assembly), 1);
  KORVtiUnsetMappingDirty(assembly);
  EXPECT_EQ(KORVtiIsMappingDirty(assembly), 0);
}

// Builds a drawing with two sheets, each viewing one part, and reads it as three levels: drawing,
// sheet, viewed document. With the sheet mode off the middle level falls away.
TEST_F(KORVtiItemsTest, DrawingSheetsAreItemsBetweenTheDrawingAndTheViewedDocuments) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  KORDocumentRef b = SavedPart("B.KORPart", "B");
  KORDocumentRef drawing = New("KORDrawing");
  KORDrawingSheetRef first, second;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", first), S_OK);
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.2", second), S_OK);
  KORDrawingViewRef view;
  ASSERT_EQ(first->AddView("Front", view), S_OK);
  view->SetViewedDocument(a);
  // The view variable is reused, so from here on it stands for the view of the second sheet.
  ASSERT_EQ(second->AddView("Top", view), S_OK);
  view->SetViewedDocument(b);
  ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Path("D.KORDrawing")), S_OK) << KORDocumentServices::GetLastError();
  // B goes after the drawing was saved with a view of it, and before the drawing is opened again,
  // so the second sheet's view leads to no file.
  std::filesystem::remove(Path("B.KORPart"));
  FreshSession();
  drawing = Open(Path("D.KORDrawing"));

  KORIDBChildrenInt_var sheets;
  ASSERT_EQ(ItemOf(drawing)->GetChildren(sheets), S_OK);
  int count = 0;
  sheets->GetCount(count);
  ASSERT_EQ(count, 2) << "the sheets, not the viewed documents";
  KORIDBItemInt_var sheet;
  ASSERT_EQ(sheets->GetChild(2, sheet), S_OK);
  EXPECT_EQ(sheet->IsWholeDocument(), 0);
  EXPECT_EQ(FilePath(sheet), Path("D.KORDrawing")) << "a sheet's file is its drawing's";
  KORUnicodeString name;
  sheet->GetComponentName(name);
  EXPECT_EQ(name.ToUTF8(), "Sheet.2");
  KORString type;
  sheet->GetItemType(type);
  EXPECT_EQ(type.Std(), "KORDrawing_Sheet");
  KORLinkTypeRef link;
  sheets->GetLinkType(2, link);
  EXPECT_EQ(link, KORLinkTypeServices::GetIsComposedOf());

  KORIDBChildrenInt_var viewed;
  // Only the document viewed on this sheet is listed; A belongs to the first one.
  ASSERT_EQ(sheet->GetChildren(viewed), S_OK);
  viewed->GetCount(count);
  ASSERT_EQ(count, 1);
  KORIDBItemInt_var missing;
  ASSERT_EQ(viewed->GetChild(1, missing), S_OK);
  EXPECT_TRUE(missing->IsA("KOREDBItemInt_Unreachable"));

  KORListValKORBaseUnknown_var all;
  ASSERT_EQ(ItemOf(drawing)->GetItems(1, all), S_OK);
  EXPECT_EQ(all.Size(), 4) << "two sheets, A, and the unreachable B";
  KORListValKORBaseUnknown_var ofDocument;
  // Unlike the items below the drawing, this list stops at the document: it has the drawing and
  // its sheets but neither A nor B.
  ASSERT_EQ(KORVtiGetAllDBItemOfDocument(drawing, ofDocument), S_OK);
  EXPECT_EQ(ofDocument.Size(), 3) << "the drawing's own item, then its two sheets";

  KOREDBItemIntAdapter::SetExposeModeSheet(0);
  ASSERT_EQ(ItemOf(drawing)->GetChildren(sheets), S_OK);
  sheets->GetCount(count);
  // The mode is a static setting that would outlast this test, so it is put back as soon as the
  // children are counted. The list already obtained keeps its contents and still gives A below.
  KOREDBItemIntAdapter::SetExposeModeSheet(1);
  EXPECT_EQ(count, 2) << "without sheet items the drawing shows the viewed documents";
  KORIDBItemInt_var first_child;
  sheets->GetChild(1, first_child);
  EXPECT_EQ(FilePath(first_child), Path("A.KORPart"));
}

// "Gehäuse" holds an instance of A and the component "Träger.1", which holds an instance of B and the
// component "Stift.1": the items below the product with components exposed and not.
class KORVtiComponentItemsTest : public KORVtiItemsTest {
 protected:
  // Saving and opening again in a fresh session makes the tests read the component tree from the
  // file and not from the objects built here.
  void SetUp() override {
    KORVtiItemsTest::SetUp();
    KORDocumentRef a = SavedPart("A.KORPart", "A");
    KORDocumentRef b = SavedPart("B.KORPart", "B");
    KORDocumentRef assembly = New("KORProduct");
    KORProduct& root = *assembly->GetRootProduct();
    KORProductInstanceRef instance;
    ASSERT_EQ(root.AddProduct(a, instance), S_OK);
    KORProductRef carrier, pin;
    ASSERT_EQ(root.AddNewComponent("Träger", carrier), S_OK);
    ASSERT_EQ(carrier->AddProduct(b, instance), S_OK);
    // The variable now holds the instance of B, added last. It is made inactive so that its
    // activity can be recognised at either depth.
    instance->SetActive(false);
    ASSERT_EQ(carrier->AddNewComponent("Stift", pin), S_OK);
    ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Gehäuse.KORProduct")), S_OK);
    FreshSession();
    _assembly = Open(Path("Gehäuse.KORProduct"));
  }
  // Tests switch the component mode off and leave it so; putting it back here also covers a test
  // that fails midway.
  void TearDown() override {
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KORVtiItemsTest::TearDown();
  }
  // The count goes back to zero before it is read, so a missing children list gives 0 and not the
  // number left from an earlier call.
  KORIDBChildrenInt_var ChildrenOf(const KORIDBItemInt_var& item, int& count) {
    KORIDBChildrenInt_var children;
    EXPECT_EQ(item->GetChildren(children), S_OK);
    count = 0;
    if (children) children->GetCount(count);
    return children;
  }
  // The component was created as "Träger", but it is looked up by its instance name, which has the
  // number added. A component not found gives an empty item.
  KORIDBItemInt_var CarrierItem() {
    KORProductRef carrier = _assembly->GetRootProduct()->FindComponent("Träger.1");
    return carrier ? KORIDBItemInt_var(carrier->GetObject()) : KORIDBItemInt_var();
  }
  KORDocumentRef _assembly;
};

// With the mode on, a component is a level of its own: the product has two children, and B is
// reached only through the component.
TEST_F(KORVtiComponentItemsTest, ExposedComponentsAreItemsOfTheirOwn) {
  int count = 0;
  KORIDBChildrenInt_var children = ChildrenOf(ItemOf(_assembly), count);
  ASSERT_EQ(count, 2) << "the instance of A, then the component";
  KORIDBItemInt_var carrier;
  ASSERT_EQ(children->GetChild(2, carrier), S_OK);
  KORLinkTypeRef link;
  children->GetLinkType(2, link);
  // The link type tells a component, which lives in the same document, from an instance of another
  // file, whose link is a product link.
  EXPECT_EQ(link, KORLinkTypeServices::GetIsComposedOf());
  KORUnicodeString name;
  children->GetInstanceName(2, name);
  EXPECT_EQ(name.ToUTF8(), "Träger.1");

  EXPECT_EQ(carrier->IsWholeDocument(), 0);
  KORString type;
  ASSERT_EQ(carrier->GetItemType(type), S_OK);
  EXPECT_EQ(type.Std(), "KORProduct_ASMPRODUCT");
  ASSERT_EQ(carrier->GetComponentName(name), S_OK);
  EXPECT_EQ(name.ToUTF8(), "Träger.1");
  KORDocumentRef document;
  ASSERT_EQ(carrier->GetDocument(document), S_OK);
  EXPECT_EQ(document, _assembly) << "a component's document is the one holding it";
  EXPECT_EQ(FilePath(carrier), Path("Gehäuse.KORProduct"));

  KORIDBChildrenInt_var below = ChildrenOf(carrier, count);
  ASSERT_EQ(count, 2) << "its instance of B, then its own component";
  // The flag starts at 1, so the 0 below must come from the call.
  int active = 1;
  below->IsActive(1, active);
  EXPECT_EQ(active, 0);
  KORIDBItemInt_var b, pin;
  ASSERT_EQ(below->GetChild(1, b), S_OK);
  EXPECT_EQ(FilePath(b), Path("B.KORPart"));
  ASSERT_EQ(below->GetChild(2, pin), S_OK);
  pin->GetItemType(type);
  EXPECT_EQ(type.Std(), "KORProduct_ASMPRODUCT");

  KORListValKORBaseUnknown_var all;
  // Flag 1 goes down through all levels and gives four items; flag 0 stops at the direct children
  // and gives two. The same list is used twice, and the 2 shows that it is refilled and not added
  // to.
  ASSERT_EQ(ItemOf(_assembly)->GetItems(1, all), S_OK);
  EXPECT_EQ(all.Size(), 4) << "A, the component, B and the inner component";
  ASSERT_EQ(ItemOf(_assembly)->GetItems(0, all), S_OK);
  EXPECT_EQ(all.Size(), 2);
}

// The same tree with the mode off: the component disappears as a level and its contents move up to
// the product, so B becomes child 2 of the document.
TEST_F(KORVtiComponentItemsTest, WithTheExposeModeOffComponentsAnswerForTheirDocument) {
  KOREDBItemIntAdapter::SetExposeModeComponent(0);
  int count = 0;
  KORIDBChildrenInt_var children = ChildrenOf(ItemOf(_assembly), count);
  ASSERT_EQ(count, 2) << "the instances of A and of B (held by the component), no component";
  KORIDBItemInt_var b;
  ASSERT_EQ(children->GetChild(2, b), S_OK);
  EXPECT_EQ(FilePath(b), Path("B.KORPart"));
  int active = 1;
  children->IsActive(2, active);
  EXPECT_EQ(active, 0) << "the activity of an instance inside a component";
  KORListValKORBaseUnknown_var all;
  ASSERT_EQ(ItemOf(_assembly)->GetItems(1, all), S_OK);
  EXPECT_EQ(all.Size(), 2);

  // An item can still be had from the component itself, but it then answers as the whole document:
  // type, empty component name and children are those of the document.
  KORIDBItemInt_var carrier = CarrierItem();
  ASSERT_TRUE(carrier);
  EXPECT_EQ(carrier->IsWholeDocument(), 1);
  KORString type;
  carrier->GetItemType(type);
  EXPECT_EQ(type.Std(), "KORProduct") << "the document's item type";
  KORUnicodeString name;
  carrier->GetComponentName(name);
  EXPECT_TRUE(name.IsEmpty());
  ChildrenOf(carrier, count);
  EXPECT_EQ(count, 2) << "the document's children";
}

// A second component is added beside the first so that the order of the list says something about
// the walk.
TEST_F(KORVtiComponentItemsTest, ItemsOfTheDocumentAreItsOwnThenItsComponentsInTreeOrder) {
  KORProductRef first = _assembly->GetRootProduct()->FindComponent("Träger.1");
  KORProductRef second;
  ASSERT_EQ(_assembly->GetRootProduct()->AddNewComponent("Deckel", second), S_OK);
  // Called once for each mode. The document's own item has no component name, so it is entered
  // under a fixed word.
  auto names = [&] {
    KORListValKORBaseUnknown_var items;
    EXPECT_EQ(KORVtiGetAllDBItemOfDocument(_assembly, items), S_OK);
    std::vector<std::string> out;
    for (int i = 1; i <= items.Size(); ++i) {
      KORIDBItemInt_var item(items[i].get());
      KORUnicodeString name;
      item->GetComponentName(name);
      out.push_back(item->IsWholeDocument() ? std::string("document") : name.ToUTF8());
    }
    return out;
  };
  // "Stift.1" lies inside "Träger.1" and comes before "Deckel.1": each component is followed by
  // its own contents before the next one at its level.
  EXPECT_EQ(names(), (std::vector<std::string>{"document", "Träger.1", "Stift.1", "Deckel.1"}));
  KOREDBItemIntAdapter::SetExposeModeComponent(0);
  EXPECT_EQ(names(), (std::vector<std::string>{"document"})) << "components are no items of their own";
}

// The item is taken before the removal and used after it, as a caller holding on to an item would.
// It must notice that its component is gone.
TEST_F(KORVtiComponentItemsTest, RemovedComponentHasNoDocument) {
  KORIDBItemInt_var carrier = CarrierItem();
  // The removal goes through the products interface of the document's root product and names the
  // instance.
  ASSERT_EQ(KORIAProducts_var(PrdGiveDocRootProduct(_assembly->GetObject()).get())->Remove("Träger.1"), S_OK);
  KORDocumentRef document;
  // Document and children are answered with S_FALSE, but asking for the name is an error, so
  // callers have to check each result for itself.
  EXPECT_EQ(carrier->GetDocument(document), S_FALSE);
  EXPECT_FALSE(document);
  KORUnicodeString name;
  EXPECT_EQ(carrier->GetComponentName(name), E_FAIL);
  KORIDBChildrenInt_var children;
  EXPECT_EQ(carrier->GetChildren(children), S_FALSE);
}

// An empty behaviour stands for a link type that has none.
struct BehaviorCase {
  const char* linkType;
  const char* behavior;
};

class LinkBehaviors : public ::testing::TestWithParam<BehaviorCase> {};

TEST_P(LinkBehaviors, NameOfTheLinkType) {
  KORUnicodeString behavior;
  const HRESULT hr =
      KORVtiGetLinkBehaviorNameFromType(std::make_shared<KORLinkType>(GetParam().linkType), behavior);
  // One body serves both kinds of case: the call must succeed exactly when a behaviour name is
  // expected, and on failure the name must be empty.
  EXPECT_EQ(SUCCEEDED(hr), *GetParam().behavior != 0) << GetParam().linkType;
  EXPECT_EQ(behavior.ToUTF8(), GetParam().behavior) << GetParam().linkType;
}

// Several types may share a behaviour, as design and reference links do, so the link type cannot
// be found back from the behaviour name.
INSTANTIATE_TEST_SUITE_P(Types, LinkBehaviors,
                         ::testing::Values(BehaviorCase{"Product Link", "RQX_KORVA_COMPOSEDOF"},
                                           BehaviorCase{"Contextual Link", "RQX_KOR_CONTXT_LNK"},
                                           BehaviorCase{"Design Link", "RQX_KOR_DESIGN_LNK"},
                                           BehaviorCase{"Reference Link", "RQX_KOR_DESIGN_LNK"},
                                           BehaviorCase{"Result Link", "RQX_KOR_EXCHANGE_LNK"},
                                           BehaviorCase{"Unknown Link", ""}),
                         [](const auto& info) { return KORTestLabel(info.param.linkType); });

// The text starts as "x" to show that a failing call clears it and leaves no old value behind.
TEST(KORVtiLinkBehaviorTest, NoTypeHasNoBehavior) {
  KORUnicodeString behavior = "x";
  EXPECT_EQ(KORVtiGetLinkBehaviorNameFromType(nullptr, behavior), E_FAIL);
  EXPECT_TRUE(behavior.IsEmpty());
}

struct SamePathCase {
  const char* a;
  const char* b;
  bool same;
};

class SamePaths : public ::testing::TestWithParam<SamePathCase> {};

// Letter case and the kind of slash do not count, but the rest of the path must agree in full.
TEST_P(SamePaths, CaseAndSeparatorApart) {
  EXPECT_EQ(KORVtiAreSamePaths(GetParam().a, GetParam().b), GetParam().same) << GetParam().a << " " << GetParam().b;
}

// "/w/A.KORPart2" only begins like the first path and is not the same. Two empty paths are not the
// same either, so having no path never counts as a match. The first path recurs from case to case,
// so the test name is made from both.
INSTANTIATE_TEST_SUITE_P(Paths, SamePaths,
                         ::testing::Values(SamePathCase{"/w/A.KORPart", "/w/A.KORPart", true},
                                           SamePathCase{"/w/A.KORPart", "/W/a.korpart", true},
                                           SamePathCase{"/w/A.KORPart", "\\w\\A.KORPart", true},
                                           SamePathCase{"/w/A.KORPart", "/w/B.KORPart", false},
                                           SamePathCase{"/w/A.KORPart", "/w/A.KORPart2", false},
                                           SamePathCase{"", "", false}),
                         [](const auto& info) { return KORTestLabel(info.param.a) + "_with_" + KORTestLabel(info.param.b); });

}  // namespace
