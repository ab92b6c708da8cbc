// The process searches around a disconnect that automated tests of an installation ask for: the listings of
// the machine's processes, the lines naming the PDM client on standard output and in "VTProcessSearch.txt",
// and the wait after the disconnect on a clock that does not sleep. A stand-in client process runs under a
// name of the client's.
#include "session/KORVtiProcessSearch.h"

#include "KORTestEnv.h"
#include "KORTestFolder.h"
#include "KORTraceChannel.h"
#include "KORVtiDlgService.h"
#include "KORVtiTraces.h"
#include "WinProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The variables are read once for the process: set before any case runs.
class SearchVariables : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("PLW_QTR_OUT", "1", 1);
    setenv("IN_QTR_MKPUtility", "1", 1);
  }
};
const ::testing::Environment* const variables = ::testing::AddGlobalTestEnvironment(new SearchVariables);

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

class KORVtiProcessSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KORVtiSetUI(0);
    _traceWasOn = GetTraceVti().IsOn();
    GetTraceVti().SetOn(true);
    // A process of the client's name: the system's sleep under another name.
    _clientName = "VantorelT" + std::to_string(getpid() % 100000);
    _client = _folder.File(_clientName);
    std::filesystem::copy_file("/bin/sleep", _client);
  }
  void TearDown() override {
    GetTraceVti().SetOn(_traceWasOn);
    KORVtiSetUI(1);
  }
  void StartClient() { ASSERT_EQ(_process.Start({_client, "120"}), S_OK); }
  KORVtiProcessSearch Search() {
    return KORVtiProcessSearch([this](std::chrono::seconds delay) { _waited.push_back(delay); });
  }

  KORTestFolder _folder{"processsearch"};
  KORTestEnv _temporary{"KOR_TMP", _folder.Path().c_str()};
  std::string _clientName;
  std::string _client;
  KORProcess _process;
  std::vector<std::chrono::seconds> _waited;
  bool _traceWasOn = false;
};

TEST_F(KORVtiProcessSearchTest, BeforeTheDisconnectTheClientsProcessesAndThenAllAreListed) {
  StartClient();
  KORTraceCapture traces("KORVti");
  ::testing::internal::CaptureStdout();
  Search().Before();
  const std::string out = ::testing::internal::GetCapturedStdout();
  const auto client = out.find(_clientName);
  ASSERT_NE(client, std::string::npos) << out;
  // Then the full listing, with its heading.
  const auto all = out.find(" PID ", client);
  EXPECT_NE(all, std::string::npos) << out;
  EXPECT_NE(out.find(_client, all), std::string::npos) << "the full listing shows the command line";
  EXPECT_TRUE(traces.Contains("  -- Vantorel process found before Disconnection"));
  EXPECT_TRUE(traces.Contains(" -- All Process on this machine BEFORE Disconnection"));
  EXPECT_TRUE(_waited.empty());
}

TEST_F(KORVtiProcessSearchTest, AfterTheDisconnectAClientStillRunningIsWrittenToTheResultFile) {
  StartClient();
  KORVtiProcessSearch search = Search();
  KORTraceCapture traces("KORVti");
  ::testing::internal::CaptureStdout();
  search.After();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(_waited, std::vector<std::chrono::seconds>{KORVtiProcessSearch::kWaitAfterDisconnect});
  EXPECT_EQ(KORVtiProcessSearch::ResultFile(), _folder.File("VTProcessSearch.txt"));
  const std::string found = ReadAll(KORVtiProcessSearch::ResultFile());
  EXPECT_NE(found.find(_client + " 120"), std::string::npos) << found;
  for (const std::string& line : KORVtiProcessSearch::ClientLines(found)) EXPECT_NE(out.find(line), std::string::npos);
  EXPECT_TRUE(traces.Contains("  -- WARNING! Vantorel process FOUND AFTER Disconnection !!!! --"));
  EXPECT_TRUE(traces.Contains("  -- All Process on this machine AFTER Disconnection --"));

  // The client ended: the next search no longer finds it.
  ASSERT_EQ(_process.Kill(), S_OK);
  ::testing::internal::CaptureStdout();
  search.After();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadAll(KORVtiProcessSearch::ResultFile()).find(_client), std::string::npos);
  EXPECT_EQ(_waited.size(), 2u);
}

TEST_F(KORVtiProcessSearchTest, WithTheUserInterfaceOnNothingIsListedNorWaitedFor) {
  StartClient();
  KORVtiSetUI(1);
  EXPECT_FALSE(KORVtiProcessSearch::IsActive());
  KORTraceCapture traces("KORVti");
  ::testing::internal::CaptureStdout();
  KORVtiProcessSearch search = Search();
  search.Before();
  search.After();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(traces.Lines().empty());
  EXPECT_TRUE(_waited.empty());
  EXPECT_FALSE(std::filesystem::exists(KORVtiProcessSearch::ResultFile()));
}

TEST(KORVtiProcessSearchLinesTest, TheClientsLinesAreKeptInAnyLetterCase) {
  EXPECT_EQ(KORVtiProcessSearch::ClientLines("  1 init\n  2 vantorel\n  3 VANTOREL-Server\n  4 Vanto rel\n  5 myVantorelX"),
            (std::vector<std::string>{"  2 vantorel", "  3 VANTOREL-Server", "  5 myVantorelX"}));
  EXPECT_TRUE(KORVtiProcessSearch::ClientLines("").empty());
}

}  // namespace
