// The whole round: a product of parts and a drawing built on disk, opened, changed, saved, and found the
// same in a fresh session.
#include "KORDocumentsFixture.h"

#include <algorithm>

namespace {

// Compares two sessions as text: Describe turns one document into lines, DescribeSession joins
// those of the whole session, and the string taken after saving must equal the one taken after
// reopening. Only the disk carries content from one stage to the next, because FreshSession ends
// the session in between and the documents are opened again from their files. A field that
// Describe leaves out is not covered by the final comparison, so a new saved field needs a line
// there.
class KORDocumentsEndToEndTest : public KORDocumentsFixture {};

// Everything a user would look at, as text, so two sessions can be compared whole.
std::string Describe(const KORDocumentRef& document) {
  // The UUID is part of the text, so a document that came back with another identity would fail
  // the comparison even with equal content.
  std::string text = document->GetType() + " " + document->GetDisplayName() + " " + document->GetUUID() + "\n";
  // Entries are printed in the order the document gives them, unsorted, so a changed order after
  // reopening counts as a difference.
  for (const auto& [name, value] : document->DocProperties()) text += "  prop " + name + "=" + value + "\n";
  for (const auto& parameter : document->Parameters().All())
    text += "  parm " + parameter.name + "=" + parameter.value + (parameter.readOnly ? " ro" : "") + "\n";
  if (const KORProduct* product = document->GetRootProduct()) {
    const auto& t = product->Texts();
    text += "  product " + t.partNumber + "|" + t.revision + "|" + t.definition + "|" + t.nomenclature + "|" +
            t.description + "|" + t.source + "|" + product->GetMaterial() + "\n";
    for (const auto& parameter : product->UserProperties().All())
      text += "  user " + parameter.name + "=" + parameter.value + "\n";
    for (const auto& instance : product->GetChildren()) {
      auto reference = instance->GetReferenceDocument();
      // A missing reference is printed as a word instead of being dereferenced, so a broken link
      // shows as a text difference and not as a crash.
      text += "  instance " + instance->GetInstanceName() + " -> " +
              (reference ? reference->GetDisplayName() : "(unresolved)") + (instance->IsActive() ? "" : " inactive") +
              " rep " + instance->ShapeRepresentations().Active() + " at";
      // std::to_string writes six decimals, so -4.25 becomes "-4.250000" and a difference too
      // small for the sixth decimal does not show.
      for (double c : instance->GetPosition()) text += " " + std::to_string(c);
      text += "\n";
    }
  }
  if (const KORDrawing* drawing = document->GetDrawing())
    for (const auto& sheet : drawing->GetSheets()) {
      text += "  sheet " + sheet->GetName() + " format " + sheet->GetFormatName() + "\n";
      for (const auto& view : sheet->GetViews()) {
        auto viewed = view->GetViewedDocument();
        text += "   view " + view->GetName() + " of " + (viewed ? viewed->GetDisplayName() : "(none)") + "\n";
        for (const auto& t : view->GetTexts())
          text += "    text " + t->GetName() + "='" + t->GetString() + "' alias " + t->GetAlias() + " link " +
                  t->GetLinkedParameter() + "\n";
      }
    }
  return text;
}

std::string DescribeSession() {
  std::vector<std::string> parts;
  for (const auto& document : KORSession::GetPtrSession()->GetDocuments()) parts.push_back(Describe(document));
  // The session's order can depend on how documents were opened: the washer is opened by hand in
  // one session and arrives through the assembly in the next. Sorting keeps that out of the
  // comparison.
  std::sort(parts.begin(), parts.end());
  std::string text;
  for (const auto& part : parts) text += part;
  return text;
}

TEST_F(KORDocumentsEndToEndTest, BuildOpenChangeSaveReopen) {
  // Build on disk: three parts, an assembly using one of them twice, a drawing of the assembly.
  KORDocumentRef bolt = SavedPart("Vis M8.KORPart", "VIS-M8");
  KORDocumentRef nut = SavedPart("Écrou M8.KORPart", "ECROU-M8");
  KORDocumentRef washer = SavedPart("Rondelle.KORPart", "RONDELLE");
  KORDocumentRef assembly = New("KORProduct");
  KORProduct& product = *assembly->GetRootProduct();
  ASSERT_EQ(product.SetPartNumber("ASSEMBLAGE-01"), S_OK);
  product.UserProperties().Add({"Client", "String", "ACME", true, false, ""});
  KORProductInstanceRef instance;
  ASSERT_EQ(product.AddProduct(bolt, instance), S_OK);
  ASSERT_EQ(product.AddProduct(nut, instance), S_OK);
  // The second use of the bolt gets a name of its own; the two unnamed instances are found later
  // as "VIS-M8.1" and "ECROU-M8.1", part number plus a count.
  ASSERT_EQ(product.AddProduct(bolt, instance, "Vis secondaire"), S_OK);
  ASSERT_EQ(KORDocumentServices::SaveAs(assembly, Path("Assemblage.KORProduct")), S_OK);
  KORDocumentRef drawing = New("KORDrawing");
  drawing->Parameters().Add({"Echelle", "String", "1:2", true, false, ""});
  KORDrawingSheetRef sheet;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
  sheet->SetFormatName("A4");
  KORDrawingViewRef view;
  ASSERT_EQ(sheet->AddView("Front view", view), S_OK);
  view->SetViewedDocument(assembly);
  KORDrawingTextRef title;
  ASSERT_EQ(view->AddText("Title", "Assemblage", title), S_OK);
  title->SetAlias("TITLE");
  ASSERT_EQ(KORDocumentServices::SaveAs(drawing, Path("Plan.KORDrawing")), S_OK);
  (void)washer;

  // Open it into a new session: the drawing brings the assembly, which brings its parts.
  FreshSession();
  KORDocumentRef plan = Open(Path("Plan.KORDrawing"));
  // Drawing, assembly, bolt and nut make four: the bolt counts once although two instances use it,
  // and the washer is in no assembly yet.
  ASSERT_EQ(Session().GetDocuments().size(), 4u);
  KORDocumentRef asm2 = plan->GetDrawing()->GetSheets()[0]->GetViews()[0]->GetViewedDocument();
  ASSERT_TRUE(asm2);
  EXPECT_EQ(asm2->IsPointedBy(1), std::vector<KORDocumentRef>{plan});

  // Change properties, instances and texts.
  KORProduct& p = *asm2->GetRootProduct();
  ASSERT_EQ(p.UserProperties().SetValue("Client", "Société Nouvelle"), S_OK);
  p.SetDescription("Révisé");
  asm2->SetDocProperty("Projet", "Été 2027");
  KORDocumentRef washer2 = Open(Path("Rondelle.KORPart"));
  KORProductInstanceRef added;
  KORPrdPosition offset = KORPrdIdentity;
  // Moves one term away from the identity, so a position lost on saving would show in the text.
  offset[11] = -4.25;
  ASSERT_EQ(p.AddProduct(washer2, added, "Rondelle.1", offset), S_OK);
  // The document is fetched before its instance is removed, since afterwards there is no instance
  // left to reach it through.
  KORDocumentRef nut2 = p.FindInstance("ECROU-M8.1")->GetReferenceDocument();
  ASSERT_EQ(p.RemoveProduct(p.FindInstance("ECROU-M8.1")), S_OK);
  ASSERT_EQ(KORDocumentServices::Remove(nut2), S_OK) << "no longer used, so it may leave";
  p.FindInstance("Vis secondaire")->SetActive(false);
  ASSERT_EQ(p.FindInstance("VIS-M8.1")->AddShapeRepresentation(KORShapeRepVantorel), S_OK);
  ASSERT_EQ(p.FindInstance("VIS-M8.1")->ActivateShapeRepresentation(KORShapeRepVantorel), S_OK);
  KORDrawingTextRef text = plan->GetDrawing()->AllTexts()[0];
  text->SetString("Assemblage révisé");
  // The link is held by name; "Echelle" is the parameter given to the drawing before its first
  // save.
  text->SetLinkedParameter("Echelle");
  KORDrawingTextRef note;
  ASSERT_EQ(plan->GetDrawing()->GetSheets()[0]->GetViews()[0]->AddText("Note", "Voir nomenclature", note), S_OK);
  washer2->GetRootProduct()->SetMaterial("Inox");

  // Save every modified document.
  for (const auto& document : Session().GetDocuments()) {
    if (document->IsModified()) {
      ASSERT_EQ(KORDocumentServices::Save(document), S_OK) << document->GetDisplayName();
    }
  }
  // Taken while the changed session is still alive, because DescribeSession reads whichever
  // session is current.
  const std::string expected = DescribeSession();

  // Reopen in a fresh session: the same content, found from the drawing.
  FreshSession();
  // Opening the drawing alone must be enough: the washer, opened by hand before, is now reached
  // through the instance "Rondelle.1".
  Open(Path("Plan.KORDrawing"));
  EXPECT_EQ(DescribeSession(), expected);
  EXPECT_EQ(Session().GetDocuments().size(), 4u) << "the nut is no longer used; the washer now is";
  for (const auto& document : Session().GetDocuments()) EXPECT_FALSE(document->IsModified());
}

}  // namespace
