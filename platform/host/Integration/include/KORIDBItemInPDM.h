// KORIDBItemInPDM: the PDM identity and state a document item buffers (class and object ids, revision, state,
// dirty flag, links, record), with the operations that set and forget each part.
#pragma once

#include <KORRawColl.h>
#include <KORTie.h>
#include <KORUnicodeString.h>

#include <cstdint>

// Declares access to the PDM data buffered for one document item, and a template that forwards
// each call to an implementation object. Getters fill out-parameters, setters store a part, and a
// separate reset exists for each buffered group, so a caller can forget the state, say, without
// naming the ids or links. The template keeps no copy of the data, so whatever is buffered lives
// in the target.
class IVtRecordList;  // the PDM client's record-list wrapper; only passed through here

class KORIDBItemInPDM : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The class id has 16 bits while the object id has 32, so the two need variables of different
  // types to bind to these references.
  virtual HRESULT GetClassID(int16_t& classId) = 0;
  virtual HRESULT GetObjectID(int32_t& objectId) = 0;
  virtual HRESULT GetRevisionStg(int& revisionStage, int16_t& underOperation) = 0;
  virtual HRESULT ResetClassIDObjectIDRevisionStg() = 0;
  // The object id comes first, although the name puts the class id first. Swapped arguments still
  // compile through implicit conversion: an object id of 70000 passed as the class id would arrive
  // as 4464.
  virtual HRESULT SetClassIDObjectID(int32_t objectId, int16_t classId) = 0;
  // The verdict comes back in `answer`, apart from the HRESULT, so a caller has to look at both.
  virtual HRESULT IsOperationAllowedAndAuthorized(KORUnicodeString operation, int& answer) = 0;
  virtual HRESULT ResetAuthorization() = 0;
  virtual HRESULT GetDisplayName(KORUnicodeString& name) = 0;
  // -1 not in the PDM, 0 new, 1 checked in, 2 checked out, 3 released, 4 obsolete.
  virtual HRESULT GetState(int& state) = 0;
  virtual HRESULT SetState(int state) = 0;
  virtual HRESULT ResetState() = 0;
  // The latest revision's state has a reset of its own, apart from ResetState, just as it has its
  // own getter.
  virtual HRESULT ResetStateLatestRevision() = 0;
  // The flag is in `dirty`, not in the result: S_OK is 0, so testing the HRESULT as a flag would
  // read a successful call as not dirty.
  virtual HRESULT GetDirtyFlagValue(int& dirty) = 0;
  virtual HRESULT ResetDirtyFlagValue() = 0;
  // Unlike GetDirtyFlagValue, this returns the flag itself and has no separate way to report an
  // error.
  virtual int IsDBLinksDirty() = 0;
  virtual int IsAddDocDone() = 0;
  virtual void ResetAddDocDone() = 0;
  // The three lists share one type, so the compiler cannot catch a swapped pair. Class ids are
  // held here as int, not as the int16_t that GetClassID fills.
  virtual HRESULT GetDBLinks(KORRawCollint& objectIds, KORRawCollint& classIds, KORRawCollint& contextual) = 0;
  // Takes the lists in the order GetDBLinks fills them, so a set that was read can be passed back
  // as it is.
  virtual HRESULT SetDBLinks(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                             const KORRawCollint& contextual) = 0;
  virtual HRESULT ResetDBLinks() = 0;
  // The reference is not const, even for setting, so the signature lets the implementation change
  // the caller's wrapper.
  virtual HRESULT SetRecordList(IVtRecordList& recordList) = 0;
  virtual HRESULT GetRecordList(IVtRecordList& recordList) = 0;
  virtual HRESULT ResetRecordList() = 0;
  virtual HRESULT ResetAll() = 0;
  virtual HRESULT GetRevision(KORUnicodeString& revision) = 0;
  virtual HRESULT GetLatestRevision(KORUnicodeString& revision) = 0;
  virtual HRESULT SetIsOnfile() = 0;
  virtual HRESULT GetStateLatestRevision(int& state) = 0;
  virtual HRESULT GetRevisionByDisplaySize(KORUnicodeString& revision) = 0;
};
KORDeclareHandle(KORIDBItemInPDM);

