// VTCOMUtil look-ups: classes and their parents, operations, class attributes, last revisions, the template
// project, the documents of a project for New From, the object of a given revision, the record of chosen
// attributes of a PDM object and the identifier text of a document's object.
#include "KORIDBItemInPDM.h"
#include "KORVtiDBConnection.h"
#include "session/KORVtiSessionHooks.h"
#include "KORString.h"
#include "KORVtiDlgService.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

using namespace VTCOMUtilDetail;

// Answers questions about PDM classes, objects, revisions and projects by walking from the
// connected session, or from wrappers attached by class, to the wanted entry. Results travel
// through output parameters or a returned wrapper, and an unbound wrapper on the way ends most
// walks with a failure status. Functions returning short use 0 for success and 1 for failure, and
// the project look-ups add 10 for "nothing suitable found"; others return an HRESULT or a bool.
// Several look-ups build on each other: the search for a given revision reads each candidate
// through the current-revision look-up, and the identifier text comes from the shared attribute
// reader.
short S_GetClassNameFromClassID(short classId, KORUnicodeString& className) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_GetClassNameFromClassID");
  if (!IsConnected()) return 1;
  IVtClass vtClass = ConnectedMetaInfo().GetVtClass(classId);
  if (!vtClass) return 1;
  className = vtClass.GetName();
  return 0;
}

// The item must offer the KORIDBItemInPDM interface, which supplies the IDs; its class ID then
// goes through the look-up by ID. className is left alone on failure.
short S_GetClassNameFromDBItem(const KORIDBItemInt_var& item, KORUnicodeString& className) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_GetClassNameFromDBItem");
  if (!IsConnected() || !item) return 1;
  KORIDBItemInPDM_var inPdm(item.get());
  if (!inPdm) return 1;
  int32_t objectId = 0;
  int16_t classId = 0;
  if (FAILED(inPdm->GetObjectID(objectId)) || FAILED(inPdm->GetClassID(classId))) return 1;
  return S_GetClassNameFromClassID(classId, className);
}

bool S_GetParentClassName(const KORUnicodeString& className, KORUnicodeString& parentName) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_GetParentClassName");
  if (!IsConnected()) return false;
  try {
    IVtMetaInfo meta = ConnectedMetaInfo();
    // The parent is first reduced to its ID and then fetched again from the meta information. An
    // ID of 0 or less is taken as "no parent" and answers false with parentName unchanged.
    const short parentId = meta.GetVtClassByName(className).GetParentClass().GetClassId();
    if (parentId <= 0) return false;
    IVtClass parent = meta.GetVtClass(parentId);
    if (!parent) return false;
    parentName = parent.GetName();
    return true;
  } catch (const KORAutomationError&) {
    return false;
  }
}

// An unknown name gives -1, which the copy request tests for before it queues anything. Errors of
// the layer pass through to the caller; both copy functions call this inside their own try block.
short S_GetOperIdByName(const KORUnicodeString& operationName) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_GetOperIdByName");
  IVtOperation operation = ConnectedMetaInfo().GetVtOperationByName(operationName);
  return operation ? operation.GetId() : short(-1);
}

short GetAllClassAttributes(const KORUnicodeString& className, IVtClassAttributes& attributes) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetAllClassAttributes");
  try {
    IVtClass vtClass;
    if (AttachVtClassByName(vtClass, className) != 0) return 1;
    IVtClassAttributes found = vtClass.GetAttributes();
    if (!found) return 1;
    // The caller's collection is replaced only here, once the new one is known to be bound, so a
    // failure leaves the old one in place.
    attributes = std::move(found);
    return 0;
  } catch (const KORAutomationError&) {
    return 1;
  }
}

