// Switches read from their variable at each call; PDM client versions parsed and compared as integers,
// read from the installation information in the registry; the cached life-cycle operations by index and code.
#include "KORVtiAuthorizationManager.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiVantorelVersion.h"

#include "KORTestEnv.h"
#include "KORTestLabel.h"

#include <KORPdmAutomation.h>
#include <WinRegistry.h>

#include <gtest/gtest.h>

namespace {

// Checks three kinds of lookup that other code branches on: environment switches, the installed
// client version with its service pack, and the index and code of life-cycle operations. Versions
// are turned into whole hundredths before they are compared, so that 5.2 ranks above 5.19. The
// version tests write to the test registry and then call the readers, while the switch tests set a
// variable for the life of a scope object. Most checks are table driven, so a new value usually
// means a new row.
TEST(KORVtiEnvVariableServicesTest, SwitchFollowsItsVariableAtEveryCall) {
  // Removes the variable for this test, so that a value set on the machine running it cannot
  // change the outcome.
  KORTestEnv unset("KORVTI_ROLLBACK_VTUPDATE", std::nullopt);
  EXPECT_FALSE(KORVtiEnvVariableServices::RollBackVTUpdate());
  {
    // Lives only in the inner scope; once it is destroyed the variable is unset again, which the
    // last check of the test relies on.
    KORTestEnv on("KORVTI_ROLLBACK_VTUPDATE", "1");
    EXPECT_TRUE(KORVtiEnvVariableServices::RollBackVTUpdate()) << "no value is cached from the call before";
    EXPECT_FALSE(KORVtiEnvVariableServices::SkipResetDirty()) << "each switch has its own variable";
  }
  EXPECT_FALSE(KORVtiEnvVariableServices::RollBackVTUpdate());
}

// One row: the text put into the variable and whether the switch must then read as on.
struct ValueCase {
  const char* value;
  bool on;
};

class SwitchValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SwitchValues, ValueReadsAsOnOrOff) {
  KORTestEnv value("KORVTI_CLEAR_HASH_TABLES", GetParam().value);
  EXPECT_EQ(KORVtiEnvVariableServices::ClearHashTables(), GetParam().on) << GetParam().value;
}

// "NO" and "TRUE" show that letter case does not matter, and the first row that a variable set to
// an empty text counts as off.
INSTANTIATE_TEST_SUITE_P(Values, SwitchValues,
                         ::testing::Values(ValueCase{"", false}, ValueCase{"0", false}, ValueCase{"false", false},
                                           ValueCase{"NO", false}, ValueCase{"1", true}, ValueCase{"TRUE", true},
                                           ValueCase{"yes", true}),
                         [](const auto& info) { return KORTestLabel(info.param.value); });

// One row of version text; the hundredths are compared only when ok is true, so the 0 in refused
// rows is a filler.
struct ParseCase {
  const char* text;
  bool ok;
  int hundredths;
};

class VersionParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(VersionParsing, TextToHundredths) {
  int hundredths = -1;
  EXPECT_EQ(KORVtiParseVantorelVersion(GetParam().text, hundredths), GetParam().ok) << GetParam().text;
  if (GetParam().ok) {
    EXPECT_EQ(hundredths, GetParam().hundredths) << GetParam().text;
  }
}

// A single digit after the dot means tenths: "5.2" gives 5 * 100 + 20 = 520, while "5.05" gives
// 505 and "5.19" gives 519. A dot needs one or two digits behind it and a digit before it. Signs,
// blanks, letters and a second dot are refused rather than skipped.
INSTANTIATE_TEST_SUITE_P(Texts, VersionParsing,
                         ::testing::Values(ParseCase{"5.24", true, 524}, ParseCase{"5.2", true, 520},
                                           ParseCase{"5.19", true, 519}, ParseCase{"5.16", true, 516},
                                           ParseCase{"6", true, 600}, ParseCase{"5.05", true, 505},
                                           ParseCase{"", false, 0}, ParseCase{"5.", false, 0},
                                           ParseCase{".5", false, 0}, ParseCase{"5.245", false, 0},
                                           ParseCase{"-5.2", false, 0}, ParseCase{"5.2a", false, 0},
                                           ParseCase{" 5.2", false, 0}, ParseCase{"5.2.1", false, 0}),
                         [](const auto& info) { return KORTestLabel(info.param.text); });

// Empties the test registry before and after each test, so that no published client leaks into the
// next one.
class KORVtiVersionRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override { KORResetRegistryForTests(); }
  void TearDown() override { KORResetRegistryForTests(); }
  // A failed ASSERT leaves only this helper, not the test that called it, so the test would run on
  // without the values.
  static void Publish(const char16_t* version, DWORD servicePack) {
    ASSERT_EQ(KORRegSetString(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"Version", version), ERROR_SUCCESS);
    ASSERT_EQ(KORRegSetDword(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"ServicePack", servicePack), ERROR_SUCCESS);
  }
};

