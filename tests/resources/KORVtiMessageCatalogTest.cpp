// Every message the module and its sibling libraries show is in the module's catalogue: the sources are
// walked for the keys they show (windows, notify windows by key, save report entries), so a new window or
// report entry without its texts fails here, not in front of a user.
#include "KORMsgCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <vector>
#include <sstream>
#include <string>

#include <stdlib.h>

namespace {

constexpr const char* kCatalog = "KORVantorelIntegration";

// The keys the sources show from the module's catalogue, each with the file it was found in.
std::set<std::pair<std::string, std::string>> KeysShownBySources() {
  // A critical message and a connect panel show "<key>.Title" and "<key>.Text"; other windows name both.
  const std::regex critical(R"re(DisplayCriticalMessage\("(\w+)")re");
  const std::regex panel(R"re(Panel\("[^"]*",\s*0x[0-9A-Fa-f]+,\s*"(\w+)")re");
  const std::regex named(R"re("([A-Za-z_]+\.(?:Title|Text))")re");
  // A notify window by key, straight or from a table of keys and styles, shows "<key>.Title" and "<key>.Text".
  const std::regex notify(R"re(DisplayNotify\(\s*"(\w+)")re");
  const std::regex keyed(R"re(\{\s*"(\w+)",\s*KORVti\w*Panel\s*\})re");
  // A report entry shows the key's own text.
  const std::regex reported(R"re(\b(?:AddErrorToReport|Report|ReportSaveOf)\(\s*"(\w+)")re");
  std::set<std::pair<std::string, std::string>> keys;
  const std::filesystem::path root = KOR_TEST_SOURCE_DIR;
  for (const char* folder : {"KORVtiDLL.m", "KORVtiCommands.m", "KORVtiLargeAssembly.m", "platform/siblings"}) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
      const auto extension = entry.path().extension();
      if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      const std::string source = text.str();
      const std::string file = std::filesystem::relative(entry.path(), root).string();
      for (std::sregex_iterator m(source.begin(), source.end(), reported), end; m != end; ++m)
        keys.emplace((*m)[1].str(), file);
      for (const std::regex* twoTexts : {&critical, &panel, &notify, &keyed})
        for (std::sregex_iterator m(source.begin(), source.end(), *twoTexts), end; m != end; ++m) {
          keys.emplace((*m)[1].str() + ".Title", file);
          keys.emplace((*m)[1].str() + ".Text", file);
        }
      for (std::sregex_iterator m(source.begin(), source.end(), named), end; m != end; ++m) keys.emplace((*m)[1].str(), file);
    }
  }
  return keys;
}

// The catalogues of resources/ whose name the source file writes as a text.
std::vector<std::string> CataloguesNamedBy(const std::string& file) {
  std::ifstream in(std::filesystem::path(KOR_TEST_SOURCE_DIR) / file);
  std::stringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const std::regex literal(R"re("(\w+)")re");
  std::vector<std::string> catalogs;
  for (std::sregex_iterator m(source.begin(), source.end(), literal), end; m != end; ++m)
    if (std::filesystem::exists(std::filesystem::path(KOR_TEST_SOURCE_DIR) / "resources" / ((*m)[1].str() + ".KORNLS")))
      catalogs.push_back((*m)[1].str());
  return catalogs;
}

TEST(KORVtiMessageCatalogTest, EveryKeyTheCodeShowsHasItsText) {
  ::setenv("KORMsgCatalogPath", (std::filesystem::path(KOR_TEST_SOURCE_DIR) / "resources").c_str(), 1);
  KORMsgCatalog::ResetCache();
  const auto keys = KeysShownBySources();
  ASSERT_FALSE(keys.empty()) << "the sources were not found";
  bool critical = false, report = false, atRisk = false;
  for (const auto& [key, file] : keys) {
    // A dialog's own texts live in the catalogue named after its class, which is its source file's name, or
    // in a catalogue the source names itself.
    const std::string own = std::filesystem::path(file).stem().string();
    bool named = false;
    for (const std::string& catalog : CataloguesNamedBy(file))
      named = named || KORMsgCatalog::HasMessage(KORString(catalog), KORString(key));
    EXPECT_TRUE(KORMsgCatalog::HasMessage(kCatalog, KORString(key)) || KORMsgCatalog::HasMessage(KORString(own), KORString(key)) ||
                named)
        << key << " (shown in " << file << ") is not in " << kCatalog;
    critical = critical || key == "CriticalErrorConnect.Text";
    report = report || key == "SaveNotStored";
    atRisk = atRisk || key == "CheckBeforeSave.Text";
  }
  EXPECT_TRUE(critical) << "the walk found the connect's critical message";
  EXPECT_TRUE(report) << "the walk found the save report's entries";
  EXPECT_TRUE(atRisk) << "the walk found the check before save's warnings";
  // A text is more than its key.
  EXPECT_NE(KORMsgCatalog::BuildMessage(kCatalog, "CriticalErrorConnect.Title", {}).ToUTF8(), "CriticalErrorConnect");
}

}  // namespace
