// KOREDBItemInPDM: what a host document item is in the PDM, asked once and held per item until a reset or a
// notice of the connection, so that icons, commands and saves do not ask the PDM client again and again. This
// file holds its identity, display name, state, dirty flag and revisions; the held record, the links and the
// authorisation have their own files.
#include "items/KOREDBItemInPDM.h"
#include "items/KOREDBItemInPDMForwarding.h"

#include "KOREDBItemIntAdapter.h"
#include "KORIVtiProvider.h"
#include "KOREnvironment.h"
#include "session/KORVantorelServices.h"
#include "KORVtiDBConnection.h"
#include "items/KORVtiItemHooks.h"
#include "KORVtiDlgService.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "items/KORVtiMigrationManager.h"
#include "KORPdmStates.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "session/VTCOMUtil.h"

#include <iterator>
#include <optional>
#include <string>

KORVtiImplementClass(KOREDBItemInPDM, KORDataExtension, KORBaseUnknown, "KORDocument", "KORxPDMInternalDescriptor",
                     "ASMPRODUCT", "Sheet", "KORProduct", "KORPart", "KORDrawing", "KOREDBItemInt_Proxy",
                     // The host's drawing sheets and the item views of files not loaded are objects of these
                     // classes, which carry no late type of their own.
                     "KORSheetObject", "KOREDBItemInt_FileDescriptor")
KORImplementTIE(KORIDBItemInPDM, KOREDBItemInPDM)

using KOREDBItemInPDMForwarding::IsKindOfType;
using KOREDBItemInPDMForwarding::IsSheet;

namespace {

constexpr const char* ProbeCategory = "KOREDBItemInPDM";
// The column in which the PDM's look-up answers who holds the object checked out.
constexpr const char* kHolderColumn = "CHECKED_OUT_BY";

// The login of this session's user; empty when the PDM does not answer it.
KORUnicodeString SessionLogin() {
  try {
    IVtSession session = VtCADInterface->GetSession();
    IVtUserMetaInfo user = session ? session.GetUserMetaInfo() : IVtUserMetaInfo();
    return user ? user.GetUserLogin() : KORUnicodeString();
  } catch (const KORAutomationError&) {
    return KORUnicodeString();
  }
}

// The super class of display names: taken from the first item whose class is found, shared by all items.
struct DisplayNameStatics {
  int16_t superClassId = 0;
  int16_t superClassComputed = 0;
  std::optional<bool> vtLabelSet;
};
DisplayNameStatics& Statics() {
  static DisplayNameStatics statics;
  return statics;
}

// The forwarding of components and sheets that are no items of their own.
struct Forward {
  bool on = false;
  KORIDBItemInPDM_var target;
};

}  // namespace

bool KOREDBItemInPDMForwarding::IsKindOfType(const KORBaseUnknown* object, const char* type) {
  if (!object) return false;
  if (object->GetLateType() == type) return true;
  for (const KORMetaClass* meta = object->GetMetaObject(); meta; meta = meta->GetBaseMetaObject())
    if (meta->GetClassName() == type || (!meta->IsExtension() && meta->GetLateType() == type)) return true;
  return false;
}
bool KOREDBItemInPDMForwarding::IsSheet(const KORBaseUnknown* object) { return IsKindOfType(object, "Sheet") || IsKindOfType(object, "KORSheetObject"); }

// ---- Shared with the PDM view of described documents

bool KORVtiItemInPdm::ParentClassOf(const KORIDBItemInt_var& item, int16_t& parentClassId) {
  KORUnicodeString className;
  if (S_GetClassNameFromDBItem(item, className) != 0) return false;
  IVtSession session = VtCADInterface->GetSession();
  IVtMetaInfo meta = session ? session.GetMetaInfo() : IVtMetaInfo();
  IVtClass vtClass = meta ? meta.GetVtClassByName(className) : IVtClass();
  if (!vtClass) return false;
  parentClassId = vtClass.GetParentClass().GetClassId();
  return true;
}

