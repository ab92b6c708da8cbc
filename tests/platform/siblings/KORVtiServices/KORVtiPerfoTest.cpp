// Performance probes record only while the manager measures; results add up per category and label and
// are written to a text file.
#include "KORVtiPerfoManager.h"

#include "KORTestFiles.h"
#include "KORTestFolder.h"

#include <gtest/gtest.h>

namespace {

// Exercises the performance probes through the static manager, which holds the started state and
// the results for the whole process. That is why the fixture stops and resets it on both sides of
// each test. A probe lives in its own pair of braces, and its record depends on the manager still
// measuring when that scope ends.
class KORVtiPerfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KORVtiPerfoManager::Stop();
    KORVtiPerfoManager::Reset();
  }
  void TearDown() override { SetUp(); }
};

TEST_F(KORVtiPerfoTest, ProbesAddUpWhileStartedOnly) {
  { KORVtiPerfoInstance before("Save", "VantorelSave"); }
  EXPECT_TRUE(KORVtiPerfoManager::Results().empty());
  KORVtiPerfoManager::Start();
  { KORVtiPerfoInstance one("Save", "VantorelSave"); }
  { KORVtiPerfoInstance two("Save", "VantorelSave"); }
  { KORVtiPerfoInstance other("Mapping", "Load"); }
  {
    KORVtiPerfoInstance cut("Misc", "Cut");
    // The probe is still alive here, so its destructor runs after the stop and no "Misc" row
    // appears.
    KORVtiPerfoManager::Stop();
  }
  const auto& results = KORVtiPerfoManager::Results();
  ASSERT_EQ(results.size(), 2u) << "a probe stopped in flight records nothing";
  EXPECT_EQ(results[0].category, "Save");
  // Both Save probes share category and label, so three finished probes give two rows.
  EXPECT_EQ(results[0].calls, 2);
  EXPECT_GE(results[0].totalSeconds, 0.0);
  EXPECT_EQ(results[1].label, "Load");
}

TEST_F(KORVtiPerfoTest, ResultsAreWrittenToATextFile) {
  KORVtiPerfoManager::Start();
  { KORVtiPerfoInstance probe("Open - Connect", "ConnectWithUI"); }
  KORTestFolder dir;
  const std::string path = dir.File("perfo.txt");
  ASSERT_EQ(KORVtiPerfoManager::WriteResults(KORUnicodeString::FromUTF8(path)), S_OK);
  // Searching from position 0 makes this a prefix test; the measured time behind the third tab
  // varies and is not compared.
  EXPECT_EQ(KORTestReadFile(path).rfind("Open - Connect\tConnectWithUI\t1\t", 0), 0u);
  EXPECT_EQ(KORVtiPerfoManager::WriteResults(KORUnicodeString::FromUTF8(dir.File("no/such/folder/x.txt"))), E_FAIL);
}

}  // namespace
