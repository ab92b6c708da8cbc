// Drafting as the component model gives it, walked as a mapping of title-block texts walks it.
#include "KORDocumentsFixture.h"

#include "KORDftInterfaces.h"
#include "KORDocInterfaces.h"

namespace {

// Checks that handles of the component model and the document model behind them show the same
// drawing. SavedDrawing builds and saves the drawing through the document model, FindMapped walks
// it through interface handles from document to drawing, sheet, view and text, and the tests then
// change one side and read the other. The first test writes through a handle and looks at the
// model, the notifications and the redraws; the second removes entities from the model and looks
// at what the handles still answer.
class KORDraftingObjectTest : public KORDocumentsFixture {
 protected:
  // A drawing of two sheets; the title block text "PartNumber" is on the second one's first view.
  KORDocumentRef SavedDrawing() {
    KORDocumentRef drawing = New("KORDrawing");
    KORDrawingSheetRef first, second;
    KORDrawingViewRef view, other;
    KORDrawingTextRef text;
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", first), S_OK);
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.2", second), S_OK);
    second->SetFormatName("A3");
    EXPECT_EQ(first->AddView("Front", view), S_OK);
    EXPECT_EQ(view->AddText("Note", "free", text), S_OK);
    EXPECT_EQ(second->AddView("Background", view), S_OK);
    EXPECT_EQ(second->AddView("Detail", other), S_OK);
    // The variable view was overwritten by "Background", so this text lands on the second sheet
    // and not on "Front".
    EXPECT_EQ(view->AddText("Text.7", "OLD-NUMBER", text), S_OK);
    text->SetAlias("PartNumber");
    EXPECT_EQ(KORDocumentServices::SaveAs(drawing, Path("Plan.KORDrawing")), S_OK);
    return drawing;
  }
};

// The text mapped to a property: the first one, sheet by sheet, on the view each sheet shows.
KORIDrwText_var FindMapped(KORBaseUnknown* document, const std::string& property, KORISheet_var& onSheet) {
  KORBaseUnknown_var drawingObject;
  if (FAILED(KORIDftDocumentServices_var(document)->GetDrawing(drawingObject))) return nullptr;
  KORListValKORBaseUnknown_var sheets = KORIDrawing_var(drawingObject.get())->GetSheets();
  // These lists count from 1 to Size() inclusive, unlike the zero-based vectors of the document
  // model.
  for (int i = 1; i <= sheets.Size(); ++i) {
    KORISheet_var sheet(sheets[i].get());
    KORBaseUnknown_var viewObject;
    // A sheet without a usable view is skipped, so it does not end the search for the sheets after
    // it.
    if (!sheet || FAILED(sheet->GetView(viewObject))) continue;
    KORListValKORBaseUnknown_var texts = KORIDftView_var(viewObject.get())->GetTexts();
    for (int j = 1; j <= texts.Size(); ++j) {
      std::string alias;
      // The match is on the alias, not on the text's name: the mapped text is named "Text.7" and
      // has the alias "PartNumber". A failed alias query counts as no match.
      if (SUCCEEDED(KORIAlias_var(texts[j].get())->GetAlias(alias)) && alias == property) {
        // Set only on a match, so the caller's sheet is left as it was when nothing is found.
        onSheet = sheet;
        return KORIDrwText_var(texts[j].get());
      }
    }
  }
  return nullptr;
}

TEST_F(KORDraftingObjectTest, MappedTextFoundWrittenAndSignalled) {
  KORDocumentRef drawing = SavedDrawing();
  KORNotificationRecorder_var recorder = NewRecorder();
  // Listening starts before the walk and the write, so a stray notification from either would make
  // the recorded lines differ from the single one expected.
  recorder->Listen(drawing->GetObject(), KORIDBProperty_var(drawing->GetObject())->GetModificationEvent());

  KORISheet_var sheet;
  KORIDrwText_var text = FindMapped(drawing->GetObject(), "PartNumber", sheet);
  ASSERT_TRUE(text);
  EXPECT_EQ(sheet->GetName(), "Sheet.2");
  EXPECT_EQ(sheet->GetFormatName(), "A3");
  EXPECT_EQ(sheet->GetViews().Size(), 2);
  std::string value;
  ASSERT_EQ(text->GetString(value), S_OK);
  EXPECT_EQ(value, "OLD-NUMBER");
  ASSERT_EQ(text->SetString("ECROU-M8"), S_OK);
  ASSERT_EQ(KORIDrwProperties_var(text.get())->Update(0), S_OK);
  ASSERT_EQ(KORIDBProperty_var(sheet.get())->SignalModification(), S_OK);

  // Index 1 is the mapped text, since "Note" on the first sheet comes before it.
  EXPECT_EQ(drawing->GetDrawing()->AllTexts()[1]->GetString(), "ECROU-M8");
  EXPECT_TRUE(drawing->IsModified());
  EXPECT_EQ(drawing->GetDBPropertyModificationCount(), 1) << "a sheet's PDM properties are its document's";
  EXPECT_EQ(recorder->lines, std::vector<std::string>{"KORDBPropertyModificationNotification Plan.KORDrawing"});
  EXPECT_EQ(Session().GetRecordedRedraws(), std::vector<std::string>{"Plan.KORDrawing"});
  KORISheet_var none;
  EXPECT_FALSE(FindMapped(drawing->GetObject(), "Nomenclature", none));
}

TEST_F(KORDraftingObjectTest, OnlyDrawingsHaveDraftingAndGoneEntitiesAnswerFailure) {
  KORBaseUnknown_var drawingObject;
  EXPECT_EQ(KORIDftDocumentServices_var(New("KORPart")->GetObject())->GetDrawing(drawingObject), E_FAIL);
  KORDocumentRef drawing = SavedDrawing();
  KORISheet_var sheet;
  KORIDrwText_var text = FindMapped(drawing->GetObject(), "PartNumber", sheet);
  ASSERT_TRUE(text);
  // Removed through the document model while the handle is still held, which is the case the next
  // check needs.
  ASSERT_EQ(drawing->GetDrawing()->FindSheet("Sheet.2")->FindView("Background")->RemoveText("Text.7"), S_OK);
  std::string value;
  EXPECT_EQ(text->GetString(value), E_FAIL) << "the text is gone, its handle stays safe";
  ASSERT_EQ(KORDocumentServices::Remove(drawing), S_OK);
  // Drops the test's own reference after the session has let the document go, leaving just the
  // sheet handle to question.
  drawing.reset();
  EXPECT_EQ(sheet->GetName(), "");
  EXPECT_EQ(KORIDBProperty_var(sheet.get())->SignalModification(), E_FAIL);
}

}  // namespace
