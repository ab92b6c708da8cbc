// The item variants over real host objects: components of a product by expose mode, drawing sheets by
// expose mode, file descriptors of files not loaded (opened for the read and closed again) or loaded, proxies
// and unreachable files; and the precondition that admits only components as component items.
#include "KOREZELVtiDBItemTestFixture.h"

#include "items/KOREASMPRODUCTDBItem.h"

#include <KORIDBItemInPDM.h>
#include <KORProductObject.h>
#include <KORSpecInterfaces.h>
#include <KORLinkType.h>
#include <KORVtiItemServices.h>
#include <KORVtiPreviewServices.h>

namespace {

// A component made with AddNewComponent lives in the document of its assembly. "Customer" exists
// only on the root product and "Finish" only on the component, so each answer shows which of the
// two products was reached.
class KOREZELVtiDBItemComponentTest : public KOREZELVtiDBItemFixture {
 protected:
  // A product "ASM" whose document holds the component "C-1" with a property of its own, beside a user
  // property and a parameter of the document.
  void SetUp() override {
    KOREZELVtiDBItemFixture::SetUp();
    assembly = New("KORProduct");
    ASSERT_EQ(assembly->GetRootProduct()->SetPartNumber("ASM"), S_OK);
    AddParameter(assembly->GetRootProduct()->UserProperties(), "Customer", "ACME");
    ASSERT_EQ(assembly->GetRootProduct()->AddNewComponent("C-1", component), S_OK);
    component->SetRevision("C");
    AddParameter(component->UserProperties(), "Finish", "matt");
  }
  // The item does not fix the expose mode when it is obtained. The mode in force at the time of
  // the call decides, so the tests may switch it before or after asking for the item.
  KORIDBItem_var ComponentItem() const { return ItemOf(component->GetObject()); }

  KORDocumentRef assembly;
  KORProductRef component;
};

// Components are exposed after the base set-up, so no mode is set here. Of the six names four are
// answered: "Customer" is not looked up in the document around the component, and the main-body
// mass is not offered.
TEST_F(KOREZELVtiDBItemComponentTest, ExposedAComponentAnswersItsOwnProduct) {
  KORIDBItem_var item = ComponentItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER", "CN_REVISION", "Customer", "Finish", "CN_MASS_MainBody", "CN_VERSION_TO_READ"}),
            (KORVtiNamedValues{{"CN_PART_NUMBER", "C-1"},
                               {"CN_REVISION", "C"},
                               {"Finish", "matt"},
                               {"CN_VERSION_TO_READ", "V5R13"}}))
      << "no user property of the document and no main-body measure for a component";
}

// The same request goes to the root product instead. "Finish" is now dropped, because only the
// component has it, and the part number is that of the assembly.
TEST_F(KOREZELVtiDBItemComponentTest, NotExposedAComponentAnswersItsDocument) {
  KOREDBItemIntAdapter::SetExposeModeComponent(0);
  EXPECT_EQ(Read(ComponentItem(), {"CN_PART_NUMBER", "Customer", "Finish"}),
            (KORVtiNamedValues{{"CN_PART_NUMBER", "ASM"}, {"Customer", "ACME"}}));
}

TEST_F(KOREZELVtiDBItemComponentTest, ExposedWritesGoToTheComponentAndSignalItsDocument) {
  KORIDBItem_var item = ComponentItem();
  const int before = assembly->GetDBPropertyModificationCount();
  EXPECT_EQ(Write(item, "CN_PART_NUMBER", "C-2"), S_OK);
  EXPECT_EQ(component->Texts().partNumber, "C-2");
  EXPECT_EQ(assembly->GetRootProduct()->Texts().partNumber, "ASM");
  EXPECT_EQ(Write(item, "Finish", "gloss"), S_OK);
  EXPECT_EQ(component->UserProperties().Find("Finish")->value, "gloss");
  // Two successful writes raise the count by two, on the assembly's document, since the component
  // has no document of its own to signal.
  EXPECT_EQ(assembly->GetDBPropertyModificationCount(), before + 2);

  EXPECT_EQ(Write(item, "Customer", "someone"), E_FAIL) << "the document's user property is not the component's";
  EXPECT_EQ(assembly->GetRootProduct()->UserProperties().Find("Customer")->value, "ACME");
  // The same unknown name fails with a value and gives 1 without one. Callers that treat only
  // failures as errors thus pass over empty fields.
  EXPECT_EQ(Write(item, "Customer", ""), 1) << "an empty value of no attribute is ignored";
}

