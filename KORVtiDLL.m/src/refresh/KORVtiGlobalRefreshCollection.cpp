// The preparation of a global refresh: the session's documents under the root, each compared with the PDM, a
// provisional action per document, the PDM's own structure walked under the documents to refresh (finding the
// documents the session lacks), the unloadability test and the message of every row.
#include "refresh/KORVtiGlobalRefreshManager.h"

#include <string>
#include <vector>

#include "KORDocument.h"
#include "KORFile.h"
#include "KORIDBChildrenInt.h"
#include "KORIDBItemInPDM.h"
#include "KORLinkType.h"
#include "KORPath.h"
#include "KORVtiDBConnection.h"
#include "KORVtiItemManager.h"
#include "KORVtiItemServices.h"
#include "KORVtiTraces.h"
#include "KORVtiUnloadServices.h"
#include "WinAutomationError.h"
#include "items/KORVtiLinkServices.h"
#include "refresh/KORVtiGRError.h"
#include "refresh/KORVtiGlobalRefreshInfoNew.h"
#include "refresh/KORVtiGlobalRefreshRows.h"
#include "session/KORVantorelServices.h"
#include "session/VTCOMUtil.h"

namespace A = KORVtiReplaceAction;

namespace {

void Trace(const char* text) { GetTraceVtiGR().Write(4, text); }

// References to the caller's four lists, which must outlive this object. They are parallel and
// count from 1: index i is the same document in all four, so whatever appends to one has to append
// to the others.
struct Lists {
  KORListValKORBaseUnknown_var& items;
  KORListValKORBaseUnknown_var& rows;
  KORRawCollint& objectIds;
  KORRawCollint& classIds;
};

// The final action of a provisional marker; 0 for a value that is none.
int FinalOf(int marker) {
  // Both callers ask IsMarker before they call, so that the default 0 is not written into a row as
  // an action.
  switch (marker) {
    case A::Modified: return A::RefreshModified;
    case A::NewerRevision:
    case A::NewerSave: return A::Refresh;
    case A::NothingNewer: return A::None;
    default: return 0;
  }
}

bool IsFinal(int action) {
  // Remove is not in this set because it is only given out after Resolve, to rows whose marker
  // nobody settled.
  return action == A::None || action == A::Refresh || action == A::RefreshModified || action == A::Insert;
}

// Whether the item's document is modified in session.
HRESULT IsModified(const KORIDBItemInt_var& item, int& modified) {
  // Modified needs a document that is both saved and dirty; one that was never saved counts as
  // unmodified. An item without a document also succeeds with 0, and only a null item fails.
  modified = 0;
  if (!item) return E_FAIL;
  KORDocumentRef document;
  if (SUCCEEDED(item->GetDocument(document)) && document && document->IsSaved()) modified = document->IsDirty() ? 1 : 0;
  return S_OK;
}

// The children of the session tree that a refresh follows: every link but the contextual and design ones.
template <class F>
HRESULT ForEachFollowedChild(const KORIDBItemInt_var& item, F&& visit) {
  // An item whose children or their count cannot be read is treated as a leaf, and a child that
  // cannot be read is passed over. A link whose type is unknown is followed. Only a failure of the
  // visitor ends the loop early and reaches the caller.
  KORIDBChildrenInt_var children;
  if (FAILED(item->GetChildren(children)) || !children) return S_OK;
  int count = 0;
  if (FAILED(children->GetCount(count))) return S_OK;
  const KORLinkTypeRef contextual = KORLinkTypeServices::GetContextual();
  const KORLinkTypeRef design = KORLinkTypeServices::GetDesign();
  for (int i = 1; i <= count; ++i) {
    KORLinkTypeRef type;
    if (SUCCEEDED(children->GetLinkType(i, type)) && type && (type == contextual || type == design)) continue;
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    if (HRESULT hr = visit(child); FAILED(hr)) return hr;
  }
  return S_OK;
}

// One text attribute of a PDM object; empty when it cannot be read.
KORUnicodeString ObjectText(int32_t objectId, int16_t classId, const char* attribute, HRESULT& status) {
  // The status tells an unreadable attribute from an empty one, which the returned text alone
  // cannot: it becomes S_OK only once the record has come back.
  status = E_FAIL;
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return KORUnicodeString();
  RecListAddHeader(list, attribute, KORVtiColumn::TextSize, KORVtiColumn::TextType);
  IVtRecord record = S_GetObjectAttributes(list, objectId, classId);
  if (!record) return KORUnicodeString();
  status = S_OK;
  return record.GetValueAsString(attribute);
}

// The comparison of one item with the PDM: its object (0 and 0 when the PDM does not know it), and x 1 for a
// newer revision, -1 for a newer save of the same revision, 0 otherwise.
HRESULT Compare(const KORIDBItemInt_var& item, int32_t& objectId, int16_t& classId, int& x, int& pdmState) {
  // All outputs are reset first, because S_OK with both ids 0 is a valid answer, "not known to the
  // PDM". E_FAIL means that the comparison could not be made, for instance without a connection.
  x = 0;
  pdmState = -1;
  objectId = 0;
  classId = 0;
  if (!KORVtiIsConnected()) return E_FAIL;
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return E_FAIL;
  if (FAILED(RecListAddRecord(list, item))) return S_OK;
  long foundId = KORVtiNoObjectId;
  short foundClass = KORVtiNoClassId;
  // Success of the search is not enough: an id or class still at its "none" value also means that
  // no object was found.
  if (VtCADInterface->FindObject(list, foundId, foundClass) != 0 || foundId == KORVtiNoObjectId ||
      foundClass == KORVtiNoClassId)
    return S_OK;
  int newer = 0;
  int32_t latestId = 0;
  int16_t latestClass = 0;
  if (FAILED(KORVtiGlobalRefreshGetLatestRevision(static_cast<int32_t>(foundId), foundClass, latestId, latestClass,
                                                  newer, pdmState)))
    return E_FAIL;
  // The ids handed back are those of the latest revision, not of the one the session holds. If the
  // session holds object 10 and the latest is 12, the row records 12, which is what Walk looks for
  // when it matches PDM links to rows.
  objectId = latestId;
  classId = latestClass;
  // A newer revision settles the question, so file times are compared only within the same
  // revision. With a file time of 1000 and a recorded time of 1200, x becomes -1; equal times, or
  // a value that cannot be read, leave it 0.
  if (newer) {
    x = 1;
    return S_OK;
  }
  if (KORIDBItemInPDM_var identity(item.get()); identity) {
    identity->ResetDirtyFlagValue();
    int saved = 0;
    KORUnicodeString path;
    KORFileStatus file;
    // The PDM holds the time of the file its last save stored; a file here older than that is an older save.
    if (SUCCEEDED(identity->GetDirtyFlagValue(saved)) && SUCCEEDED(item->GetFilePath(path)) &&
        KORFileStat(path, file) == 0 && static_cast<long long>(file.modificationTime) < saved)
      x = -1;
  }
  return S_OK;
}

// Works in two phases over the shared lists. Collect gives each session document a provisional
// marker; Resolve and Walk then turn markers into final actions as they reach the rows. A marker
// left over means that no walk reached the document, which the caller turns into a removal. The
// methods must run in the order Collect, TestUnloadable, Resolve, ResolveInserted, since each
// reads what the earlier ones wrote.
class Preparation {
 public:
  explicit Preparation(Lists lists) : _l(lists) {}

