// The progress task and the state-command base: the task body run inside the host's progress window, the
// refusals of a task without owner or without its interface, and the launch action's one destruction.
#include "KORApplication.h"
#include "KORUIJournal.h"
#include "base/KORVtiProgressTask.h"
#include "base/KORVtiStateCommand.h"

#include <KORObjectAllocator.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class KORVtiProgressTaskTest : public ::testing::Test {
 protected:
  void SetUp() override { KORApplication::Reset(); }
  void TearDown() override { KORApplication::Reset(); }

  // The progress window's events, as "event text".
  static std::vector<std::string> ProgressEvents() {
    std::vector<std::string> events;
    for (const KORUIEntry& entry : KORUIJournal::Instance().EntriesFor(KORTaskController::WindowName()))
      events.push_back(entry.event + " " + (entry.event == "show" ? entry.title + " " + entry.content : entry.text));
    return events;
  }
};

// A state command whose task body writes to the progress window and answers a chosen status.
class ReportingCommand : public KORVtiStateCommand {
 public:
  explicit ReportingCommand(HRESULT answer) : KORVtiStateCommand("KORVtiSave"), _answer(answer) {}
  HRESULT RunTask(KORIProgressTaskUI* progress) override {
    ++runs;
    if (progress) progress->SetComment("saving");
    return _answer;
  }
  // The launch graph of the commands without a dialog, accepted at once.
  void BuildGraph() override {
    auto* agent = new KORDialogAgent("LaunchSaveHolvane", 0, KORCommand::Agent);
    SetLaunchAgent(agent);
    KORDialogState* begin = GetInitialState();
    begin->AddDialogAgent(agent);
    AddTransition(begin, nullptr, IsOutputSetCondition(agent), Action([this] { return LaunchProgressTask(); }));
  }
  int Activate() override {
    if (GetLaunchAgent()) GetLaunchAgent()->Accept();
    return 0;
  }
  int runs = 0;

 private:
  HRESULT _answer;
};

TEST_F(KORVtiProgressTaskTest, LaunchRunsTheTaskBodyInTheProgressWindowAndDestroysTheCommandOnce) {
  auto* command = new ReportingCommand(S_OK);
  KORCommandRef<ReportingCommand> alive(command);
  command->Start();

  EXPECT_EQ(command->runs, 1);
  EXPECT_TRUE(command->IsCompleted());
  EXPECT_EQ(command->DelayedDestructionRequests(), 1);
  EXPECT_EQ(ProgressEvents(), (std::vector<std::string>{"show KORVantorelIntegration icon=I_HolvaneSave",
                                                        "comment saving", "end succeeded"}));
  KORApplication::MainApplication()->Settle();
  EXPECT_FALSE(alive);
}

TEST_F(KORVtiProgressTaskTest, TheTaskBodysFailureReachesTheControllerAndStillEndsTheCommand) {
  auto* command = new ReportingCommand(E_ABORT);
  command->Start();
  EXPECT_EQ(ProgressEvents().back(), "end cancelled");
  EXPECT_EQ(command->DelayedDestructionRequests(), 1);
}

TEST_F(KORVtiProgressTaskTest, ABaseStateCommandHasNoTaskBody) {
  auto* command = new KORVtiStateCommand("KORVtiSave");
  KORCommandRef<KORVtiStateCommand> alive(command);
  EXPECT_EQ(command->RunTask(nullptr), E_FAIL);
  EXPECT_EQ(command->GetLaunchAgent(), nullptr);

  // Run by a progress task, the base's refusal is what the controller reads.
  auto* task = new KORVtiProgressTask(command, "KORVantorelIntegration", "I_HolvaneSave");
  EXPECT_EQ(ProgressEvents().back(), "end failed: unspecified failure");
  task->RequestDelayedDestruction();
  command->RequestDelayedDestruction();
  KORApplication::MainApplication()->Settle();
  EXPECT_FALSE(alive);
}

TEST_F(KORVtiProgressTaskTest, PerformWithoutAnOwningStateCommandFailsAndCallsNothing) {
  auto* owner = new ReportingCommand(S_OK);
  auto* task = new KORVtiProgressTask(owner, "KORVantorelIntegration", "I_HolvaneSave");
  ASSERT_EQ(owner->runs, 1);  // the construction's own run

  KORIProgressTask_var asTask(static_cast<KORBaseUnknown*>(task));
  ASSERT_TRUE(asTask);
  EXPECT_EQ(asTask->PerformTask(nullptr, nullptr), E_FAIL);
  auto* plain = new KORCommand(nullptr, "NotAStateCommand");
  EXPECT_EQ(asTask->PerformTask(nullptr, plain), E_FAIL);
  EXPECT_EQ(owner->runs, 1);

  std::string catalog;
  std::string icon;
  EXPECT_EQ(asTask->GetCatalogName(catalog), S_OK);
  EXPECT_EQ(asTask->GetIcon(icon), S_OK);
  EXPECT_EQ(catalog, "KORVantorelIntegration");
  EXPECT_EQ(icon, "I_HolvaneSave");
  plain->RequestDelayedDestruction();
  owner->RequestDelayedDestruction();
}

TEST_F(KORVtiProgressTaskTest, WithoutItsInterfaceTheTaskIsNotScheduled) {
  auto* owner = new ReportingCommand(S_OK);
  {
    KORAllocationFailureScope scope(1);  // the task is made, its interface adapter is not
    auto* task = KORObjectAllocator::New<KORVtiProgressTask>(owner, "KORVantorelIntegration", "I_HolvaneSave");
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(scope.Refused(), 1);
  }
  EXPECT_EQ(owner->runs, 0);
  EXPECT_TRUE(ProgressEvents().empty());
  owner->RequestDelayedDestruction();
}

}  // namespace
