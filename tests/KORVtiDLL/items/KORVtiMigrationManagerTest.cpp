// The migration of documents an older host version registered under another component name, against a fresh
// PDM installation and part files on disk written with an older save stamp: which documents count as older,
// the object found by the UUID and renamed, saved again when new or checked out, refused writes that change
// nothing, PDM errors reported once, and the failures remembered for the connection.
#include <filesystem>

#include "KORDocumentFile.h"
#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "engine/CCADDllApp.h"
#include "items/KOREDBItemInPDM.h"
#include "KOREDBItemIntAdapter.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORPdmTrace.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORTraceChannel.h"
#include "KORVtiItemManager.h"
#include "session/KORVtiBehaviorTables.h"
#include "items/KORVtiMigrationManager.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"
#include "KORPdmTestInstallation.h"

namespace {

namespace C = KORPdmDefaultClass;

constexpr const char* OlderStamp = "<Version>5</Version><Release>11</Release>";

class KORVtiMigrationManagerTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("migration test");
    KOREDBItemInPDM::ResetStatics();
    KOREDBItemIntAdapter::SetExposeModeComponent(1);
    ResetReporter();
    Connect();
  }
  void TearDown() override {
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KOREDBItemInPDM::ResetStatics();
    ResetReporter();
    KORVtiPdmTest::TearDown();
  }

  std::string WorkPath(const std::string& name) const { return (std::filesystem::path(Folder()) / "work" / name).string(); }

  // A part file as a host of that save stamp left it, then opened in session.
  KORDocumentRef PartOnDisk(const std::string& name, const std::string& stamp = OlderStamp) {
    KORDocumentRef made = KORDocument::Create("KORPart");
    made->SetDocProperty("INTEGRATION_BEHAVIOR", "RQX_KORVA_PART");
    const std::string path = WorkPath(name);
    EXPECT_TRUE(static_cast<bool>(
        KORDocumentFile::Write(*made, path, {}, {}, {{"KORSummaryInformation", {{"LastSaveVersion", stamp}}}})));
    KORDocumentRef opened;
    EXPECT_EQ(KORDocumentServices::Open(path, opened), S_OK) << KORDocumentServices::GetLastError();
    return opened;
  }
  // The PDM object an older save made of the document: under that component name.
  static KORPdmObjectRef RegisteredUnder(const KORDocumentRef& document, const std::string& componentName) {
    KORPdmObjectRef ref;
    const KORPdmStatus status = CoreSession().ObjectStore().CreateObject(
        C::Part, KORPdmDocumentRecord(document->GetPhysicalPath(), componentName, "RQX_KORVA_PART", "KORPart"), ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  static std::string ComponentNameInPdm(KORPdmObjectRef ref) {
    KORPdmRecord record;
    EXPECT_TRUE(CoreSession().ObjectStore().GetAttributes(ref, {"RQX_COMPONENT_NAME"}, record).IsOk());
    return record.GetValue("RQX_COMPONENT_NAME").AsString();
  }
  static size_t ObjectCount() {
    std::vector<KORPdmObjectInfo> all;
    EXPECT_TRUE(CoreSession().ObjectStore().ListObjects(all).IsOk());
    return all.size();
  }
  static KORIDBItemInt_var ItemOf(KORBaseUnknown* object) { return KORIDBItemInt_var(object); }
  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return ItemOf(document->GetObject()); }
  static std::string Uuid(const KORDocumentRef& document) { return document->GetUUID(); }
  static KORPdmFaults& Faults() { return KORPdmRunningClient()->Faults(); }
  static IVtVariantList GlobalData() { return VtCADInterface->GetSession().GetGlobalData(); }
  static int Errors023() {
    int count = 0;
    for (const KORVtiReportError& error : KORVtiReportWindowManager::Get().Errors())
      if (error.GetKey() == KORString("ERR_0023")) ++count;
    return count;
  }

  // Logs in a second user through the automation and makes that the connected session.
  void ConnectAs(const std::string& login, const std::string& password) {
    IVtEngine engine = KORVtiGlobalApplication->GetEngine();
    IVtDatabase database = engine.GetDatabases(0);
    IVtSession session = engine.CreateSession(KORVtiIntegrationApplicationName, "VNTREL32.INI");
    ASSERT_EQ(session.OpenDatabaseConnection(database.GetAlias(), database.GetPassword(), 1), 0);
    IVtCADInterface cad = KORVtiGlobalApplication->GetInterfaceService(session);
    ASSERT_EQ(cad.UserLogin(KORVtiIntegrationApplicationName, KORUnicodeString::FromUTF8(login),
                            KORUnicodeString::FromUTF8(password)),
              0);
    *VtCADInterface = std::move(cad);
  }
};