TEST_F(KOREZELVtiDBItemComponentTest, NotExposedWritesGoToTheDocument) {
  KOREDBItemIntAdapter::SetExposeModeComponent(0);
  EXPECT_EQ(Write(ComponentItem(), "CN_PART_NUMBER", "ASM-2"), S_OK);
  EXPECT_EQ(assembly->GetRootProduct()->Texts().partNumber, "ASM-2");
  EXPECT_EQ(component->Texts().partNumber, "C-1");
}

TEST_F(KOREZELVtiDBItemComponentTest, ARemovedComponentFailsEveryOperation) {
  // Obtained while the component is still in the assembly. The item is held across the removal, so
  // each later call has to find out for itself that its object is gone.
  KORIDBItem_var item = ComponentItem();
  ASSERT_EQ(assembly->GetRootProduct()->RemoveComponent(component), S_OK);
  // Held or not, a removed component is in no document any more.
  for (int exposed : {1, 0}) {
    // With components not exposed the calls would normally go to the document. A removed component
    // must fail there too, or the write below would rename the assembly to "X".
    KOREDBItemIntAdapter::SetExposeModeComponent(exposed);
    EXPECT_EQ(Read(item, {"CN_PART_NUMBER"}, E_FAIL), KORVtiNamedValues{});
    EXPECT_EQ(Write(item, "CN_PART_NUMBER", "X"), E_FAIL);
    EXPECT_EQ(item->GeneratePreview("cgm"), E_FAIL);
  }
  EXPECT_EQ(assembly->GetRootProduct()->Texts().partNumber, "ASM") << "never the root product in its place";
  EXPECT_EQ(component->Texts().partNumber, "C-1") << "nor the removed component itself";
}

