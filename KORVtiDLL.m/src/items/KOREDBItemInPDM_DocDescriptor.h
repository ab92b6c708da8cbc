// KOREDBItemInPDM_DocDescriptor: the PDM identity and state of a document the session only describes (a
// pointed document not loaded), answered as for a loaded document: the identifiers come from the descriptor,
// the rest is read from its PDM object and held until a reset or a connection notice.
#pragma once

#include "IVt.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORRawColl.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"
#include "items/KOREDBItemInPDM.h"
#include "items/KORVtiCachedValue.h"

#include <cstdint>

class KOREDBItemInPDM_DocDescriptor : public KORBaseUnknown {
  KORDeclareClass
 public:
  KOREDBItemInPDM_DocDescriptor();
  ~KOREDBItemInPDM_DocDescriptor() override;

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
  // A described document is not edited: its links are never dirty and it is never proposed for check out.
  int IsDBLinksDirty() { return 0; }
  int IsAddDocDone() { return 0; }
  void ResetAddDocDone() {}
  HRESULT GetDBLinks(KORRawCollint& objectIds, KORRawCollint& classIds, KORRawCollint& contextual);
  HRESULT SetDBLinks(const KORRawCollint& objectIds, const KORRawCollint& classIds, const KORRawCollint& contextual);
  HRESULT ResetDBLinks();
  HRESULT SetRecordList(IVtRecordList& recordList);
  HRESULT GetRecordList(IVtRecordList& recordList);
  HRESULT ResetRecordList();
  HRESULT ResetAll();
  HRESULT GetRevision(KORUnicodeString& revision);
  HRESULT GetLatestRevision(KORUnicodeString& revision);
  // A described document has no file of its own being edited: nothing to mark.
  HRESULT SetIsOnfile() { return S_OK; }
  HRESULT GetStateLatestRevision(int& state);
  HRESULT GetRevisionByDisplaySize(KORUnicodeString& revision);

  // The connection's notices that every item must ask the PDM again.
  void ResetAllCB();

  // Forgets the process-wide super class of display names (tests).
  static void ResetStatics();

 private:
  HRESULT GetClassIDObjectIDRevisionStg();
  // The item view of the extended descriptor; null when it has none.
  KORIDBItemInt_var Item() const;
  HRESULT RevisionLookUp(KORUnicodeString& revision, int which);

  KORVtiItemInPdm::HeldIdentity _identity;
  KORVtiCachedValue<int> _state;
  KORVtiCachedValue<int> _dirtyFlag;
  KORVtiItemInPdm::HeldLinks _dbLinks;
  KORVtiItemInPdm::HeldRecord _record;
  int _stateLatestRevision = 0;
  KORVtiAuthorizationCache _authorizationCache;
  KORVtiItemInPdm::ConnectionResets _connectionResets;
};

KORDeclareTIECreator(KORIDBItemInPDM, KOREDBItemInPDM_DocDescriptor);
