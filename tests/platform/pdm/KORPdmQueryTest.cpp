// Read-only SELECT texts: class numbers, bound parameters, and every text that is not one plain SELECT refused.
#include <gtest/gtest.h>

#include "KORPdmTestInstallation.h"
#include "KORTestGuard.h"

namespace C = KORPdmDefaultClass;

namespace {

// Runs SELECTs against a test PDM installation through one KORPdmQuery per test, taken from the
// session of the base fixture. Two routes are exercised: RunSelect takes SQL text with an optional
// list of parameter values, and Run takes a KORPdmQuerySpec whose names are checked and whose
// values are bound. Both report a status and fill a KORPdmRecordList, which the tests read by row
// and column name. Tests that need documents first create them through the session's object store.
// Refusals are checked from both sides: the query fails, and the installation can still be written
// to afterwards.
class KORPdmQueryTest : public KORPdmDesignerTest {
 protected:
  // Initialised while the fixture is constructed, so the base class must have its session ready by
  // the end of its own constructor; opening it in SetUp would be too late.
  KORPdmQuery query = session.Query();
};

}  // namespace

TEST_F(KORPdmQueryTest, AClassNumberNamesItsTableAndParametersAreBoundNotPasted) {
  // Parameter values travel as a record list: the column name is the parameter name without the $,
  // and record 0 holds the value.
  KORPdmRecordList parameters;
  ASSERT_TRUE(parameters.AddHeader("PARAM1", 255, KORPdmType::Text).IsOk());
  ASSERT_TRUE(parameters.SetValueAsString(0, "PARAM1", "KORProduct").IsOk());
  KORPdmRecordList result;
  std::string text = "SELECT * FROM " + std::to_string(C::FileType) + " WHERE RQX_NAME=$PARAM1";
  ASSERT_TRUE(query.RunSelect(text, &parameters, -1, result).IsOk());
  ASSERT_EQ(result.RecordCount(), 1);
  int32_t objectId = 0;
  ASSERT_TRUE(result.GetValueAsInteger(0, "OBJECT_ID", objectId).IsOk());
  // The expected id is not hard-coded. The row's OBJECT_ID is looked up among the file types of
  // the KORVA integration in the meta information, so the query and the meta information must
  // agree on which object is KORProduct.
  const KORPdmIntegration* korva = session.Database().MetaInfo().Integration("KORVA");
  bool known = false;
  for (const auto& type : korva->fileTypes) known = known || (type.objectId == objectId && type.name == "KORProduct");
  EXPECT_TRUE(known);
  EXPECT_EQ(result.Header(result.HeaderIndex("STATE")).type, KORPdmType::SmallInt);

  // A value that looks like SQL stays a value.
  ASSERT_TRUE(parameters.SetValueAsString(0, "PARAM1", "x' OR '1'='1").IsOk());
  // Pasted into the text, this value would make the condition true for every row. Bound, it is
  // compared as one string and matches no name, so the query succeeds with zero records.
  ASSERT_TRUE(query.RunSelect(text, &parameters, -1, result).IsOk());
  EXPECT_EQ(result.RecordCount(), 0);
  EXPECT_GT(result.HeaderCount(), 0) << "the columns are known even without rows";
  EXPECT_FALSE(query.RunSelect(text, nullptr, -1, result).IsOk()) << "a parameter without a value";
}

