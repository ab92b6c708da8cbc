// The options controller over a real setting repository: defaults, values, administrator locks, commit
// and roll back, save and read back, reset to administrator values; option values read at each call.
#include "KORVtiToolsOptions.h"

#include "KORTestEnv.h"
#include "KORTestFolder.h"

#include <KORSettingRepository.h>

#include <gtest/gtest.h>

namespace {

// Runs the options controller against setting files in a temporary folder. A test reaches the
// controller through two interfaces, one for the options and one for commit, rollback, save and
// reset, and both act on the same settings. KORVtiToolsOptionsValues then shows what the rest of
// the program would read. Repositories are process-wide, so they are released around each test.
class KORVtiToolsOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override { KORSettingRepository::ReleaseAll(); }
  void TearDown() override { KORSettingRepository::ReleaseAll(); }
  // Checks with EXPECT because ASSERT cannot be used in a function that returns a value.
  static KORIVtiVantorelSettingAtt_var Options() {
    KORBaseUnknown_var controller;
    EXPECT_EQ(GetKORVtiVantorelSettingCtrl(KORIVtiVantorelSettingAtt::ClassId(), controller), S_OK);
    return KORIVtiVantorelSettingAtt_var(controller.get());
  }
  static KORIIniSettingManagment_var Management() {
    KORBaseUnknown_var controller;
    EXPECT_EQ(GetKORVtiVantorelSettingCtrl(KORIIniSettingManagment::ClassId(), controller), S_OK);
    return KORIIniSettingManagment_var(controller.get());
  }
  // The administrator locks an option at a value, as the administrator's tool would.
  static void LockByAdministrator(const char* option, bool value) {
    // Opens the repository in the administrator role; the last argument of WriteSetting, 1, sets
    // the lock.
    KORSettingRepositoryHandle admin =
        KORSettingRepository::GetRepository(KORVtiToolsOptionsRepository, KORSettingRepository::Administrator);
    ASSERT_TRUE(admin);
    ASSERT_EQ(admin->WriteSetting(option, value, 1), 0);
    ASSERT_EQ(admin->SaveRepository(), 0);
    // Drops the loaded repositories so that the next access reads the lock from the saved file.
    KORSettingRepository::ReleaseAll();
  }
  // Must be declared before the environment setting, which takes its path. Members are destroyed
  // in reverse order, so the variable is restored before the folder object goes, and both outlast
  // TearDown.
  KORTestFolder dir;
  KORTestEnv settings{"KOR_SETTINGS_DIR", dir.Path()};
};

TEST_F(KORVtiToolsOptionsTest, ControllerAnswersItsTwoInterfacesOnly) {
  KORBaseUnknown_var controller;
  EXPECT_EQ(GetKORVtiVantorelSettingCtrl(KORMetaClass::ClassId(), controller), E_NOINTERFACE);
  // A refused interface leaves the caller's pointer empty.
  EXPECT_FALSE(controller);
  EXPECT_TRUE(Options());
  EXPECT_TRUE(Management());
}

// One row: a test label, the getter as a member pointer, and the value expected from an option
// nobody has set.
struct DefaultCase {
  const char* label;
  HRESULT (KORIVtiVantorelSettingAtt::*getter)(int&);
  int value;
};

class OptionDefaults : public KORVtiToolsOptionsTest, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(OptionDefaults, UnsetOptionAnswersItsDefault) {
  int value = -1;
  // The temporary returned by Options() lives to the end of the full expression, so the controller
  // stays alive during the call through the member pointer.
  EXPECT_EQ(((*Options()).*GetParam().getter)(value), S_OK);
  EXPECT_EQ(value, GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Options, OptionDefaults,
    ::testing::Values(DefaultCase{"UIShow", &KORIVtiVantorelSettingAtt::GetUIShow, 1},
                      DefaultCase{"AutoConnect", &KORIVtiVantorelSettingAtt::GetAutoConnect, 0},
                      DefaultCase{"AutoCheckOut", &KORIVtiVantorelSettingAtt::GetAutoCheckOut, 0},
                      DefaultCase{"CheckOutNonLatest", &KORIVtiVantorelSettingAtt::GetCheckOutNonLatest, 0},
                      DefaultCase{"ChooseProject", &KORIVtiVantorelSettingAtt::GetChooseProject, 0},
                      DefaultCase{"LoadContext", &KORIVtiVantorelSettingAtt::GetLoadContext, 1},
                      DefaultCase{"QuantityBasedOnActivity", &KORIVtiVantorelSettingAtt::GetQuantityBasedOnActivity, 0}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORVtiToolsOptionsTest, RollBackReturnsToTheLastCommitAndSaveSurvivesANewProcess) {
  KORIVtiVantorelSettingAtt_var options = Options();
  KORIIniSettingManagment_var management = Management();
  ASSERT_EQ(options->SetAutoCheckOut(1), S_OK);
  ASSERT_EQ(management->Commit(), S_OK);
  ASSERT_EQ(options->SetAutoCheckOut(0), S_OK);
  ASSERT_EQ(options->SetQuantityBasedOnActivity(1), S_OK);
  EXPECT_EQ(KORVtiToolsOptionsValues::QuantityIsActiveOnly(), 1) << "read at the call, not cached";
  // Undoes both changes made since the commit: AutoCheckOut returns from 0 to the committed 1, and
  // the quantity option returns to its default of 0.
  ASSERT_EQ(management->Rollback(), S_OK);
  int value = -1;
  options->GetAutoCheckOut(value);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(KORVtiToolsOptionsValues::QuantityIsActiveOnly(), 0);

  ASSERT_EQ(management->SaveRepository(), S_OK);
  // Stands in for a new process: the values in memory are dropped, so the next read depends on
  // what was saved.
  KORSettingRepository::ReleaseAll();
  EXPECT_EQ(KORVtiToolsOptionsValues::AutoCheckOut(), 1) << "read back from the file";
}

TEST_F(KORVtiToolsOptionsTest, LockedOptionRefusesTheUserAndResetTakesTheAdministratorsValues) {
  // Has to come before the controller is obtained, since the helper releases all repositories at
  // its end.
  LockByAdministrator("CheckOutNonLatest", true);
  KORIVtiVantorelSettingAtt_var options = Options();
  KORVtiSettingInfo info;
  ASSERT_EQ(options->GetCheckOutNonLatestInfo(info), S_OK);
  EXPECT_EQ(info.locked, 1);
  EXPECT_EQ(info.settingName.Std(), "CheckOutNonLatest");
  // The refused write changes nothing; the administrator's 1 is still read afterwards.
  EXPECT_EQ(options->SetCheckOutNonLatest(0), E_FAIL);
  EXPECT_EQ(KORVtiToolsOptionsValues::AllowCheckOutOfNonLatestRevision(), 1);
  options->GetAutoConnectInfo(info);
  EXPECT_EQ(info.locked, 0);

  ASSERT_EQ(options->SetAutoConnect(1), S_OK);
  // The administrator set no value for AutoConnect, so the option falls back to its default of 0.
  ASSERT_EQ(Management()->ResetToAdminValues(), S_OK);
  EXPECT_EQ(KORVtiToolsOptionsValues::AutoConnect(), 0) << "the user's value dropped";
}

}  // namespace
