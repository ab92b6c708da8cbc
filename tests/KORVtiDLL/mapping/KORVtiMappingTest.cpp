// The attribute mapping both ways against a fresh PDM installation and real host documents: the mapping
// definition read once per class and group and then answered from the cache, a part's properties and a
// drawing's title-block texts written into a record list, stored on their PDM objects and loaded back into a
// fresh session's documents, revision blocks after a release, values that cannot be mapped reported, and
// the CAD stamps written back.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORDocumentFile.h"
#include "KORDocumentIntrospectionServices.h"
#include "KORFile.h"
#include "KORDocumentServices.h"
#include "KORDrawing.h"
#include "KOREDBItemIntAdapter.h"
#include "KORIDBItem.h"
#include "KORPdmAutomation.h"
#include "KORPdmClient.h"
#include "KORPdmObjectStore.h"
#include "KORProduct.h"
#include "KORSession.h"
#include "KORTestLabel.h"
#include "KORVtiItemManager.h"
#include "KORVtiPdmFixture.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiUnloadServices.h"
#include "items/KOREDBItemInPDM.h"
#include "mapping/KORVtiAttributeLoading.h"
#include "mapping/KORVtiMappingDocManager.h"
#include "mapping/KORVtiMappingMngr.h"
#include "mapping/KORVtiTitleBlock.h"

namespace {

namespace C = KORPdmDefaultClass;

// Gives each test an empty host session connected to a fresh PDM. Values take one path in both
// directions: SetHost() puts them on a document, TitleBlockOf() maps them into a record list,
// StoreOnObject() writes that to the PDM, and InFreshSession() opens the file again so that Host()
// shows what came back. Faults() makes single PDM calls fail or counts them.
class KORVtiMappingTest : public KORVtiPdmTest {
 protected:
  // The session exists before the module connects. The item statics and the report are shared by
  // the process, so they are cleared here and again in TearDown.
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    KORSession::Create("mapping test");
    KOREDBItemInPDM::ResetStatics();
    ResetReporter();
    ConnectModule();
  }
  // Disconnects while the session still exists, then ends it, and gives up the PDM installation
  // last.
  void TearDown() override {
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KOREDBItemInPDM::ResetStatics();
    ResetReporter();
    KORVtiPdmTest::TearDown();
  }

  std::string WorkPath(const std::string& name) const { return (std::filesystem::path(Folder()) / "work" / name).string(); }
  static KORPdmFaults& Faults() { return KORPdmRunningClient()->Faults(); }

  static KORIDBItemInt_var ItemOf(const KORDocumentRef& document) { return KORIDBItemInt_var(document->GetObject()); }
  static void SetHost(const KORDocumentRef& document, const std::string& name, const std::string& value) {
    KORIDBItem_var item(document->GetObject());
    ASSERT_TRUE(item);
    EXPECT_EQ(item->SetProperty(KORUnicodeString::FromUTF8(name), KORUnicodeString::FromUTF8(value)), S_OK) << name;
  }
  static std::string Host(const KORDocumentRef& document, const std::string& name) {
    KORIDBItem_var item(document->GetObject());
    KORListValKORUnicodeString names, values;
    names.Append(KORUnicodeString::FromUTF8(name));
    if (!item || FAILED(item->GetProperties(names, values, 0))) return "<none>";
    // The name is looked up again in the returned list instead of being taken to be at the first
    // place.
    const int at = names.Locate(KORUnicodeString::FromUTF8(name));
    return at ? values[at].ToUTF8() : "<none>";
  }
  // The mapped record list of a document, as every save fills it.
  static IVtRecordList TitleBlockOf(const KORDocumentRef& document, HRESULT expected = S_OK) {
    // The document's row has to be there before the mapping fills its columns. The result is
    // checked but the list is returned either way, so a test can expect a failure and still look
    // at what was written.
    IVtRecordList list;
    EXPECT_EQ(AttachVtRecordList(list), 0);
    EXPECT_EQ(RecListAddRecord(list, ItemOf(document)), S_OK);
    EXPECT_EQ(KORVtiFillRecordListTitleBlock(ItemOf(document), list, false), expected);
    return list;
  }
  static std::string Column(const IVtRecordList& list, const char* column) {
    // Tells a column that was not made from one that is empty: storing an empty one would clear
    // the PDM's value.
    if (list.GetHeaderIndex(column) < 0) return "<no column>";
    KORUnicodeString value;
    return list.GetValueAsString(column, 0, value) == 0 ? value.ToUTF8() : "<unreadable>";
  }
  // Stores the mapped columns on the object, as the PDM's save does with the record list.
  static void StoreOnObject(const IVtRecordList& list, KORPdmObjectRef ref, const std::vector<std::string>& columns) {
    // Copies only the named columns of row 0 to the object and stores them with one Update(). A
    // name the list lacks stops the helper before anything is stored.
    IVtObject object;
    ASSERT_EQ(AttachVtObject(object, ref.classId), 0);
    object.SetObjectId(ref.objectId);
    for (const std::string& column : columns) {
      ASSERT_GE(list.GetHeaderIndex(KORUnicodeString::FromUTF8(column)), 0) << column;
      object.AddAttributes(KORUnicodeString::FromUTF8(column));
      object.SetValue(KORUnicodeString::FromUTF8(column), list.GetValue(KORUnicodeString::FromUTF8(column), 0));
    }
    ASSERT_EQ(object.Update(), 0);
  }
  // Reads straight from the store, past the host's items, so it shows what the PDM really holds.
  static std::string InPdm(KORPdmObjectRef ref, const char* attribute) {
    KORPdmRecord record;
    EXPECT_TRUE(CoreSession().ObjectStore().GetAttributes(ref, {attribute}, record).IsOk());
    return record.GetValue(attribute).AsString();
  }
  static std::vector<std::string> ReportKeys() {
    // Keeps the order and the repeats, so a test can count how often a message was reported.
    std::vector<std::string> keys;
    for (const KORVtiReportError& e : KORVtiReportWindowManager::Get().Errors()) keys.push_back(e.GetKey().ConvertToChar());
    return keys;
  }
  // A session of its own, connected again (the end of a host session disconnects): the documents are read
  // again from their files, the mapping definition from the PDM.
  KORDocumentRef InFreshSession(const std::string& path) {
    // Each step has its place: disconnect, end the session, forget what the module and the items
    // remember, and connect again before opening, because it is on opening in a connected session
    // that the PDM's values are loaded. Document references from before the call belong to the
    // ended session.
    KORVtiCADDllApp->ResetOnDisconnect();
    KORSession::End();
    KORVtiForgetModuleState();
    KOREDBItemInPDM::ResetStatics();
    KORSession::Create("fresh session");
    ConnectModule();
    KORDocumentRef opened;
    EXPECT_EQ(KORDocumentServices::Open(path, opened), S_OK) << KORDocumentServices::GetLastError();
    return opened;
  }
  static void AddParameterTo(const KORDocumentRef& document, const std::string& name, const std::string& value) {
    // Only the parameter is made, without a text that shows it; the mapping finds it by its name.
    KORParameter p;
    p.name = name;
    p.value = value;
    EXPECT_EQ(document->Parameters().Add(p), S_OK);
  }
  static KORDrawingTextRef AddText(const KORDocumentRef& drawing, const std::string& parameter, const std::string& value) {
    // Later calls for the same drawing use its first sheet and view again, so all the texts stand
    // together in one title block.
    KORDrawingSheetRef sheet = drawing->GetDrawing()->GetSheets().empty() ? nullptr : drawing->GetDrawing()->GetSheets().front();
    if (!sheet) {
      EXPECT_EQ(drawing->GetDrawing()->AddSheet("Sheet.1", sheet), S_OK);
    }
    KORDrawingViewRef view = sheet->GetViews().empty() ? nullptr : sheet->GetViews().front();
    if (!view) {
      EXPECT_EQ(sheet->AddView("Background", view), S_OK);
    }
    // The parameter and the text start with the same value, and the alias gives the text the
    // parameter's name.
    KORParameter p;
    p.name = parameter;
    p.value = value;
    EXPECT_EQ(drawing->Parameters().Add(p), S_OK);
    KORDrawingTextRef text;
    EXPECT_EQ(view->AddText("Text." + parameter, value, text), S_OK);
    text->SetAlias(parameter);
    return text;
  }
};

