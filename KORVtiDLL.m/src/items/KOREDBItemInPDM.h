// KOREDBItemInPDM: the PDM identity and state of a host document item (class and object ids, revision stage,
// state, dirty flag, links, record, authorisation answers), each held until a reset or a connection notice.
#pragma once

#include "IVt.h"
#include "KORCallbackManager.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORRawColl.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "items/KORVtiCachedValue.h"

#include <cstdint>
#include <functional>
#include <iterator>

// The answers of the PDM to "may this operation run on the item", by the item's state (rows 0 to 4) and the
// operation's index (columns 0 to 6); -1 until asked.
class KORVtiAuthorizationCache {
 public:
  static constexpr int StateCount = 5;
  static constexpr int OperationCount = 7;

  KORVtiAuthorizationCache() { Reset(); }
  virtual ~KORVtiAuthorizationCache() { Reset(); }
  KORVtiAuthorizationCache(const KORVtiAuthorizationCache&) = default;
  KORVtiAuthorizationCache& operator=(const KORVtiAuthorizationCache&) = default;

  void Reset();
  // `answer` is the table entry for (state, operation), asked of the PDM when not known yet: 1 allowed,
  // 0 refused (also for a state outside 0 to 4 or an operation without an index), -1 when the PDM could
  // not be asked (no record list). E_FAIL for a null item.
  HRESULT IsOperationAllowedAndAuthorized(const KORIDBItemInt_var& item, const KORUnicodeString& operation, int state,
                                          int& answer);
  // The same for an item's view: the state is the one `state` answers, -2 when it fails; `answer` is 0 on
  // any failure, a PDM error included.
  HRESULT AnswerForItem(const KORIDBItemInt_var& item, const KORUnicodeString& operation,
                        const std::function<HRESULT(int&)>& state, int& answer);

 private:
  int _answers[StateCount][OperationCount];
};

// What the PDM views of loaded documents and of described ones share.
namespace KORVtiItemInPdm {
// The columns of an item's own record, in the order the item holds them.
inline constexpr const char* RecordColumns[] = {"FILE_NAME", "RQX_COMPONENT_NAME", "INTEGRATION_BEHAVIOR",
                                                "FILE_TYPE"};
// The objects the item of record `itemList` points to in the PDM, by the link behaviours of its integration
// behaviour: the contextual ones into `contextuallyPointed`, the others into `pointed`.
HRESULT RequestPointedObjects(const IVtRecordList& itemList, const KORIDBItemInt_var& item, const IVtRecordList& pointed,
                              const IVtRecordList& contextuallyPointed);
// The record of the PDM object (class id, object id) with all its attributes, read through a clone as the
// PDM wants for a full read; unbound when the PDM holds no such object or fails to read it. E_FAIL when no
// object of the class can be made.
HRESULT ReadObject(int16_t classId, int32_t objectId, IVtRecord& record);
// The parent class of the item's PDM class, whose display attributes name the item; false when the item's
// class cannot be found.
bool ParentClassOf(const KORIDBItemInt_var& item, int16_t& parentClassId);
// `which`: 0 the current revision of the object, 1 its latest, 2 the current at its display size; E_FAIL
// when the PDM raises.
HRESULT LookUpRevision(int16_t classId, int32_t objectId, KORUnicodeString& revision, int which);
// The state of the object's latest revision, 0 when it has none or the PDM raises.
int StateOfLatestRevision(int32_t objectId, int16_t classId);
// The item's dirty flag into `dirty`: the one `flag` holds, else the RQX_CAD_DIRTYFLAG of the record `read`
// answers, then held. 0 and E_FAIL when `read` answers no record or raises.
HRESULT AnswerDirtyFlag(KORVtiCachedValue<int>& flag, int& dirty, const std::function<IVtRecord()>& read);

struct RevisionStage {
  int stage = 0;
  int16_t underOperation = 0;
};

// The PDM identity an item holds: its class and object ids and revision stage, with the display name built
// from them, forgotten together.
struct HeldIdentity {
  KORVtiCachedValue<int16_t> classId;
  KORVtiCachedValue<int32_t> objectId;
  KORVtiCachedValue<RevisionStage> revisionStage;
  KORVtiCachedValue<KORUnicodeString> displayName;
  // Who the PDM named as holding the object checked out, when it was another user than this session's.
  KORVtiCachedValue<KORUnicodeString> heldByOther;

  void Reset() {
    classId.Reset();
    objectId.Reset();
    revisionStage.Reset();
    displayName.Reset();
    heldByOther.Reset();
  }
};

// The links an item holds in the PDM: the objects it points to, with their classes and contextual flags,
// held all or none.
class HeldLinks {
 public:
  bool IsKnown() const { return _known; }
  void Reset();
  // Holds the three lists, or none when their sizes differ (E_FAIL).
  HRESULT Set(const KORRawCollint& objectIds, const KORRawCollint& classIds, const KORRawCollint& contextual);
  // Holds no link: what is not in the PDM points to nothing there.
  void SetNone();
  // Asks the PDM for the objects the item points to (RequestPointedObjects with the record `itemRecord`
  // writes into a list) and holds them; E_FAIL, holding none, when they cannot be read. The request is timed
  // under `probeCategory`; the lists read are dumped for debugging under names that start with `dumpPrefix`.
  HRESULT Read(const char* probeCategory, const std::function<HRESULT(IVtRecordList&)>& itemRecord,
               const KORIDBItemInt_var& item, const char* dumpPrefix);
  // The held lists into the three; E_FAIL, with the three emptied, when none are held.
  HRESULT Put(KORRawCollint& objectIds, KORRawCollint& classIds, KORRawCollint& contextual) const;