// Both lists grow together, so the same position in each names the same attribute. They are not
// cleared first: with three attributes of which the second is a service one, two entries are added
// to whatever the lists already hold.
void GetNonServiceAttributeNames(const IVtClassAttributes& attributes, KORListValKORUnicodeString& externalNames,
                                 KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetNonServiceAttributeNames");
  const long count = attributes.GetCount();
  for (long i = 0; i < count; ++i) {
    IVtClassAttribute attribute = attributes.GetItem(i);
    if (!attribute || attribute.GetService()) continue;
    externalNames.Append(attribute.GetExternalName());
    names.Append(attribute.GetName());
  }
}

HRESULT GetLatestObjectID(short classId, long objectId, long& latestObjectId, int mode) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetLatestObjectID");
  if (!IsConnected()) return E_FAIL;
  // A nonzero mode asks with 1 and zero asks with 3. GetStateOfLatestRevision maps its own mode to
  // other values (3 and 2), so a mode cannot be carried from one function to the other unchanged.
  IVtObject last = ObjectOf(classId, objectId).RetrieveLastRevisionObject(mode ? 1 : 3);
  if (!last) return E_FAIL;
  latestObjectId = last.GetObjectId();
  return S_OK;
}

namespace {

// Revisions are read at this display size unless the mapping of the object's class gives REVISION another.
constexpr int16_t DefaultRevisionDisplaySize = 1000;

// The REVISION text of an object, as the host shows it, cut to the display size.
HRESULT ReadRevision(const IVtObject& object, int16_t displaySize, KORUnicodeString& revision) {
  // This test also covers GetLatestRevision, which passes the last revision on without checking
  // that there is one.
  if (!object) return E_FAIL;
  return KORVtiObjectAttributeValue(object, "REVISION", revision, displaySize);
}

// The display size the mapping data of the object's class gives REVISION, else the default.
int16_t RevisionDisplaySizeOf(const IVtObject& object) {
  // An object without a class has no mapping to look up, so it falls back to 1000 as well.
  IVtClass vtClass = object.GetVtClass();
  if (!vtClass) return DefaultRevisionDisplaySize;
  return KORVtiRevisionDisplaySize(vtClass.GetName(), DefaultRevisionDisplaySize);
}

}  // namespace

// The object is fetched from the store by both IDs, and a zero sizeFlag reads REVISION at the
// default size of 1000 without consulting the mapping.
HRESULT GetCurrentRevision(short classId, long objectId, KORUnicodeString& revision, int sizeFlag) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetCurrentRevision");
  if (!IsConnected()) return E_FAIL;
  IVtObject object = ObjectOf(classId, objectId);
  if (!object) return E_FAIL;
  // With the size flag, REVISION takes the display size the mapping data of the object's class gives it;
  // a class without mapping data keeps the default.
  return ReadRevision(object, sizeFlag ? RevisionDisplaySizeOf(object) : DefaultRevisionDisplaySize, revision);
}

// The text belongs to the last revision, not to the object passed in, and is read at the default
// size; there is no size flag here. The mode picks the same values as in GetLatestObjectID.
HRESULT GetLatestRevision(short classId, long objectId, KORUnicodeString& revision, int mode) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetLatestRevision");
  if (!IsConnected()) return E_FAIL;
  IVtObject object = ObjectOf(classId, objectId);
  if (!object) return E_FAIL;
  return ReadRevision(object.RetrieveLastRevisionObject(mode ? 1 : 3), DefaultRevisionDisplaySize, revision);
}