TEST(KORVtiMigrationStampTest, OnlyVersionFiveOfReleaseThirteenOrLaterIsCurrent) {
  struct Case {
    const char* stamp;
    int older;
  };
  const Case cases[] = {
      {"<Version>5</Version><Release>13</Release>", 0},
      {"<Version>5</Version><Release>21</Release>", 0},
      {"<Version>5</Version><Release>13 SP2</Release>", 0},  // read as a number, as "%d" does
      {"<Version>5</Version><Release>12</Release>", 1},
      {"<Version>6</Version><Release>13</Release>", 1},
      {"<Version>05</Version><Release>13</Release>", 1},
      {"<Version></Version><Release>13</Release>", 1},
      {"<Version>5</Version><Release></Release>", 1},
      {"<Version>5</Version><Release>x</Release>", 1},
      {"<Version>5</Version>", 1},
      {"<Release>13</Release><Version>5</Version>", 1},
      {"<Version>5<Release>13</Release></Version>", 1},
      {"", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KORVtiMigrationManager::IsWrittenByOlderVersion(c.stamp), c.older) << c.stamp;
  }
}

// The main road: found by its UUID, renamed to the name of today, its state answered; saved again only when
// new or checked out (a save that fails then makes the migration fail); a released object is not renamed.
TEST_F(KORVtiMigrationManagerTest, AnOlderPartFoundByItsUuidIsRenamedAndAnswersItsState) {
  struct Case {
    int state;
    bool saveFails;
    int expected;
  };
  const Case cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {3, false, -1},
                        {0, true, -1}, {1, true, 1},  {2, true, -1}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("state " + std::to_string(c.state) + (c.saveFails ? ", failing save" : ""));
    ResetReporter();
    KORDocumentRef part = PartOnDisk("old" + std::to_string(++number) + ".KORPart");
    const KORPdmObjectRef ref = RegisteredUnder(part, Uuid(part));
    ToState(ref, c.state);
    const size_t objects = ObjectCount();
    if (c.saveFails) Faults().FailWithError("Save", "the save broke");
    EXPECT_EQ(KORVtiMigrationManager::MigrateWrongUUID(ItemOf(part)), c.expected);
    Faults().ClearAll();
    EXPECT_EQ(ComponentNameInPdm(ref), c.state == 3 ? Uuid(part) : "");
    EXPECT_EQ(ObjectCount(), objects) << "the save again finds the renamed object";
    EXPECT_EQ(Errors023(), c.saveFails && c.expected < 0 ? 1 : 0);
    EXPECT_EQ(GlobalData().IndexOf("vntlUpgradingDb"), -1) << "put back as it was: absent";
  }
}

// Through the item's state: the look-up finds nothing, the migration answers, and from then on the PDM
// finds the document by its own record.
TEST_F(KORVtiMigrationManagerTest, TheStateOfAnItemThePdmKnowsUnderItsOldNameIsTheMigratedOne) {
  KORDocumentRef part = PartOnDisk("state.KORPart");
  const KORPdmObjectRef ref = RegisteredUnder(part, Uuid(part));
  ToState(ref, 1);
  KORIDBItemInPDM_var item(part->GetObject());
  int state = -99;
  EXPECT_EQ(item->GetState(state), S_OK);
  EXPECT_EQ(state, 1);
  EXPECT_EQ(item->ResetAll(), S_OK);
  int32_t objectId = 0;
  EXPECT_EQ(item->GetObjectID(objectId), S_OK);
  EXPECT_EQ(objectId, ref.objectId);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(ItemOf(part)), 0) << "a success is not remembered";
}

