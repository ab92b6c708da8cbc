// The runner behind `korva run`: exit statuses, the failing script line, arguments, the journal, a fresh
// session per run, and the example main job.
#include "KORScriptRunner.h"

#include "KORAutomationFixture.h"

#include "KORSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the script command in-process on Lua files written to a temporary folder, and judges it by
// its returned status and by what it wrote to two string streams. A test makes a file with Script,
// hands its path to Run among the command's words, then reads the streams. Those streams hold the
// latest run only, so anything to be checked about one run must be read before the next. The files
// stay in the folder between runs, which lets a later script find what an earlier one left.
class KORScriptRunnerTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running. With an empty folder the script paths
  // would be relative and the files would land in the working directory.
  void SetUp() override { ASSERT_FALSE(_folder.empty()); }
  // The stream is a temporary, so the file is flushed and closed before the path is returned and
  // the runner can read all of it. A name used again overwrites the file, which the loops over
  // cases rely on.
  std::string Script(const std::string& name, const std::string& code) {
    const std::string path = (_folder / name).string();
    std::ofstream(path) << code;
    return path;
  }
  // Both streams are emptied first, so a message from an earlier case cannot satisfy a check on
  // this one.
  int Run(std::vector<std::string> words) {
    _out.str({});
    _err.str({});
    return KORRunScriptCommand(words, _out, _err);
  }

  // Must stay declared before _folder: members are initialised in order of declaration, and
  // _folder takes its path from this one.
  KORTestFolder _folderOwner{"korautomation"};
  const std::filesystem::path _folder{_folderOwner.Path()};
  std::ostringstream _out;
  std::ostringstream _err;
};