HRESULT GetStateOfLatestRevision(long objectId, short classId, int& state, int mode) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetStateOfLatestRevision");
  // Set before any check, so a failed call leaves 0 too. Callers must test the returned status
  // before they read 0 as "own last revision".
  state = 0;
  // The session comes from the database connection here, not from ConnectedSession, and a failure
  // to get it is returned with its own code.
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  if (!connection || !connection->IsConnected()) return E_FAIL;
  IVtCADInterface cad;
  IVtSession session;
  const HRESULT result = connection->GetVtSession(cad, session);
  if (FAILED(result)) return result;
  // Without a CAD-integration object no revision was asked: that is no "own last revision".
  if (!cad) return E_FAIL;
  // Each step is taken only if the one before is bound, so a missing session, store, object or
  // revision ends in the single test of last below.
  IVtObjectStore store = session ? session.GetObjectStore() : IVtObjectStore();
  IVtObject object = store ? store.RetrieveObject(classId, objectId) : IVtObject();
  IVtObject last = object ? object.RetrieveLastRevisionObject(mode ? 3 : 2) : IVtObject();
  if (!last) return E_FAIL;
  // Callers read 0 as "the object is its own last revision": only another revision's state is asked.
  if (last.GetObjectId() == objectId) return result;
  // The order matters: STATE has to be requested before the retrieval, and the record holds it
  // only afterwards.
  last.AddAttributes("STATE");
  last.RetrieveAttributes();
  if (IVtRecord record = last.GetData()) state = static_cast<int>(record.GetValueAsInteger("STATE"));
  return result;
}

