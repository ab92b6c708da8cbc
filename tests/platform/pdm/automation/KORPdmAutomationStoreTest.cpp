// Objects through the object store: attributes read and written, behaviours, revisions, links, relations
// through query definitions, simple queries and deletion.
#include "KORPdmAutomationFixture.h"
#include "KORPdmTrace.h"

namespace {

namespace C = KORPdmDefaultClass;

// The tests make their objects directly in session 0 of the running client, using the helpers
// here, and then work on them through the automation interfaces of a logged-in connection. Both
// sides must therefore reach the same store. Where a change has to be proven, the object is
// retrieved anew or the query run again, so that the answer does not come from values held by the
// object that made the change.
KORPdmSession& CoreSession() { return KORPdmRunningClient()->Session(0); }

// A failure is reported but does not stop the test, since a function returning a value cannot use
// ASSERT; the caller then goes on with a ref that names no created object.
KORPdmObjectRef Create(int16_t classId, const std::string& path) {
  KORPdmRecord record;
  EXPECT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(path)).IsOk());
  KORPdmObjectRef ref;
  auto status = CoreSession().ObjectStore().CreateObject(classId, record, ref);
  EXPECT_TRUE(status.IsOk()) << status.Message();
  return ref;
}

// A failed ASSERT leaves only this helper, not the test that called it. The id of the new link is
// required by CreateLink and not needed afterwards.
void Link(KORPdmObjectRef parent, KORPdmObjectRef child, const char* behavior) {
  KORPdmLinkSpec spec;
  spec.child = child;
  spec.behavior = behavior;
  int32_t id = 0;
  auto status = CoreSession().ObjectStore().CreateLink(parent, spec, id);
  ASSERT_TRUE(status.IsOk()) << status.Message();
}

}  // namespace

TEST_F(KORPdmAutomationTest, AnObjectReadsTheAttributesAskedForAndWritesThroughABehaviourClone) {
  Connection c = LoggedIn();
  const KORPdmObjectRef ref = Create(C::Part, WorkFile("wheel.KORPart", "wheel"));
  IVtObjectStore store = c.session.GetObjectStore();
  // The new object has a class but no identity yet; SetObjectId points it at the existing part,
  // and RetrieveAttributes then reads the attributes asked for.
  IVtObject object = store.NewObject(C::Part);
  ASSERT_TRUE(object);
  object.SetObjectId(ref.objectId);
  // An unknown name answers 3 and must leave nothing behind: the header count of 2 further down is
  // just FILE_NAME and STATE.
  EXPECT_EQ(object.AddAttributes("NO_SUCH_ATTRIBUTE"), 3);
  // Names are separated by semicolons, and the trailing one adds no empty attribute.
  ASSERT_EQ(object.AddAttributes("FILE_NAME;STATE;"), 0);
  ASSERT_EQ(object.RetrieveAttributes(), 0);
  IVtRecord data = object.GetData();
  EXPECT_EQ(Utf8(data.GetValueAsString("FILE_NAME")), "wheel.KORPart");
  EXPECT_EQ(data.GetValueAsInteger("STATE"), 0);
  EXPECT_EQ(data.GetHeaderCount(), 2);
  EXPECT_EQ(Utf8(object.GetVtClass().GetName()), "KORVA Part");

  IVtBehavior defaults = store.GetDefaultBehavior();
  // The clone must be independent of the store's default: switching scripts off in it leaves the
  // default on, so other updates are not affected.
  IVtBehavior quiet = defaults.Clone();
  quiet.SetInvokeScripts(false);
  EXPECT_TRUE(defaults.GetInvokeScripts());
  EXPECT_FALSE(quiet.GetInvokeScripts());
  ASSERT_EQ(object.SetValue("RQX_DESCRIPTION", KORVariant(u"front wheel")), 0);
  ASSERT_EQ(object.SetValue("RQX_MASS", KORVariant(2.5)), 0);
  // The wrong type is refused when the value is set, before any update, and the 2.5 set just
  // before stays in place, as the later read shows.
  EXPECT_NE(object.SetValue("RQX_MASS", KORVariant(u"heavy")), 0);  // no number
  std::string trace;
  {
    // The inner block keeps the capture alive for the update only, so the trace searched below
    // holds no lines from other calls.
    KORPdmTraceCapture capture([&trace](std::string_view line) { trace += std::string(line) + "\n"; });
    ASSERT_EQ(object.UpdateEx(quiet), 0);
  }
  EXPECT_NE(trace.find("scripts off"), std::string::npos) << trace;

  // The value is in the PDM: a fresh retrieval reads it.
  IVtObject again = store.RetrieveObject(C::Part, ref.objectId);
  ASSERT_TRUE(again);
  EXPECT_EQ(Utf8(again.GetData().GetValueAsString("RQX_DESCRIPTION")), "front wheel");
  EXPECT_DOUBLE_EQ(again.GetData().GetValueAsDouble("RQX_MASS"), 2.5);
  // A clone carries the object's data with it, including the value set here and not only the
  // attributes first retrieved.
  EXPECT_EQ(Utf8(object.Clone().GetData().GetValueAsString("RQX_DESCRIPTION")), "front wheel");
  // An unknown object id or class id gives an unbound object, not an exception, so callers have to
  // test what they get.
  EXPECT_FALSE(store.RetrieveObject(C::Part, 999999));
  EXPECT_FALSE(store.NewObject(9999));
}

