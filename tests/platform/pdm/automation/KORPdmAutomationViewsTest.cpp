// The PDM client's screens opened for a CAD integration: locate and where used on the documents a record
// list names, the query screens, the class management and the link settings, each shown in the journal.
#include <string>

#include "KORPdmAutomationFixture.h"
#include "WinWindow.h"

namespace {

namespace C = KORPdmDefaultClass;

// Screens are checked through the journal: a test calls the integration, then reads the entries a
// window left there, with dialogs answered from a queue filled beforehand. Each test starts with
// two parts, wheel and axle, and a product, cart, that links to the wheel only. The entries add up
// during a test, so counts and indexes include earlier calls. The connection must be released
// before the base class tears down, and windows are reset both before and after a test.
class KORPdmAutomationViewsTest : public KORPdmAutomationTest {
 protected:
  void SetUp() override {
    KORResetWindowsForTests();
    KORPdmAutomationTest::SetUp();
    c = LoggedIn();
    KORPdmSession& admin = KORPdmRunningClient()->Session(0);
    // The order is relied on throughout: parts[0] is the wheel and parts[1] the axle.
    for (const char* name : {"wheel", "axle"}) {
      KORPdmRecord record;
      ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile(std::string(name) + ".KORPart", name))).IsOk());
      KORPdmObjectRef part;
      ASSERT_TRUE(admin.ObjectStore().CreateObject(C::Part, record, part).IsOk());
      parts.push_back(part);
    }
    KORPdmRecord record;
    ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile("cart.KORProduct", "cart"))).IsOk());
    ASSERT_TRUE(admin.ObjectStore().CreateObject(C::Product, record, product).IsOk());
    int32_t link = 0;
    // Only the wheel is linked, so where used has one object to list for it and none for the axle.
    ASSERT_TRUE(admin.ObjectStore().CreateLink(product, {parts[0], "RQX_KORVA_COMPOSEDOF", 1, {}}, link).IsOk());
  }
  void TearDown() override {
    c = Connection();
    KORPdmAutomationTest::TearDown();
    KORResetWindowsForTests();
  }

  // A record list naming the files, one row each, as the CAD side sends them.
  IVtRecordList Rows(std::initializer_list<const char*> files) {
    IVtRecordList rows = c.application.NewRecordList();
    EXPECT_EQ(rows.AddHeader("FILE_NAME", 257, 1), 0);
    long row = 0;
    for (const char* file : files) {
      // Setting a value in the next row is what adds that row. The path is built without looking
      // for the file, so a name such as stray.KORPart, which no test here creates, can be sent as
      // well.
      EXPECT_EQ(rows.SetValueAsString("FILE_NAME", row++, (std::filesystem::path(Folder()) / "work" / file).string().c_str()), 0);
    }
    return rows;
  }
  static std::vector<KORUIEntry> Shown(const char* window) { return KORUIJournal::Instance().EntriesFor(window); }

  Connection c;
  std::vector<KORPdmObjectRef> parts;
  KORPdmObjectRef product;
};

TEST_F(KORPdmAutomationViewsTest, LocateShowsEachNamedDocumentOnceAndNothingWhenThePdmHoldsNone) {
  // Of the four rows, the wheel and axle are found, the second wheel is dropped and the stray file
  // is only named as missing, which leaves 2 objects.
  ASSERT_EQ(c.cad.Locate(Rows({"wheel.KORPart", "axle.KORPart", "wheel.KORPart", "stray.KORPart"})), 0);
  auto shown = Shown("VantorelObjectView");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "2 object(s)");
  EXPECT_NE(shown[0].content.find("[1] wheel.KORPart"), std::string::npos) << shown[0].content;
  EXPECT_NE(shown[0].content.find("[2] axle.KORPart"), std::string::npos) << shown[0].content;
  EXPECT_EQ(shown[0].content.find("[3]"), std::string::npos) << "a document named twice is shown once";
  EXPECT_NE(shown[0].content.find("not in the PDM: "), std::string::npos) << shown[0].content;
  EXPECT_EQ(c.application.GetGUIService(c.session).GetSmViewWindows().GetCount(), 1);

  // When none of the files is in the PDM the call answers 10 and opens nothing, so the count below
  // is still the 1 from the first call. A list that is only partly known answers 0, as above.
  EXPECT_EQ(c.cad.Locate(Rows({"stray.KORPart"})), 10);
  EXPECT_EQ(Shown("VantorelObjectView").size(), 1u) << "no view for a document the PDM does not hold";
}

TEST_F(KORPdmAutomationViewsTest, WhereUsedListsTheObjectsLinkingToTheDocument) {
  ASSERT_EQ(c.cad.WhereUsed(Rows({"wheel.KORPart"})), 0);
  ASSERT_EQ(c.cad.WhereUsed(Rows({"axle.KORPart"})), 0);
  auto shown = Shown("VantorelWhereUsedView");
  // Each call opens a view of its own, so entry 0 belongs to the wheel and entry 1 to the axle. No
  // user at all is still a success with a view, not a failure.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].content.find("wheel.KORPart A is used by 1: [1] cart.KORProduct"), std::string::npos) << shown[0].content;
  EXPECT_NE(shown[1].content.find("axle.KORPart A is used by 0"), std::string::npos) << shown[1].content;
}