// Walks the revisions in the order the PDM lists them and stops at the first whose REVISION text
// equals the given one. The two output IDs are written only on that match, and a search without
// one answers E_FAIL.
HRESULT GetObjectIDforGivenRevision(long objectId, short classId, const KORUnicodeString& revision,
                                    long& revisionObjectId, short& revisionClassId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetObjectIDforGivenRevision");
  try {
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return E_FAIL;
    object.SetObjectId(objectId);
    object.AddAllAttributes();
    object.Retrieve();
    IVtClass vtClass = object.GetVtClass();
    // The class and its attributes must be available before the revisions are asked for; otherwise
    // the search ends here.
    if (!vtClass || !vtClass.GetAttributes()) return E_FAIL;
    IVtObjects revisions = object.RetrieveAllRevisions();
    const long count = revisions ? revisions.GetCount() : 0;
    for (long i = 0; i < count; ++i) {
      IVtObject candidate = revisions.GetItem(i);
      if (!candidate) continue;
      const long candidateObject = candidate.GetObjectId();
      const short candidateClass = candidate.GetClassId();
      KORUnicodeString text;
      // A candidate whose revision cannot be read is passed over like one that differs, so it does
      // not end the search. Size flag 0 means the texts are compared as read at the default
      // display size, whatever the class mapping says.
      if (FAILED(GetCurrentRevision(candidateClass, candidateObject, text, 0)) || text != revision) continue;
      revisionObjectId = candidateObject;
      revisionClassId = candidateClass;
      return S_OK;
    }
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  return E_FAIL;
}

// The record list serves as a list of wanted columns: the item fills it, RQX_ID is added, and the
// object is then read for those headers.
HRESULT GetTheIDNamefromDBItem(const KORIDBItemInt_var& item, KORUnicodeString& idName) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetTheIDNamefromDBItem");
  if (!IsConnected() || !item) return E_FAIL;
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return E_FAIL;
  KORIDBItemInPDM_var identity(item.get());
  if (!identity) return E_FAIL;
  const HRESULT result = identity->GetRecordList(list);
  if (FAILED(result)) return result;
  // This must come before the attribute read, which requests only the columns the list has headers
  // for once it has at least one.
  RecListAddHeader(list, "RQX_ID", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  int32_t itemObjectId = 0;
  int16_t itemClassId = 0;
  if (FAILED(identity->GetObjectID(itemObjectId)) || FAILED(identity->GetClassID(itemClassId))) return E_FAIL;
  IVtRecord record = S_GetObjectAttributes(list, itemObjectId, itemClassId);
  if (!record) return E_FAIL;
  idName = record.GetValueAsString("RQX_ID");
  // The status of GetRecordList is passed on, so a success code other than S_OK reaches the
  // caller.
  return result;
}

namespace {

// Letters, digits and underscores, starting with no digit: a column or table name and nothing more.
bool IsPlainName(const KORUnicodeString& name) {
  const std::u16string& text = name.Std();
  // The empty test comes first because the first character is read right after it. "DOC_2" passes;
  // "2DOC", "A.B", "A B" and names with accented letters are refused.
  if (text.empty() || (text[0] >= u'0' && text[0] <= u'9')) return false;
  for (char16_t c : text)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_')) return false;
  return true;
}

}  // namespace

// Looks in the table of the class for the first row whose yes/no attribute is on. The answer is 0
// with both IDs set, 10 when the table is empty or no row is on, and 1 on failure.
short GetObjectIdClassIdFromProject(const KORUnicodeString& className, const KORUnicodeString& yesNoAttribute,
                                    long& objectId, short& classId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetObjectIdClassIdFromProject");
  try {
    IVtSession session = ConnectedSession();
    IVtObjectStore store = session.GetObjectStore();
    IVtSimpleQuery query = store.NewSimpleQuery();
    IVtMetaInfo meta = session.GetMetaInfo();
    if (!session || !store || !query || !meta) return 1;
    const KORUnicodeString table = meta.GetVtClassByName(className).GetTableName();
    // Both pieces come from the module (a fixed attribute name) and the PDM's meta information (a class's
    // table); they are pasted into the statement only when they are plain names, so nothing else can be.
    if (!IsPlainName(yesNoAttribute) || !IsPlainName(table)) return 1;
    query.SetSelectStatement(KORUnicodeString::Format("SELECT CLASS_ID,OBJECT_ID,%s FROM %s",
                                                      yesNoAttribute.ConvertToChar(), table.ToUTF8().c_str()));
    query.Run();
    IVtRecordList result = query.GetQueryResult();
    if (!result) return 1;
    const long count = result.GetRecordCount();
    if (count < 1) return 10;
    for (long row = 0; row < count; ++row) {
      bool on = false;
      // A row whose flag cannot be read as a Boolean is treated as switched off and the search
      // goes on.
      if (result.GetValueAsBoolean(yesNoAttribute, row, on) != 0 || !on) continue;
      // Both IDs are read into locals first, so that a failure on either leaves the caller's pair
      // unchanged.
      long foundObject = 0, foundClass = 0;
      if (result.GetValueAsInteger("OBJECT_ID", row, foundObject) != 0 ||
          result.GetValueAsInteger("CLASS_ID", row, foundClass) != 0)
        return 1;
      objectId = foundObject;
      classId = static_cast<short>(foundClass);
      return 0;
    }
    // With no row switched on, the first row's object ID is still handed out, but classId stays as
    // it was. Rows 7 and 9, both off, give objectId 7 and the answer 10, so classId may be relied
    // on only after 0.
    long first = 0;
    if (result.GetValueAsInteger("OBJECT_ID", 0, first) == 0) objectId = first;
    return 10;
  } catch (const KORAutomationError&) {
    return 1;
  }
}

// "Last" means the highest OBJECT_ID in the table of the class: IDs 3, 8 and 5 give 8, and an
// empty table gives 0 with a success status.
short GetLastObjectIdOfClass(const KORUnicodeString& className, long& objectId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetLastObjectIdOfClass");
  try {
    IVtSession session = ConnectedSession();
    IVtObjectStore store = session ? session.GetObjectStore() : IVtObjectStore();
    IVtSimpleQuery query = store ? store.NewSimpleQuery() : IVtSimpleQuery();
    IVtMetaInfo meta = session ? session.GetMetaInfo() : IVtMetaInfo();
    if (!query || !meta) return 1;
    IVtClass vtClass = meta.GetVtClassByName(className);
    if (!vtClass) return 1;
    // The table name comes from the PDM's meta information and is pasted only when it is a plain name.
    const KORUnicodeString table = vtClass.GetTableName();
    if (!IsPlainName(table)) return 1;
    // MAX over an empty table is null, which COALESCE turns into 0. The alias gives the column the
    // name under which it is read below.
    query.SetSelectStatement(
        KORUnicodeString::Format("SELECT COALESCE(MAX(OBJECT_ID), 0) AS LAST_OBJECT_ID FROM %s", table.ToUTF8().c_str()));
    // The status has to be tested here: a failed query must not pass for an empty class, which
    // would answer 0 as the last ID.
    if (query.Run() != 0) return 1;
    IVtRecordList result = query.GetQueryResult();
    if (!result) return 1;
    long last = 0;
    // No row, or a null maximum: the class holds no object yet.
    if (result.GetRecordCount() < 1 || result.GetValueAsInteger("LAST_OBJECT_ID", 0, last) != 0) last = 0;
    objectId = last;
    return 0;
  } catch (const KORAutomationError&) {
    return 1;
  }
}

namespace {

// The first class from `from` whose table is `table`; unbound when none.
IVtClass ClassWithTable(const IVtClasses& classes, long from, const KORUnicodeString& table) {
  // Unbound entries are skipped, and table names must match exactly, including their case.
  for (long i = from; i < classes.GetCount(); ++i) {
    IVtClass vtClass = classes.GetItem(i);
    if (vtClass && vtClass.GetTableName().Std() == table.Std()) return vtClass;
  }
  return IVtClass();
}

}  // namespace

// Chooses a project class and a document class, finds the class that links them, and asks the
// project for its relations through a query definition built from these. It answers 0 with
// objects, 10 when a class is not found or the project has no documents, and 1 on failure. When
// the query finds nothing, objects is still replaced by the empty collection.
short GetVtObjectsFromASelectedProject(long projectObjectId, short projectClassId, IVtObjects& objects) {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetVtObjectsFromASelectedProject");
  try {
    IVtSession session = ConnectedSession();
    IVtObjectStore store = session.GetObjectStore();
    IVtObject project = store.RetrieveObject(projectClassId, projectObjectId);
    IVtQueryDefinition definition = store.NewQueryDefinition();
    IVtMetaInfo meta = session.GetMetaInfo();
    IVtClasses classes = meta.GetVtClassesOfType(1);
    if (!session || !store || !project || !definition || !meta || !classes || classes.GetCount() < 1) return 1;

    KORUnicodeString documentTable, projectTable;
    // The statuses are not looked at: a failed read leaves the text empty, and an empty text
    // selects the automatic choice of class below.
    VR_GetPrivateProfileString(KORVtiSettings::DocumentTableNameForNewFrom, documentTable);
    VR_GetPrivateProfileString(KORVtiSettings::ProjectTableNameForNewFrom, projectTable);

    IVtClass projectClass = projectTable.IsEmpty() ? classes.GetItem(0) : ClassWithTable(classes, 0, projectTable);
    // A configured table that no class has is answered with 10, while a missing first class, when
    // nothing is configured, counts as a failure.
    if (!projectClass) return projectTable.IsEmpty() ? 1 : 10;
    IVtClass documentClass;
    if (documentTable.IsEmpty()) {
      // Item 0 is the default project class, so the search starts at 1 and takes the first class
      // whose table is not USERS. With the tables PROJECTS, USERS and DOCS it settles on the
      // third. The loop condition ends the search as soon as a class is held.
      for (long i = 1; i < classes.GetCount() && !documentClass; ++i) {
        IVtClass candidate = classes.GetItem(i);
        if (!candidate) return 1;
        if (candidate.GetTableName().Std() != u"USERS") documentClass = std::move(candidate);
      }
    } else {
      documentClass = ClassWithTable(classes, 0, documentTable);
    }
    if (!documentClass) return 10;
    const short documentId = documentClass.GetClassId();
    const short projectId = projectClass.GetClassId();

    IVtSimpleQuery linkQuery = store.NewSimpleQuery();
    linkQuery.SetMaxRecords(-1);
    // A composition row may name the two classes in either order, so the condition asks for both.
    // With document class 5 and project class 9 it accepts the pairs (5, 9) and (9, 5).
    linkQuery.SetSelectStatement(KORUnicodeString::Format(
        "SELECT CLASS_ID FROM RQX_CLASS_COMPOSITION WHERE ( LNK1_CLASS_ID=%d and LNK2_CLASS_ID=%d ) OR "
        "( LNK1_CLASS_ID=%d and LNK2_CLASS_ID=%d )",
        documentId, projectId, projectId, documentId));
    linkQuery.Run();
    IVtRecordList links = linkQuery.GetQueryResult();
    if (!links || links.GetRecordCount() < 1) return 1;
    long linkClassId = 0;
    // The value is read under the name the result itself gives its first column, and only the
    // first row is used when several link classes join the pair.
    if (links.GetValueAsInteger(links.GetHeaderName(0), 0, linkClassId) != 0) return 1;

    IVtQueryRoles roles = definition.GetRoles();
    if (!roles) return 1;
    roles.Add(documentId, "S");
    roles.Add(static_cast<short>(linkClassId), "L");
    IVtQueryResultAttributes select = definition.GetSelect();
    IVtClassAttributes attributes = documentClass.GetAttributes();
    if (!select || !attributes) return 1;
    long added = 0;
    for (long i = 0; i < attributes.GetCount(); ++i, ++added) select.Add(attributes.GetItem(i).GetName(), "L", 0);
    // A query definition that selects no attribute is not run.
    if (added == 0) return 1;

    // Roles and selected attributes must already be in the definition, since this call runs it
    // from the project.
    IVtObjects found = project.RetrieveRelations(definition);
    if (!found) return 1;
    // The count is taken before the move, because found must not be used once its content has gone
    // to the caller.
    const long count = found.GetCount();
    objects = std::move(found);
    return count < 1 ? 10 : 0;
  } catch (const KORAutomationError&) {
    return 1;
  }
}

namespace {

// Common body of both S_GetObjectAttributes overloads. A null list, or one without headers, asks
// for every attribute of the object; otherwise the headers choose them. A failure gives an unbound
// record instead of an exception, so callers have to test what they get.
IVtRecord ObjectAttributes(const IVtRecordList* recordList, long objectId, short classId, const char* ending) {
  try {
    IVtClass vtClass;
    IVtObject object;
    AttachVtClass(vtClass, classId);  // statuses not tested: the unbound wrappers answer no record below
    AttachVtObject(object, classId);
    object.SetObjectId(objectId);
    const long headers = recordList ? recordList->GetHeaderCount() : 0;
    if (headers != 0) {
      for (long i = 0; i < headers; ++i) {
        const KORUnicodeString name = recordList->GetHeaderName(i);
        // Headers the class has no attribute for are left out of the request. With headers STATE
        // and FOO on a class that knows only STATE, just STATE is requested.
        if (vtClass.AttributeExists(name)) object.AddAttributes(name);
      }
    } else {
      object.AddAllAttributes();
    }
    // The retrieval works on the names added above, and GetData is read only after it.
    object.RetrieveAttributes();
    return object.GetData();
  } catch (const KORAutomationError&) {
    // The error is reported only when a user interface is in use; otherwise the unbound record is
    // the only sign of it. The ending completes the sentence: class 12, object 345 and " failed."
    // give "Object ID is: 345 failed."
    if (KORVtiUseUI())
      AddErrorToReport("ERR_0023", "KORVantorelIntegration.KORNls",
                       KORUnicodeString::Format("Get attributes on Vantorel Object whose Class ID is: %d and whose "
                                                "Object ID is: %ld%s",
                                                classId, objectId, ending));
    return IVtRecord();
  }
}

}  // namespace

// Only the headers of the list are read; its rows play no part, and the values come back in the
// returned record.
IVtRecord S_GetObjectAttributes(const IVtRecordList& recordList, long objectId, short classId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_GetObjectAttributes");
  return ObjectAttributes(&recordList, objectId, classId, " ");
}

// Without a list to choose columns, all attributes are requested, which can fetch much more than
// the overload with headers.
IVtRecord S_GetObjectAttributes(long objectId, short classId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_GetObjectAttributes");
  return ObjectAttributes(nullptr, objectId, classId, " failed.");
}
