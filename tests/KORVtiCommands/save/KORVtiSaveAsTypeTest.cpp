// The save-as-type command run by name as a user starts it, against a fresh PDM installation and a part open
// in an editor: the dialog lists the part's target types with the link button set from the PDM setting, OK
// saves the part as the chosen type (linked or not, as the button says), Cancel and Close save nothing, and a
// document without target type gets the notice instead of the dialog.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../KORVtiCommandsTestSupport.h"

#include "KORApplication.h"
#include "KORCmdHeader.h"
#include "KORDlgControls.h"
#include "KORFrame.h"
#include "KORSession.h"
#include "KORTestEnv.h"
#include "KORTestLabel.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmFixture.h"
#include "connection/KORVtiConnect.h"
#include "items/KOREDBItemInPDM.h"
#include "save/KORVtiSaveAsType.h"
#include "session/KORVtiBehaviorTables.h"

using KORVtiCommandsTest::RunToItsEnd;
using KORVtiCommandsTest::Settle;

namespace {

namespace fs = std::filesystem;

// Runs the command against a new installation with a connected administrator and a settings folder
// that offers parts two target types, then reads the outcome from the object store, the opened
// document's links and the UI journal. SetUp goes from installation through session, settings
// folder and frame to the connection; TearDown disconnects first, while the frame and session
// still exist. A test calls OpenInPdm before Start, because the command works on the document
// current in the editor. An answer queued in the journal closes the dialog once the command is run
// to its end.
class KORVtiSaveAsTypeTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORApplication::Reset();
    KORSession::Create("save as type command test");
    KOREDBItemInPDM::ResetStatics();
    KORVtiConnect::ResetRecordModeCache();
    KORVtiResetClassBehaviorsForExchange();
    KORVtiSetUI(1);
    // With Folder() at /tmp/a/pdm this is /tmp/a/reffiles, a sibling of the installation folder,
    // while Work() lies inside it.
    const fs::path reffiles = fs::path(Folder()).parent_path() / "reffiles";
    fs::create_directories(reffiles / "vantorel");
    std::ofstream(reffiles / "vantorel" / "ClassBehaviorsForExchange.txt")
        << "KORPart;cgr;cgr;cgr;RQX_KORVA_REPRESENT\nKORPart;model;model;model;RQX_KORVA_MODEL\n";
    _reffiles.emplace("KORReffilesPath", reffiles.string().c_str());
    KORApplicationFrame::Create();
    KORVtiCommandsTest::ConnectAsAdministrator();
  }
  void TearDown() override {
    // The guard covers a SetUp that stopped before the connection was made, when there is nothing
    // to disconnect.
    if (KORVtiIsConnected()) RunToItsEnd(KORCmdCreation::Start("KORVtiDisconnect"));
    KORApplication::Reset();
    KORApplicationFrame::Destroy();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KOREDBItemInPDM::ResetStatics();
    KORVtiConnect::ResetRecordModeCache();
    // The variable goes before the behavior table is reset, so a table read after this point
    // cannot come from this test's folder.
    _reffiles.reset();
    KORVtiResetClassBehaviorsForExchange();
    KORVtiPdmTest::TearDown();
  }

  fs::path Work() const { return fs::path(Folder()) / "work"; }
  // A document of the type saved in the work folder, in the PDM, and current in an editor.
  void OpenInPdm(const std::string& type, const std::string& name) {
    fs::create_directories(Work());
    _document = KORVtiTestSaved(type, (Work() / name).string());
    _ref = KORVtiTestInPdm(CoreSession(), _document);
    KORFrmEditorRef editor;
    // A fatal assertion in a helper leaves the helper and not the test, so a failed open is
    // reported here and the test still goes on.
    ASSERT_EQ(KORApplicationFrame::GetFrame()->OpenEditor(_document, editor), S_OK);
  }
  // The cast gives null both when nothing was started and when another command class was, so one
  // null check in the test covers both.
  static KORVtiSaveAsType* Start() { return dynamic_cast<KORVtiSaveAsType*>(KORCmdCreation::Start("KORVtiSaveAsType")); }
  // A missing command, dialog or window all end in null, so the caller has one pointer to assert.
  static KORDlgCheckButton* LinkButton(KORVtiSaveAsType* command) {
    return command && command->GetDialog() ? dynamic_cast<KORDlgCheckButton*>(command->GetDialog()->FindWindow("LinktoOriginalDoc"))
                                           : nullptr;
  }
  // Counts over the whole journal, so the figure adds up across several runs of the command in one
  // test. A notice is recorded as "modal" and a dialog as "show", hence the two events.
  static std::size_t Shown(const std::string& window) {
    std::size_t count = 0;
    for (const KORUIEntry& e : KORUIJournal::Instance().EntriesFor(window))
      if (e.event == "show" || e.event == "modal") ++count;
    return count;
  }
  // The installation is new for each test, so an exchange object found here was made by the
  // command. EXPECT is used because a fatal assertion needs a function that returns void.
  static std::vector<KORPdmObjectInfo> Exchanges() {
    std::vector<KORPdmObjectInfo> all, exchanges;
    EXPECT_TRUE(CoreSession().ObjectStore().ListObjects(all).IsOk());
    for (const KORPdmObjectInfo& info : all)
      if (info.ref.classId == KORPdmDefaultClass::Exchange) exchanges.push_back(info);
    return exchanges;
  }
  // Asks for the links of _ref, so OpenInPdm has to have run.
  size_t ExchangeLinks() const {
    std::vector<KORPdmLink> links;
    EXPECT_TRUE(CoreSession().ObjectStore().GetLinks(_ref, {"RQX_KOR_EXCHANGE_LNK"}, links).IsOk());
    return links.size();
  }

  // Optional so that the variable can be set once the path is known and taken back at a chosen
  // step of TearDown.
  std::optional<KORTestEnv> _reffiles;
  KORDocumentRef _document;
  KORPdmObjectRef _ref;
};