TEST_F(KORVtiVersionRegistryTest, NoClientIsAFailureWithZeroValues) {
  // Starting at 9 proves that the failing call itself writes the zeros.
  double version = 9;
  int servicePack = 9;
  EXPECT_EQ(KORVtiGetVantorelCodeVersionAndSP(version, servicePack), E_FAIL);
  EXPECT_EQ(version, 0.0);
  EXPECT_EQ(servicePack, 0);
  // Even a threshold of 0 is not met when no client is installed.
  EXPECT_FALSE(KORVtiIsVantorelVersionAtLeast(0));
  Publish(u"five", 1);
  EXPECT_EQ(KORVtiGetVantorelCodeVersion(version), E_FAIL) << "an unreadable version is no client";
}

TEST_F(KORVtiVersionRegistryTest, PublishedVersionAndServicePackAreRead) {
  Publish(u"5.2", 3);
  double version = 0;
  int servicePack = 0;
  ASSERT_EQ(KORVtiGetVantorelCodeVersionAndSP(version, servicePack), S_OK);
  // 5.2 has no exact binary form, so the double is compared as hundredths and not directly.
  EXPECT_EQ(KORVtiVersionHundredths(version), 520);
  EXPECT_EQ(servicePack, 3);
}

// One row: the installed version and service pack, the version and pack asked for, and the
// expected answer.
struct GateCase {
  const char16_t* installed;
  DWORD installedPack;
  int hundredths;
  int servicePack;
  bool atLeast;
};

// Uses WithParamInterface because the registry fixture already derives from Test; TestWithParam
// would bring in a second Test base.
class VersionGates : public KORVtiVersionRegistryTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(VersionGates, ComparedAsWholeHundredthsThenServicePack) {
  const GateCase& c = GetParam();
  Publish(c.installed, c.installedPack);
  EXPECT_EQ(KORVtiIsVantorelVersionAtLeast(c.hundredths, c.servicePack), c.atLeast);
}

// The service pack decides only between equal versions: 5.16 with pack 9 still fails against 517,
// and 6 without a pack passes against 599 with pack 9.
INSTANTIATE_TEST_SUITE_P(Gates, VersionGates,
                         ::testing::Values(GateCase{u"5.2", 0, 519, 0, true},    // 5.2 is above 5.19
                                           GateCase{u"5.19", 5, 520, 0, false},
                                           GateCase{u"5.17", 0, 517, 0, true},   // equal, exactly
                                           GateCase{u"5.16", 9, 517, 0, false},
                                           GateCase{u"5.21", 1, 521, 2, false},
                                           GateCase{u"5.21", 2, 521, 2, true},
                                           GateCase{u"6", 0, 599, 9, true}),
                         [](const auto& info) {
                           // Copying unit by unit into a narrow string is enough for the ASCII
                           // digits and dots used here. The pack is part of the label because 5.21
                           // occurs twice and test names must be unique.
                           const std::u16string_view installed(info.param.installed);
                           return KORTestLabel(std::string(installed.begin(), installed.end()) + "_sp" +
                                               std::to_string(info.param.installedPack));
                         });

}  // namespace

namespace {

// One row: an operation name with its expected index and PDM code.
struct OperationCase {
  const char* name;
  int index;
  int code;
};

class Operations : public ::testing::TestWithParam<OperationCase> {};

TEST_P(Operations, IndexAndPdmCode) {
  EXPECT_EQ(KORVtiAuthorizationManager::GetOperationIndex(GetParam().name), GetParam().index) << GetParam().name;
  EXPECT_EQ(KORVtiAuthorizationManager::GetOperationCode(GetParam().name), GetParam().code) << GetParam().name;
}

// For the first six names the code is the index plus one. "UNDOCHECKOUT" has index 6 but code 0,
// the same code an unknown name gets, so only the index of -1 tells that a name is unknown.
// Lower-case "checkin" is not found: the lookup respects case.
INSTANTIATE_TEST_SUITE_P(Names, Operations,
                         ::testing::Values(OperationCase{"SAVE", 0, 1}, OperationCase{"CHECKOUT", 1, 2},
                                           OperationCase{"CHECKIN", 2, 3}, OperationCase{"APPROVE", 3, 4},
                                           OperationCase{"NEWRELEASE", 4, 5}, OperationCase{"FREEZE", 5, 6},
                                           OperationCase{"UNDOCHECKOUT", 6, 0}, OperationCase{"REGISTRATION", -1, 0},
                                           OperationCase{"checkin", -1, 0}, OperationCase{"", -1, 0}),
                         [](const auto& info) { return KORTestLabel(info.param.name); });

}  // namespace