TEST_F(KORVtiMappingTest, DefinitionIsReadOnceWithItsParentsAndThenAnsweredFromTheCache) {
  // Starts the count at zero, so the calls counted below are those of the mapping manager.
  Faults().ResetCalls();
  KORVtiMngdMappingClass* part = KORVtiMappingMngr::GetInfosForClass("KORVA Part");
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part->_father, nullptr);
  EXPECT_EQ(part->_father->_className, KORUnicodeString("KORVA Document"));
  // The arrays count from 0, so with four attributes the last index is 3, the one checked below
  // for CN_MASS.
  EXPECT_EQ(part->_count, 4);
  EXPECT_EQ(part->_attrKALArray[0], KORUnicodeString("CN_PART_NUMBER"));
  EXPECT_EQ(part->_displaySizesArray[0], 40);
  EXPECT_EQ(part->_dirArray[0], KORVTI_BOTH);
  EXPECT_EQ(part->_dirArray[3], KORVTI_KORVA2VANTOREL) << "CN_MASS goes to the PDM only";
  // Shows that the first load is counted under this name; without it, the equal counts at the end
  // would prove nothing.
  const int read = Faults().Calls("Mappings");
  EXPECT_GT(read, 0);

  // The second load of the class, its parent and a group type touch the PDM no more.
  KORVtiMappingMngr::GetInfosForMGT("Special Attributes");
  // The first load of the group type may call the PDM, so the figure to compare with is taken
  // after it and covers both kinds of call.
  const int afterSpecial = Faults().Calls("Mappings") + Faults().Calls("PropertyGroupTypes");
  // The same pointer, not just equal content: the cached entry itself is handed out.
  EXPECT_EQ(KORVtiMappingMngr::GetInfosForClass("KORVA Part"), part);
  EXPECT_EQ(KORVtiMappingMngr::GetInfosForClass("KORVA Document"), part->_father);
  KORVtiMappingMngr::GetInfosForMGT("Special Attributes");
  EXPECT_EQ(Faults().Calls("Mappings") + Faults().Calls("PropertyGroupTypes"), afterSpecial);
}

TEST_F(KORVtiMappingTest, ADefinitionCutShortByThePdmIsNotCachedAsIfWhole) {
  // Each reading of the mappings fails until the fault is cleared, so this load cannot finish.
  Faults().FailWithError("Mappings", "the PDM went away");
  EXPECT_EQ(KORVtiMappingMngr::GetInfosForClass("KORVA Part"), nullptr);
  IVtRecordList list;
  ASSERT_EQ(AttachVtRecordList(list), 0);
  Faults().Clear("Mappings");
  // Asks for the same class again. A partial entry kept from the failed load would be returned
  // here with fewer than four attributes.
  KORVtiMngdMappingClass* part = KORVtiMappingMngr::GetInfosForClass("KORVA Part");
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->_count, 4) << "read again whole once the PDM answers";
}

TEST_F(KORVtiMappingTest, GroupCacheKeysNeverMixAWholeTypeWithOneGroupOrTwoPairsOfNames) {
  // The names are chosen to collide. Joined by an underscore, type "A_B" with group "C" and type
  // "A" with group "B_C" both give "A_B_C", and "Dummy" is an ordinary group that must not be
  // taken for the whole type.
  KORPdmDatabase& db = CoreSession().Database();
  ASSERT_TRUE(db.AddClassMapping("KORVA", "A_B", "C", "FROM_A_B_C", KORPdmType::Text, KORPdmMappingDirection::Both,
                                 C::Part, "RQX_DESCRIPTION").IsOk());
  ASSERT_TRUE(db.AddClassMapping("KORVA", "A", "B_C", "FROM_A_BC", KORPdmType::Text, KORPdmMappingDirection::Both,
                                 C::Part, "RQX_SOURCE").IsOk());
  ASSERT_TRUE(db.AddClassMapping("KORVA", "A", "Dummy", "FROM_DUMMY", KORPdmType::Text, KORPdmMappingDirection::Both,
                                 C::Part, "RQX_DEFINITION").IsOk());
  ASSERT_TRUE(db.AddClassMapping("KORVA", "A", "Other", "FROM_OTHER", KORPdmType::Text, KORPdmMappingDirection::Both,
                                 C::Part, "RQX_NOMENCLATURE").IsOk());
  KORVtiMngdMappingClass* abc = KORVtiMappingMngr::GetInfosForMGT("A_B", "C");
  KORVtiMngdMappingClass* a_bc = KORVtiMappingMngr::GetInfosForMGT("A", "B_C");
  KORVtiMngdMappingClass* dummy = KORVtiMappingMngr::GetInfosForMGT("A", "Dummy");
  // Asked for after the single group Dummy, so a shared key would return that group's one
  // attribute. Type A has three: those of B_C, Dummy and Other. The one of type A_B does not
  // belong to it.
  KORVtiMngdMappingClass* whole = KORVtiMappingMngr::GetInfosForMGT("A");
  ASSERT_TRUE(abc && a_bc && dummy && whole);
  EXPECT_EQ(abc->_attrKALArray[0], KORUnicodeString("FROM_A_B_C"));
  EXPECT_EQ(a_bc->_attrKALArray[0], KORUnicodeString("FROM_A_BC"));
  EXPECT_EQ(dummy->_count, 1);
  EXPECT_EQ(whole->_count, 3) << "the whole type holds every group";
}

