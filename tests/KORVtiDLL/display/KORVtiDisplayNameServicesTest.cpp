// Display names, display attributes and window titles, against a fresh PDM installation reached through the
// engine's connect and real host documents saved in its work folder with their PDM objects: both forms of
// the name, the attributes and separator of the user's tree preferences held until reset, the titles and
// the desk's name, and the failures that leave no name.
#include "CCADDllAppTestSupport.h"
#include "KORDesk.h"
#include "KORDocNotifications.h"
#include "KORDocumentServices.h"
#include "items/KOREDBItemInPDM.h"
#include "KORFrame.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORMsgCatalog.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORPdmSetup.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "KORVtiDBConnection.h"
#include "display/KORVtiDisplayNameServices.h"
#include "open/KORVtiOnInitializeDocument.h"
#include "KORVtiDlgService.h"
#include "items/KORVtiClassAttributeSrv.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORPdmTestInstallation.h"

#include <filesystem>
#include <fstream>

namespace {

namespace C = KORPdmDefaultClass;

class KORVtiDisplayNameTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("display names test");
    KORVtiSetUI(1);
    Forget();
    Connect();
  }
  static void Connect() {
    ASSERT_EQ(KORVtiTestConnectThroughEngine(), S_OK);
    ASSERT_EQ(KORVtiIsConnected(), 1);
  }
  void TearDown() override {
    if (KORVtiIsConnected()) Engine()->Disconnect();
    KORDesk::Close();
    KORApplicationFrame::Destroy();
    KORSession::End();
    Forget();
    KORVtiPdmTest::TearDown();
  }
  static void Forget() {
    KORVtiResetDisplayAttributes();
    KOREDBItemInPDM::ResetStatics();
    KORMsgCatalog::ResetCache();
  }
  static KORIVtiEngineInt_var Engine() {
    return KORVtiTestEngine();
  }

  std::string WorkPath(const std::string& name) const { return (std::filesystem::path(Folder()) / "work" / name).string(); }
  static std::string BehaviorOf(const std::string& type) {
    return type == "KORProduct" ? "RQX_KORVA_PRODUCT" : type == "KORDrawing" ? "RQX_KORVA_DRAWING" : "RQX_KORVA_PART";
  }
  static int16_t ClassOf(const std::string& type) {
    return type == "KORProduct" ? C::Product : type == "KORDrawing" ? C::Drawing : C::Part;
  }
  // A document saved in the work folder with its PDM object, new, holding these attribute values.
  KORDocumentRef InPdm(const std::string& type, const std::string& name,
                       const std::vector<std::pair<std::string, KORPdmValue>>& values = {}) {
    KORDocumentRef document;
    EXPECT_EQ(KORFileMenuMethods::New(type, document), S_OK);
    document->SetDocProperty("INTEGRATION_BEHAVIOR", BehaviorOf(type));
    EXPECT_EQ(KORDocumentServices::SaveAs(document, WorkPath(name)), S_OK) << KORDocumentServices::GetLastError();
    KORPdmRecord record = KORPdmDocumentRecord(document->GetPhysicalPath(), {}, BehaviorOf(type), type);
    for (const auto& [attribute, value] : values) EXPECT_TRUE(record.SetValue(attribute, value).IsOk()) << attribute;
    const KORPdmStatus status = CoreSession().ObjectStore().CreateObject(ClassOf(type), record, _last);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return document;
  }
  static void TreePreference(const char* key, const char* value) {
    VR_WritePrivateProfileString("$User", "TREE PREFERENCE", key, value);
  }
  static KORIDBItemInPDM_var PdmOf(const KORDocumentRef& document) { return KORIDBItemInPDM_var(document->GetObject()); }
  static std::string DisplayName(const KORDocumentRef& document, HRESULT expected = S_OK) {
    KORUnicodeString name("none");
    EXPECT_EQ(PdmOf(document)->GetDisplayName(name), expected);
    return name.ToUTF8();
  }
  static std::vector<std::string> Attributes(int16_t classId, std::string* separator = nullptr,
                                             HRESULT expected = S_OK) {
    KORListValKORUnicodeString names;
    KORUnicodeString between("unset");
    EXPECT_EQ(KORVtiGetDisplayAttributes(names, between, classId), expected);
    std::vector<std::string> out;
    for (int i = 1; i <= names.Size(); ++i) out.push_back(names[i].ToUTF8());
    if (separator) *separator = between.ToUTF8();
    return out;
  }
  static KORFrmEditorRef EditorOf(const KORDocumentRef& document) {
    KORApplicationFrame* frame = KORApplicationFrame::GetFrame();
    KORFrmEditorRef editor;
    EXPECT_EQ(frame->OpenEditor(document, editor), S_OK);
    return editor;
  }
  std::string Id() const { return KORString::Format("%08d", _last.objectId).ConvertToChar(); }

  KORPdmObjectRef _last;
};

