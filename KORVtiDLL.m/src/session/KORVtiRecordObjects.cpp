// The PDM objects' blocks of capture and replay: a chosen object by its identifiers, the logged-in user, and
// chosen documents by file name and revision, found again in the PDM on replay.
#include "session/KORVtiRecord.h"

#include <string>
#include <utility>
#include <vector>

#include "session/KORVantorelServices.h"
#include "KORVtiDBConnection.h"
#include "session/KORVtiRecordState.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

namespace {

using KORVtiRecordState::NextIsBlockEnd;
using KORVtiRecordState::NextValueIs;
using KORVtiRecordState::Trace;
using KORVtiRecordState::TraceScope;

// Used by replay alone: the look-ahead and the read in BuildConnectionDataFromRecordData must ask
// for the same name.
constexpr const char* kPassword = "Password";

}  // namespace

// Neither reference is changed. A value that fails to write is traced but doesn't stop the block
// from being ended, so the block keeps its place in the file's sequence.
void BuildRecordDataFromCIDOID(const KORUnicodeString& type, short& classId, long& objectId) {
  TraceScope scope("BuildRecordDataFromCIDOID");
  KORVtiRecordBlock block(KORVtiRecordCapture, type.ToKORString());
  if (!block.IsStarted()) return;
  // Goes through the int overload; BuildCIDOIDFromRecordData reads it back as int and narrows it
  // to short again.
  if (FAILED(AddDataToVtiState(block.Handle(), "Class ID", static_cast<int>(classId))))
    Trace("== KORVtiRecord::BuildRecordDataFromCIDOID: Writing Class ID data in the XML failed !!!");
  if (FAILED(AddDataToVtiState(block.Handle(), "Object ID", objectId)))
    Trace("== KORVtiRecord::BuildRecordDataFromCIDOID: Writing Objetc ID data in the XML failed !!!");
  scope.Return(block.End());
}

// Reads in the order BuildRecordDataFromCIDOID wrote: "Class ID", then "Object ID". When no block
// can be started, both of the caller's values stay as they were.
void BuildCIDOIDFromRecordData(const KORUnicodeString& type, short& classId, long& objectId) {
  TraceScope scope("BuildCIDOIDFromRecordData");
  KORVtiRecordBlock block(KORVtiRecordReplay, type.ToKORString());
  if (!block.IsStarted()) return;
  int readClass = 0;
  // Values come back in file order, so once the class cannot be read the object identifier is not
  // tried either. The block is still ended below.
  if (FAILED(GetDataFromVtiState(block.Handle(), "Class ID", readClass))) {
    Trace("== KORVtiRecord::BuildCIDOIDFromRecordData: Unable to retrieve the Class Id from the XML File !!!");
  } else {
    classId = static_cast<short>(readClass);
    if (FAILED(GetDataFromVtiState(block.Handle(), "Object ID", objectId)))
      Trace("== KORVtiRecord::BuildCIDOIDFromRecordData: Unable to retrieve the Object Id from the XML File !!!");
  }
  scope.Return(block.End());
}

void BuildRecordDataFromConnectionData(IVtSession& session) {
  TraceScope scope("BuildRecordDataFromConnectionData");
  const char* failed = "== KORVtiRecord::BuildRecordDataFromConnectionData : Unable to write connection data in the XML !!!";
  if (!session) {
    Trace(failed);
    return;
  }
  // Stays empty when the session gives no user information; the block is then written with an
  // empty "Username" rather than left out.
  KORUnicodeString user;
  try {
    IVtUserMetaInfo meta = session.GetUserMetaInfo();
    if (meta) user = meta.GetUserLogin();
  } catch (const KORAutomationError&) {
    Trace(failed);
    return;
  }
  KORVtiRecordBlock block(KORVtiRecordCapture, "Connect");
  // The order of the tests matters: nothing is written on handle 0, and End runs here only after a
  // successful write. When the write fails, the block's destructor ends it instead.
  if (!block.IsStarted() || FAILED(AddDataToVtiState(block.Handle(), "Username", user)) || FAILED(block.End())) {
    Trace(failed);
    return;
  }
  scope.Return(S_OK);
}

