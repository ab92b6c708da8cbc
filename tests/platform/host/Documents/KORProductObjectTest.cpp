// The product structure as the component model gives it: the interfaces of reference products and
// instances, and handles that outlive their documents.
#include "KORDocumentsFixture.h"

#include "KORProductObject.h"

namespace {

// An assembly is built, edited and taken apart through interface handles alone, with the
// underlying documents read now and then to confirm where a change landed. The second test drops
// the documents first and then uses the handles.
class KORProductObjectTest : public KORDocumentsFixture {};

TEST_F(KORProductObjectTest, BuildAndEditAnAssemblyThroughTheInterfaces) {
  KORDocumentRef bolt = SavedPart("Bolt.KORPart", "Bolt");
  KORDocumentRef nut = SavedPart("Nut.KORPart", "Nut");
  KORDocumentRef assembly = New("KORProduct");

  KORIProduct_var root = PrdGiveDocRootProduct(assembly->GetObject());
  ASSERT_TRUE(root);
  EXPECT_FALSE(root->IsInstance());
  EXPECT_TRUE(root->GetReferenceProduct() == root) << "a reference product is its own reference";
  EXPECT_FALSE(PrdGiveDocRootProduct(New("KORDrawing")->GetObject())) << "a drawing has no product";

  KORIAProducts_var products(root.get());
  ASSERT_TRUE(products);
  KORIProduct_var first, second;
  ASSERT_EQ(products->AddComponent(bolt->GetObject(), first), S_OK);
  // The bolt's root product is passed here instead of its document, and the result is an instance
  // of the same part, numbered Bolt.2.
  ASSERT_EQ(products->AddComponent(PrdGiveDocRootProduct(bolt->GetObject()).get(), second), S_OK)
      << "a component may be given as a product too";
  EXPECT_TRUE(first->IsInstance());
  EXPECT_EQ(first->GetPrdInstanceName(), "Bolt.1");
  EXPECT_EQ(second->GetPrdInstanceName(), "Bolt.2");
  EXPECT_TRUE(first->GetReferenceProduct() == PrdGiveDocRootProduct(bolt->GetObject()));
  EXPECT_EQ(root->GetChildrenCount(), 2);
  // The argument filters children by the interface they answer to. Both instances can be moved, so
  // both are listed; an unknown interface name gives an empty list and not an error.
  EXPECT_EQ(root->GetChildren("KORIMovable").Size(), 2);
  EXPECT_EQ(root->GetChildren("KORINoSuchInterface").Size(), 0);
  KORIProduct_var refused;
  EXPECT_EQ(products->AddComponent(assembly->GetObject(), refused), E_FAIL) << "no product inside itself";
  EXPECT_FALSE(refused);

  // Position, shapes and texts through an instance.
  KORIMovable_var movable(second.get());
  // The first nine numbers turn by a quarter about the third axis and the last three shift by 5, 6
  // and 7. The nine are not symmetric, so a read that swapped rows and columns would not compare
  // equal.
  double coefficients[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 5, 6, 7};
  ASSERT_EQ(movable->SetPosition(KORMathTransformation(coefficients)), S_OK);
  KORMathTransformation read;
  ASSERT_EQ(movable->GetPosition(read), S_OK);
  EXPECT_EQ(read, KORMathTransformation(coefficients));
  EXPECT_EQ(KORIMovable_var(root.get())->SetPosition(read), E_FAIL) << "a reference product is not placed";
  KORIProductInSession_var shapes(second.get());
  ASSERT_EQ(shapes->AddShapeRepresentation(KORShapeRepVantorel), S_OK);
  // A representation has to be added before it can be activated.
  ASSERT_EQ(shapes->ActivateShapeRepresentation(KORShapeRepVantorel), S_OK);
  std::string active;
  ASSERT_EQ(shapes->GetActiveShapeName(active), S_OK);
  EXPECT_EQ(active, KORShapeRepVantorel);
  KORVAProduct_var texts(second.get());
  // The text is set through the second instance but read from the bolt document, which means that
  // a change made on one instance shows on all instances of that part.
  ASSERT_EQ(texts->SetText("Nomenclature", "Vis H M8"), S_OK);
  EXPECT_EQ(bolt->GetRootProduct()->Texts().nomenclature, "Vis H M8") << "an instance's texts are its reference's";
  EXPECT_EQ(texts->SetText("NoSuchText", "x"), E_INVALIDARG);

  // Replace and remove.
  KORIProduct_var replaced;
  // The output handle gives the component after the replacement, so its part number is now that of
  // the nut.
  ASSERT_EQ(products->ReplaceComponent(first.get(), nut->GetObject(), replaced), S_OK);
  EXPECT_EQ(replaced->GetPartNumber(), "Nut");
  ASSERT_EQ(KORDocumentServices::SaveAs(nut, Path("Nut2.KORPart")), S_OK);
  // Here the new reference is given by path instead of by document.
  ASSERT_EQ(products->ReplaceComponentByFile(second.get(), Path("Bolt.KORPart"), replaced), S_OK);
  EXPECT_EQ(replaced->GetPartNumber(), "Bolt");
  // Two children less one leave the single child counted below.
  ASSERT_EQ(products->Remove("Bolt.1"), S_OK);
  EXPECT_EQ(products->Remove("Bolt.1"), E_FAIL);
  EXPECT_EQ(assembly->GetRootProduct()->GetChildren().size(), 1u);
  EXPECT_TRUE(assembly->IsModified());
}

TEST_F(KORProductObjectTest, HandlesOutliveTheirDocumentsSafely) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  KORDocumentRef assembly = New("KORProduct");
  KORIProduct_var instance;
  ASSERT_EQ(KORIAProducts_var(PrdGiveDocRootProduct(assembly->GetObject()).get())->AddComponent(part->GetObject(), instance),
            S_OK);
  // Taken while the instance still has its product, so that the call after the removal goes
  // through an old handle and not through a failed conversion.
  KORIMovable_var movable(instance.get());
  ASSERT_EQ(KORDocumentServices::Remove(assembly), S_OK);
  // The local reference must go too, or it would keep the assembly and its instance alive.
  assembly.reset();
  KORMathTransformation position;
  EXPECT_EQ(movable->GetPosition(position), E_FAIL) << "the instance went with its product";
  EXPECT_EQ(instance->GetPrdInstanceName(), "");
  // The part goes second, which takes away the last source of the part number and the reference
  // product. What can report a result answers E_FAIL, strings come back empty and the reference
  // handle is null.
  ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
  part.reset();
  EXPECT_EQ(instance->GetPartNumber(), "");
  EXPECT_FALSE(instance->GetReferenceProduct());
  EXPECT_EQ(KORVAProduct_var(instance.get())->SetText("Revision", "B"), E_FAIL);
}

}  // namespace