  // Depth first, parent before children, each document once. With A holding B and C, and B also
  // holding C, the rows are A, B, C; the second way to C finds it listed and stops, which also
  // ends a loop in the session tree.
  HRESULT Collect(const KORIDBItemInt_var& item) {
    if (!item) return E_FAIL;
    if (KORVtiGlobalRefreshRows::Find(_l.items, item) != 0) return S_OK;
    _l.items.Append(KORBaseUnknown_var(item.get()));
    KORIGenericProcessInfoNew_var row = KORVtiGlobalRefreshRows::NewRow();
    if (!row) return E_FAIL;
    int32_t objectId = 0;
    int16_t classId = 0;
    int x = 0, pdmState = -1;
    if (FAILED(Compare(item, objectId, classId, x, pdmState))) {
      // At this point the item list is one longer than the other three, so the item is taken back
      // to keep the indexes parallel. The failure then travels up and ends the whole collection.
      _l.items.RemovePosition(_l.items.Size());
      return E_FAIL;
    }
    if (KORIDBItemInPDM_var identity(item.get()); identity) {
      int state = -1;
      if (FAILED(identity->GetState(state))) state = -1;
      row->SetStates(state, pdmState);
      // Without a readable state the revisions are not asked for and stay empty in the report.
      if (state >= 0) {
        KORUnicodeString revision, latest;
        (void)identity->GetRevision(revision);
        (void)identity->GetLatestRevision(latest);
        row->SetRevisions(revision, latest);
      }
    }
    _l.objectIds.Append(objectId);
    _l.classIds.Append(classId);
    if (x == 1) {
      row->SetReplaceAction(A::NewerRevision);
    } else if (x == -1) {
      row->SetReplaceAction(A::NewerSave);
    } else {
      // A modified document with no PDM ids gets the final action None at once. A known one, say
      // object 12, gets the marker NothingNewer, modified or not, and still has to be reached by
      // Resolve or Walk, or it ends as a removal.
      int modified = 0;
      (void)IsModified(item, modified);
      // A modified document the PDM holds nothing newer of has nothing to take from it: reloading it would
      // only throw its changes away. One the PDM does not know is the user's new document.
      row->SetReplaceAction(modified && (objectId == 0 || classId == 0) ? A::None : A::NothingNewer);
      // Rows with something newer do not get this flag here; KORVtiGlobalRefreshCheckUnloadable
      // sets it for those with a document.
      row->SetModified(static_cast<unsigned char>(modified));
    }
    _l.rows.Append(KORBaseUnknown_var(row.get()));
    // The recursion comes after the appends to all four lists, so that the children find them
    // parallel and the parent already listed.
    return ForEachFollowedChild(item, [this](const KORIDBItemInt_var& child) { return Collect(child); });
  }

