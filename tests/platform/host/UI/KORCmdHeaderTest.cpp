// Command headers, creation by name and menu accesses.
#include "KORCmdHeader.h"
#include "KORUITestFixture.h"

#include <map>

namespace {

class Recorder : public KORCommand {
 public:
  Recorder(std::string className, std::vector<std::string>& log) : className_(std::move(className)), log_(log) {}
  std::string GetClassName() const override { return className_; }
  int Activate() override {
    log_.push_back(className_);
    RequestDelayedDestruction();
    return 0;
  }

 private:
  std::string className_;
  std::vector<std::string>& log_;
};

class KORCmdHeaderTest : public KORUITest {
 protected:
  void SetUp() override {
    KORUITest::SetUp();
    KORCmdCreation::SetCreator([this](const std::string& name) -> KORCommand* {
      if (name.rfind("KORVti", 0) != 0) return nullptr;
      return new Recorder(name, started);
    });
  }
  void TearDown() override {
    KORCmdCreation::SetCreator(nullptr);
    KORCmdHeaderList::Clear();
    KORUITest::TearDown();
  }
  std::vector<std::string> started;
};

TEST_F(KORCmdHeaderTest, CreationByNameGoesThroughTheCreator) {
  EXPECT_NE(KORCmdCreation::Start("KORVtiConnect"), nullptr);
  EXPECT_EQ(KORCmdCreation::Start("Unknown"), nullptr);
  EXPECT_EQ(started, (std::vector<std::string>{"KORVtiConnect"}));
  KORCmdCreation::SetCreator(nullptr);
  EXPECT_EQ(KORCmdCreation::Create("KORVtiConnect"), nullptr);
  App().Pump();
}

TEST_F(KORCmdHeaderTest, CheckHeaderFlipsAndTheCommandMaySetItBack) {
  KORCmdHeader* header = KORCmdHeaderList::Add(
      std::make_unique<KORCheckHeader>("KORVtiBatchModeGlobal", "KORVtiBatchModeCheck", "KORVtiBatchModeUncheck"));
  ASSERT_EQ(KORCmdHeaderList::Find("KORVtiBatchModeGlobal"), header);
  header->Start();
  EXPECT_EQ(header->GetState(), 1);
  header->SetState(0);  // the PDM kept batch mode off
  header->Start();
  header->Start();
  EXPECT_EQ(started,
            (std::vector<std::string>{"KORVtiBatchModeCheck", "KORVtiBatchModeCheck", "KORVtiBatchModeUncheck"}));
  header->BecomeUnavailable();
  EXPECT_EQ(header->Start(), nullptr);
  EXPECT_EQ(started.size(), 3u);
}

TEST_F(KORCmdHeaderTest, HeaderWithTheSameIdentifierReplacesTheOld) {
  KORCmdHeaderList::Add(std::make_unique<KORCmdHeader>("Save", "KORVtiSave"));
  KORCmdHeaderList::Add(std::make_unique<KORCmdHeader>("Save", "KORVtiSaveAs"));
  EXPECT_EQ(KORCmdHeaderList::All().size(), 1u);
  KORCmdHeaderList::Find("Save")->Start();
  EXPECT_EQ(started, (std::vector<std::string>{"KORVtiSaveAs"}));
  EXPECT_TRUE(KORCmdHeaderList::Remove("Save"));
  EXPECT_FALSE(KORCmdHeaderList::Remove("Save"));
}

TEST_F(KORCmdHeaderTest, AccessesChainAfterTheCallersLastWithoutLosingWhatFollowed) {
  KORCmdStarter first("Open");
  first.SetNext(new KORCmdStarter("Close"));
  KORCmdAccess* last = &first;  // the caller's last access
  auto* separator = new KORCmdSeparator("KORVtiContextualItemMngrVantorelSeparator1", 2);
  separator->SetNext(new KORCmdStarter("KORVtiLocate", 2));
  auto* lifeCycle = new KORCmdContainer("LifeCycle", 2);
  lifeCycle->AddChild(new KORCmdStarter("KORVtiLifeCycleCheckOut", 2));
  lifeCycle->AddChild(new KORCmdStarter("KORVtiLifeCycleNewRelease", 2));
  lifeCycle->AddChild(new KORCmdStarter("KORVtiLifeCycleUndoCheckOut", 2));
  separator->SetNext(lifeCycle);  // inserted right after the separator
  last->SetNext(separator);
  EXPECT_EQ(first.Describe(),
            "starter Open, separator KORVtiContextualItemMngrVantorelSeparator1, container LifeCycle{starter "
            "KORVtiLifeCycleCheckOut, starter KORVtiLifeCycleNewRelease, starter KORVtiLifeCycleUndoCheckOut}, "
            "starter KORVtiLocate, starter Close");

  KORCmdHeaderList::Add(std::make_unique<KORCmdHeader>("KORVtiLocate", "KORVtiLocate"));
  EXPECT_NE(first.GetNext()->GetNext()->GetNext()->Activate(), nullptr);
  EXPECT_EQ(lifeCycle->GetFirstChild()->Activate(), nullptr) << "no header of that name";
  EXPECT_EQ(started, (std::vector<std::string>{"KORVtiLocate"}));
  App().Pump();
}

}  // namespace
