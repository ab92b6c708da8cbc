// The PDM's scripts as the CAD session finds them: which lines define a script's function, and the scripts
// of the script folder listed with their functions.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "KORTestEnv.h"
#include "KORTestFolder.h"
#include "KORVtiPdmScripts.h"

namespace {

namespace fs = std::filesystem;

// One script line with the function searched for; defines is the exact number the check has to
// return, 1 when the line defines the function and 0 when it does not.
struct LineCase {
  const char* label;
  const char* line;
  const char* function;
  int defines;
};

class KORVtiScriptFunctionTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(KORVtiScriptFunctionTest, ALineDefinesTheFunctionOnlyWithABlankAfterTheKeywordAndAParenthesisAfterTheName) {
  KORTestFolder folder("korscripts");
  const fs::path file = fs::path(folder.Path()) / "script.ebs";
  // The tested line stands second, so the check has to read past a line that defines nothing. The
  // stream is a temporary: it is closed at the end of this statement, before the check opens the
  // file.
  std::ofstream(file) << "-- a script\n" << GetParam().line << "\n  return 1\nend\n";
  EXPECT_EQ(S_CheckScriptFileForFunction(KORUnicodeString::FromUTF8(file.string()),
                                         KORUnicodeString::FromUTF8(GetParam().function)),
            GetParam().defines);
}

// Letter case is ignored in the keyword and in the name, and blanks may stand before the keyword
// and before the parenthesis: "  Function   foo (x)  " defines Foo. A longer name does not match:
// in "function Foobar(x)" the text after Foo is "bar", not a parenthesis.
const LineCase kLines[] = {
    {"Plain", "function Foo(x)", "Foo", 1},
    {"CaseAndBlanks", "  Function   foo (x)  ", "Foo", 1},
    {"UpperCaseKeyword", "FUNCTION MyFunc (", "myfunc", 1},
    {"NoBlankAfterKeyword", "functionFoo(x)", "Foo", 0},
    {"LongerName", "function Foobar(x)", "Foo", 0},
    {"NameWithSuffix", "function myfuncX(", "myfunc", 0},
    {"NoParenthesis", "function Foo", "Foo", 0},
    {"Call", "Foo(1)", "Foo", 0},
};
INSTANTIATE_TEST_SUITE_P(Lines, KORVtiScriptFunctionTest, ::testing::ValuesIn(kLines),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(KORVtiScriptsListTest, TheScriptsOfTheFolderAreListedWithTheirFunctionsInStep) {
  KORTestFolder folder("korscripts");
  auto write = [&](const char* name, const char* text) { std::ofstream(fs::path(folder.Path()) / name) << text; };
  write("a.ebs", "function a(x)\nend\n");
  write("b.BS", "function b()\nend\n");
  write("c.EBS", "function c()\nend\n");     // the extension is told apart by case
  write("d.txt", "function d()\nend\n");     // no script
  write("e.ebs", "function other()\nend\n");  // its function is not the one it is named after
  // A folder with a script's extension must not be listed, so the extension alone does not make an
  // entry.
  fs::create_directory(fs::path(folder.Path()) / "f.ebs");
  KORTestEnv qtr("QTR_FOR_SCRIPTS", "1");
  KORTestEnv tmp("PLW_QTR_TMP", folder.Path().c_str());
  KORListValKORUnicodeString files, functions;
  // The leftover entry shows that the call empties its output lists first: were it to append,
  // three files would be counted below instead of two.
  files.Append(KORUnicodeString("stale"));
  VantorelGetScriptsList(files, functions);
  ASSERT_EQ(files.Size(), 2);
  ASSERT_EQ(functions.Size(), 2);
  // The lists count from 1, and one index names a script in the first and its function in the
  // second.
  EXPECT_EQ(files[1].ToUTF8(), "a.ebs");
  EXPECT_EQ(functions[1].ToUTF8(), "a");
  EXPECT_EQ(files[2].ToUTF8(), "b.BS");
  EXPECT_EQ(functions[2].ToUTF8(), "b");

  // Both lists still hold the two entries of the call before, so the zero sizes below prove that
  // they are emptied on failure too.
  KORTestEnv gone("PLW_QTR_TMP", (folder.Path() + "/missing").c_str());
  VantorelGetScriptsList(files, functions);
  EXPECT_EQ(files.Size(), 0) << "an unreadable folder lists nothing";
  EXPECT_EQ(functions.Size(), 0);
}

}  // namespace