TEST_F(KORVtiMappingTest, APartsPropertiesGoToThePdmAndComeBackIntoAFreshSession) {
  KORDocumentRef part = KORVtiTestSaved("KORPart", WorkPath("Bracket.KORPart"));
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  // Three different values, so that a column filled from the wrong property is noticed.
  SetHost(part, "CN_PART_NUMBER", "BR-1001");
  SetHost(part, "CN_DESCRIPTIONREF", "Mounting bracket");
  SetHost(part, "CN_REVISION", "B");
  IVtRecordList list = TitleBlockOf(part);
  EXPECT_EQ(Column(list, "RQX_PART_NUMBER"), "BR-1001");
  EXPECT_EQ(Column(list, "RQX_DESCRIPTION"), "Mounting bracket");
  EXPECT_EQ(Column(list, "RQX_CAD_REVISION"), "B");
  EXPECT_EQ(Column(list, "REVISION"), "<no column>") << "revision attributes never go from the host";
  StoreOnObject(list, ref, {"RQX_PART_NUMBER", "RQX_DESCRIPTION", "RQX_CAD_REVISION"});
  EXPECT_EQ(InPdm(ref, "RQX_PART_NUMBER"), "BR-1001");

  // The host side forgets; the PDM holds the values, and someone changes one there.
  SetHost(part, "CN_PART_NUMBER", "stale");
  SetHost(part, "CN_DESCRIPTIONREF", "stale");
  // The fresh session reads the file, so the stale values have to be on disk.
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  KORPdmRecord change;
  // Changed on the PDM side only. Seeing it in the document proves that the value came from there
  // and not from what the host sent earlier.
  ASSERT_TRUE(change.SetValue("RQX_DESCRIPTION", KORPdmValue("Bracket, changed in the PDM")).IsOk());
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(ref, change).IsOk());

  // The document's initialisation, as it enters the connected session, loads the PDM's values into it.
  KORDocumentRef again = InFreshSession(WorkPath("Bracket.KORPart"));
  EXPECT_EQ(Host(again, "CN_PART_NUMBER"), "BR-1001");
  EXPECT_EQ(Host(again, "CN_DESCRIPTIONREF"), "Bracket, changed in the PDM");
  EXPECT_EQ(Host(again, "CN_REVISION"), "B");
}

// A description longer than the PDM keeps (80 characters) goes to the PDM cut; what the PDM then holds decides
// what a later load writes into the document.
struct LongValueCase {
  const char* name;
  std::string inPdm;     // what the PDM holds when the document is loaded again
  std::string expected;  // what the document holds then
};
// 17 characters of text and 283 more make 300, well over the 80 the PDM keeps; the cut copy is the
// 17 and the first 63 of the filling.
const std::string kLongDescription = "Mounting bracket " + std::string(283, 'x');

class KORVtiLongValueTest : public KORVtiMappingTest, public ::testing::WithParamInterface<LongValueCase> {};

TEST_P(KORVtiLongValueTest, ALoadNeverReplacesALongerValueByThePdmsCutCopyOfIt) {
  const LongValueCase& c = GetParam();
  // The cases are built from cuts at 79 and 80 characters, so the full length is checked first.
  ASSERT_EQ(kLongDescription.size(), 300u);
  KORDocumentRef part = KORVtiTestSaved("KORPart", WorkPath("Bracket.KORPart"));
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  SetHost(part, "CN_DESCRIPTIONREF", kLongDescription);
  // The whole value has to be in the file, since the fresh session has no other source for its
  // characters after the 80th.
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  IVtRecordList list = TitleBlockOf(part);
  EXPECT_EQ(Column(list, "RQX_DESCRIPTION"), kLongDescription.substr(0, 80));
  StoreOnObject(list, ref, {"RQX_DESCRIPTION"});
  KORPdmRecord change;
  // Puts the case's value in place of the cut copy just stored, as if someone had edited it in the
  // PDM.
  ASSERT_TRUE(change.SetValue("RQX_DESCRIPTION", KORPdmValue(c.inPdm)).IsOk());
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(ref, change).IsOk());

  KORDocumentRef again = InFreshSession(WorkPath("Bracket.KORPart"));
  EXPECT_EQ(Host(again, "CN_DESCRIPTIONREF"), c.expected);
  EXPECT_EQ(InPdm(ref, "RQX_DESCRIPTION"), c.inPdm) << "the load writes nothing to the PDM";
}

// The cases close in on the rule. Exactly the first 80 characters of the document's value count as
// its cut copy and change nothing. A value of the same length but other content, a shorter one,
// and one that differs only in its 80th character are real changes and replace the whole value.
// Neither the length nor a shared beginning is therefore enough.
INSTANTIATE_TEST_SUITE_P(
    PdmValues, KORVtiLongValueTest,
    ::testing::Values(LongValueCase{"TheCutCopyKeepsTheDocumentsWholeValue", kLongDescription.substr(0, 80), kLongDescription},
                      LongValueCase{"AnotherValueOfTheSameLengthReplacesIt", std::string(80, 'y'), std::string(80, 'y')},
                      LongValueCase{"AShorterValueReplacesIt", "Bracket", "Bracket"},
                      LongValueCase{"AValueChangedAfterTheCutReplacesIt", kLongDescription.substr(0, 79) + "z",
                                    kLongDescription.substr(0, 79) + "z"}),
    KORTestCaseName());