HRESULT KORVtiItemInPdm::LookUpRevision(int16_t classId, int32_t objectId, KORUnicodeString& revision, int which) {
  try {
    if (which == 1) return ::GetLatestRevision(classId, objectId, revision, 0);
    return GetCurrentRevision(classId, objectId, revision, which == 2 ? 1 : 0);
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

int KORVtiItemInPdm::StateOfLatestRevision(int32_t objectId, int16_t classId) {
  int found = 0;
  try {
    GetStateOfLatestRevision(objectId, classId, found, 0);
  } catch (const KORAutomationError&) {
    found = 0;
  }
  return found;
}

HRESULT KORVtiItemInPdm::AnswerDirtyFlag(KORVtiCachedValue<int>& flag, int& dirty,
                                         const std::function<IVtRecord()>& read) {
  const HRESULT answer = flag.Answer(dirty, [&flag, &read] {
    try {
      IVtRecord record = read();
      if (!record) return E_FAIL;
      flag.Set(static_cast<int>(record.GetValueAsInteger("RQX_CAD_DIRTYFLAG")));
      return S_OK;
    } catch (const KORAutomationError&) {
      flag.Reset();
      return E_FAIL;
    }
  });
  if (FAILED(answer)) dirty = 0;
  return answer;
}

void KORVtiItemInPdm::ConnectionResets::Subscribe(std::function<void()> reset) {
  Unsubscribe();
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  if (!connection) return;
  _manager = connection->GetCallbackManager();
  if (!_manager) return;
  auto callback = [reset = std::move(reset)](KORBaseUnknown*, KORNotification*) { reset(); };
  _statusChangedId = _manager->AddCallback(connection->GetConnectionStatusChangedEvt().Std(), callback, this);
  _removeBufferisationId = _manager->AddCallback(connection->GetRemoveDbBufferisationEvt().Std(), callback, this);
}

void KORVtiItemInPdm::ConnectionResets::Unsubscribe() {
  if (!_manager) return;
  _manager->RemoveCallback(_statusChangedId);
  _manager->RemoveCallback(_removeBufferisationId);
  _manager = nullptr;
}

void KORVtiItemInPdm::ConnectionResets::OnCallbackManagerGone(KORCallbackManager& manager) {
  if (&manager == _manager) _manager = nullptr;
}

// ---- KOREDBItemInPDM: construction and the connection's notices

KOREDBItemInPDM::KOREDBItemInPDM() {
  _connectionResets.Subscribe([this] { ResetAllCB(); });
}

KOREDBItemInPDM::~KOREDBItemInPDM() {
  _connectionResets.Unsubscribe();
  _authorizationCache.Reset();
}

void KOREDBItemInPDM::ResetAllCB() {
  try {
    ResetAll();
  } catch (const KORAutomationError&) {
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine)))
      if (KORIVtiProvider_var provider(engine.get()); provider) provider->CatchFatalException("KOREDBItemInPDM::ResetAllCB");
  }
}

void KOREDBItemInPDM::ResetStatics() { Statics() = DisplayNameStatics(); }

// ---- Helpers

KORIDBItemInt_var KOREDBItemInPDM::Item() const {
  KORBaseUnknown* extended = GetExtendedObject();
  return extended ? KORIDBItemInt_var(extended) : KORIDBItemInt_var();
}

KORIDBItemInPDM_var KOREDBItemInPDM::ForwardTarget(const char* operation, bool& forwarded, bool warn) const {
  forwarded = false;
  const KORBaseUnknown* extended = GetExtendedObject();
  const bool component = KOREDBItemIntAdapter::GetExposeModeComponent() == 0 && IsKindOfType(extended, "ASMPRODUCT");
  const bool sheet = KOREDBItemIntAdapter::GetExposeModeSheet() == 0 && IsSheet(extended);
  if (!component && !sheet) return nullptr;
  forwarded = true;
  if (warn)
    GetTraceZELError().Write(4, KORString(std::string("WARNING: KOREDBItemInPDM::") + operation +
                                          " is called on PLQ Item when ExposeMode=No"));
  KORIDBItemInt_var item = Item();
  KORDocumentRef document;
  if (!item || FAILED(item->GetDocument(document)) || !document) return nullptr;
  return KORIDBItemInPDM_var(document->GetObject());
}

int KOREDBItemInPDM::IsSavedOrOnFile() {
  KORIDBItemInt_var item = Item();
  if (!item) return 1;
  KORDocumentRef document;
  item->GetDocument(document);
  if (!document || document->IsSaved() || _isOnFile == 1) return 1;
  return 0;
}

// ---- Identity