TEST_F(KORPdmAutomationTest, ARefusedUpdateChangesNothing) {
  Connection c = LoggedIn();
  const KORPdmObjectRef ref = Create(C::Part, WorkFile("nut.KORPart", "nut"));
  IVtObject object = c.session.GetObjectStore().RetrieveObject(C::Part, ref.objectId);
  // STATE belongs to the PDM itself.
  ASSERT_EQ(object.SetValue("STATE", KORVariant(LONG(3))), 0);
  // STATE is a known attribute, so SetValue accepts it; it is the update that refuses. An unknown
  // name, at the end of this test, already fails in SetValue.
  EXPECT_NE(object.Update(), 0);
  // A second object is retrieved because the first was itself given the 3 and could not show what
  // the PDM holds.
  IVtObject again = c.session.GetObjectStore().RetrieveObject(C::Part, ref.objectId);
  EXPECT_EQ(again.GetData().GetValueAsInteger("STATE"), 0);
  EXPECT_NE(object.SetValue("NO_SUCH_ATTRIBUTE", KORVariant(LONG(3))), 0);
}

TEST_F(KORPdmAutomationTest, RevisionsChildrenAndCollections) {
  Connection c = LoggedIn();
  const KORPdmObjectRef product = Create(C::Product, WorkFile("car.KORProduct", "car"));
  const KORPdmObjectRef part = Create(C::Part, WorkFile("axle.KORPart", "axle"));
  Link(product, part, "RQX_KORVA_COMPOSEDOF");
  IVtObjectStore store = c.session.GetObjectStore();
  IVtObject car = store.RetrieveObject(C::Product, product.objectId);

  // An object that was never revised is its own single revision, and so also its last one.
  IVtObjects revisions = car.RetrieveAllRevisions();
  ASSERT_EQ(revisions.GetCount(), 1);
  EXPECT_EQ(revisions.GetItem(0).GetObjectId(), product.objectId);
  EXPECT_EQ(car.RetrieveLastRevisionObject(2).GetObjectId(), product.objectId);

  IVtRecordList links = c.application.NewRecordList();
  // The call fills the caller's list with the links while it returns the children; row 0 describes
  // the link to the one child.
  IVtObjects children = car.RetrieveChildrenAndLinks(links);
  ASSERT_EQ(children.GetCount(), 1);
  EXPECT_EQ(children.GetItem(0).GetObjectId(), part.objectId);
  KORUnicodeString behavior;
  EXPECT_EQ(links.GetValueAsString("BEHAVIOR", 0, behavior), 0);
  EXPECT_EQ(Utf8(behavior), "RQX_KORVA_COMPOSEDOF");
  // An unbound list is accepted when the caller does not want the links, and the children come
  // back all the same.
  EXPECT_EQ(car.RetrieveChildrenAndLinks(IVtRecordList()).GetCount(), 1);

  IVtObjects collection = store.NewObjects();
  collection.Add(car);
  collection.Add(children.GetItem(0));
  // The collection gives one row for each object in the order added: row 0 is the car and row 1
  // the axle, which is why the part's id is expected in row 1.
  IVtRecordList rows = collection.GetData();
  ASSERT_EQ(rows.GetRecordCount(), 2);
  long id = 0;
  EXPECT_EQ(rows.GetValueAsInteger("OBJECT_ID", 1, id), 0);
  EXPECT_EQ(id, part.objectId);

  // A linked child is kept while links are checked; the parent can go, and its links with it.
  IVtBehavior checking = store.GetDefaultBehavior().Clone();
  checking.SetCheckLinksOnDelete(2);
  IVtObject axle = store.RetrieveObject(C::Part, part.objectId);
  // The axle is refused because the car still links to it, and the retrieval that follows proves
  // it was not removed before the refusal.
  EXPECT_NE(axle.DeleteEx(checking), 0);
  EXPECT_TRUE(store.RetrieveObject(C::Part, part.objectId));
  EXPECT_EQ(car.DeleteEx(checking), 0);
  EXPECT_FALSE(store.RetrieveObject(C::Product, product.objectId));
  // The same call on the same object that was refused above now succeeds, since deleting the car
  // took the link away. Deleting in the other order would fail.
  EXPECT_EQ(axle.DeleteEx(checking), 0);
}