TEST_F(KORVtiMappingTest, ADrawingsTitleBlockTextsGoBothWaysAndItsRevisionBlockFillsAfterARelease) {
  KORDocumentRef drawing = KORVtiTestSaved("KORDrawing", WorkPath("Bracket.KORDrawing"));
  KORDrawingTextRef title = AddText(drawing, "TB_TITLE", "Bracket assembly drawing");
  AddText(drawing, "TB_NUMBER", "DR-77");
  // The question mark shows later whether a value was written: an empty result means that the
  // mapping cleared it, a question mark that it was not touched.
  AddText(drawing, "TB_REVISION", "?");
  AddText(drawing, "TB_APPROVED_BY", "?");
  // The rows of the block are parameters named by their number, 0 for the current revision and 1
  // for the one before.
  for (const char* row : {"REV_LETTER_0", "REV_LETTER_1", "REV_APPROVED_BY_1"}) {
    KORParameter p;
    p.name = row;
    ASSERT_EQ(drawing->Parameters().Add(p), S_OK);
  }
  // The texts and parameters were added after the first save, and the fresh session will look for
  // them in the file.
  ASSERT_EQ(KORDocumentServices::Save(drawing), S_OK);
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), drawing);
  IVtRecordList list = TitleBlockOf(drawing);
  EXPECT_EQ(Column(list, "RQX_DESCRIPTION"), "Bracket assembly drawing");
  EXPECT_EQ(Column(list, "RQX_PART_NUMBER"), "DR-77");
  StoreOnObject(list, ref, {"RQX_DESCRIPTION", "RQX_PART_NUMBER"});

  // Released, then given a new release: revision B is current, A is released before it.
  ToState(ref, KORPdmState::Released);
  KORPdmObjectRef next;
  // The object in ref stays as released revision A, and next receives the new one.
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(ref, next).IsOk());

  KORDocumentRef again = InFreshSession(WorkPath("Bracket.KORDrawing"));
  EXPECT_EQ(Host(again, "TB_TITLE"), "Bracket assembly drawing");
  EXPECT_EQ(Host(again, "TB_NUMBER"), "DR-77");
  EXPECT_EQ(Host(again, "TB_REVISION"), "B") << "a revision attribute the PDM writes into the title block";
  EXPECT_EQ(Host(again, "TB_APPROVED_BY"), "") << "revision B is not approved yet";
  KORIDBItem_var item(again->GetObject());
  // The opening has filled the title block; the revision block is mapped by a call of its own.
  ASSERT_EQ(KORVtiMappingDocManager::MapRevisionBlock(item, again), S_OK);
  EXPECT_EQ(Host(again, "REV_LETTER_0"), "B");
  EXPECT_EQ(Host(again, "REV_LETTER_1"), "A") << "the released revision before the current one";
  // Revision A was approved while the fixture was connected as admin, which is the name expected
  // in its row.
  EXPECT_EQ(Host(again, "REV_APPROVED_BY_1"), "admin");
  (void)title;
}

TEST_F(KORVtiMappingTest, ValuesThatCannotBeMappedAreReportedAndLeaveThePdmValueAlone) {
  KORDocumentRef part = KORVtiTestSaved("KORPart", WorkPath("Plate.KORPart"));
  KORVtiTestInPdm(CoreSession(), part);
  // Neither value can be turned into what its attribute holds: the first names no phase and the
  // second is no date.
  AddParameterTo(part, "PDM_PHASE", "NO SUCH PHASE");
  AddParameterTo(part, "EFFECTIVE_DATE", "next tuesday");
  // Ten characters more than the attribute takes. Unlike the other two it is still written, cut to
  // 40.
  SetHost(part, "CN_PART_NUMBER", std::string(50, 'P'));
  IVtRecordList list = TitleBlockOf(part);
  EXPECT_EQ(Column(list, "PHASE"), "<no column>") << "no look-up of that name: no column that would clear the PDM's";
  EXPECT_EQ(Column(list, "EFFECTIVE_FROM"), "<no column>");
  EXPECT_EQ(Column(list, "RQX_PART_NUMBER"), std::string(40, 'P'));
  const std::vector<std::string> keys = ReportKeys();
  // One report for the phase and one for the date; the part number counts under the other key
  // because it was shortened, not left out.
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "MappingValueNotMapped"), 2);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "MappingValueTruncated"), 1);

  // The reports pile up until they are reset, so the second half would otherwise count the first
  // half's.
  ResetReporter();
  ASSERT_EQ(part->Parameters().SetValue("PDM_PHASE", "PROTOTYPE"), S_OK);
  ASSERT_EQ(part->Parameters().SetValue("EFFECTIVE_DATE", "2024-03-01"), S_OK);
  IVtRecordList good = TitleBlockOf(part);
  // The phase goes to the PDM as a number found by its name, so it is read as an integer.
  long phase = 0;
  EXPECT_EQ(good.GetValueAsInteger("PHASE", 0, phase), 0);
  EXPECT_EQ(phase, 2);
  EXPECT_NE(Column(good, "EFFECTIVE_FROM"), "<no column>");
  const std::vector<std::string> after = ReportKeys();
  // Only this key is counted: the part number is still 50 characters long and may be reported as
  // cut again.
  EXPECT_EQ(std::count(after.begin(), after.end(), "MappingValueNotMapped"), 0);
}

TEST_F(KORVtiMappingTest, DirtyFlagAndCadTimeStampAreWrittenWhole) {
  KORDocumentRef part = KORVtiTestSaved("KORPart", WorkPath("Pin.KORPart"));
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  // Above 2147483647, the largest signed 32-bit value, so a narrowing on the way would change the
  // number.
  S_SetDirtyFlagValue(ItemOf(part), 3000000000LL);
  EXPECT_EQ(InPdm(ref, "RQX_CAD_DIRTYFLAG"), "3000000000") << "a time after 2038 is not narrowed to 32 bits";

  // A document no application modified gives no time: the PDM's stamp stays.
  KORPdmRecord stamp;
  // A small number that no real file time would give, so it is easy to see whether the stamp was
  // replaced.
  ASSERT_TRUE(stamp.SetValue("RQX_CAD_TIMESTAMP", KORPdmValue(int64_t{1234}), KORPdmType::Integer).IsOk());
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(ref, stamp).IsOk());
  S_UpdateCADTimeStamp(ItemOf(part));
  // The expected stamp is read from the host's own record of the last modification by an
  // application, apart from the function under test.
  std::time_t modified = 0;
  ASSERT_EQ(KORDocumentIntrospectionServices::GetPropertyByKeyAstime_t(
                part->GetDocId(), "Document.LastSaveTimeDueToAnApplicationModification", modified),
            S_OK);
  EXPECT_EQ(InPdm(ref, "RQX_CAD_TIMESTAMP"), std::to_string(modified));

  // A document whose file records no modification time of 0 seconds leaves the PDM's stamp as it is.
  const std::string unstamped = WorkPath("Unstamped.KORPart");
  // Written directly as a file instead of through a save, so that the recorded modification time
  // can be set to 0.
  KORDocumentRef made = KORDocument::Create("KORPart");
  made->SetDocProperty("INTEGRATION_BEHAVIOR", "RQX_KORVA_PART");
  ASSERT_TRUE(static_cast<bool>(KORDocumentFile::Write(
      *made, unstamped, {}, {}, {{"Document", {{"LastSaveTimeDueToAnApplicationModification", "0"}}}})));
  KORDocumentRef opened;
  ASSERT_EQ(KORDocumentServices::Open(unstamped, opened), S_OK);
  const KORPdmObjectRef other = KORVtiTestInPdm(CoreSession(), opened);
  // The document was opened before the PDM knew it; without this its item would still answer from
  // that time.
  ASSERT_EQ(KORIDBItemInPDM_var(opened->GetObject())->ResetAll(), S_OK);
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(other, stamp).IsOk());
  S_UpdateCADTimeStamp(ItemOf(opened));
  // A time of 0 counts as no time, so the 1234 set before stays.
  EXPECT_EQ(InPdm(other, "RQX_CAD_TIMESTAMP"), "1234");
}

