// The drawing text mapping dialog answered through the journal, against a fresh PDM installation and a real
// drawing open in an editor: an administrator's mapping written to the shared definition and followed by the
// next mapping of the drawing both ways, the mapping shown again when the dialog reopens, a user without the
// right refused before anything is touched, a PDM failure on the way leaving definition and drawing as they
// were, and cancel changing nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORApplication.h"
#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "KORFrame.h"
#include "KORPdmClient.h"
#include "KORPdmObjectStore.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "KORVtiDlgService.h"
#include "KORVtiPdmFixture.h"
#include "items/KOREDBItemInPDM.h"
#include "mapping/KORDlgMapTextValue.h"
#include "mapping/KORVtiMapTextValueServices.h"
#include "mapping/KORVtiMappingMngr.h"
#include "mapping/KORVtiTitleBlock.h"

namespace {

// The class whose mapping definition the dialog changes, and the key under which that definition
// is cached.
constexpr const char* kDrawingClass = "KORVA Drawing";
// One name serves three things once mapped: the PDM attribute, the group property and the
// drawing's parameter.
constexpr const char* kAttribute = "RQX_NOMENCLATURE";
// The text's own string before mapping, and the value its parameter has to take over so that the
// drawing still shows it.
constexpr const char* kTextValue = "Plan of the cellar";

// Holds a drawing with one text, saved, known to the PDM and open in an editor. A test queues an
// answer with OpenDialog(), lets Pump() deliver it, then looks at three places: the text and its
// parameter, the definition in the PDM, and the record list a save would fill.
// ExpectNothingChanged() compares the first two with the state SetUp left.
class KORDlgMapTextValueTest : public KORVtiPdmTest {
 protected:
  // The order matters: the session and the connection come before the documents, and the drawing
  // gets its text and is saved again before it is put into the PDM, so the file taken there holds
  // the text.
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORApplication::Reset();
    KORSession::Create("text mapping test");
    KOREDBItemInPDM::ResetStatics();
    KORVtiSetUI(1);
    ConnectModule();
    KORApplicationFrame::Create();
    _drawing = KORVtiTestSaved("KORDrawing", (std::filesystem::path(Folder()) / "work" / "Plan.KORDrawing").string());
    KORDrawingSheetRef sheet;
    ASSERT_EQ(_drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
    KORDrawingViewRef view;
    ASSERT_EQ(sheet->AddView("Background", view), S_OK);
    ASSERT_EQ(view->AddText("Text.1", kTextValue, _text), S_OK);
    ASSERT_EQ(KORDocumentServices::Save(_drawing), S_OK);
    _ref = KORVtiTestInPdm(CoreSession(), _drawing);
    // The dialog depends on the document whose editor is open, not just on the text it is given;
    // the last test relies on this.
    KORFrmEditorRef editor;
    ASSERT_EQ(KORApplicationFrame::GetFrame()->OpenEditor(_drawing, editor), S_OK);
    // Counted at the end of the preparation, so that a parameter added by the dialog is the only
    // difference.
    _parametersBefore = _drawing->Parameters().Size();
  }
  // Takes things down from the outside in: the application and its frame, then the connection and
  // the session, and the PDM installation last.
  void TearDown() override {
    KORApplication::Reset();
    KORApplicationFrame::Destroy();
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KOREDBItemInPDM::ResetStatics();
    KORVtiPdmTest::TearDown();
  }

  // The dialog on the text, answered by the queued answer when the event loop runs.
  KORDlgMapTextValue* OpenDialog(const KORUIAnswer& answer) {
    // Queued before the dialog exists, so that the answer is ready when the event loop reaches it.
    KORUIJournal::Instance().QueueAnswer("KORDlgMapTextValue", answer);
    // The pointer is good only while the dialog is open. An answer that presses a button closes
    // and destroys it during Pump(); a test that needs it afterwards queues LeaveOpen().
    return new KORDlgMapTextValue(KORIDrwText_var(_text->GetObject()));
  }
  static void Pump() { KORApplication::MainApplication()->Pump(); }

  // The 1-based line of the attribute, as a person counts the list's lines.
  static int LineOf(const char* attribute) {
    KORListValKORUnicodeString external, names;
    KORVtiGetClassAttributeNames(kDrawingClass, external, names);
    return names.Locate(attribute);
  }
  // Map1Button carries the direction from host to PDM and Map2Button the one back, in the order of
  // the two arguments.
  static KORUIAnswer Choose(const char* attribute, bool hostToPdm, bool pdmToHost) {
    return KORUIAnswer::Button(KORUIButtonOK)
        .Select("AttributesSL", {LineOf(attribute)})
        .Check("Map1Button", hostToPdm)
        .Check("Map2Button", pdmToHost);
  }