  // The rows to refresh that can be unloaded: their documents (rows without a document are left out).
  HRESULT TestUnloadable(int& bunch) {
    // The two local lists grow together: documents[k] belongs to rows[k+1]. With markers
    // NothingNewer, NewerRevision and NewerSave in rows 1 to 3, the test gets the documents of
    // rows 2 and 3.
    std::vector<KORDocumentRef> documents;
    KORListValKORBaseUnknown_var rows;
    for (int i = 1; i <= _l.rows.Size(); ++i) {
      KORIGenericProcessInfoNew_var row = KORVtiRowOf(_l.rows[i]);
      const int action = row ? row->GetReplaceAction() : 0;
      if (action != A::Modified && action != A::NewerRevision && action != A::NewerSave) continue;
      KORIDBItemInt_var item = KORVtiGlobalRefreshRows::ItemAt(_l.items, i);
      if (!item) return E_FAIL;
      KORDocumentRef document;
      if (FAILED(item->GetDocument(document)) || !document) continue;
      documents.push_back(document);
      rows.Append(_l.rows[i]);
    }
    return KORVtiGlobalRefreshCheckUnloadable(documents, rows, bunch);
  }

  // Each row once, so that a document reached by two links is resolved at its first place.
  HRESULT Resolve(const KORIDBItemInt_var& item) {
    // Chooses which structure settles the branch. A document that stays, or cannot be unloaded,
    // has its children taken from the session tree; one that will be refreshed has them taken from
    // the PDM by Walk, since its new version may link to other documents. An item absent from the
    // list is an error, as Collect follows the same links.
    const int at = KORVtiGlobalRefreshRows::Find(_l.items, item);
    if (at == 0) return E_FAIL;
    if (_resolved.Contains(at)) return S_OK;
    // Marked before going down, so a loop in the session tree ends at the test above.
    _resolved.Append(at);
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(_l.rows[at]);
    if (!row) return E_FAIL;
    const int action = row->GetReplaceAction();
    const auto children = [this, &item] {
      return ForEachFollowedChild(item, [this](const KORIDBItemInt_var& child) {
        // A branch that cannot be resolved leaves its rows to the final pass; the others go on. A cycle of
        // PDM links refuses the whole.
        return FAILED(Resolve(child)) && _cycle ? E_FAIL : S_OK;
      });
    };
    // A document kept as the session holds it: its children are resolved as the session holds them.
    if (action == A::None) return children();
    // A final action here was set by an earlier Walk, which has dealt with the branch. None is
    // final too, so the test above must come first: otherwise the children of a kept document
    // would keep their markers and be removed.
    if (IsFinal(action)) return S_OK;
    // A row with something newer that cannot be unloaded still becomes Refresh, with its status
    // kept beside it; the status is what tells the report that it cannot be carried out.
    if (action == A::NothingNewer || row->GetNotUnloadableStatus() != 0) {
      if (!KORVtiReplaceAction::IsMarker(action)) return E_FAIL;
      row->SetReplaceAction(FinalOf(action));
      return children();
    }
    // The path starts empty for each walk, as the walk's own start is the top of the chain.
    std::vector<int32_t> path;
    return Walk(_l.objectIds[at], static_cast<int16_t>(_l.classIds[at]), path);
  }