// One row: the value written to the setting, then the state and sensitivity expected of the
// button.
struct LinkSetting {
  const char* name;
  const char* value;  // null: not set
  int state;
  int sensitivity;  // 0: as created
};

class KORVtiSaveAsTypeLinkSettingTest : public KORVtiSaveAsTypeTest, public ::testing::WithParamInterface<LinkSetting> {};

TEST_P(KORVtiSaveAsTypeLinkSettingTest, TheLinkButtonFollowsThePdmSetting) {
  const LinkSetting& setting = GetParam();
  // Written before Start, because the dialog is already open with its button set when Start
  // returns.
  if (setting.value) VR_WritePrivateProfileString(KORVtiSettings::LinkToOriginalDoc, KORUnicodeString::FromUTF8(setting.value));
  OpenInPdm("KORPart", "bolt.KORPart");
  KORVtiSaveAsType* command = Start();
  ASSERT_NE(command, nullptr);
  KORDlgCheckButton* link = LinkButton(command);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetState(), setting.state);
  // Zero stands for no exact expectation: the button must then merely differ from the 0x10 that
  // the checked rows demand.
  if (setting.sensitivity)
    EXPECT_EQ(link->GetSensitivity(), setting.sensitivity);
  else
    EXPECT_NE(link->GetSensitivity(), 0x10) << "left changeable";
  // Queued after the checks, since the button can be read while the dialog is still open. Cancel
  // then ends the command before TearDown.
  KORUIJournal::Instance().QueueAnswer("Save As Type", KORUIAnswer::Button(KORUIButtonCancel));
  RunToItsEnd(command);
}

// "no" unchecks the button in either case of letters; "maybe" and an unset value come out just
// like "YES", checked and with sensitivity 0x10.
INSTANTIATE_TEST_SUITE_P(Values, KORVtiSaveAsTypeLinkSettingTest,
                         ::testing::Values(LinkSetting{"no in lower case", "no", KORDlgUncheck, 0},
                                           LinkSetting{"NO", "NO", KORDlgUncheck, 0},
                                           LinkSetting{"YES", "YES", KORDlgCheck, 0x10},
                                           LinkSetting{"an unknown value", "maybe", KORDlgCheck, 0x10},
                                           LinkSetting{"unset", nullptr, KORDlgCheck, 0x10}),
                         KORTestCaseName());

TEST_F(KORVtiSaveAsTypeTest, OkSavesThePartAsTheChosenTypeLinkedToIt) {
  OpenInPdm("KORPart", "plate.KORPart");
  KORVtiSaveAsType* command = Start();
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(Shown("Save As Type"), 1u);
  // Lines are counted from 1, so {2} is the model row and the file becomes plate.model.
  KORUIJournal::Instance().QueueAnswer("Save As Type", KORUIAnswer::Button(KORUIButtonOK).Select("Types", {2}));
  RunToItsEnd(command);
  const std::vector<KORPdmObjectInfo> made = Exchanges();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].fileName, "plate.model");
  EXPECT_TRUE(fs::exists(Work() / "plate.model"));
  EXPECT_EQ(ExchangeLinks(), 1u);
}

TEST_F(KORVtiSaveAsTypeTest, AnUncheckedLinkButtonSavesWithoutTheLink) {
  VR_WritePrivateProfileString(KORVtiSettings::LinkToOriginalDoc, "no");
  OpenInPdm("KORPart", "washer.KORPart");
  // No Select here, so the dialog's own initial selection decides the type.
  KORUIJournal::Instance().QueueAnswer("Save As Type", KORUIAnswer::Button(KORUIButtonOK));
  RunToItsEnd(Start());
  // Fatal, because the next line indexes the first element.
  ASSERT_EQ(Exchanges().size(), 1u);
  EXPECT_EQ(Exchanges()[0].fileName, "washer.cgr") << "the first type is selected";
  EXPECT_EQ(ExchangeLinks(), 0u);
}

TEST_F(KORVtiSaveAsTypeTest, CancelAndCloseSaveNothingAndEndTheCommand) {
  OpenInPdm("KORPart", "spring.KORPart");
  // The second round starts the command again on the same document, so it also shows that a
  // cancelled run does not block the next.
  for (KORUIButton button : {KORUIButtonCancel, KORUIButtonClose}) {
    KORUIJournal::Instance().QueueAnswer("Save As Type", KORUIAnswer::Button(button));
    RunToItsEnd(Start());
    EXPECT_TRUE(Exchanges().empty()) << KORUIButtonName(button);
  }
  EXPECT_EQ(Shown("VantorelSave"), 0u);
}

TEST_F(KORVtiSaveAsTypeTest, ADocumentWithoutTargetTypeGetsTheNoticeAndNoDialog) {
  OpenInPdm("KORDrawing", "plan.KORDrawing");
  // Started without the cast of Start(), as no dialog of the command is read here.
  KORCommand* command = KORCmdCreation::Start("KORVtiSaveAsType");
  ASSERT_NE(command, nullptr);
  RunToItsEnd(command);
  EXPECT_EQ(Shown("NoSupportedTypes"), 1u);
  EXPECT_EQ(Shown("Save As Type"), 0u);
}

}  // namespace
