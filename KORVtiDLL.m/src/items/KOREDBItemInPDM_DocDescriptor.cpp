// KOREDBItemInPDM_DocDescriptor: a described document answers for its PDM object as a loaded document does,
// but its identifiers are the descriptor's own and its PDM values are read from that object directly.
#include "items/KOREDBItemInPDM_DocDescriptor.h"

#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "items/KORVtiItemHooks.h"
#include "KORIHolvaneDocDesc.h"
#include "session/KORVantorelServices.h"
#include "session/VTCOMUtil.h"

#include <utility>

// Gives a described document the same PDM answers as a loaded one. Its identifiers come from the
// descriptor, and GetClassIDObjectIDRevisionStg confirms them by reading the PDM object, storing
// identity, state and revision stage from that one read. The display name, dirty flag, links,
// record and revisions build on these values, so a negative state or a failed read stops most of
// them. Answers are held until their reset, and a connection notice runs ResetAll. The super class
// for display names is shared by all descriptors of the process.
KORVtiImplementClass(KOREDBItemInPDM_DocDescriptor, KORDataExtension, KORBaseUnknown, "KORVtiZELHolvaneDocDesc")
KORImplementTIE(KORIDBItemInPDM, KOREDBItemInPDM_DocDescriptor)

namespace {

constexpr const char* ProbeCategory = "KOREDBItemInPDM_DocDescriptor";

// The super class of display names of described documents: taken from the first one whose class is found.
struct DisplayNameStatics {
  int16_t superClassId = 0;
  // Tells whether superClassId is valid; resets may clear this flag alone and leave the old id in
  // place, so the id is read only after the flag was tested.
  int16_t superClassComputed = 0;
};
DisplayNameStatics& Statics() {
  static DisplayNameStatics statics;
  return statics;
}

}  // namespace

// ---- Construction and the connection's notices

KOREDBItemInPDM_DocDescriptor::KOREDBItemInPDM_DocDescriptor() {
  // The callback captures this, so the subscription must not outlive the object.
  _connectionResets.Subscribe([this] { ResetAllCB(); });
}

KOREDBItemInPDM_DocDescriptor::~KOREDBItemInPDM_DocDescriptor() {
  // Comes first so that no notice calls ResetAllCB while the members are being torn down.
  _connectionResets.Unsubscribe();
  _authorizationCache.Reset();
}

// Forgets what ResetAll forgets without asking the PDM anything.
void KOREDBItemInPDM_DocDescriptor::ResetAllCB() { ResetAll(); }

void KOREDBItemInPDM_DocDescriptor::ResetStatics() { Statics() = DisplayNameStatics(); }

KORIDBItemInt_var KOREDBItemInPDM_DocDescriptor::Item() const {
  KORBaseUnknown* extended = GetExtendedObject();
  return extended ? KORIDBItemInt_var(extended) : KORIDBItemInt_var();
}

// ---- Identity

