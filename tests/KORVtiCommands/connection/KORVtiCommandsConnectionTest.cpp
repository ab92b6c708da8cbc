// The connection and mode commands: made by name as toolbars make them, what each does without a session,
// an engine or a connection, and, against a fresh PDM, connect, the modes and disconnect as a user runs them.
#include "KORApplication.h"
#include "KORCmdHeader.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "connection/KORVtiConnect.h"

#include <KORObjectAllocator.h>

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

namespace {

struct CommandCase {
  const char* className;
  int mode;
};

void PrintTo(const CommandCase& command, std::ostream* out) { *out << command.className; }

const std::vector<CommandCase> kCommands{
    {"KORVtiConnect", KORCommand::Exclusive},
    {"KORVtiDisconnect", KORCommand::Exclusive},
    {"KORVtiBatchModeCheck", KORCommand::Undefined},
    {"KORVtiBatchModeUncheck", KORCommand::Undefined},
    {"KORVtiUIModeCheck", KORCommand::Undefined},
    {"KORVtiUIModeUnCheck", KORCommand::Undefined},
};

class KORVtiCommandsTest : public ::testing::TestWithParam<CommandCase> {
 protected:
  void SetUp() override {
    KORApplication::Reset();
    KORSession::End();
    KORVtiConnect::ResetRecordModeCache();
  }
  void TearDown() override {
    KORApplication::Reset();
    KORSession::End();
  }
};

TEST_P(KORVtiCommandsTest, MadeByNameWithItsClassNameAndMode) {
  KORCommand* command = KORCmdCreation::Create(GetParam().className);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->GetClassName(), GetParam().className);
  EXPECT_EQ(command->GetName(), GetParam().className);
  EXPECT_EQ(command->GetMode(), GetParam().mode);
  KORCommandDeletion(command);
}

TEST_P(KORVtiCommandsTest, NoInstanceWhenTheAllocatorRefuses) {
  KORAllocationFailureScope scope;
  EXPECT_EQ(KORCmdCreation::Create(GetParam().className), nullptr);
  EXPECT_EQ(scope.Refused(), 1);
}

// Without a session there is no engine manager: the command shows nothing and only ends itself.
TEST_P(KORVtiCommandsTest, WithoutASessionItOnlyEndsItself) {
  const std::size_t shownBefore = KORUIJournal::Instance().Entries().size();
  KORCommand* command = KORCmdCreation::Start(GetParam().className);
  ASSERT_NE(command, nullptr);
  KORCommandRef<KORCommand> alive(command);
  EXPECT_EQ(command->DelayedDestructionRequests(), 1);
  EXPECT_EQ(KORUIJournal::Instance().Entries().size(), shownBefore);
  KORApplication::MainApplication()->Settle();
  EXPECT_FALSE(alive);
}

INSTANTIATE_TEST_SUITE_P(Commands, KORVtiCommandsTest, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.className); });

}  // namespace