  // The PDM's structure under an object; `path` the objects above it, so that a cycle of links is refused.
  HRESULT Walk(int32_t objectId, int16_t classId, std::vector<int32_t>& path) {
    if (objectId == 0 || classId == 0) return E_FAIL;
    // With 5 and 8 above, meeting 5 again is a cycle. Only the objects above are compared, so one
    // object under two parents is allowed. The test must precede the row lookup: rows on the path
    // are already settled, and the lookup would end quietly with S_OK.
    for (int32_t above : path)
      if (above == objectId) {
        Trace("KORVtiGlobalRefreshPreprocessing : KO - the PDM structure links an object to itself");
        _cycle = true;
        return E_FAIL;
      }
    // Matched on both id and class, against the latest ids recorded by Collect. Position 0 means
    // that the session has no such document, since the lists count from 1.
    int at = 0;
    for (int i = 1; i <= _l.objectIds.Size() && at == 0; ++i)
      if (_l.objectIds[i] == objectId && _l.classIds[i] == classId) at = i;
    KORIGenericProcessInfoNew_var row;
    if (at != 0) {
      row = KORVtiRowOf(_l.rows[at]);
      if (!row) return E_FAIL;
      const int action = row->GetReplaceAction();
      // A settled row is not walked again, so a document linked from several places is expanded
      // once.
      if (!KORVtiReplaceAction::IsMarker(action)) return S_OK;
      // NothingNewer becomes None here, yet the PDM links under it are still followed, so that the
      // documents below are reached as well.
      row->SetReplaceAction(FinalOf(action));
      if (row->GetNotUnloadableStatus() != 0) return S_OK;
    } else {
      row = KORVtiGlobalRefreshRows::NewRow();
      if (!row) return E_FAIL;
      int32_t latestId = 0;
      int16_t latestClass = 0;
      int newer = 0, pdmState = -1;
      (void)KORVtiGlobalRefreshGetLatestRevision(objectId, classId, latestId, latestClass, newer, pdmState);
      KORUnicodeString revision;
      if (FAILED(GetCurrentRevision(classId, objectId, revision, 0))) revision = KORUnicodeString();
      row->SetReplaceAction(A::Insert);
      // State -1 and an empty first revision say that the session holds no copy; only the PDM's
      // state and revision are known.
      row->SetStates(-1, pdmState);
      row->SetRevisions(KORUnicodeString(), revision);
      // An empty place for now: the item can only be made once the file name has been read below.
      // It is appended all the same to keep the four lists parallel, and the new row is then the
      // last, so five rows make at 5.
      _l.items.Append(KORBaseUnknown_var());
      _l.rows.Append(KORBaseUnknown_var(row.get()));
      _l.objectIds.Append(objectId);
      _l.classIds.Append(classId);
      at = _l.items.Size();
    }
    HRESULT read = E_FAIL;
    const KORUnicodeString fileName = ObjectText(objectId, classId, "CAD_REF_FILE_NAME", read);
    if (row->GetReplaceAction() == A::Insert) {
      KORIDBItemInt_var unreachable;
      // The session has no item for this document, so one is made from the file name the PDM
      // records. Without a name the walk of this branch fails and the place in the list stays
      // empty.
      if (SUCCEEDED(read) && !fileName.IsEmpty()) unreachable = KORVtiItemManager::MakeUnreachable(fileName.ToUTF8());
      if (!unreachable) return E_FAIL;
      _l.items[at] = KORBaseUnknown_var(unreachable.get());
      row->SetDBItem(unreachable);
    }
    KORRawCollint linkedIds, linkedClasses;
    // Names the links to leave out of the PDM query, as ForEachFollowedChild leaves out two kinds
    // of link in the session tree; the two walks must skip alike for their results to be
    // comparable.
    const KORListValKORUnicodeString leftOut{KORUnicodeString("RQX_KOR_CONTXT_LNK"), KORUnicodeString("RQX_KOR_DESIGN_LNK")};
    if (FAILED(KORVtiLinkServices::GetLinkedObjects(objectId, classId, linkedIds, linkedClasses, leftOut, 0)))
      return E_FAIL;
    // Pushed only after the early returns; from here on both exits pop it again, or a sibling
    // branch would see this object as its ancestor.
    path.push_back(objectId);
    for (int i = 1; i <= linkedIds.Size(); ++i) {
      int32_t latestId = linkedIds[i];
      int16_t latestClass = static_cast<int16_t>(linkedClasses[i]);
      int newer = 0, pdmState = -1;
      // A link may name an older revision, so it is taken to the latest before going down: a link
      // to 10 whose latest is 12 walks 12, the id that Collect recorded. A link that cannot be
      // resolved is skipped and the others go on.
      if (FAILED(KORVtiGlobalRefreshGetLatestRevision(linkedIds[i], static_cast<int16_t>(linkedClasses[i]), latestId,
                                                      latestClass, newer, pdmState)))
        continue;
      // Only a cycle ends the loop. Another failure below loses that one branch.
      if (HRESULT hr = Walk(latestId, latestClass, path); FAILED(hr) && _cycle) {
        path.pop_back();
        return hr;
      }
    }
    path.pop_back();
    return S_OK;
  }