TEST_F(KORVtiDisplayNameTest, WithoutConfigurationClassZeroShowsIdRevisionAndDescriptionByOneBlank) {
  std::string separator;
  EXPECT_EQ(Attributes(0, &separator), (std::vector<std::string>{"RQX_ID", "REVISION", "RQX_DESCRIPTION"}));
  EXPECT_EQ(separator, " ");
}

TEST_F(KORVtiDisplayNameTest, TheFirstClassAskedDecidesUntilTheCacheIsReset) {
  TreePreference("VIEW_ATTRIB-101", "RQX_PART_NUMBER,REVISION");
  // The PDM's configuration keeps no blanks around a value.
  TreePreference("ATTRIB_SEPERATOR-101", "|");
  std::string separator;
  EXPECT_EQ(Attributes(101, &separator), (std::vector<std::string>{"RQX_PART_NUMBER", "REVISION"}));
  EXPECT_EQ(separator, "|");
  // Another class, and a change of configuration, are not read while the cache holds.
  TreePreference("VIEW_ATTRIB-101", "RQX_NAME");
  EXPECT_EQ(Attributes(102, &separator), (std::vector<std::string>{"RQX_PART_NUMBER", "REVISION"}));
  EXPECT_EQ(separator, "|");
  KORVtiResetDisplayAttributes();
  // Class 102 has nothing configured: the PDM's display attributes of its class (a product is shown as a
  // document is), with the default separator.
  EXPECT_EQ(Attributes(102, &separator), (std::vector<std::string>{"RQX_ID", "REVISION"}));
  EXPECT_EQ(separator, " ");
}

TEST_F(KORVtiDisplayNameTest, AConfiguredListStopsAtItsFirstEmptyNameAndKeepsBlanks) {
  struct Case {
    const char* configured;
    std::vector<std::string> attributes;
  };
  const Case cases[] = {{"RQX_ID,,REVISION", {"RQX_ID"}},
                        {"RQX_ID, REVISION", {"RQX_ID", " REVISION"}},
                        {"RQX_ID,REVISION,", {"RQX_ID", "REVISION"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    KORVtiResetDisplayAttributes();
    TreePreference("VIEW_ATTRIB-100", c.configured);
    EXPECT_EQ(Attributes(100), c.attributes);
  }
}

TEST_F(KORVtiDisplayNameTest, AFailedReadHoldsNothingSoTheNextRequestReadsAgain) {
  TreePreference("VIEW_ATTRIB-100", "RQX_DESCRIPTION");
  KORPdmFaults& faults = KORPdmRunningClient()->Faults();
  // Both configuration reads fail: the class's own display attributes would do, but the separator is not
  // known, and nothing is held.
  faults.FailWithError("GetValue", "the configuration cannot be read");
  EXPECT_TRUE(Attributes(100, nullptr, E_FAIL).empty());
  faults.Clear("GetValue");
  EXPECT_EQ(Attributes(100), std::vector<std::string>{"RQX_DESCRIPTION"});

  // The PDM failing while the class's attributes are looked up gives a failure, not an exception.
  KORVtiResetDisplayAttributes();
  TreePreference("VIEW_ATTRIB-101", "");
  faults.FailWithError("VtClass", "the meta information is gone");
  EXPECT_TRUE(Attributes(101, nullptr, E_FAIL).empty());
  faults.Clear("VtClass");
  EXPECT_EQ(Attributes(101), (std::vector<std::string>{"RQX_ID", "REVISION"}));
}

TEST_F(KORVtiDisplayNameTest, NotConnectedThereAreNoDisplayAttributes) {
  ASSERT_EQ(Engine()->Disconnect(), S_OK);
  EXPECT_TRUE(Attributes(0, nullptr, E_FAIL).empty());
}

TEST_F(KORVtiDisplayNameTest, ADocumentIsNamedByItsAttributeValuesJoinedByTheSeparator) {
  struct Case {
    const char* attributes;
    const char* description;
    std::string name;  // with <id> for the object's RQX_ID
  };
  const Case cases[] = {
      {"RQX_ID,REVISION", "", "<id>-A"},
      {"RQX_ID,RQX_DESCRIPTION,REVISION", "Bracket", "<id>-Bracket-A"},
      // An empty value gets no separator after it; the last value none at all.
      {"RQX_ID,RQX_DESCRIPTION,REVISION", "", "<id>-A"},
      {"RQX_ID,RQX_DESCRIPTION", "", "<id>-"},
      {"RQX_DESCRIPTION,REVISION", "", "A"},
  };
  TreePreference("ATTRIB_SEPERATOR-100", "-");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.attributes) + " / " + c.description);
    KORVtiResetDisplayAttributes();
    TreePreference("VIEW_ATTRIB-100", c.attributes);
    KORDocumentRef part = InPdm("KORPart", "P" + std::to_string(n++) + ".KORPart",
                                {{"RQX_DESCRIPTION", KORPdmValue(std::string(c.description))}});
    std::string expected = c.name;
    if (auto at = expected.find("<id>"); at != std::string::npos) expected.replace(at, 4, Id());
    EXPECT_EQ(DisplayName(part), expected);
  }
}

