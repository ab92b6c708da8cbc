// The map-text-value command run by name as a user starts it, against a fresh PDM installation and a real
// drawing open in an editor: the pick of a text opens the mapping dialog, whose answer in the journal reaches
// the PDM's definition; the command is unavailable without a connection or a drawing as current document,
// refuses a pick that is no text of the current drawing, and leaves the attribute cache mode on every way.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../KORVtiCommandsTestSupport.h"

#include "KORApplication.h"
#include "KORCmdHeader.h"
#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "KORFrame.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmFixture.h"
#include "connection/KORVtiConnect.h"
#include "items/KOREDBItemInPDM.h"
#include "items/KOREZELVtiDBItem.h"
#include "mapping/KORVtiMapTextValueServices.h"
#include "mapping/KORVtiMappingMngr.h"
#include "screens/KORVtiMapTextValue.h"

using KORVtiCommandsTest::RunToItsEnd;
using KORVtiCommandsTest::Settle;

namespace {

// Each test starts with a connected administrator and a drawing with one text, in the PDM and
// current in an editor. It starts the command, hands a pick to its selection agent, lets the
// framework settle and then checks the windows shown, the text's linked parameter, the stored
// definition and the cache mode. The pick itself opens the dialog, so the dialog's answer is
// queued before it. Tests hold the command in a KORCommandRef, which turns false when the command
// has gone; that is how an ended command is told from a waiting one.
constexpr const char* kCommand = "KORVtiMapTextValue";
constexpr const char* kDialog = "KORDlgMapTextValue";
// The class name under which attributes and mappings are looked up, not to be mixed up with
// "KORDrawing", the type used to create documents.
constexpr const char* kDrawingClass = "KORVA Drawing";
constexpr const char* kAttribute = "RQX_NOMENCLATURE";
// Compared again after the mapping, to show that linking the attribute leaves the displayed text
// as it was.
constexpr const char* kTextValue = "Plan of the cellar";

class KORVtiMapTextValueTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORApplication::Reset();
    KORSession::Create("map text value test");
    KOREDBItemInPDM::ResetStatics();
    KORVtiConnect::ResetRecordModeCache();
    KORVtiSetUI(1);
    KORApplicationFrame::Create();
    KORVtiCommandsTest::ConnectAsAdministrator();
    // The drawing is made after the connection because it is put into the PDM next. NewDrawing
    // fills _text, which later picks and checks use.
    _drawing = NewDrawing("Plan", _text);
    _ref = KORVtiTestInPdm(CoreSession(), _drawing);
    MakeCurrent(_drawing);
  }
  void TearDown() override {
    // The cases that disconnect on their own arrive here without a connection, so the command must
    // not be started again for them.
    if (KORVtiIsConnected()) RunToItsEnd(KORCmdCreation::Start("KORVtiDisconnect"));
    KORApplication::Reset();
    KORApplicationFrame::Destroy();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KOREDBItemInPDM::ResetStatics();
    KORVtiConnect::ResetRecordModeCache();
    KORVtiPdmTest::TearDown();
  }

  // A drawing saved on disk with one text on its one sheet.
  KORDocumentRef NewDrawing(const std::string& name, KORDrawingTextRef& text) const {
    // The name becomes the file name, "Plan" giving work/Plan.KORDrawing, so a second drawing in
    // the same test needs another name.
    KORDocumentRef drawing =
        KORVtiTestSaved("KORDrawing", (std::filesystem::path(Folder()) / "work" / (name + ".KORDrawing")).string());
    KORDrawingSheetRef sheet;
    EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
    KORDrawingViewRef view;
    EXPECT_EQ(sheet->AddView("Background", view), S_OK);
    EXPECT_EQ(view->AddText("Text.1", kTextValue, text), S_OK);
    // The file was first saved empty; this second save writes the sheet, view and text added
    // since.
    EXPECT_EQ(KORDocumentServices::Save(drawing), S_OK);
    return drawing;
  }
  static void MakeCurrent(const KORDocumentRef& document) {
    KORFrmEditorRef editor;
    // The editor opened last is the current one, so a further call with another document takes
    // that place from _drawing while _drawing itself stays usable.
    ASSERT_EQ(KORApplicationFrame::GetFrame()->OpenEditor(document, editor), S_OK);
  }

  // The command started as the framework does; null when it is not the map-text-value command.
  static KORVtiMapTextValue* Start() {
    return dynamic_cast<KORVtiMapTextValue*>(KORCmdCreation::Start(kCommand));
  }
  // A person picks the object, shown at the end of the path from the drawing.
  static void Pick(KORVtiMapTextValue* command, KORBaseUnknown* object, const std::string& name) {
    // On failure this leaves Pick alone, which keeps the next lines from using a null agent.
    ASSERT_NE(command->GetSelectionAgent(), nullptr);
    KORBaseUnknown_var picked(object);
    // Two parallel lists, the objects and their names, with one element each. The command reacts
    // within this call: the dialog is already counted as shown before Settle runs.
    command->GetSelectionAgent()->SetValue({{picked}, {name}});
  }
  void PickText(KORVtiMapTextValue* command) const { Pick(command, _text->GetObject(), "Text.1"); }

  // The 1-based line of the attribute, as a person counts the list's lines.
  static int LineOf(const char* attribute) {
    // The two lists run in parallel, and the position is taken from the second. Locate gives 0 for
    // an attribute that is not listed, which the mapping test rules out before it selects a line.
    KORListValKORUnicodeString external, names;
    KORVtiGetClassAttributeNames(kDrawingClass, external, names);
    return names.Locate(attribute);
  }
  static void QueueDialogAnswer(const KORUIAnswer& answer) { KORUIJournal::Instance().QueueAnswer(kDialog, answer); }
  // Turns on one of the two mapping buttons; the mapping test then finds hostToPdm at 1. The line
  // is looked up when this is called, so a connection is needed by then.
  static KORUIAnswer Choose(const char* attribute) {
    return KORUIAnswer::Button(KORUIButtonOK)
        .Select("AttributesSL", {LineOf(attribute)})
        .Check("Map1Button", true)
        .Check("Map2Button", false);
  }
  // The journal's showings of a window: dialogs are shown, notify windows shown modal.
  static std::size_t Shown(const std::string& window) {
    std::size_t count = 0;
    for (const KORUIEntry& e : KORUIJournal::Instance().EntriesFor(window))
      if (e.event == "show" || e.event == "modal") ++count;
    return count;
  }
  // Looks straight into the manager's list. Asking through GetInfosForClass would fill the cache
  // that is being checked.
  static bool DrawingClassCached() { return KORVtiMappingMngr::_MappingClassNames->Locate(kDrawingClass) != 0; }
  // Gives back the attribute name and one direction. The other direction comes with the same call
  // and is dropped.
  static HRESULT DefinitionOf(const char* property, std::string& attribute, int& hostToPdm) {
    KORUnicodeString external, name;
    int pdmToHost = 0;
    const HRESULT found = KORVtiGetGroupPropertyMapping(kDrawingClass, KORVtiUserAttributesGroup, property, external,
                                                        name, hostToPdm, pdmToHost);
    attribute = name.ToUTF8();
    return found;
  }
  // 0 is the mode outside the command's bracket; tests expect it at their end, whichever way the
  // command took.
  static int CacheMode() { return KOREZELVtiDBItem::GetAttributeCacheMode(); }

  KORDocumentRef _drawing;
  KORDrawingTextRef _text;
  KORPdmObjectRef _ref;
};

