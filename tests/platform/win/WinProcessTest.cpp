// Process start with an argument vector: arguments arrive unchanged, no shell reads them, exit codes return.
#include "WinProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Starts real programs through KORProcess and checks what they received and how they ended. A
// program's output goes to a file in the temporary folder; Slurp reads that file back, which must
// wait until Wait has returned, because the program may still be writing before then. The tests
// remove their output files at the end.
std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string TempPath(const char* name) { return std::string(::testing::TempDir()) + name; }

}  // namespace

TEST(WinProcess, ArgumentsReachTheProgramUnchanged) {
  const std::string out = TempPath("kor_process_args.txt");
  KORProcess p;
  KORProcessOptions options;
  options.standardOutput = out;
  // Were a shell involved, the separator, the quote and the substitution would act.
  ASSERT_EQ(p.Start({"printf", "%s|", "two words", "a;rm -rf x", "\"q\"", "$(id)"}, options), S_OK);
  int code = -1;
  ASSERT_EQ(p.Wait(&code), S_OK);
  EXPECT_EQ(code, 0);
  // printf repeats its format while arguments remain, so each of the four texts is followed by its
  // own bar and the borders between arguments stay visible.
  EXPECT_EQ(Slurp(out), "two words|a;rm -rf x|\"q\"|$(id)|");
  std::remove(out.c_str());
}

TEST(WinProcess, ExitCodesEnvironmentAndFolder) {
  struct Case {
    std::vector<std::string> argv;
    int code;
  };
  // A process ended by a signal reports 128 plus the signal's number, as shells do: kill -9 gives
  // 128 + 9 = 137.
  const Case cases[] = {{{"true"}, 0}, {{"false"}, 1}, {{"sh", "-c", "exit 7"}, 7}, {{"sh", "-c", "kill -9 $$"}, 137}};
  for (const auto& c : cases) {
    KORProcess p;
    ASSERT_EQ(p.Start(c.argv), S_OK) << c.argv.back();
    int code = -1;
    ASSERT_EQ(p.Wait(&code), S_OK);
    EXPECT_EQ(code, c.code) << c.argv.back();
    EXPECT_FALSE(p.IsStarted());
  }

  const std::string out = TempPath("kor_process_env.txt");
  KORProcess p;
  KORProcessOptions options;
  options.environment = {"KOR_PROCESS_TEST=value with spaces"};
  options.workingDirectory = "/";
  options.standardOutput = out;
  ASSERT_EQ(p.Start({"sh", "-c", "printf '%s:%s' \"$KOR_PROCESS_TEST\" \"$PWD\""}, options), S_OK);
  // The exit code may be left out by passing null.
  ASSERT_EQ(p.Wait(nullptr), S_OK);
  EXPECT_EQ(Slurp(out), "value with spaces:/");
  std::remove(out.c_str());
}

TEST(WinProcess, RefusalsAndCleanUp) {
  KORProcess p;
  EXPECT_EQ(p.Start({}), E_INVALIDARG);
  // Error 2 is "file not found". Start itself reports the program that cannot be run, so the
  // object stays unstarted and the Wait below is refused.
  EXPECT_EQ(p.Start({"/no/such/program"}), HRESULT_FROM_WIN32(2));
  EXPECT_EQ(p.Wait(nullptr), E_UNEXPECTED) << "nothing was started";
  {
    KORProcess sleeper;
    ASSERT_EQ(sleeper.Start({"sleep", "30"}), S_OK);
    EXPECT_EQ(sleeper.Start({"true"}), E_UNEXPECTED) << "one process per object";
  }  // killed and reaped here rather than left running
  KORProcess sleeper;
  ASSERT_EQ(sleeper.Start({"sleep", "30"}), S_OK);
  ASSERT_EQ(sleeper.Kill(), S_OK);
  EXPECT_FALSE(sleeper.IsStarted());
}