TEST_F(KORVtiMappingTest, ALightRepresentationIsStampedWithItsFilesTimeThroughItsDescriptor) {
  // A representation written by a conversion: no application ever modified it.
  const std::string path = WorkPath("Pin.KORPart.cgr");
  // As in the test before, the file is written by hand to give it a modification time of 0.
  KORDocumentRef made = KORDocument::Create("cgr");
  made->SetDocProperty("INTEGRATION_BEHAVIOR", "RQX_KORVA_REPRESENT");
  ASSERT_TRUE(static_cast<bool>(
      KORDocumentFile::Write(*made, path, {}, {}, {{"Document", {{"LastSaveTimeDueToAnApplicationModification", "0"}}}})));
  KORDocumentRef light;
  ASSERT_EQ(KORDocumentServices::Open(path, light), S_OK) << KORDocumentServices::GetLastError();
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), light);
  // Opened before it was in the PDM: what its item learnt then is forgotten, as a save into the PDM does.
  ASSERT_EQ(KORIDBItemInPDM_var(light->GetObject())->ResetAll(), S_OK);
  KORPdmRecord stamp;
  ASSERT_TRUE(stamp.SetValue("RQX_CAD_TIMESTAMP", KORPdmValue(int64_t{1234}), KORPdmType::Integer).IsOk());
  ASSERT_TRUE(CoreSession().ObjectStore().SetAttributes(ref, stamp).IsOk());

  // Without a descriptor of its file the host tells no time, and the PDM's stamp stays.
  S_UpdateCADTimeStamp(ItemOf(light));
  EXPECT_EQ(InPdm(ref, "RQX_CAD_TIMESTAMP"), "1234");

  // The descriptor makes the time of the file itself available, which is what the second call can
  // use.
  ASSERT_TRUE(KORVtiItemManager::MakeFileDescriptor(light->GetStorageName()));
  S_UpdateCADTimeStamp(ItemOf(light));
  KORFileStatus file;
  // Read from the file system for comparison, so the check does not rest on the descriptor.
  ASSERT_EQ(KORFileStat(KORUnicodeString::FromUTF8(path), file), 0);
  EXPECT_EQ(InPdm(ref, "RQX_CAD_TIMESTAMP"), std::to_string(file.modificationTime));
  // Descriptors are kept outside the session, so the test removes its own.
  KORVtiItemManager::DeleteAll();
}

TEST_F(KORVtiMappingTest, ASecondRecordingMapsTheFirstBeforeReplacingIt) {
  KORDocumentRef part = KORVtiTestSaved("KORPart", WorkPath("Shaft.KORPart"));
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  // The parameter starts with a question mark; only a mapping can turn it into the revision.
  AddParameterTo(part, "PDM_REVISION", "?");
  KORUnicodeString uuid;
  ItemOf(part)->GetUUID(uuid);
  // Records this one document with revision A and the given kind. The names, identities, kinds,
  // flags and record rows run in parallel: entry n of each list belongs to row n.
  auto record = [&](int kind) {
    IVtRecordList records;
    EXPECT_EQ(AttachVtRecordList(records), 0);
    // The numbers after a column's name are its size and its type.
    RecListAddHeader(records, "CLASS_ID", 2, 2);
    RecListAddHeader(records, "REVISION", 33, 1);
    EXPECT_EQ(records.SetValueAsSmallInt("CLASS_ID", 0, ref.classId), 0);
    EXPECT_EQ(records.SetValueAsString("REVISION", 0, "A"), 0);
    KORListValKORUnicodeString names, uuids;
    names.Append(KORUnicodeString::FromUTF8(part->GetPhysicalPath()));
    uuids.Append(uuid);
    KORRawCollint kinds, flags;
    kinds.Append(kind);
    flags.Append(0);
    return KORVtiMappingDocManager::SetRecordedObjects(names, uuids, kinds, records, flags);
  };
  ASSERT_EQ(record(KORVtiRecordedKind::MapFromObject), S_OK);
  // This recording asks for nothing to be mapped, so the value checked next can only come from the
  // first one, which had to be carried out before it was replaced.
  ASSERT_EQ(record(KORVtiRecordedKind::Nothing), S_OK);
  EXPECT_EQ(Host(part, "PDM_REVISION"), "A") << "the first recording was mapped, not dropped";
  int dirty = 0;
  // Works off the second recording, so nothing is left pending for a later test.
  EXPECT_EQ(KORVtiMappingDocManager::MapRecordedDocuments(dirty), S_OK);
  EXPECT_EQ(KORVtiMappingDocManager::IsPending(), 0);
}

}  // namespace

namespace {

// What the mapping after a life-cycle operation writes into a released drawing in session: its revision
// attributes always, its revision block only after the operations that change the revisions it lists.
struct AfterOperationCase {
  // Used as the name of the test, while the operation is passed to the mapping as text.
  const char* name;
  const char* operation;
  bool writesBlock;
};

class KORVtiMappingAfterOperationTest : public KORVtiMappingTest,
                                        public ::testing::WithParamInterface<AfterOperationCase> {};

TEST_P(KORVtiMappingAfterOperationTest, MapsTheRevisionAttributesAndTheBlockOnlyWhenTheRevisionsChanged) {
  KORDocumentRef drawing = KORVtiTestSaved("KORDrawing", WorkPath("Cover.KORDrawing"));
  // One parameter of the title block and one of the revision block, both marked so that an
  // untouched one can be told.
  for (const char* name : {"TB_REVISION", "REV_LETTER_0"}) AddParameterTo(drawing, name, "?");
  ASSERT_EQ(KORDocumentServices::Save(drawing), S_OK);
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), drawing);
  // The drawing is really released, in each case alike. The operation of the case is not carried
  // out; only its name is handed over, so a difference in the result comes from the name.
  ToState(ref, KORPdmState::Released);
  EXPECT_EQ(KORVtiMapAfterLifeCycleOperation(ItemOf(drawing), GetParam().operation), S_OK);
  EXPECT_EQ(Host(drawing, "TB_REVISION"), "A") << "mapped whatever state the operation left";
  EXPECT_EQ(Host(drawing, "REV_LETTER_0"), GetParam().writesBlock ? "A" : "?");
  // The call does its own mapping at once and leaves no recording behind.
  EXPECT_EQ(KORVtiMappingDocManager::IsPending(), 0);
}