TEST_F(KORPdmAutomationTest, RelationsOfAProjectFollowTheRolesSelectionAndConditions) {
  Connection c = LoggedIn();
  KORPdmRecord record;
  // A project is made from a name and has no file, so the Create helper does not serve here.
  ASSERT_TRUE(record.SetValue("RQX_NAME", KORPdmValue("Bikes")).IsOk());
  KORPdmObjectRef project;
  ASSERT_TRUE(CoreSession().ObjectStore().CreateObject(C::Project, record, project).IsOk());
  const KORPdmObjectRef frame = Create(C::Part, WorkFile("frame.KORPart", "frame"));
  const KORPdmObjectRef fork = Create(C::Part, WorkFile("fork.KORPart", "fork"));
  const KORPdmObjectRef drawing = Create(C::Drawing, WorkFile("frame.KORDrawing", "sheet"));
  // The order of linking matters: the parts come back in it, and the first result below is
  // expected to be the frame.
  for (auto document : {frame, fork, drawing}) Link(project, document, "RQX_PROJECT_DOCUMENTS");

  IVtObjectStore store = c.session.GetObjectStore();
  IVtObject bikes = store.RetrieveObject(C::Project, project.objectId);
  // Each call builds a new definition, so the condition of one run cannot carry over into another.
  auto relations = [&](bool withCondition) {
    IVtQueryDefinition query = store.NewQueryDefinition();
    query.GetRoles().Add(C::Part, "S");
    query.GetRoles().Add(C::ProjectLink, "L");
    query.GetSelect().Add("FILE_NAME", "L", 0);
    // Of the three linked documents the role leaves frame and fork; this condition then leaves the
    // fork alone, so the counts go from 2 to 1.
    if (withCondition) query.GetConditions().Add("FILE_NAME", "=", KORVariant(u"fork.KORPart"));
    return bikes.RetrieveRelations(query);
  };
  IVtObjects parts = relations(false);
  ASSERT_EQ(parts.GetCount(), 2);  // the drawing is not of the class of role S
  EXPECT_EQ(Utf8(parts.GetItem(0).GetData().GetValueAsString("FILE_NAME")), "frame.KORPart");
  IVtObjects forks = relations(true);
  ASSERT_EQ(forks.GetCount(), 1);
  EXPECT_EQ(forks.GetItem(0).GetObjectId(), fork.objectId);
}

