// A process that keeps a PDM database until its end, in a static as long-lived tools do, exits cleanly:
// the statements prepared on the database are freed with it, whatever else is destroyed first.
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "KORPdmTestInstallation.h"

extern char** environ;

namespace {

constexpr const char* kChildFolder = "KOR_PDM_STATIC_CHILD_FOLDER";

// Runs one test of this binary in a new process, with the installation folder in its environment.
int RunAlone(const std::string& test, const std::string& folder) {
  std::string self = "/proc/self/exe";
  std::string filter = "--gtest_filter=" + test;
  std::vector<char*> argv{self.data(), filter.data(), nullptr};
  std::vector<std::string> variables;
  for (char** e = environ; *e; ++e) variables.emplace_back(*e);
  variables.push_back(std::string(kChildFolder) + "=" + folder);
  std::vector<char*> envp;
  for (auto& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The part that runs in the child process only: the client, and so its database, stay until exit. It is
// registered only in the child, so a listing of this binary's tests never shows it.
class KeepsTheDatabaseInAStaticUntilExit : public testing::Test {
 public:
  void TestBody() override {
    const char* folder = std::getenv(kChildFolder);
    static std::unique_ptr<KORPdmClient> kept;
    ASSERT_TRUE(KORPdmClient::Start(folder, kept).IsOk());
    KORPdmSession& session = kept->CreateSession();
    ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
    ASSERT_TRUE(session.UserLogin("admin", KORTestPdmInstallation::kAdminPassword).IsOk());
    KORPdmObjectStore store = session.ObjectStore();
    KORPdmObjectRef ref;
    ASSERT_TRUE(store.CreateObject(KORPdmDefaultClass::Part, KORPdmDocumentRecord(std::string(folder) + "/work/a.KORPart"), ref));
    KORPdmRecordList list;
    (void)list.AddHeader("FILE_NAME", 257, KORPdmType::Text);
    (void)list.SetValueAsString(0, "FILE_NAME", "a.KORPart");
    KORPdmObjectRef found;
    ASSERT_TRUE(store.FindObject(list, found));
    EXPECT_EQ(found, ref);
  }
};

const bool kChildRegistered = std::getenv(kChildFolder) &&
                              (testing::RegisterTest("KORPdmStaticDatabaseChild", "KeepsTheDatabaseInAStaticUntilExit",
                                                     nullptr, nullptr, __FILE__, __LINE__,
                                                     []() -> testing::Test* { return new KeepsTheDatabaseInAStaticUntilExit; }),
                               true);

}  // namespace

TEST(KORPdmStaticDatabase, AProcessHoldingADatabaseInAStaticExitsWithZero) {
  KORPdmTestInstallation pdm;
  EXPECT_EQ(RunAlone("KORPdmStaticDatabaseChild.*", pdm.Folder()), 0);
  // The child did run: the object it made is in the database.
  std::unique_ptr<KORPdmClient> client;
  ASSERT_TRUE(KORPdmClient::Start(pdm.Folder(), client).IsOk());
  KORPdmSession& session = client->CreateSession();
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  ASSERT_TRUE(session.UserLogin("admin", KORTestPdmInstallation::kAdminPassword).IsOk());
  KORPdmRecordList list;
  (void)list.AddHeader("FILE_NAME", 257, KORPdmType::Text);
  (void)list.SetValueAsString(0, "FILE_NAME", "a.KORPart");
  KORPdmObjectRef found;
  EXPECT_TRUE(session.ObjectStore().FindObject(list, found));
}
