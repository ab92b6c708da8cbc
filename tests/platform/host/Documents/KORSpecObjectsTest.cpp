// The document-structure interfaces of documents, products and sheets: the space-analysis brackets, the
// roots and the literals root that publish a document's parameters, what a product publishes, the document
// of any linkable object (none once removed) and a sheet's format.
#include "KORDocumentsFixture.h"

#include "KORDftInterfaces.h"
#include "KORDraftingObjects.h"
#include "KORParmInterfaces.h"
#include "KORProductObject.h"
#include "KORSpecInterfaces.h"

namespace {

using KORSpecObjectsTest = KORDocumentsFixture;

// Gives the names in the order in which the publisher lists them, so tests can compare whole
// lists. Each object must convert to KORICkeParm_var, because the handle is used at once.
std::vector<std::string> ParameterNames(const KORIParmPublisher_var& publisher) {
  std::vector<std::string> names;
  for (const KORBaseUnknown_var& object : publisher->GetParameters(true)) names.push_back(KORICkeParm_var(object)->GetName());
  return names;
}

// Returns nothing because ASSERT_EQ needs a void function. A failure ends this helper only, and
// the calling test goes on. The fields other than the name keep their defaults.
void AddParameter(KORParameterList& list, const std::string& name) {
  KORParameter parameter;
  parameter.name = name;
  ASSERT_EQ(list.Add(parameter), S_OK);
}

TEST_F(KORSpecObjectsTest, SpaceAnalysisBracketsNestAndRefuseAnUnbalancedClose) {
  KORDocumentRef part = New("KORPart");
  KORISpaEnvironment_var environment(part->GetObject());
  ASSERT_TRUE(environment);
  EXPECT_EQ(environment->IsInitialized(), 0);
  // Nothing is open yet, so there is no bracket to close.
  EXPECT_EQ(environment->Close(), E_FAIL);
  EXPECT_EQ(environment->Init(), S_OK);
  // The second Init opens a nested bracket. The first Close then leaves one open and the state
  // stays 1; the next Close brings it to 0.
  EXPECT_EQ(environment->Init(), S_OK);
  EXPECT_EQ(environment->Close(), S_OK);
  EXPECT_EQ(environment->IsInitialized(), 1);
  // A handle asked for anew sees the bracket opened through the first one, so the state belongs to
  // the document and not to the handle.
  EXPECT_EQ(KORISpaEnvironment_var(part->GetObject())->IsInitialized(), 1) << "one environment per document";
  EXPECT_EQ(environment->Close(), S_OK);
  EXPECT_EQ(environment->IsInitialized(), 0);
}

TEST_F(KORSpecObjectsTest, RootsAndLiteralsRootPublishTheDocumentsParameters) {
  KORDocumentRef product = New("KORProduct");
  KORDocumentRef drawing = New("KORDrawing");
  AddParameter(product->Parameters(), "Mass budget");
  AddParameter(drawing->Parameters(), "Checker");

  // A document gives one root: the root product for a product document and the drawing for a
  // drawing. The list counts from 1.
  KORListValKORBaseUnknown_var roots = KORIDocRoots_var(product->GetObject())->GiveDocRoots();
  ASSERT_EQ(roots.Size(), 1);
  EXPECT_TRUE(KORIProduct_var(roots[1]) == KORIProduct_var(product->GetRootProduct()->GetObject()));
  // The root product publishes the parameters of its document, so no separate step is needed to
  // reach them from the root.
  EXPECT_EQ(ParameterNames(KORIParmPublisher_var(roots[1])), std::vector<std::string>{"Mass budget"});
  KORListValKORBaseUnknown_var drawingRoots = KORIDocRoots_var(drawing->GetObject())->GiveDocRoots();
  ASSERT_EQ(drawingRoots.Size(), 1);
  EXPECT_TRUE(KORIDrawing_var(drawingRoots[1]));

  KORBaseUnknown_var root, publisher;
  // The other way to the parameters goes in two steps, from the document to its literals root and
  // from there to the publisher. It is shown on the drawing, whose root is not a product.
  ASSERT_EQ(KORIContainerOfDocument_var(drawing->GetObject())->GetLiteralsRoot(root), S_OK);
  ASSERT_EQ(KORILiteralsRoot_var(root)->GetPublisher(publisher), S_OK);
  EXPECT_EQ(ParameterNames(KORIParmPublisher_var(publisher)), std::vector<std::string>{"Checker"});
}

TEST_F(KORSpecObjectsTest, AComponentPublishesItsOwnParametersAndAnInstanceItsReferences) {
  KORDocumentRef part = New("KORPart");
  AddParameter(part->Parameters(), "Thickness");
  KORDocumentRef assembly = New("KORProduct");
  // Every list gets a name of its own, so a publisher that answered with the wrong list would show
  // at once.
  AddParameter(assembly->Parameters(), "Assembly rule");
  KORProductRef component;
  ASSERT_EQ(assembly->GetRootProduct()->AddNewComponent("C-1", component), S_OK);
  // A component has no document of its own, so what it publishes is its user properties.
  AddParameter(component->UserProperties(), "Finish");
  KORProductInstanceRef instance;
  ASSERT_EQ(assembly->GetRootProduct()->AddProduct(part, instance), S_OK);

  EXPECT_EQ(ParameterNames(KORIParmPublisher_var(component->GetObject())), std::vector<std::string>{"Finish"});
  // The instance sits in the assembly but publishes the parameters of the part it refers to.
  EXPECT_EQ(ParameterNames(KORIParmPublisher_var(instance->GetObject())), std::vector<std::string>{"Thickness"});
  EXPECT_EQ(ParameterNames(KORIParmPublisher_var(assembly->GetRootProduct()->GetObject())),
            std::vector<std::string>{"Assembly rule"});
}

TEST_F(KORSpecObjectsTest, LinkableObjectsLiveInTheirDocumentUntilRemoved) {
  KORDocumentRef assembly = New("KORProduct");
  KORDocumentRef part = New("KORPart");
  KORProductRef component;
  ASSERT_EQ(assembly->GetRootProduct()->AddNewComponent("C-1", component), S_OK);
  KORProductInstanceRef instance;
  ASSERT_EQ(assembly->GetRootProduct()->AddProduct(part, instance), S_OK);
  KORDocumentRef drawing = New("KORDrawing");
  KORDrawingSheetRef sheet;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);

