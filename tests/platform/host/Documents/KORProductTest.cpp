// Product structure: shared parts, pointed and pointing lists, instance edits, cycles and links kept on disk.
#include "KORDocumentsFixture.h"

#include "KORLinkType.h"
#include "KORPrdServices.h"

namespace {

// These tests work on products and instances directly, without interface handles. They follow the
// links between documents in both directions, edit instances, and save and reopen to see which of
// it the file keeps.
class KORProductTest : public KORDocumentsFixture {};

TEST_F(KORProductTest, AssemblySharingOnePartTwice) {
  KORDocumentRef bolt = SavedPart("Bolt.KORPart", "Bolt");
  KORDocumentRef plate = SavedPart("Plate.KORPart", "Plate");
  KORDocumentRef assembly = New("KORProduct");
  KORProduct& product = *assembly->GetRootProduct();
  KORProductInstanceRef first, second, third;
  ASSERT_EQ(product.AddProduct(bolt, first), S_OK);
  ASSERT_EQ(product.AddProduct(plate, second), S_OK);
  KORPrdPosition moved = KORPrdIdentity;
  // One number away from the identity is enough to tell, after reopening, that the position was
  // written and that it belongs to the third instance.
  moved[9] = 25.5;
  // The empty name lets the product choose one. Bolt.1 is taken and Plate.1 does not count against
  // it, so this becomes Bolt.2.
  ASSERT_EQ(product.AddProduct(bolt, third, {}, moved), S_OK);
  EXPECT_EQ(first->GetInstanceName(), "Bolt.1");
  EXPECT_EQ(third->GetInstanceName(), "Bolt.2");

  // Pointed: each document once, in instance order. Pointing: the documents of the session that use it.
  EXPECT_EQ(assembly->IsPointingAt(), (std::vector<KORDocumentRef>{bolt, plate}));
  EXPECT_EQ(bolt->IsPointedBy(1), std::vector<KORDocumentRef>{assembly});
  EXPECT_TRUE(assembly->IsPointedBy(1).empty());

  KORDocumentRef top = New("KORProduct");
  KORProductInstanceRef sub;
  ASSERT_EQ(top->GetRootProduct()->AddProduct(assembly, sub), S_OK);
  // The argument is how many levels to climb. Top holds the assembly and the assembly holds the
  // bolt, so one level gives the assembly alone and two levels add top, nearest first.
  EXPECT_EQ(bolt->IsPointedBy(1), std::vector<KORDocumentRef>{assembly});
  EXPECT_EQ(bolt->IsPointedBy(2), (std::vector<KORDocumentRef>{assembly, top}));

  // The assembly is saved before top, because top points at it and a document never saved has no
  // path to write.
  ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Assembly.KORProduct")), S_OK);
  ASSERT_EQ(KORDocumentServices::SaveAs(top, Path("Top.KORProduct")), S_OK);
  FreshSession();

  KORDocumentRef reread = Open(Path("Top.KORProduct"));
  ASSERT_TRUE(reread);
  // Opening top alone brings in the assembly, the bolt and the plate. The bolt counts once
  // although two instances use it.
  ASSERT_EQ(Session().GetDocuments().size(), 4u);
  KORDocumentRef assembly2 = reread->GetRootProduct()->GetChildren()[0]->GetReferenceDocument();
  ASSERT_TRUE(assembly2);
  const auto& children = assembly2->GetRootProduct()->GetChildren();
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0]->GetReferenceDocument(), children[2]->GetReferenceDocument()) << "one part, two instances";
  EXPECT_EQ(children[2]->GetPosition(), moved);
  KORDocumentRef bolt2 = children[0]->GetReferenceDocument();
  EXPECT_EQ(bolt2->GetRootProduct()->Texts().partNumber, "Bolt");
  EXPECT_EQ(bolt2->IsPointedBy(1), std::vector<KORDocumentRef>{assembly2});
  // The paths follow the same rule as the pointed documents: once each, in instance order, so the
  // second bolt instance adds nothing.
  EXPECT_EQ(assembly2->GetPointedPaths(), (std::vector<std::string>{Path("Bolt.KORPart"), Path("Plate.KORPart")}));
}

