// The object store: creation, attributes, the find by file and component name, links and deletion.
#include <chrono>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "KORPdmTestInstallation.h"

namespace C = KORPdmDefaultClass;

namespace {

// Whole seconds since the epoch, the unit in which a note's date is compared below. The cast cuts
// off fractions, so a date taken within the same second equals this value, and comparisons need >=
// and <= rather than strict ones.
int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The designer's session comes from the base class, and its store is the one under test. Most
// tests take pdm.Snapshot() before a refused call and compare it afterwards, so a refusal must
// leave no trace in what the snapshot covers, not merely return an error.
class KORPdmObjectStoreTest : public KORPdmDesignerTest {
 protected:
  // Initialised from the base class's session, which exists by then because base classes are
  // constructed before members.
  KORPdmObjectStore store = session.ObjectStore();

  // Puts a file in the work folder and registers a document for it, so the tests start from a
  // document whose file really exists. The same name with another component gives a second
  // document of that file.
  KORPdmObjectRef Create(int16_t classId, const std::string& name, const std::string& component = {}) {
    KORPdmObjectRef ref;
    auto status = store.CreateObject(classId, KORPdmDocumentRecord(pdm.WorkFile(name, name), component), ref);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
    // that returns one. After a failure the test therefore runs on with whatever is in ref.
    EXPECT_TRUE(status.IsOk()) << status.Message();
    return ref;
  }
};

// Builds the one-row list that FindObject takes as its question and, on success, also fills with
// its answer. The row has to hold the search columns first; an empty component or behaviour is
// still written as a value. FILE_TYPE gets a column but no value.
KORPdmRecordList FindList(const std::string& file, const std::string& component = {}, const std::string& behavior = {}) {
  KORPdmRecordList list;
  for (const char* header : {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR", "FILE_TYPE"})
    (void)list.AddHeader(header, 257, KORPdmType::Text);
  (void)list.SetValueAsString(0, "FILE_NAME", file);
  (void)list.SetValueAsString(0, "RQX_COMPONENT_NAME", component);
  (void)list.SetValueAsString(0, "INTEGRATION_BEHAVIOR", behavior);
  return list;
}

}  // namespace

// Fixes the starting point the other tests build on: revision A, state New, marked as latest, with
// the file still in the work folder and no vault file recorded.
TEST_F(KORPdmObjectStoreTest, ANewDocumentIsInStateZeroWithItsFirstRevisionWhereItLies) {
  KORPdmObjectRef ref = Create(C::Part, "bolt.KORPart");
  KORPdmObjectInfo info;
  ASSERT_TRUE(store.RetrieveObject(ref, info).IsOk());
  EXPECT_EQ(info.state, KORPdmState::New);
  EXPECT_EQ(info.revision, "A");
  EXPECT_TRUE(info.IsLatest());
  EXPECT_EQ(info.underOperation, KORPdmLatestRevisionMark);
  EXPECT_EQ(info.WorkPath(), pdm.WorkFolder() + "/bolt.KORPart");
  EXPECT_TRUE(info.vaultFile.empty());
  KORPdmRecord record;
  // Asks for attributes by name, among them ones this test never set itself: the modifying user is
  // the one logged in, RQX_ID is not empty, and OBJECT_ID agrees with the reference that creation
  // handed back.
  ASSERT_TRUE(store.GetAttributes(ref, {"FILE_NAME", "CAD_REF_FILE_NAME", "USER_ID_MOD", "RQX_ID", "OBJECT_ID"}, record).IsOk());
  EXPECT_EQ(record.GetValue("FILE_NAME").AsString(), "bolt.KORPart");
  EXPECT_EQ(record.GetValue("CAD_REF_FILE_NAME").AsString(), "bolt.KORPart");
  EXPECT_EQ(record.GetValue("USER_ID_MOD").AsString(), "designer");
  EXPECT_FALSE(record.GetValue("RQX_ID").AsString().empty());
  EXPECT_EQ(record.GetValue("OBJECT_ID").AsInteger(), ref.objectId);
}

// Six creations, each wrong in one way, run against one snapshot. A single comparison at the end
// is enough, since a trace left by any of them would make it differ.
TEST_F(KORPdmObjectStoreTest, RefusedCreationsChangeNothing) {
  Create(C::Part, "bolt.KORPart");
  std::string before = pdm.Snapshot();
  // Guards the final comparison: if the snapshot left out the class tables, before and after would
  // be equal whatever the store did.
  ASSERT_NE(before.find("bolt.KORPart|"), std::string::npos) << "the snapshot must see the class tables";
  KORPdmObjectRef ref;
  EXPECT_EQ(store.CreateObject(4242, KORPdmDocumentRecord("x.KORPart"), ref).Code(), KORPdmStatusCode::UnknownClass);
  // The full path is that of the bolt created above, so folder and file name both coincide with an
  // existing document.
  EXPECT_FALSE(store.CreateObject(C::Part, KORPdmDocumentRecord(pdm.WorkFolder() + "/bolt.KORPart"), ref).IsOk())
      << "the same document twice";
  EXPECT_FALSE(store.CreateObject(C::Part, KORPdmRecord(), ref).IsOk()) << "a document needs a file";
  // The refusals from here on use nut.KORPart, a name no document has, so that the bad attribute
  // is the reason and not a duplicate file.
  KORPdmRecord service = KORPdmDocumentRecord("nut.KORPart");
  ASSERT_TRUE(service.SetValue("STATE", KORPdmValue(3), KORPdmType::SmallInt).IsOk());
  EXPECT_FALSE(store.CreateObject(C::Part, service, ref).IsOk()) << "the state is the PDM's";
  KORPdmRecord unknown = KORPdmDocumentRecord("nut.KORPart");
  ASSERT_TRUE(unknown.SetValue("NO_SUCH_ATTRIBUTE", KORPdmValue("x")).IsOk());
  EXPECT_EQ(store.CreateObject(C::Part, unknown, ref).Code(), KORPdmStatusCode::NotFound);
  // FILE_NAME itself is harmless here; the parent-folder steps are in CAD_REF_FILE_NAME, so that
  // attribute has to be examined as well.
  KORPdmRecord escape = KORPdmDocumentRecord("nut.KORPart");
  ASSERT_TRUE(escape.SetValue("CAD_REF_FILE_NAME", KORPdmValue("../../outside")).IsOk());
  EXPECT_FALSE(store.CreateObject(C::Part, escape, ref).IsOk()) << "a file name cannot leave its folder";
  EXPECT_EQ(pdm.Snapshot(), before);
}

TEST_F(KORPdmObjectStoreTest, AttributesAreWrittenWithTheirTypesAndPDMAttributesAreRefused) {
  KORPdmObjectRef ref = Create(C::Product, "asm.KORProduct");
  KORPdmRecord values;
  ASSERT_TRUE(values.SetValue("RQX_PART_NUMBER", KORPdmValue("PN-1")).IsOk());
  // The mass is handed over as the text "2.5" and must come back as the number 2.5 in a Double
  // column: the attribute's own type decides, not the type of the value passed in.
  ASSERT_TRUE(values.SetValue("RQX_MASS", KORPdmValue("2.5")).IsOk());
  ASSERT_TRUE(values.SetValue("RQX_CAD_DIRTYFLAG", KORPdmValue(1700000000)).IsOk());
  ASSERT_TRUE(store.SetAttributes(ref, values).IsOk());
  KORPdmRecord read;
  // An empty list of names does not mean no attributes: the three values just written must all be
  // in the record.
  ASSERT_TRUE(store.GetAttributes(ref, {}, read).IsOk());
  EXPECT_EQ(read.GetValue("RQX_PART_NUMBER").AsString(), "PN-1");
  EXPECT_EQ(read.GetValue("RQX_MASS").AsDouble(), 2.5);
  EXPECT_EQ(read.GetValue("RQX_CAD_DIRTYFLAG").AsInteger(), 1700000000);
  EXPECT_EQ(read.Columns()[static_cast<size_t>(read.HeaderIndex("RQX_MASS"))].type, KORPdmType::Double);

  // Taken after the successful write, so that only the refused calls below are measured against
  // it.
  std::string before = pdm.Snapshot();
  KORPdmRecord state;
  ASSERT_TRUE(state.SetValue("REVISION", KORPdmValue("Z")).IsOk());
  EXPECT_FALSE(store.SetAttributes(ref, state).IsOk());
  KORPdmRecord mass;
  // Text is accepted for a numeric attribute only if it reads as a number: "2.5" went in above,
  // "heavy" must not.
  ASSERT_TRUE(mass.SetValue("RQX_MASS", KORPdmValue("heavy")).IsOk());
  EXPECT_FALSE(store.SetAttributes(ref, mass).IsOk());
  // The object id exists, but under Product. A reference is the pair of class and id, so the same
  // id asked for as a Part is not found.
  EXPECT_EQ(store.SetAttributes({C::Part, ref.objectId}, values).Code(), KORPdmStatusCode::NotFound) << "wrong class";
  EXPECT_EQ(store.GetAttributes(ref, {"NO_SUCH"}, read).Code(), KORPdmStatusCode::NotFound);
  EXPECT_EQ(pdm.Snapshot(), before);
}

// Three documents over two file names: the part, a drawing, and a sheet that shares the drawing's
// file and differs only by its component. That makes the component decide which of the last two is
// found.
TEST_F(KORPdmObjectStoreTest, FindObjectLooksUpByFileAndComponentAndFillsTheRevisionState) {
  KORPdmObjectRef part = Create(C::Part, "bolt.KORPart");
  KORPdmObjectRef sheet;
  ASSERT_TRUE(store.CreateObject(C::Drawing, KORPdmDocumentRecord(pdm.WorkFile("plan.KORDrawing", "d"), "Sheet.1",
                                                                  "RQX_KORVA_SHEET"), sheet).IsOk());
  KORPdmObjectRef drawing = Create(C::Drawing, "plan.KORDrawing");

  struct Case {
    std::string file, component, behavior;
    KORPdmObjectRef expected;
    int16_t status;
  };
  // The rows show the matching rules. Letter case is ignored, so BOLT.korpart finds bolt.KORPart.
  // A full path must also agree on the folder, while a bare name is enough alone. An empty
  // component means the document without one: plan.KORDrawing gives the drawing, and the sheet
  // only comes with Sheet.1. A behaviour that is given must fit too, so Sheet.1 as RQX_KORVA_MODEL
  // finds nothing.
  const Case cases[] = {
      {pdm.WorkFolder() + "/BOLT.korpart", "", "", part, KORPdmStatusCode::Success},
      // A namesake in a folder the PDM never put the document's file in is another document.
      {"/some/other/folder/BOLT.korpart", "", "", {}, KORPdmStatusCode::NothingFound},
      {"bolt.KORPart", "", "RQX_KORVA_PART", part, KORPdmStatusCode::Success},
      {"plan.KORDrawing", "", "", drawing, KORPdmStatusCode::Success},
      {"plan.KORDrawing", "Sheet.1", "", sheet, KORPdmStatusCode::Success},
      {"plan.KORDrawing", "Sheet.1", "RQX_KORVA_MODEL", {}, KORPdmStatusCode::NothingFound},
      {"plan.KORDrawing", "Sheet.2", "", {}, KORPdmStatusCode::NothingFound},
      {"missing.KORPart", "", "", {}, KORPdmStatusCode::NothingFound},
      {"", "", "", {}, KORPdmStatusCode::NothingFound},
  };
  for (const Case& c : cases) {
    KORPdmRecordList list = FindList(c.file, c.component, c.behavior);
    // Starts with a reference that belongs to no document here, so a find that reports success
    // without setting it fails the comparison below.
    KORPdmObjectRef found{0x7001, 0x70000001};
    auto status = store.FindObject(list, found);
    EXPECT_EQ(status.Code(), c.status) << c.file << " | " << c.component << ": " << status.Message();
    if (c.status != KORPdmStatusCode::Success) {
      // STATE is not among the columns FindList creates, so its presence would mean that
      // FindObject had written to the list.
      EXPECT_EQ(list.HeaderIndex("STATE"), -1) << "nothing is written when nothing is found";
      continue;
    }
    EXPECT_EQ(found, c.expected) << c.file << " | " << c.component;
    // Begins at -1, and each following read expects a value different from the one before it, so a
    // read that leaves the variable untouched is noticed.
    int32_t value = -1;
    EXPECT_TRUE(list.GetValueAsInteger(0, "REVISION_STG", value).IsOk());
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(list.GetValueAsInteger(0, "UNDER_OPERATION", value).IsOk());
    EXPECT_EQ(value, KORPdmLatestRevisionMark);
    EXPECT_TRUE(list.GetValueAsInteger(0, "STATE", value).IsOk());
    EXPECT_EQ(value, 0);
  }
}

// Follows one product through the life of its links: create, read from both ends, update, replace
// and delete. Later steps depend on the links left by earlier ones, so their order matters.
TEST_F(KORPdmObjectStoreTest, LinksCarryBehavioursQuantitiesAndInstancePositions) {
  KORPdmObjectRef product = Create(C::Product, "asm.KORProduct");
  KORPdmObjectRef bolt = Create(C::Part, "bolt.KORPart");
  KORPdmObjectRef nut = Create(C::Part, "nut.KORPart");
  // Twelve numbers per instance: nine that form a matrix, then three more. The first matrix is the
  // identity; the second is a quarter turn, which is not symmetric, so swapped rows and columns
  // would show when it is read back.
  KORPdmInstance first{0, "bolt.1", {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 30}};
  KORPdmInstance second{0, "bolt.2", {0, -1, 0, 1, 0, 0, 0, 0, 1, 5, 0, 0}};
  int32_t boltLink = 0, nutLink = 0;
  // The quantity of 2 goes with two named instances. The nut's link below has quantity 1 and no
  // instances, so instances are optional.
  ASSERT_TRUE(store.CreateLink(product, {bolt, "RQX_KORVA_COMPOSEDOF", 2, {first, second}}, boltLink).IsOk());
  ASSERT_TRUE(store.CreateLink(product, {nut, "RQX_KOR_CONTXT_LNK", 1, {}}, nutLink).IsOk());

  std::vector<KORPdmLink> links;
  // An empty list of behaviours returns the links of all behaviours, in the order they were
  // created; the checks on links[0] rely on that order.
  ASSERT_TRUE(store.GetLinks(product, {}, links).IsOk());
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].child, bolt);
  EXPECT_EQ(links[0].linkClassId, C::DocumentsTree);
  EXPECT_EQ(links[0].quantity, 2);
  // An ASSERT, because the next lines index into the instances and must not run when there are
  // fewer than two.
  ASSERT_EQ(links[0].instances.size(), 2u);
  EXPECT_EQ(links[0].instances[1].name, "bolt.2");
  EXPECT_EQ(links[0].instances[1].position, second.position);
  // The same vector is used again and must hold one link, not three: GetLinks replaces its content
  // rather than adding to it.
  ASSERT_TRUE(store.GetLinks(product, {"RQX_KOR_CONTXT_LNK"}, links).IsOk());
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].child, nut);
  // The same link seen from the child's side: GetParents returns links whose parent field names
  // the user of the object.
  ASSERT_TRUE(store.GetParents(bolt, links).IsOk());
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].parent, product);

  // Quantity and instances are replaced together, from 2 with two instances to 1 with one, while
  // the link keeps its id.
  ASSERT_TRUE(store.UpdateLink(boltLink, 1, {first}).IsOk());
  ASSERT_TRUE(store.GetLinks(product, {"RQX_KORVA_COMPOSEDOF"}, links).IsOk());
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].id, boltLink);
  EXPECT_EQ(links[0].quantity, 1);
  EXPECT_EQ(links[0].instances.size(), 1u);

  // Replacing the composition keeps the contextual link and is all or nothing.
  std::string before = pdm.Snapshot();
  // The first new link is valid and the second names a child that does not exist. The valid one
  // must not remain, and the old composition must not be lost either.
  EXPECT_FALSE(store.ReplaceLinks(product, {"RQX_KORVA_COMPOSEDOF"},
                                  {{nut, "RQX_KORVA_COMPOSEDOF", 1, {}}, {{C::Part, 999999}, "RQX_KORVA_COMPOSEDOF", 1, {}}}).IsOk());
  // The new link's behaviour is not among those being replaced. Were it accepted, repeating the
  // replacement would not remove it again.
  EXPECT_FALSE(store.ReplaceLinks(product, {"RQX_KORVA_COMPOSEDOF"}, {{nut, "RQX_KOR_DESIGN_LNK", 1, {}}}).IsOk());
  EXPECT_FALSE(store.CreateLink(product, {nut, "NO_SUCH_BEHAVIOR", 1, {}}, nutLink).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  // The bolt's link goes and the nut's comes in as a new link, so it is listed after the older
  // contextual one. The nut is now linked twice from the same product, under two behaviours.
  ASSERT_TRUE(store.ReplaceLinks(product, {"RQX_KORVA_COMPOSEDOF"}, {{nut, "RQX_KORVA_COMPOSEDOF", 3, {}}}).IsOk());
  ASSERT_TRUE(store.GetLinks(product, {}, links).IsOk());
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].behavior, "RQX_KOR_CONTXT_LNK");
  EXPECT_EQ(links[1].child, nut);
  EXPECT_EQ(links[1].quantity, 3);
  ASSERT_TRUE(store.DeleteLink(links[0].id).IsOk());
  // The vector has not been read again, so links[0].id is still the id of the link just deleted.
  EXPECT_EQ(store.DeleteLink(links[0].id).Code(), KORPdmStatusCode::NotFound);
}