 private:
  bool _known = false;
  KORRawCollint _objectIds;
  KORRawCollint _classIds;
  KORRawCollint _contextual;
};

// An item's own record: the record columns of one row, held all or none.
class HeldRecord {
 public:
  bool IsKnown() const { return _known; }
  void Reset() { _known = false; }
  // Holds the columns of the list's first row, or, when one cannot be read, none: a record missing its file
  // name would be reused by every later look-up and save.
  HRESULT Take(const IVtRecordList& recordList);
  // Take for a list of exactly one row; E_FAIL for any other list, which leaves what is held as it was.
  HRESULT TakeOnly(const IVtRecordList& recordList);
  // Writes the held columns into row 0 of the list.
  void Put(IVtRecordList& recordList) const;

 private:
  bool _known = false;
  KORUnicodeString _values[std::size(RecordColumns)];
};

// The subscriptions of an item to the connection's notices that every item must ask the PDM again, made
// while a connection exists and removed with the item.
class ConnectionResets : private KORCallbackOwner {
 public:
  ConnectionResets() = default;
  ~ConnectionResets() { Unsubscribe(); }
  ConnectionResets(const ConnectionResets&) = delete;
  ConnectionResets& operator=(const ConnectionResets&) = delete;

  void Subscribe(std::function<void()> reset);
  void Unsubscribe();

 private:
  void OnCallbackManagerGone(KORCallbackManager& manager) override;

  KORCallbackManager* _manager = nullptr;
  KORCallbackId _statusChangedId = 0;
  KORCallbackId _removeBufferisationId = 0;
};
// KOREDBItemInPDM::HeldByOtherUser of the item behind the handle; empty for any other item.
KORUnicodeString HeldByOtherUser(const KORIDBItemInPDM_var& item);
}  // namespace KORVtiItemInPdm

class KOREDBItemInPDM : public KORBaseUnknown {
  KORDeclareClass
 public:
  KOREDBItemInPDM();
  ~KOREDBItemInPDM() override;

  HRESULT GetClassID(int16_t& classId);
  HRESULT GetObjectID(int32_t& objectId);
  HRESULT GetRevisionStg(int& revisionStage, int16_t& underOperation);
  HRESULT ResetClassIDObjectIDRevisionStg();
  HRESULT SetClassIDObjectID(int32_t objectId, int16_t classId);
  HRESULT IsOperationAllowedAndAuthorized(KORUnicodeString operation, int& answer);
  HRESULT ResetAuthorization();
  HRESULT GetDisplayName(KORUnicodeString& name);
  HRESULT GetState(int& state);
  // The login of the other user the PDM named as holding the object checked out when the item last read its
  // identity; empty when this session's user holds it, nobody does, or the PDM did not say.
  KORUnicodeString HeldByOtherUser() const;
  HRESULT SetState(int state);
  HRESULT ResetState();
  HRESULT ResetStateLatestRevision();
  HRESULT GetDirtyFlagValue(int& dirty);
  HRESULT ResetDirtyFlagValue();
  int IsDBLinksDirty();
  int IsAddDocDone();
  void ResetAddDocDone();
  HRESULT GetDBLinks(KORRawCollint& objectIds, KORRawCollint& classIds, KORRawCollint& contextual);
  HRESULT SetDBLinks(const KORRawCollint& objectIds, const KORRawCollint& classIds, const KORRawCollint& contextual);
  HRESULT ResetDBLinks();
  HRESULT SetRecordList(IVtRecordList& recordList);
  HRESULT GetRecordList(IVtRecordList& recordList);
  HRESULT ResetRecordList();
  HRESULT ResetAll();
  HRESULT GetRevision(KORUnicodeString& revision);
  HRESULT GetLatestRevision(KORUnicodeString& revision);
  HRESULT SetIsOnfile();
  HRESULT GetStateLatestRevision(int& state);
  HRESULT GetRevisionByDisplaySize(KORUnicodeString& revision);

  // The connection's notices that every item must ask the PDM again.
  void ResetAllCB();

  // Forgets the process-wide super class of display names and the KORVA_HOLVANE_VTLABEL answer (tests).
  static void ResetStatics();

 private:
  HRESULT GetClassIDObjectIDRevisionStg();
  int ComputeDBLinksDirty();
  int IsSavedOrOnFile();
  // The item view of the extended object; null when it has none.
  KORIDBItemInt_var Item() const;
  // For a component or sheet that is no item of its own: the PDM view of its document, after the warning
  // line (unless `warn` is false); `forwarded` tells whether the call is to be answered by it.
  KORIDBItemInPDM_var ForwardTarget(const char* operation, bool& forwarded, bool warn = true) const;
  HRESULT RevisionLookUp(KORUnicodeString& revision, int which);

  KORVtiItemInPdm::HeldIdentity _identity;
  // Whether the last identity look-up failed because the PDM holds no such document (not because it failed).
  int16_t _lookUpFoundNothing = 0;
  KORVtiCachedValue<int> _state;
  KORVtiCachedValue<int> _dirtyFlag;
  KORVtiItemInPdm::HeldLinks _dbLinks;
  int _linksDirty = 0;
  int _addDocDone = 0;
  int _isOnFile = 0;
  KORVtiItemInPdm::HeldRecord _record;
  int _stateLatestRevision = 0;
  KORVtiAuthorizationCache _authorizationCache;
  KORVtiItemInPdm::ConnectionResets _connectionResets;
};

KORDeclareTIECreator(KORIDBItemInPDM, KOREDBItemInPDM);
