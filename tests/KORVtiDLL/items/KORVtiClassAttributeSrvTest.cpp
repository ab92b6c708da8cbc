// PDM attribute values as host text, against a fresh PDM installation: each kind of attribute, the user's
// conversion formats read at each call, references by table, the length cut, records without the column,
// class look-ups and the failures that must give no text.
#include "KORPdmObjectStore.h"
#include "KORPdmSetup.h"
#include "KORTime.h"
#include "items/KORVtiClassAttributeSrv.h"
#include "KORVtiPdmFixture.h"

namespace {

namespace C = KORPdmDefaultClass;


// Each test writes objects through the core PDM session, reads them back through the Vt automation
// layer and compares the text the service gives for them. Part creates the object and returns its
// class and object identifiers, Object loads it with its attributes, and Value joins that read
// with the service call. Connect has to run in SetUp because these helpers need the connected
// session. Date formats are kept in the user's configuration, so a test that compares a date sets
// its format first. Tests on missing columns or odd stored values build a record list by hand
// instead.
class KORVtiClassAttributeSrvTest : public KORVtiPdmTest {
 protected:
  void SetUp() override {
    KORVtiPdmTest::SetUp();
    Connect();
  }

  // A part in the PDM with these attribute values.
  static KORPdmObjectRef Part(const std::vector<std::pair<std::string, KORPdmValue>>& values) {
    // Every part gets the same file name, so the tests keep hold of the returned reference rather
    // than look a part up.
    KORPdmRecord record;
    EXPECT_TRUE(record.SetValue("FILE_NAME", KORPdmValue("/work/P.KORPart")).IsOk());
    for (const auto& [name, value] : values) EXPECT_TRUE(record.SetValue(name, value).IsOk()) << name;
    KORPdmObjectRef ref;
    // EXPECT is used because the helper returns a value: gtest's ASSERT macros compile only in
    // functions returning void. After a failed creation the test goes on with the reference as it
    // then stands.
    const KORPdmStatus status = CoreSession().ObjectStore().CreateObject(C::Part, record, ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  // The module's view of a PDM object with all its attributes read.
  static IVtObject Object(KORPdmObjectRef ref) {
    IVtObject object;
    EXPECT_EQ(AttachVtObject(object, ref.classId), 0);
    // The identifier and the attribute selection must be in place before RetrieveAttributes, which
    // reads by them.
    object.SetObjectId(ref.objectId);
    object.AddAllAttributes();
    EXPECT_EQ(object.RetrieveAttributes(), 0);
    return object;
  }
  // Loads the object anew at each call. The text starts as "unchanged", so an empty result proves
  // that the service wrote an empty text, and a failure that leaves the text alone can be told
  // from it.
  static std::string Value(KORPdmObjectRef ref, const char* attribute, int16_t maxLength = 0,
                           HRESULT expected = S_OK) {
    KORUnicodeString value("unchanged");
    EXPECT_EQ(KORVtiClassAttributeSrv::GetObjectAttributeValue(Object(ref), attribute, value, maxLength), expected)
        << attribute;
    return Utf8(value);
  }
  // The key "DATE" gives the path $User\CONVERTION FORMATS\DATE. A failing ASSERT leaves only this
  // helper, and the calling test carries on with the old format.
  static void SetFormat(const char* key, const char* format) {
    IVtConfig config;
    ASSERT_EQ(AttachVtConfig(config), 0);
    ASSERT_EQ(config.SetValue(KORUnicodeString::Format("$User\\CONVERTION FORMATS\\%s", key), format), 0);
  }
  // The fields are taken as UTC, so the stored seconds are the same in whatever time zone the test
  // runs.
  static int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0) {
    KORTime time;
    EXPECT_EQ(KORTime::FromUTC(year, month, day, hour, minute, 0, time), 0);
    return time.GetSeconds();
  }
};

TEST_F(KORVtiClassAttributeSrvTest, EachKindOfAttributeComesBackAsTheTextTheUserSees) {
  SetFormat("DATE", "%d/%m/%Y");
  std::vector<KORPdmClassReference> environments;
  ASSERT_TRUE(CoreSession().ObjectStore().ClassReferenceList(C::Environment, 0, environments).IsOk());
  // Must be an ASSERT: environments[0] is read just below and would be out of range for an empty
  // list.
  ASSERT_EQ(environments.size(), 1u);
  // STATE, REVISION and EFFECTIVE_UNTIL are left out on purpose: the texts "0", "A" and empty
  // expected for them come from what a new part holds without being told.
  const KORPdmObjectRef part = Part({{"RQX_DESCRIPTION", KORPdmValue("Bracket")},
                                     {"RQX_MASS", KORPdmValue(2.5)},
                                     {"EFFECTIVE_FROM", KORPdmValue(Utc(2026, 3, 15))},
                                     {"PHASE", KORPdmValue(2)},
                                     {"RQX_KOR_ENVIRONMENT", KORPdmValue(int64_t{environments[0].id})}});
  struct Case {
    const char* attribute;
    const char* text;
  };
  const Case cases[] = {
      {"RQX_DESCRIPTION", "Bracket"},  // text
      {"RQX_MASS", "2.5"},             // floating point, as the PDM writes it
      {"STATE", "0"},                  // small integer
      {"REVISION", "A"},
      {"EFFECTIVE_FROM", "15/03/2026"},  // date in the user's "DATE" format
      {"EFFECTIVE_UNTIL", ""},           // a date never set is no date at all
      {"PHASE", "Prototype"},            // look-up value 2 by its display name
      {"RQX_KOR_ENVIRONMENT", "KORVA"},  // the environment by its name
  };
  for (const Case& c : cases) EXPECT_EQ(Value(part, c.attribute), c.text) << c.attribute;

  // The template project's yes/no attribute is stored as true.
  long projectId = 0;
  short projectClass = 0;
  ASSERT_EQ(GetObjectIdClassIdFromProject("Project", "CN_TEMPLATE_PROJECT", projectId, projectClass), 0);
  // The braces take the class first and the object second, the reverse of the look-up above. The
  // cast is needed because brace initialisation refuses to narrow a long to int32_t.
  EXPECT_EQ(Value({projectClass, static_cast<int32_t>(projectId)}, "CN_TEMPLATE_PROJECT"), "true");
}

TEST_F(KORVtiClassAttributeSrvTest, TheConversionFormatIsReadAgainAtEachCall) {
  const KORPdmObjectRef part = Part({{"EFFECTIVE_FROM", KORPdmValue(Utc(2026, 3, 15, 9, 30))}});
  // One part serves all three reads and only the configuration changes between them. A format kept
  // from the first read would give "15/03/2026" again where "2026.03.15" is expected.
  SetFormat("DATE", "%d/%m/%Y");
  EXPECT_EQ(Value(part, "EFFECTIVE_FROM"), "15/03/2026");
  SetFormat("DATE", "%Y.%m.%d");
  EXPECT_EQ(Value(part, "EFFECTIVE_FROM"), "2026.03.15");
  // A user without a format still sees the date.
  SetFormat("DATE", "");
  // The fallback shows the day only, as the stored 09:30 does not appear in it.
  EXPECT_EQ(Value(part, "EFFECTIVE_FROM"), "2026-03-15");
}

TEST_F(KORVtiClassAttributeSrvTest, AReferenceToTheStateTableGivesTheStateNameOthersTheirProjection) {
  // Both tables get a label and a projection on it, so the two references differ only in the table
  // they point to: STATE or RQX_REVIEWER.
  KORPdmDatabase& db = CoreSession().Database();
  // A state table whose objects are known by their name (RQX_ID) and shown by a longer label.
  ASSERT_TRUE(db.DefineClass({700, "Workflow State", 0, KORPdmClassType::Object, "STATE", {{"RQX_LABEL", "Label",
                                                                                            KORPdmType::Text, 257,
                                                                                            false, 0, 0}}})
                  .IsOk());
  ASSERT_TRUE(db.DefineProjection({70, 700, "RQX_LABEL"}).IsOk());
  ASSERT_TRUE(db.DefineClass({701, "Reviewer", 0, KORPdmClassType::Object, "RQX_REVIEWER", {{"RQX_LABEL", "Label",
                                                                                             KORPdmType::Text, 257,
                                                                                             false, 0, 0}}})
                  .IsOk());
  ASSERT_TRUE(db.DefineProjection({71, 701, "RQX_LABEL"}).IsOk());
  // Each reference column names its target class and projection by number, 700 with 70 and 701
  // with 71, so those are defined first.
  ASSERT_TRUE(db.DefineClass({702, "Review", 0, KORPdmClassType::Object, "RQX_REVIEW",
                              {{"WORK_STATE", "State", KORPdmType::Reference, 4, false, 700, 70},
                               {"REVIEWER", "Reviewer", KORPdmType::Reference, 4, false, 701, 71}}})
                  .IsOk());
  KORPdmObjectStore store = CoreSession().ObjectStore();
  auto make = [&](int16_t classId, std::vector<std::pair<std::string, KORPdmValue>> values) {
    KORPdmRecord record;
    for (const auto& [name, value] : values) EXPECT_TRUE(record.SetValue(name, value).IsOk());
    KORPdmObjectRef ref;
    EXPECT_TRUE(store.CreateObject(classId, record, ref).IsOk());
    return ref;
  };
  // Name and label differ, so the result shows which of them was read.
  const KORPdmObjectRef state = make(700, {{"RQX_ID", KORPdmValue("Approved")}, {"RQX_LABEL", KORPdmValue("3 - Approved")}});
  const KORPdmObjectRef reviewer = make(701, {{"RQX_ID", KORPdmValue("U17")}, {"RQX_LABEL", KORPdmValue("Ada Reviewer")}});
  const KORPdmObjectRef review = make(702, {{"WORK_STATE", KORPdmValue(int64_t{state.objectId})},
                                            {"REVIEWER", KORPdmValue(int64_t{reviewer.objectId})}});
  // REVIEWER is not set here; only the state is looked at.
  const KORPdmObjectRef noState = make(702, {{"WORK_STATE", KORPdmValue(int64_t{KORPdmNoReference})}});

  // The projection of this column would give "3 - Approved". Because the target's table is STATE,
  // the object's RQX_ID is given instead, while the reviewer below follows its projection to the
  // label.
  EXPECT_EQ(Value(review, "WORK_STATE"), "Approved");
  EXPECT_EQ(Value(review, "REVIEWER"), "Ada Reviewer");
  EXPECT_EQ(Value(noState, "WORK_STATE"), "");
}

TEST_F(KORVtiClassAttributeSrvTest, ALongTextIsCutOnlyForAPositiveMaximum) {
  const std::string text = "A description of forty characters long!!";
  ASSERT_EQ(text.size(), 40u);
  const KORPdmObjectRef part = Part({{"RQX_DESCRIPTION", KORPdmValue(text)}});
  // With 40 characters, a maximum of 30 keeps the first 30, while 0 and -1 mean no limit. The
  // maximum of 40 tests the boundary: a text exactly as long as allowed stays whole.
  EXPECT_EQ(Value(part, "RQX_DESCRIPTION", 30), text.substr(0, 30));
  EXPECT_EQ(Value(part, "RQX_DESCRIPTION", 0), text);
  EXPECT_EQ(Value(part, "RQX_DESCRIPTION", -1), text);
  EXPECT_EQ(Value(part, "RQX_DESCRIPTION", 40), text);
}

TEST_F(KORVtiClassAttributeSrvTest, ANoReferenceValueGivesAnEmptyText) {
  // The no-reference value is stored explicitly, once for a look-up and once for an object
  // reference, as the two are turned into text differently.
  const KORPdmObjectRef part = Part({{"PHASE", KORPdmValue(int64_t{KORPdmNoReference})},
                                     {"RQX_KOR_ENVIRONMENT", KORPdmValue(int64_t{KORPdmNoReference})}});
  EXPECT_EQ(Value(part, "PHASE"), "");
  EXPECT_EQ(Value(part, "RQX_KOR_ENVIRONMENT"), "");
}

TEST_F(KORVtiClassAttributeSrvTest, ALookUpValueTheClassDoesNotHaveIsAFailureNotAText) {
  IVtClass part;
  ASSERT_EQ(AttachVtClass(part, C::Part), 0);
  IVtRecordList list;
  ASSERT_EQ(AttachVtRecordList(list), 0);
  // The column is an integer one, so that it can hold the raw number 99, for which PHASE has no
  // look-up value.
  ASSERT_EQ(list.AddHeader("PHASE", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType), 0);
  ASSERT_EQ(list.SetValueAsInteger("PHASE", 0, 99), 0);
  KORUnicodeString value("unchanged");
  unsigned char present = 0;
  EXPECT_EQ(KORVtiClassAttributeSrv::GetClassAttributeValue(part.GetAttributes().ItemByName("PHASE"), list.GetRecord(0),
                                                            value, present, 0),
            E_FAIL);
  // The number must not leak out as the text "99", nor the caller's text be emptied.
  EXPECT_EQ(Utf8(value), "unchanged");
}

TEST_F(KORVtiClassAttributeSrvTest, ALookUpHeldAsItsUniqueNameGivesItsDisplayName) {
  IVtClass part;
  ASSERT_EQ(AttachVtClass(part, C::Part), 0);
  IVtClassAttribute phase = part.GetAttributes().ItemByName("PHASE");
  ASSERT_TRUE(phase);
  IVtRecordList list;
  ASSERT_EQ(AttachVtRecordList(list), 0);
  // Here the same attribute sits in a text column, so the service has to find the look-up value by
  // its unique name instead of its number.
  ASSERT_EQ(list.AddHeader("PHASE", KORVtiColumn::TextSize, KORVtiColumn::TextType), 0);
  struct Case {
    const char* held;
    HRESULT result;
    const char* text;
  };
  // An empty name counts as no value and succeeds with an empty text; only a name that is filled
  // but unknown fails.
  const Case cases[] = {{"PRODUCTION", S_OK, "Production"}, {"", S_OK, ""}, {"NOSUCH", E_FAIL, "unchanged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.held);
    ASSERT_EQ(list.SetValueAsString("PHASE", 0, c.held), 0);
    KORUnicodeString value("unchanged");
    unsigned char present = 0;
    EXPECT_EQ(KORVtiClassAttributeSrv::GetClassAttributeValue(phase, list.GetRecord(0), value, present, 0), c.result);
    // This holds for "NOSUCH" too: the flag says that the record has the column, not that its
    // value could be converted.
    EXPECT_EQ(present, 1);
    EXPECT_EQ(Utf8(value), c.text);
  }
}

TEST_F(KORVtiClassAttributeSrvTest, ARecordWithoutTheColumnKeepsTheValueAndTheObjectReadFails) {
  IVtClass part;
  ASSERT_EQ(AttachVtClass(part, C::Part), 0);
  IVtRecordList list;
  ASSERT_EQ(AttachVtRecordList(list), 0);
  ASSERT_EQ(list.AddHeader("OTHER", KORVtiColumn::TextSize, KORVtiColumn::TextType), 0);
  ASSERT_EQ(list.SetValueAsString("OTHER", 0, "x"), 0);
  KORUnicodeString value("kept");
  // Neither 0 nor 1, so the 0 expected below proves that the call wrote the flag.
  unsigned char present = 7;
  // A missing column is a success with the flag at 0. Callers must look at the flag, since the
  // result alone does not say whether the text was filled.
  EXPECT_EQ(KORVtiClassAttributeSrv::GetClassAttributeValue(part.GetAttributes().ItemByName("RQX_DESCRIPTION"),
                                                            list.GetRecord(0), value, present, 0),
            S_OK);
  EXPECT_EQ(present, 0);
  EXPECT_EQ(Utf8(value), "kept");

  // An object asked for one attribute only has no column for another.
  const KORPdmObjectRef ref = Part({{"RQX_DESCRIPTION", KORPdmValue("Bracket")}});
  IVtObject object;
  ASSERT_EQ(AttachVtObject(object, ref.classId), 0);
  object.SetObjectId(ref.objectId);
  object.AddAttributes("REVISION");
  ASSERT_EQ(object.RetrieveAttributes(), 0);
  KORUnicodeString description("kept");
  // This form has no flag to report a missing column with, so the same lack becomes E_FAIL.
  EXPECT_EQ(KORVtiClassAttributeSrv::GetObjectAttributeValue(object, "RQX_DESCRIPTION", description, 0), E_FAIL);
  EXPECT_EQ(Utf8(description), "kept");
}

TEST_F(KORVtiClassAttributeSrvTest, WithoutAConnectedSessionNothingIsRead) {
  const KORPdmObjectRef part = Part({{"RQX_DESCRIPTION", KORPdmValue("Bracket")}});
  IVtObject object = Object(part);
  IVtClassAttribute description = object.GetVtClass().GetAttributes().ItemByName("RQX_DESCRIPTION");
  // The object and the attribute are fetched before this, as both need the connection. After it
  // the record still holds its data, so the failure comes from the lost session and not from a
  // missing value.
  VtCADInterface->Release();
  KORUnicodeString value("kept");
  unsigned char present = 5;
  EXPECT_EQ(KORVtiClassAttributeSrv::GetClassAttributeValue(description, object.GetData(), value, present, 0), E_FAIL);
  // The flag is cleared even on this early failure, so a caller never sees the 5 it came in with.
  EXPECT_EQ(present, 0);
  EXPECT_EQ(Utf8(value), "kept");
}

TEST_F(KORVtiClassAttributeSrvTest, AnAttributeIsAvailableOnAClassThatHasItOrInheritsIt) {
  struct Case {
    const char* attribute;
    const char* className;
    HRESULT result;
  };
  // GENERIC_NAME appears with both classes: its success on the product shows that the attribute
  // exists, so the failure on the part can only come from the class. Likewise the last row pairs a
  // known attribute with an unknown class.
  const Case cases[] = {{"RQX_MASS", "KORVA Part", S_OK},        // inherited from the document class
                        {"GENERIC_NAME", "KORVA Product", S_OK},  // its own
                        {"GENERIC_NAME", "KORVA Part", E_FAIL},   // a sibling's
                        {"RQX_MASS", "No Such Class", E_FAIL}};
  for (const Case& c : cases)
    EXPECT_EQ(KORVtiClassAttributeSrv::IsAttributeAvailableOnVtClass(c.attribute, c.className), c.result)
        << c.attribute << " on " << c.className;
}

}  // namespace
