// The object store's CAD-integration save of a record, the find of a component or sheet by what the PDM stores
// of it, and the right to edit that every attribute write needs.
#include <gtest/gtest.h>

#include "KORPdmTestInstallation.h"

namespace C = KORPdmDefaultClass;

namespace {

// Saves and finds documents through the object store of a test session and checks what reaches the
// PDM. A test seeds an object with Create, describes a document as a one-row list built by Row,
// and hands that list to SaveDocument or FindObject. The list works in both directions, since a
// save also writes the object's identity and state back into it. Results are then read from the
// store with Attribute, or two snapshots are compared to show that a refused call left nothing
// behind.
class KORPdmCadSaveTest : public KORPdmDesignerTest {
 protected:
  // Initialised after the base fixture has been constructed, so the inherited session is ready by
  // then. GoogleTest builds a new fixture for each test, so every test gets its own store object.
  KORPdmObjectStore store = session.ObjectStore();

  // Uses EXPECT because a GoogleTest ASSERT cannot be used in a function that returns a value.
  // After a failed create the test therefore carries on with whatever the reference holds, and
  // later failures may only follow from this one.
  KORPdmObjectRef Create(int16_t classId, const KORPdmRecord& record) {
    KORPdmObjectRef ref;
    auto status = store.CreateObject(classId, record, ref);
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
  // Asks the store for this single attribute instead of looking at the caller's row, so a check
  // made with it proves what was stored and not what was sent.
  std::string Attribute(KORPdmObjectRef ref, const std::string& name) {
    KORPdmRecord record;
    EXPECT_TRUE(store.GetAttributes(ref, {name}, record).IsOk());
    return record.GetValue(name).AsString();
  }
};

// Row 0 with the four texts the module names a document by, and any further columns given.
KORPdmRecordList Row(const std::string& file, const std::string& component, const std::string& fileType,
                     const std::vector<std::pair<std::string, std::string>>& more = {}) {
  KORPdmRecordList list;
  // The columns come first because the values below are addressed by column name.
  // INTEGRATION_BEHAVIOR gets a column but no value.
  for (const char* header : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"})
    (void)list.AddHeader(header, 257, KORPdmType::Text);
  (void)list.SetValueAsString(0, "FILE_NAME", file);
  (void)list.SetValueAsString(0, "RQX_COMPONENT_NAME", component);
  (void)list.SetValueAsString(0, "FILE_TYPE", fileType);
  // Further columns are text whatever they carry, so a class number given here travels as its
  // digits. A test that needs a SmallInt column adds it to the returned list itself.
  for (const auto& [name, value] : more) {
    (void)list.AddHeader(name, 257, KORPdmType::Text);
    (void)list.SetValueAsString(0, name, value);
  }
  return list;
}

}  // namespace

TEST_F(KORPdmCadSaveTest, AHeldDocumentTakesTheRowsAttributesAndInstructionsAreNotStored) {
  const std::string path = pdm.WorkFile("bolt.KORPart", "bolt");
  // The empty second argument is the component name, so this object stands for the document
  // itself. The row below leaves its component name empty too, which is how the save reaches this
  // object.
  const KORPdmObjectRef ref = Create(C::Part, KORPdmDocumentRecord(path, {}, "RQX_KORVA_PART", "KORPart"));
  KORPdmRecordList list = Row(path, "", "KORPart", {{"RQX_PART_NUMBER", "PN-7"}});
  (void)list.AddHeader("VRCAD_CONFIG_CHANGE", 2, KORPdmType::SmallInt);
  (void)list.SetValueAsSmallInt(0, "VRCAD_CONFIG_CHANGE", 1);
  KORPdmObjectRef saved;
  ASSERT_TRUE(store.SaveDocument(list, saved).IsOk());
  EXPECT_EQ(saved, ref);
  EXPECT_EQ(Attribute(ref, "RQX_PART_NUMBER"), "PN-7");
  int32_t value = 0;
  // The row was built without an OBJECT_ID column, so reading one here shows that the save added
  // it.
  ASSERT_TRUE(list.GetValueAsInteger(0, "OBJECT_ID", value).IsOk());
  EXPECT_EQ(value, ref.objectId);
  ASSERT_TRUE(list.GetValueAsInteger(0, "CLASS_ID", value).IsOk());
  EXPECT_EQ(value, C::Part);
  ASSERT_TRUE(list.GetValueAsInteger(0, "STATE", value).IsOk());
  EXPECT_EQ(value, KORPdmState::New);
  EXPECT_EQ(list.GetValue(0, "FILE_NAME").AsString(), path) << "the full path the PDM keeps the file at";
  std::vector<KORPdmObjectInfo> all;
  ASSERT_TRUE(store.ListObjects(all).IsOk());
  // Counted after the first save, and the same list is then saved again with the identity columns
  // that save filled in. An unchanged count shows that the second save updated the object and did
  // not add another.
  const size_t before = all.size();
  ASSERT_TRUE(store.SaveDocument(list, saved).IsOk()) << "saved again, the same object";
  ASSERT_TRUE(store.ListObjects(all).IsOk());
  EXPECT_EQ(all.size(), before);
}

TEST_F(KORPdmCadSaveTest, ADocumentThePdmDoesNotHoldBecomesAnObjectOfItsFileTypesClass) {
  struct Case {
    const char* file;
    const char* fileType;
    int16_t classId;
  };
  // Nothing is created beforehand, so the file type alone decides the class: KORPart gives Part,
  // KORProduct gives Product and model gives Exchange.
  for (const Case& c : {Case{"a.KORPart", "KORPart", C::Part}, Case{"b.KORProduct", "KORProduct", C::Product},
                        Case{"c.model", "model", C::Exchange}}) {
    SCOPED_TRACE(c.file);
    KORPdmRecordList list = Row(pdm.WorkFile(c.file, c.file), "", c.fileType);
    KORPdmObjectRef saved;
    ASSERT_TRUE(store.SaveDocument(list, saved).IsOk());
    EXPECT_EQ(saved.classId, c.classId);
    KORPdmObjectInfo info;
    ASSERT_TRUE(store.RetrieveObject(saved, info).IsOk());
    EXPECT_EQ(info.state, KORPdmState::New);
    // The row carried the full path, while the object's information gives the bare file name, such
    // as a.KORPart.
    EXPECT_EQ(info.fileName, c.file);
  }
}

TEST_F(KORPdmCadSaveTest, ADocumentMayBeSavedIntoTheDocumentClassItsRowAsksFor) {
  // A KORPart file would otherwise become a Part, as the test above shows. Asking for Exchange
  // gives a result that the file type could not have produced.
  KORPdmRecordList list = Row(pdm.WorkFile("light.KORPart", "light"), "", "KORPart");
  (void)list.AddHeader("USE_CLASS_ID", 2, KORPdmType::SmallInt);
  (void)list.SetValueAsSmallInt(0, "USE_CLASS_ID", C::Exchange);
  KORPdmObjectRef saved;
  ASSERT_TRUE(store.SaveDocument(list, saved).IsOk());
  EXPECT_EQ(saved.classId, C::Exchange);
}

TEST_F(KORPdmCadSaveTest, RefusedSavesChangeNothing) {
  const std::string released = pdm.WorkFile("done.KORPart", "done");
  const KORPdmObjectRef ref = Create(C::Part, KORPdmDocumentRecord(released, {}, "RQX_KORVA_PART", "KORPart"));
  ASSERT_TRUE(session.LifeCycle().CheckIn(ref).IsOk());
  ASSERT_TRUE(session.LifeCycle().Approve(ref).IsOk());
  // Taken after the check-in and the approval, so the changes these make belong to the baseline
  // and only the refused saves are measured.
  const std::string before = pdm.Snapshot();
  struct Case {
    const char* what;
    KORPdmRecordList list;
  };
  Case cases[] = {{"a file type no class manages", Row(pdm.WorkFolder() + "/x.unknown", "", "unknown")},
                  {"a released object", Row(released, "", "KORPart", {{"RQX_PART_NUMBER", "PN-9"}})},
                  {"a class asked for that holds no documents", Row(pdm.WorkFolder() + "/y.KORPart", "", "KORPart",
                                                                    {{"USE_CLASS_ID", std::to_string(C::Project)}})},
                  {"no record", KORPdmRecordList()}};
  // The loop variable is not const because SaveDocument takes the list to write its results into
  // it.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORPdmObjectRef saved;
    EXPECT_FALSE(store.SaveDocument(c.list, saved).IsOk());
  }
  // One comparison after the loop covers all four cases, since a write by any of them would still
  // show here.
  EXPECT_EQ(pdm.Snapshot(), before);
}

TEST_F(KORPdmCadSaveTest, AComponentIsFoundByAStoredAttributeWhenItsNameIsNotGiven) {
  const std::string path = pdm.WorkFile("asm.KORProduct", "asm");
  KORPdmRecord whole = KORPdmDocumentRecord(path, {}, "RQX_KORVA_PRODUCT", "KORProduct");
  (void)whole.SetValue("RQX_PART_NUMBER", KORPdmValue("ASM"));
  // Both objects share one path, so the path alone cannot tell them apart. The document has no
  // component name and the part number ASM; the component is old-uuid-1 with the part number C-1.
  const KORPdmObjectRef document = Create(C::Product, whole);
  KORPdmRecord part = KORPdmDocumentRecord(path, "old-uuid-1", "RQX_KORVA_PRODUCT", "KORProduct");
  (void)part.SetValue("RQX_PART_NUMBER", KORPdmValue("C-1"));
  const KORPdmObjectRef component = Create(C::Product, part);
  struct Case {
    const char* what;
    KORPdmRecordList list;
    bool found;
    KORPdmObjectRef expected;
  };
  // A component name that is given decides alone. With old-uuid-1 and ASM the component is found,
  // although ASM belongs to the document; with uuid-2 and C-1 nothing is found, because the search
  // does not fall back to the part number. Without a name, the further columns must match within
  // the same file, and with no further column the document itself is the answer.
  Case cases[] = {
      {"by its part number", Row(path, "", "KORProduct", {{"RQX_PART_NUMBER", "C-1"}}), true, component},
      {"the name given wins", Row(path, "old-uuid-1", "KORProduct", {{"RQX_PART_NUMBER", "ASM"}}), true, component},
      {"by name alone, the document", Row(path, "", "KORProduct"), true, document},
      {"a part number nobody has", Row(path, "", "KORProduct", {{"RQX_PART_NUMBER", "C-2"}}), false, {}},
      {"another file", Row(pdm.WorkFolder() + "/other.KORProduct", "", "KORProduct", {{"RQX_PART_NUMBER", "C-1"}}), false,
       {}},
      {"a column no class has", Row(path, "", "KORProduct", {{"NO_SUCH", "C-1"}}), false, {}},
      {"a name that is not there", Row(path, "uuid-2", "KORProduct", {{"RQX_PART_NUMBER", "C-1"}}), false, {}}};
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    KORPdmObjectRef ref;
    const KORPdmStatus status = store.FindObject(c.list, ref);
    EXPECT_EQ(status.IsOk(), c.found) << status.Message();
    if (c.found) {
      EXPECT_EQ(ref, c.expected);
    } else {
      // The exact code matters: even a column no class has must come back as nothing found and not
      // as some other error.
      EXPECT_EQ(status.Code(), KORPdmStatusCode::NothingFound);
    }
  }
}