TEST_F(KORProductTest, InstancesAreAddedReplacedAndRemoved) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  KORDocumentRef b = SavedPart("B.KORPart", "B");
  KORDocumentRef assembly = New("KORProduct");
  KORProduct& product = *assembly->GetRootProduct();
  KORProductInstanceRef instance, other;
  ASSERT_EQ(product.AddProduct(a, instance, "Left"), S_OK);
  // A refused addition leaves the product as it was; the same part is accepted further down once
  // no name is forced on it.
  EXPECT_EQ(product.AddProduct(a, other, "Left"), E_INVALIDARG) << "names are unique in a product";
  EXPECT_EQ(product.AddProduct(a, other, " Lead"), E_INVALIDARG);
  EXPECT_EQ(product.AddProduct(nullptr, other), E_INVALIDARG);
  ASSERT_EQ(product.AddProduct(a, other), S_OK);
  // Renaming checks against the other instances of the product just as adding does, so Left stays
  // taken while Right is free.
  EXPECT_EQ(other->SetInstanceName("Left"), E_INVALIDARG);
  EXPECT_EQ(other->SetInstanceName("Right"), S_OK);

  // The instance object stays and only its reference changes, which is why the handle held here
  // sees the new part.
  ASSERT_EQ(product.ReplaceProduct(instance, b), S_OK);
  EXPECT_EQ(instance->GetReferenceDocument(), b);
  // The order follows the instances and not the time of linking: the replaced one comes first and
  // now points at B.
  EXPECT_EQ(assembly->IsPointingAt(), (std::vector<KORDocumentRef>{b, a}));
  // This was the last instance of A, so A must also drop out of both the pointed and the pointing
  // lists.
  ASSERT_EQ(product.RemoveProduct(other), S_OK);
  EXPECT_EQ(product.RemoveProduct(other), E_FAIL);
  EXPECT_EQ(assembly->IsPointingAt(), std::vector<KORDocumentRef>{b});
  EXPECT_TRUE(a->IsPointedBy(1).empty());
  // A removed instance still held no longer reaches the product.
  EXPECT_EQ(other->SetInstanceName("Anything"), S_OK);
  // The rename took effect on the loose instance only, so a search in the product must find
  // nothing under the new name.
  EXPECT_EQ(product.FindInstance("Anything"), nullptr);
}

TEST_F(KORProductTest, ProductCannotContainItself) {
  KORDocumentRef top = New("KORProduct");
  KORDocumentRef middle = New("KORProduct");
  KORProductInstanceRef instance;
  // The direct case: a document added to its own root product.
  EXPECT_EQ(top->GetRootProduct()->AddProduct(top, instance), E_FAIL);
  ASSERT_EQ(top->GetRootProduct()->AddProduct(middle, instance), S_OK);
  KORProductInstanceRef back;
  // The indirect case: top already holds middle, so the check has to look below the document being
  // added. Such a loop would make a depth-first walk of the structure endless.
  EXPECT_EQ(middle->GetRootProduct()->AddProduct(top, back), E_FAIL);
  KORDocumentRef drawing = New("KORDrawing");
  EXPECT_EQ(top->GetRootProduct()->AddProduct(drawing, back), E_INVALIDARG) << "a drawing has no product";
}