// Approval and a new release change the list of revisions and so write the block; a check in and
// an edit leave it as it was.
INSTANTIATE_TEST_SUITE_P(Operations, KORVtiMappingAfterOperationTest,
                         ::testing::Values(AfterOperationCase{"Release", "APPROVE", true},
                                           AfterOperationCase{"NewRelease", "NEWRELEASE", true},
                                           AfterOperationCase{"CheckIn", "CHECKIN", false},
                                           AfterOperationCase{"Edit", "EDIT", false}),
                         KORTestCaseName());

// A release records a drawing together with its sheet object, both of the drawing's file: the current row of
// the drawing's revision block is the drawing's own record, whichever comes first.
TEST_F(KORVtiMappingTest, TheRevisionBlockTakesTheDrawingsOwnRecordAmongThoseOfItsFile) {
  const std::string path = WorkPath("Frame.KORDrawing");
  KORDocumentRef drawing = KORVtiTestSaved("KORDrawing", path);
  for (const char* name : {"REV_LETTER_0", "REV_APPROVED_BY_0"}) AddParameterTo(drawing, name, "?");
  ASSERT_EQ(KORDocumentServices::Save(drawing), S_OK);
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), drawing);
  ToState(ref, KORPdmState::CheckedIn);
  KORUnicodeString uuid;
  // Both records get this same identity and the same path, which leaves the object's number as the
  // way to tell them apart.
  ItemOf(drawing)->GetUUID(uuid);
  IVtRecordList records;
  ASSERT_EQ(AttachVtRecordList(records), 0);
  RecListAddHeader(records, "CLASS_ID", 2, 2);
  RecListAddHeader(records, "OBJECT_ID", 4, 3);
  RecListAddHeader(records, "OPERATION_ID", 2, 2);
  RecListAddHeader(records, "REVISION", 33, 1);
  RecListAddHeader(records, "RQX_APPROVED_BY", 257, 1);
  struct Recorded {
    int32_t objectId;
    const char* revision;
    const char* approver;
  };
  KORListValKORUnicodeString names, uuids;
  KORRawCollint kinds, flags;
  long row = 0;
  // The sheet's record comes first on purpose: code that took the first record of the file would
  // write S and sheet into the block instead of A and admin.
  for (const Recorded& recorded : {Recorded{ref.objectId + 1, "S", "sheet"}, Recorded{ref.objectId, "A", "admin"}}) {
    ASSERT_EQ(records.SetValueAsSmallInt("CLASS_ID", row, ref.classId), 0);
    ASSERT_EQ(records.SetValueAsInteger("OBJECT_ID", row, recorded.objectId), 0);
    // Marks the rows as records of an approval, the operation after which the block is written.
    ASSERT_EQ(records.SetValueAsSmallInt("OPERATION_ID", row, S_GetOperIdByName("APPROVE")), 0);
    ASSERT_EQ(records.SetValueAsString("REVISION", row, recorded.revision), 0);
    ASSERT_EQ(records.SetValueAsString("RQX_APPROVED_BY", row, recorded.approver), 0);
    names.Append(KORUnicodeString::FromUTF8(path));
    uuids.Append(uuid);
    kinds.Append(KORVtiRecordedKind::MapFromRecord);
    flags.Append(1);
    // Moves on together with the lists, so that each row keeps its name, identity, kind and flag.
    ++row;
  }
  ASSERT_EQ(KORVtiMappingDocManager::SetRecordedObjects(names, uuids, kinds, records, flags), S_OK);
  int dirty = 0;
  EXPECT_EQ(KORVtiMappingDocManager::MapRecordedDocuments(dirty), S_OK);
  // The checks read the current row, number 0, where the drawing's own record is expected.
  EXPECT_EQ(Host(drawing, "REV_LETTER_0"), "A");
  EXPECT_EQ(Host(drawing, "REV_APPROVED_BY_0"), "admin");
}

// The notes given to the released revision A before its new release, and the note its row then shows.
struct RevisionNoteCase {
  // The name of the test for this case.
  const char* name;
  std::vector<std::pair<int16_t, const char*>> notes;  // kind, text, in the order they were added
  const char* shown;
};

// Runs once for each set of notes; the drawing has rows for the current revision and the one
// before it.
class KORVtiRevisionNoteTest : public KORVtiMappingTest, public ::testing::WithParamInterface<RevisionNoteCase> {};

TEST_P(KORVtiRevisionNoteTest, TheRowOfAnEarlierReleasedRevisionShowsItsLatestRevisionNote) {
  KORDocumentRef drawing = KORVtiTestSaved("KORDrawing", WorkPath("Housing.KORDrawing"));
  for (const char* row : {"REV_LETTER_0", "REV_NOTE_0", "REV_LETTER_1", "REV_NOTE_1"}) AddParameterTo(drawing, row, "?");
  ASSERT_EQ(KORDocumentServices::Save(drawing), S_OK);
  const KORPdmObjectRef a = KORVtiTestInPdm(CoreSession(), drawing);
  // The notes are added to a revision that is released already, and before the next one exists.
  ToState(a, KORPdmState::Released);
  KORPdmObjectStore store = CoreSession().ObjectStore();
  KORPdmNote added;
  // The variable added only receives the stored note; each call overwrites it.
  for (const auto& [kind, text] : GetParam().notes) ASSERT_TRUE(store.AddNote(a, kind, text, added).IsOk());
  KORPdmObjectRef b;
  ASSERT_TRUE(CoreSession().LifeCycle().NewRelease(a, b).IsOk());
  // The new revision gets a note of the right kind, so an empty row 0 shows that the current
  // revision's note is left out, not that there was none.
  ASSERT_TRUE(store.AddNote(b, KORPdmNoteKind::Revision, "B is not released yet", added).IsOk());

  KORDocumentRef again = InFreshSession(WorkPath("Housing.KORDrawing"));
  ASSERT_EQ(KORVtiMappingDocManager::MapRevisionBlock(KORIDBItem_var(again->GetObject()), again), S_OK);
  EXPECT_EQ(Host(again, "REV_LETTER_0"), "B");
  EXPECT_EQ(Host(again, "REV_NOTE_0"), "") << "the current revision's row takes no note";
  EXPECT_EQ(Host(again, "REV_LETTER_1"), "A");
  EXPECT_EQ(Host(again, "REV_NOTE_1"), GetParam().shown);
}