TEST_F(KORVtiMapTextValueTest, APickedTextOpensTheDialogAndAnAdministratorsMappingReachesTheDefinition) {
  ASSERT_GT(LineOf(kAttribute), 0);
  QueueDialogAnswer(Choose(kAttribute));
  // The command ends during Settle, so it is held by a reference that can be asked afterwards
  // rather than by a raw pointer.
  KORCommandRef<KORVtiMapTextValue> command = Start();
  ASSERT_TRUE(command);
  EXPECT_EQ(Shown(kDialog), 0u) << "nothing is shown before the pick";
  PickText(command.Get());
  EXPECT_EQ(Shown(kDialog), 1u);
  // Checked before Settle, so the mode is back at 0 as soon as the pick returns and not just when
  // the command ends.
  EXPECT_EQ(CacheMode(), 0) << "the bracket is closed once the dialog is open";
  Settle();

  EXPECT_FALSE(command) << "one pick, then the command ends";
  std::string attribute;
  // -1 is neither answer of the flag, so a lookup that leaves it untouched cannot pass for a
  // result.
  int hostToPdm = -1;
  ASSERT_EQ(DefinitionOf(kAttribute, attribute, hostToPdm), S_OK);
  EXPECT_EQ(attribute, kAttribute);
  EXPECT_EQ(hostToPdm, 1);
  // The link carries the attribute's name while the displayed string is still the original text,
  // so the one has not replaced the other.
  EXPECT_EQ(_text->GetLinkedParameter(), kAttribute);
  EXPECT_EQ(_text->GetDisplayedString(_drawing->Parameters()), kTextValue);
  EXPECT_EQ(CacheMode(), 0);
}