TEST_F(KORProductTest, ShapeRepresentationsOfAnInstance) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  KORDocumentRef assembly = New("KORProduct");
  KORProductInstanceRef instance;
  ASSERT_EQ(assembly->GetRootProduct()->AddProduct(a, instance), S_OK);
  // An instance starts with the default representation active, without any call to add it.
  EXPECT_EQ(instance->ShapeRepresentations().Active(), KORShapeRepDefault);
  ASSERT_EQ(instance->AddShapeRepresentation(KORShapeRepVantorel), S_OK);
  EXPECT_EQ(instance->AddShapeRepresentation(KORShapeRepVantorel), E_INVALIDARG);
  // Only a representation already in the list can be activated, and the name is not added on the
  // way.
  EXPECT_EQ(instance->ActivateShapeRepresentation("Unknown"), E_FAIL);
  ASSERT_EQ(instance->ActivateShapeRepresentation(KORShapeRepVantorel), S_OK);
  // The default cannot be removed, since it is what takes over when the active one goes.
  EXPECT_EQ(instance->RemoveShapeRepresentation(KORShapeRepDefault), E_ACCESSDENIED);
  // This switches the instance itself and is separate from which representation is active. Both
  // states are checked after reopening.
  instance->SetActive(false);
  ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Asm.KORProduct")), S_OK);

  FreshSession();
  KORDocumentRef read = Open(Path("Asm.KORProduct"));
  // The instance from the old session serves only to give its name; the state is read from the new
  // one.
  const KORProductInstanceRef readInstance = read->GetRootProduct()->FindInstance(instance->GetInstanceName());
  ASSERT_TRUE(readInstance);
  EXPECT_FALSE(readInstance->IsActive());
  EXPECT_EQ(readInstance->ShapeRepresentations().Names(),
            (std::vector<std::string>{KORShapeRepDefault, KORShapeRepVantorel}));
  EXPECT_EQ(readInstance->ShapeRepresentations().Active(), KORShapeRepVantorel);
  // The representation removed is the active one, which is the case where another must step in.
  ASSERT_EQ(readInstance->RemoveShapeRepresentation(KORShapeRepVantorel), S_OK);
  EXPECT_EQ(readInstance->ShapeRepresentations().Active(), KORShapeRepDefault) << "the default takes over";
  EXPECT_TRUE(read->IsModified());
}

TEST_F(KORProductTest, DirtyStatusFollowsPointedDocuments) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  KORDocumentRef assembly = SavedAssembly("Asm.KORProduct", {part});
  // 0 means nothing changed, 2 that only a pointed document changed, and 3 that the document
  // itself changed, whether or not a pointed one did too.
  EXPECT_EQ(KORGetDocumentDirtyStatus(assembly), 0);
  part->GetRootProduct()->SetNomenclature("changed");
  EXPECT_EQ(KORGetDocumentDirtyStatus(part), 3);
  EXPECT_EQ(KORGetDocumentDirtyStatus(assembly), 2);
  // The part is still changed at this point, so the result shows that the assembly's own change
  // outranks the 2 it had before.
  assembly->SetDirty(1);
  EXPECT_EQ(KORGetDocumentDirtyStatus(assembly), 3);
}