// The identifiers are held only with the state and revision stage their object answered: a descriptor whose
// object cannot be read keeps failing rather than answering identifiers the PDM does not stand behind.
HRESULT KOREDBItemInPDM_DocDescriptor::GetClassIDObjectIDRevisionStg() {
  KORVtiPerfoInstance probe(ProbeCategory, "GetClassIDObjectIDRevisionStg");
  // A state already known as negative fails at once, without asking the descriptor or the PDM.
  // After SetState(-1) identifiers not yet held cannot be read until ResetState or a new SetState.
  if (_state.IsKnown() && _state.Value() < 0) return E_FAIL;
  KORIHolvaneDocDesc_var descriptor(GetExtendedObject());
  if (!descriptor) return E_FAIL;
  int16_t classId = KORVtiNoClassId;
  int32_t objectId = KORVtiNoObjectId;
  if (FAILED(descriptor->GetObjectInfo(classId, objectId)) || classId < 0 || objectId < 0) return E_FAIL;
  try {
    IVtRecord record;
    // The record is tested too, because ReadObject returns S_OK with an empty record for an object
    // the PDM does not hold.
    if (FAILED(KORVtiItemInPdm::ReadObject(classId, objectId, record)) || !record) return E_FAIL;
    // All three columns are read before the first Set, so an exception here leaves the held values
    // unchanged.
    const long state = record.GetValueAsInteger("STATE");
    const long stage = record.GetValueAsInteger("REVISION_STG");
    const long underOperation = record.GetValueAsInteger("UNDER_OPERATION");
    // One read supplies four answers: after GetClassID has led here, GetObjectID, GetState and
    // GetRevisionStg find their values already held.
    _identity.classId.Set(classId);
    _identity.objectId.Set(objectId);
    _state.Set(static_cast<int>(state));
    _identity.revisionStage.Set({static_cast<int>(stage), static_cast<int16_t>(underOperation)});
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

HRESULT KOREDBItemInPDM_DocDescriptor::GetClassID(int16_t& classId) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetClassID");
  // The callback returns a status only; the class id itself gets into the holder through the Set
  // calls in GetClassIDObjectIDRevisionStg.
  return _identity.classId.Answer(classId, [this] { return GetClassIDObjectIDRevisionStg(); });
}

HRESULT KOREDBItemInPDM_DocDescriptor::GetObjectID(int32_t& objectId) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetObjectID");
  return _identity.objectId.Answer(objectId, [this] { return GetClassIDObjectIDRevisionStg(); });
}

HRESULT KOREDBItemInPDM_DocDescriptor::GetRevisionStg(int& revisionStage, int16_t& underOperation) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetRevisionStg");
  // Answered into a local value, so the caller's two outputs change only on success.
  KORVtiItemInPdm::RevisionStage held;
  if (FAILED(_identity.revisionStage.Answer(held, [this] { return GetClassIDObjectIDRevisionStg(); }))) return E_FAIL;
  revisionStage = held.stage;
  underOperation = held.underOperation;
  return S_OK;
}

HRESULT KOREDBItemInPDM_DocDescriptor::ResetClassIDObjectIDRevisionStg() {
  KORVtiPerfoInstance probe(ProbeCategory, "ResetClassIDObjectIDRevisionStg");
  // The state is a member of its own and stays. If it is negative, the identifiers cannot be read
  // again until it is reset too.
  _identity.Reset();
  // Shared by the process: every descriptor that next builds a display name finds the super class
  // marked as not computed.
  Statics().superClassComputed = 0;
  return S_OK;
}

// Takes the object id first, while ReadObject and LookUpRevision take the class id first; both are
// integers, so a swap would compile. State and revision stage are not set here and are still read
// from the PDM when asked for.
HRESULT KOREDBItemInPDM_DocDescriptor::SetClassIDObjectID(int32_t objectId, int16_t classId) {
  _identity.objectId.Set(objectId);
  _identity.classId.Set(classId);
  return S_OK;
}

// ---- Authorisation

HRESULT KOREDBItemInPDM_DocDescriptor::IsOperationAllowedAndAuthorized(KORUnicodeString operation, int& answer) {
  KORVtiPerfoInstance probe(ProbeCategory, "IsOperationAllowedAndAuthorized");
  // The state is handed over as a callback that goes through GetState, so it comes from the held
  // value or the common read.
  return _authorizationCache.AnswerForItem(Item(), operation, [this](int& state) { return GetState(state); }, answer);
}

HRESULT KOREDBItemInPDM_DocDescriptor::ResetAuthorization() {
  _authorizationCache.Reset();
  return S_OK;
}

// ---- Display name