// The answer is 1 only if both hold: the object is a component and the interface is one of the two
// item interfaces. The rows break one condition at a time, and the last one passes a null object,
// which must give 0.
TEST_F(KOREZELVtiDBItemComponentTest, ThePreconditionAdmitsOnlyComponentsForTheItemInterfaces) {
  KORDocumentRef part = New("KORPart");
  KORProductInstanceRef instance;
  // The part is a document of its own and enters the assembly as an instance. That is what sets it
  // apart from the component, and why the precondition turns it down.
  ASSERT_EQ(assembly->GetRootProduct()->AddProduct(part, instance), S_OK);
  struct Case {
    const char* what;
    KORBaseUnknown* object;
    IID iid;
    int expected;
  };
  const Case cases[] = {
      {"component, KORIDBItem", component->GetObject(), KORIDBItem::ClassId(), 1},
      {"component, KORIDBItemInPDM", component->GetObject(), KORIDBItemInPDM::ClassId(), 1},
      {"component, other interface", component->GetObject(), KORIDBItemInt::ClassId(), 0},
      {"root product", assembly->GetRootProduct()->GetObject(), KORIDBItem::ClassId(), 0},
      {"instance", instance->GetObject(), KORIDBItem::ClassId(), 0},
      {"document", assembly->GetObject(), KORIDBItem::ClassId(), 0},
      {"nothing", nullptr, KORIDBItem::ClassId(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(KOREASMPRODUCTDBItemPreCond(c.object, c.iid), c.expected) << c.what;
}

// Both sheets carry a text called "TITLE" with different content, and only the first has a format.
// An answer therefore shows whether it came from the sheet asked, from the other sheet or from the
// drawing.
class KOREZELVtiDBItemSheetTest : public KOREZELVtiDBItemFixture {
 protected:
  void SetUp() override {
    KOREZELVtiDBItemFixture::SetUp();
    drawing = New("KORDrawing");
    first = AddSheet(drawing, "Front");
    first->SetFormatName("A3 landscape");
    second = AddSheet(drawing, "Back");
    AddMappedText(first, "TITLE", "front title");
    AddMappedText(second, "TITLE", "back title");
    AddParameter(drawing->Parameters(), "Checker", "M. Roe");
  }
  KORDocumentRef drawing;
  KORDrawingSheetRef first, second;
};

// The second sheet must answer with its own title although the first comes before it in the
// drawing. "Checker" is on neither sheet and comes from the parameters of the document.
TEST_F(KOREZELVtiDBItemSheetTest, ExposedASheetAnswersItsNameFormatTextsAndItsDocumentsParameters) {
  EXPECT_EQ(Read(ItemOf(second->GetObject()), {"CN_SHEET_NAME", "TITLE", "Checker", "CN_SHEET_FORMAT", "Unknown"}),
            (KORVtiNamedValues{{"CN_SHEET_NAME", "Back"}, {"TITLE", "back title"}, {"Checker", "M. Roe"}}))
      << "a sheet without a format has no format name";
  EXPECT_EQ(Read(ItemOf(first->GetObject()), {"CN_SHEET_FORMAT", "TITLE"}),
            (KORVtiNamedValues{{"CN_SHEET_FORMAT", "A3 landscape"}, {"TITLE", "front title"}}));
}

// Asked while not exposed, the second sheet gives the title of the first, just as the drawing's
// own item would. The sheet name is dropped, as it is known only to an exposed sheet.
TEST_F(KOREZELVtiDBItemSheetTest, NotExposedASheetAnswersItsDrawing) {
  KOREDBItemIntAdapter::SetExposeModeSheet(0);
  EXPECT_EQ(Read(ItemOf(second->GetObject()), {"CN_SHEET_NAME", "CN_SHEET_FORMAT", "TITLE", "Checker"}),
            (KORVtiNamedValues{{"TITLE", "front title"}, {"Checker", "M. Roe"}}))
      << "the drawing's readers know no sheet names; its texts come from the first sheet";
}

TEST_F(KOREZELVtiDBItemSheetTest, AnExposedSheetWritesItsOwnTextOrItsDocumentsParameter) {
  KORIDBItem_var item = ItemOf(second->GetObject());
  const int before = drawing->GetDBPropertyModificationCount();
  EXPECT_EQ(Write(item, "TITLE", "new back title"), S_OK) << "the text took the value: no failure";
  EXPECT_EQ(second->GetViews().front()->GetTexts().front()->GetString(), "new back title");
  // The write must stay on its own sheet. This differs from the item of a drawing whose sheets are
  // not exposed, which changes the mapped text on each sheet.
  EXPECT_EQ(first->GetViews().front()->GetTexts().front()->GetString(), "front title");
  EXPECT_EQ(drawing->GetDBPropertyModificationCount(), before + 1);

  EXPECT_EQ(Write(item, "Checker", "A. Poe"), S_OK) << "as it reads them, the sheet writes its document's parameters";
  EXPECT_EQ(drawing->Parameters().Find("Checker")->value, "A. Poe");
  EXPECT_EQ(Write(item, "Nothing holds me", "x"), E_FAIL);
  EXPECT_EQ(Write(item, "", ""), 1);

  // Not exposed, the sheet writes through its drawing's property writers, which know no drawing texts.
  KOREDBItemIntAdapter::SetExposeModeSheet(0);
  // The item was obtained while sheets were exposed and now follows the new mode. Reading a sheet
  // in this mode does find the title of the drawing, but writing it fails; only parameters can be
  // written this way.
  EXPECT_EQ(Write(item, "TITLE", "elsewhere"), E_FAIL);
  EXPECT_EQ(first->GetViews().front()->GetTexts().front()->GetString(), "front title");
  EXPECT_EQ(Write(item, "Checker", "B. Moe"), S_OK);
  EXPECT_EQ(drawing->Parameters().Find("Checker")->value, "B. Moe");
}

// The two sheets from the set-up both have a "TITLE", yet it is neither read nor written here: an
// exposed sheet searches its own texts only and then goes to the document.
TEST_F(KOREZELVtiDBItemSheetTest, AnExposedSheetWithoutViewStillReadsAndWritesItsDocumentsParameters) {
  KORIDBItem_var item = ItemOf(AddSheet(drawing, "Empty")->GetObject());
  EXPECT_EQ(Read(item, {"TITLE", "Checker", "CN_SHEET_NAME"}),
            (KORVtiNamedValues{{"Checker", "M. Roe"}, {"CN_SHEET_NAME", "Empty"}}));
  EXPECT_EQ(Write(item, "Checker", "A. Poe"), S_OK);
  EXPECT_EQ(drawing->Parameters().Find("Checker")->value, "A. Poe");
  EXPECT_EQ(Write(item, "TITLE", "x"), E_FAIL) << "nothing on that sheet holds it";
}

TEST_F(KOREZELVtiDBItemSheetTest, ASheetPreviewIsItsDrawingsAndARemovedSheetFailsEverything) {
  // Saved first because the preview is a file beside the document, and a drawing without a path
  // would have none to check.
  ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Path("D.KORDrawing")), S_OK);
  EXPECT_EQ(ItemOf(first->GetObject())->GeneratePreview("cgm"), S_OK);
  EXPECT_EQ(KORVtiPreviewServices::IsPreviewUpToDate(drawing.get(), "cgm"), 1);
  // As with the removed component, the item is taken before the removal and has to notice it later
  // by itself.
  KORIDBItem_var removed = ItemOf(second->GetObject());
  ASSERT_EQ(drawing->GetDrawing()->RemoveSheet("Back"), S_OK);
  // Held or not, a sheet gone from its drawing is in no document.
  for (int exposed : {1, 0}) {
    KOREDBItemIntAdapter::SetExposeModeSheet(exposed);
    EXPECT_EQ(removed->GeneratePreview("cgm"), E_FAIL);
    EXPECT_EQ(Read(removed, {"CN_SHEET_NAME", "TITLE"}, E_FAIL), KORVtiNamedValues{});
    EXPECT_EQ(Write(removed, "TITLE", "x"), E_FAIL);
  }
  // The fixture still holds the sheet after its removal, so the text can be checked to be
  // untouched by the refused writes.
  EXPECT_EQ(second->GetViews().front()->GetTexts().front()->GetString(), "back title");
}

class KOREZELVtiDBItemFileTest : public KOREZELVtiDBItemFixture {
 protected:
  static KORIDBItem_var DescriptorItem(const std::string& path) {
    KORIDBItemInt_var descriptor = KORVtiItemManager::MakeFileDescriptor(path);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // stand in a function that returns one.
    EXPECT_TRUE(descriptor);
    return ItemOf(descriptor.get());
  }
};

TEST_F(KOREZELVtiDBItemFileTest, AFileNotLoadedIsOpenedForTheReadAndClosedAgain) {
  // The assembly points to a part, so opening it could bring a second document into the session.
  // The check for an empty session below covers both.
  SavedAssembly("Asm.KORProduct", {SavedPart("A.KORPart", "A")});
  FreshSession();
  KORIDBItem_var item = DescriptorItem(Path("Asm.KORProduct"));
  ASSERT_TRUE(item);
  KORNotificationRecorder_var recorder = NewRecorder();
  recorder->ListenToSession(KORSession::GetPtrSession());
  EXPECT_EQ(Read(item, {"CN_PART_NUMBER", "Unknown"}), (KORVtiNamedValues{{"CN_PART_NUMBER", "Product1"}}));
  EXPECT_TRUE(Session().GetDocuments().empty()) << "neither the file nor what it points to stays in session";
  // The last notification must be the end of the open. A close announced after it would tell
  // listeners about a document they were never meant to see.
  EXPECT_EQ(recorder->lines.back(), "KOREndOpenTransactionNotification") << "the document read and closed is not announced";
  // The read prohibits loading and marks an open as started while it works. Both have to be
  // undone, or later opens in the same session would be affected; -1 means that no open is
  // running.
  EXPECT_FALSE(KORBindParameters::IsLoadProhibited());
  EXPECT_EQ(KORIsOpenStarted(), -1);
  EXPECT_EQ(Write(item, "CN_PART_NUMBER", "X"), S_OK);
  // The write above answered S_OK, so the file itself is searched for the quoted value to show
  // that nothing was stored.
  EXPECT_EQ(ReadFile(Path("Asm.KORProduct")).find("\"X\""), std::string::npos) << "a file descriptor writes nothing";

  EXPECT_EQ(item->GeneratePreview("cgm"), S_OK);
  EXPECT_NE(ReadFile(Path("Asm.KORProduct") + ".cgm").find("part number Product1"), std::string::npos)
      << "the preview of the file's content, read outside the session";
  EXPECT_TRUE(Session().GetDocuments().empty());
}

TEST_F(KOREZELVtiDBItemFileTest, AFileInSessionIsReadInPlaceAndLeftOpen) {
  SavedPart("A.KORPart", "A");
  FreshSession();
  KORDocumentRef part = Open(Path("A.KORPart"));
  // Changed in memory and not saved, so the file still holds "A". The answer tells whether the
  // document in session or the file was read.
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("A-in-session"), S_OK);
  EXPECT_EQ(Read(DescriptorItem(Path("A.KORPart")), {"CN_PART_NUMBER"}),
            (KORVtiNamedValues{{"CN_PART_NUMBER", "A-in-session"}}));
  EXPECT_TRUE(Session().Contains(part));
  // The read works on a document that someone else has open, so it must neither close it nor leave
  // a lock on it.
  EXPECT_FALSE(part->IsLocked());
}

