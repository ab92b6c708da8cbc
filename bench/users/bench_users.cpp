// N users (N = 1, 4 and 16) each saving a new product of 100 parts into one PDM installation at the same
// moment, each user a korva process of his own (started by kor-users, as examples/many_users.lua runs it):
// the figure is the wall time from the start of all N to the end of the last, beside one user's save alone
// measured in the same run (alone_s) and the ratio of the total to N times that (x_alone). Goal: at 16 users
// within 1.5x of 16 saves alone, that is no collapse under contention. Each process connects and saves; the
// products are built on disk before the clock starts.
#include "KORPdmClient.h"
#include "KORPdmSetup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kParts = 100;
constexpr const char* kPassword = "secret";

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A fresh installation with the users user1 .. userN (password pw<n>), each with an empty work folder.
struct Installation {
  fs::path root;
  fs::path folder;
  explicit Installation(int users) {
    char pattern[] = "/tmp/bench-users-XXXXXX";
    if (!::mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    root = pattern;
    folder = root / "pdm";
    KORPdmInitOptions options;
    options.folder = folder.string();
    options.password = kPassword;
    options.strength = KORPdmHashStrength::Minimum;
    if (auto status = KORPdmInitInstallation(options); !status) throw std::runtime_error(status.Message());
    std::unique_ptr<KORPdmClient> client;
    if (auto status = KORPdmClient::Start(folder.string(), client); !status) throw std::runtime_error(status.Message());
    KORPdmSession& admin = client->CreateSession();
    if (!admin.OpenDatabaseConnection("VANTOREL", kPassword) || !admin.UserLogin("admin", kPassword))
      throw std::runtime_error("cannot log in to the fresh installation");
    for (int user = 1; user <= users; ++user) {
      const std::string login = "user" + std::to_string(user);
      if (auto status = admin.Database().AddUser(login, "pw" + std::to_string(user), false, KORPdmHashStrength::Minimum);
          !status)
        throw std::runtime_error(status.Message());
      fs::create_directories(root / ("work" + std::to_string(user)));
    }
  }
  ~Installation() {
    std::error_code ignored;
    // Vault copies are read-only; their folders are not, so the whole tree goes.
    fs::remove_all(root, ignored);
  }
};

// kor-users running many_users.lua STEP for `users` users at once on the installation; the wall time in
// seconds. Every user's run must end well.
double RunUsers(const Installation& pdm, int users, const std::string& step, const std::string& product) {
  const fs::path logs = pdm.root / ("logs-" + step + "-" + product + "-" + std::to_string(users));
  fs::create_directories(logs);
  const std::string command =
      "VANTOREL_INSTALL=" + Quoted(pdm.folder.string()) + " VANTOREL_DB_PASSWORD=" + kPassword + " " KOR_USERS_TOOL +
      " --out " + Quoted(logs.string()) + " --users " + std::to_string(users) + " -- " KOR_KORVA " run " +
      KOR_MANY_USERS_SCRIPT + " " + step + " " + Quoted((pdm.root / "work{user}").string()) +
      " user{user} pw{user} " + product + "{user} " + std::to_string(kParts) + " > " + Quoted((logs / "users.txt").string());
  const auto start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) throw std::runtime_error("kor-users failed: " + command);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::ifstream lines(logs / "users.txt");
  std::string line;
  int ended = 0;
  while (std::getline(lines, line)) {
    if (line.find(": exit status 0 ") == std::string::npos) throw std::runtime_error("a user's run failed: " + line);
    ++ended;
  }
  if (ended != users) throw std::runtime_error("not every user's run ended");
  for (int user = 1; user <= users; ++user) {
    std::ifstream log(logs / ("user" + std::to_string(user) + ".log"));
    std::stringstream text;
    text << log.rdbuf();
    if (text.str().find("Save Interrupted") != std::string::npos || text.str().find("VANTOREL:") != std::string::npos)
      throw std::runtime_error("user " + std::to_string(user) + "'s save failed:\n" + text.str());
  }
  return seconds;
}

void BM_UsersSavingAtOnce(benchmark::State& state) {
  const int users = static_cast<int>(state.range(0));
  double total = 0;
  double alone = 0;
  for (auto _ : state) {
    Installation pdm(users);
    // One user's save alone first, into the same installation, for the ratio.
    RunUsers(pdm, 1, "build", "Alone");
    alone = RunUsers(pdm, 1, "save", "Alone");
    RunUsers(pdm, users, "build", "Product");
    total = RunUsers(pdm, users, "save", "Product");
    state.SetIterationTime(total);
  }
  state.counters["users"] = users;
  state.counters["total_s"] = total;
  state.counters["alone_s"] = alone;
  state.counters["x_alone"] = total / (users * alone);
}

}  // namespace

BENCHMARK(BM_UsersSavingAtOnce)->Arg(1)->Arg(4)->Arg(16)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