// The second argument of DeleteObject decides what happens to an object that a parent still links
// to: true refuses the deletion, false carries it out and removes the link from the parent as
// well.
TEST_F(KORPdmObjectStoreTest, DeletionRemovesTheObjectWithItsLinksUnlessItIsStillUsed) {
  KORPdmObjectRef product = Create(C::Product, "asm.KORProduct");
  KORPdmObjectRef bolt = Create(C::Part, "bolt.KORPart");
  int32_t link = 0;
  ASSERT_TRUE(store.CreateLink(product, {bolt, "RQX_KORVA_COMPOSEDOF", 1, {}}, link).IsOk());
  std::string before = pdm.Snapshot();
  EXPECT_FALSE(store.DeleteObject(bolt, true).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  ASSERT_TRUE(store.DeleteObject(bolt, false).IsOk());
  KORPdmObjectInfo info;
  EXPECT_EQ(store.RetrieveObject(bolt, info).Code(), KORPdmStatusCode::NotFound);
  std::vector<KORPdmLink> links;
  // The product itself must survive: reading its links still succeeds and gives an empty list.
  ASSERT_TRUE(store.GetLinks(product, {}, links).IsOk());
  EXPECT_TRUE(links.empty());
  EXPECT_TRUE(std::filesystem::exists(pdm.WorkFolder() + "/bolt.KORPart")) << "the work file is the user's";
  // The file name is free again.
  Create(C::Part, "bolt.KORPart");
}

TEST_F(KORPdmObjectStoreTest, NotesAreKeptInOrderWithTheirKindTextAuthorAndDateEvenOnAReleasedRevision) {
  KORPdmObjectRef ref = Create(C::Part, "bolt.KORPart");
  // Check in and approval come first so that the notes are written to a released revision, which
  // must still take them.
  ASSERT_TRUE(session.LifeCycle().CheckIn(ref).IsOk());
  ASSERT_TRUE(session.LifeCycle().Approve(ref).IsOk());
  const int64_t before = SecondsNow();
  KORPdmNote note;
  ASSERT_TRUE(store.AddNote(ref, KORPdmNoteKind::Revision, "Released for the first batch", note).IsOk());
  EXPECT_GT(note.id, 0);
  // The kind is stored as a signed number with no fixed set of values, so -3 has to come back as
  // -3.
  ASSERT_TRUE(store.AddNote(ref, -3, "line one\nline two", note).IsOk()) << "any 16-bit kind, any line breaks";

  // What the database keeps, read by a new client.
  pdm.StartClient();
  // Reads through a fresh login under another user, so the notes cannot come from memory held by
  // the first session. The author must still be designer, the writer and not the reader. The
  // fixture's own store is not used after the client has been started anew.
  KORPdmObjectStore again = pdm.Login("other", "pw3").ObjectStore();
  std::vector<KORPdmNote> notes;
  ASSERT_TRUE(again.Notes(ref, notes).IsOk());
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].kind, KORPdmNoteKind::Revision);
  EXPECT_EQ(notes[0].text, "Released for the first batch");
  EXPECT_EQ(notes[0].author, "designer");
  // The date must lie between the moment before the first note and now, which bounds it without
  // depending on the exact second.
  EXPECT_GE(notes[0].date, before);
  EXPECT_LE(notes[0].date, SecondsNow());
  EXPECT_EQ(notes[1].kind, -3);
  EXPECT_EQ(notes[1].text, "line one\nline two");
  EXPECT_LT(notes[0].id, notes[1].id);
}