// A PDM that fails to answer the look-up tells nothing of the document: no migration, no state held, nothing
// remembered; once it answers, the document is migrated.
TEST_F(KORVtiMigrationManagerTest, AFailingLookUpIsNoReasonToMigrateNorToHoldAState) {
  KORDocumentRef part = PartOnDisk("flaky.KORPart");
  const KORPdmObjectRef ref = RegisteredUnder(part, Uuid(part));
  KORIDBItemInPDM_var item(part->GetObject());
  Faults().FailWithStatus("FindObject", 1);
  int state = -99;
  EXPECT_EQ(item->GetState(state), E_FAIL);
  Faults().ClearAll();
  EXPECT_EQ(ComponentNameInPdm(ref), Uuid(part));
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(ItemOf(part)), 0);
  EXPECT_EQ(item->GetState(state), S_OK);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(ComponentNameInPdm(ref), "");
}

TEST_F(KORVtiMigrationManagerTest, DocumentsThatAreNotOlderOrNotFoundAreNotMigratedAndRemembered) {
  struct Case {
    const char* what;
    std::string stamp;
    bool registered;
  };
  const Case cases[] = {{"a current document", "<Version>5</Version><Release>13</Release>", true},
                        {"an older document the PDM does not hold", OlderStamp, false}};
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORDocumentRef part = PartOnDisk("notmigrated" + std::to_string(++number) + ".KORPart", c.stamp);
    KORPdmObjectRef ref;
    if (c.registered) ref = RegisteredUnder(part, Uuid(part));
    int state = 5;
    EXPECT_EQ(KORVtiMigrationManager::GetMigratedState(ItemOf(part), &state), S_OK);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(ItemOf(part)), 1);
    if (c.registered) {
      EXPECT_EQ(ComponentNameInPdm(ref), Uuid(part));
    }
  }
  int state = 0;
  EXPECT_EQ(KORVtiMigrationManager::GetMigratedState(KORIDBItemInt_var(), &state), E_FAIL);
  EXPECT_EQ(KORVtiMigrationManager::GetMigratedState(ItemOf(PartOnDisk("x.KORPart")), nullptr), E_FAIL);
}

// A failure is tried once per connection, even when the PDM would now answer; ResetAll forgets it.
TEST_F(KORVtiMigrationManagerTest, AFailureIsRememberedUntilResetAll) {
  KORDocumentRef part = PartOnDisk("later.KORPart");
  int state = 5;
  ASSERT_EQ(KORVtiMigrationManager::GetMigratedState(ItemOf(part), &state), S_OK);
  ASSERT_EQ(state, -1);
  const KORPdmObjectRef ref = RegisteredUnder(part, Uuid(part));
  state = 7;
  EXPECT_EQ(KORVtiMigrationManager::GetMigratedState(ItemOf(part), &state), S_OK);
  EXPECT_EQ(state, 7) << "not tried again: the caller's preset stays";
  EXPECT_EQ(ComponentNameInPdm(ref), Uuid(part));

  EXPECT_EQ(KORVtiMigrationManager::ResetAll(), S_OK);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(ItemOf(part)), 0);
  EXPECT_EQ(KORVtiMigrationManager::GetMigratedState(ItemOf(part), &state), S_OK);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(ComponentNameInPdm(ref), "");
}