// In the first case the last note of all is of another kind, so the second is expected: the latest
// of the revision kind. With notes of other kinds only, or with none, the row is written empty,
// and the question mark is gone.
INSTANTIATE_TEST_SUITE_P(
    Notes, KORVtiRevisionNoteTest,
    ::testing::Values(
        RevisionNoteCase{"TheLastOfTheRevisionKind",
                         {{KORPdmNoteKind::Revision, "Draft issue"}, {KORPdmNoteKind::Revision, "First issue for tooling"},
                          {3, "Reviewed by QA"}},
                         "First issue for tooling"},
        RevisionNoteCase{"OnlyOfAnotherKind", {{3, "Reviewed by QA"}, {1, "Customer copy"}}, ""},
        RevisionNoteCase{"None", {}, ""}),
    KORTestCaseName());

// Records one document of the session or of a file with `kind`, as the PDM's operation asks.
HRESULT RecordOne(const std::string& path, const KORUnicodeString& uuid, int kind, int16_t classId,
                  const char* revision, int flag = 0) {
  // Builds a record list of one row holding the class and the revision, and lists of one entry
  // each to go with it, then hands them over together. It only records: the mapping runs when
  // MapRecordedDocuments is called or when another recording follows.
  IVtRecordList records;
  EXPECT_EQ(AttachVtRecordList(records), 0);
  RecListAddHeader(records, "CLASS_ID", 2, 2);
  RecListAddHeader(records, "REVISION", 33, 1);
  EXPECT_EQ(records.SetValueAsSmallInt("CLASS_ID", 0, classId), 0);
  EXPECT_EQ(records.SetValueAsString("REVISION", 0, revision), 0);
  KORListValKORUnicodeString names, uuids;
  names.Append(KORUnicodeString::FromUTF8(path));
  uuids.Append(uuid);
  KORRawCollint kinds, flags;
  kinds.Append(kind);
  flags.Append(flag);
  return KORVtiMappingDocManager::SetRecordedObjects(names, uuids, kinds, records, flags);
}

TEST_F(KORVtiMappingTest, ADocumentNotLoadedIsOpenedMappedSavedStampedAndUnloadedAgain) {
  const std::string path = WorkPath("Axle.KORPart");
  KORDocumentRef part = KORVtiTestSaved("KORPart", path);
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  AddParameterTo(part, "PDM_REVISION", "?");
  // The parameter has to be in the file, since the document is opened from there for its mapping.
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  KORUnicodeString uuid;
  // Asked for while the document is loaded; after the unload there is no item to give it.
  ItemOf(part)->GetUUID(uuid);
  ASSERT_EQ(KORVtiUnload(part, 0), S_OK);
  // Gives up the test's own reference as well, so that it does not keep the unloaded document.
  part = nullptr;
  KORVtiItemManager::MakeFileDescriptor(path);

  ASSERT_EQ(RecordOne(path, uuid, KORVtiRecordedKind::MapFromObject, ref.classId, "A"), S_OK);
  // Starts at 1 so that the 0 expected below must have been written by the call.
  int dirty = 1;
  EXPECT_EQ(KORVtiMappingDocManager::MapRecordedDocuments(dirty), S_OK);
  EXPECT_EQ(dirty, 0) << "the mapped document was saved, nothing waits in session";
  KORDocumentRef left;
  EXPECT_TRUE(FAILED(KORDocumentServices::GetDocumentInSession(path, left))) << "unloaded again after its mapping";
  // An ordinary open, save and unload reports nothing to the user.
  EXPECT_EQ(ReportKeys(), std::vector<std::string>{});

  KORDocumentRef reread;
  ASSERT_EQ(KORDocumentServices::Open(path, reread), S_OK);
  EXPECT_EQ(Host(reread, "PDM_REVISION"), "A") << "the mapped value reached the file";
  KORFileStatus status;
  ASSERT_EQ(KORFileStat(KORUnicodeString::FromUTF8(path), status, 1), 0);
  // The flag is compared with the time of the file as it is after the mapping's own save; the
  // older time would make the document look modified since.
  EXPECT_EQ(InPdm(ref, "RQX_CAD_DIRTYFLAG"), std::to_string(static_cast<long long>(status.modificationTime)))
      << "the PDM knows the file it holds as saved now";
}

TEST_F(KORVtiMappingTest, ADescribedDocumentWhoseRevisionChangedIsReportedByItsFileName) {
  const std::string path = WorkPath("Hub.KORPart");
  KORDocumentRef part = KORVtiTestSaved("KORPart", path);
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  KORUnicodeString uuid;
  // Here too the identity is read before the unload.
  ItemOf(part)->GetUUID(uuid);
  ASSERT_EQ(KORVtiUnload(part, 0), S_OK);
  part = nullptr;
  KORVtiItemManager::MakeFileDescriptor(path);
  // The same revision as the PDM's is nothing to map; another one could not be mapped into a description.
  ASSERT_EQ(RecordOne(path, uuid, KORVtiRecordedKind::MapFromRecord, ref.classId, "A", 1), S_OK);
  int dirty = 0;
  EXPECT_EQ(KORVtiMappingDocManager::MapRecordedDocuments(dirty), S_OK);
  EXPECT_EQ(ReportKeys(), std::vector<std::string>{});
  // Now the recorded revision differs. The document is only described, not loaded, so there is
  // nothing to write the value into and the user has to be told.
  ASSERT_EQ(RecordOne(path, uuid, KORVtiRecordedKind::MapFromRecord, ref.classId, "B", 1), S_OK);
  EXPECT_EQ(KORVtiMappingDocManager::MapRecordedDocuments(dirty), S_OK);
  // Nothing was reset in between, so one report in all also confirms that the first run added
  // none.
  ASSERT_EQ(KORVtiReportWindowManager::Get().Errors().size(), 1u);
  const KORVtiReportError& error = KORVtiReportWindowManager::Get().Errors().front();
  EXPECT_EQ(std::string(error.GetKey().ConvertToChar()), "MappingFailedDueToCacheMode");
  // The text is the list of files, each after a line break, and gives the file's name without its
  // folder.
  EXPECT_EQ(error.GetText().ToUTF8(), "\nHub.KORPart");
}