TEST_F(KORPdmObjectStoreTest, ANoteIsRefusedWithoutTheRightToEditAnObjectOrAText) {
  KORPdmObjectRef ref = Create(C::Part, "bolt.KORPart");
  ASSERT_TRUE(pdm.Login("admin", KORTestPdmInstallation::kAdminPassword).Database().SetOperationRight("other", "EDIT", false).IsOk());
  KORPdmObjectStore others = pdm.Login("other", "pw3").ObjectStore();
  // Taken after the right has been withdrawn and the second user has logged in, so neither counts
  // as a change.
  const std::string before = pdm.Snapshot();
  KORPdmNote note;
  const KORPdmStatus refused = others.AddNote(ref, KORPdmNoteKind::Revision, "not mine to write", note);
  EXPECT_FALSE(refused.IsOk());
  EXPECT_NE(refused.Message().find("no right to EDIT"), std::string::npos) << refused.Message();
  // Spaces and tabs alone count as no text. This call comes from the designer, who does have the
  // right, so the text is the only reason for the refusal.
  EXPECT_FALSE(store.AddNote(ref, 1, " \t ", note).IsOk()) << "a note needs a text";
  EXPECT_EQ(store.AddNote({C::Part, 999999}, 1, "nobody's", note).Code(), KORPdmStatusCode::NotFound);
  EXPECT_EQ(pdm.Snapshot(), before);
  std::vector<KORPdmNote> notes;
  // A missing object is reported as NotFound, whereas an existing object without notes gives
  // success and an empty list; a caller can tell the two apart.
  EXPECT_EQ(store.Notes({C::Part, 999999}, notes).Code(), KORPdmStatusCode::NotFound);
  ASSERT_TRUE(store.Notes(ref, notes).IsOk());
  EXPECT_TRUE(notes.empty());
}

