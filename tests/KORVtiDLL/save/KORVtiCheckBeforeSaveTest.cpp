// The check before save against a fresh PDM installation and real documents: a document the PDM holds
// checked in, read-only in session and modified, is named in a question the user answers with OK (the others
// are saved without it) or declines (nothing is saved); without user interface it is left out and named in
// the save report.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORMsgCatalog.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "KORVtiPreviewServices.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiSaveFixture.h"
#include "save/KORVtiCheckBeforeSave.h"
#include "save/KORVtiSaveInVantorel.h"
#include "save/KORVtiSaveManager.h"

namespace {

// The file names of the whole-document items of the list, in its order; a sub-item shows as "<" and its
// document's file name.
std::vector<std::string> Files(const KORListValKORBaseUnknown_var& items) {
  std::vector<std::string> files;
  for (const KORBaseUnknown_var& entry : items) {
    KORIDBItemInt_var item(entry.get());
    KORUnicodeString path;
    if (item) item->GetFilePath(path);
    if (path.IsEmpty()) continue;
    const std::string name = std::filesystem::path(path.ToUTF8()).filename().string();
    files.push_back(item->IsWholeDocument() ? name : "<" + name);
  }
  return files;
}

class KORVtiCheckBeforeSaveTest : public KORVtiSaveTestBase {
 protected:
  // A product of Plate and Pin stored as new objects, Plate then checked in and read-only in session, and
  // all three modified again.
  void SetUp() override {
    KORVtiSaveTestBase::SetUp();
    _catalogues.emplace("KORMsgCatalogPath", (std::filesystem::path(KOR_TEST_SOURCE_DIR) / "resources").string());
    KORMsgCatalog::ResetCache();
    _plate = Part("Plate.KORPart");
    _pin = Part("Pin.KORPart");
    _documents.push_back(KORVtiTestSaved("KORProduct", Work("Hinge.KORProduct"), {_plate, _pin}));
    _hinge = _documents.back();
    ASSERT_EQ(VantorelSave(ItemOf(_hinge), nullptr), S_OK);
    ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(ObjectOf(_plate)).IsOk());
    KOREDBItemInPDM::ResetStatics();
    KORIDBItemInPDM_var(_plate->GetObject())->ResetAll();
    _plate->SetReadOnly(1);
    for (const KORDocumentRef& document : _documents) document->SetDirty(1);
    KORUIJournal::Instance().Reset();
    ResetReporter();
  }
  void TearDown() override {
    _catalogues.reset();
    KORMsgCatalog::ResetCache();
    KORVtiSaveTestBase::TearDown();
  }
  std::optional<KORTestEnv> _catalogues;
  KORDocumentRef _plate, _pin, _hinge;
};

struct AnswerCase {
  const char* name;
  KORUIButton button;
  HRESULT expected;
};