TEST_F(KORPdmQueryTest, QueriesReadTheRealTablesWithLimitsAndQuotedLiterals) {
  KORPdmRecordList result;
  // The composition is looked up with the class numbers of Project and Part themselves, and
  // exactly one link class, ProjectLink, must come back.
  std::string composition = "SELECT CLASS_ID FROM RQX_CLASS_COMPOSITION WHERE ( LNK1_CLASS_ID=" + std::to_string(C::Project) +
                            " and LNK2_CLASS_ID=" + std::to_string(C::Part) + " )";
  ASSERT_TRUE(query.RunSelect(composition, nullptr, -1, result).IsOk());
  ASSERT_EQ(result.RecordCount(), 1);
  EXPECT_EQ(result.GetValue(0, "CLASS_ID").AsInteger(), C::ProjectLink) << "subclasses are linked as their parents are";

  ASSERT_TRUE(query.RunSelect("SELECT CLASS_ID,OBJECT_ID,CN_TEMPLATE_PROJECT FROM RQX_PROJECT", nullptr, -1, result).IsOk());
  ASSERT_EQ(result.RecordCount(), 1);
  bool flagged = false;
  EXPECT_TRUE(result.GetValueAsBoolean(0, "CN_TEMPLATE_PROJECT", flagged).IsOk());
  EXPECT_TRUE(flagged);

  // The doubled quote is SQL's escape for one apostrophe, so the name sought is it's.lua. Success
  // with no rows shows that the literal was read to its proper end.
  ASSERT_TRUE(query.RunSelect("SELECT * FROM RQX_SCRIPT_FILE WHERE FILE_NAME='it''s.lua'", nullptr, -1, result).IsOk());
  EXPECT_EQ(result.RecordCount(), 0);
  // One trailing semicolon is still a single statement and is accepted. The 2 caps the number of
  // records, where the other calls pass -1 and get all their rows.
  ASSERT_TRUE(query.RunSelect("SELECT OBJECT_ID FROM " + std::to_string(C::FileType) + ";", nullptr, 2, result).IsOk());
  EXPECT_EQ(result.RecordCount(), 2);
  // "FROM 200" inside a literal is a text, not a class.
  ASSERT_TRUE(query.RunSelect("SELECT 'FROM 200' AS T", nullptr, -1, result).IsOk());
  EXPECT_EQ(result.GetValue(0, "T").AsString(), "FROM 200");
}

TEST_F(KORPdmQueryTest, EveryTextThatIsNotOneReadingSelectIsRefusedAndChangesNothing) {
  std::string before = pdm.Snapshot();
  // The texts fail for different reasons: plain writes, a second statement after a harmless first,
  // a WITH that starts like a read but ends in DELETE, reads of the user and rights tables, an
  // unclosed literal, blank texts, and SELECTX, which merely begins with the keyword.
  const char* refused[] = {
      "DELETE FROM RQX_FILE_TYPE",
      "UPDATE RQX_FILE_TYPE SET RQX_NAME='x'",
      "INSERT INTO RQX_SCRIPT_FILE(SCRIPT_NAME, FILE_NAME) VALUES('a','b')",
      "DROP TABLE RQX_FILE_TYPE",
      "SELECT 1; DELETE FROM RQX_FILE_TYPE",
      "SELECT 1; SELECT 2",
      "PRAGMA writable_schema=1",
      "ATTACH DATABASE '/tmp/x.db' AS x",
      "WITH t AS (SELECT 1) DELETE FROM RQX_FILE_TYPE",
      "SELECT PASSWORD_HASH FROM PDM_USERS",
      "SELECT * FROM PDM_OPERATION_RIGHTS",
      "SELECT 'unclosed",
      "",
      "   ",
      "SELECTX 1",
  };
  KORPdmRecordList result;
  // A marker column makes any overwrite visible. The same list is passed to every refused query,
  // so a single one that cleared or refilled it would lose KEPT.
  ASSERT_TRUE(result.AddHeader("KEPT", 257, KORPdmType::Text).IsOk());
  for (const char* text : refused) {
    auto status = query.RunSelect(text, nullptr, -1, result);
    EXPECT_FALSE(status.IsOk()) << text;
    EXPECT_EQ(result.HeaderIndex("KEPT"), 0) << "a refused query leaves the result list alone: " << text;
  }
  EXPECT_EQ(pdm.Snapshot(), before);
  // This text is a well-formed SELECT; only its class number is unknown, and that has a status
  // code of its own.
  EXPECT_EQ(query.RunSelect("SELECT * FROM 4242", nullptr, -1, result).Code(), KORPdmStatusCode::UnknownClass);
  // The PDM's own work is not held back by the query guard.
  KORPdmObjectRef ref;
  EXPECT_TRUE(session.ObjectStore().CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("a.KORPart", "a")), ref).IsOk());
}