template <class Impl>
class TIEKORIDBItemInPDM : public KORTieBase<KORIDBItemInPDM, Impl> {
  // Shortens the forwarders below; `this->` is required because the base class depends on Impl.
  Impl* T() const { return this->Target(); }

 public:
  using KORTieBase<KORIDBItemInPDM, Impl>::KORTieBase;
  HRESULT GetClassID(int16_t& classId) override { return T()->GetClassID(classId); }
  HRESULT GetObjectID(int32_t& objectId) override { return T()->GetObjectID(objectId); }
  HRESULT GetRevisionStg(int& stage, int16_t& underOperation) override {
    return T()->GetRevisionStg(stage, underOperation);
  }
  HRESULT ResetClassIDObjectIDRevisionStg() override { return T()->ResetClassIDObjectIDRevisionStg(); }
  HRESULT SetClassIDObjectID(int32_t objectId, int16_t classId) override {
    // Both ids are integers, so this order has to match the declaration by hand.
    return T()->SetClassIDObjectID(objectId, classId);
  }
  HRESULT IsOperationAllowedAndAuthorized(KORUnicodeString operation, int& answer) override {
    // The operation name was received by value, so moving it spares a second copy when the target
    // also takes it by value.
    return T()->IsOperationAllowedAndAuthorized(std::move(operation), answer);
  }
  HRESULT ResetAuthorization() override { return T()->ResetAuthorization(); }
  HRESULT GetDisplayName(KORUnicodeString& name) override { return T()->GetDisplayName(name); }
  HRESULT GetState(int& state) override { return T()->GetState(state); }
  HRESULT SetState(int state) override { return T()->SetState(state); }
  HRESULT ResetState() override { return T()->ResetState(); }
  HRESULT ResetStateLatestRevision() override { return T()->ResetStateLatestRevision(); }
  HRESULT GetDirtyFlagValue(int& dirty) override { return T()->GetDirtyFlagValue(dirty); }
  HRESULT ResetDirtyFlagValue() override { return T()->ResetDirtyFlagValue(); }
  int IsDBLinksDirty() override { return T()->IsDBLinksDirty(); }
  int IsAddDocDone() override { return T()->IsAddDocDone(); }
  void ResetAddDocDone() override { T()->ResetAddDocDone(); }
  HRESULT GetDBLinks(KORRawCollint& objectIds, KORRawCollint& classIds, KORRawCollint& contextual) override {
    return T()->GetDBLinks(objectIds, classIds, contextual);
  }
  HRESULT SetDBLinks(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                     const KORRawCollint& contextual) override {
    return T()->SetDBLinks(objectIds, classIds, contextual);
  }
  HRESULT ResetDBLinks() override { return T()->ResetDBLinks(); }
  HRESULT SetRecordList(IVtRecordList& recordList) override { return T()->SetRecordList(recordList); }
  HRESULT GetRecordList(IVtRecordList& recordList) override { return T()->GetRecordList(recordList); }
  HRESULT ResetRecordList() override { return T()->ResetRecordList(); }
  HRESULT ResetAll() override { return T()->ResetAll(); }
  HRESULT GetRevision(KORUnicodeString& revision) override { return T()->GetRevision(revision); }
  HRESULT GetLatestRevision(KORUnicodeString& revision) override { return T()->GetLatestRevision(revision); }
  HRESULT SetIsOnfile() override { return T()->SetIsOnfile(); }
  HRESULT GetStateLatestRevision(int& state) override { return T()->GetStateLatestRevision(state); }
  HRESULT GetRevisionByDisplaySize(KORUnicodeString& revision) override {
    return T()->GetRevisionByDisplaySize(revision);
  }
};
