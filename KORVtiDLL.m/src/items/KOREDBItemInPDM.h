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
// Appends OBJECT_ID and CLASS_ID of every row of the list, with the contextual flag given; false when a value
// cannot be read.
bool AppendLinks(const IVtRecordList& list, int contextualFlag, KORRawCollint& objectIds, KORRawCollint& classIds,
                 KORRawCollint& contextual);
}  // namespace KORVtiItemInPdm

class KOREDBItemInPDM : public KORBaseUnknown, private KORCallbackOwner {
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
  HRESULT TakeRecord(const IVtRecordList& recordList);
  HRESULT DBRequestForPointedObjects(const IVtRecordList& pointed, const IVtRecordList& contextuallyPointed);
  int ComputeDBLinksDirty();
  int IsSavedOrOnFile();
  // The item view of the extended object; null when it has none.
  KORIDBItemInt_var Item() const;
  // For a component or sheet that is no item of its own: the PDM view of its document, after the warning
  // line (unless `warn` is false); `forwarded` tells whether the call is to be answered by it.
  KORIDBItemInPDM_var ForwardTarget(const char* operation, bool& forwarded, bool warn = true) const;
  HRESULT RevisionLookUp(KORUnicodeString& revision, int which);

  void Subscribe();
  void Unsubscribe();
  void OnCallbackManagerGone(KORCallbackManager& manager) override;

  struct RevisionStage {
    int stage = 0;
    int16_t underOperation = 0;
  };

  KORVtiCachedValue<int16_t> _classId;
  KORVtiCachedValue<int32_t> _objectId;
  KORVtiCachedValue<KORUnicodeString> _displayName;
  // Whether the last identity look-up failed because the PDM holds no such document (not because it failed).
  int16_t _lookUpFoundNothing = 0;
  KORVtiCachedValue<int> _state;
  KORVtiCachedValue<int> _dirtyFlag;
  KORVtiCachedValue<RevisionStage> _revisionStage;
  int16_t _dbLinksKnown = 0;
  KORRawCollint _dbLinkObjectIds;
  KORRawCollint _dbLinkClassIds;
  KORRawCollint _dbLinkContextual;
  int _linksDirty = 0;
  int _addDocDone = 0;
  int _isOnFile = 0;
  int16_t _recordKnown = 0;
  KORUnicodeString _recordFileName;
  KORUnicodeString _recordComponentName;
  KORUnicodeString _recordIntegrationBehavior;
  KORUnicodeString _recordFileType;
  int _stateLatestRevision = 0;
  KORVtiAuthorizationCache _authorizationCache;

  // Where the two subscriptions were made, while the connection's callback manager lives.
  KORCallbackManager* _connectionCallbacks = nullptr;
  KORCallbackId _statusChangedId = 0;
  KORCallbackId _removeBufferisationId = 0;
};

KORDeclareTIECreator(KORIDBItemInPDM, KOREDBItemInPDM);