TEST_F(KORVtiMapTextValueTest, TheDrawingClassesAreDroppedFromTheMappingCacheBeforeTheDialogOpens) {
  // Fills the cache first; otherwise the class would be absent at the end even if the command
  // dropped nothing.
  ASSERT_NE(KORVtiMappingMngr::GetInfosForClass(kDrawingClass), nullptr);
  ASSERT_TRUE(DrawingClassCached());
  // Cancel writes no mapping, so the dropped class cannot be an effect of saving one.
  QueueDialogAnswer(KORUIAnswer::Button(KORUIButtonCancel));
  KORCommandRef<KORVtiMapTextValue> command = Start();
  ASSERT_TRUE(command);
  PickText(command.Get());
  Settle();

  EXPECT_FALSE(command);
  EXPECT_EQ(Shown(kDialog), 1u);
  EXPECT_FALSE(DrawingClassCached()) << "the next mapping of a drawing reads the definition again";
  EXPECT_EQ(_text->GetLinkedParameter(), "") << "a cancelled dialog changes nothing";
  EXPECT_EQ(CacheMode(), 0);
}

TEST_F(KORVtiMapTextValueTest, ADrawingNotInThePdmIsToldAndTheBracketIsClosed) {
  KORDrawingTextRef looseText;
  // NewDrawing saves to disk and does not put the drawing into the PDM, which is the condition
  // under test.
  KORDocumentRef loose = NewDrawing("Loose", looseText);
  // The loose drawing has to be current. Otherwise its text would be refused as one of another
  // drawing, and the command would wait instead of showing the notice.
  MakeCurrent(loose);
  KORCommandRef<KORVtiMapTextValue> command = Start();
  ASSERT_TRUE(command);
  Pick(command.Get(), looseText->GetObject(), "Text.1");
  Settle();

  EXPECT_FALSE(command);
  EXPECT_EQ(Shown("NotSavedForMapTextValue"), 1u);
  EXPECT_EQ(Shown(kDialog), 0u);
  EXPECT_EQ(CacheMode(), 0);
}

// One reason for the command to be unavailable. With currentType null the drawing of SetUp stays
// current, so that row differs by the connection alone.
struct UnavailableCase {
  const char* label;
  bool disconnected;
  const char* currentType;  // the type of the current document made for the case, or none
};

class KORVtiMapTextValueUnavailable : public KORVtiMapTextValueTest,
                                      public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(KORVtiMapTextValueUnavailable, TheCommandEndsAtOnceWithoutWaitingForAPick) {
  const UnavailableCase& c = GetParam();
  if (c.disconnected) RunToItsEnd(KORCmdCreation::Start("KORVtiDisconnect"));
  // Makes sure the case is really set up before the command is judged.
  ASSERT_EQ(KORVtiIsConnected(), c.disconnected ? 0 : 1);
  if (c.currentType) {
    // For KORPart the file is work/Other.KORPart.
    const std::string path = (std::filesystem::path(Folder()) / "work" / (std::string("Other.") + c.currentType)).string();
    MakeCurrent(KORVtiTestSaved(c.currentType, path));
  }
  KORCommandRef<KORVtiMapTextValue> command = Start();
  ASSERT_TRUE(command);
  // The command has asked for its own end during the start, but the request is carried out later.
  // That is why the reference still holds here and is empty after Settle.
  EXPECT_EQ(command->DelayedDestructionRequests(), 1);
  Settle();

  EXPECT_FALSE(command);
  EXPECT_EQ(Shown(kDialog), 0u);
  EXPECT_EQ(Shown("NotSavedForMapTextValue"), 0u);
  EXPECT_EQ(_text->GetLinkedParameter(), "");
  EXPECT_EQ(CacheMode(), 0);
}