  // The object pointers are plain and own nothing; the references declared above must stay alive
  // while the table is used.
  const std::pair<KORBaseUnknown*, KORDocumentRef> cases[] = {
      {assembly->GetObject(), assembly},
      {assembly->GetRootProduct()->GetObject(), assembly},
      {component->GetObject(), assembly},
      {instance->GetObject(), assembly},
      {sheet->GetObject(), drawing},
  };
  for (const auto& [object, document] : cases) {
    KORILinkableObject_var linkable(object);
    ASSERT_TRUE(linkable);
    // The instance is the case to watch: it belongs to the assembly that holds it and not to the
    // part it refers to.
    EXPECT_EQ(linkable->GetDocument(), document);
  }

  ASSERT_EQ(assembly->GetRootProduct()->RemoveComponent(component), S_OK);
  // The reference kept here still holds the component after its removal, so its object can be
  // asked and answers that it has no document.
  EXPECT_EQ(KORILinkableObject_var(component->GetObject())->GetDocument(), nullptr);
  ASSERT_EQ(drawing->GetDrawing()->RemoveSheet("Sheet.1"), S_OK);
  EXPECT_EQ(KORILinkableObject_var(sheet->GetObject())->GetDocument(), nullptr);
}

TEST_F(KORSpecObjectsTest, ASheetIsOfTheHostsSheetTypeAndGivesItsFormat) {
  KORDocumentRef drawing = New("KORDrawing");
  KORDrawingSheetRef framed, bare;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Framed", framed), S_OK);
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Bare", bare), S_OK);
  // Only this sheet gets a format; the other is left without one for the failing case.
  framed->SetFormatName("A0");
  EXPECT_EQ(framed->GetObject()->GetLateType(), "Sheet");

  KORBaseUnknown_var format;
  ASSERT_EQ(KORIDftSheetFormat_var(framed->GetObject())->GetSheetFormat(format), S_OK);
  EXPECT_EQ(KORIDftFormat_var(format)->GetName(), "A0");
  // The handle still holds the A0 format from the call before, so the check after this one shows
  // that a failure clears it.
  EXPECT_EQ(KORIDftSheetFormat_var(bare->GetObject())->GetSheetFormat(format), E_FAIL);
  EXPECT_FALSE(format);
}

}  // namespace