  HRESULT ResolveInserted() {
    for (int i = 1; i <= _l.rows.Size(); ++i) {
      KORIGenericProcessInfoNew_var row = KORVtiRowOf(_l.rows[i]);
      if (!row || row->GetReplaceAction() != A::Insert) continue;
      KORIDBItemInt_var item = KORVtiGlobalRefreshRows::ItemAt(_l.items, i);
      // An inserted row that Walk could not give an item still has its empty place, and the whole
      // preparation fails on it.
      if (!item) return E_FAIL;
      HRESULT read = E_FAIL;
      const KORUnicodeString uuid =
          ObjectText(_l.objectIds[i], static_cast<int16_t>(_l.classIds[i]), "RQX_COMPONENT_NAME", read);
      if (FAILED(read)) return E_FAIL;
      KORUnicodeString path;
      (void)item->GetFilePath(path);
      KORIDBItemInt_var found;
      // Two kinds of success matter below: S_OK for an item found directly, 1 for a file found in
      // the default work folder. Both pass the FAILED test.
      const HRESULT where = KORVtiGlobalRefreshFindItemByNameAndUUID(path, uuid, found);
      if (FAILED(where) || !found) continue;
      int32_t objectId = 0;
      int16_t classId = 0;
      int x = 0, pdmState = -1;
      if (FAILED(Compare(found, objectId, classId, x, pdmState))) continue;
      // Name and uuid agree but the PDM object is another one. The row stays an insertion, with a
      // status that keeps it from counting as one that can be carried out, and the item found is
      // not taken over.
      if (objectId != _l.objectIds[i] || classId != _l.classIds[i]) {
        row->SetNotUnloadableStatus(KORVtiNotUnloadableOtherIds);
        continue;
      }
      _l.items[i] = KORBaseUnknown_var(found.get());
      row->SetDBItem(found);
      int state = -1;
      KORUnicodeString revision, latest;
      if (KORIDBItemInPDM_var identity(found.get()); identity) {
        if (FAILED(identity->GetState(state))) state = -1;
        (void)identity->GetRevision(revision);
        (void)identity->GetLatestRevision(latest);
      }
      // Overwrites the -1 and the empty revision that Walk had stored, as there is now a real item
      // to read them from.
      row->SetStates(state, pdmState);
      row->SetRevisions(revision, latest);
      // When the copy found is itself out of date, for instance an older save with x at -1, the
      // row remains an insertion.
      if (x != 0) continue;
      int modified = 0;
      (void)IsModified(found, modified);
      row->SetModified(static_cast<unsigned char>(modified));
      // A document the session holds as it is: nothing to insert, and its changes are not the refresh's.
      if (where == S_OK) row->SetReplaceAction(A::None);
    }
    return S_OK;
  }