HRESULT KOREDBItemInPDM::GetClassIDObjectIDRevisionStg() {
  KORVtiPerfoInstance probe(ProbeCategory, "GetClassIDObjectIDRevisionStg (priv)");
  _lookUpFoundNothing = 0;
  if (_state.IsKnown() && _state.Value() < 0) return E_FAIL;
  if (!IsSavedOrOnFile()) return E_FAIL;
  try {
    IVtRecordList list;
    if (AttachVtRecordList(list) != 0 || FAILED(GetRecordList(list))) return E_FAIL;
    // The PDM then also tells who holds the object checked out.
    RecListAddHeader(list, kHolderColumn, KORVtiColumn::TextSize, KORVtiColumn::TextType);
    // Look-ups preset the identifiers; an answer still holding them found nothing.
    long objectId = KORVtiNoObjectId;
    short classId = KORVtiNoClassId;
    const short status = VtCADInterface->FindObject(list, objectId, classId);
    if (status != 0 || objectId == KORVtiNoObjectId || classId == KORVtiNoClassId) {
      _lookUpFoundNothing = status == 0 || status == 3 || status == 10;
      return E_FAIL;
    }
    // The identity is held only with its stage and state: a half-read answer would stand for the object.
    long stage = 0, underOperation = 0, state = 0;
    if (list.GetValueAsInteger("REVISION_STG", 0, stage) != 0 ||
        list.GetValueAsInteger("UNDER_OPERATION", 0, underOperation) != 0 ||
        list.GetValueAsInteger("STATE", 0, state) != 0)
      return E_FAIL;
    SetClassIDObjectID(static_cast<int32_t>(objectId), classId);
    _identity.revisionStage.Set({static_cast<int>(stage), static_cast<int16_t>(underOperation)});
    _state.Set(static_cast<int>(state));
    KORUnicodeString holder;
    if (state != KORPdmState::CheckedOut || list.GetValueAsString(kHolderColumn, 0, holder) != 0) holder = KORUnicodeString();
    _identity.heldByOther.Set(holder.IsEmpty() || holder.EqualsIgnoringCase(SessionLogin()) ? KORUnicodeString() : holder);
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

KORUnicodeString KOREDBItemInPDM::HeldByOtherUser() const {
  return _identity.heldByOther.IsKnown() ? _identity.heldByOther.Value() : KORUnicodeString();
}

KORUnicodeString KORVtiItemInPdm::HeldByOtherUser(const KORIDBItemInPDM_var& item) {
  // The handle's adapter forwards to the item's own object.
  const auto* own = item ? dynamic_cast<const KOREDBItemInPDM*>(item->GetImpl()) : nullptr;
  return own ? own->HeldByOtherUser() : KORUnicodeString();
}

HRESULT KOREDBItemInPDM::GetClassID(int16_t& classId) {
  KOR_FORWARD_TO_DOCUMENT("GetClassID", GetClassID(classId), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetClassID");
  return _identity.classId.Answer(classId, [this] {
    KORVtiPerfoInstance noBuffer(ProbeCategory, "GetClassID_NoBuffer");
    return GetClassIDObjectIDRevisionStg();
  });
}

HRESULT KOREDBItemInPDM::GetObjectID(int32_t& objectId) {
  KOR_FORWARD_TO_DOCUMENT("GetObjectID", GetObjectID(objectId), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetObjectID");
  return _identity.objectId.Answer(objectId, [this] {
    KORVtiPerfoInstance noBuffer(ProbeCategory, "GetObjectID_NoBuffer");
    return GetClassIDObjectIDRevisionStg();
  });
}

HRESULT KOREDBItemInPDM::GetRevisionStg(int& revisionStage, int16_t& underOperation) {
  KOR_FORWARD_TO_DOCUMENT("GetRevisionStg", GetRevisionStg(revisionStage, underOperation), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetRevisionStg");
  KORVtiItemInPdm::RevisionStage held;
  if (FAILED(_identity.revisionStage.Answer(held, [this] {
        KORVtiPerfoInstance noBuffer(ProbeCategory, "GetRevisionStg_NoBuffer");
        return GetClassIDObjectIDRevisionStg();
      })))
    return E_FAIL;
  revisionStage = held.stage;
  underOperation = held.underOperation;
  return S_OK;
}

HRESULT KOREDBItemInPDM::ResetClassIDObjectIDRevisionStg() {
  KOR_FORWARD_TO_DOCUMENT("ResetClassIDObjectIDRevisionStg", ResetClassIDObjectIDRevisionStg(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetClassIDObjectIDRevisionStg");
  _identity.Reset();
  Statics().superClassComputed = 0;
  return S_OK;
}

HRESULT KOREDBItemInPDM::SetClassIDObjectID(int32_t objectId, int16_t classId) {
  KOR_FORWARD_TO_DOCUMENT("SetClassIDObjectID", SetClassIDObjectID(objectId, classId), E_FAIL)
  _identity.objectId.Set(objectId);
  _identity.classId.Set(classId);
  return S_OK;
}

// ---- Display name

HRESULT KOREDBItemInPDM::GetDisplayName(KORUnicodeString& name) {
  KOR_FORWARD_TO_DOCUMENT("GetDisplayName", GetDisplayName(name), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetDisplayName");
  if (_identity.displayName.IsKnown()) {
    name = _identity.displayName.Value();
    return S_OK;
  }
  KORVtiPerfoInstance noBuffer(ProbeCategory, "GetDisplayName_NoBuffer");
  KORIDBItemInt_var item = Item();
  KORDocumentRef document;
  int state = -1;
  if (!item || FAILED(item->GetDocument(document)) || !document || FAILED(GetState(state)) || state < 0) return E_FAIL;
  DisplayNameStatics& statics = Statics();
  if (!statics.vtLabelSet) statics.vtLabelSet = KORGetEnv("KORVA_HOLVANE_VTLABEL") != nullptr;
  if (!*statics.vtLabelSet && !statics.superClassComputed) {
    try {
      if (int16_t superClassId = 0; KORVtiItemInPdm::ParentClassOf(item, superClassId)) {
        if (superClassId != 0) statics.superClassId = superClassId;
        statics.superClassComputed = 1;
      }
    } catch (const KORAutomationError&) {
      return E_FAIL;
    }
  }
  KORUnicodeString built;
  const HRESULT result = *statics.vtLabelSet
                             ? KORVtiLabelledDisplayName(document->GetObject(), built)
                             : KORVtiAttributesDisplayName(item, built, statics.superClassId);
  if (FAILED(result)) return E_FAIL;
  _identity.displayName.Set(built);
  name = std::move(built);
  return S_OK;
}

// ---- State

HRESULT KOREDBItemInPDM::GetState(int& state) {
  KOR_FORWARD_TO_DOCUMENT("GetState", GetState(state), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetState");
  if (_state.IsKnown()) {
    state = _state.Value();
    return S_OK;
  }
  KORVtiPerfoInstance noBuffer(ProbeCategory, "GetState_NoBuffer");
  if (SUCCEEDED(GetClassIDObjectIDRevisionStg()) && _state.IsKnown()) {
    state = _state.Value();
    return S_OK;
  }
  if (!IsSavedOrOnFile()) {
    // A document never saved cannot be in the PDM.
    _state.Set(-1);
    state = -1;
    return S_OK;
  }
  // A document with a file the PDM does not know may have been registered under another identifier by an
  // older host version: the migration finds it, or tells that it is not in the PDM (-1). A PDM that failed to
  // answer tells nothing of the document: that is no state to hold.
  if (!_lookUpFoundNothing) return E_FAIL;
  KORIDBItemInt_var item = Item();
  int migrated = -1;
  if (!item || FAILED(KORVtiMigrationManager::GetMigratedState(item, &migrated))) return E_FAIL;
  _state.Set(migrated);
  state = migrated;
  return S_OK;
}

HRESULT KOREDBItemInPDM::SetState(int state) {
  KOR_FORWARD_TO_DOCUMENT("SetState", SetState(state), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "SetState");
  _state.Set(state);
  return S_OK;
}

HRESULT KOREDBItemInPDM::ResetState() {
  KOR_FORWARD_TO_DOCUMENT("ResetState", ResetState(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetState");
  _state.Reset();
  return S_OK;
}

HRESULT KOREDBItemInPDM::ResetStateLatestRevision() {
  KOR_FORWARD_TO_DOCUMENT("ResetStateLatestRevision", ResetStateLatestRevision(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetStateLatestRevision");
  _stateLatestRevision = 0;
  return S_OK;
}

HRESULT KOREDBItemInPDM::GetStateLatestRevision(int& state) {
  KOR_FORWARD_TO_DOCUMENT("GetState", GetStateLatestRevision(state), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetStateLatestRevision");
  if (_stateLatestRevision != 0) {
    state = _stateLatestRevision;
    return S_OK;
  }
  // The identifiers are looked up when this item never did, so that the latest revision asked about is
  // the item's own object and not whatever the fields held.
  int32_t objectId = 0;
  int16_t classId = 0;
  int found = 0;
  if (SUCCEEDED(GetObjectID(objectId)) && SUCCEEDED(GetClassID(classId)))
    found = KORVtiItemInPdm::StateOfLatestRevision(objectId, classId);
  _stateLatestRevision = found;
  state = found;
  return S_OK;
}

// ---- Dirty flag

HRESULT KOREDBItemInPDM::GetDirtyFlagValue(int& dirty) {
  KOR_FORWARD_TO_DOCUMENT("GetDirtyFlagValue", GetDirtyFlagValue(dirty), (dirty = 0, E_FAIL))
  KORVtiPerfoInstance probe(ProbeCategory, "GetDirtyFlagValue");
  return KORVtiItemInPdm::AnswerDirtyFlag(_dirtyFlag, dirty, [this] {
    KORVtiPerfoInstance noBuffer(ProbeCategory, "GetDirtyFlagValue_NoBuffer");
    int state = -1;
    IVtRecordList list;
    int32_t objectId = KORVtiNoObjectId;
    int16_t classId = KORVtiNoClassId;
    if (FAILED(GetState(state)) || state < 0 || AttachVtRecordList(list) != 0 || FAILED(GetObjectID(objectId)) ||
        FAILED(GetClassID(classId)))
      return IVtRecord();
    RecListAddHeader(list, "RQX_CAD_DIRTYFLAG", KORVtiColumn::IntegerSize, KORVtiColumn::IntegerType);
    IVtRecord record = S_GetObjectAttributes(list, objectId, classId);
    if (!record && KORVtiUseUI()) {
      KORUnicodeString name;
      if (FAILED(GetDisplayName(name))) name = KORUnicodeString();
      DisplayCriticalMessage("CriticalErrorGetDirtyFlag", KORListValKORUnicodeString{name});
    }
    return record;
  });
}

HRESULT KOREDBItemInPDM::ResetDirtyFlagValue() {
  KOR_FORWARD_TO_DOCUMENT("ResetDirtyFlagValue", ResetDirtyFlagValue(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetDirtyFlagValue");
  _dirtyFlag.Reset();
  return S_OK;
}

HRESULT KOREDBItemInPDM::ResetAll() {
  KOR_FORWARD_TO_DOCUMENT("ResetAll", ResetAll(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetAll");
  ResetClassIDObjectIDRevisionStg();
  ResetState();
  ResetStateLatestRevision();
  ResetDirtyFlagValue();
  ResetDBLinks();
  ResetRecordList();
  ResetAuthorization();
  return S_OK;
}

HRESULT KOREDBItemInPDM::SetIsOnfile() {
  KOR_FORWARD_TO_DOCUMENT("SetIsOnfile", SetIsOnfile(), E_FAIL)
  _isOnFile = 1;
  return S_OK;
}

// ---- Revisions

// `which`: 0 the current revision, 1 the latest, 2 the current at its display size.
HRESULT KOREDBItemInPDM::RevisionLookUp(KORUnicodeString& revision, int which) {
  revision = KORUnicodeString();
  int32_t objectId = 0;
  int16_t classId = 0;
  // Failures are not looked at: the identifiers then stay 0, which the PDM holds no object for.
  (void)GetObjectID(objectId);
  (void)GetClassID(classId);
  return KORVtiItemInPdm::LookUpRevision(classId, objectId, revision, which);
}

HRESULT KOREDBItemInPDM::GetRevision(KORUnicodeString& revision) {
  KOR_FORWARD_TO_DOCUMENT("GetRevision", GetRevision(revision), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetRevision");
  return RevisionLookUp(revision, 0);
}

HRESULT KOREDBItemInPDM::GetLatestRevision(KORUnicodeString& revision) {
  KOR_FORWARD_TO_DOCUMENT("GetLatestRevision", GetLatestRevision(revision), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetLatestRevision");
  return RevisionLookUp(revision, 1);
}

HRESULT KOREDBItemInPDM::GetRevisionByDisplaySize(KORUnicodeString& revision) {
  KOR_FORWARD_TO_DOCUMENT("GetRevision", GetRevisionByDisplaySize(revision), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetRevisionByDisplaySize");
  return RevisionLookUp(revision, 2);
}
