// The link behaviours of the host's reference files: their format, the order of their lines and a bad line.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORTestEnv.h"
#include "KORTestFolder.h"
#include "session/KORVtiBehaviorTables.h"

namespace {

class KORVtiLinkBehaviorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _rootFolder.emplace("korlinkbehaviors");
    _root = _rootFolder->Path();
    std::filesystem::create_directories(_root / "Vantorel");
    _path.emplace("KORReffilesPath", (_root.string() + ":" + (_root / "second").string()).c_str());
    KORVtiResetLinkBehaviors();
  }
  void TearDown() override {
    KORVtiResetLinkBehaviors();
    _path.reset();
    _rootFolder.reset();
  }
  void Write(const std::string& text) { std::ofstream(_root / "Vantorel" / "LinkBehaviors.txt", std::ios::trunc) << text; }
  static std::vector<std::string> Behaviors(const char* linkName, HRESULT expected = S_OK) {
    KORListValKORUnicodeString found{KORUnicodeString("left over")};
    EXPECT_EQ(KORVtiGetLinkBehaviors(linkName, found), expected);
    std::vector<std::string> texts;
    for (const KORUnicodeString& behavior : found) texts.push_back(behavior.ToUTF8());
    return texts;
  }
  std::optional<KORTestFolder> _rootFolder;
  std::filesystem::path _root;
  std::optional<KORTestEnv> _path;
};

TEST_F(KORVtiLinkBehaviorsTest, BehavioursOfALinkNameInFileOrderWithTheirSeparatorsKept) {
  Write("RQX_KORVA_PRODUCT ; RQX_KORVA_COMPOSEDOF\nRQX_KORVA_PART;RQX_KOR_CONTXT_LNK\n"
        "RQX_KORVA_PRODUCT;RQX_KOR_CONTXT_LNK\n  RQX_KORVA_PRODUCT;A BEHAVIOUR;WITH A SEPARATOR  \n");
  EXPECT_EQ(Behaviors("RQX_KORVA_PRODUCT"),
            (std::vector<std::string>{"RQX_KORVA_COMPOSEDOF", "RQX_KOR_CONTXT_LNK", "A BEHAVIOUR;WITH A SEPARATOR"}));
  EXPECT_EQ(Behaviors("RQX_KORVA_PART"), std::vector<std::string>{"RQX_KOR_CONTXT_LNK"});
  EXPECT_TRUE(Behaviors("rqx_korva_part", E_FAIL).empty()) << "names compare exactly";
  // Read once: a change of the file is not seen by this load of the module.
  Write("RQX_KORVA_PART;OTHER\n");
  EXPECT_EQ(Behaviors("RQX_KORVA_PART"), std::vector<std::string>{"RQX_KOR_CONTXT_LNK"});
}

TEST_F(KORVtiLinkBehaviorsTest, ABadLineFailsTheLoadAndTheLinesBeforeItStillAnswerOnce) {
  for (const char* bad : {"NO SEPARATOR\n", " ;RQX_B\n", "RQX_KORVA_PART;  \n"}) {
    SCOPED_TRACE(bad);
    KORVtiResetLinkBehaviors();
    Write(std::string("RQX_KORVA_PART;RQX_A\n") + bad + "RQX_KORVA_PART;RQX_C\n");
    EXPECT_EQ(KORVtiLoadLinkBehaviors(), E_FAIL);
    EXPECT_EQ(Behaviors("RQX_KORVA_PART"), std::vector<std::string>{"RQX_A"});
    // The load is tried again at each look-up, from the start: no line is listed twice.
    EXPECT_EQ(Behaviors("RQX_KORVA_PART"), std::vector<std::string>{"RQX_A"});
    Write("RQX_KORVA_PART;RQX_A\nRQX_KORVA_PART;RQX_C\n");
    EXPECT_EQ(Behaviors("RQX_KORVA_PART"), (std::vector<std::string>{"RQX_A", "RQX_C"}));
  }
  // A blank line holds no entry: the lines after it are still read.
  KORVtiResetLinkBehaviors();
  Write("RQX_KORVA_PART;RQX_A\n\n   \nRQX_KORVA_PART;RQX_C\n\n");
  EXPECT_EQ(KORVtiLoadLinkBehaviors(), S_OK);
  EXPECT_EQ(Behaviors("RQX_KORVA_PART"), (std::vector<std::string>{"RQX_A", "RQX_C"}));
  std::filesystem::remove(_root / "Vantorel" / "LinkBehaviors.txt");
  KORVtiResetLinkBehaviors();
  EXPECT_EQ(KORVtiLoadLinkBehaviors(), E_FAIL);
  EXPECT_TRUE(Behaviors("RQX_KORVA_PART", E_FAIL).empty());
}

}  // namespace