// Items are told apart by file path, component name and item type: a component of a remembered product is
// another item, as is a product of another path.
TEST_F(KORVtiMigrationManagerTest, TheMemoryTellsItemsOfOneFileApart) {
  KORDocumentRef product;
  ASSERT_EQ(KORFileMenuMethods::New("KORProduct", product), S_OK);
  KORProductRef component;
  ASSERT_EQ(product->GetRootProduct()->AddNewComponent("C-1", component), S_OK);
  ASSERT_EQ(KORDocumentServices::SaveAs(product, WorkPath("asm.KORProduct")), S_OK);
  KORDocumentRef other;
  ASSERT_EQ(KORFileMenuMethods::New("KORProduct", other), S_OK);
  ASSERT_EQ(KORDocumentServices::SaveAs(other, WorkPath("other.KORProduct")), S_OK);
  const KORIDBItemInt_var whole = ItemOf(product);
  const KORIDBItemInt_var part = ItemOf(component->GetObject());
  ASSERT_TRUE(part);

  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(whole), 0) << "no index yet";
  ASSERT_EQ(KORVtiMigrationManager::RecordFailedItem(whole), S_OK);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(whole), 1);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(part), 0);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(ItemOf(other)), 0);
  ASSERT_EQ(KORVtiMigrationManager::RecordFailedItem(part), S_OK);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(part), 1);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(whole), 1);
  EXPECT_EQ(KORVtiMigrationManager::RecordFailedItem(KORIDBItemInt_var()), E_FAIL);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(KORIDBItemInt_var()), 0);
  EXPECT_EQ(KORVtiMigrationManager::_FailedComponentNames->Size(), 2);
  EXPECT_EQ(KORVtiMigrationManager::ResetAll(), S_OK);
  EXPECT_TRUE(KORVtiMigrationManager::_FailedComponentNames->IsEmpty());
  EXPECT_TRUE(KORVtiMigrationManager::_FailedItemTypes->IsEmpty());
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(part), 0);
}

// The PDM's authorisation holds: a user without the right to edit renames nothing, no error is reported, and
// the upgrade flag of the session is what it was.
TEST_F(KORVtiMigrationManagerTest, AWriteThePdmRefusesChangesNothing) {
  KORDocumentRef part = PartOnDisk("refused.KORPart");
  const KORPdmObjectRef ref = RegisteredUnder(part, Uuid(part));
  KORPdmDatabase& database = CoreSession().Database();
  ASSERT_TRUE(database.AddUser("designer", "pw2", false, KORPdmHashStrength::Minimum).IsOk());
  ASSERT_TRUE(database.SetOperationRight("designer", "EDIT", false).IsOk());
  ConnectAs("designer", "pw2");
  GlobalData().SetValue("vntlUpgradingDb", KORVariant(LONG(42)));

  int state = 5;
  EXPECT_EQ(KORVtiMigrationManager::GetMigratedState(ItemOf(part), &state), S_OK);
  EXPECT_EQ(state, -1);
  EXPECT_EQ(ComponentNameInPdm(ref), Uuid(part));
  EXPECT_EQ(GlobalData().GetValue("vntlUpgradingDb").ToLong(), 42);
  EXPECT_EQ(Errors023(), 0);
  EXPECT_EQ(KORVtiMigrationManager::FindFailedItem(ItemOf(part)), 1);
  // The right was all that stood in the way.
  ASSERT_TRUE(database.SetOperationRight("designer", "EDIT", true).IsOk());
  ASSERT_EQ(KORVtiMigrationManager::ResetAll(), S_OK);
  EXPECT_EQ(KORVtiMigrationManager::MigrateWrongUUID(ItemOf(part)), 0);
  EXPECT_EQ(ComponentNameInPdm(ref), "");
}