TEST_F(KORVtiDisplayNameTest, TheItemHoldsItsNameUntilItsIdentityIsForgotten) {
  TreePreference("VIEW_ATTRIB-100", "RQX_DESCRIPTION");
  KORDocumentRef part = InPdm("KORPart", "Held.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Before")}});
  EXPECT_EQ(DisplayName(part), "Before");
  KORPdmRecord change;
  ASSERT_TRUE(change.SetValue("RQX_DESCRIPTION", KORPdmValue("After")).IsOk());
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(_last, change).IsOk());
  EXPECT_EQ(DisplayName(part), "Before");
  ASSERT_EQ(PdmOf(part)->ResetClassIDObjectIDRevisionStg(), S_OK);
  EXPECT_EQ(DisplayName(part), "After");
}

TEST_F(KORVtiDisplayNameTest, NoNameIsGivenWhenNothingCanBeShownOrThePdmFails) {
  TreePreference("VIEW_ATTRIB-100", "RQX_DESCRIPTION");
  KORDocumentRef empty = InPdm("KORPart", "Empty.KORPart");
  EXPECT_EQ(DisplayName(empty, E_FAIL), "none");
  KORDocumentRef never;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", never), S_OK);
  EXPECT_EQ(DisplayName(never, E_FAIL), "none");

  KORDocumentRef part = InPdm("KORPart", "Dies.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Bracket")}});
  int state = -5;
  ASSERT_EQ(PdmOf(part)->GetState(state), S_OK);
  ResetReporter();
  KORPdmRunningClient()->Faults().FailWithError("RetrieveAttributes", "the PDM lost its database");
  KORUnicodeString name("kept");
  EXPECT_EQ(KORVtiGetDisplayNameFromDisplayAttributes(KORIDBItemInt_var(part->GetObject()), name, 100), E_FAIL);
  EXPECT_EQ(name.ToUTF8(), "kept");
  // The PDM's failure went to the provider, which reports it.
  ASSERT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors()[0].GetKey().Std(), "ERR_0023");
  EXPECT_EQ(KORVtiGetDisplayNameFromDisplayAttributes(KORIDBItemInt_var(), name, 100), E_FAIL);
  ResetReporter();
}