TEST_F(KORPdmAutomationTest, ASimpleQueryRunsOneReadOnlySelect) {
  Connection c = LoggedIn();
  IVtObjectStore store = c.session.GetObjectStore();
  IVtMetaInfo meta = c.session.GetMetaInfo();
  // The table name is taken from the class and not written out. The single row expected below is a
  // project present from the start, as this test creates none; it must be marked as a template.
  const KORUnicodeString table = meta.GetVtClass(C::Project).GetTableName();
  IVtSimpleQuery query = store.NewSimpleQuery();
  query.SetSelectStatement(KORUnicodeString("SELECT CLASS_ID,OBJECT_ID,CN_TEMPLATE_PROJECT FROM ") + table);
  ASSERT_EQ(query.Run(), 0);
  IVtRecordList result = query.GetQueryResult();
  ASSERT_EQ(result.GetRecordCount(), 1);
  bool templateProject = false;
  EXPECT_EQ(result.GetValueAsBoolean("CN_TEMPLATE_PROJECT", 0, templateProject), 0);
  EXPECT_TRUE(templateProject);

  // These are a plain delete, a delete behind a harmless select, and an update. The second shows
  // that looking at the first word of the statement would not be enough.
  for (const char* text : {"DELETE FROM RQX_PROJECT", "SELECT 1; DELETE FROM RQX_PROJECT", "UPDATE RQX_PROJECT SET RQX_NAME='x'"}) {
    SCOPED_TRACE(text);
    IVtSimpleQuery refused = store.NewSimpleQuery();
    refused.SetSelectStatement(text);
    // A refused statement throws instead of answering a status, and the query is left without a
    // result.
    EXPECT_THROW(refused.Run(), KORAutomationError);
    EXPECT_FALSE(refused.GetQueryResult());
  }
  // The first query runs again to show that its one project row is still there after the refused
  // deletes; it also shows that a query object can be run more than once.
  ASSERT_EQ(query.Run(), 0);
  EXPECT_EQ(query.GetQueryResult().GetRecordCount(), 1);
}

// The statement names its parameters; their values come from row 0 of the query's parameter list and are
// bound, so a value is never read as part of the statement.
TEST_F(KORPdmAutomationTest, ASimpleQueryBindsItsNamedParametersFromItsParameterList) {
  Connection c = LoggedIn();
  IVtObjectStore store = c.session.GetObjectStore();
  // The class id is looked up by name and then stands in the statement where a table name would
  // be.
  const short fileType = c.session.GetMetaInfo().GetVtClassByName("File Type").GetClassId();
  auto run = [&](const char* name) {
    IVtSimpleQuery query = store.NewSimpleQuery();
    query.SetSelectStatement(KORUnicodeString::Format("SELECT * FROM %d WHERE RQX_NAME=$PARAM1", int(fileType)));
    // This is the query's own list, so the value filled in after it was obtained is what Run
    // binds. The column's name must match the parameter in the statement, without the dollar sign.
    IVtRecordList parameters = query.GetParameters();
    EXPECT_EQ(parameters.AddHeader("PARAM1", 255, 1), 0);
    EXPECT_EQ(parameters.SetValueAsString("PARAM1", 0, name), 0);
    EXPECT_EQ(query.Run(), 0);
    return query.GetQueryResult().GetRecordCount();
  };
  EXPECT_EQ(run("KORPart"), 1);
  EXPECT_EQ(run("NoSuchType"), 0);
  // Pasted into the statement this would read RQX_NAME='x' OR '1'='1' and match every row. Bound,
  // it is compared as one odd name and matches none.
  EXPECT_EQ(run("x' OR '1'='1"), 0);

  // The same statement with no value for its parameter must throw, not run and quietly find
  // nothing.
  IVtSimpleQuery unbound = store.NewSimpleQuery();
  unbound.SetSelectStatement(KORUnicodeString::Format("SELECT * FROM %d WHERE RQX_NAME=$PARAM1", int(fileType)));
  EXPECT_THROW(unbound.Run(), KORAutomationError);
}