// Each row breaks one condition and keeps the other. The label becomes part of the test name, so
// it has to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, KORVtiMapTextValueUnavailable,
                         ::testing::Values(UnavailableCase{"Disconnected", true, nullptr},
                                           UnavailableCase{"APartIsTheCurrentDocument", false, "KORPart"},
                                           UnavailableCase{"AProductIsTheCurrentDocument", false, "KORProduct"}),
                         [](const auto& info) { return std::string(info.param.label); });

// What is picked, or what happens between start and pick, to make the command refuse.
struct RefusedPickCase {
  const char* label;
  enum Kind { Sheet, TextOfAnotherDrawing, ConnectionGone } kind;
};

class KORVtiMapTextValueRefusedPick : public KORVtiMapTextValueTest,
                                      public ::testing::WithParamInterface<RefusedPickCase> {};

// A pick the command cannot map is refused: no dialog, nothing touched, and the command waits for the next.
TEST_P(KORVtiMapTextValueRefusedPick, NoDialogOpensAndTheCommandWaitsForAnotherPick) {
  // Stays null except in the case with a second drawing, so the check near the end is made for
  // that case alone.
  KORDrawingTextRef otherText;
  KORDocumentRef other;
  if (GetParam().kind == RefusedPickCase::TextOfAnotherDrawing) {
    // The second drawing is put into the PDM too but not made current, so being not current is the
    // one reason left to refuse its text.
    other = NewDrawing("Other", otherText);
    (void)KORVtiTestInPdm(CoreSession(), other);
  }
  KORCommandRef<KORVtiMapTextValue> command = Start();
  ASSERT_TRUE(command);
  switch (GetParam().kind) {
    case RefusedPickCase::Sheet:
      // The sheet belongs to the current drawing, so just the kind of object is wrong.
      Pick(command.Get(), _drawing->GetDrawing()->GetSheets().front()->GetObject(), "Sheet.1");
      break;
    case RefusedPickCase::TextOfAnotherDrawing:
      Pick(command.Get(), otherText->GetObject(), "Text.1");
      break;
    case RefusedPickCase::ConnectionGone:
      // Disconnected after the start, since a command started without a connection ends at once
      // and would not get as far as a pick.
      RunToItsEnd(KORCmdCreation::Start("KORVtiDisconnect"));
      PickText(command.Get());
      break;
  }
  Settle();

  ASSERT_TRUE(command) << "still waiting";
  // The agent's output has to be cleared after a refusal; a value left in it would stand in the
  // way of the next pick.
  EXPECT_FALSE(command->GetSelectionAgent()->IsOutputSet()) << "ready for the next pick";
  EXPECT_EQ(Shown(kDialog), 0u);
  EXPECT_EQ(_text->GetLinkedParameter(), "");
  if (otherText) {
    EXPECT_EQ(otherText->GetLinkedParameter(), "");
  }
  EXPECT_EQ(CacheMode(), 0);
  // The command would go on waiting, so the test ends it, and Settle carries out the end.
  command->Cancel();
  Settle();
  EXPECT_FALSE(command);
}

INSTANTIATE_TEST_SUITE_P(Table, KORVtiMapTextValueRefusedPick,
                         ::testing::Values(RefusedPickCase{"ASheetOfTheDrawing", RefusedPickCase::Sheet},
                                           RefusedPickCase{"ATextOfADrawingThatIsNotCurrent",
                                                           RefusedPickCase::TextOfAnotherDrawing},
                                           RefusedPickCase{"ATextPickedAfterTheConnectionWentAway",
                                                           RefusedPickCase::ConnectionGone}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORVtiMapTextValueTest, AfterARefusedPickTheTextPickedNextOpensTheDialog) {
  KORCommandRef<KORVtiMapTextValue> command = Start();
  ASSERT_TRUE(command);
  Pick(command.Get(), _drawing->GetDrawing()->GetSheets().front()->GetObject(), "Sheet.1");
  // Queued after the refused pick, so the answer is there for the text's dialog.
  QueueDialogAnswer(KORUIAnswer::Button(KORUIButtonCancel));
  PickText(command.Get());
  Settle();
  EXPECT_FALSE(command);
  // Two picks and one showing: the sheet opened nothing, and the same command took the text.
  EXPECT_EQ(Shown(kDialog), 1u);
  EXPECT_EQ(CacheMode(), 0);
}

}  // namespace