// Reads into local strings first and hands them over only once the block has also ended well, so a
// failed replay leaves both of the caller's strings as they were.
void BuildConnectionDataFromRecordData(KORUnicodeString& user, KORUnicodeString& password) {
  TraceScope scope("BuildConnectionDataFromRecordData");
  const char* failed = "== KORVtiRecord::BuildConnectionDataFromRecordData : Unable to Get connection data from XML !!!";
  KORVtiRecordBlock block(KORVtiRecordReplay, "Connect");
  KORUnicodeString readUser, readPassword;
  bool hasPassword = false;
  // A block that did not start counts as a failed read, so one status carries every failure down
  // to the test below.
  HRESULT hr = block.IsStarted() ? GetDataFromVtiState(block.Handle(), "Username", readUser) : E_FAIL;
  // The password is optional, so the next value's name is checked before reading. Asking for it
  // outright would turn a block holding only "Username" into a failure.
  if (SUCCEEDED(hr) && NextValueIs(block.Handle(), kPassword)) {
    hasPassword = true;
    hr = GetDataFromVtiState(block.Handle(), kPassword, readPassword);
  }
  if (block.IsStarted()) {
    // The block is ended even after a failed read. Its status counts only when the reads
    // succeeded, so the first error is the one kept.
    const HRESULT ended = block.End();
    if (SUCCEEDED(hr)) hr = ended;
  }
  if (FAILED(hr)) {
    Trace(failed);
    return;
  }
  user = readUser;
  // Without a password in the block the caller's own password is kept, not emptied.
  if (hasPassword) password = readPassword;
  scope.Return(S_OK);
}

// Each step needs the one before: connection, connected state, session, store. The outputs are
// filled as the steps succeed, so after E_FAIL some may be set and none should be relied on.
HRESULT GetVtComponents(IVtCADInterface& cadInterface, IVtObjectStore& objectStore, IVtSession& session) {
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  if (!connection) {
    Trace("== KORVtiRecord::GetVtComponents : Could not get KORIDBConnection");
    return E_FAIL;
  }
  if (!connection->IsConnected()) {
    Trace("== KORVtiRecord::GetVtComponents : Vantorel Not Connected ");
    return E_FAIL;
  }
  // A success status alone is not enough: the session is used on the next step, so a null one is
  // refused here.
  if (FAILED(connection->GetVtSession(cadInterface, session)) || !session) {
    Trace("== KORVtiRecord::GetVtComponents : Failed to Create Vantorel Session ");
    return E_FAIL;
  }
  objectStore = session.GetObjectStore();
  if (!objectStore) {
    Trace("== KORVtiRecord::GetVtComponents : Failed to Get VtObjectStore from VtSession ");
    return E_FAIL;
  }
  return S_OK;
}