// Both notes are searched for by their text in the snapshot. Finding the nut's note also proves
// that the snapshot contains notes at all, without which the bolt's absence would mean nothing.
TEST_F(KORPdmObjectStoreTest, AnObjectsNotesGoWithItWhenItIsDeleted) {
  KORPdmObjectRef bolt = Create(C::Part, "bolt.KORPart");
  KORPdmObjectRef nut = Create(C::Part, "nut.KORPart");
  KORPdmNote note;
  ASSERT_TRUE(store.AddNote(bolt, 1, "a note of the bolt", note).IsOk());
  ASSERT_TRUE(store.AddNote(nut, 1, "a note of the nut", note).IsOk());
  ASSERT_TRUE(store.DeleteObject(bolt, false).IsOk());
  const std::string after = pdm.Snapshot();
  EXPECT_EQ(after.find("a note of the bolt"), std::string::npos) << after;
  EXPECT_NE(after.find("a note of the nut"), std::string::npos) << "another object's notes stay";
  // A new object of the same file starts without notes.
  std::vector<KORPdmNote> notes;
  ASSERT_TRUE(store.Notes(Create(C::Part, "bolt.KORPart"), notes).IsOk());
  EXPECT_TRUE(notes.empty());
}

TEST_F(KORPdmObjectStoreTest, AnotherUsersCheckOutBlocksChangesToTheObject) {
  KORPdmObjectRef ref = Create(C::Part, "bolt.KORPart");
  ASSERT_TRUE(session.LifeCycle().CheckIn(ref).IsOk());
  // The designer's session holds the check out, so the store of the fixture belongs to the holder
  // and others to a user who is not.
  ASSERT_TRUE(session.LifeCycle().CheckOut(ref).IsOk());
  KORPdmObjectStore others = pdm.Login("other", "pw3").ObjectStore();
  std::string before = pdm.Snapshot();
  KORPdmRecord values;
  ASSERT_TRUE(values.SetValue("RQX_PART_NUMBER", KORPdmValue("PN")).IsOk());
  EXPECT_FALSE(others.SetAttributes(ref, values).IsOk());
  EXPECT_FALSE(others.DeleteObject(ref, false).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  // The very same values are accepted from the holder, so the refusal above was due to the check
  // out and not to the record.
  EXPECT_TRUE(store.SetAttributes(ref, values).IsOk());
}

// The holder's saved work is his while he holds it: an administrator's save, link or deletion would write over
// it unseen, so it is refused too, naming the document and its holder. The administrator may still undo the
// check out, which gives the holder's work back to the vault's revision openly.
TEST_F(KORPdmObjectStoreTest, AnAdministratorCannotWriteOverAnotherUsersCheckOutEither) {
  KORPdmObjectRef ref = Create(C::Part, "bolt.KORPart");
  KORPdmObjectRef plate = Create(C::Part, "plate.KORPart");
  ASSERT_TRUE(session.LifeCycle().CheckIn(ref).IsOk());
  ASSERT_TRUE(session.LifeCycle().CheckOut(ref).IsOk());
  // Kept as a reference to the session, because both its store and its life cycle are needed.
  KORPdmSession& administrator = pdm.Login("admin", KORTestPdmInstallation::kAdminPassword);
  KORPdmObjectStore admin = administrator.ObjectStore();
  const std::string before = pdm.Snapshot();
  KORPdmRecord values;
  ASSERT_TRUE(values.SetValue("RQX_PART_NUMBER", KORPdmValue("PN")).IsOk());
  KORPdmStatus written = admin.SetAttributes(ref, values);
  EXPECT_FALSE(written.IsOk());
  EXPECT_NE(written.Message().find("bolt.KORPart revision A is checked out by designer, not by admin"), std::string::npos)
      << written.Message();
  EXPECT_FALSE(admin.DeleteObject(ref, false).IsOk());
  int32_t linkId = 0;
  KORPdmLinkSpec link;
  // The held document is the parent here and the plate is only the child, so a new link counts as
  // a change to the parent.
  link.child = plate;
  link.behavior = "RQX_KORVA_COMPOSEDOF";
  EXPECT_FALSE(admin.CreateLink(ref, link, linkId).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  // Comes after the comparison, since undoing the check out is a permitted change.
  EXPECT_TRUE(administrator.LifeCycle().UndoCheckOut(ref).IsOk());
}

// The result leaves out the object asked about as well as documents of other files: of the three
// created, only the sheet remains.
TEST_F(KORPdmObjectStoreTest, DocumentsOfTheSameFileAreCommonFileObjects) {
  KORPdmObjectRef drawing = Create(C::Drawing, "plan.KORDrawing");
  KORPdmObjectRef sheet = Create(C::Drawing, "plan.KORDrawing", "Sheet.1");
  Create(C::Part, "bolt.KORPart");
  std::vector<KORPdmObjectRef> common;
  ASSERT_TRUE(store.CommonFileObjects(drawing, common).IsOk());
  EXPECT_EQ(common, std::vector<KORPdmObjectRef>{sheet});
}

TEST_F(KORPdmObjectStoreTest, RowsGoIntoPlainTablesOnlyAndAllOrNone) {
  KORPdmRecordList rows;
  ASSERT_TRUE(rows.AddHeader("SCRIPT_NAME", 33, KORPdmType::Text).IsOk());
  ASSERT_TRUE(rows.AddHeader("FILE_NAME", 64, KORPdmType::Text).IsOk());
  ASSERT_TRUE(rows.SetValueAsString(0, "SCRIPT_NAME", "Main").IsOk());
  // The apostrophe must be stored as part of the name. The query below writes it doubled, as SQL
  // requires inside a text literal.
  ASSERT_TRUE(rows.SetValueAsString(0, "FILE_NAME", "it's.lua").IsOk());
  ASSERT_TRUE(store.InsertIntoTable("RQX_SCRIPT_FILE", rows).IsOk());
  KORPdmRecordList found;
  ASSERT_TRUE(session.Query().RunSelect("SELECT * FROM RQX_SCRIPT_FILE WHERE FILE_NAME='it''s.lua'", nullptr, -1, found).IsOk());
  ASSERT_EQ(found.RecordCount(), 1);
  EXPECT_EQ(found.GetValue(0, "SCRIPT_NAME").AsString(), "Main");
  // A column of the table that the rows do not mention does not stop the insertion and reads as
  // empty text.
  EXPECT_EQ(found.GetValue(0, "DESCRIPTION").AsString(), "");

  std::string before = pdm.Snapshot();
  // The list mixes tables that hold the PDM's own data, a name that does not exist and a text that
  // is no table name. The rows are the ones accepted above, so the table name is what gets them
  // refused.
  for (const char* table : {"PDM_USERS", "RQX_KORVA_PART", "RQX_CLASS_COMPOSITION", "NO_SUCH_TABLE", "x; DROP TABLE y"})
    EXPECT_FALSE(store.InsertIntoTable(table, rows).IsOk()) << table;
  // A copy of the accepted rows with one unknown column added. The known columns must not be
  // inserted without it.
  KORPdmRecordList partial = rows;
  ASSERT_TRUE(partial.AddHeader("NO_SUCH_COLUMN", 2, KORPdmType::SmallInt).IsOk());
  EXPECT_EQ(store.InsertIntoTable("RQX_SCRIPT_FILE", partial).Code(), KORPdmStatusCode::NotFound);
  KORPdmRecordList nameless;
  ASSERT_TRUE(nameless.AddHeader("FILE_NAME", 64, KORPdmType::Text).IsOk());
  ASSERT_TRUE(nameless.SetValueAsString(0, "FILE_NAME", "a.lua").IsOk());
  EXPECT_FALSE(store.InsertIntoTable("RQX_SCRIPT_FILE", nameless).IsOk()) << "SCRIPT_NAME is required";
  EXPECT_EQ(pdm.Snapshot(), before);
}

// Covers the two kinds of reference attribute. The environment points to an object of another
// class and is shown through a projection; the phase points to a value of a look-up class, for
// which the projection is passed as 0.
TEST_F(KORPdmObjectStoreTest, ReferencesPointToObjectsByTheirProjectionOrToLookUpValues) {
  const KORPdmMetaInfo& meta = session.Database().MetaInfo();
  auto environment = meta.Attribute(C::Part, "RQX_KOR_ENVIRONMENT");
  ASSERT_TRUE(environment.has_value());
  EXPECT_EQ(environment->type, KORPdmType::Reference);
  ASSERT_EQ(meta.Class(environment->referencedClassId)->tableName, "RQX_KORVA_ENVIRONMENT");

  std::vector<KORPdmClassReference> environments;
  ASSERT_TRUE(store.ClassReferenceList(environment->referencedClassId, environment->referencedProjectionId, environments).IsOk());
  ASSERT_EQ(environments.size(), 1u);
  EXPECT_EQ(environments[0].displayName, "KORVA");

  KORPdmObjectRef part = Create(C::Part, "bolt.KORPart");
  KORPdmRecord values;
  // What is stored in the attribute is the id taken from the reference list, not the display name.
  // The name is looked up again from the stored id further down.
  ASSERT_TRUE(values.SetValue("RQX_KOR_ENVIRONMENT", KORPdmValue(environments[0].id)).IsOk());
  ASSERT_TRUE(values.SetValue("PHASE", KORPdmValue(2)).IsOk());
  ASSERT_TRUE(store.SetAttributes(part, values).IsOk());
  KORPdmRecord read;
  ASSERT_TRUE(store.GetAttributes(part, {"RQX_KOR_ENVIRONMENT", "PHASE"}, read).IsOk());
  KORPdmClassReference shown;
  ASSERT_TRUE(store.ClassReference(environment->referencedClassId, static_cast<int32_t>(*read.GetValue("RQX_KOR_ENVIRONMENT").AsInteger()),
                                   environment->referencedProjectionId, shown).IsOk());
  EXPECT_EQ(shown.displayName, "KORVA");

  auto phase = meta.Attribute(C::Part, "PHASE");
  ASSERT_TRUE(phase.has_value());
  ASSERT_TRUE(KORPdmIsLookUpClass(meta.Class(phase->referencedClassId)->type));
  // Id 2 is the phase written to the part above and is displayed as Prototype. The look-up by
  // unique name goes the other way, from "production" to id 3.
  ASSERT_TRUE(store.ClassReference(phase->referencedClassId, 2, 0, shown).IsOk());
  EXPECT_EQ(shown.displayName, "Prototype");
  EXPECT_EQ(meta.LookUpByUniqueName(phase->referencedClassId, "production")->id, 3);
  // An unset reference and an id without a value both give NothingFound, while a class that does
  // not exist is a different error, UnknownClass.
  EXPECT_EQ(store.ClassReference(phase->referencedClassId, KORPdmNoReference, 0, shown).Code(), KORPdmStatusCode::NothingFound);
  EXPECT_EQ(store.ClassReference(phase->referencedClassId, 99, 0, shown).Code(), KORPdmStatusCode::NothingFound);
  EXPECT_EQ(store.ClassReferenceList(4242, 0, environments).Code(), KORPdmStatusCode::UnknownClass);
}

TEST_F(KORPdmObjectStoreTest, ARenameMovesTheWorkPathAndIsFoundUnderTheNewName) {
  KORPdmObjectRef ref = Create(C::Part, "bolt.KORPart");
  KORPdmRecord rename;
  ASSERT_TRUE(rename.SetValue("FILE_NAME", KORPdmValue("screw.KORPart")).IsOk());
  // Name and folder change in one write. The work path is made from both, and the CAD reference
  // directory must follow the new folder too.
  ASSERT_TRUE(rename.SetValue("DIRECTORY", KORPdmValue(pdm.Path("moved"))).IsOk());
  ASSERT_TRUE(store.SetAttributes(ref, rename).IsOk());
  KORPdmObjectInfo info;
  ASSERT_TRUE(store.RetrieveObject(ref, info).IsOk());
  EXPECT_EQ(info.WorkPath(), pdm.Path("moved") + "/screw.KORPart");
  EXPECT_EQ(info.cadRefDirectory, pdm.Path("moved"));
  KORPdmRecordList list = FindList("screw.KORPart");
  KORPdmObjectRef found;
  ASSERT_TRUE(store.FindObject(list, found).IsOk());
  EXPECT_EQ(found, ref);
  KORPdmRecordList old = FindList("bolt.KORPart");
  EXPECT_EQ(store.FindObject(old, found).Code(), KORPdmStatusCode::NothingFound);
  // A sheet of another file may take the name, since its component tells it apart; a document may not.
  KORPdmObjectRef sheet = Create(C::Drawing, "plan.KORDrawing", "Sheet.1");
  // The rename record is reused, so the sheet gets exactly the path the part already has. The
  // nut's attempt below uses it as well and is refused, because both it and the part have no
  // component.
  ASSERT_TRUE(store.SetAttributes(sheet, rename).IsOk());
  KORPdmObjectRef nut = Create(C::Part, "nut.KORPart");
  std::string before = pdm.Snapshot();
  EXPECT_FALSE(store.SetAttributes(nut, rename).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
}

// A user's own document whose folder he moved is found, and followed, in the new folder; another user's
// namesake there, or a document whose file is still where the PDM keeps it, is not taken for it.
TEST_F(KORPdmObjectStoreTest, AUsersOwnDocumentIsFollowedToTheFolderHeMovedItTo) {
  KORPdmObjectRef bolt = Create(C::Part, "bolt.KORPart");
  KORPdmObjectRef nut = Create(C::Part, "nut.KORPart");
  const std::string moved = pdm.Path("moved");
  std::filesystem::create_directories(moved);
  // Moves the file behind the PDM's back: the bolt's record still names the work folder, where no
  // file is left.
  std::filesystem::rename(pdm.WorkFolder() + "/bolt.KORPart", moved + "/bolt.KORPart");
  // The nut now has a file in both folders. Since its registered file is still there, the one in
  // the new folder must be taken for a different document.
  KORTestWriteFile(moved + "/nut.KORPart", "another nut");
  KORPdmObjectRef found;
  KORPdmRecordList atMoved = FindList(moved + "/bolt.KORPart");
  ASSERT_TRUE(store.FindObject(atMoved, found).IsOk());
  EXPECT_EQ(found, bolt);
  KORPdmRecordList nutThere = FindList(moved + "/nut.KORPart");
  EXPECT_EQ(store.FindObject(nutThere, found).Code(), KORPdmStatusCode::NothingFound) << "its file is still in place";
  KORPdmObjectStore others = pdm.Login("other", "pw3").ObjectStore();
  KORPdmRecordList asOther = FindList(moved + "/bolt.KORPart");
  EXPECT_EQ(others.FindObject(asOther, found).Code(), KORPdmStatusCode::NothingFound) << "another user's document";
  const std::string before = pdm.Snapshot();
  // A follow that does not apply is not an error. Another user's call for the bolt and the owner's
  // call for the nut both succeed, and the snapshot shows that they did nothing.
  ASSERT_TRUE(others.FollowMovedFile(bolt, moved).IsOk());
  ASSERT_TRUE(store.FollowMovedFile(nut, moved).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);

  // Only now is the record changed: the owner asks, and the file is gone from its old place and
  // present in the new one.
  ASSERT_TRUE(store.FollowMovedFile(bolt, moved).IsOk());
  KORPdmObjectInfo info;
  ASSERT_TRUE(store.RetrieveObject(bolt, info).IsOk());
  EXPECT_EQ(info.WorkPath(), moved + "/bolt.KORPart");
}

// Every write of the store needs the user's right to it, whoever calls the store (the module or a script
// through the automation objects): without it the write is refused and nothing changes.
TEST_F(KORPdmObjectStoreTest, WritesWithoutTheirRightAreRefusedAndChangeNothing) {
  KORPdmObjectRef product = Create(C::Product, "asm.KORProduct");
  KORPdmObjectRef bolt = Create(C::Part, "bolt.KORPart");
  int32_t link = 0;
  ASSERT_TRUE(store.CreateLink(product, {bolt, "RQX_KORVA_COMPOSEDOF", 1, {}}, link).IsOk());
  // The file is prepared before the loop and has no document yet, so registering it can only fail
  // for lack of the right.
  const std::string nut = pdm.WorkFile("nut.KORPart", "nut");
  KORPdmDatabase& rights = pdm.Login("admin", KORTestPdmInstallation::kAdminPassword).Database();
  KORPdmObjectStore others = pdm.Login("other", "pw3").ObjectStore();
  struct Case {
    const char* what;
    // Rights withdrawn together for the case. The first must be the one the refusal names, so the
    // order within the list matters.
    std::vector<const char*> denied;
    std::function<KORPdmStatus()> write;
  };
  // The writes are kept as functions so that each runs only after its rights are withdrawn. They
  // capture by reference, which is sound because the loop calls them while the captured variables
  // still exist.
  const std::vector<Case> cases{
      {"delete", {"DELETE"}, [&] { return others.DeleteObject(bolt, false); }},
      {"register", {"SAVE"}, [&] {
         KORPdmObjectRef ignored;
         return others.CreateObject(C::Part, KORPdmDocumentRecord(nut), ignored);
       }},
      {"create a link", {"EDIT", "SAVE"}, [&] {
         int32_t ignored = 0;
         return others.CreateLink(product, {bolt, "RQX_KORVA_COMPOSEDOF", 2, {}}, ignored);
       }},
      {"update a link", {"EDIT", "SAVE"}, [&] { return others.UpdateLink(link, 3, {}); }},
      {"delete a link", {"EDIT", "SAVE"}, [&] { return others.DeleteLink(link); }},
      {"replace the links", {"EDIT", "SAVE"}, [&] { return others.ReplaceLinks(product, {"RQX_KORVA_COMPOSEDOF"}, {}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* right : c.denied) ASSERT_TRUE(rights.SetOperationRight("other", right, false).IsOk());
    // Taken after the rights are withdrawn and compared before they are returned, so the change of
    // rights itself is not counted.
    const std::string before = pdm.Snapshot();
    const KORPdmStatus status = c.write();
    EXPECT_FALSE(status.IsOk());
    EXPECT_NE(status.Message().find("no right to " + std::string(c.denied.front())), std::string::npos) << status.Message();
    EXPECT_EQ(pdm.Snapshot(), before);
    // Gives the rights back so that the next case starts from full rights and is refused only for
    // what it lists itself.
    for (const char* right : c.denied) ASSERT_TRUE(rights.SetOperationRight("other", right, true).IsOk());
  }
  // One of the two rights is enough to write links, as a save writes them.
  ASSERT_TRUE(rights.SetOperationRight("other", "EDIT", false).IsOk());
  // Works on the link from the start of the test, which still exists because the deletions and
  // replacements in the loop were refused. With EDIT gone and SAVE left, the update must pass.
  EXPECT_TRUE(others.UpdateLink(link, 3, {}).IsOk());
}

// A text is held up to its column's size in characters, whatever bytes they take; a longer one is refused
// whole, on every road that writes attributes, and nothing changes.
TEST_F(KORPdmObjectStoreTest, ATextLongerThanItsColumnIsRefusedWhole) {
  KORPdmObjectRef bolt = Create(C::Part, "bolt.KORPart");
  std::string full;
  for (int i = 0; i < 257; ++i) full += "\xC3\xA9";  // 257 characters, 514 bytes
  KORPdmRecord fits;
  // Exactly at the limit: 257 characters are accepted although they take 514 bytes, so a limit
  // counted in bytes would fail here.
  ASSERT_TRUE(fits.SetValue("RQX_ID", KORPdmValue(full)).IsOk());
  ASSERT_TRUE(store.SetAttributes(bolt, fits).IsOk());
  const std::string nut = pdm.WorkFile("nut.KORPart", "nut");
  const std::string before = pdm.Snapshot();
  // Two lengths: one character over, 258 characters in 515 bytes, and a text of 20 x 1,048,576 =
  // 20,971,520 characters. Both must be refused by the same rule rather than cut short to fit.
  for (const std::string& tooLong : {full + "x", std::string(20u << 20, 'x')}) {
    KORPdmRecord values;
    ASSERT_TRUE(values.SetValue("RQX_ID", KORPdmValue(tooLong)).IsOk());
    const KORPdmStatus refused = store.SetAttributes(bolt, values);
    EXPECT_FALSE(refused.IsOk());
    // Only the first 200 characters of the message are printed, so that a failure cannot flood the
    // output if the message repeats the text.
    EXPECT_NE(refused.Message().find("its column holds at most 257"), std::string::npos) << refused.Message().substr(0, 200);
    // The same text by way of creation. The nut's file has no document, so the length is the
    // reason for the refusal.
    KORPdmRecord created = KORPdmDocumentRecord(nut);
    ASSERT_TRUE(created.SetValue("RQX_ID", KORPdmValue(tooLong)).IsOk());
    KORPdmObjectRef ignored;
    EXPECT_FALSE(store.CreateObject(C::Part, created, ignored).IsOk());
  }
  EXPECT_EQ(pdm.Snapshot(), before);
}