TEST_F(KORPdmAutomationTest, TheFileCatalogueKnowsWhatThePdmPutAtAPath) {
  Connection c = LoggedIn();
  const std::string path = WorkFile("hub.KORPart", "hub");
  const KORPdmObjectRef hub = Create(C::Part, path);
  const std::string stray = WorkFile("stray.KORPart", "stray");
  // Only the hub is made an object and checked in; the stray file exists on disk alone. Together
  // with a path that does not exist they give the three outcomes checked below.
  ASSERT_TRUE(CoreSession().LifeCycle().CheckIn(hub).IsOk());

  IVtClientContextService service(c.session.GetService("VantaClientContextService.VtClientContextService"));
  IVtFileCatalog catalogue = service.GetClientContext().FileCatalog();
  ASSERT_TRUE(catalogue);
  IVtFileIdentifiers identifiers = catalogue.NewVtFileIdentifiers();
  identifiers.SetKeyType(0);
  // An unsupported key type is refused by an exception, and the type 0 set before stays usable for
  // the paths added next.
  EXPECT_THROW(identifiers.SetKeyType(3), KORAutomationError);
  // The results come back in the order the paths are added, one for each, including those not
  // found. Items 0, 1 and 2 below depend on it.
  for (const std::string& p : {path, stray, std::string("/nowhere/none.KORPart")}) identifiers.Add(p.c_str());
  IVtResultItems items = catalogue.GetFileItems(identifiers, catalogue.NewVtRetrieveFilter());
  ASSERT_EQ(items.GetCount(), 3);

  IVtResultItem found = items.GetItem(0);
  EXPECT_EQ(found.GetReturnCode(), 0);
  IVtFile file = found.GetVtFile();
  EXPECT_TRUE(file.GetExistsInCatalog());
  EXPECT_TRUE(file.GetExistsInFileSystem());
  EXPECT_EQ(file.GetFileVersion(), 1);
  EXPECT_EQ(Utf8(file.GetFileId()), "hub.KORPart");
  // The file's id and component name lead back to the PDM object, so a caller starting from a path
  // can reach the object behind it.
  IVtObject object = IVtSessionUtil(c.session.GetService("VtUtil"))
                         .GetObjectByFileIdentityAndComponent(file.GetFileId(), file.GetPrimaryComponentName());
  EXPECT_EQ(object.GetObjectId(), hub.objectId);

  // Code 1 is a file on disk that the catalogue does not know, and it still has a file object to
  // ask. Code 2 is a path with no file, where the file object itself is unbound and must be tested
  // before use.
  EXPECT_EQ(items.GetItem(1).GetReturnCode(), 1);
  EXPECT_FALSE(items.GetItem(1).GetVtFile().GetExistsInCatalog());
  EXPECT_EQ(items.GetItem(2).GetReturnCode(), 2);
  EXPECT_FALSE(items.GetItem(2).GetVtFile());

  // The question is asked of the folder holding the file, not of the file.
  EXPECT_TRUE(catalogue.IsPartOfSharedWorkspace(std::filesystem::path(path).parent_path().string().c_str()));
  EXPECT_FALSE(catalogue.IsPartOfSharedWorkspace("/tmp"));
}