TEST_F(KORProductTest, ForbiddenPartNumbers) {
  KORDocumentRef part = New("KORPart");
  // An empty number, a leading space and one forbidden character at a time, so that a failure
  // names the exact case through the streamed text.
  for (const char* bad : {"", " lead", "a/b", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a|b", "a!b"})
    EXPECT_EQ(part->GetRootProduct()->SetPartNumber(bad), E_INVALIDARG) << bad;
  // Accents, inner spaces, dots, dashes and round brackets are allowed; only a space at the start
  // is refused.
  EXPECT_EQ(part->GetRootProduct()->SetPartNumber("Écrou M12-1.5 (zingué)"), S_OK);
}

}  // namespace

namespace {

// Covers links other than instances and the searches that walk down a product structure.
class KORProductLinksTest : public KORDocumentsFixture {};

TEST_F(KORProductLinksTest, LinksCarryTheirTypesAcrossASave) {
  KORDocumentRef part = SavedPart("A.KORPart", "A");
  KORDocumentRef context = SavedPart("Context.KORPart", "Ctx");
  KORDocumentRef assembly = New("KORProduct");
  KORProductInstanceRef instance;
  ASSERT_EQ(assembly->GetRootProduct()->AddProduct(part, instance), S_OK);
  // The type is passed by name, yet after reopening it must come back as the same type object,
  // since the comparison below is by identity.
  ASSERT_EQ(assembly->AddOtherLink(context, KORLinkTypeServices::GetContextual()->GetName()), S_OK);
  // A document cannot link to itself, and this is refused as a bad argument, unlike a product
  // added to itself, which gives E_FAIL.
  EXPECT_EQ(assembly->AddOtherLink(assembly, KORLinkTypeServices::GetDesign()->GetName()), E_INVALIDARG);
  EXPECT_EQ(assembly->AddOtherLink(New("KORPart"), KORLinkTypeServices::GetDesign()->GetName()), E_INVALIDARG)
      << "a link to a document never saved has no path";
  ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Asm.KORProduct")), S_OK);
  FreshSession();

  KORDocumentRef read = Open(Path("Asm.KORProduct"));
  // Instance links come first, with their instance name, and the other links follow.
  const auto links = KORLinkTypeServices::GetLinks(read);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].type, KORLinkTypeServices::GetProduct());
  EXPECT_EQ(links[0].instanceName, "A.1");
  EXPECT_EQ(links[1].type, KORLinkTypeServices::GetContextual()) << "types compare by identity";
  ASSERT_TRUE(links[1].document) << "the contextual document was opened with the assembly";
  EXPECT_EQ(links[1].document->GetDisplayName(), "Context.KORPart");
  EXPECT_EQ(read->IsPointingAt().size(), 2u);
  EXPECT_FALSE(KORLinkTypeServices::FindByName("No Such Link"));
}

TEST_F(KORProductLinksTest, LookUpsWalkTheStructureDepthFirst) {
  KORDocumentRef a = SavedPart("A.KORPart", "A");
  KORDocumentRef b = SavedPart("B.KORPart", "B");
  KORDocumentRef sub = SavedAssembly("Sub.KORProduct", {a, b});
  // Sub is used twice and A once more directly, so the walk meets the same instances on more than
  // one path.
  KORDocumentRef top = SavedAssembly("Top.KORProduct", {sub, a, sub});
  std::vector<KORProductInstanceRef> all;
  // Each instance comes before its children: the first sub with A.1 and B.1, then the direct A.1,
  // then the second sub with its two again, seven in all. Names are unique only within one
  // product, so A.1 appears three times. The subs are named after their part number, not their
  // file.
  KORPrdServices::GetAllInstances(*top->GetRootProduct(), all);
  std::vector<std::string> names;
  for (const auto& instance : all) names.push_back(instance->GetInstanceName());
  EXPECT_EQ(names, (std::vector<std::string>{"Product1.1", "A.1", "B.1", "A.1", "Product1.2", "A.1", "B.1"}));
  KORProductInstanceRef found;
  // B.1 is not a direct child of top, so finding it shows that the search goes below the first
  // level.
  ASSERT_EQ(KORPrdServices::PrdGetProductByName(*top->GetRootProduct(), "B.1", found), S_OK);
  EXPECT_EQ(found->GetReferenceDocument(), b);
  // The handle still holds B.1 from the search above; a failed search must clear it.
  EXPECT_EQ(KORPrdServices::PrdGetProductByName(*top->GetRootProduct(), "Z.1", found), E_FAIL);
  EXPECT_FALSE(found);
  // The answer is a plain 1 for a bad name and 0 for a good one, not a result code.
  EXPECT_EQ(KORPrdServices::CheckForbiddenSymbolsAndInitialSpaces(" A"), 1);
  EXPECT_EQ(KORPrdServices::CheckForbiddenSymbolsAndInitialSpaces("A-1"), 0);
}

}  // namespace
