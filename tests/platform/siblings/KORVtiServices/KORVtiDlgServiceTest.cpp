// Catalogue panels, notify windows and critical messages shown through the host's journal and answered
// from its queue; with the user interface off nothing is shown and the default answer holds.
#include "KORVtiServicesFixture.h"

#include "KORTestEnv.h"
#include "KORTestFolder.h"

#include <KORDlgNotify.h>
#include <KORMsgCatalog.h>

namespace {

// Shows panels, notify windows and critical messages from a small catalogue written for each test,
// then reads the host's journal to see what appeared. A test queues an answer under a window's
// name, makes the call, and compares the returned button with the title, text and style recorded.
// Texts are looked up by key, and /p1 and /p2 are replaced by the parameters in order.
class KORVtiDlgServiceTest : public KORVtiServicesTest {
 protected:
  void SetUp() override {
    KORVtiServicesTest::SetUp();
    dir.Write("KORVantorelIntegration.KORNLS",
              "SaveInterrupted.Title = \"Save Interrupted\";\n"
              "SaveInterrupted.Text = \"Error during save of /p1\";\n"
              "SaveAsWarning_PointingLinks.Title = \"Save As\";\n"
              "SaveAsWarning_PointingLinks.Text = \"/p1 is pointed by:/p2\";\n"
              "CriticalErrorConnect.Title = \"Connection\";\n"
              "CriticalErrorConnect.Text = \"Documents are out of step with the PDM\";\n");
    // The cache is emptied after the file is written, so that the next lookup reads these texts
    // and not those of an earlier test.
    KORMsgCatalog::ResetCache();
  }
  void TearDown() override {
    // Done while the folder still exists, since the members are destroyed only after TearDown. No
    // text of this catalogue is left for the next test.
    KORMsgCatalog::ResetCache();
    KORVtiServicesTest::TearDown();
  }
  // Must stay declared before catalogPath, which takes its path while the members are constructed.
  // Destruction runs the other way, so the variable goes before the folder does.
  KORTestFolder dir;
  KORTestEnv catalogPath{"KORMsgCatalogPath", dir.Path()};
};

struct PanelCase {
  const char* label;
  int ui;
  unsigned long style;
  KORUIButton queued;  // None: nothing queued
  int expected;
  bool shown;
};

class PanelAnswers : public KORVtiDlgServiceTest, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(PanelAnswers, PanelShowsCatalogueTextsAndReturnsTheButton) {
  const PanelCase& c = GetParam();
  KORVtiSetUI(c.ui);
  // The answer is queued under the window's name, and nothing is queued for None, so that the
  // style's own default decides.
  if (c.queued != KORUIButtonNone) Journal().QueueAnswer("Vantorel Save Interrupted", KORUIAnswer::Button(c.queued));
  const int answer = KORVtiDisplayPanel("Vantorel Save Interrupted", c.style, "KORVantorelIntegration",
                                        "SaveInterrupted.Title", "Vantorel Save Interrupted", "SaveInterrupted.Text",
                                        "Error during save operation", nullptr, "A.KORPart");
  EXPECT_EQ(answer, c.expected);
  const auto shows = Entries("Vantorel Save Interrupted", "modal");
  // This has to stop the test on a mismatch, because shows[0] is read next.
  ASSERT_EQ(shows.size(), c.shown ? 1u : 0u);
  if (c.shown) {
    EXPECT_EQ(shows[0].title, "Save Interrupted");
    EXPECT_EQ(shows[0].text, "Error during save of A.KORPart");
    EXPECT_EQ(shows[0].style, c.style);
  } else {
    EXPECT_EQ(Journal().PendingAnswers("Vantorel Save Interrupted"), c.queued != KORUIButtonNone ? 1u : 0u)
        << "no window, so no queued answer taken";
  }
}

// The two styles differ in their default: 0x8800200 gives No and 0x12000200 gives OK. A queued Yes
// overrides the No while windows are shown; with the interface off the same Yes is ignored and No
// is returned.
INSTANTIATE_TEST_SUITE_P(
    Styles, PanelAnswers,
    ::testing::Values(PanelCase{"WarningDefault", 1, 0x12000200, KORUIButtonNone, KORUIButtonOK, true},
                      PanelCase{"QuestionAnsweredYes", 1, 0x8800200, KORUIButtonYes, KORUIButtonYes, true},
                      PanelCase{"QuestionDefaultNo", 1, 0x8800200, KORUIButtonNone, KORUIButtonNo, true},
                      PanelCase{"NoUIQuestionKeepsDefault", 0, 0x8800200, KORUIButtonYes, KORUIButtonNo, false},
                      PanelCase{"NoUIWarningAnswersOK", 0, 0x12000200, KORUIButtonNone, KORUIButtonOK, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORVtiDlgServiceTest, NotifyFillsParametersAndFallsBackToDefaults) {
  Journal().QueueAnswer("SaveAsWarning_PointingLinks", KORUIAnswer::Button(KORUIButtonOK));
  KORListValKORUnicodeString parameters;
  parameters.Append("A.KORPart");
  // The line breaks belong to the parameter. The catalogue text "/p1 is pointed by:/p2" has none,
  // so the list starts on its own line only because the caller supplies them.
  parameters.Append("\nB.KORProduct\n");
  EXPECT_EQ(KORVtiDlgService::DisplayNotify("SaveAsWarning_PointingLinks", parameters, KORDlgNfyOKCancel | 0x8000200,
                                            "KORVantorelIntegration", ""),
            KORUIButtonOK);
  auto shows = Entries("SaveAsWarning_PointingLinks", "modal");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].title, "Save As");
  EXPECT_EQ(shows[0].text, "A.KORPart is pointed by:\nB.KORProduct\n");

  // A key the catalogue lacks: its default text, the key as title; nothing queued: Cancel.
  EXPECT_EQ(KORVtiDlgService::DisplayNotify("UnknownKey", {}, KORDlgNfyOKCancel, "KORVantorelIntegration",
                                            "Nothing known"),
            KORUIButtonCancel);
  shows = Entries("UnknownKey", "modal");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].title, "UnknownKey");
  EXPECT_EQ(shows[0].text, "Nothing known");
}