TEST_F(KORPdmAutomationViewsTest, TheQueryScreensAndTheClassManagementOpenInTheJournal) {
  IVtGUIStore store = c.application.GetGUIService(c.session).GetGUIStore();
  EXPECT_TRUE(store.OpenQueryEditor(0).IsBound());
  EXPECT_TRUE(store.OpenQueryByAttribute(0).IsBound());
  EXPECT_TRUE(store.OpenQueryByExample(0).IsBound());
  // None of the screens gets any input, yet each must already list the product made in SetUp,
  // which shows that they read from the PDM when they open.
  for (const char* screen : {"VantorelQueryEditor", "VantorelQueryByAttribute", "VantorelQueryByExample"}) {
    auto shown = Shown(screen);
    ASSERT_EQ(shown.size(), 1u) << screen;
    EXPECT_NE(shown[0].content.find("cart.KORProduct"), std::string::npos) << screen << ": " << shown[0].content;
  }
  EXPECT_EQ(c.cad.GetIntegrationGUIStore().OpenClassManagementScreen("KORVA"), 0);
  ASSERT_EQ(Shown("VantorelClassManagement").size(), 1u);
}

TEST_F(KORPdmAutomationViewsTest, LinkSettingsWriteTheChosenProjectAndParentOnlyOnOK) {
  IVtIntegrationGUIStore store = c.cad.GetIntegrationGUIStore();
  KORPdmSession& admin = KORPdmRunningClient()->Session(0);
  // With no answer queued the dialog counts as cancelled and the call answers 6. The missing
  // setting checked next proves that nothing was written on the way.
  EXPECT_EQ(store.LinkSettings("KORVA"), 6) << "Cancel by default";
  EXPECT_FALSE(admin.ConfigValue("$User\\KORVA\\ParentObjId").has_value());

  std::string error;
  // The answer has to be queued before the call, because LinkSettings returns only once its dialog
  // has been answered.
  ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText("VantorelLinkSettings", "select Parents [3], OK", error)) << error;
  ASSERT_EQ(store.LinkSettings("KORVA"), 0);
  // The documents are listed wheel, axle, cart: line 3 is the product.
  EXPECT_EQ(admin.ConfigValue("$User\\KORVA\\ParentObjId").value_or(""), std::to_string(product.objectId));
  EXPECT_EQ(admin.ConfigValue("$User\\KORVA\\ParentClassId").value_or(""), std::to_string(product.classId));
  // The ids just written to the settings are also accepted when given directly, in the order
  // object id, then class id.
  EXPECT_EQ(c.cad.SetParentById(product.objectId, product.classId), 0);
  EXPECT_NE(c.cad.SetParentById(-2147483647, -32767), 0) << "the PDM holds no such parent";
}

TEST_F(KORPdmAutomationViewsTest, AModalViewListsItsObjectsAndHandsBackTheOnesConfirmed) {
  IVtGUIServices services = c.application.GetGUIService(c.session);
  IVtObjectStore store = c.session.GetObjectStore();
  std::string error;
  {
    SCOPED_TRACE("the revisions of the leading object");
    // A view of kind 3 finds its own list, starting from a leading object; kind 8 in the second
    // block shows the objects handed to it.
    IVtView view = services.NewView(3);
    IVtViewWindow window = services.NewViewWindow();
    view.SetTitle("Replace with Selected Revision");
    window.SetVtView(view);
    // The leading object is set after the view was given to the window and still takes effect, so
    // the window refers to the same view and not to an earlier state of it.
    view.GetController().GetDataSource().SetLeadingObject(store.RetrieveObject(parts[0].classId, parts[0].objectId));
    // ShowModal answers 2 for Cancel and 1 for OK. After a cancel the selection is unbound, so a
    // caller must check the answer or the object before using it.
    EXPECT_EQ(window.ShowModal(), 2) << "Cancel by default";
    EXPECT_FALSE(view.GetSelected().GetSingleObject().IsBound());
    ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText("VantorelView", "select Objects [1], OK", error)) << error;
    EXPECT_EQ(window.ShowModal(), 1);
    IVtObject chosen = view.GetSelected().GetSingleObject();
    ASSERT_TRUE(chosen.IsBound());
    EXPECT_EQ(chosen.GetObjectId(), parts[0].objectId);
    auto shown = Shown("VantorelView");
    // Two showings with one entry for the window and one for its answer make 4, and entry 0 is the
    // first showing.
    ASSERT_EQ(shown.size(), 4u);  // each showing and its answer
    EXPECT_EQ(shown[0].title, "Replace with Selected Revision");
    EXPECT_NE(shown[0].content.find("[1] wheel.KORPart A"), std::string::npos) << shown[0].content;
  }
  {
    SCOPED_TRACE("the objects it is given");
    IVtView view = services.NewView(8);
    IVtViewWindow window = services.NewViewWindow();
    window.SetVtView(view);
    IVtObjects objects = store.NewObjects();
    objects.Add(store.RetrieveObject(product.classId, product.objectId));
    objects.Add(store.RetrieveObject(parts[1].classId, parts[1].objectId));
    view.GetDisplayObjects().SetCompositeObjects(objects);
    ASSERT_TRUE(KORUIJournal::Instance().QueueAnswerText("VantorelView", "select Objects [2], OK", error)) << error;
    EXPECT_EQ(window.ShowModal(), 1);
    EXPECT_EQ(view.GetSelected().GetSingleObject().GetObjectId(), parts[1].objectId);
  }
  // An unknown kind of view throws at once, not when the view is shown.
  EXPECT_THROW(services.NewView(99), KORAutomationError);
}

}  // namespace