 private:
  Lists _l;
  KORRawCollint _resolved;
  bool _cycle = false;
};

}  // namespace

// Fills the four lists from scratch and brings each row from marker to final action to message.
// Each step's failure ends the preparation, and the lists may then be partly filled, so a caller
// must not use them after an error.
HRESULT KORVtiGlobalRefreshPreprocessing(const KORIDBItemInt_var& root, KORListValKORBaseUnknown_var& items,
                                         KORListValKORBaseUnknown_var& rows, KORRawCollint& objectIds,
                                         KORRawCollint& classIds, int& bunch) {
  items.RemoveAll();
  rows.RemoveAll();
  objectIds.RemoveAll();
  classIds.RemoveAll();
  Preparation preparation({items, rows, objectIds, classIds});
  if (HRESULT hr = preparation.Collect(root); FAILED(hr)) return hr;
  // Has to run before Resolve, which reads the status set here to decide whether a branch follows
  // the session or the PDM.
  if (FAILED(preparation.TestUnloadable(bunch))) return E_FAIL;
  if (HRESULT hr = preparation.Resolve(root); FAILED(hr)) return hr;
  for (int i = 1; i <= rows.Size(); ++i) {
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(rows[i]);
    // Rows that Resolve settled are no longer markers and are passed over; only documents that no
    // walk reached get here.
    if (!row || !KORVtiReplaceAction::IsMarker(row->GetReplaceAction())) continue;
    // A document of the session the PDM's structure no longer holds goes, unless it is a light
    // representation the PDM never knew.
    KORIDBItemInt_var item = KORVtiGlobalRefreshRows::ItemAt(items, i);
    KORUnicodeString type;
    const bool lightWithoutIdentity = item && SUCCEEDED(item->GetFileType(type)) && type == KORUnicodeString("cgr") &&
                                      (classIds[i] == 0 || objectIds[i] == 0);
    row->SetReplaceAction(lightWithoutIdentity ? A::None : A::Remove);
  }
  // Comes after the removals are fixed and before the messages, as it can still turn an insertion
  // into None or give it a status.
  if (HRESULT hr = preparation.ResolveInserted(); FAILED(hr)) return hr;
  // Messages are worked out from the final action, status, modified flag and unload code, so
  // nothing may change those afterwards.
  if (FAILED(KORVtiGlobalRefreshSetMessages(items, rows))) return E_FAIL;
  // The lists are read by a common index from here on; a difference in length would pair a
  // document with another one's action.
  if (items.Size() != rows.Size() || items.Size() != objectIds.Size() || items.Size() != classIds.Size()) return E_FAIL;
  return S_OK;
}

HRESULT KORVtiGlobalRefreshGetLatestRevision(int32_t objectId, int16_t classId, int32_t& latestObjectId,
                                             int16_t& latestClassId, int& newer, int& pdmState) {
  // The outputs start as the object itself, so a caller that ignores a failure, as Walk does for a
  // new row, still has usable ids, newer 0 and state -1.
  latestObjectId = objectId;
  latestClassId = classId;
  newer = 0;
  pdmState = -1;
  try {
    IVtSession session = VtCADInterface->GetSession();
    IVtObjectStore store = session ? session.GetObjectStore() : IVtObjectStore();
    IVtObject object = store ? store.RetrieveObject(classId, objectId) : IVtObject();
    IVtObject last = object ? object.RetrieveLastRevisionObject(3) : IVtObject();
    if (!last) return E_FAIL;
    // Asked about 10 when the last revision is 12, it returns 12 with newer 1; the class stays the
    // one passed in. Asked about 12, it changes nothing.
    if (last.GetObjectId() != objectId) {
      latestObjectId = static_cast<int32_t>(last.GetObjectId());
      newer = 1;
    }
    // The attribute must be added before the retrieval and read after it. The state is that of the
    // last revision, not of the object asked about.
    last.AddAttributes("STATE");
    last.RetrieveAttributes();
    IVtRecord record = last.GetData();
    if (!record) return E_FAIL;
    pdmState = static_cast<int>(record.GetValueAsInteger("STATE"));
    return S_OK;
  } catch (const KORAutomationError&) {
    // Automation errors are turned into a result here, so the recursive walks need no handler of
    // their own.
    return E_FAIL;
  }
}