// A PDM error after the object was found is traced and reported once, and the migration fails.
TEST_F(KORVtiMigrationManagerTest, APdmErrorWhileReRegisteringIsTracedAndReported) {
  KORDocumentRef part = PartOnDisk("broken.KORPart");
  const KORPdmObjectRef ref = RegisteredUnder(part, Uuid(part));
  KORTraceChannel& channel = GetTraceVti();
  const bool wasOn = channel.IsOn();
  channel.SetOn(true);
  KORTraceCapture capture;
  Faults().FailWithError("Retrieve", "the PDM broke");
  EXPECT_EQ(KORVtiMigrationManager::MigrateWrongUUID(ItemOf(part)), -1);
  Faults().ClearAll();
  channel.SetOn(wasOn);
  const std::string bang(34, '!');
  bool traced = false;
  for (const KORTraceCapture::Line& line : capture.Lines())
    if (line.level == 4 &&
        line.text == KORString(bang + " KORVtiMigrationManager::MigrateWrongUUID: get exception " + bang))
      traced = true;
  EXPECT_TRUE(traced);
  ASSERT_EQ(Errors023(), 1);
  const KORVtiReportError& error = KORVtiReportWindowManager::Get().Errors().back();
  EXPECT_EQ(error.GetCatalog(), KORString("KORVantorelIntegration"));
  ASSERT_EQ(error.GetParameters().Size(), 1);
  EXPECT_EQ(error.GetParameters()[1].ToUTF8(), " MigrateWrongUUID ");
  EXPECT_TRUE(error.GetDocument().IsEmpty());
  EXPECT_EQ(ComponentNameInPdm(ref), Uuid(part));
}

// The write runs without the PDM's scripts, unless the sibling switch asks for the plain update.
TEST_F(KORVtiMigrationManagerTest, TheRenameRunsWithoutScriptsUnlessThePlainUpdateIsAsked) {
  struct Case {
    const char* rollBack;
    const char* expected;
  };
  int number = 0;
  for (const Case& c : {Case{nullptr, ": scripts off"}, Case{"1", ": scripts on"}}) {
    SCOPED_TRACE(c.rollBack ? "plain update" : "update without scripts");
    KORTestEnv rollBack("KORVTI_ROLLBACK_VTUPDATE", c.rollBack);
    KORDocumentRef part = PartOnDisk("scripts" + std::to_string(++number) + ".KORPart");
    const KORPdmObjectRef ref = RegisteredUnder(part, Uuid(part));
    ToState(ref, 1);
    std::vector<std::string> lines;
    {
      KORPdmTraceCapture capture([&](std::string_view line) { lines.emplace_back(line); });
      EXPECT_EQ(KORVtiMigrationManager::MigrateWrongUUID(ItemOf(part)), 1);
    }
    const std::string update =
        "Update of object " + std::to_string(ref.classId) + "/" + std::to_string(ref.objectId) + c.expected;
    EXPECT_NE(std::find(lines.begin(), lines.end(), update), lines.end()) << update;
  }
}

TEST_F(KORVtiMigrationManagerTest, TheItemRecordTakesTheGivenComponentNameInANewRow) {
  KORDocumentRef part = PartOnDisk("record.KORPart");
  IVtRecordList list;
  ASSERT_EQ(AttachVtRecordList(list), 0);
  KORUnicodeString column;
  EXPECT_EQ(KORVtiMigrationManager::AddItemRecord(list, ItemOf(part), column, "uuid-1"), S_OK);
  EXPECT_EQ(column.ToUTF8(), "RQX_COMPONENT_NAME");
  EXPECT_EQ(KORVtiMigrationManager::AddItemRecord(list, ItemOf(part), column, ""), S_OK);
  ASSERT_EQ(list.GetRecordCount(), 2);
  KORUnicodeString value;
  struct Expected {
    const char* column;
    long row;
    std::string value;
  };
  for (const Expected& e : {Expected{"FILE_NAME", 0, part->GetPhysicalPath()}, Expected{"RQX_COMPONENT_NAME", 0, "uuid-1"},
                            Expected{"INTEGRATION_BEHAVIOR", 0, "RQX_KORVA_PART"}, Expected{"FILE_TYPE", 0, "KORPart"},
                            Expected{"RQX_COMPONENT_NAME", 1, ""}, Expected{"FILE_NAME", 1, part->GetPhysicalPath()}}) {
    ASSERT_EQ(list.GetValueAsString(e.column, e.row, value), 0) << e.column;
    EXPECT_EQ(value.ToUTF8(), e.value) << e.column << " row " << e.row;
  }
  for (long index = 0; index < list.GetHeaderCount(); ++index) {
    EXPECT_EQ(list.GetHeaderSize(index), 257);
    EXPECT_EQ(list.GetHeaderType(index), 1);
  }
}