// The read reports the failure, while the preview answers S_OK and simply makes no file. On both
// ways the marks set for the open must be taken back, although the open never succeeded.
TEST_F(KOREZELVtiDBItemFileTest, AFileThatCannotBeOpenedFailsAndLeavesNoBracketOpen) {
  const std::string path = WriteFile("Broken.KORPart", "this is no document");
  EXPECT_EQ(Read(DescriptorItem(path), {"CN_PART_NUMBER"}, E_FAIL), KORVtiNamedValues{});
  EXPECT_EQ(DescriptorItem(path)->GeneratePreview("cgm"), S_OK);
  EXPECT_FALSE(std::filesystem::exists(path + ".cgm"));
  EXPECT_EQ(KORIsOpenStarted(), -1);
  EXPECT_FALSE(KORBindParameters::IsLoadProhibited());
  EXPECT_TRUE(Session().GetDocuments().empty());
}

// The two kinds look alike to a caller but answer in opposite ways. A proxy accepts the read, the
// write and the preview and does nothing, so its read gives an empty set with S_OK. An unreachable
// file returns E_FAIL for all three.
TEST_F(KOREZELVtiDBItemFileTest, ProxiesAnswerNothingAndUnreachableFilesFailEverything) {
  KORIDBItemInt_var proxy;
  proxy.Attach(new KOREDBItemInt_Proxy(Path("Light.cgr")));
  KORIDBItem_var proxyItem = ItemOf(proxy.get());
  ASSERT_TRUE(proxyItem);
  EXPECT_EQ(Read(proxyItem, {"CN_PART_NUMBER"}), KORVtiNamedValues{});
  EXPECT_EQ(Write(proxyItem, "CN_PART_NUMBER", "X"), S_OK);
  EXPECT_EQ(proxyItem->GeneratePreview("cgm"), S_OK);

  KORIDBItem_var missing = ItemOf(KORVtiItemManager::MakeUnreachable(Path("Missing.KORPart")).get());
  ASSERT_TRUE(missing);
  EXPECT_EQ(Read(missing, {"CN_PART_NUMBER"}, E_FAIL), KORVtiNamedValues{});
  EXPECT_EQ(Write(missing, "CN_PART_NUMBER", "X"), E_FAIL);
  EXPECT_EQ(missing->GeneratePreview("cgm"), E_FAIL);
}

}  // namespace