TEST_F(KORPdmAutomationTest, AQueryFindsDocumentsByFileNameAndRevisionWithBoundValues) {
  Connection c = LoggedIn();
  const KORPdmObjectRef bolt = Create(C::Part, WorkFile("bolt.KORPart", "bolt"));
  Create(C::Part, WorkFile("screw.KORPart", "screw"));
  IVtQuery query = c.session.GetObjectStore().NewQuery();
  IVtQueryDefinition definition = query.GetDefinition();
  // The role names the Document class, yet the objects found are parts, so a role is not limited
  // to objects of exactly its class.
  definition.GetRoles().Add(C::Document, "RQXX_RELATED_ITEM_ID");
  for (const char* column : {"CLASS_ID", "OBJECT_ID", "REVISION"}) definition.GetSelect().Add(column, "RQXX_RELATED_ITEM_ID", 0);
  IVtQueryConditions where = definition.GetConditions();
  // The conditions belong to the one query that every search reuses, so they are cleared first.
  // Otherwise a second search would ask for two different file names at once and find nothing.
  auto find = [&](const char16_t* name) {
    where.Clear();
    where.Add("CAD_REF_FILE_NAME", "=", KORVariant(name), "");
    where.Add("REVISION", "=", KORVariant(u"A"), "");
    EXPECT_EQ(query.Run(), 0);
    return query.GetResult();
  };
  IVtRecordList found = find(u"bolt.KORPart");
  ASSERT_EQ(found.GetRecordCount(), 1);
  long id = 0;
  EXPECT_EQ(found.GetValueAsInteger("OBJECT_ID", 0, id), 0);
  EXPECT_EQ(id, bolt.objectId);
  // A quote in a value is only a value.
  EXPECT_EQ(find(u"bolt.KORPart' OR '1'='1").GetRecordCount(), 0);
  // The first result still holds its bolt row although the same query has since run again and
  // found nothing. Joined with the screw's row it makes 1 + 1 = 2.
  IVtRecordList all = c.application.NewRecordList();
  all.Cat(found);
  all.Cat(find(u"screw.KORPart"));
  EXPECT_EQ(all.GetRecordCount(), 2);
  // A comparison the PDM does not know is refused.
  where.Clear();
  where.Add("REVISION", "; DROP TABLE", KORVariant(u"A"));
  // Here a refusal comes back as a nonzero status, unlike the simple query, which throws.
  EXPECT_NE(query.Run(), 0);
}

TEST_F(KORPdmAutomationTest, AnObjectsNotesAreAddedAndReadWithTheirKindTextAndAuthor) {
  Connection c = LoggedIn();
  const KORPdmObjectRef ref = Create(C::Part, WorkFile("shaft.KORPart", "shaft"));
  IVtObject shaft = c.session.GetObjectStore().RetrieveObject(C::Part, ref.objectId);
  // The empty start makes the count of 2 below exact: the two accepted notes are there and the
  // refused one left no trace.
  ASSERT_EQ(shaft.GetNotes().GetCount(), 0);
  ASSERT_EQ(shaft.AddNote(KORPdmNoteKind::Revision, "First release"), 0);
  ASSERT_EQ(shaft.AddNote(2, "Checked by QA"), 0);
  EXPECT_NE(shaft.AddNote(2, ""), 0) << "a note without a text is refused";

  // The object is retrieved anew so that the notes are read from the PDM. They come back in the
  // order they were added.
  IVtNotes notes = c.session.GetObjectStore().RetrieveObject(C::Part, ref.objectId).GetNotes();
  ASSERT_EQ(notes.GetCount(), 2);
  EXPECT_EQ(notes.GetItem(0).GetKind(), KORPdmNoteKind::Revision);
  EXPECT_EQ(Utf8(notes.GetItem(0).GetText()), "First release");
  // The caller passes no author or date; the author is the user logged in, and the date is only
  // required to be set.
  EXPECT_EQ(Utf8(notes.GetItem(0).GetAuthor()), "admin");
  EXPECT_GT(notes.GetItem(0).GetDate(), 0);
  EXPECT_EQ(notes.GetItem(1).GetKind(), 2);
  EXPECT_EQ(Utf8(notes.GetItem(1).GetText()), "Checked by QA");
}