HRESULT KOREDBItemInPDM_DocDescriptor::GetDisplayName(KORUnicodeString& name) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetDisplayName");
  if (_identity.displayName.IsKnown()) {
    name = _identity.displayName.Value();
    return S_OK;
  }
  KORIDBItemInt_var item = Item();
  int state = -2;
  // Only an object with a state from 0 up gets a name; a failure is not held, so the next call
  // tries again.
  if (!item || FAILED(GetState(state)) || state < 0) return E_FAIL;
  DisplayNameStatics& statics = Statics();
  if (!statics.superClassComputed) {
    try {
      int16_t superClassId = 0;
      // A super class of 0 counts as not found. The flag then stays 0 and the next descriptor
      // tries with its own item.
      if (!KORVtiItemInPdm::ParentClassOf(item, superClassId) || superClassId == 0) return E_FAIL;
      statics.superClassId = superClassId;
      statics.superClassComputed = 1;
    } catch (const KORAutomationError&) {
      return E_FAIL;
    }
  }
  KORUnicodeString built;
  if (FAILED(KORVtiAttributesDisplayName(item, built, statics.superClassId))) return E_FAIL;
  // Held before the move below, which leaves built without a value to rely on.
  _identity.displayName.Set(built);
  name = std::move(built);
  return S_OK;
}

// ---- State

HRESULT KOREDBItemInPDM_DocDescriptor::GetState(int& state) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetState");
  return _state.Answer(state, [this] { return GetClassIDObjectIDRevisionStg(); });
}

// Replaces the held state without asking the PDM. A negative value also blocks the reading of
// identifiers not yet held.
HRESULT KOREDBItemInPDM_DocDescriptor::SetState(int state) {
  _state.Set(state);
  return S_OK;
}

HRESULT KOREDBItemInPDM_DocDescriptor::ResetState() {
  _state.Reset();
  return S_OK;
}

HRESULT KOREDBItemInPDM_DocDescriptor::ResetStateLatestRevision() {
  _stateLatestRevision = 0;
  return S_OK;
}

// Asks with the identifiers held, as a loaded document's item does: an unknown identity finds no revision.
HRESULT KOREDBItemInPDM_DocDescriptor::GetStateLatestRevision(int& state) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetStateLatestRevision");
  // 0 stands for "not asked yet", so a result of 0 is not held and the next call looks again,
  // while any other result is kept until ResetStateLatestRevision.
  if (_stateLatestRevision != 0) {
    state = _stateLatestRevision;
    return S_OK;
  }
  // Tests IsKnown instead of calling GetObjectID, so this method does not set off the read of the
  // identity; with only one of the two identifiers held the result is 0.
  const int found = _identity.objectId.IsKnown() && _identity.classId.IsKnown()
                        ? KORVtiItemInPdm::StateOfLatestRevision(_identity.objectId.Value(), _identity.classId.Value())
                        : 0;
  _stateLatestRevision = found;
  state = found;
  return S_OK;
}

// ---- Dirty flag

HRESULT KOREDBItemInPDM_DocDescriptor::GetDirtyFlagValue(int& dirty) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetDirtyFlagValue");
  return KORVtiItemInPdm::AnswerDirtyFlag(_dirtyFlag, dirty, [this] {
    int state = -2;
    int16_t classId = KORVtiNoClassId;
    int32_t objectId = KORVtiNoObjectId;
    IVtRecord record;
    // The state is checked before the identifiers, and the object is read only when all three are
    // good. The status of ReadObject can be ignored because it empties the record before it
    // starts; on any failure the callback hands back an empty record.
    if (SUCCEEDED(GetState(state)) && state >= 0 && SUCCEEDED(GetClassID(classId)) && SUCCEEDED(GetObjectID(objectId)))
      KORVtiItemInPdm::ReadObject(classId, objectId, record);
    return record;
  });
}

HRESULT KOREDBItemInPDM_DocDescriptor::ResetDirtyFlagValue() {
  _dirtyFlag.Reset();
  return S_OK;
}

// ---- Links held in the PDM

HRESULT KOREDBItemInPDM_DocDescriptor::GetDBLinks(KORRawCollint& objectIds, KORRawCollint& classIds,
                                                  KORRawCollint& contextual) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetDBLinks");
  // Unlike the item of a loaded document, state -1 is not turned into "no links" here: nothing is
  // held and Put fails. The result of Read needs no test, since Put reports whether links are
  // known.
  if (int state = -2; !_dbLinks.IsKnown() && SUCCEEDED(GetState(state)) && state >= 0)
    _dbLinks.Read(ProbeCategory, [this](IVtRecordList& list) { return GetRecordList(list); }, Item(), "DocDescriptor_");
  return _dbLinks.Put(objectIds, classIds, contextual);
}