  // The flags start at -1, so a mapping that was not found cannot be taken for one with its
  // directions switched off, which reads 0.
  struct Mapped {
    HRESULT found = E_FAIL;
    std::string attribute;
    int hostToPdm = -1;
    int pdmToHost = -1;
  };
  // The group property as the PDM holds it now.
  static Mapped Definition(const char* property) {
    Mapped m;
    KORUnicodeString external, name;
    m.found = KORVtiGetGroupPropertyMapping(kDrawingClass, KORVtiUserAttributesGroup, property, external, name,
                                            m.hostToPdm, m.pdmToHost);
    m.attribute = name.ToUTF8();
    return m;
  }
  static bool HasUserAttributesGroup() {
    // Read from the shared definition. The group does not exist before the first mapping is
    // written, so finding it after a failure would mean that part of the mapping stayed behind.
    IVtPropertyGroupType type = KORVtiGlobalSpecificIntegrationStore->GetPropertyGroupTypes().ItemByName(kDrawingClass);
    return bool(type.GetGroups().ItemByName(KORVtiUserAttributesGroup));
  }
  // The journal's showings of a window: dialogs are shown, notify windows shown modal.
  static std::vector<std::string> Shown(const std::string& window) {
    std::vector<std::string> lines;
    // The other events of a window are left out, so the size of the result is the number of times
    // it was shown.
    for (const KORUIEntry& e : KORUIJournal::Instance().EntriesFor(window))
      if (e.event == "show" || e.event == "modal") lines.push_back(e.ToLine());
    return lines;
  }
  // What a person sees on the sheet: for a text linked to a parameter this is the parameter's
  // value, while GetString() is then empty.
  std::string Displayed() const { return _text->GetDisplayedString(_drawing->Parameters()); }
  // Fills a record list as a save does: first a row for the drawing, then the mapped columns in
  // that row.
  IVtRecordList TitleBlock() const {
    IVtRecordList list;
    EXPECT_EQ(AttachVtRecordList(list), 0);
    KORIDBItemInt_var item(_drawing->GetObject());
    EXPECT_EQ(RecListAddRecord(list, item), S_OK);
    EXPECT_EQ(KORVtiFillRecordListTitleBlock(item, list, false), S_OK);
    return list;
  }
  static std::string Column(const IVtRecordList& list, const char* column) {
    // A column that is missing and one that holds an empty value are different results: the first
    // leaves the PDM's value alone.
    if (list.GetHeaderIndex(column) < 0) return "<no column>";
    KORUnicodeString value;
    return list.GetValueAsString(column, 0, value) == 0 ? value.ToUTF8() : "<unreadable>";
  }
  // The drawing and the definition exactly as before the dialog.
  void ExpectNothingChanged() const {
    EXPECT_EQ(_text->GetString(), kTextValue);
    EXPECT_EQ(_text->GetLinkedParameter(), "");
    EXPECT_EQ(_drawing->Parameters().Size(), _parametersBefore);
    EXPECT_FALSE(HasUserAttributesGroup()) << "no part of the mapping was written";
  }

