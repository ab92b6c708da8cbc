// The CAD-integration object's answers about one document: the objects its links point to, by behaviour
// and with chosen attributes, and whether a life-cycle operation may run on it now, by operation code.
#include "KORPdmAutomationFixture.h"

namespace {

namespace C = KORPdmDefaultClass;

// Create and Link build the objects through the client itself, Document and Behaviors make the
// lists the automation calls expect, and Column reads an answer back. The calls under test are
// thus never used to prepare their own data.
class KORPdmAutomationLinksTest : public KORPdmAutomationTest {
 protected:
  // The name serves as the file's content as well. EXPECT is used because an ASSERT cannot stand
  // in a function that returns a value; after a failure the reference comes back unfilled.
  KORPdmObjectRef Create(int16_t classId, const std::string& name) {
    KORPdmRecord record;
    EXPECT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(WorkFile(name, name))).IsOk());
    KORPdmObjectRef ref;
    auto status = KORPdmRunningClient()->Session(0).ObjectStore().CreateObject(classId, record, ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  // Returns nothing, so ASSERT may be used, but a failure ends only this helper and not the test
  // that called it.
  static void Link(KORPdmObjectRef parent, KORPdmObjectRef child, const std::string& behavior, int32_t quantity = 1) {
    KORPdmLinkSpec spec;
    spec.child = child;
    spec.behavior = behavior;
    spec.quantity = quantity;
    int32_t id = 0;
    auto status = KORPdmRunningClient()->Session(0).ObjectStore().CreateLink(parent, spec, id);
    ASSERT_TRUE(status.IsOk()) << status.Message();
  }
  // The tests pass a bare name such as "asm.KORProduct", with no folder; that is enough for the
  // document to be found.
  static IVtRecordList Document(const Connection& c, const std::string& fileName) {
    IVtRecordList list = c.application.NewRecordList();
    EXPECT_EQ(list.AddHeader("FILE_NAME", 257, 1), 0);
    EXPECT_EQ(list.SetValueAsString("FILE_NAME", 0, KORUnicodeString::FromUTF8(fileName)), 0);
    return list;
  }
  // One behaviour per row. The column is added first, so an empty vector gives a list with a
  // header and no rows, which is how a test asks without naming a behaviour.
  static IVtRecordList Behaviors(const Connection& c, const std::vector<std::string>& names) {
    IVtRecordList list = c.application.NewRecordList();
    EXPECT_EQ(list.AddHeader("LINK_BEHAVIOR", 257, 1), 0);
    for (std::size_t i = 0; i < names.size(); ++i)
      EXPECT_EQ(list.SetValueAsString("LINK_BEHAVIOR", static_cast<long>(i), KORUnicodeString::FromUTF8(names[i])), 0);
    return list;
  }
  // Row order is kept, so comparing the result with a vector checks the order as well as the
  // values.
  static std::vector<long> Column(const IVtRecordList& list, const char* column) {
    std::vector<long> values;
    for (long row = 0; row < list.GetRecordCount(); ++row) {
      long value = 0;
      EXPECT_EQ(list.GetValueAsInteger(column, row, value), 0);
      values.push_back(value);
    }
    return values;
  }
};

TEST_F(KORPdmAutomationLinksTest, LinkedObjectsAreThoseOfTheBehavioursAsked) {
  Connection c = LoggedIn();
  const KORPdmObjectRef product = Create(C::Product, "asm.KORProduct");
  const KORPdmObjectRef a = Create(C::Part, "a.KORPart");
  const KORPdmObjectRef b = Create(C::Part, "b.KORPart");
  Link(product, a, "RQX_KORVA_COMPOSEDOF", 3);
  Link(product, b, "RQX_KOR_CONTXT_LNK");
  struct Case {
    std::vector<std::string> behaviors;
    std::vector<long> objects;
  };
  // No behaviour named means every link: the last case gets both a and b, in the order they were
  // linked. A behaviour that no link has gives an empty answer, and the call still returns 0.
  const Case cases[] = {{{"RQX_KORVA_COMPOSEDOF"}, {a.objectId}},
                        {{"RQX_KOR_CONTXT_LNK"}, {b.objectId}},
                        {{"RQX_KORVA_COMPOSEDOF", "RQX_KOR_CONTXT_LNK"}, {a.objectId, b.objectId}},
                        {{"RQX_KOR_DESIGN_LNK"}, {}},
                        {{}, {a.objectId, b.objectId}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.behaviors.size());
    IVtRecordList out = c.application.NewRecordList();
    ASSERT_EQ(c.cad.GetLinkedObjects(Document(c, "asm.KORProduct"), Behaviors(c, k.behaviors),
                                     c.application.NewRecordList(), out),
              0);
    EXPECT_EQ(Column(out, "OBJECT_ID"), k.objects);
    for (long classId : Column(out, "CLASS_ID")) EXPECT_EQ(classId, C::Part);
  }

  // Attributes the third list names come with each row; the document asked about is left as it was.
  IVtRecordList attributes = c.application.NewRecordList();
  ASSERT_EQ(attributes.AddHeader("REVISION", 33, 1), 0);
  // An attribute that does not exist is left out of the answer and does not fail the call; the out
  // list simply gets no column for it.
  ASSERT_EQ(attributes.AddHeader("NO_SUCH_ATTRIBUTE", 33, 1), 0);
  IVtRecordList document = Document(c, "asm.KORProduct");
  IVtRecordList out = c.application.NewRecordList();
  ASSERT_EQ(c.cad.GetLinkedObjects(document, Behaviors(c, {"RQX_KORVA_COMPOSEDOF"}), attributes, out), 0);
  ASSERT_EQ(out.GetRecordCount(), 1);
  KORUnicodeString revision, behavior;
  EXPECT_EQ(out.GetValueAsString("REVISION", 0, revision), 0);
  EXPECT_EQ(revision.ToUTF8(), "A");
  EXPECT_EQ(out.GetValueAsString("LINK_BEHAVIOR", 0, behavior), 0);
  EXPECT_EQ(behavior.ToUTF8(), "RQX_KORVA_COMPOSEDOF");
  // The 3 is the quantity given when a was linked; it comes with the row although the attribute
  // list did not ask for it.
  EXPECT_EQ(Column(out, "QUANTITY"), std::vector<long>{3});
  EXPECT_LT(out.GetHeaderIndex("NO_SUCH_ATTRIBUTE"), 0);
  EXPECT_LT(document.GetHeaderIndex("STATE"), 0);

  // A document the PDM does not hold: nothing found, the out list untouched.
  IVtRecordList untouched = c.application.NewRecordList();
  // 10 sets a document that is not held apart from one that has no matching links, which gives 0
  // and no rows.
  EXPECT_EQ(c.cad.GetLinkedObjects(Document(c, "nowhere.KORProduct"), Behaviors(c, {}), c.application.NewRecordList(),
                                   untouched),
            10);
  EXPECT_EQ(untouched.GetRecordCount(), 0);
  // Not even the columns may be added before the document has been found.
  EXPECT_EQ(untouched.GetHeaderCount(), 0);
}

TEST_F(KORPdmAutomationLinksTest, AnOperationIsAllowedByItsCodeAsTheLifeCycleSays) {
  Connection c = LoggedIn();
  const KORPdmObjectRef part = Create(C::Part, "p.KORPart");
  // Code 1 is save, 2 check out and 3 check in. The codes 0 and 7 are answered with 0 like a
  // forbidden operation, not with an exception.
  struct Case {
    const char* file;
    short code;
    short allowed;
  };
  // A new object: saved and checked in, not checked out, approved or given a new release.
  const Case newObject[] = {{"p.KORPart", 1, 1}, {"p.KORPart", 2, 0}, {"p.KORPart", 3, 1}, {"p.KORPart", 4, 0},
                            {"p.KORPart", 5, 0}, {"p.KORPart", 0, 0}, {"p.KORPart", 7, 0},
                            // Not in the PDM: it may only be saved.
                            {"q.KORPart", 1, 1}, {"q.KORPart", 3, 0}};
  for (const Case& k : newObject) {
    SCOPED_TRACE(std::string(k.file) + " code " + std::to_string(k.code));
    EXPECT_EQ(c.cad.IsOperationAllowed(Document(c, k.file), k.code), k.allowed);
  }
  // The check in turns the first four answers round: codes 1 and 3 go from 1 to 0, codes 2 and 4
  // from 0 to 1.
  ASSERT_TRUE(KORPdmRunningClient()->Session(0).LifeCycle().CheckIn(part).IsOk());
  EXPECT_EQ(c.cad.IsOperationAllowed(Document(c, "p.KORPart"), 2), 1) << "checked in: may be checked out";
  EXPECT_EQ(c.cad.IsOperationAllowed(Document(c, "p.KORPart"), 3), 0);
  EXPECT_EQ(c.cad.IsOperationAllowed(Document(c, "p.KORPart"), 4), 1);
  EXPECT_EQ(c.cad.IsOperationAllowed(Document(c, "p.KORPart"), 1), 0) << "checked in: saved only once checked out";
}

}  // namespace