// A document the session holds at the recorded path under another identity than the recorded one (opened
// since, from another copy) is mapped where it is and stays loaded: it is not opened "for the mapping" and
// closed under the user.
TEST_F(KORVtiMappingTest, ADocumentLoadedUnderAnotherIdentityIsMappedInSessionAndStaysLoaded) {
  const std::string path = WorkPath("Spindle.KORPart");
  KORDocumentRef part = KORVtiTestSaved("KORPart", path);
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), part);
  AddParameterTo(part, "PDM_REVISION", "?");
  // Saved, so that the document has no pending change of its own when the mapping reaches it.
  ASSERT_EQ(KORDocumentServices::Save(part), S_OK);
  // The file was described before the document was opened again.
  KORVtiItemManager::MakeFileDescriptor(path);
  // The identity is not read from the document as in the other tests, so the path has to lead the
  // mapping to it.
  ASSERT_EQ(RecordOne(path, KORUnicodeString(), KORVtiRecordedKind::MapFromObject,
                      ref.classId, "A"),
            S_OK);
  int dirty = 0;
  EXPECT_EQ(KORVtiMappingDocManager::MapRecordedDocuments(dirty), S_OK);
  KORDocumentRef left;
  ASSERT_EQ(KORDocumentServices::GetDocumentInSession(path, left), S_OK) << "still loaded after its mapping";
  // The same document as before, not another one opened from the same file.
  EXPECT_EQ(left, part);
  EXPECT_EQ(Host(part, "PDM_REVISION"), "A") << "mapped in session";
}

}  // namespace

// Row 0 of a revision block: what the PDM holds of the drawing, overlaid by the drawing's own row of the
// operation's records. A column that row lacks keeps the PDM's value; another object's row never stands for
// the drawing's, whatever its place in the records.
TEST_F(KORVtiMappingTest, RevisionBlockRowZeroIsOverlaidByTheDrawingsOwnRecordedRowOnly) {
  KORDocumentRef drawing = KORVtiTestSaved("KORDrawing", WorkPath("Frame.KORDrawing"));
  for (const char* row : {"REV_LETTER_0", "REV_APPROVED_BY_0"}) AddParameterTo(drawing, row, "?");
  ASSERT_EQ(KORDocumentServices::Save(drawing), S_OK);
  const KORPdmObjectRef ref = KORVtiTestInPdm(CoreSession(), drawing);
  ToState(ref, KORPdmState::Released);
  // Opened afresh after the release, so the item learns the released state from the PDM.
  KORDocumentRef again = InFreshSession(WorkPath("Frame.KORDrawing"));
  KORIDBItem_var item(again->GetObject());
  ASSERT_TRUE(item);

  struct Row {
    long objectId;
    const char* revision;
  };
  struct Case {
    const char* label;
    // The recorded rows in their order; the number of the object decides which of them is the
    // drawing's.
    std::vector<Row> rows;
    const char* letter;
  };
  // A number different from the drawing's, recorded under the drawing's own path, so that a match
  // by path alone would pick the wrong row.
  const long other = ref.objectId + 1000;
  // Without a row of its own the drawing keeps the PDM's revision A. In the last case its row
  // comes second and still wins with B over the Z before it.
  const Case cases[] = {{"NoRecordedRows", {}, "A"},
                        {"OnlyAnotherObjectsRow", {{other, "Z"}}, "A"},
                        {"ItsOwnRowAfterAnothers", {{other, "Z"}, {ref.objectId, "B"}}, "B"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    IVtRecordList records;
    ASSERT_EQ(AttachVtRecordList(records), 0);
    // The records hold no RQX_APPROVED_BY: the drawing's approver stays the PDM's.
    RecListAddHeader(records, "OBJECT_ID", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
    RecListAddHeader(records, "CLASS_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(records, "REVISION", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    KORListValKORUnicodeString names, uuids;
    KORRawCollint kinds, flags;
    // For the case without rows the lists stay empty, and an empty recording has to be accepted.
    for (size_t r = 0; r < c.rows.size(); ++r) {
      const long at = static_cast<long>(r);
      records.SetValueAsInteger("OBJECT_ID", at, c.rows[r].objectId);
      records.SetValueAsInteger("CLASS_ID", at, ref.classId);
      records.SetValueAsString("REVISION", at, KORUnicodeString(c.rows[r].revision));
      names.Append(KORUnicodeString::FromUTF8(WorkPath("Frame.KORDrawing")));
      uuids.Append(KORUnicodeString());
      kinds.Append(0);
      flags.Append(0);
    }
    ASSERT_EQ(KORVtiMappingDocManager::SetRecordedObjects(names, uuids, kinds, records, flags), S_OK);
    // Called directly for this document, so the test sees row 0 alone and not the rest of the
    // mapping after an operation.
    ASSERT_EQ(KORVtiMappingDocManager::MapRevisionBlock(item, again), S_OK);
    EXPECT_EQ(Host(again, "REV_LETTER_0"), c.letter);
    // The same in all three cases: the records have no such column, and its absence must not clear
    // the value.
    EXPECT_EQ(Host(again, "REV_APPROVED_BY_0"), "admin");
    // A recording still present would be mapped when the next case records its own, so it is
    // dropped here.
    KORVtiMappingDocManager::ClearRecordedObjects();
  }
}

// The mapping definition cut short by the PDM: the save's report names the document none of whose mapped
// attributes were written, and why; the record keeps the columns that name the document.
TEST_F(KORVtiMappingTest, AMappingDefinitionThePdmCannotGiveIsNamedInTheReport) {
  KORDocumentRef part = KORVtiTestSaved("KORPart", WorkPath("Washer.KORPart"));
  KORVtiTestInPdm(CoreSession(), part);
  // Set once the part is in the PDM, so that the fault strikes the mapping and not the
  // preparation.
  Faults().FailWithError("Mappings", "the PDM went away");
  // The failure is expected, and the list comes back all the same for the check that no mapped
  // column was made.
  IVtRecordList list = TitleBlockOf(part, E_FAIL);
  Faults().Clear("Mappings");
  EXPECT_EQ(Column(list, "RQX_PART_NUMBER"), "<no column>");
  bool named = false;
  for (const KORVtiReportError& e : KORVtiReportWindowManager::Get().Errors())
    if (std::string(e.GetKey().ConvertToChar()) == "MappingNotWritten") {
      // The file's name and the reason must stand in the same report; two reports with half each
      // would not do.
      const std::string text = e.GetText().ToUTF8();
      named = text.find("Washer.KORPart") != std::string::npos &&
              text.find("mapping definition of the class KORVA Part could not be read") != std::string::npos;
    }
  EXPECT_TRUE(named) << "the report names the document and why";
}