namespace {

class KOREZELVtiDBItemOfDocumentTest : public KOREZELVtiDBItemFixture {
 protected:
  // What each item of a document answers, in the order the services list them.
  static std::vector<KORVtiNamedValues> ReadAllItems(const KORDocumentRef& document,
                                                     const std::vector<std::string>& names) {
    KORListValKORBaseUnknown_var items;
    EXPECT_EQ(KORVtiGetAllDBItemOfDocument(document, items), S_OK);
    std::vector<KORVtiNamedValues> read;
    for (const KORBaseUnknown_var& item : items) {
      KORIDBItem_var dbItem(item);
      EXPECT_TRUE(dbItem);
      // An object without the item interface is reported and then skipped, so the list comes out
      // shorter and the comparison in the test fails as well. Each read is also required to return
      // S_OK.
      if (dbItem) read.push_back(Read(dbItem, names));
    }
    return read;
  }
};

TEST_F(KOREZELVtiDBItemOfDocumentTest, EveryItemOfAProductReopenedFromDiskAnswersByExposeMode) {
  {
    KORDocumentRef assembly = New("KORProduct");
    ASSERT_EQ(assembly->GetRootProduct()->SetPartNumber("ASM"), S_OK);
    KORProductRef component, nested;
    ASSERT_EQ(assembly->GetRootProduct()->AddNewComponent("C-1", component), S_OK);
    ASSERT_EQ(component->AddNewComponent("C-1-1", nested), S_OK);
    KORProductInstanceRef instance;
    ASSERT_EQ(assembly->GetRootProduct()->AddProduct(SavedPart("A.KORPart", "A"), instance), S_OK);
    ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Asm.KORProduct")), S_OK);
  }
  FreshSession();
  KORDocumentRef assembly = Open(Path("Asm.KORProduct"));
  // The document comes first, then its component, then the component nested in that one. The part
  // added as an instance is not listed, because it is a document with items of its own.
  EXPECT_EQ(ReadAllItems(assembly, {"CN_PART_NUMBER"}),
            (std::vector<KORVtiNamedValues>{{{"CN_PART_NUMBER", "ASM"}},
                                            {{"CN_PART_NUMBER", "C-1"}},
                                            {{"CN_PART_NUMBER", "C-1-1"}}}));
  KOREDBItemIntAdapter::SetExposeModeComponent(0);
  EXPECT_EQ(ReadAllItems(assembly, {"CN_PART_NUMBER"}), (std::vector<KORVtiNamedValues>{{{"CN_PART_NUMBER", "ASM"}}}));
}

TEST_F(KOREZELVtiDBItemOfDocumentTest, EveryItemOfADrawingReopenedFromDiskAnswersByExposeMode) {
  {
    KORDocumentRef drawing = New("KORDrawing");
    AddMappedText(AddSheet(drawing, "Sheet.1"), "TITLE", "one");
    AddMappedText(AddSheet(drawing, "Sheet.2"), "TITLE", "two");
    ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Path("D.KORDrawing")), S_OK);
  }
  FreshSession();
  KORDocumentRef drawing = Open(Path("D.KORDrawing"));
  // The first entry is the drawing itself, and it is empty: with sheets exposed it knows neither
  // of the two names. It still counts as an item, so the sheets start at the second entry.
  EXPECT_EQ(ReadAllItems(drawing, {"CN_SHEET_NAME", "TITLE"}),
            (std::vector<KORVtiNamedValues>{{},
                                            {{"CN_SHEET_NAME", "Sheet.1"}, {"TITLE", "one"}},
                                            {{"CN_SHEET_NAME", "Sheet.2"}, {"TITLE", "two"}}}));
  KOREDBItemIntAdapter::SetExposeModeSheet(0);
  EXPECT_EQ(ReadAllItems(drawing, {"CN_SHEET_NAME", "TITLE"}), (std::vector<KORVtiNamedValues>{{{"TITLE", "one"}}}));
}

// Three cases are kept apart. A part without a context answers an empty text, a part with one
// answers the file name of the linked document without its path, and a product does not answer the
// name at all.
TEST_F(KOREZELVtiDBItemOfDocumentTest, ThePartsDesignContextIsNamedByItsLinkedFile) {
  KORDocumentRef context = SavedAssembly("Context.KORProduct", {});
  KORDocumentRef part = New("KORPart");
  EXPECT_EQ(Read(ItemOf(part), {"CN_CONTEXTUAL"}), (KORVtiNamedValues{{"CN_CONTEXTUAL", ""}})) << "no context";
  ASSERT_EQ(part->AddOtherLink(context, KORLinkTypeServices::GetContextual()->GetName()), S_OK);
  EXPECT_EQ(Read(ItemOf(part), {"CN_CONTEXTUAL"}), (KORVtiNamedValues{{"CN_CONTEXTUAL", "Context.KORProduct"}}));
  EXPECT_EQ(Read(ItemOf(context), {"CN_CONTEXTUAL", "CN_PART_NUMBER"}),
            (KORVtiNamedValues{{"CN_PART_NUMBER", "Product1"}}))
      << "a product has no design context: the name fails and is dropped";
}

}  // namespace