  KORDocumentRef _drawing;
  KORDrawingTextRef _text;
  KORPdmObjectRef _ref;
  std::size_t _parametersBefore = 0;
};

TEST_F(KORDlgMapTextValueTest, AnAdministratorsMappingIsWrittenAndTheNextMappingOfTheDrawingFollowsIt) {
  ASSERT_GT(LineOf(kAttribute), 0);
  (void)TitleBlock();  // the drawing's class is in the cache before the dialog changes its definition
  // Makes sure that the old definition really is cached; otherwise the later checks would pass
  // even if the dialog left a stale one in place.
  ASSERT_TRUE(KORVtiMappingMngr::_MappingClassNames->Locate(kDrawingClass));

  OpenDialog(Choose(kAttribute, true, true));
  Pump();

  const Mapped m = Definition(kAttribute);
  ASSERT_EQ(m.found, S_OK);
  EXPECT_EQ(m.attribute, kAttribute);
  EXPECT_EQ(m.hostToPdm, 1);
  EXPECT_EQ(m.pdmToHost, 1);
  EXPECT_EQ(_text->GetString(), "") << "the text shows its parameter now";
  EXPECT_EQ(_text->GetLinkedParameter(), kAttribute);
  EXPECT_EQ(Displayed(), kTextValue);
  const KORParameter* parameter = _drawing->Parameters().Find(kAttribute);
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(parameter->value, kTextValue);
  EXPECT_EQ(parameter->alias, kAttribute);

  // Host to PDM: the text's value goes to the attribute at the next save's mapping.
  EXPECT_EQ(Column(TitleBlock(), kAttribute), kTextValue);
  // PDM to host: a value changed in the PDM comes into the text.
  KORPdmRecord changed;
  // Changed in the store directly, so the new value can reach the text only through the loading of
  // the title block.
  ASSERT_TRUE(changed.SetValue(kAttribute, KORPdmValue("Plan of the attic")).IsOk());
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(_ref, changed).IsOk());
  ASSERT_EQ(VantorelLoadTitleBlock(KORIDBItemInt_var(_drawing->GetObject())), S_OK);
  EXPECT_EQ(Displayed(), "Plan of the attic");
}