TEST_F(KORVtiMigrationManagerTest, TheItemUuidIsTheLoadedDocumentsAndNoneWithoutOne) {
  KORDocumentRef part = PartOnDisk("uuid.KORPart");
  KORUnicodeString uuid;
  EXPECT_EQ(KORVtiMigrationManager::GetItemUuid(ItemOf(part), uuid), S_OK);
  EXPECT_EQ(uuid.ToUTF8(), Uuid(part));
  EXPECT_EQ(KORVtiMigrationManager::GetItemUuid(KORIDBItemInt_var(), uuid), E_FAIL);
}

// A component or a sheet is looked for by the PDM attribute that stores its part number or its sheet name,
// among the objects kept in its document's file, and takes its name of today.
TEST_F(KORVtiMigrationManagerTest, AComponentOrASheetIsFoundByWhatThePdmStoresOfIt) {
  // The PDM's integration knows the kinds of components and sheets as component types of their own.
  KORPdmSession& admin = CoreSession();
  struct ComponentType {
    const char* name;
    const char* behavior;
    int16_t classId;
  };
  for (auto [name, behavior, classId] : {ComponentType{"KORProduct_ASMPRODUCT", "RQX_KORVA_PRODUCT", C::Product},
                                         ComponentType{"KORDrawing_Sheet", "RQX_KORVA_DRAWING", C::Drawing}}) {
    KORPdmRecord record;
    ASSERT_TRUE(record.SetValue("RQX_NAME", KORPdmValue(name)).IsOk());
    KORPdmObjectRef fileType;
    ASSERT_TRUE(admin.ObjectStore().CreateObject(C::FileType, record, fileType).IsOk());
    ASSERT_TRUE(admin.Database().AddCadFileType("KORVA", {fileType.objectId, name, name, behavior, classId}).IsOk());
  }
  KORDocumentRef madeProduct = KORDocument::Create("KORProduct");
  KORProductRef madeComponent;
  ASSERT_EQ(madeProduct->GetRootProduct()->AddNewComponent("C-1", madeComponent), S_OK);
  KORDocumentRef madeDrawing = KORDocument::Create("KORDrawing");
  KORDrawingSheetRef madeSheet;
  ASSERT_EQ(madeDrawing->GetDrawing()->AddSheet("Sheet.1", madeSheet), S_OK);
  struct Case {
    const char* what;
    KORDocumentRef made;
    const char* file;
    int16_t classId;
    const char* attribute;
    const char* stored;
    KORIDBItemInt_var item;
    KORPdmObjectRef whole, older;
  };
  Case cases[] = {{"a component", madeProduct, "asm.KORProduct", C::Product, "RQX_PART_NUMBER", "C-1", {}, {}, {}},
                  {"a sheet", madeDrawing, "plan.KORDrawing", C::Drawing, "RQX_SHEET_NAME", "Sheet.1", {}, {}, {}}};
  for (Case& c : cases) {
    const std::string path = WorkPath(c.file);
    ASSERT_TRUE(static_cast<bool>(KORDocumentFile::Write(
        *c.made, path, {}, {}, {{"KORSummaryInformation", {{"LastSaveVersion", OlderStamp}}}})));
    KORDocumentRef document;
    ASSERT_EQ(KORDocumentServices::Open(path, document), S_OK) << KORDocumentServices::GetLastError();
    c.item = ItemOf(c.classId == C::Product ? document->GetRootProduct()->GetComponents().front()->GetObject()
                                            : document->GetDrawing()->GetSheets().front()->GetObject());
    ASSERT_TRUE(c.item);
    // The whole document, under no component name, and the part an older host registered under a UUID.
    KORPdmRecord whole = KORPdmDocumentRecord(path, {}, "", document->GetType());
    ASSERT_TRUE(whole.SetValue(c.attribute, KORPdmValue(std::string("whole"))).IsOk());
    ASSERT_TRUE(admin.ObjectStore().CreateObject(c.classId, whole, c.whole).IsOk());
    KORPdmRecord older = KORPdmDocumentRecord(path, "old-uuid", "", document->GetType());
    ASSERT_TRUE(older.SetValue(c.attribute, KORPdmValue(std::string(c.stored))).IsOk());
    ASSERT_TRUE(admin.ObjectStore().CreateObject(c.classId, older, c.older).IsOk());
  }
  KORVtiCADDllApp->InitAtConnection();  // the component types of the PDM, read as the connect reads them
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORUnicodeString today;
    ASSERT_EQ(c.item->GetComponentName(today), S_OK);
    ASSERT_FALSE(today.IsEmpty());
    const size_t objects = ObjectCount();
    EXPECT_EQ(KORVtiMigrationManager::MigrateWrongUUID(c.item), 0);
    EXPECT_EQ(ComponentNameInPdm(c.older), today.ToUTF8());
    EXPECT_EQ(ComponentNameInPdm(c.whole), "") << "the document itself is not the one renamed";
    EXPECT_EQ(ObjectCount(), objects);
  }
}

