// Document items over real host documents in a fresh session: parts, products with components and drawings
// with sheets and mapped texts, read and written through the items the host hands out for KORIDBItem.
#pragma once

#include "KORDocumentsFixture.h"
#include "KORTestEnv.h"

#include "items/KOREZELVtiDBItem.h"
#include "session/KORVtiFeatureSwitches.h"

#include <KORDrawing.h>
#include <KOREDBItemIntAdapter.h>
#include <KORIDBItem.h>
#include <KORProduct.h>
#include <KORVtiItemManager.h>

#include <string>
#include <utility>
#include <vector>

using KORVtiNamedValues = std::vector<std::pair<std::string, std::string>>;

// Puts the process-wide state that items depend on (attribute cache mode, feature switches, the
// item manager's items, both expose modes) to the same values before and after each test, so
// nothing set by one test reaches the next. A test builds its document with the static helpers,
// takes the object's KORIDBItem through ItemOf, then uses Read and Write, which convert between
// UTF-8 and the host's strings. Helpers that return a value check with EXPECT, since ASSERT needs
// a void function, so the test runs on after a failed step.
class KOREZELVtiDBItemFixture : public KORDocumentsFixture {
 protected:
  void SetUp() override {
    KORDocumentsFixture::SetUp();
    LeaveCacheMode();
    KORVtiResetFeatureSwitches();
    KORVtiItemManager::DeleteAll();
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
  }
  void TearDown() override {
    LeaveCacheMode();
    KORVtiResetFeatureSwitches();
    KORVtiItemManager::DeleteAll();
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    KOREDBItemIntAdapter::SetExposeModeSheet(1);
    KORDocumentsFixture::TearDown();
  }
  // Repeats the call until the mode reads zero, so a test that entered it several times is covered
  // too; it never returns if the mode stays on.
  static void LeaveCacheMode() {
    while (KOREZELVtiDBItem::GetAttributeCacheMode()) KOREZELVtiDBItem::SetAttributeCacheMode(0);
  }

  static KORIDBItem_var ItemOf(KORBaseUnknown* object) { return KORIDBItem_var(object); }
  static KORIDBItem_var ItemOf(const KORDocumentRef& document) { return ItemOf(document->GetObject()); }

  // GetProperties with the names asked; the names and values found, in order.
  static KORVtiNamedValues Read(const KORIDBItem_var& item, const std::vector<std::string>& asked,
                                HRESULT expected = S_OK, int keep = 1) {
    KORListValKORUnicodeString names, values;
    for (const auto& name : asked) names.Append(KORUnicodeString::FromUTF8(name));
    // Both lists are passed to the item, and the names are read back afterwards: the result
    // follows what the call left in them, not what was asked.
    EXPECT_EQ(item->GetProperties(names, values, keep), expected);
    EXPECT_EQ(names.Size(), values.Size());
    KORVtiNamedValues found;
    // The host's lists count from 1. Both sizes bound the loop because the size check above does
    // not stop a mismatch.
    for (int i = 1; i <= names.Size() && i <= values.Size(); ++i)
      found.emplace_back(names[i].ToUTF8(), values[i].ToUTF8());
    return found;
  }
  static HRESULT Write(const KORIDBItem_var& item, const std::string& name, const std::string& value) {
    return item->SetProperty(KORUnicodeString::FromUTF8(name), KORUnicodeString::FromUTF8(value));
  }

  static void AddParameter(KORParameterList& list, const std::string& name, const std::string& value,
                           bool readOnly = false) {
    KORParameter parameter;
    parameter.name = name;
    parameter.value = value;
    parameter.readOnly = readOnly;
    // A failure here leaves only this helper; the calling test continues.
    ASSERT_EQ(list.Add(parameter), S_OK);
  }
  // A text of the sheet's first view (made when missing) mapped to the property by its alias.
  static KORDrawingTextRef AddMappedText(const KORDrawingSheetRef& sheet, const std::string& property,
                                         const std::string& value) {
    KORDrawingViewRef view = sheet->GetViews().empty() ? nullptr : sheet->GetViews().front();
    if (!view) {
      EXPECT_EQ(sheet->AddView("Main View", view), S_OK);
    }
    KORDrawingTextRef text;
    // Numbered by the texts already in the view: the first is "Text.1", and after two the next is
    // "Text.3".
    EXPECT_EQ(view->AddText("Text." + std::to_string(view->GetTexts().size() + 1), value, text), S_OK);
    text->SetAlias(property);
    return text;
  }
  static KORDrawingSheetRef AddSheet(const KORDocumentRef& drawing, const std::string& name) {
    KORDrawingSheetRef sheet;
    EXPECT_EQ(drawing->GetDrawing()->AddSheet(name, sheet), S_OK);
    return sheet;
  }
};