class KORVtiCheckBeforeSaveAnswerTest : public KORVtiCheckBeforeSaveTest,
                                        public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(KORVtiCheckBeforeSaveAnswerTest, TheQuestionNamesTheReadOnlyDocumentAndItsAnswerDecidesTheSave) {
  KORVtiSetUI(1);
  KORUIJournal::Instance().QueueAnswer("CheckBeforeSave", KORUIAnswer::Button(GetParam().button));
  KORListValKORBaseUnknown_var toSave, visited;
  EXPECT_EQ(KORVtiCheckBeforeSave(ItemOf(_hinge), toSave, visited), GetParam().expected);
  const std::vector<KORUIEntry> shown = KORUIJournal::Instance().EntriesFor("CheckBeforeSave");
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown.front().text.find("Plate"), std::string::npos) << shown.front().text;
  EXPECT_EQ(shown.front().choices, (std::vector<std::string>{"OK", "Cancel"})) << "the user can decline";
  const std::vector<std::string> files = Files(toSave);
  EXPECT_EQ(std::count(files.begin(), files.end(), "Plate.KORPart"), 0) << "a read-only document is never saved";
  EXPECT_EQ(std::count(files.begin(), files.end(), "Pin.KORPart"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, KORVtiCheckBeforeSaveAnswerTest,
                         ::testing::Values(AnswerCase{"OkSavesTheOthers", KORUIButtonOK, S_OK},
                                           AnswerCase{"CancelSavesNothing", KORUIButtonCancel, E_ABORT},
                                           AnswerCase{"ClosingTheWindowSavesNothing", KORUIButtonClose, E_ABORT}),
                         KORTestCaseName());

TEST_F(KORVtiCheckBeforeSaveTest, ThroughTheSaveACancelStoresNothingAndOkStoresTheOthers) {
  KORVtiSetUI(1);
  KORUIJournal::Instance().QueueAnswer("CheckBeforeSave", KORUIAnswer::Button(KORUIButtonCancel));
  EXPECT_EQ(VantorelSave(ItemOf(_hinge), nullptr), E_ABORT);
  EXPECT_TRUE(_pin->IsModified()) << "a declined save stores nothing";
  EXPECT_TRUE(_hinge->IsModified());
  KORUIJournal::Instance().QueueAnswer("CheckBeforeSave", KORUIAnswer::Button(KORUIButtonOK));
  KORUIJournal::Instance().QueueAnswer("VantorelSave", KORUIAnswer::Button(KORUIButtonOK));
  EXPECT_EQ(VantorelSave(ItemOf(_hinge), nullptr), S_OK);
  EXPECT_FALSE(_pin->IsModified()) << "OK saves the other documents";
  EXPECT_TRUE(_plate->IsModified()) << "the read-only document keeps its changes unsaved";
}

TEST_F(KORVtiCheckBeforeSaveTest, WithoutUserInterfaceTheReadOnlyDocumentIsLeftOutAndNamedInTheReport) {
  KORVtiSetUI(0);
  KORListValKORBaseUnknown_var toSave, visited;
  EXPECT_EQ(KORVtiCheckBeforeSave(ItemOf(_hinge), toSave, visited), S_OK);
  EXPECT_TRUE(KORUIJournal::Instance().EntriesFor("CheckBeforeSave").empty());
  const std::vector<std::string> files = Files(toSave);
  EXPECT_EQ(std::count(files.begin(), files.end(), "Plate.KORPart"), 0);
  bool named = false;
  for (const KORVtiReportError& error : KORVtiReportWindowManager::Get().Errors())
    named = named || (error.GetKey() == "CheckBeforeSave" && error.GetMessage().ToUTF8().find("Plate") != std::string::npos);
  EXPECT_TRUE(named) << "the document left out is named in the save report";
}

// Previews count for the save (the default): an unchanged document the PDM holds new whose previews are
// older than its file is saved for them, before the sub-items saved with it; with fresh previews, or checked
// in, it is not.
class KORVtiCheckBeforeSavePreviewTest : public KORVtiSaveTestBase {
 protected:
  static std::vector<std::string> ToSave(const KORDocumentRef& document) {
    KORListValKORBaseUnknown_var toSave, visited;
    EXPECT_EQ(KORVtiCheckBeforeSave(KORIDBItemInt_var(document->GetObject()), toSave, visited), S_OK);
    return Files(toSave);
  }
  // Each preview of the document made older than its file.
  static void AgePreviews(const KORDocumentRef& document, std::initializer_list<const char*> formats) {
    const auto file = std::filesystem::last_write_time(document->GetPhysicalPath());
    for (const char* format : formats) {
      KORUnicodeString path;
      ASSERT_EQ(KORVtiPreviewServices::GetPreviewPath(document.get(), KORUnicodeString(format), path), S_OK);
      ASSERT_TRUE(std::filesystem::exists(path.ToUTF8())) << path.ToUTF8();
      std::filesystem::last_write_time(path.ToUTF8(), file - std::chrono::hours(1));
    }
  }
};

TEST_F(KORVtiCheckBeforeSavePreviewTest, AnUnchangedDocumentWhosePreviewsAreOlderThanItsFileIsSavedForThem) {
  KORDocumentRef axle = Part("Axle.KORPart");
  ASSERT_EQ(VantorelSave(ItemOf(axle), nullptr), S_OK);
  EXPECT_EQ(ToSave(axle), std::vector<std::string>{}) << "its previews are as recent as its file";
  AgePreviews(axle, {"jpg"});
  EXPECT_EQ(ToSave(axle), std::vector<std::string>{"Axle.KORPart"});
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(ObjectOf(axle)).IsOk());
  KOREDBItemInPDM::ResetStatics();
  KORIDBItemInPDM_var(axle->GetObject())->ResetAll();
  EXPECT_EQ(ToSave(axle), std::vector<std::string>{}) << "a checked-in document is not saved for its previews";
}

TEST_F(KORVtiCheckBeforeSavePreviewTest, ADrawingSavedForItsPreviewsComesBeforeItsSheetsAndTakesThemAlong) {
  KORDocumentRef drawing = KORVtiTestSaved("KORDrawing", Work("Frame.KORDrawing"));
  _documents.push_back(drawing);
  KORDrawingSheetRef sheet;
  ASSERT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
  ASSERT_EQ(KORDocumentServices::Save(drawing), S_OK);
  ASSERT_EQ(VantorelSave(ItemOf(drawing), nullptr), S_OK);
  EXPECT_EQ(ToSave(drawing), std::vector<std::string>{});
  AgePreviews(drawing, {"jpg"});
  const std::vector<std::string> files = ToSave(drawing);
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.front(), "Frame.KORDrawing") << "the drawing's item before its sheets";
  EXPECT_NE(std::find(files.begin(), files.end(), "<Frame.KORDrawing"), files.end()) << "its sheet goes with it";
}

}  // namespace
