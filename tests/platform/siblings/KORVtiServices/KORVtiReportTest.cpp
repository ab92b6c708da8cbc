// The session report: entries with key, catalogue, text, document and parameters, shown in one window at
// the end of an operation, kept until the next reset.
#include "KORVtiServicesFixture.h"

#include <KORSession.h>

namespace {

// Follows report entries from AddErrorToReport into the window manager's list and on to the window
// that DisplayReporter opens. The entries live in one shared manager, so the tests rely on the
// base fixture to empty the report and restore the user interface around each of them. What was
// shown is read from the UI journal, not from a real window.
class KORVtiReportTest : public KORVtiServicesTest {};

TEST_F(KORVtiReportTest, EntriesAreKeptInOrderWithTheirDocumentAndParameters) {
  KORSession::Create();
  KORDocumentRef part = KORDocument::Create("KORPart");
  ASSERT_TRUE(part);
  AddErrorToReport("ERR_0023", "KORVantorelIntegration.KORNls", "Get attributes on Vantorel Object whose Class ID is: 12");
  KORVtiReportError* second = AddErrorToReport("ERR_0012", "KORVantorelIntegration", "", part);
  ASSERT_NE(second, nullptr);
  second->AddParameter(" MigrateWrongUUID ");
  const auto& errors = KORVtiReportWindowManager::Get().Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].GetKey().Std(), "ERR_0023");
  EXPECT_EQ(errors[0].GetCatalog().Std(), "KORVantorelIntegration.KORNls");
  EXPECT_TRUE(errors[0].GetDocument().IsEmpty());
  // The entry identifies the document by its physical path.
  EXPECT_EQ(errors[1].GetDocument().ToUTF8(), part->GetPhysicalPath());
  ASSERT_EQ(errors[1].GetParameters().Size(), 1);
  EXPECT_EQ(&errors[1], second) << "the entry handed back is the one the report holds";
  KORListValKORUnicodeString names;
  names.Append("A.KORPart\n");
  names.Append("B.KORPart\n");
  // Two names go in with a count of 1, so just "A.KORPart\n" is kept and the earlier "
  // MigrateWrongUUID " is gone. The parameter list is indexed from 1.
  second->SetNLSParameters(1, names);
  ASSERT_EQ(errors[1].GetParameters().Size(), 1) << "the count given, replacing what was there";
  EXPECT_EQ(errors[1].GetParameters()[1], KORUnicodeString("A.KORPart\n"));
  // 3 is the type of an entry on which none was set.
  EXPECT_EQ(errors[1].GetErrorType(), 3);
  second->SetInformationOnErrorType(2);
  EXPECT_EQ(errors[1].GetErrorType(), 2);
  KORSession::End();
}

TEST_F(KORVtiReportTest, DisplayShowsEveryEntryOnceAndAnEmptyReportNothing) {
  EXPECT_EQ(DisplayReporter(""), 0);
  EXPECT_TRUE(Entries("VantorelReport", "modal").empty());

  AddErrorToReport("ERR_0012", "NoSuchCatalog", "A.KORPart could not be saved");
  AddErrorToReport("ERR_0023", "NoSuchCatalog", "Save");
  EXPECT_EQ(DisplayReporter("Save Report"), KORUIButtonOK);
  const auto shows = Entries("VantorelReport", "modal");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].title, "Save Report");
  // One line per entry in the order added: key, a space, then the text.
  EXPECT_EQ(shows[0].text, "ERR_0012 A.KORPart could not be saved\nERR_0023 Save");
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 2u) << "shown entries stay readable";

  ResetReporter();
  EXPECT_TRUE(KORVtiReportWindowManager::Get().Errors().empty());
}

TEST_F(KORVtiReportTest, WithoutUserInterfaceTheReportIsNotShown) {
  // With the interface off the display call leaves no journal entry, yet the report still holds
  // its one error afterwards.
  KORVtiUIModeGuard off(0);
  AddErrorToReport("ERR_0012", "NoSuchCatalog", "x");
  DisplayReporter("");
  EXPECT_TRUE(Entries("VantorelReport", "modal").empty());
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
}

}  // namespace