TEST_F(KORScriptRunnerTest, AScriptThatFailsGivesNonZeroAndNamesItsLine) {
  struct Case {
    const char* code;
    const char* says;
  };
  const Case cases[] = {
      {"local x = 1\nlocal y = 2\nerror('the bolt is missing')\n", "fail.lua:3: the bolt is missing"},
      {"print('start')\nlocal d = app.Documents:Open('/no/such/Part.KORPart')\n", "fail.lua:2: Open: cannot open"},
      {"local x = 1\n\nlocal = 3\n", "fail.lua:3:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string path = Script("fail.lua", c.code);
    EXPECT_EQ(Run({path}), KORScriptRunFailed);
    EXPECT_NE(_err.str().find(c.says), std::string::npos) << _err.str();
  }
}

TEST_F(KORScriptRunnerTest, ASucceedingScriptGetsItsArgumentsAndGivesZero) {
  // The words after the script path arrive both as the chunk's varargs and in the arg table, where
  // #arg is 2 because the path itself is not counted. Lua's print puts a tab between its values,
  // hence "left+right", a tab, then 0 documents.
  const std::string path = Script("ok.lua", "local a, b = ...\nassert(arg[1] == a and arg[2] == b and #arg == 2)\n"
                                            "print(a .. '+' .. b, app.Documents.Count)\n");
  EXPECT_EQ(Run({path, "left", "right"}), KORScriptRunSucceeded) << _err.str();
  EXPECT_EQ(_out.str(), "left+right\t0\n");
  EXPECT_EQ(_err.str(), "");
}

TEST_F(KORScriptRunnerTest, AScriptRequiresTheModulesBesideIt) {
  // The module is found although the test sets no search path, and its function uses the same
  // global app as the main script.
  Script("parts.lua", "return { make = function(n) local d = app.Documents:Add('Part') d.Product.PartNumber = n return d end }\n");
  const std::string path = Script("main.lua", "local parts = require('parts')\nprint(parts.make('Pin').Product.PartNumber)\n");
  EXPECT_EQ(Run({path}), KORScriptRunSucceeded) << _err.str();
  EXPECT_EQ(_out.str(), "Pin\n");
}

TEST_F(KORScriptRunnerTest, EachRunStartsAFreshSessionAndEndsIt) {
  // The first three dots are the script's argument and the next two join strings, so the part is
  // saved in the folder passed to Run. The script leaves its document open and an answer queued
  // for a window it never shows; neither may turn the run into a failure.
  const std::string make = Script("make.lua", "local d = app.Documents:Add('Part') d:SaveAs(... .. '/P.KORPart')\n"
                                              "host.answer('SomeWindow', 'OK')\n");
  const std::string count = Script("count.lua", "assert(app.Documents.Count == 0, 'documents left from before')\n");
  EXPECT_EQ(Run({make, _folder.string()}), KORScriptRunSucceeded) << _err.str();
  // The session pointer is global to the process, so one left behind here would be visible to the
  // next run and to later tests.
  EXPECT_EQ(KORSession::GetPtrSession(), nullptr);
  EXPECT_EQ(Run({count}), KORScriptRunSucceeded) << _err.str();
  EXPECT_TRUE(std::filesystem::exists(_folder / "P.KORPart"));
}

TEST_F(KORScriptRunnerTest, OsExitEndsTheScriptWithItsStatusAndTheSessionStillEnds) {
  struct Case {
    const char* code;
    int status;
  };
  // The standard os.exit would end the test process itself; here Run has to come back with the
  // status. True and no argument count as success, 0, and false as 1, as in standard Lua.
  const Case cases[] = {{"os.exit(3)", 3}, {"os.exit(true)", 0}, {"os.exit(false)", 1}, {"os.exit()", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string path = Script("exit.lua", std::string("app.Documents:Add('Part')\n") + c.code + "\nprint('after')\n");
    EXPECT_EQ(Run({path}), c.status);
    EXPECT_EQ(_out.str().find("after"), std::string::npos);
    // Leaving early is no error, so nothing is reported even for status 3.
    EXPECT_EQ(_err.str(), "");
    EXPECT_EQ(KORSession::GetPtrSession(), nullptr);
  }
}

TEST_F(KORScriptRunnerTest, TheJournalIsPrintedWhenAskedEvenAfterAFailure) {
  const std::string path = Script("j.lua", "print('working')\nerror('stop')\n");
  EXPECT_EQ(Run({"--journal", path}), KORScriptRunFailed);
  // The header directly follows the script's own output, which pins the order: first what the
  // script printed, then the journal.
  EXPECT_NE(_out.str().find("working\n--- journal ---\n"), std::string::npos) << _out.str();
  EXPECT_EQ(Run({path}), KORScriptRunFailed);
  EXPECT_EQ(_out.str().find("--- journal ---"), std::string::npos);
}

// Asking for help is no error: the usage, every option of `korva run` in it, on standard output.
TEST_F(KORScriptRunnerTest, HelpPrintsTheWholeUsageAndGivesZero) {
  const std::string path = Script("ok.lua", "print('never')\n");
  // Only the first element names its type; the braces after it take the same one. The last line
  // shows that help wins over another option and a script path, and the script is not run.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"--help"}, {"-h"}, {"--journal", "--help", path}}) {
    EXPECT_EQ(Run(words), KORScriptRunSucceeded) << _err.str();
    EXPECT_NE(_out.str().find("usage: korva run"), std::string::npos) << _out.str();
    for (const char* option : {"--journal", "--no-ui", "--modules", "--record capture|replay", "--record-file"})
      EXPECT_NE(_out.str().find(option), std::string::npos) << option;
    EXPECT_EQ(_out.str().find("never"), std::string::npos);
    EXPECT_EQ(_err.str(), "");
  }
}

TEST_F(KORScriptRunnerTest, ACommandLineOrModuleThatCannotStartASessionGivesTwo) {
  const std::string path = Script("ok.lua", "print('never')\n");
  // In order: no words at all, an option without a script, an option without its value, an unknown
  // option, and a folder that holds no module libraries. The first four are wrong as command
  // lines, the last only fails on loading, yet all give the same status.
  const std::vector<std::vector<std::string>> lines = {
      {}, {"--journal"}, {"--modules"}, {"--verbose", path}, {"--modules", _folder.string(), path}};
  for (const auto& words : lines) {
    EXPECT_EQ(Run(words), KORScriptRunNoSession);
    EXPECT_EQ(_out.str().find("never"), std::string::npos);
    EXPECT_FALSE(_err.str().empty());
  }
  // A module folder without the module's libraries says which one does not load.
  Run({"--modules", _folder.string(), path});
  EXPECT_NE(_err.str().find("KORVtiDLL"), std::string::npos) << _err.str();
}

TEST_F(KORScriptRunnerTest, TheModuleLibrariesLoadForTheRunAndLeaveWithIt) {
  const std::string path = Script("m.lua", "print(app.Name, app.Documents.Count)\n");
  EXPECT_EQ(Run({"--modules", KOR_TEST_LIB_DIR, path}), KORScriptRunSucceeded) << _err.str();
  EXPECT_EQ(_out.str(), "KORVA\t0\n");
  // Unloaded at the end of the run: a second run loads them again.
  EXPECT_EQ(Run({"--modules", KOR_TEST_LIB_DIR, path}), KORScriptRunSucceeded) << _err.str();
}

TEST_F(KORScriptRunnerTest, TheExampleMainJobRuns) {
  const std::string demo = std::string(KOR_TEST_SOURCE_DIR) + "/examples/demo.lua";
  // This runs the example from the source tree, with the test folder as its argument and place for
  // its files. The texts expected below are the example's own output, so a change to demo.lua has
  // to be followed here.
  EXPECT_EQ(Run({demo, _folder.string()}), KORScriptRunSucceeded) << _err.str();
  EXPECT_NE(_out.str().find("Opened Gearbox.KORDrawing: 5 documents in session"), std::string::npos) << _out.str();
  EXPECT_NE(_out.str().find("Bolt-M8.4 -> " + (_folder / "Bolt-M8.KORPart").string() + " at (160, 0, 12)"),
            std::string::npos)
      << _out.str();
  EXPECT_NE(_out.str().find("TitleNumber = \"Gearbox\""), std::string::npos) << _out.str();
  EXPECT_TRUE(std::filesystem::exists(_folder / "Gearbox.KORProduct"));
}

}  // namespace