HRESULT KOREDBItemInPDM_DocDescriptor::SetDBLinks(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                                  const KORRawCollint& contextual) {
  // Lists of unequal length are refused and also clear the links held so far.
  return _dbLinks.Set(objectIds, classIds, contextual);
}

HRESULT KOREDBItemInPDM_DocDescriptor::ResetDBLinks() {
  _dbLinks.Reset();
  return S_OK;
}

// ---- Record

HRESULT KOREDBItemInPDM_DocDescriptor::SetRecordList(IVtRecordList& recordList) {
  // Accepts a list of exactly one row; it is then what GetRecordList and the link request use.
  return _record.TakeOnly(recordList);
}

HRESULT KOREDBItemInPDM_DocDescriptor::GetRecordList(IVtRecordList& recordList) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetRecordList");
  try {
    if (_record.IsKnown()) {
      _record.Put(recordList);
      return S_OK;
    }
    KORIDBItemInt_var item = Item();
    // The row is added without a folder, and Take holds its values for the next call. A failure of
    // either step is returned, and nothing is held.
    if (item && SUCCEEDED(RecListAddRecord(recordList, item))) return _record.Take(recordList);
    return E_FAIL;
  } catch (const KORAutomationError&) {
    // An exception may leave the record in doubt, so it is forgotten and built anew on the next
    // call.
    _record.Reset();
    return E_FAIL;
  }
}

HRESULT KOREDBItemInPDM_DocDescriptor::ResetRecordList() {
  _record.Reset();
  return S_OK;
}

// The state of the latest revision stays: it is forgotten only on its own reset.
HRESULT KOREDBItemInPDM_DocDescriptor::ResetAll() {
  KORVtiPerfoInstance probe(ProbeCategory, "ResetAll");
  ResetClassIDObjectIDRevisionStg();
  // Belongs with the reset of the identity: a negative state left behind would make every new read
  // of the identifiers fail.
  ResetState();
  ResetDirtyFlagValue();
  ResetDBLinks();
  ResetRecordList();
  ResetAuthorization();
  return S_OK;
}

// ---- Revisions

// `which`: 0 the current revision, 1 the latest, 2 the current at its display size. No revision is asked
// for an object the descriptor cannot name.
HRESULT KOREDBItemInPDM_DocDescriptor::RevisionLookUp(KORUnicodeString& revision, int which) {
  // Cleared first, so a call that fails for lack of identifiers leaves an empty text rather than
  // the caller's old one.
  revision = KORUnicodeString();
  int32_t objectId = KORVtiNoObjectId;
  int16_t classId = KORVtiNoClassId;
  // Both identifiers are required; if they are not held yet, this sets off the common read of the
  // PDM object.
  if (FAILED(GetObjectID(objectId)) || FAILED(GetClassID(classId))) return E_FAIL;
  return KORVtiItemInPdm::LookUpRevision(classId, objectId, revision, which);
}

HRESULT KOREDBItemInPDM_DocDescriptor::GetRevision(KORUnicodeString& revision) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetRevision");
  // Revisions are not held in this class, so each call looks them up again; the same goes for the
  // two methods below.
  return RevisionLookUp(revision, 0);
}

HRESULT KOREDBItemInPDM_DocDescriptor::GetLatestRevision(KORUnicodeString& revision) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetLatestRevision");
  return RevisionLookUp(revision, 1);
}

HRESULT KOREDBItemInPDM_DocDescriptor::GetRevisionByDisplaySize(KORUnicodeString& revision) {
  KORVtiPerfoInstance probe(ProbeCategory, "GetRevisionByDisplaySize");
  return RevisionLookUp(revision, 2);
}
