// The PDM's scripts run for a CAD integration: the function the script table registers, called in a sandbox
// with the objects of the rows, each run journaled; and the database connection that writes the table.
#include <filesystem>
#include <fstream>
#include <string>

#include "KORPdmAutomationFixture.h"

namespace {

namespace C = KORPdmDefaultClass;
namespace fs = std::filesystem;

// Each test starts with a logged-in connection and one part made from wheel.KORPart through
// session 0 of the running client. Scripts are written to the script folder and registered through
// that session, then called by function name through c.cad. A call answers only a status. What the
// script returned or printed, or why it failed, is read from the last VantorelScript entry of the
// journal.
class KORPdmAutomationScriptsTest : public KORPdmAutomationTest {
 protected:
  void SetUp() override {
    KORPdmAutomationTest::SetUp();
    c = LoggedIn();
    KORPdmRecord record;
    ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("wheel.KORPart", "wheel"))).IsOk());
    ASSERT_TRUE(Admin().ObjectStore().CreateObject(C::Part, record, part).IsOk());
  }
  void TearDown() override {
    // The connection is let go before the base class tears down, because the member itself lives
    // until the fixture is destroyed and would otherwise hold its automation objects past that
    // point.
    c = Connection();
    KORPdmAutomationTest::TearDown();
  }
  static KORPdmSession& Admin() { return KORPdmRunningClient()->Session(0); }

  // The script file in the installation's script folder, registered under its function.
  void AddScript(const std::string& function, const std::string& file, const std::string& text) {
    const fs::path folder = *Admin().ConfigValue("$Local\\Directory Structure\\ScriptDirectory");
    fs::create_directories(folder);
    // Only the last part of the path is used for writing, so "../Go.ebs" lands in the folder as
    // Go.ebs while the table row below keeps the path as given. That case is therefore refused for
    // its registered path. The stream is a temporary, so the text is flushed and closed before the
    // script is called.
    std::ofstream(folder / fs::path(file).filename(), std::ios::binary | std::ios::trunc) << text;
    KORPdmRecordList row;
    ASSERT_TRUE(row.AddHeader("SCRIPT_NAME", 257, KORPdmType::Text).IsOk());
    ASSERT_TRUE(row.AddHeader("FILE_NAME", 257, KORPdmType::Text).IsOk());
    ASSERT_TRUE(row.SetValueAsString(0, "SCRIPT_NAME", function).IsOk());
    ASSERT_TRUE(row.SetValueAsString(0, "FILE_NAME", file).IsOk());
    ASSERT_TRUE(Admin().ObjectStore().InsertIntoTable("RQX_SCRIPT_FILE", row).IsOk());
  }
  // The row holds nothing but the two ids, so the file name and revision a script sees must come
  // from the object itself. The checks are EXPECT because ASSERT cannot be used in a function that
  // returns a value.
  IVtRecordList PartRow() {
    IVtRecordList rows = c.application.NewRecordList();
    EXPECT_EQ(rows.AddHeader("OBJECT_ID", 4, 3), 0);
    EXPECT_EQ(rows.AddHeader("CLASS_ID", 2, 2), 0);
    EXPECT_EQ(rows.SetValueAsInteger("OBJECT_ID", 0, part.objectId), 0);
    EXPECT_EQ(rows.SetValueAsSmallInt("CLASS_ID", 0, part.classId), 0);
    return rows;
  }
  // With no run journaled this answers a default entry, so a test fails on its text comparison
  // instead of calling back() on an empty vector.
  static KORUIEntry LastRun() {
    auto runs = KORUIJournal::Instance().EntriesFor("VantorelScript");
    return runs.empty() ? KORUIEntry() : runs.back();
  }

  Connection c;
  KORPdmObjectRef part;
};

TEST_F(KORPdmAutomationScriptsTest, TheRegisteredFunctionRunsOnTheObjectsOfTheRowsAndEachRunIsJournaled) {
  // What the script prints and what it returns are checked apart: the printed line must arrive in
  // the entry's content, the returned count after "answered" in its text.
  AddScript("Stamp", "Stamp.ebs",
            "function Stamp(objects)\n"
            "  for _, o in ipairs(objects) do print('stamping ' .. o.file_name .. ' ' .. o.revision) end\n"
            "  return #objects\n"
            "end\n");
  ASSERT_EQ(c.cad.InvokeScriptWithList(PartRow(), "Stamp"), 0);
  KORUIEntry run = LastRun();
  EXPECT_EQ(run.event, "script");
  EXPECT_NE(run.text.find("Stamp.ebs: Stamp ran on " + std::to_string(part.classId) + "/" + std::to_string(part.objectId) +
                          " wheel.KORPart A; answered 1"),
            std::string::npos)
      << run.text;
  EXPECT_EQ(run.content, "stamping wheel.KORPart A\n");

  // Without a list the function still gets an empty table rather than nil: ipairs and # would
  // raise an error on nil, whereas here the loop does nothing and #objects is 0.
  ASSERT_EQ(c.cad.InvokeScript("Stamp"), 0);
  EXPECT_NE(LastRun().text.find("answered 0"), std::string::npos) << "no objects without a list: " << LastRun().text;
  EXPECT_EQ(KORUIJournal::Instance().EntriesFor("VantorelScript").size(), 2u);
}