TEST_F(KORVtiMigrationManagerTest, ThePdmAttributeOfAPropertyIsTheOneItsGroupTypeMapsItTo) {
  struct Case {
    const char* property;
    const char* groupType;
    short status;
    const char* attribute;
  };
  const Case cases[] = {{"CN_PART_NUMBER", "KORVA Product", 0, "RQX_PART_NUMBER"},
                        {"CN_SHEET_NAME", "KORVA Drawing", 0, "RQX_SHEET_NAME"},
                        {"CN_SHEET_NAME", "KORVA Product", 3, ""},
                        {"CN_PART_NUMBER", "No Such Type", 3, ""},
                        {"NO_SUCH_PROPERTY", "KORVA Product", 3, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + " of " + c.groupType);
    KORUnicodeString attribute("stale");
    short size = 0, type = 0;
    EXPECT_EQ(KORVtiGetPropertyGroupAttribute(c.property, attribute, size, type, c.groupType), c.status);
    EXPECT_EQ(attribute.ToUTF8(), c.attribute);
    if (c.status == 0) {
      EXPECT_GT(size, 0);
      EXPECT_EQ(type, 1) << "a text";
    }
  }
  Faults().Die();
  KORUnicodeString attribute;
  short size = 0, type = 0;
  EXPECT_EQ(KORVtiGetPropertyGroupAttribute("CN_PART_NUMBER", attribute, size, type, "KORVA Product"), 1)
      << "a PDM that fails reaches the caller as a status only";
  EXPECT_TRUE(attribute.IsEmpty());
}

// A file not in session tells its save stamp from the file itself; such a part is looked for by its file.
TEST_F(KORVtiMigrationManagerTest, AFileNotLoadedIsJudgedByTheStampInItsFile) {
  struct Case {
    const char* stamp;
    int expected;
  };
  int number = 0;
  for (const Case& c : {Case{OlderStamp, 0}, Case{"<Version>5</Version><Release>13</Release>", -1}}) {
    SCOPED_TRACE(c.stamp);
    KORDocumentRef part = PartOnDisk("described" + std::to_string(++number) + ".KORPart", c.stamp);
    const std::string path = part->GetPhysicalPath();
    RegisteredUnder(part, "");
    ASSERT_EQ(KORDocumentServices::Remove(part), S_OK);
    part.reset();
    const KORIDBItemInt_var descriptor = KORVtiItemManager::MakeFileDescriptor(path);
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(KORVtiMigrationManager::MigrateWrongUUID(descriptor), c.expected);
    KORUnicodeString uuid;
    EXPECT_EQ(KORVtiMigrationManager::GetItemUuid(descriptor, uuid), E_FAIL) << "a descriptor of no document in session";
  }
}

}  // namespace
