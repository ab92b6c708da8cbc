// Components: products defined inside a product document, written in its file, reached through the product
// interfaces as objects of the late type "ASMPRODUCT".
#include "KORDocumentsFixture.h"

#include "KORParmInterfaces.h"
#include "KORProductObject.h"


namespace {

// The tests build components through the product interfaces, save, start a fresh session and look
// the components up again by instance name. Handles kept across a removal check that a lost
// component answers with failures and that its calls do not reach the root product.
class KORProductComponentTest : public KORDocumentsFixture {
 protected:
  // EXPECT is used because a fatal assertion cannot stand in a function that returns a value.
  // After a failure the caller gets back whatever the handle holds, so tests that go on to use the
  // result check it first.
  static KORIProduct_var AddNew(const KORIProduct_var& parent, const std::string& partNumber) {
    KORIProduct_var out;
    EXPECT_EQ(KORIAProducts_var(parent.get())->AddNewProduct(partNumber, out), S_OK);
    return out;
  }
  // Looks at direct children only and compares instance names, not part numbers. The list counts
  // from 1, hence the inclusive upper bound; no match gives an empty handle, which callers must
  // test before use.
  static KORIProduct_var Child(const KORIProduct_var& parent, const std::string& name) {
    KORListValKORBaseUnknown_var children = parent->GetChildren("KORIProduct");
    for (int i = 1; i <= children.Size(); ++i) {
      KORIProduct_var child(children[i].get());
      if (child && child->GetPrdInstanceName() == name) return child;
    }
    return {};
  }
};

// Ünter-Baugruppe holds an instance of a part and a further component: all of it survives save and reopen.
TEST_F(KORProductComponentTest, ComponentsAreWrittenInTheOwningFileAndReadBack) {
  KORDocumentRef bolt = SavedPart("Bolt.KORPart", "Bolt");
  KORDocumentRef assembly = New("KORProduct");
  // Umlauts go into the part numbers, a text and the file name, so the reopening below also checks
  // that the encoding survives.
  ASSERT_EQ(assembly->GetRootProduct()->SetPartNumber("Gehäuse"), S_OK);
  KORIProduct_var root = PrdGiveDocRootProduct(assembly->GetObject());
  KORIProduct_var sub = AddNew(root, "Ünter-Baugruppe");
  ASSERT_TRUE(sub);
  EXPECT_TRUE(sub->GetReferenceProduct() == sub) << "a component is its own reference product";
  EXPECT_FALSE(sub->IsInstance());
  // The instance name is the part number with the first free number after it, although a component
  // is not an instance.
  EXPECT_EQ(sub->GetPrdInstanceName(), "Ünter-Baugruppe.1");
  ASSERT_TRUE(KORProductObject::From(sub.get()));
  EXPECT_TRUE(KORProductObject::From(sub.get())->IsAKindOf("ASMPRODUCT"));
  EXPECT_FALSE(KORProductObject::From(root.get())->IsAKindOf("ASMPRODUCT"));
  EXPECT_EQ(KORProductObject::From(sub.get())->GetLateType(), "ASMPRODUCT");
  // The text is set on the component and then read on the root product, where it must still be
  // empty: both live in one document but keep separate texts.
  ASSERT_EQ(KORVAProduct_var(sub.get())->SetText("Nomenclature", "Träger"), S_OK);
  EXPECT_EQ(assembly->GetRootProduct()->Texts().nomenclature, "") << "its texts are its own";
  KORIProduct_var instance;
  // The bolt goes under the component and not under the root. Counts cover direct children only,
  // so the root has 1 and the component has 2, the bolt instance and Stift.
  ASSERT_EQ(KORIAProducts_var(sub.get())->AddComponent(bolt->GetObject(), instance), S_OK);
  KORIProduct_var deeper = AddNew(sub, "Stift");
  ASSERT_TRUE(deeper);
  EXPECT_EQ(root->GetChildrenCount(), 1);
  EXPECT_EQ(sub->GetChildrenCount(), 2);
  ASSERT_EQ(assembly->IsPointingAt().size(), 1u) << "what a component holds, its document points at";
  EXPECT_EQ(assembly->IsPointingAt()[0], bolt);
  ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Gehäuse.KORProduct")), S_OK)
      << KORDocumentServices::GetLastError();

  // From here on the structure has to come from the file. The handles made above belong to the old
  // session, so everything is looked up again from the reopened document.
  FreshSession();
  KORDocumentRef reopened = Open(Path("Gehäuse.KORProduct"));
  ASSERT_TRUE(reopened);
  KORIProduct_var readRoot = PrdGiveDocRootProduct(reopened->GetObject());
  KORIProduct_var readSub = Child(readRoot, "Ünter-Baugruppe.1");
  ASSERT_TRUE(readSub);
  EXPECT_EQ(readSub->GetPartNumber(), "Ünter-Baugruppe");
  std::string nomenclature;
  ASSERT_EQ(KORVAProduct_var(readSub.get())->GetText("Nomenclature", nomenclature), S_OK);
  EXPECT_EQ(nomenclature, "Träger");
  ASSERT_EQ(readSub->GetChildrenCount(), 2);
  KORIProduct_var readInstance = Child(readSub, "Bolt.1");
  ASSERT_TRUE(readInstance);
  EXPECT_TRUE(readInstance->IsInstance());
  ASSERT_TRUE(readInstance->GetReferenceProduct()) << "the pointed part came into session with its assembly";
  EXPECT_EQ(readInstance->GetReferenceProduct()->GetPartNumber(), "Bolt");
  EXPECT_TRUE(Child(readSub, "Stift.1"));
  EXPECT_FALSE(reopened->IsDirty()) << "reading components is no change";
}

TEST_F(KORProductComponentTest, AddingAndRemovingComponentsKeepsNamesUniqueAndMarksTheDocument) {
  KORDocumentRef assembly = New("KORProduct");
  KORDocumentRef bolt = SavedPart("Bolt.KORPart", "Bolt");
  KORIProduct_var root = PrdGiveDocRootProduct(assembly->GetObject());
  KORIAProducts_var products(root.get());
  KORIProduct_var refused;
  // An empty part number and one with a leading space are both refused, and the output handle
  // stays empty.
  EXPECT_EQ(products->AddNewProduct("", refused), E_INVALIDARG);
  EXPECT_EQ(products->AddNewProduct(" lead", refused), E_INVALIDARG);
  EXPECT_FALSE(refused);
  // The component takes the part number Bolt on purpose: it uses up Bolt.1, so the instance of the
  // bolt part added next must become Bolt.2.
  KORIProduct_var first = AddNew(root, "Bolt");
  KORIProduct_var instance;
  ASSERT_EQ(products->AddComponent(bolt->GetObject(), instance), S_OK);
  EXPECT_EQ(first->GetPrdInstanceName(), "Bolt.1");
  EXPECT_EQ(instance->GetPrdInstanceName(), "Bolt.2") << "instances and components share the names";
  EXPECT_EQ(products->AddComponent(first.get(), refused), E_INVALIDARG)
      << "a component has no file of its own to make an instance of";

  // Clears the dirty state left by the additions, so that IsDirty below can only come from the
  // removal.
  assembly->MarkSaved();
  // Removal goes by instance name. Bolt.2 stays, which gives the count of 1, and asking again for
  // Bolt.1 fails.
  ASSERT_EQ(products->Remove("Bolt.1"), S_OK);
  EXPECT_TRUE(assembly->IsDirty());
  EXPECT_FALSE(Child(root, "Bolt.1"));
  EXPECT_EQ(root->GetChildrenCount(), 1);
  EXPECT_EQ(products->Remove("Bolt.1"), E_FAIL);
  // Cleared again before the calls on the removed component, to show that a refused call leaves
  // the document unmarked.
  assembly->MarkSaved();
  EXPECT_EQ(KORVAProduct_var(first.get())->SetText("Revision", "B"), E_FAIL) << "a removed component is gone";
  // A getter that returns a string has no result code, so a lost component shows as an empty part
  // number.
  EXPECT_EQ(first->GetPartNumber(), "");
  EXPECT_EQ(assembly->GetRootProduct()->Texts().revision, "") << "never its document's root product instead";
  EXPECT_FALSE(assembly->IsDirty());
}

// A component's own properties: published by the component, written in its document's file, gone with it.
TEST_F(KORProductComponentTest, ComponentPropertiesAreItsOwnAndSurviveAReopen) {
  KORDocumentRef assembly = New("KORProduct");
  KORIProduct_var root = PrdGiveDocRootProduct(assembly->GetObject());
  KORIProduct_var component = AddNew(root, "Träger");
  // Returns a value, so it too must use EXPECT. The publisher is fetched anew on each call, which
  // lets the same steps serve the root, the component and the component read back.
  auto publisherOf = [](const KORIProduct_var& product) {
    KORBaseUnknown_var publisher;
    EXPECT_EQ(KORIPrdProperties_var(product.get())->GetUserPropertyPublisher(publisher), S_OK);
    return KORIParmPublisher_var(publisher.get());
  };
  KORBaseUnknown_var added;
  ASSERT_EQ(publisherOf(component)->AddParameter("String", "Werkstoff", "Stahl ÄÖÜ", added), S_OK);
  KORBaseUnknown_var found;
  EXPECT_EQ(publisherOf(root)->FindParameter("Werkstoff", found), E_FAIL) << "not the root product's property";
  EXPECT_TRUE(assembly->IsDirty());
  ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Träger.KORProduct")), S_OK)
      << KORDocumentServices::GetLastError();

  FreshSession();
  KORDocumentRef reopened = Open(Path("Träger.KORProduct"));
  KORIProduct_var readRoot = PrdGiveDocRootProduct(reopened->GetObject());
  KORIProduct_var readComponent = Child(readRoot, "Träger.1");
  ASSERT_TRUE(readComponent);
  // The publisher and the parameter are both taken while the component still exists, because the
  // checks after its removal need handles that have outlived it.
  KORIParmPublisher_var publisher = publisherOf(readComponent);
  ASSERT_EQ(publisher->FindParameter("Werkstoff", found), S_OK);
  KORICkeParm_var parameter(found.get());
  std::string value;
  ASSERT_EQ(parameter->GetValueAsText(value), S_OK);
  EXPECT_EQ(value, "Stahl ÄÖÜ");

  ASSERT_EQ(KORIAProducts_var(readRoot.get())->Remove("Träger.1"), S_OK);
  EXPECT_EQ(parameter->GetValueAsText(value), E_FAIL) << "gone with its component";
  EXPECT_EQ(parameter->SetValueFromText("x"), E_FAIL);
  // A list has no way to report a failure, so the lost publisher gives an empty one, while adding
  // to it answers E_FAIL.
  EXPECT_EQ(publisher->GetParameters(false).Size(), 0);
  EXPECT_EQ(publisher->AddParameter("String", "Neu", "1", added), E_FAIL) << "never the root product's list instead";
  EXPECT_EQ(reopened->GetRootProduct()->UserProperties().All().size(), 0u);
}

TEST_F(KORProductComponentTest, OlderFileWithoutComponentsOpensAndBadComponentsFail) {
  KORDocumentRef part = SavedPart("P.KORPart", "P");
  KORDocumentRef assembly = SavedAssembly("Old.KORProduct", {part});
  // The file text is kept both to show that no component element is written when there is none and
  // as the base for the damaged copy below.
  const std::string before = ReadFile(Path("Old.KORProduct"));
  EXPECT_EQ(before.find("<Component"), std::string::npos) << "nothing new is written without components";
  FreshSession();
  KORDocumentRef reopened = Open(Path("Old.KORProduct"));
  ASSERT_TRUE(reopened);
  EXPECT_EQ(PrdGiveDocRootProduct(reopened->GetObject())->GetChildrenCount(), 1);

  std::string bad = before;
  const std::string closing = "</Product>";
  // The last closing tag is the one wanted, since the component must land inside the outermost
  // product and after the instance already there.
  const auto at = bad.rfind(closing);
  ASSERT_NE(at, std::string::npos);
  // The instance of part P is already called P.1, so this component repeats a name within one
  // product.
  bad.insert(at, "<Component name=\"P.1\" partNumber=\"X\"/>");
  WriteFile("Repeated.KORProduct", bad);
  FreshSession();
  KORDocumentRef failed;
  EXPECT_NE(KORDocumentServices::Open(Path("Repeated.KORProduct"), failed), S_OK) << "a name taken by an instance";
  // A failed opening must leave nothing behind, neither the assembly nor the part it points at.
  EXPECT_TRUE(Session().GetDocuments().empty());
}

}  // namespace
