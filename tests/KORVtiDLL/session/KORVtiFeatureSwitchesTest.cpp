// Feature switches and integration options from their sources: environment variables, the installed PDM
// client's version and service pack, and PDM configuration values; each answer held until reset.
#include <fstream>
#include <functional>

#include "KORFrame.h"
#include "KORPdmAutomation.h"
#include "KORVtiPdmFixture.h"

namespace {

// One row of the environment table: with variable set to value, or unset when value is null, ask
// must return expected. The name becomes the test's suffix, so it must be unique and use only
// letters, digits and underscores, as GoogleTest demands.
struct EnvSwitchCase {
  const char* variable;
  const char* value;  // null: unset
  int expected;
  std::function<int()> ask;
  const char* name;
};

// Answers are held in module state shared by the whole process, so they are dropped both before a
// case, which must compute its own, and after it, so that no later test inherits one.
class KORVtiEnvSwitchTest : public ::testing::TestWithParam<EnvSwitchCase> {
 protected:
  void SetUp() override { KORVtiForgetModuleState(); }
  void TearDown() override { KORVtiForgetModuleState(); }
};

int Icons() { return UseVantorelIcons(); }
int LinkDirty() { return KORVtiOptions::GetDBLD(); }

// Two kinds of rule are mixed here. The ZEL_ variables count by presence alone, while the KORVA_
// ones are read for their text. So "0" switches UseNewBehaviorZEL003ToManagerProperties off merely
// by being there, yet leaves the icons at 1, since it is not one of the words that turn them off.
// The null rows pin each default.
const EnvSwitchCase envCases[] = {
    {"ZEL_DIRTY_003", nullptr, 0, RollBackInstanceDirtyCalculation, "DirtyUnset"},
    {"ZEL_DIRTY_003", "", 1, RollBackInstanceDirtyCalculation, "DirtySetEmpty"},
    {"ZEL_PROPERTY_001", nullptr, 1, UseNewBehaviorZEL003ToManagerProperties, "PropertyUnset"},
    // A set variable counts whatever its value, "0" too.
    {"ZEL_PROPERTY_001", "0", 0, UseNewBehaviorZEL003ToManagerProperties, "PropertyZero"},
    {"ZEL_UI_001", nullptr, 1, UseNewUCOMessage, "UIUnset"},
    {"ZEL_UI_001", "1", 0, UseNewUCOMessage, "UISet"},
    {"ZEL_DIRTY_001", nullptr, 1, UsePreviewTSDirty, "PreviewUnset"},
    {"ZEL_DIRTY_001", "yes", 0, UsePreviewTSDirty, "PreviewSet"},
    {"ZEL_SCNDSAVE_RELFCO_OLD", nullptr, 0, UseOldSaveModeDuringReleaseFromCO, "SecondSaveUnset"},
    {"ZEL_SCNDSAVE_RELFCO_OLD", "0", 1, UseOldSaveModeDuringReleaseFromCO, "SecondSaveSet"},
    {"ZEL_OTHER_001", nullptr, 0, UseOldUndoCheckOutMode, "UndoUnset"},
    {"ZEL_OTHER_001", "x", 1, UseOldUndoCheckOutMode, "UndoSet"},
    {"KORVA_HOLVANE_ICONS", nullptr, 1, Icons, "IconsUnset"},
    {"KORVA_HOLVANE_ICONS", "no", 0, Icons, "IconsNoLowerCase"},
    {"KORVA_HOLVANE_ICONS", "FALSE", 0, Icons, "IconsFalse"},
    {"KORVA_HOLVANE_ICONS", "0", 1, Icons, "IconsZeroLeavesThemOn"},
    {"KORVA_HOLVANE_DBLINKDIRTY", nullptr, 1, LinkDirty, "LinkDirtyUnset"},
    {"KORVA_HOLVANE_DBLINKDIRTY", "none", 0, LinkDirty, "LinkDirtyNone"},
    {"KORVA_HOLVANE_DBLINKDIRTY", "exceptcontextuallink", 2, LinkDirty, "LinkDirtyExceptContextualLink"},
    {"KORVA_HOLVANE_DBLINKDIRTY", "ExceptContextual", 2, LinkDirty, "LinkDirtyExceptContextual"},
    {"KORVA_HOLVANE_DBLINKDIRTY", "ALL", 1, LinkDirty, "LinkDirtyOther"},
    {"KORVA_HOLVANE_GR_SHOW_ALL_ACTIONS", nullptr, 0, KORVtiOptions::ShowNoneActions, "ShowUnset"},
    {"KORVA_HOLVANE_GR_SHOW_ALL_ACTIONS", "1", 1, KORVtiOptions::ShowNoneActions, "ShowOne"},
    {"KORVA_HOLVANE_GR_SHOW_ALL_ACTIONS", "true", 1, KORVtiOptions::ShowNoneActions, "ShowTrue"},
    {"KORVA_HOLVANE_GR_SHOW_ALL_ACTIONS", "Yes", 1, KORVtiOptions::ShowNoneActions, "ShowYes"},
    {"KORVA_HOLVANE_GR_SHOW_ALL_ACTIONS", "2", 0, KORVtiOptions::ShowNoneActions, "ShowOther"},
};

TEST_P(KORVtiEnvSwitchTest, AnswersFromItsVariableAndHoldsTheAnswerUntilReset) {
  const EnvSwitchCase& c = GetParam();
  {
    // The variable must be in place before the first ask, because that call fixes the answer for
    // everything that follows.
    KORTestEnv set(c.variable, c.value);
    EXPECT_EQ(c.ask(), c.expected);
  }
  // Held: the variable changing afterwards changes nothing for this process.
  {
    // Turns a set variable into an unset one and an unset one into "NONE". For DirtyUnset the held
    // 0 has to survive "NONE", which a fresh read would answer with 1, as any set value does for
    // that variable.
    KORTestEnv flipped(c.variable, c.value ? nullptr : "NONE");
    EXPECT_EQ(c.ask(), c.expected);
    // Only after the held answer is dropped does the environment count again. The row's own value
    // must be back before the next ask, or the flipped one would be read and held.
    KORVtiForgetModuleState();
    KORTestEnv again(c.variable, c.value);
    EXPECT_EQ(c.ask(), c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Switches, KORVtiEnvSwitchTest, ::testing::ValuesIn(envCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KORVtiSwitchTest, ConstantsAndTheDocumentEnvironmentMode) {
  EXPECT_EQ(UseMappingDirty(), 1);
  EXPECT_EQ(UseNewTextIDMapping(), 1);
  EXPECT_EQ(VantorelDependenceView(), 1);
  KORVtiForgetModuleState();
  // The order of these calls matters, as each one sees the mode the previous one left. -1 only
  // queries, 0 and 1 set the mode, and other values leave it alone: 2 answers 0 after a 0, and 7
  // answers 1 after a 1.
  EXPECT_EQ(UseHolvaneDocEnvMode(-1), 1);  // starts on
  EXPECT_EQ(UseHolvaneDocEnvMode(0), 0);
  EXPECT_EQ(UseHolvaneDocEnvMode(2), 0);
  EXPECT_EQ(UseHolvaneDocEnvMode(-1), 0);
  EXPECT_EQ(UseHolvaneDocEnvMode(1), 1);
  EXPECT_EQ(UseHolvaneDocEnvMode(7), 1);
}

struct VersionCase {
  const char* version;
  DWORD servicePack;
  short wip;
  short rollBackFileName;
};

// The published version lives in the registry and the answers drawn from it in module state, so
// both are cleared. Clearing only one would let an earlier case's client or its held answer leak
// into the next.
class KORVtiVersionGateTest : public ::testing::TestWithParam<VersionCase> {
 protected:
  void SetUp() override {
    KORResetRegistryForTests();
    KORVtiForgetModuleState();
  }
  void TearDown() override {
    KORResetRegistryForTests();
    KORVtiForgetModuleState();
  }
  static void Publish(const char* version, DWORD servicePack) {
    KORRegSetString(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"Version", KORUnicodeString(version).Std());
    KORRegSetDword(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"ServicePack", servicePack);
  }
};

const VersionCase versionCases[] = {
    {"5.2", 5, 0, 1},  {"5.2", 6, 1, 1},  {"5.21", 0, 0, 1}, {"5.21", 1, 1, 1}, {"5.22", 0, 1, 1},
    {"5.19", 2, 0, 0}, {"5.19", 3, 0, 1}, {"5.18", 9, 0, 0}, {"6", 0, 1, 1},    {"5.3", 0, 1, 1},
};

TEST_P(KORVtiVersionGateTest, CompareVersionAndServicePackExactly) {
  const VersionCase& c = GetParam();
  Publish(c.version, c.servicePack);
  EXPECT_EQ(IsWIPFunctionalityAvailableOnCODocuments(), c.wip);
  EXPECT_EQ(UseRollBackFileNameChange(), c.rollBackFileName);
  // Held for the process: another client installed later changes nothing until reset.
  Publish("5.1", 0);
  EXPECT_EQ(IsWIPFunctionalityAvailableOnCODocuments(), c.wip);
  EXPECT_EQ(UseRollBackFileNameChange(), c.rollBackFileName);
  // With the held answers gone, the 5.1 published above is finally read, and it lies below both
  // thresholds.
  KORVtiForgetModuleState();
  EXPECT_EQ(IsWIPFunctionalityAvailableOnCODocuments(), 0);
  EXPECT_EQ(UseRollBackFileNameChange(), 0);
}

INSTANTIATE_TEST_SUITE_P(Versions, KORVtiVersionGateTest, ::testing::ValuesIn(versionCases), [](const auto& info) {
  std::string name = std::string("V") + info.param.version + "SP" + std::to_string(info.param.servicePack);
  // GoogleTest allows no dots in test names, so 5.2 with service pack 5 becomes V5_2SP5.
  for (char& c : name)
    if (c == '.') c = '_';
  return name;
});

// SetUp leaves the registry without a version. The answers are then 0 but must not be held: there
// is no reset before the second round, so a held 0 would hide the 5.24 client published in
// between.
TEST_F(KORVtiVersionGateTest, AVersionThatCannotBeReadYetIsAskedAgain) {
  EXPECT_EQ(IsWIPFunctionalityAvailableOnCODocuments(), 0);
  EXPECT_EQ(UseRollBackFileNameChange(), 0);
  EXPECT_EQ(SaveInstancesInVantorel(), 0);
  Publish("5.24", 2);
  EXPECT_EQ(IsWIPFunctionalityAvailableOnCODocuments(), 1);
  EXPECT_EQ(UseRollBackFileNameChange(), 1);
}

TEST_F(KORVtiVersionGateTest, SaveInstancesIsOffBelowItsVersionWithoutReadingTheConfiguration) {
  Publish("5.18", 0);
  EXPECT_EQ(SaveInstancesInVantorel(), 0);
  Publish("5.24", 0);
  EXPECT_EQ(SaveInstancesInVantorel(), 0);  // held: the version said no
}

// ---- Switches and options from PDM configuration values.

class KORVtiConfigSwitchTest : public KORVtiPdmTest {};

TEST_F(KORVtiConfigSwitchTest, SaveInstancesNeedsItsVersionAndTheSettingInAnyCase) {
  for (const char* stored : {"true", "TRUE", "True"}) {
    // The previous round left its answer held, so without this the later spellings would never be
    // read.
    KORVtiForgetModuleState();
    Register("5.19", 0);
    Connect();
    VR_WritePrivateProfileString(KORVtiSettings::SaveInstanceData, stored);
    EXPECT_EQ(SaveInstancesInVantorel(), 1) << stored;
    VR_WritePrivateProfileString(KORVtiSettings::SaveInstanceData, "no");
    EXPECT_EQ(SaveInstancesInVantorel(), 1) << "held for the process";
  }
  KORVtiForgetModuleState();
  Register("5.18", 1);
  Connect();
  EXPECT_EQ(SaveInstancesInVantorel(), 0);
}

TEST_F(KORVtiConfigSwitchTest, SaveInstancesAsksAgainWhileNoConfigurationCanBeHad) {
  Register("5.19", 0);
  Connect();
  VR_WritePrivateProfileString(KORVtiSettings::SaveInstanceData, "true");
  KORVtiForgetModuleState();
  // No session and the PDM's configuration class gone for now: the answer is off, but not held.
  KORPdmUnregisterAutomation();
  // The version is written directly so that the version check passes and the answer depends on the
  // configuration alone.
  KORRegSetString(HKEY_LOCAL_MACHINE, KORPdmInstallationKey, u"Version", u"5.19");
  EXPECT_EQ(SaveInstancesInVantorel(), 0);
  Register("5.19", 0);
  // No reset comes before this, so the 1 shows that the earlier 0 was not kept, and that the
  // "true" stored at the start is found once the configuration can be reached again.
  EXPECT_EQ(SaveInstancesInVantorel(), 1);
}

TEST_F(KORVtiConfigSwitchTest, RefreshScreenReadsOnceWritesOnChangeAndIsReset) {
  Connect();
  EXPECT_EQ(KORVtiGetRefreshScreen(), 0);  // default "FALSE"
  EXPECT_EQ(Utf8(*KORVtiRefreshScreenCache), "FALSE");
  KORVtiRefreshScreen(1);
  KORUnicodeString stored;
  // Reads the configuration itself, past the cache, to show that the change was written through
  // and not just remembered.
  ASSERT_EQ(VR_GetPrivateProfileString(KORVtiSettings::RefreshScreen, stored), S_OK);
  EXPECT_EQ(Utf8(stored), "TRUE");
  EXPECT_EQ(KORVtiGetRefreshScreen(), 1);
  // Another writer changes the setting: the cache holds until it is reset, as before disconnection.
  VR_WritePrivateProfileString(KORVtiSettings::RefreshScreen, "false");
  EXPECT_EQ(KORVtiGetRefreshScreen(), 1);
  KORVtiResetRefreshScreen();
  // An empty cache means "not read yet", which is why the next query goes back to the
  // configuration.
  EXPECT_TRUE(KORVtiRefreshScreenCache->IsEmpty());
  // A stored "false" typed in lower case is off too.
  EXPECT_EQ(KORVtiGetRefreshScreen(), 0);
}

TEST_F(KORVtiConfigSwitchTest, RefreshScreenWithoutConfigurationIsNotHeldAndAWriteFromEmptyWrites) {
  KORPdmUnregisterAutomation();
  EXPECT_EQ(KORVtiGetRefreshScreen(), 0);  // the default, not held
  EXPECT_TRUE(KORVtiRefreshScreenCache->IsEmpty());
  Register();
  Connect();
  VR_WritePrivateProfileString(KORVtiSettings::RefreshScreen, "TRUE");
  EXPECT_EQ(KORVtiGetRefreshScreen(), 1);
  KORVtiResetRefreshScreen();
  // With the cache empty there is no known value to compare with, so the setter has to write. If
  // it took the default "FALSE" as current, it would see no change and leave the stored "TRUE" in
  // place.
  KORVtiRefreshScreen(0);
  KORUnicodeString stored;
  ASSERT_EQ(VR_GetPrivateProfileString(KORVtiSettings::RefreshScreen, stored), S_OK);
  EXPECT_EQ(Utf8(stored), "FALSE");
}

TEST_F(KORVtiConfigSwitchTest, TheMainWindowGoesToThePdmUnlessTheSettingSaysNo) {
  Connect();
  const int32_t usid = VtCADInterface->GetSession().GetUsid();
  // Without a frame (batch) the PDM's dialogs have no owner.
  KORVtiSetMainWindowHandle(nullptr, 1);
  EXPECT_EQ(KORPdmMainWindowOf(usid), nullptr);

  KORApplicationFrame& frame = KORApplicationFrame::Create();
  // Without a real handle here, the later comparison with the frame's window would pass on two
  // nulls.
  ASSERT_NE(frame.GetMainWindowHandle(), nullptr);
  VR_WritePrivateProfileString(KORVtiSettings::UseMainWindowHandle, "no");
  KORVtiSetMainWindowHandle(nullptr, 1);
  EXPECT_EQ(KORPdmMainWindowOf(usid), nullptr) << "the setting keeps the host's window from the PDM";
  VR_WritePrivateProfileString(KORVtiSettings::UseMainWindowHandle, "");
  KORVtiSetMainWindowHandle(nullptr, 1);
  EXPECT_EQ(KORPdmMainWindowOf(usid), frame.GetMainWindowHandle());
  // A window given is handed as it is.
  const HWND given = reinterpret_cast<HWND>(0x5150);
  KORVtiSetMainWindowHandle(given, 0);
  EXPECT_EQ(KORPdmMainWindowOf(usid), given);
  // The frame is shared by the process, and tests such as the batch step above count on there
  // being none. The frame reference must not be used after this.
  KORApplicationFrame::Destroy();
}

}  // namespace