TEST_F(KORPdmAutomationScriptsTest, TheSandboxOffersNoFilesNoSystemAndNoLoadingOfOtherCode) {
  // tostring turns a missing global into "nil", so the concatenation cannot fail. Nine names are
  // probed, giving nine times nil, and the closing OK shows that the string library is still there
  // apart from string.dump.
  AddScript("Probe", "Probe.ebs",
            "function Probe()\n"
            "  return tostring(io) .. ' ' .. tostring(os) .. ' ' .. tostring(require) .. ' ' .. tostring(load) .. ' ' ..\n"
            "         tostring(dofile) .. ' ' .. tostring(loadfile) .. ' ' .. tostring(package) .. ' ' .. tostring(debug) ..\n"
            "         ' ' .. tostring(string.dump) .. ' ' .. string.upper('ok')\n"
            "end\n");
  ASSERT_EQ(c.cad.InvokeScript("Probe"), 0);
  EXPECT_NE(LastRun().text.find("answered nil nil nil nil nil nil nil nil nil OK"), std::string::npos) << LastRun().text;
}

// One call of Go that must fail: what is registered beforehand, the status expected, and a piece
// of the text the journal must hold.
struct RefusedCase {
  const char* label;
  const char* function;  // registered in the table unless null
  const char* file;
  const char* text;
  int status;
  const char* journaled;
};

class KORPdmScriptRefusalTest : public KORPdmAutomationScriptsTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(KORPdmScriptRefusalTest, ARunThatCannotBeMadeFailsAndSaysWhy) {
  const RefusedCase& row = GetParam();
  // A null function leaves Go unregistered, which is the row that expects 10 instead of 1.
  if (row.function) AddScript(row.function, row.file, row.text);
  EXPECT_EQ(c.cad.InvokeScriptWithList(PartRow(), "Go"), row.status);
  EXPECT_NE(LastRun().text.find(row.journaled), std::string::npos) << LastRun().text;
}

// Status 10 means the table has no such function; 1 covers the rows where Go is registered but its
// run fails. EndlessLoop can only finish if the run is cut off from outside the script. ByteCode
// starts with the mark of a precompiled Lua chunk; the hex escape ends at 1b because L is no hex
// digit.
const RefusedCase kRefusals[] = {
    {"NotRegistered", nullptr, "", "", 10, "no script registers the function Go"},
    {"OutsideTheScriptFolder", "Go", "../Go.ebs", "function Go() end", 1, "is no file of the script folder"},
    {"NoSuchFunction", "Go", "Go.ebs", "function Other() end", 1, "defines no function Go"},
    {"ScriptError", "Go", "Go.ebs", "function Go() error('broken plate') end", 1, "broken plate"},
    {"EndlessLoop", "Go", "Go.ebs", "function Go() while true do end end", 1, "the script ran too long"},
    {"ByteCode", "Go", "Go.ebs", "\x1bLua", 1, "Go failed"},
};
// The label becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, KORPdmScriptRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORPdmAutomationScriptsTest, TheDatabaseConnectionWritesTheScriptTableOnItsPrimarySite) {
  IVtConnectedDatabase database = c.session.GetDatabaseConnection().GetDatabase();
  ASSERT_TRUE(database.IsBound());
  EXPECT_TRUE(database.GetSites().GetCurrentSite().IsPrimary());
  IVtRecordList row = c.application.NewRecordList();
  ASSERT_EQ(row.AddHeader("SCRIPT_NAME", 33, 1), 0);
  ASSERT_EQ(row.AddHeader("FILE_NAME", 64, 1), 0);
  ASSERT_EQ(row.SetValueAsString("SCRIPT_NAME", 0, "Stamp"), 0);
  ASSERT_EQ(row.SetValueAsString("FILE_NAME", 0, "Stamp.ebs"), 0);
  ASSERT_EQ(database.InsertIntoTable("RQX_SCRIPT_FILE", row, 0), 0);
  EXPECT_EQ(database.TransactionCommit(), 0);
  EXPECT_NE(database.InsertIntoTable("PDM_OBJECTS", row, 0), 0) << "the PDM's own tables are not the caller's";
  KORPdmRecordList found;
  // The row is read back through the client's own session instead of the database object that
  // wrote it. A count of 1 also relies on the table holding no scripts when the test starts.
  ASSERT_TRUE(Admin().Query().RunSelect("SELECT FILE_NAME FROM RQX_SCRIPT_FILE", nullptr, -1, found).IsOk());
  EXPECT_EQ(found.RecordCount(), 1);
}

}  // namespace