TEST_F(KORPdmQueryTest, AParentClassReadsTheObjectsOfEveryClassBelowIt) {
  KORPdmObjectStore store = session.ObjectStore();
  KORPdmObjectRef part, product;
  ASSERT_TRUE(store.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("a.KORPart", "a")), part).IsOk());
  ASSERT_TRUE(store.CreateObject(C::Product, KORPdmDocumentRecord(pdm.WorkFile("b.KORProduct", "b")), product).IsOk());
  KORPdmRecordList result;
  // Document is the common parent, so one query returns both the part and the product, each with
  // its own CLASS_ID. Ordering by OBJECT_ID puts the part first because it was created first.
  ASSERT_TRUE(query.RunSelect("SELECT CLASS_ID, OBJECT_ID, FILE_NAME FROM " + std::to_string(C::Document) + " ORDER BY OBJECT_ID",
                              nullptr, -1, result).IsOk());
  ASSERT_EQ(result.RecordCount(), 2);
  EXPECT_EQ(result.GetValue(0, "CLASS_ID").AsInteger(), C::Part);
  EXPECT_EQ(result.GetValue(1, "FILE_NAME").AsString(), "b.KORProduct");
}

TEST_F(KORPdmQueryTest, ABuiltQueryChecksItsNamesAndBindsItsValues) {
  KORPdmObjectStore store = session.ObjectStore();
  KORPdmObjectRef a, b;
  ASSERT_TRUE(store.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("a.KORPart", "a")), a).IsOk());
  ASSERT_TRUE(store.CreateObject(C::Drawing, KORPdmDocumentRecord(pdm.WorkFile("b.KORDrawing", "b")), b).IsOk());
  KORPdmQuerySpec spec;
  spec.classId = C::Document;
  spec.select = {"OBJECT_ID", "CLASS_ID", "CAD_REF_FILE_NAME", "REVISION"};
  // Each condition holds a connective, a column, an operator and a value; the first has an empty
  // connective because nothing precedes it. The upper-case B.KORDRAWING must find the file stored
  // as b.KORDrawing, so names compare without regard to case.
  spec.where = {{"", "CAD_REF_FILE_NAME", "=", KORPdmValue("B.KORDRAWING")}, {"and", "REVISION", "=", KORPdmValue("A")}};
  KORPdmRecordList result;
  ASSERT_TRUE(query.Run(spec, result).IsOk());
  ASSERT_EQ(result.RecordCount(), 1);
  EXPECT_EQ(result.GetValue(0, "OBJECT_ID").AsInteger(), b.objectId);
  EXPECT_EQ(result.HeaderCount(), 4);

  // The pattern matches both files and no object has the id -1, so the OR adds nothing and two
  // records remain. Connectives are accepted in either case: "and" above, "OR" here.
  spec.where = {{"", "CAD_REF_FILE_NAME", "like", KORPdmValue("%.KOR%")}, {"OR", "OBJECT_ID", "=", KORPdmValue(-1)}};
  spec.orderBy = {"CAD_REF_FILE_NAME"};
  ASSERT_TRUE(query.Run(spec, result).IsOk());
  ASSERT_EQ(result.RecordCount(), 2);
  EXPECT_EQ(result.GetValue(0, "CAD_REF_FILE_NAME").AsString(), "a.KORPart");

  spec.where = {{"", "CAD_REF_FILE_NAME", "=", KORPdmValue("x' OR '1'='1")}};
  ASSERT_TRUE(query.Run(spec, result).IsOk());
  EXPECT_EQ(result.RecordCount(), 0);

  struct Bad {
    KORPdmQuerySpec spec;
    int16_t status;
  };
  // SQL smuggled into a column or sort name gives NotFound, since the whole string is looked up as
  // a column name. An operator or connective outside the accepted ones gives Failure.
  const Bad bad[] = {
      {{4242, {}, {}, {}, -1}, KORPdmStatusCode::UnknownClass},
      {{C::Part, {"NO_SUCH"}, {}, {}, -1}, KORPdmStatusCode::NotFound},
      {{C::Part, {}, {{"", "STATE=0 OR 1", "=", KORPdmValue(1)}}, {}, -1}, KORPdmStatusCode::NotFound},
      {{C::Part, {}, {{"", "STATE", "= 0 OR 1 =", KORPdmValue(1)}}, {}, -1}, KORPdmStatusCode::Failure},
      {{C::Part, {}, {{"", "STATE", "=", KORPdmValue(1)}, {"; DROP", "STATE", "=", KORPdmValue(1)}}, {}, -1}, KORPdmStatusCode::Failure},
      {{C::Part, {}, {}, {"STATE DESC; --"}, -1}, KORPdmStatusCode::NotFound},
  };
  for (const Bad& b2 : bad) EXPECT_EQ(query.Run(b2.spec, result).Code(), b2.status);
}