TEST_F(KORVtiDisplayNameTest, AnItemsAttributeIsReadOnlyWhenItsClassHasIt) {
  KORDocumentRef part = InPdm("KORPart", "Read.KORPart", {{"CN_DESCRIPTION", KORPdmValue("Bracket")}});
  KORIDBItemInt_var item(part->GetObject());
  KORUnicodeString value;
  EXPECT_EQ(KORVtiClassAttributeSrv::GetDBItemAttributeValue(item, "CN_DESCRIPTION", value, 1000), S_OK);
  EXPECT_EQ(value.ToUTF8(), "Bracket");

  // With every read of the object failing, an attribute the class lacks fails before the object is asked;
  // one it has is asked for, and the PDM's failure goes to the provider.
  ResetReporter();
  KORPdmRunningClient()->Faults().FailWithError("RetrieveAttributes", "the PDM lost its database");
  value = "kept";
  EXPECT_EQ(KORVtiClassAttributeSrv::GetDBItemAttributeValue(item, "GENERIC_NAME", value, 1000), E_FAIL);
  EXPECT_TRUE(KORVtiReportWindowManager::Get().Errors().empty());
  EXPECT_EQ(KORVtiClassAttributeSrv::GetDBItemAttributeValue(item, "CN_DESCRIPTION", value, 1000), E_FAIL);
  EXPECT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
  EXPECT_EQ(value.ToUTF8(), "kept");
  ResetReporter();

  KORDocumentRef never;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", never), S_OK);
  EXPECT_EQ(KORVtiClassAttributeSrv::GetDBItemAttributeValue(KORIDBItemInt_var(never->GetObject()), "CN_DESCRIPTION",
                                                             value, 1000),
            E_FAIL);
  EXPECT_EQ(KORVtiClassAttributeSrv::GetDBItemAttributeValue(KORIDBItemInt_var(), "CN_DESCRIPTION", value, 1000), E_FAIL);
}

TEST_F(KORVtiDisplayNameTest, TheLabelledNameHasPartNumberDescriptionRevisionAndState) {
  KORTestEnv label("KORVA_HOLVANE_VTLABEL", "1");
  KORDocumentRef part = InPdm("KORPart", "Labelled.KORPart", {{"CN_DESCRIPTION", KORPdmValue("")}});
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("PN-1"), S_OK);
  // The description is empty and still gets its blank.
  EXPECT_EQ(DisplayName(part), "PN-1  A [ New ] ");

  KORDocumentRef described = InPdm("KORPart", "Described.KORPart", {{"CN_DESCRIPTION", KORPdmValue("Bracket")}});
  ASSERT_EQ(described->GetRootProduct()->SetPartNumber("PN-2"), S_OK);
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(_last).IsOk());
  EXPECT_EQ(DisplayName(described), "PN-2 Bracket A [ Checked In ] ");

  // A product is named by its number too, a drawing by its file.
  KORDocumentRef product = InPdm("KORProduct", "Assembly.KORProduct", {{"CN_DESCRIPTION", KORPdmValue("Frame")}});
  ASSERT_EQ(product->GetRootProduct()->SetPartNumber("PN-3"), S_OK);
  EXPECT_EQ(DisplayName(product), "PN-3 Frame A [ New ] ");
  KORDocumentRef drawing = InPdm("KORDrawing", "Sheet.KORDrawing", {{"CN_DESCRIPTION", KORPdmValue("Plan")}});
  EXPECT_EQ(DisplayName(drawing), "Sheet.KORDrawing Plan A [ New ] ");
}

TEST_F(KORVtiDisplayNameTest, ADocumentNotInThePdmIsLabelledAsSuchAndTheCatalogueMayRenameStates) {
  KORDocumentRef part;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", part), S_OK);
  ASSERT_EQ(KORDocumentServices::SaveAs(part, WorkPath("Outside.KORPart")), S_OK);
  ASSERT_EQ(part->GetRootProduct()->SetPartNumber("PN-9"), S_OK);
  ASSERT_EQ(PdmOf(part)->SetState(-1), S_OK);
  KORUnicodeString name;
  EXPECT_EQ(KORVtiGetVantorelDisplayName(part->GetObject(), name), S_OK);
  EXPECT_EQ(name.ToUTF8(), "PN-9 [ Not In Vantorel ] ");

  const std::filesystem::path catalogues = std::filesystem::path(Folder()) / "msg";
  std::filesystem::create_directories(catalogues);
  std::ofstream(catalogues / "KORVantorelIntegration.KORNLS") << "Unknown.Title = \"Outside the vault\";\n";
  KORTestEnv path("KORMsgCatalogPath", catalogues.string().c_str());
  KORMsgCatalog::ResetCache();
  EXPECT_EQ(KORVtiGetVantorelDisplayName(part->GetObject(), name), S_OK);
  EXPECT_EQ(name.ToUTF8(), "PN-9 [ Outside the vault ] ");

  EXPECT_EQ(KORVtiGetVantorelDisplayName(nullptr, name), E_FAIL);
}