TEST_F(KORDlgMapTextValueTest, ReopenedOnAMappedTextItShowsTheMappingAndAnotherAttributeOnlyChangesTheReturnFlag) {
  OpenDialog(Choose(kAttribute, true, false));
  Pump();
  ASSERT_EQ(Definition(kAttribute).found, S_OK);

  // The dialog is examined before Pump(), while the queued answer still waits, so these checks see
  // what it shows by itself on opening.
  auto* again = OpenDialog(Choose("RQX_DEFINITION", false, true));
  auto* list = static_cast<KORDlgSelectorList*>(again->FindWindow("AttributesSL"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetSelect(), std::vector<int>{LineOf(kAttribute) - 1});
  EXPECT_EQ(list->GetTopLine(), LineOf(kAttribute) - 1) << "scrolled to the mapped attribute";
  EXPECT_TRUE(static_cast<KORDlgCheckButton*>(again->FindWindow("Map1Button"))->IsChecked());
  EXPECT_FALSE(static_cast<KORDlgCheckButton*>(again->FindWindow("Map2Button"))->IsChecked());
  // Now the answer is applied and the dialog closes; again and list must not be used after this.
  Pump();

  // The group property named like the new attribute is new; the text's first mapping stays whole.
  EXPECT_EQ(Definition("RQX_DEFINITION").attribute, "RQX_DEFINITION");
  const Mapped first = Definition(kAttribute);
  EXPECT_EQ(first.attribute, kAttribute);
  EXPECT_EQ(first.hostToPdm, 1);
}

TEST_F(KORDlgMapTextValueTest, TheSameAttributeChosenAgainChangesBothDirectionsTogether) {
  OpenDialog(Choose(kAttribute, true, true));
  Pump();
  // With both directions off the mapping is still found, with its flags at 0: it is switched off,
  // not deleted.
  OpenDialog(Choose(kAttribute, false, false));
  Pump();
  const Mapped m = Definition(kAttribute);
  EXPECT_EQ(m.attribute, kAttribute);
  EXPECT_EQ(m.hostToPdm, 0);
  EXPECT_EQ(m.pdmToHost, 0) << "the group property's flag is saved with its class mapping";
  EXPECT_EQ(Column(TitleBlock(), kAttribute), "<no column>") << "the host no longer writes the attribute";
}

TEST_F(KORDlgMapTextValueTest, AnAttributeTheHostMayNeverWriteTakesAwayTheFirstDirection) {
  // The first direction is checked before FILE_NAME is selected, so the test sees the selection
  // take the check away.
  auto* dialog = OpenDialog(KORUIAnswer::LeaveOpen().Check("Map1Button").Select("AttributesSL", {LineOf("FILE_NAME")}));
  ASSERT_GT(LineOf("FILE_NAME"), 0);
  Pump();
  auto* first = static_cast<KORDlgCheckButton*>(dialog->FindWindow("Map1Button"));
  EXPECT_FALSE(first->IsChecked());
  EXPECT_FALSE(first->IsSensitive());
  // Given straight to the open dialog, without the queue, and in force at once. The button can be
  // used again.
  dialog->Answer(KORUIAnswer::LeaveOpen().Select("AttributesSL", {LineOf(kAttribute)}));
  EXPECT_TRUE(first->IsSensitive());
  // LeaveOpen() closed nothing, so the test has to.
  dialog->Cancel();
}

TEST_F(KORDlgMapTextValueTest, AUserWithoutTheRightIsRefusedBeforeTheDrawingIsTouched) {
  ASSERT_TRUE(CoreSession().Database().AddUser("drafter", "pw", false, KORPdmHashStrength::Minimum).IsOk());
  // Replaces the fixture's connection; the next line makes sure that this user really lacks the
  // right.
  Connect("drafter", "pw");
  ASSERT_EQ(KORVtiMayChangeMappingDefinition(), 0);

  OpenDialog(Choose(kAttribute, true, true));
  Pump();

  ExpectNothingChanged();
  const std::vector<std::string> why = Shown("MapTextValueNotAdministrator");
  ASSERT_EQ(why.size(), 1u);
  EXPECT_NE(why.front().find("Only a Vantorel administrator may change the mapping of KORVA Drawing"), std::string::npos)
      << why.front();
}

// The label becomes the test's name, and the operation is the PDM call that is made to fail.
struct FaultCase {
  const char* label;
  const char* operation;
  bool thrown;  // the PDM raises an error, else it answers a failure status
};

class KORDlgMapTextValueFaults : public KORDlgMapTextValueTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(KORDlgMapTextValueFaults, AFailureOnTheWayLeavesDefinitionAndDrawingAsTheyWere) {
  // The title block is filled first, so the class is in the cache and an empty cache at the end
  // shows that it was dropped.
  const FaultCase& c = GetParam();
  (void)TitleBlock();
  KORPdmFaults& faults = KORPdmRunningClient()->Faults();
  if (c.thrown)
    faults.FailWithError(c.operation, "the PDM went away");
  else
    faults.FailWithStatus(c.operation, 1);
  OpenDialog(Choose(kAttribute, true, true));
  Pump();
  // Cleared before the checks, since they read the definition from the PDM.
  faults.ClearAll();

  ExpectNothingChanged();
  EXPECT_EQ(Definition(kAttribute).found, E_FAIL);
  EXPECT_EQ(KORVtiMappingMngr::_MappingClassNames->Size(), 0) << "the next use reads the definition again";
  EXPECT_EQ(Shown("MapTextValueNotSaved").size(), 1u);
  EXPECT_EQ(Column(TitleBlock(), kAttribute), "<no column>");
}

// The first case fails when the group and its property have already been made, so they have to be
// taken back; the second refuses the save after all the steps. One raises an error and the other
// returns a status, and both must end alike.
INSTANTIATE_TEST_SUITE_P(Table, KORDlgMapTextValueFaults,
                         ::testing::Values(FaultCase{"MappingNotMadeAfterItsGroupAndProperty", "NewGroupPropertyMapping", true},
                                           FaultCase{"SaveRefused", "Save", false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(KORDlgMapTextValueTest, CancelAndTheWindowsCloseBoxChangeNothing) {
  for (KORUIButton button : {KORUIButtonCancel, KORUIButtonClose}) {
    // This reference turns empty when the dialog is destroyed, so it can be tested after Pump(),
    // unlike a plain pointer.
    KORCommandRef<KORDlgMapTextValue> dialog =
        OpenDialog(KORUIAnswer::Button(button).Select("AttributesSL", {LineOf(kAttribute)}));
    ASSERT_TRUE(dialog);
    Pump();
    EXPECT_FALSE(dialog) << "closed and destroyed";
    ExpectNothingChanged();
  }
  EXPECT_EQ(Shown("KORDlgMapTextValue").size(), 2u);
}

TEST_F(KORDlgMapTextValueTest, ADocumentNotInThePdmIsToldAndNoDialogIsShown) {
  KORDocumentRef part = KORVtiTestSaved("KORPart", (std::filesystem::path(Folder()) / "work" / "Loose.KORPart").string());
  KORFrmEditorRef editor;
  // The dialog is still opened on the drawing's text, but the editor opened last belongs to the
  // part, and the refusal follows from that.
  ASSERT_EQ(KORApplicationFrame::GetFrame()->OpenEditor(part, editor), S_OK);
  OpenDialog(KORUIAnswer::Button(KORUIButtonOK));
  Pump();
  EXPECT_EQ(Shown("NotSavedForMapTextValue").size(), 1u) << "the part is not in the PDM";
  EXPECT_TRUE(Shown("KORDlgMapTextValue").empty());
}

}  // namespace