HRESULT KORVtiGlobalRefreshFindItemByNameAndUUID(const KORUnicodeString& name, const KORUnicodeString& uuid,
                                                 KORIDBItemInt_var& item) {
  item = nullptr;
  HRESULT result = E_FAIL;
  item = KORVtiGetDBItemFromNameAndUUID(name, uuid);
  if (item) {
    result = S_OK;
  } else {
    KORUnicodeString folder, fileName, path;
    // Only the file name of the given path is kept and looked for in the default work folder,
    // whatever folder the path named. If the split yields no file name, the whole text is used.
    KORSplitPath(name, folder, fileName);
    if (fileName.IsEmpty()) fileName = name;
    try {
      folder = VtCADInterface->GetDefaultWorkFolder();
    } catch (const KORAutomationError&) {
      return E_FAIL;
    }
    KORFileStatus file;
    if (KORMakePath(folder, fileName, path) == 0 && KORFileStat(path, file) == 0) {
      item = KORVtiItemManager::MakeFileDescriptor(path.ToUTF8());
      // The value 1 still counts as success but tells the caller that this is only a file on disk,
      // so its row stays an insertion.
      if (item) result = 1;
    }
  }
  if (item) {
    KORUnicodeString own;
    // Checked for both ways of finding the item: a file of the same name that belongs to another
    // document is refused, and so is one whose uuid cannot be read.
    if (FAILED(item->GetUUID(own)) || own != uuid) {
      item = nullptr;
      result = E_FAIL;
    }
  }
  return result;
}

HRESULT KORVtiGlobalRefreshSetMessages(const KORListValKORBaseUnknown_var& items, const KORListValKORBaseUnknown_var& rows) {
  if (items.Size() != rows.Size()) return E_FAIL;
  for (int i = 1; i <= rows.Size(); ++i) {
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(rows[i]);
    if (!row) continue;
    const KORVtiGlobalRefreshRows::Message message = KORVtiGlobalRefreshRows::MessageOf(
        row->GetReplaceAction(), row->GetNotUnloadableStatus(), row->IsModified(), row->GetUnloadCode());
    if (!message.key) {
      // No key means nothing to tell; the error is cleared so that a message from an earlier pass
      // does not remain.
      row->SetError(nullptr);
      continue;
    }
    KORError* error = nullptr;
    KORIDBItemInt_var item = KORVtiGlobalRefreshRows::ItemAt(items, i);
    if (SUCCEEDED(KORVtiCreateGRError(message.key, item, message.type, error))) row->SetError(error);
  }
  return S_OK;
}