TEST_F(KORPdmCadSaveTest, AUserWithoutTheRightToEditWritesNothing) {
  const std::string path = pdm.WorkFile("bolt.KORPart", "bolt");
  const KORPdmObjectRef ref = Create(C::Part, KORPdmDocumentRecord(path, "old-uuid", "RQX_KORVA_PART", "KORPart"));
  // Withdrawn only after the object exists, so the refusals below concern writes to an object
  // already held.
  ASSERT_TRUE(session.Database().SetOperationRight("designer", "EDIT", false).IsOk());
  const std::string before = pdm.Snapshot();
  KORPdmRecord values;
  ASSERT_TRUE(values.SetValue("RQX_COMPONENT_NAME", KORPdmValue("")).IsOk());
  const KORPdmStatus refused = store.SetAttributes(ref, values);
  EXPECT_FALSE(refused.IsOk());
  EXPECT_NE(refused.Message().find("EDIT"), std::string::npos) << refused.Message();
  // The row still names the object by old-uuid, which holds only because the refused write above
  // did not clear the component name.
  KORPdmRecordList list = Row(path, "old-uuid", "KORPart", {{"RQX_PART_NUMBER", "PN-1"}});
  KORPdmObjectRef saved;
  EXPECT_FALSE(store.SaveDocument(list, saved).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  // The right given back, the same write goes through.
  ASSERT_TRUE(session.Database().SetOperationRight("designer", "EDIT", true).IsOk());
  // The very same values are written again, so the missing right is shown to be the only thing
  // that stood in the way.
  EXPECT_TRUE(store.SetAttributes(ref, values).IsOk());
  EXPECT_EQ(Attribute(ref, "RQX_COMPONENT_NAME"), "");
}

// Two users' documents of one file name in two folders: the PDM keeps the first; the second is found as
// nothing and its save is refused, naming the file name, with nothing stored. A copy the PDM put in another
// folder is the PDM's document there.
TEST_F(KORPdmCadSaveTest, ANamesakeInAnotherFolderIsAnotherDocumentNeverTakenForThePdms) {
  const std::string mine = pdm.WorkFile("bolt.KORPart", "bolt");
  const KORPdmObjectRef ref = Create(C::Part, KORPdmDocumentRecord(mine, {}, "RQX_KORVA_PART", "KORPart"));
  // The copy made further down comes out of the vault, so the document has to be checked in first.
  ASSERT_TRUE(session.LifeCycle().CheckIn(ref).IsOk());
  const std::string theirs = pdm.Path("elsewhere/bolt.KORPart");
  KORTestWriteFile(theirs, "another bolt");
  KORPdmObjectRef found;
  KORPdmRecordList find = Row(theirs, "", "KORPart");
  EXPECT_EQ(store.FindObject(find, found).Code(), KORPdmStatusCode::NothingFound);
  // An index of -1 means the list has no such column, so the failed find did not even add an empty
  // one.
  EXPECT_EQ(find.HeaderIndex("STATE"), -1) << "no state of the other document is given";
  const std::string before = pdm.Snapshot();
  KORPdmRecordList save = Row(theirs, "", "KORPart", {{"RQX_PART_NUMBER", "PN-9"}});
  KORPdmObjectRef saved;
  // A document the PDM does not hold normally becomes a new object on saving; here the file name
  // is already taken, so the save must fail instead.
  const KORPdmStatus refused = store.SaveDocument(save, saved);
  ASSERT_FALSE(refused.IsOk());
  EXPECT_NE(refused.Message().find("holds the file name bolt.KORPart already"), std::string::npos) << refused.Message();
  EXPECT_EQ(pdm.Snapshot(), before);

  KORPdmRecordList own = Row(mine, "", "KORPart");
  ASSERT_TRUE(store.FindObject(own, found).IsOk()) << "the document in its own folder";
  EXPECT_EQ(found, ref);
  std::string copied;
  ASSERT_TRUE(session.LifeCycle().CopyFromVault(ref, pdm.Path("copies"), copied).IsOk());
  // Uses the path the copy call reported. Like the namesake's, this folder is not the document's
  // own; the difference is that the PDM put the file there.
  KORPdmRecordList copy = Row(copied, "", "KORPart");
  ASSERT_TRUE(store.FindObject(copy, found).IsOk()) << "the copy the PDM put in another folder";
  EXPECT_EQ(found, ref);
}

// A value its attribute cannot hold: without a list of refusals the whole save is refused and nothing
// changes; given one, that value alone is left out and listed with why, the others stored. A column that names
// the document is never left out.
TEST_F(KORPdmCadSaveTest, AValueItsAttributeCannotHoldIsLeftOutAloneWhenTheCallerTakesRefusals) {
  const std::string path = pdm.WorkFile("bolt.KORPart", "bolt");
  const KORPdmObjectRef ref = Create(C::Part, KORPdmDocumentRecord(path, {}, "RQX_KORVA_PART", "KORPart"));
  // The first value fits, the second is one character over the 33 its column holds, and the third
  // is a word where the attribute's type does not accept one.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"RQX_PART_NUMBER", "PN-8"}, {"RQX_SOURCE", std::string(34, 's')}, {"RQX_MASS", "heavy"}};
  const std::string before = pdm.Snapshot();
  KORPdmRecordList whole = Row(path, "", "KORPart", values);
  KORPdmObjectRef saved;
  EXPECT_FALSE(store.SaveDocument(whole, saved).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);

  // Built anew so that nothing the refused save may have done to its list reaches this one.
  KORPdmRecordList list = Row(path, "", "KORPart", values);
  // The stale entry shows that a save replaces the list's contents: two refusals are expected
  // below, where appending would give three.
  std::vector<KORPdmRefusedValue> refused{{"STALE", "from an earlier save"}};
  const KORPdmStatus status = store.SaveDocument(list, saved, &refused);
  ASSERT_TRUE(status.IsOk()) << status.Message();
  EXPECT_EQ(saved, ref);
  EXPECT_EQ(Attribute(ref, "RQX_PART_NUMBER"), "PN-8");
  EXPECT_EQ(Attribute(ref, "RQX_SOURCE"), "");
  // An ASSERT, because the lines below index both entries. They follow the order of the row's
  // columns, with RQX_SOURCE before RQX_MASS.
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].attribute, "RQX_SOURCE");
  EXPECT_NE(refused[0].reason.find("holds 34 characters; its column holds at most 33"), std::string::npos)
      << refused[0].reason;
  EXPECT_EQ(refused[1].attribute, "RQX_MASS");
  EXPECT_NE(refused[1].reason.find("does not fit its type"), std::string::npos) << refused[1].reason;

  // The 300 characters are in the component name, which says which object is meant. The save fails
  // as a whole although a refusal list is passed, and PN-8 stays in place of PN-9.
  KORPdmRecordList naming = Row(path, std::string(300, 'c'), "KORPart", {{"RQX_PART_NUMBER", "PN-9"}});
  EXPECT_FALSE(store.SaveDocument(naming, saved, &refused).IsOk()) << "a component name the PDM cannot hold";
  EXPECT_EQ(Attribute(ref, "RQX_PART_NUMBER"), "PN-8");
}
