// Configuration values in VNTREL32.INI: persistence, malformed lines, refused paths and values.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "KORPdmConfig.h"
#include "KORPdmTrace.h"
#include "KORTestFiles.h"
#include "KORTestFolder.h"

namespace {

// Loads, reads and changes configuration values in an INI file that lies in a folder of the test's
// own. A test writes the starting text, loads it into a KORPdmConfig and sets values, each
// accepted change going straight to the file. The outcome is checked through a second load or by
// reading the raw text, so it is the file that counts and not the object's memory.
class KORPdmConfigTest : public testing::Test {
 protected:
  // Only the path is set and no file is made, so a test that does not call Write starts with the
  // file missing.
  void SetUp() override { _path = (_folder / KORPdmConfig::FileName).string(); }
  void Write(const std::string& text) { KORTestWriteFile(_path, text); }
  std::string Read() { return KORTestReadFile(_path); }
  KORTestFolder _folderOwner{"korpdm-ini"};
  std::filesystem::path _folder{_folderOwner.Path()};
  std::string _path;
};

}  // namespace

TEST_F(KORPdmConfigTest, AWrittenValueIsFoundByAFreshLoadAndNothingElseIsLost) {
  Write("; site settings\n[$User\\KORVA]\nBATCH_MODE=0\n\n[$Admin\\KORVA]\nICONS_DIR=/icons\n");
  KORPdmConfig config;
  ASSERT_TRUE(KORPdmConfig::Load(_path, config).IsOk());
  // The last part of the path is the key and the parts before it are the section, so this changes
  // BATCH_MODE under [$User\KORVA].
  ASSERT_TRUE(config.SetValue("$User\\KORVA\\BATCH_MODE", "1").IsOk());
  ASSERT_TRUE(config.SetValue("$Local\\LifeCycleSetUp\\CopyFileFromRemoteVault", "1").IsOk());
  ASSERT_TRUE(config.SetValue("$Admin\\KORVA\\NEW_KEY", "value with spaces").IsOk());

  KORPdmConfig fresh;
  ASSERT_TRUE(KORPdmConfig::Load(_path, fresh).IsOk());
  // Asked for in lower case although the file has capitals, since sections and keys match whatever
  // their case.
  EXPECT_EQ(fresh.GetValue("$user\\korva\\batch_mode"), "1");
  EXPECT_EQ(fresh.GetValue("$Local\\LifeCycleSetUp\\CopyFileFromRemoteVault"), "1");
  EXPECT_EQ(fresh.GetValue("$Admin\\KORVA\\ICONS_DIR"), "/icons");
  EXPECT_EQ(fresh.GetValue("$Admin\\KORVA\\NEW_KEY"), "value with spaces");
  EXPECT_EQ(fresh.GetValue("$Admin\\KORVA\\MISSING"), std::nullopt);
  std::string text = Read();
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // comment is still the first line.
  EXPECT_EQ(text.rfind("; site settings\n", 0), 0u);
  // The new key sits in its own section, not at the end of another one.
  EXPECT_LT(text.find("NEW_KEY"), text.find("[$Local"));
  // Saving must leave the INI file alone in its folder, with no temporary file beside it.
  for (const auto& entry : std::filesystem::directory_iterator(_folder))
    EXPECT_EQ(entry.path().filename(), KORPdmConfig::FileName) << "left over: " << entry.path();
}

TEST_F(KORPdmConfigTest, MalformedLinesAreSkippedWithATraceAndKeptOnRewrite) {
  Write("orphan=before any section\n[$User\\KORVA]\nthis line has no equal sign\nGOOD=yes\n=no key\n");
  std::vector<std::string> traces;
  // Set up before the load, because the malformed lines are reported while the file is being read.
  KORPdmTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
  KORPdmConfig config;
  ASSERT_TRUE(KORPdmConfig::Load(_path, config).IsOk());
  ASSERT_EQ(traces.size(), 3u);
  EXPECT_NE(traces[0].find(":1: malformed line skipped"), std::string::npos);
  EXPECT_NE(traces[1].find(":3: "), std::string::npos);
  EXPECT_EQ(config.GetValue("$User\\KORVA\\GOOD"), "yes");
  // Changing a good key forces a rewrite, which is what could lose the skipped lines.
  ASSERT_TRUE(config.SetValue("$User\\KORVA\\GOOD", "no").IsOk());
  EXPECT_NE(Read().find("this line has no equal sign"), std::string::npos);
}