TEST_F(KORVtiDlgServiceTest, CriticalMessageIsAnErrorWindowOfTheMainCatalogue) {
  // No catalogue is named in this call, yet the texts come from KORVantorelIntegration.
  EXPECT_EQ(DisplayCriticalMessage("CriticalErrorConnect", {}), KORUIButtonOK);
  const auto shows = Entries("CriticalErrorConnect", "modal");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].title, "Connection");
  EXPECT_EQ(shows[0].text, "Documents are out of step with the PDM");
  // Tested as a flag, because the style may carry others beside it.
  EXPECT_TRUE(shows[0].style & KORDlgNfyError);
}

// The exception leaves the inner scope, so the guard's destructor has run before the handler is
// entered. The mode must be 1 at the start for the last check to hold.
TEST_F(KORVtiDlgServiceTest, UIModeGuardRestoresTheModeOnEveryPath) {
  try {
    KORVtiUIModeGuard off(0);
    EXPECT_EQ(KORVtiUseUI(), 0);
    throw std::runtime_error("failed step");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(KORVtiUseUI(), 1);
}

TEST_F(KORVtiDlgServiceTest, CatalogueTextWithParameters) {
  KORListValKORUnicodeString parameters;
  parameters.Append("B.KORPart");
  EXPECT_EQ(GetMessageInCatalog("KORVantorelIntegration", "SaveInterrupted.Text", "default", parameters),
            KORUnicodeString("Error during save of B.KORPart"));
  // The default text is filled in just like a catalogue text, so /p1 is replaced even when the key
  // is missing.
  EXPECT_EQ(GetMessageInCatalog("KORVantorelIntegration", "Missing", "default /p1", parameters),
            KORUnicodeString("default B.KORPart"));
}

}  // namespace
