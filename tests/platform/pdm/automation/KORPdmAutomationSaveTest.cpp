// The CAD-integration object's save: the one-record list it fills back, the PDM's save dialog (cancel, a
// typed file name) and the save operation, whose saves are kept all together or not at all.
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "KORPdmAutomationFixture.h"

namespace {

namespace C = KORPdmDefaultClass;

class KORPdmAutomationSaveTest : public KORPdmAutomationTest {
 protected:
  void SetUp() override {
    KORPdmAutomationTest::SetUp();
    c = LoggedIn();
  }
  void TearDown() override {
    c = Connection();
    KORPdmAutomationTest::TearDown();
  }

  // Row 0 names a document of the file as the integration's record does.
  IVtRecordList Row(const std::string& path, const std::string& fileType) const {
    IVtRecordList list = c.application.NewRecordList();
    for (const char* header : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"})
      EXPECT_EQ(list.AddHeader(header, 257, 1), 0);
    EXPECT_EQ(list.SetValueAsString("FILE_NAME", 0, KORUnicodeString::FromUTF8(path)), 0);
    EXPECT_EQ(list.SetValueAsString("FILE_TYPE", 0, KORUnicodeString::FromUTF8(fileType)), 0);
    return list;
  }
  static std::string Text(const IVtRecordList& list, const char* column) {
    KORUnicodeString value;
    EXPECT_EQ(list.GetValueAsString(column, 0, value), 0);
    return value.ToUTF8();
  }
  static long Number(const IVtRecordList& list, const char* column) {
    long value = -99;
    EXPECT_EQ(list.GetValueAsInteger(column, 0, value), 0) << column;
    return value;
  }
  // The document objects the PDM holds (the installation's own objects, such as file types, apart).
  static size_t ObjectCount(KORPdmSession& session = KORPdmRunningClient()->Session(0)) {
    std::vector<KORPdmObjectInfo> all;
    EXPECT_TRUE(session.ObjectStore().ListObjects(all).IsOk());
    return std::count_if(all.begin(), all.end(), [](const KORPdmObjectInfo& info) { return !info.fileName.empty(); });
  }

  Connection c;
};

TEST_F(KORPdmAutomationSaveTest, ASaveFillsRecordZeroWithTheNewObjectAndTheFullPathOfItsFile) {
  const std::string path = WorkFile("bracket.KORPart", "bracket");
  IVtRecordList list = Row(path, "KORPart");
  ASSERT_EQ(c.cad.Save(list), 0);
  EXPECT_GT(Number(list, "OBJECT_ID"), 0);
  EXPECT_EQ(Number(list, "CLASS_ID"), C::Part);
  EXPECT_EQ(Number(list, "STATE"), KORPdmState::New);
  EXPECT_EQ(Text(list, "FILE_NAME"), path);
  EXPECT_EQ(ObjectCount(), 1u);
}

// The save dialog as the user answers it: the default (OK) saves where the document lies, a typed file name
// saves it under that name in the same folder, Cancel stores nothing and answers 6.
struct DialogCase {
  const char* label;
  const char* answer;  // empty: no answer queued
  short status;
  const char* storedName;  // empty: nothing stored
};

class KORPdmAutomationSaveDialogTest : public KORPdmAutomationSaveTest,
                                       public ::testing::WithParamInterface<DialogCase> {};

TEST_P(KORPdmAutomationSaveDialogTest, TheDialogsAnswerDecidesWhatIsStored) {
  const DialogCase& param = GetParam();
  const std::string path = WorkFile("hub.KORPart", "hub");
  if (*param.answer) {
    std::string error;
    ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText("VantorelSave", param.answer, error)) << error;
  }
  IVtRecordList list = Row(path, "KORPart");
  short show = 1;
  EXPECT_EQ(c.cad.OdmaSave(list, show, 0), param.status);
  bool shown = false;
  for (const KORUIEntry& entry : KORUIJournal::Instance().Entries())
    shown = shown || (entry.name == "VantorelSave" && entry.event == "show");
  EXPECT_TRUE(shown) << "the dialog is in the journal";
  if (!*param.storedName) {
    EXPECT_EQ(ObjectCount(), 0u);
    EXPECT_EQ(list.GetHeaderIndex("OBJECT_ID"), -1) << "a cancelled save leaves the list as it was";
    return;
  }
  EXPECT_EQ(ObjectCount(), 1u);
  EXPECT_EQ(Text(list, "FILE_NAME"), (std::filesystem::path(path).parent_path() / param.storedName).string());
}

INSTANTIATE_TEST_SUITE_P(Answers, KORPdmAutomationSaveDialogTest,
                         ::testing::Values(DialogCase{"Default", "", 0, "hub.KORPart"},
                                           DialogCase{"TypedName", "type FileName \"hub-2.KORPart\", OK", 0, "hub-2.KORPart"},
                                           DialogCase{"Cancel", "Cancel", 6, ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORPdmAutomationSaveTest, WithoutTheShowFlagTheSaveAsksNothing) {
  IVtRecordList list = Row(WorkFile("nut.KORPart", "nut"), "KORPart");
  short show = 0;
  ASSERT_EQ(c.cad.OdmaSave(list, show, 0), 0);
  EXPECT_TRUE(KORUIJournal::Instance().Entries().empty());
  EXPECT_EQ(ObjectCount(), 1u);
}

TEST_F(KORPdmAutomationSaveTest, ASaveOperationKeepsAllItsSavesAtItsEnd) {
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  IVtRecordList part = Row(WorkFile("axle.KORPart", "axle"), "KORPart");
  IVtRecordList product = Row(WorkFile("cart.KORProduct", "cart"), "KORProduct");
  ASSERT_EQ(c.cad.Save(part), 0);
  ASSERT_EQ(c.cad.Save(product), 0);
  ASSERT_EQ(c.cad.EndSaveOperation(), 0);
  EXPECT_EQ(ObjectCount(), 2u);
}

TEST_F(KORPdmAutomationSaveTest, AFailedSaveInsideAnOperationLeavesTheDatabaseAsItWas) {
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  // A nested operation joins the outer one: its end decides nothing.
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  ASSERT_EQ(c.cad.Save(Row(WorkFile("axle.KORPart", "axle"), "KORPart")), 0);
  ASSERT_EQ(c.cad.EndSaveOperation(), 0);
  EXPECT_NE(c.cad.Save(Row(WorkFile("wheel.KORWhatever", "wheel"), "KORWhatever")), 0) << "no class takes that type";
  EXPECT_NE(c.cad.EndSaveOperation(), 0);
  EXPECT_EQ(ObjectCount(), 0u) << "the save made before the failure is undone too";
  // The next operation starts clean.
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  ASSERT_EQ(c.cad.Save(Row(WorkFile("axle.KORPart", "axle"), "KORPart")), 0);
  ASSERT_EQ(c.cad.EndSaveOperation(), 0);
  EXPECT_EQ(ObjectCount(), 1u);
}

// A database that can no longer be written (as a full disk or a lost share leaves it) refuses the commit at
// the operation's end: the end answers a failure, none of its saves is kept, and the next operation, once
// the database is writable again, is kept on its own.
TEST_F(KORPdmAutomationSaveTest, AnOperationWhoseCommitTheDatabaseRefusesIsAFailureAndKeepsNothing) {
  const std::string database = (std::filesystem::path(Folder()) / "databases" / "VANTOREL.db").string();
  ASSERT_TRUE(std::filesystem::exists(database));
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  ASSERT_EQ(c.cad.Save(Row(WorkFile("axle.KORPart", "axle"), "KORPart")), 0);
  // Immutable binds the superuser too; without the right to set it, there is no read-only database to try.
  // A commit writes to the database's write-ahead log: that is the file the database cannot write then.
  const std::string files = "'" + database + "' '" + database + "-wal'";
  if (std::system(("chattr +i " + files + " 2>/dev/null").c_str()) != 0) {
    (void)std::system(("chattr -i " + files + " 2>/dev/null").c_str());
    (void)c.cad.EndSaveOperation();
    GTEST_SKIP() << "the database cannot be made read-only here";
  }
  short ended = 0;
  try {
    ended = c.cad.EndSaveOperation();
  } catch (const KORAutomationError&) {
    ADD_FAILURE() << "the end raised an error instead of answering the failure";
  }
  ASSERT_EQ(std::system(("chattr -i " + files).c_str()), 0);
  EXPECT_NE(ended, 0);
  EXPECT_EQ(ObjectCount(), 0u);
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  ASSERT_EQ(c.cad.Save(Row(WorkFile("wheel.KORPart", "wheel"), "KORPart")), 0);
  ASSERT_EQ(c.cad.EndSaveOperation(), 0);
  EXPECT_EQ(ObjectCount(), 1u);
}

TEST_F(KORPdmAutomationSaveTest, ACancelledSaveDialogDoesNotUndoTheOperation) {
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  ASSERT_EQ(c.cad.Save(Row(WorkFile("axle.KORPart", "axle"), "KORPart")), 0);
  std::string error;
  ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText("VantorelSave", "Cancel", error)) << error;
  short show = 1;
  EXPECT_EQ(c.cad.OdmaSave(Row(WorkFile("wheel.KORPart", "wheel"), "KORPart"), show, 0), 6);
  EXPECT_EQ(c.cad.EndSaveOperation(), 0);
  EXPECT_EQ(ObjectCount(), 1u);
}

TEST_F(KORPdmAutomationSaveTest, AnEndWithoutABeginIsRefused) { EXPECT_NE(c.cad.EndSaveOperation(), 0); }

TEST_F(KORPdmAutomationSaveTest, ASessionClosedInsideAnOperationKeepsNothingOfIt) {
  ASSERT_EQ(c.cad.BeginSaveOperation(), 0);
  ASSERT_EQ(c.cad.Save(Row(WorkFile("axle.KORPart", "axle"), "KORPart")), 0);
  KORPdmSession& closed = KORPdmRunningClient()->Session(0);
  const std::string alias = closed.DatabaseEntry().alias;
  closed.Close();
  KORPdmSession& other = KORPdmRunningClient()->CreateSession();
  ASSERT_TRUE(other.OpenDatabaseConnection(alias, KORTestPdmInstallation::kConnectionPassword).IsOk());
  ASSERT_TRUE(other.UserLogin("admin", "secret").IsOk());
  EXPECT_EQ(ObjectCount(other), 0u);
}

}  // namespace

// A folder sent where a file is named (a save as into the work folder, the dialog's default answer or no
// dialog at all): the PDM names the file after the first number no file of the folder and no document of
// the PDM has. A save it refuses leaves the folder in the caller's list.
TEST_F(KORPdmAutomationSaveTest, AFolderSentIsGivenAFileNameNoFileAndNoDocumentHas) {
  const std::string first = WorkFile("Document1.KORPart", "on disk, not in the PDM");
  const std::string folder = std::filesystem::path(first).parent_path().string() + "/";
  IVtRecordList silent = Row(folder, "KORPart");
  ASSERT_EQ(c.cad.Save(silent), 0);
  EXPECT_EQ(Text(silent, "FILE_NAME"), folder + "Document2.KORPart");
  IVtRecordList shown = Row(folder, "KORPart");
  short show = 1;
  ASSERT_EQ(c.cad.OdmaSave(shown, show, 0), 0) << "the dialog's default answer";
  EXPECT_EQ(Text(shown, "FILE_NAME"), folder + "Document3.KORPart") << "Document2 is the PDM's already";
  EXPECT_EQ(ObjectCount(), 2u);
  IVtRecordList refused = Row(folder, "KORWhatever");
  EXPECT_NE(c.cad.Save(refused), 0) << "no class takes that type";
  EXPECT_EQ(Text(refused, "FILE_NAME"), folder);
}

// A value the document's attribute cannot hold is left out, the others stored, and the PDM tells which; the
// next save that stores every value tells nothing.
TEST_F(KORPdmAutomationSaveTest, AValueTheAttributeCannotHoldIsLeftOutAndToldByRefusedValues) {
  const std::string path = WorkFile("flange.KORPart", "flange");
  IVtRecordList list = Row(path, "KORPart");
  for (const char* header : {"RQX_PART_NUMBER", "RQX_SOURCE"}) ASSERT_EQ(list.AddHeader(header, 257, 1), 0);
  ASSERT_EQ(list.SetValueAsString("RQX_PART_NUMBER", 0, u"FL-1"), 0);
  ASSERT_EQ(list.SetValueAsString("RQX_SOURCE", 0, KORUnicodeString::FromUTF8(std::string(40, 's'))), 0);
  ASSERT_EQ(c.cad.Save(list), 0);
  IVtRecordList refused = c.cad.GetRefusedValues();
  ASSERT_EQ(refused.GetRecordCount(), 1);
  EXPECT_EQ(Text(refused, "ATTRIBUTE_NAME"), "RQX_SOURCE");
  EXPECT_NE(Text(refused, "REASON").find("holds 40 characters; its column holds at most 33"), std::string::npos);
  KORPdmRecord stored;
  ASSERT_TRUE(KORPdmRunningClient()->Session(0).ObjectStore()
                  .GetAttributes({C::Part, static_cast<int32_t>(Number(list, "OBJECT_ID"))}, {"RQX_PART_NUMBER"}, stored)
                  .IsOk());
  EXPECT_EQ(stored.GetValue("RQX_PART_NUMBER").AsString(), "FL-1");
  ASSERT_EQ(list.SetValueAsString("RQX_SOURCE", 0, u"made"), 0);
  ASSERT_EQ(c.cad.Save(list), 0);
  EXPECT_EQ(c.cad.GetRefusedValues().GetRecordCount(), 0);
}