HRESULT KORVtiGlobalRefreshCheckUnloadable(const std::vector<KORDocumentRef>& documents,
                                           const KORListValKORBaseUnknown_var& rows, int& bunch) {
  // With nothing to unload, bunch keeps the value the caller gave it.
  if (documents.empty()) return S_OK;
  int unloadable = 0;
  KORRawCollint reasons;
  std::vector<KORDocumentRef> blocking;
  // The documents are tested as one group, since they may hold each other: the answer is a single
  // flag for all of them, with a reason code per document.
  if (FAILED(KORVtiGlobalRefreshRows::IsBunchUnloadable(documents, unloadable, reasons, blocking))) return E_FAIL;
  bunch = unloadable ? 1 : 0;
  for (std::size_t i = 0; i < documents.size() && static_cast<int>(i) < rows.Size(); ++i) {
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(rows[static_cast<int>(i) + 1]);
    if (!row) continue;
    int forbidden = 0, modified = 0;
    (void)KORVtiIsDocUnloadable(documents[i], forbidden, modified);
    // Replaces the value from the call above, of which only the modified flag is kept. If the
    // group passes, each document passes; if not, each is judged alone, so the report can name its
    // own reason. A modified document in a group that passes ends with the modified status.
    forbidden = unloadable ? KORVtiUnloadReason::Unloadable : KORVtiGlobalRefreshRows::ReasonAlone(documents[i]);
    // A modified document is never reloaded from its file by the refresh: its changes would be lost.
    if (modified && forbidden == KORVtiUnloadReason::Unloadable) forbidden = KORVtiNotUnloadableModified;
    row->SetNotUnloadableStatus(forbidden);
    row->SetModified(static_cast<unsigned char>(modified));
    // Reasons count from 1 and documents from 0, hence the shift; a code of 0 leaves the row's
    // unload code as it was.
    if (static_cast<int>(i) < reasons.Size() && reasons[static_cast<int>(i) + 1] != 0)
      row->SetUnloadCode(reasons[static_cast<int>(i) + 1]);
  }
  return S_OK;
}

// Only the root is kept; the lists stay empty until InitRefresh runs.
KORVtiGlobalRefreshManager::KORVtiGlobalRefreshManager(const KORIDBItemInt_var& root) : _root(root) {
  Trace("--> KORVtiGlobalRefreshManager::KORVtiGlobalRefreshManager()");
  Trace("<-- KORVtiGlobalRefreshManager::KORVtiGlobalRefreshManager()");
}

KORVtiGlobalRefreshManager::~KORVtiGlobalRefreshManager() {
  Trace("--> KORVtiGlobalRefreshManager::~KORVtiGlobalRefreshManager()");
  _items.RemoveAll();
  _rows.RemoveAll();
  _objectIds.RemoveAll();
  _classIds.RemoveAll();
  _root = nullptr;
  Trace("<-- KORVtiGlobalRefreshManager::~KORVtiGlobalRefreshManager() : OK");
}

// May be called again: the lists are emptied and the whole preparation is repeated against the
// current session and PDM. The failure code is passed on unchanged.
HRESULT KORVtiGlobalRefreshManager::InitRefresh() {
  Trace("--> KORVtiGlobalRefreshManager::InitRefresh()");
  _items.RemoveAll();
  _rows.RemoveAll();
  const HRESULT hr = KORVtiGlobalRefreshPreprocessing(_root, _items, _rows, _objectIds, _classIds, _bunch);
  if (FAILED(hr)) {
    GetTraceVtiGR().Write(4, KORString("<-- KORVtiGlobalRefreshManager::InitRefresh() : KO - KORVtiGlobalRefreshPreprocessing returned " +
                                       std::to_string(static_cast<long>(hr))));
    return hr;
  }
  Trace("<-- KORVtiGlobalRefreshManager::InitRefresh() : OK");
  return hr;
}

HRESULT KORVtiGlobalRefreshManager::GetListOfDBItems(KORListValKORBaseUnknown_var& items) const {
  Trace("--> KORVtiGlobalRefreshManager::GetListOfDBItems()");
  items = _items;
  Trace("<-- KORVtiGlobalRefreshManager::GetListOfDBItems() : OK");
  return S_OK;
}

HRESULT KORVtiGlobalRefreshManager::GetListOfGenericProcessInfo(KORListValKORBaseUnknown_var& rows) const {
  Trace("--> KORVtiGlobalRefreshManager::GetListOfGenericProcessInfo()");
  // Unlike the item list, each row is checked on the way out. The first one without the expected
  // interface ends the copy with E_FAIL, leaving the rows before it in the caller's list.
  rows.RemoveAll();
  for (const KORBaseUnknown_var& object : _rows) {
    KORIGenericProcessInfoNew_var row = KORVtiRowOf(object);
    if (!row) {
      Trace("<-- KORVtiGlobalRefreshManager::GetListOfGenericProcessInfo() : KO - NULL GenericInfo pointer.");
      return E_FAIL;
    }
    rows.Append(KORBaseUnknown_var(row.get()));
  }
  Trace("<-- KORVtiGlobalRefreshManager::GetListOfGenericProcessInfo() : OK");
  return S_OK;
}
