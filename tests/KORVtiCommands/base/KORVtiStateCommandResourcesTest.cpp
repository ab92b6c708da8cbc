// The resource questions of the module's state commands, level by level: the command's own file and class,
// those set by the commands filed elsewhere, and the dialog-agent base's below.
#include "KORApplication.h"
#include "base/KORVtiStateCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A state command as the save, check in, bulk loading and save as type commands make it.
class FiledCommand : public KORVtiStateCommand {
 public:
  FiledCommand(std::string className, const char* file, const char* resourceClass) : KORVtiStateCommand(std::move(className)) {
    if (file) SetResourceFile(file);
    if (resourceClass) SetResourceClass(resourceClass);
  }
};

class KORVtiStateCommandResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { KORApplication::Reset(); }
  void TearDown() override { KORApplication::Reset(); }
};

TEST_F(KORVtiStateCommandResourcesTest, EachLevelAnswersItsOwnResources) {
  struct Row {
    const char* className;
    const char* setFile;
    const char* setClass;
    int level;
    const char* file;
    const char* resourceClass;
    int another;
  };
  const Row rows[] = {
      {"KORVtiCheckIn", nullptr, nullptr, 0, "KORVtiHeader", "KORVtiCheckIn", 1},
      {"KORVtiSave", nullptr, nullptr, 0, "KORVtiHeader", "KORVtiSave", 1},
      {"KORVtiSaveAsType", nullptr, "KORVtiSave", 0, "KORVtiHeader", "KORVtiSave", 1},
      {"KORVtiBulkLoading", "KORVtiHeaderStandard", nullptr, 0, "KORVtiHeaderStandard", "KORVtiBulkLoading", 1},
      // Deeper levels are the dialog-agent base's, whatever the command set for its own.
      {"KORVtiCheckIn", nullptr, nullptr, 1, "KORDialogAgent", "KORDialogAgent", 0},
      {"KORVtiBulkLoading", "KORVtiHeaderStandard", nullptr, 1, "KORDialogAgent", "KORDialogAgent", 0},
      {"KORVtiSaveAsType", nullptr, "KORVtiSave", 1, "KORDialogAgent", "KORDialogAgent", 0},
      {"KORVtiCheckIn", nullptr, nullptr, 2, "", "", 0},
      {"KORVtiCheckIn", nullptr, nullptr, -1, "", "", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.className) + " level " + std::to_string(row.level));
    FiledCommand command(row.className, row.setFile, row.setClass);
    EXPECT_EQ(command.GetResourceFile(row.level), row.file);
    EXPECT_EQ(command.GetResourceClass(row.level), row.resourceClass);
    EXPECT_EQ(command.IsAnotherResourceFile(row.level), row.another);
  }
}

TEST_F(KORVtiStateCommandResourcesTest, TheResourceClassIsTheClassNameGivenNotTheCommandsLaterName) {
  FiledCommand command("KORVtiRelease", nullptr, nullptr);
  command.SetName("renamed by its header");
  EXPECT_EQ(command.GetResourceClass(0), "KORVtiRelease");
}

}  // namespace