TEST_F(KORVtiDisplayNameTest, TheWindowTitleShowsTheNameWithoutSlashesAndTheDeskTheNameItself) {
  TreePreference("VIEW_ATTRIB-100", "RQX_DESCRIPTION");
  KORApplicationFrame::Create();
  KORDocumentRef part = InPdm("KORPart", "Slashes.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Arm a/b\\c")}});
  KORFrmEditorRef editor = EditorOf(part);
  KORDesk* desk = KORDesk::Open();
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(desk->GetShownName(part), "Slashes.KORPart");
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(part), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), "Arm a_b_c");
  EXPECT_EQ(desk->GetShownName(part), "Arm a/b\\c");

  // A document without an editor is still named on the desk.
  KORDocumentRef hidden = InPdm("KORPart", "Hidden.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Hinge")}});
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(hidden), S_OK);
  EXPECT_EQ(desk->GetShownName(hidden), "Hinge");

  // A read-only document says so in its title.
  part->SetReadOnly(1);
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(part), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), std::string("Arm a_b_c") + KORFrmWinReadOnly);
}

TEST_F(KORVtiDisplayNameTest, WithoutADeskOnlyTheTitleChangesAndWithNeitherNothingIsAsked) {
  TreePreference("VIEW_ATTRIB-100", "RQX_DESCRIPTION");
  KORApplicationFrame::Create();
  KORDocumentRef part = InPdm("KORPart", "NoDesk.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Bracket")}});
  KORDocumentRef other = InPdm("KORPart", "NoEditor.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Arm")}});
  KORFrmEditorRef editor = EditorOf(part);
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(part), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), "Bracket");
  // A desk opened afterwards shows the document's own name: it was not told of one.
  ASSERT_NE(KORDesk::Open(), nullptr);
  EXPECT_EQ(KORDesk::Get()->GetShownName(part), "NoDesk.KORPart");
  KORDesk::Close();
  // No editor and no desk: the PDM is not even asked for the name.
  KORPdmRunningClient()->Faults().Die();
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(other), S_OK);
}

TEST_F(KORVtiDisplayNameTest, ADocumentNotInThePdmKeepsItsTitleAndFailuresChangeNothing) {
  KORApplicationFrame::Create();
  KORDocumentRef never;
  ASSERT_EQ(KORFileMenuMethods::New("KORPart", never), S_OK);
  KORFrmEditorRef editor = EditorOf(never);
  const std::string before = editor->GetWindowTitle();
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(never), S_OK);
  EXPECT_EQ(editor->GetWindowTitle(), before);

  // A document in the PDM whose name cannot be made keeps its title and the call says so.
  TreePreference("VIEW_ATTRIB-100", "RQX_DESCRIPTION");
  KORDocumentRef empty = InPdm("KORPart", "Nameless.KORPart");
  KORFrmEditorRef emptyEditor = EditorOf(empty);
  const std::string emptyBefore = emptyEditor->GetWindowTitle();
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(empty), E_FAIL);
  EXPECT_EQ(emptyEditor->GetWindowTitle(), emptyBefore);

  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(nullptr), E_FAIL);
  // Without the host's frame there is no editor to look in. The connection lived on the frame and ended
  // with it; the next one lives on the session.
  KORApplicationFrame::Destroy();
  EXPECT_EQ(KORVtiIsConnected(), 0);
  Connect();
  KORDocumentRef part = InPdm("KORPart", "NoFrame.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Bracket")}});
  EXPECT_EQ(KORVtiUpdateVantorelDisplayName(part), E_FAIL);
}

TEST(KORFrmWindowTitleTest, AnEmptyNameAndAReadOnlyDocumentGetTheFileMenuTexts) {
  EXPECT_EQ(KORFrmWindowTitle("", false), KORFrmNoWinName);
  EXPECT_EQ(KORFrmWindowTitle("", true), std::string(KORFrmNoWinName) + KORFrmWinReadOnly);
  EXPECT_EQ(KORFrmWindowTitle("Arm", false), "Arm");
}

}  // namespace

TEST_F(KORVtiDisplayNameTest, TheDocumentInitialisationShowsThePdmNameInTheWindowTitle) {
  TreePreference("VIEW_ATTRIB-100", "RQX_DESCRIPTION");
  KORApplicationFrame::Create();
  KORDocumentRef part = InPdm("KORPart", "Initialised.KORPart", {{"RQX_DESCRIPTION", KORPdmValue("Hinge plate")}});
  KORFrmEditorRef editor = EditorOf(part);
  KORVtiOnInitializeDocument(part);
  EXPECT_EQ(editor->GetWindowTitle(), "Hinge plate");
}