TEST_F(KORPdmConfigTest, MalformedPathsAndLineBreaksAreRefusedAndTheFileStaysAsItWas) {
  Write("[$User\\KORVA]\nA=1\n");
  KORPdmConfig config;
  ASSERT_TRUE(KORPdmConfig::Load(_path, config).IsOk());
  // In turn: no root, an unknown root, an empty middle part, an empty key, a bracket that would
  // close the section header early, an equal sign that would split the key, and one level too
  // many.
  for (const char* path : {"KORVA\\A", "$Other\\KORVA\\A", "$User\\\\A", "$User\\KORVA\\", "$User\\KO]RVA\\A",
                           "$User\\KORVA\\A=B", "$User\\KORVA\\sub\\key"}) {
    EXPECT_FALSE(config.SetValue(path, "x").IsOk()) << path;
    EXPECT_EQ(config.GetValue(path), std::nullopt) << path;
  }
  // A value with a line break would smuggle a second key into the file.
  EXPECT_FALSE(config.SetValue("$User\\KORVA\\A", "2\n[$Admin\\KORVA]\nINJECTED=1").IsOk());
  // Several values are set all or none: the first pair is valid, yet the bad second path keeps it
  // out of memory as well as out of the file.
  EXPECT_FALSE(config.SetValues({{"$User\\KORVA\\B", "ok"}, {"bad", "x"}}).IsOk());
  EXPECT_EQ(config.GetValue("$User\\KORVA\\B"), std::nullopt);
  EXPECT_EQ(Read(), "[$User\\KORVA]\nA=1\n");
}

TEST_F(KORPdmConfigTest, AMissingFileIsAnEmptyConfigurationThatAWriteCreates) {
  KORPdmConfig config;
  ASSERT_TRUE(KORPdmConfig::Load(_path, config).IsOk());
  EXPECT_EQ(config.GetValue("$User\\KORVA\\BATCH_MODE"), std::nullopt);
  ASSERT_TRUE(config.SetValue("$User\\KORVA\\BATCH_MODE", "1").IsOk());
  // Compared in full, so a first section must start the file without a blank line before it.
  EXPECT_EQ(Read(), "[$User\\KORVA]\nBATCH_MODE=1\n");
}

TEST_F(KORPdmConfigTest, AFileThatCannotBeReadIsNeverOverwritten) {
  // A folder in place of the file cannot be read as one, whoever runs the test.
  std::filesystem::create_directory(_path);
  // A file inside the folder reveals any attempt to replace the folder with a new INI file.
  std::filesystem::path inside = std::filesystem::path(_path) / "kept";
  std::ofstream(inside) << "x";
  KORPdmConfig config;
  EXPECT_FALSE(KORPdmConfig::Load(_path, config).IsOk());
  // After a failed load the configuration must refuse to write, or it would put a nearly empty
  // file in place of contents it never saw.
  EXPECT_FALSE(config.SetValue("$User\\KORVA\\BATCH_MODE", "1").IsOk());
  EXPECT_TRUE(std::filesystem::exists(inside));
}

// A folder of the directory structure written relatively is stored absolute; one left empty (none defined)
// and other values stay as written.
TEST_F(KORPdmConfigTest, DirectoryStructureFoldersAreStoredAbsolute) {
  // The current folder belongs to the whole process, so it is remembered here and put back before
  // the first ASSERT that follows the write, which could leave the test early.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(_folder);
  KORPdmConfig config;
  ASSERT_TRUE(KORPdmConfig::Load(_path, config).IsOk());
  const KORPdmStatus written = config.SetValues({{"$Local\\Directory Structure\\WorkDirectory", "./work/../work"},
                                                 {"$Local\\Directory Structure\\TempDirectory", ""},
                                                 {"$Admin\\KORVA\\ICONS_DIR", "icons"}});
  std::filesystem::current_path(before);
  ASSERT_TRUE(written.IsOk()) << written.Message();
  KORPdmConfig again;
  ASSERT_TRUE(KORPdmConfig::Load(_path, again).IsOk());
  // The stored path is also tidied: ./work/../work becomes the work folder under the folder that
  // was current during the write.
  EXPECT_EQ(again.GetValue("$Local\\Directory Structure\\WorkDirectory").value_or(""), (_folder / "work").string());
  // The fallback differs from the expected text, so a missing key cannot pass for one stored
  // empty.
  EXPECT_EQ(again.GetValue("$Local\\Directory Structure\\TempDirectory").value_or("?"), "");
  EXPECT_EQ(again.GetValue("$Admin\\KORVA\\ICONS_DIR").value_or(""), "icons");
}