TEST_F(KORPdmQueryTest, MixedValuesAndRepeatedNamesLoseNothing) {
  KORPdmRecordList result;
  // The first column holds the number 1 and then the text 'two'. Typing it by its first row would
  // leave no room for 'two', so the column becomes text and 1 reads back as "1". The second N is
  // renamed N_2, as a lookup by name could otherwise not tell the two apart.
  ASSERT_TRUE(query.RunSelect("SELECT 1 AS N, 'x' AS N UNION ALL SELECT 'two', 'y'", nullptr, -1, result).IsOk());
  ASSERT_EQ(result.RecordCount(), 2);
  ASSERT_EQ(result.HeaderCount(), 2);
  EXPECT_EQ(result.Header(0).type, KORPdmType::Text) << "a column with a text among numbers is text";
  EXPECT_EQ(result.GetValue(0, "N").AsString(), "1");
  EXPECT_EQ(result.GetValue(1, "N").AsString(), "two");
  EXPECT_EQ(result.GetValue(1, "N_2").AsString(), "y");
}

// A query reaches only the functions that select, compare, count and format values: none that tells memory
// addresses or how the library was built, builds blobs as large as asked, or reaches files.
TEST_F(KORPdmQueryTest, OnlyTheFunctionsAQueryNeedsAreReached) {
  KORPdmRecordList result;
  for (const char* refused : {"SELECT fts3_tokenizer('simple')", "SELECT zeroblob(1000000000)",
                              "SELECT randomblob(1000000000)", "SELECT sqlite_compileoption_get(0)",
                              "SELECT sqlite_source_id()", "SELECT load_extension('x')", "SELECT changes()",
                              "SELECT last_insert_rowid()", "SELECT RANDOM()"}) {
    EXPECT_FALSE(query.RunSelect(refused, nullptr, -1, result).IsOk()) << refused;
  }
  // An aggregate over an empty table still yields one row: the count is 0, max has nothing to
  // compare and gives NULL, and coalesce skips its NULL to return x.
  ASSERT_TRUE(query.RunSelect("SELECT count(*) AS N, max(upper(substr(FILE_NAME, 1, 3))) AS M, "
                              "coalesce(NULL, 'x') AS C FROM RQX_SCRIPT_FILE",
                              nullptr, -1, result).IsOk());
  EXPECT_EQ(result.GetValue(0, "N").AsInteger(), 0);
  EXPECT_EQ(result.GetValue(0, "C").AsString(), "x");
}

// A query that would run for ever is stopped at its time bound and fails, and the database is free again.
TEST_F(KORPdmQueryTest, AnEndlessQueryIsStoppedAtItsTimeBound) {
  KORTestGuard guard("an endless query");
  query.SetTimeBound(std::chrono::milliseconds(200));
  KORPdmRecordList result;
  // The recursion has no end condition and count(*) must see every row before it yields one, so a
  // record limit could never stop it. Only the 200 ms bound can.
  const KORPdmStatus stopped = query.RunSelect(
      "SELECT (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c) AS N", nullptr,
      -1, result);
  EXPECT_FALSE(stopped.IsOk());
  EXPECT_NE(stopped.Message().find("time bound"), std::string::npos) << stopped.Message();
  KORPdmObjectRef ref;
  EXPECT_TRUE(session.ObjectStore().CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFile("a.KORPart", "a")), ref).IsOk());
  // The same query object must work again after being stopped: the bound applies to each run and
  // leaves nothing interrupted behind.
  ASSERT_TRUE(query.RunSelect("SELECT count(*) AS N FROM RQX_SCRIPT_FILE", nullptr, -1, result).IsOk());
}