namespace {

// The CAD file name and revision the PDM holds for the object, not those the caller's object may hold
// unsaved; E_FAIL when it cannot be read or has no file name.
HRESULT ReadFileAndRevision(const IVtObject& object, KORUnicodeString& fileName, KORUnicodeString& revision) {
  IVtCADInterface cad;
  IVtObjectStore store;
  IVtSession session;
  if (HRESULT hr = GetVtComponents(cad, store, session); FAILED(hr)) return hr;
  try {
    // Only the two identifiers are taken from the caller's object; the values come from a second
    // object retrieved through the store.
    IVtObject stored = store.RetrieveObject(object.GetClassId(), object.GetObjectId());
    IVtRecord record = stored ? stored.GetData() : IVtRecord();
    if (!record) return E_FAIL;
    fileName = record.GetValueAsString("CAD_REF_FILE_NAME");
    revision = record.GetValueAsString("REVISION");
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  // An empty revision is accepted, an empty file name is not: "" with "A" gives E_FAIL, while
  // "part" with "" gives S_OK and is later searched with an empty revision.
  return fileName.IsEmpty() ? E_FAIL : S_OK;
}

// Both single and multiple captures write their pairs here. Replay reads "File Name" before
// "Revision", so this order must not change. If the name fails, the revision isn't attempted.
long WritePair(unsigned int handle, const KORUnicodeString& fileName, const KORUnicodeString& revision) {
  if (FAILED(AddDataToVtiState(handle, "File Name", fileName))) return E_FAIL;
  return AddDataToVtiState(handle, "Revision", revision);
}

}  // namespace

long WriteVtObjectDataInXML(IVtObject& object, unsigned int handle) {
  TraceScope scope("WriteVtObjectDataInXML");
  KORUnicodeString fileName, revision;
  // Both values are read before either is written. An object that cannot be read therefore leaves
  // the block without values, which BuildVtObjectFromRecordData recognises as nothing chosen.
  if (HRESULT hr = ReadFileAndRevision(object, fileName, revision); FAILED(hr)) return scope.Return(hr);
  return scope.Return(WritePair(handle, fileName, revision));
}

// Nothing chosen is captured too, as a block without values: the n-th block start of the replay reads the
// n-th block, so leaving it out would hand every later block to the wrong caller.
void BuildRecordDataFromVtObject(const KORUnicodeString& type, IVtObject& object) {
  TraceScope scope("BuildRecordDataFromVtObject");
  KORVtiRecordBlock block(KORVtiRecordCapture, type.ToKORString());
  if (!block.IsStarted()) return;
  if (!object)
    Trace("== KORVtiRecord::BuildRecordDataFromVtObject: the VtObject to write was NULL !!!");
  else if (FAILED(WriteVtObjectDataInXML(object, block.Handle())))
    Trace("== KORVtiRecord::BuildRecordDataFromVtObject: Unable to write the VtObject in the XML !!!");
  scope.Return(block.End());
}

// "NbFile" counts the objects written, so that one that cannot be read leaves no gap the replay would
// fail at; an empty choice is written as "NbFile" 0.
void BuildRecordDataFromVtObjects(const KORUnicodeString& type, IVtObjects& objects) {
  TraceScope scope("BuildRecordDataFromVtObjects");
  // The pairs are collected before the block is opened, because "NbFile" precedes them in the file
  // and the number of readable objects is known only at the end.
  std::vector<std::pair<KORUnicodeString, KORUnicodeString>> pairs;
  long count = 0;
  try {
    // A null collection, and one whose count cannot be read, are both captured as an empty choice.
    count = objects ? objects.GetCount() : 0;
  } catch (const KORAutomationError&) {
    count = 0;
  }
  if (count == 0) Trace("== KORVtiRecord::BuildRecordDataFromVtObjects: no VtObjects to write !!!");
  for (long i = 0; i < count; ++i) {
    IVtObject item;
    try {
      // The collection is indexed from 0. If the call throws, item stays null and the test below
      // reports it, so one bad item does not stop the loop.
      item = objects.GetItem(i);
    } catch (const KORAutomationError&) {
    }
    KORUnicodeString fileName, revision;
    if (!item) {
      Trace("== KORVtiRecord::BuildRecordDataFromVtObject:one item of VtObjects was NULL !!!");
    } else if (FAILED(ReadFileAndRevision(item, fileName, revision))) {
      Trace("== KORVtiRecord::BuildRecordDataFromVtObjects: one VtObject cannot be written in the XML !!!");
    } else {
      // Of three objects whose second cannot be read, two pairs are kept and "NbFile" is written
      // as 2, matching the pairs that follow.
      pairs.emplace_back(std::move(fileName), std::move(revision));
    }
  }
  KORVtiRecordBlock block(KORVtiRecordCapture, type.ToKORString());
  if (!block.IsStarted()) return;
  // Without its count no pairs are written, since replay has to read "NbFile" before it can know
  // how many to expect.
  if (SUCCEEDED(AddDataToVtiState(block.Handle(), "NbFile", static_cast<int>(pairs.size()))))
    for (const auto& [fileName, revision] : pairs)
      if (FAILED(WritePair(block.Handle(), fileName, revision)))
        Trace("== KORVtiRecord::BuildRecordDataFromVtObjects: Unable to write one VtObject in the XML !!!");
  scope.Return(block.End());
}

// Works in two stages: the file name and revision are read from the block, then RunQuery turns
// them into identifiers and the store into an object. The caller's object is replaced only at the
// very end, so every earlier return leaves it untouched.
void BuildVtObjectFromRecordData(const KORUnicodeString& type, IVtObject& object) {
  TraceScope scope("BuildVtObjectFromRecordData");
  KORUnicodeString fileName, revision;
  {
    // The inner scope closes the block before the PDM is queried, also on the early returns, where
    // the destructor does it.
    KORVtiRecordBlock block(KORVtiRecordReplay, type.ToKORString());
    if (!block.IsStarted()) return;
    // This must come before the first read: asking an empty block for "File Name" would be a
    // failure, not an empty choice.
    if (NextIsBlockEnd(block.Handle())) {
      Trace("== KORVtiRecord::BuildVtObjectFromRecordData: nothing was chosen");
      scope.Return(block.End());
      return;
    }
    if (FAILED(GetDataFromVtiState(block.Handle(), "File Name", fileName)) ||
        FAILED(GetDataFromVtiState(block.Handle(), "Revision", revision)))
      return;
  }
  KORListValKORUnicodeString names, revisions;
  names.Append(fileName);
  revisions.Append(revision);
  KORRawCollint classIds, objectIds;
  IVtObjectStore store;
  // RunQuery can also answer 1, which FAILED does not catch. When it does so for want of a record
  // list, the store was never set and the null test stops here; when it comes from
  // CleanQueryRecordList, no identifiers were added and the size test below stops it.
  if (FAILED(RunQuery(names, revisions, classIds, objectIds, store)) || !store) {
    Trace("<-- KORVtiRecord::BuildVtObjectFromRecordData: Unable to run the query");
    return;
  }
  if (classIds.Size() != 1) {
    Trace("== KORVtiRecord::BuildVtObjectFromRecordData: The query should return only one result !!!");
    return;
  }
  try {
    // These collections are indexed from 1, unlike the PDM's own, which start at 0.
    IVtObject found = store.RetrieveObject(static_cast<short>(classIds[1]), objectIds[1]);
    if (!found) {
      Trace("== KORVtiRecord::BuildVtObjectFromRecordData: the VtObject found cannot be retrieved !!!");
      return;
    }
    object = std::move(found);
  } catch (const KORAutomationError&) {
    Trace("== KORVtiRecord::BuildVtObjectFromRecordData: the VtObject found cannot be retrieved !!!");
    return;
  }
  scope.Return(S_OK);
}

// The block is read completely and ended before any query. The new collection is built apart and
// replaces the caller's only when finished.
void BuildVtObjectsFromRecordData(const KORUnicodeString& type, IVtObjects& objects) {
  TraceScope scope("BuildVtObjectsFromRecordData");
  KORListValKORUnicodeString names, revisions;
  {
    KORVtiRecordBlock block(KORVtiRecordReplay, type.ToKORString());
    if (!block.IsStarted()) return;
    int count = 0;
    if (FAILED(GetDataFromVtiState(block.Handle(), "NbFile", count))) return;
    // The count must be matched by whole pairs: with "NbFile" 3 and two pairs in the block, the
    // third read fails and the caller's collection stays unchanged. A count of 0 skips the loop
    // and leads to the empty collection below.
    for (int i = 0; i < count; ++i) {
      KORUnicodeString name, revision;
      if (FAILED(GetDataFromVtiState(block.Handle(), "File Name", name)) ||
          FAILED(GetDataFromVtiState(block.Handle(), "Revision", revision)))
        return;
      names.Append(name);
      revisions.Append(revision);
    }
    // Ended explicitly rather than by the destructor, so that a bad block end stops the replay
    // before the PDM is asked.
    if (FAILED(block.End())) return;
  }
  KORRawCollint classIds, objectIds;
  IVtObjectStore store;
  if (names.IsEmpty()) {
    // Nothing was chosen: an empty collection, as the capture had.
    IVtCADInterface cad;
    IVtSession session;
    // RunQuery refuses empty lists, so the store that NewObjects needs is obtained directly here.
    if (FAILED(GetVtComponents(cad, store, session))) return;
  } else if (FAILED(RunQuery(names, revisions, classIds, objectIds, store)) || !store) {
    Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: Unable to run the query");
    return;
  }
  try {
    IVtObjects collection = store.NewObjects();
    if (!collection) {
      Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: Unable to create the VtObjects");
      return;
    }
    // After an empty choice classIds has no entries, so the loop is skipped and the new collection
    // stays empty.
    for (int i = 1; i <= classIds.Size(); ++i) {
      Trace("     VtObject #" + std::to_string(i) + "   ClassID = " + std::to_string(classIds[i]) +
            " | ObjectID = " + std::to_string(objectIds[i]));
      IVtObject found = store.RetrieveObject(static_cast<short>(classIds[i]), objectIds[i]);
      if (!found) {
        Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: one VtObject cannot be retrieved !!!");
        // An object that cannot be retrieved is left out and the others are kept, so the
        // collection can be smaller than the recorded count.
        continue;
      }
      collection.Add(found);
    }
    objects = std::move(collection);
  } catch (const KORAutomationError&) {
    Trace("== KORVtiRecord::BuildVtObjectsFromRecordData: the VtObjects cannot be built !!!");
    return;
  }
  scope.Return(S_OK);
}

// Runs one query definition once per pair, changing only its conditions, and gathers one row from
// each run. The identifiers thus come out in the order of the input lists. They are appended, not
// assigned, so callers pass empty collections.
HRESULT RunQuery(const KORListValKORUnicodeString& fileNames, const KORListValKORUnicodeString& revisions,
                 KORRawCollint& classIds, KORRawCollint& objectIds, IVtObjectStore& objectStore) {
  TraceScope scope("RunQuery");
  IVtRecordList collected;
  // 1 is a success code to SUCCEEDED and FAILED; a caller that must tell it from S_OK has to
  // compare with S_OK.
  if (AttachVtRecordList(collected) != 0) return scope.Return(HRESULT{1});
  IVtCADInterface cad;
  IVtSession session;
  if (FAILED(GetVtComponents(cad, objectStore, session))) return scope.Return(E_FAIL);
  // The lists are paired by position, so unequal lengths are refused before any query runs.
  if (fileNames.IsEmpty() || fileNames.Size() != revisions.Size()) return scope.Return(E_FAIL);
  try {
    IVtQuery query = objectStore.NewQuery();
    IVtQueryDefinition definition = query ? query.GetDefinition() : IVtQueryDefinition();
    IVtQueryRoles roles = definition ? definition.GetRoles() : IVtQueryRoles();
    IVtQueryResultAttributes select = definition ? definition.GetSelect() : IVtQueryResultAttributes();
    IVtQueryConditions where = definition ? definition.GetConditions() : IVtQueryConditions();
    IVtQueryOrder order = definition ? definition.GetOrder() : IVtQueryOrder();
    if (!roles || !select || !where || !order) return scope.Return(E_FAIL);
    int16_t documents = 0;
    if (HRESULT hr = KORVantorelServices::RetrieveCommonDocumentsSuperClassID(documents); FAILED(hr))
      return scope.Return(hr);
    const KORUnicodeString alias("RQXX_RELATED_ITEM_ID");
    roles.Add(documents, alias);
    // The order counts: CLASS_ID and OBJECT_ID must stay first, because this function and
    // CleanQueryRecordList find them as header columns 0 and 1.
    for (const char* column : {"CLASS_ID", "OBJECT_ID", "REVISION"}) select.Add(column, alias, 0);
    // The conditions are cleared at the end of each pass; otherwise the second pair's query would
    // still carry the first pair's file name and revision. One pair without a match fails the
    // whole call.
    for (int i = 1; i <= fileNames.Size(); ++i) {
      where.Add("CAD_REF_FILE_NAME", "=", fileNames[i].ConvertToVariant(), "");
      where.Add("REVISION", "=", revisions[i].ConvertToVariant(), "");
      if (query.Run() != 0) return scope.Return(E_FAIL);
      IVtRecordList result = query.GetResult();
      const long count = result ? result.GetRecordCount() : 0;
      if (count == 0) {
        Trace("== KORVtiRecord::RunQuery : No Records found for this Filename/Revision");
        return scope.Return(E_FAIL);
      }
      if (count > 1) {
        // Compared with S_OK, not tested with FAILED, so that the answer 1 also stops here instead
        // of passing an unreduced list on.
        if (HRESULT hr = CleanQueryRecordList(result, objectStore); hr != S_OK) return scope.Return(hr);
        if (result.GetRecordCount() != 1) {
          Trace("== KORVtiRecord::RunQuery : No Records or more than one record found for this Data");
          return scope.Return(E_FAIL);
        }
      }
      // Reached only with exactly one record in the result, so collected gains one row per pair.
      collected.Cat(result, 1);
      where.Clear();
    }
    const long rows = collected.GetRecordCount();
    if (rows == 0) {
      Trace("== KORVtiRecord::RunQuery : No Records found");
      return scope.Return(E_FAIL);
    }
    const KORUnicodeString classColumn = collected.GetHeaderName(0), objectColumn = collected.GetHeaderName(1);
    for (long row = 0; row < rows; ++row) {
      long classId = 0, objectId = 0;
      if (collected.GetValueAsInteger(classColumn, row, classId) != 0 ||
          collected.GetValueAsInteger(objectColumn, row, objectId) != 0)
        return scope.Return(E_FAIL);
      classIds.Append(static_cast<short>(classId));
      objectIds.Append(static_cast<int>(objectId));
    }
  } catch (const KORAutomationError&) {
    return scope.Return(E_FAIL);
  }
  return scope.Return(S_OK);
}

// Marks each row found as a child of some revision of the candidates, then keeps the one unmarked
// row. With rows (10, 5) and (10, 7), where a revision of the first has (10, 7) as a child, the
// marks are false and true, so row 0 stays. The list is altered only after the choice is made.
HRESULT CleanQueryRecordList(IVtRecordList& result, IVtObjectStore& objectStore) {
  TraceScope scope("CleanQueryRecordList");
  try {
    const long rows = result.GetRecordCount();
    const KORUnicodeString classColumn = result.GetHeaderName(0), objectColumn = result.GetHeaderName(1);
    std::vector<std::pair<long, long>> ids(static_cast<std::size_t>(rows));
    for (long row = 0; row < rows; ++row) {
      if (result.GetValueAsInteger(classColumn, row, ids[row].first) != 0 ||
          result.GetValueAsInteger(objectColumn, row, ids[row].second) != 0)
        return scope.Return(E_FAIL);
    }
    // Runs parallel to ids: the same index means the same row of result.
    std::vector<bool> isChild(ids.size(), false);
    for (const auto& [classId, objectId] : ids) {
      IVtObject object = objectStore.RetrieveObject(static_cast<short>(classId), objectId);
      if (!object) return scope.Return(HRESULT{1});
      object.AddAllAttributes();
      (void)object.Retrieve();
      IVtClass vtClass = object.GetVtClass();
      if (!vtClass || !vtClass.GetAttributes()) return scope.Return(HRESULT{1});
      IVtObjects revisionsOf = object.RetrieveAllRevisions();
      // A null collection of revisions counts as none, and so does a null collection of children
      // below; such a candidate simply marks nothing.
      for (long r = 0, n = revisionsOf ? revisionsOf.GetCount() : 0; r < n; ++r) {
        IVtObject revision = revisionsOf.GetItem(r);
        if (!revision) continue;
        IVtRecordList links;
        if (AttachVtRecordList(links) != 0) return scope.Return(HRESULT{1});
        IVtObjects children = revision.RetrieveChildrenAndLinks(links);
        for (long c = 0, m = children ? children.GetCount() : 0; c < m; ++c) {
          IVtObject child = children.GetItem(c);
          if (!child) continue;
          // Class and object identifier must both match. The search goes on after a match, so a
          // row listed twice is marked twice.
          for (std::size_t row = 0; row < ids.size(); ++row)
            if (ids[row].first == child.GetClassId() && ids[row].second == child.GetObjectId()) isChild[row] = true;
        }
      }
    }
    long kept = -1;
    int left = 0;
    for (std::size_t row = 0; row < ids.size(); ++row)
      if (!isChild[row]) {
        ++left;
        kept = static_cast<long>(row);
      }
    // Two cases end here: no row left, as when two candidates are each a child of the other, and
    // several left, as when no links exist between them.
    if (left != 1) {
      Trace("== KORVtiRecord::CleanQueryRecordList: There are several VtObjects with this Filename/Revision and we "
            "cannot identify the right one!!!");
      return scope.Return(E_FAIL);
    }
    // The chosen row is copied into a list of its own before result is cleared, because it comes
    // from that same list. Appending the copy then leaves the caller's list with just this row.
    IVtRecord record = result.GetRecord(kept);
    IVtRecordList single;
    if (!record || AttachVtRecordList(single) != 0 || single.CopyVtRecord(record) != 0) return scope.Return(E_FAIL);
    result.ClearRecords();
    result.Cat(single, 1);
  } catch (const KORAutomationError&) {
    return scope.Return(E_FAIL);
  }
  return scope.Return(S_OK);
}

