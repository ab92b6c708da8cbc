// KOREDBItemInPDM: what a host document item is in the PDM, asked once and held per item until a reset or a
// notice of the connection, so that icons, commands and saves do not ask the PDM client again and again.
#include "items/KOREDBItemInPDM.h"

#include "KOREDBItemIntAdapter.h"
#include "KORIDBChildrenInt.h"
#include "KORIVtiProvider.h"
#include "KORLinkType.h"
#include "KOREnvironment.h"
#include "KORPath.h"
#include "KORVtiAuthorizationManager.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiBehaviorTables.h"
#include "KORVtiDBConnection.h"
#include "items/KORVtiItemHooks.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "items/KORVtiMigrationManager.h"
#include "session/KORVtiOptions.h"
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

namespace {

constexpr const char* ProbeCategory = "KOREDBItemInPDM";
constexpr const char* ContextualLinkBehavior = "RQX_KOR_CONTXT_LNK";
using KORVtiItemInPdm::RecordColumns;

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

// A kind of the host type: by the object's late type, or along its class chain by class name or by the late
// type an implementation class declares.
bool IsKindOfType(const KORBaseUnknown* object, const char* type) {
  if (!object) return false;
  if (object->GetLateType() == type) return true;
  for (const KORMetaClass* meta = object->GetMetaObject(); meta; meta = meta->GetBaseMetaObject())
    if (meta->GetClassName() == type || (!meta->IsExtension() && meta->GetLateType() == type)) return true;
  return false;
}
bool IsSheet(const KORBaseUnknown* object) { return IsKindOfType(object, "Sheet") || IsKindOfType(object, "KORSheetObject"); }

// Removes the entries whose contextual flag is 1 from the parallel lists.
void RemoveContextual(KORRawCollint& objectIds, KORRawCollint& classIds, const KORRawCollint& contextual) {
  for (int i = contextual.Size(); i >= 1; --i) {
    if (contextual[i] != 1) continue;
    objectIds.RemovePosition(i);
    classIds.RemovePosition(i);
  }
}

// The answer of the connection's own test, which also asks the user's right, for the operations the PDM's
// operation test does not cover.
// Appends OBJECT_ID and CLASS_ID of every row of the list, with the contextual flag given; false when a value
// cannot be read.
bool AppendLinks(const IVtRecordList& list, int contextualFlag, KORRawCollint& objectIds, KORRawCollint& classIds,
                 KORRawCollint& contextual) {
  const long count = list.GetRecordCount();
  for (long row = 0; row < count; ++row) {
    long objectId = 0, classId = 0;
    if (list.GetValueAsInteger("OBJECT_ID", row, objectId) != 0 || list.GetValueAsInteger("CLASS_ID", row, classId) != 0)
      return false;
    objectIds.Append(static_cast<int>(objectId));
    classIds.Append(static_cast<int16_t>(classId));
    contextual.Append(contextualFlag);
  }
  return true;
}

// The forwarding of components and sheets that are no items of their own.
struct Forward {
  bool on = false;
  KORIDBItemInPDM_var target;
};

}  // namespace

// ---- Shared with the PDM view of described documents

HRESULT KORVtiItemInPdm::RequestPointedObjects(const IVtRecordList& itemList, const KORIDBItemInt_var& item,
                                               const IVtRecordList& pointed, const IVtRecordList& contextuallyPointed) {
  IVtRecordList behaviorList, attributes;
  if (AttachVtRecordList(behaviorList) != 0) return E_FAIL;
  RecListAddHeader(behaviorList, "LINK_BEHAVIOR", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  KORListValKORUnicodeString behaviors;
  if (item) {
    KORUnicodeString linkName;
    item->GetIntegrationBehavior(linkName);
    if (FAILED(KORVtiGetLinkBehaviors(linkName, behaviors))) behaviors = KORListValKORUnicodeString();
  }
  bool contextual = false;
  for (const KORUnicodeString& behavior : behaviors) {
    if (behavior == KORUnicodeString(ContextualLinkBehavior)) {
      contextual = true;
      continue;
    }
    behaviorList.SetValueAsString("LINK_BEHAVIOR", behaviorList.GetRecordCount(), behavior);
  }
  if (AttachVtRecordList(attributes) != 0) return E_FAIL;
  // A table without behaviours other than the contextual one asks for no other link.
  if (behaviorList.GetRecordCount() > 0 || !contextual)
    if (VtCADInterface->GetLinkedObjects(itemList, behaviorList, attributes, pointed) != 0) return E_FAIL;
  if (contextual) {
    IVtRecordList contextualList;
    if (AttachVtRecordList(contextualList) != 0) return E_FAIL;
    RecListAddHeader(contextualList, "LINK_BEHAVIOR", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    contextualList.SetValueAsString("LINK_BEHAVIOR", 0, ContextualLinkBehavior);
    if (VtCADInterface->GetLinkedObjects(itemList, contextualList, attributes, contextuallyPointed) != 0) return E_FAIL;
  }
  return S_OK;
}

HRESULT KORVtiItemInPdm::ReadObject(int16_t classId, int32_t objectId, IVtRecord& record) {
  record = IVtRecord();
  IVtObject object;
  if (AttachVtObject(object, classId) != 0) return E_FAIL;
  object.SetObjectId(objectId);
  object.AddAllAttributes();
  // The PDM answers "not found" with a status; an object it does not hold leaves the wrapper without one.
  if (object.Retrieve() != 0 || !object.IsBound() || object.GetObjectId() != objectId) return S_OK;
  IVtObject clone = object.Clone();
  if (!clone || clone.Retrieve() != 0) return S_OK;
  record = clone.GetData();
  return S_OK;
}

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

void KORVtiItemInPdm::HeldLinks::Reset() {
  _known = false;
  _objectIds.RemoveAll();
  _classIds.RemoveAll();
  _contextual.RemoveAll();
}

HRESULT KORVtiItemInPdm::HeldLinks::Set(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                        const KORRawCollint& contextual) {
  if (objectIds.Size() != classIds.Size() || objectIds.Size() != contextual.Size()) {
    Reset();
    return E_FAIL;
  }
  _objectIds = objectIds;
  _classIds = classIds;
  _contextual = contextual;
  _known = true;
  return S_OK;
}

void KORVtiItemInPdm::HeldLinks::SetNone() {
  Reset();
  _known = true;
}

HRESULT KORVtiItemInPdm::HeldLinks::Read(const char* probeCategory,
                                         const std::function<HRESULT(IVtRecordList&)>& itemRecord,
                                         const KORIDBItemInt_var& item, const char* dumpPrefix) {
  Reset();
  KORVtiPerfoInstance probe(probeCategory, "DBRequestForPointedObjects (priv)");
  try {
    IVtRecordList itemList, pointed, contextuallyPointed;
    if (AttachVtRecordList(itemList) != 0 || FAILED(itemRecord(itemList)) || AttachVtRecordList(pointed) != 0 ||
        AttachVtRecordList(contextuallyPointed) != 0 ||
        FAILED(RequestPointedObjects(itemList, item, pointed, contextuallyPointed)))
      return E_FAIL;
    const std::string prefix(dumpPrefix);
    RecListPrintForDebug(pointed, (prefix + "DBRequestForPointedObjects_VtPointedReclist").c_str());
    RecListPrintForDebug(contextuallyPointed, (prefix + "DBRequestForPointedObjects_VtPointedReclistContextual").c_str());
    if (!AppendLinks(pointed, 0, _objectIds, _classIds, _contextual) ||
        !AppendLinks(contextuallyPointed, 1, _objectIds, _classIds, _contextual)) {
      Reset();
      return E_FAIL;
    }
  } catch (const KORAutomationError&) {
    Reset();
    return E_FAIL;
  }
  _known = true;
  return S_OK;
}

HRESULT KORVtiItemInPdm::HeldLinks::Put(KORRawCollint& objectIds, KORRawCollint& classIds,
                                        KORRawCollint& contextual) const {
  if (!_known) {
    objectIds.RemoveAll();
    classIds.RemoveAll();
    contextual.RemoveAll();
    return E_FAIL;
  }
  objectIds = _objectIds;
  classIds = _classIds;
  contextual = _contextual;
  return S_OK;
}

HRESULT KORVtiItemInPdm::HeldRecord::TakeOnly(const IVtRecordList& recordList) {
  try {
    if (recordList.GetRecordCount() != 1) return E_FAIL;
    return Take(recordList);
  } catch (const KORAutomationError&) {
    Reset();
    return E_FAIL;
  }
}

HRESULT KORVtiItemInPdm::HeldRecord::Take(const IVtRecordList& recordList) {
  _known = false;
  KORUnicodeString values[std::size(RecordColumns)];
  for (std::size_t i = 0; i < std::size(RecordColumns); ++i)
    if (recordList.GetValueAsString(RecordColumns[i], 0, values[i]) != 0) return E_FAIL;
  for (std::size_t i = 0; i < std::size(RecordColumns); ++i) _values[i] = std::move(values[i]);
  _known = true;
  return S_OK;
}

void KORVtiItemInPdm::HeldRecord::Put(IVtRecordList& recordList) const {
  for (std::size_t i = 0; i < std::size(RecordColumns); ++i) {
    RecListAddHeader(recordList, RecordColumns[i], KORVtiColumn::TextSize, KORVtiColumn::TextType);
    recordList.SetValueAsString(RecordColumns[i], 0, _values[i]);
  }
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

// ---- KORVtiAuthorizationCache

void KORVtiAuthorizationCache::Reset() {
  for (auto& row : _answers)
    for (int& answer : row) answer = -1;
}

HRESULT KORVtiAuthorizationCache::IsOperationAllowedAndAuthorized(const KORIDBItemInt_var& item,
                                                                  const KORUnicodeString& operation, int state,
                                                                  int& answer) {
  if (!item) return E_FAIL;
  const int index = KORVtiAuthorizationManager::GetOperationIndex(operation);
  if (state < 0 || state >= StateCount || index < 0 || index >= OperationCount) {
    answer = 0;
    return S_OK;
  }
  int& entry = _answers[state][index];
  if (entry == -1) {
    if (operation == KORUnicodeString("UNDOCHECKOUT") || operation == KORUnicodeString("REGISTRATION")) {
      entry = KORVtiIsOperationAllowedAndAuthorized(item, operation);
    } else {
      IVtRecordList list;
      if (AttachVtRecordList(list) != 0) {
        answer = -1;
        return S_OK;
      }
      RecListAddRecord(list, item);  // an item without a record is refused by the PDM below
      entry = VtCADInterface->IsOperationAllowed(list, static_cast<short>(KORVtiAuthorizationManager::GetOperationCode(operation)));
    }
  }
  answer = entry;
  return S_OK;
}

HRESULT KORVtiAuthorizationCache::AnswerForItem(const KORIDBItemInt_var& item, const KORUnicodeString& operation,
                                                const std::function<HRESULT(int&)>& state, int& answer) {
  answer = 0;
  if (!item) return E_FAIL;
  try {
    int held = -2;
    if (FAILED(state(held))) held = -2;
    const HRESULT hr = IsOperationAllowedAndAuthorized(item, operation, held, answer);
    if (hr == E_FAIL) answer = 0;
    return hr;
  } catch (const KORAutomationError&) {
    answer = 0;
    return E_FAIL;
  }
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

// Answers for a component or sheet that is no item of its own through its document's item.
#define KOR_FORWARD_TO_DOCUMENT(Name, Call, Failed)              \
  {                                                              \
    bool forwarded = false;                                      \
    KORIDBItemInPDM_var target = ForwardTarget(Name, forwarded); \
    if (forwarded) return target ? target->Call : Failed;        \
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
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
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

// ---- Authorisation

HRESULT KOREDBItemInPDM::IsOperationAllowedAndAuthorized(KORUnicodeString operation, int& answer) {
  KOR_FORWARD_TO_DOCUMENT("IsOperationAllowedAndAuthorized", IsOperationAllowedAndAuthorized(operation, answer),
                          (answer = 0, E_FAIL))
  KORVtiPerfoInstance probe(ProbeCategory, "IsOperationAllowedAndAuthorized");
  return _authorizationCache.AnswerForItem(Item(), operation, [this](int& state) { return GetState(state); }, answer);
}

HRESULT KOREDBItemInPDM::ResetAuthorization() {
  KOR_FORWARD_TO_DOCUMENT("ResetAuthorization", ResetAuthorization(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetAuthorization");
  _authorizationCache.Reset();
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

// ---- Links held in the PDM

HRESULT KOREDBItemInPDM::GetDBLinks(KORRawCollint& objectIds, KORRawCollint& classIds, KORRawCollint& contextual) {
  KOR_FORWARD_TO_DOCUMENT("GetDBLinks", GetDBLinks(objectIds, classIds, contextual), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetDBLinks");
  if (!_dbLinks.IsKnown()) {
    KORVtiPerfoInstance noBuffer(ProbeCategory, "GetDBLinks_NoBuffer");
    int state = -2;
    const bool failed = FAILED(GetState(state));
    if (!failed && state == -1)
      _dbLinks.SetNone();
    else if (!failed && state >= 0)
      _dbLinks.Read(ProbeCategory, [this](IVtRecordList& list) { return GetRecordList(list); }, Item(), "");
  }
  return _dbLinks.Put(objectIds, classIds, contextual);
}

HRESULT KOREDBItemInPDM::SetDBLinks(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                    const KORRawCollint& contextual) {
  bool forwarded = false;
  ForwardTarget("SetDBLinks", forwarded, false);
  if (forwarded) {
    // Links are set on the document's own item only.
    GetTraceZELError().Write(4, "ERROR: KOREDBItemInPDM::SetDBLinks is called on PLQ Item when ExposeMode=No");
    return E_FAIL;
  }
  KORVtiPerfoInstance probe(ProbeCategory, "SetDBLinks");
  return _dbLinks.Set(objectIds, classIds, contextual);
}

HRESULT KOREDBItemInPDM::ResetDBLinks() {
  KOR_FORWARD_TO_DOCUMENT("ResetDBLinks", ResetDBLinks(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetDBLinks");
  _dbLinks.Reset();
  _linksDirty = 0;
  return S_OK;
}

int KOREDBItemInPDM::ComputeDBLinksDirty() {
  int state = -1;
  if (FAILED(GetState(state)) || state < 0) return 0;
  KORBaseUnknown* extended = GetExtendedObject();
  if (IsKindOfType(extended, "KORxPDMInternalDescriptor")) return 0;
  KORIDBItemInt_var item = Item();
  if (!item) return 0;
  KORIDBChildrenInt_var children;
  int count = 0;
  {
    KORVtiPerfoInstance probe(ProbeCategory, "IsDBLinksDirty|GetChildren");
    if (FAILED(item->GetChildren(children)) || !children || FAILED(children->GetCount(count)) || count < 1) return 0;
  }
  KORRawCollint childObjectIds, childClassIds, childContextual;
  bool contextualDescriptor = false;
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    KORIDBItemInPDM_var childInPdm(child.get());
    if (!childInPdm) continue;
    int childState = 0;
    if (SUCCEEDED(childInPdm->GetState(childState)) && childState < 0) return 1;  // a child not in the PDM
    KORLinkTypeRef type;
    children->GetLinkType(i, type);
    const int isContextual = type && type == KORLinkTypeServices::GetContextual() ? 1 : 0;
    if (isContextual && IsKindOfType(child.get(), "KORxPDMInternalDescriptor")) contextualDescriptor = true;
    int32_t objectId = 0;
    int16_t classId = 0;
    if (FAILED(childInPdm->GetObjectID(objectId)) || FAILED(childInPdm->GetClassID(classId))) continue;
    childObjectIds.Append(objectId);
    childClassIds.Append(classId);
    childContextual.Append(isContextual);
  }
  KORRawCollint pdmObjectIds, pdmClassIds, pdmContextual;
  {
    KORVtiPerfoInstance probe(ProbeCategory, "IsDBLinksDirty|GetDBLinks");
    if (FAILED(GetDBLinks(pdmObjectIds, pdmClassIds, pdmContextual))) return 0;
  }
  if (!KORVtiCompareTwoCouplesOfListModuloQuantity(childObjectIds, childClassIds, pdmObjectIds, pdmClassIds)) return 0;
  if (KORVtiOptions::GetDBLD() == KORVtiOptions::AllButContextualLinks) {
    RemoveContextual(pdmObjectIds, pdmClassIds, pdmContextual);
    RemoveContextual(childObjectIds, childClassIds, childContextual);
    if (!KORVtiCompareTwoCouplesOfListModuloQuantity(childObjectIds, childClassIds, pdmObjectIds, pdmClassIds))
      return 0;
  }
  // A part whose contextual links point at documents not loaded cannot tell its links apart.
  if (KOREDBItemIntAdapter::GetChildrenLoadMode() == 0 && IsKindOfType(extended, "KORPart") && contextualDescriptor)
    return 0;
  return 1;
}

int KOREDBItemInPDM::IsDBLinksDirty() {
  KOR_FORWARD_TO_DOCUMENT("IsDBLinksDirty", IsDBLinksDirty(), 0)
  KORVtiPerfoInstance probe(ProbeCategory, "IsDBLinksDirty");
  if (KORVtiOptions::GetDBLD() == KORVtiOptions::NoLink) return 0;
  const int dirty = ComputeDBLinksDirty();
  // Links that have just become dirty change the document: it is proposed for check out on the fly.
  if (_linksDirty == 0 && dirty == 1) {
    KORDocumentRef document;
    if (KORIDBItemInt_var item = Item(); item && SUCCEEDED(item->GetDocument(document)) && document)
      (void)KORVtiCheckOutOnTheFly(document);
    _addDocDone = 1;
  }
  _linksDirty = dirty;
  return dirty;
}

int KOREDBItemInPDM::IsAddDocDone() {
  KOR_FORWARD_TO_DOCUMENT("IsAddDocDone", IsAddDocDone(), 0)
  return _addDocDone;
}

void KOREDBItemInPDM::ResetAddDocDone() {
  bool forwarded = false;
  KORIDBItemInPDM_var target = ForwardTarget("ResetAddDocDone", forwarded);
  if (forwarded) {
    if (target) target->ResetAddDocDone();
    return;
  }
  _addDocDone = 0;
}

// ---- Record

HRESULT KOREDBItemInPDM::SetRecordList(IVtRecordList& recordList) {
  KOR_FORWARD_TO_DOCUMENT("SetRecordList", SetRecordList(recordList), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "SetRecordList");
  return _record.TakeOnly(recordList);
}

HRESULT KOREDBItemInPDM::GetRecordList(IVtRecordList& recordList) {
  KOR_FORWARD_TO_DOCUMENT("GetRecordList", GetRecordList(recordList), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetRecordList");
  try {
    if (_record.IsKnown()) {
      _record.Put(recordList);
      return S_OK;
    }
    KORVtiPerfoInstance noBuffer(ProbeCategory, "GetRecordList_NoBuffer");
    if (KORIDBItemInt_var item = Item(); item) {
      KORDocumentRef document;
      item->GetDocument(document);
      HRESULT added = E_FAIL;
      if (document && !document->IsSaved() && _isOnFile == 0) {
        // A document never saved goes to the PDM's work folder.
        KORUnicodeString folder;
        if (KORMakePath(VtCADInterface->GetDefaultWorkFolder(), KORUnicodeString(), folder) == 0)
          added = RecListAddRecord(recordList, item, folder);
      } else {
        added = RecListAddRecord(recordList, item);
      }
      if (SUCCEEDED(added)) return _record.Take(recordList);
    }
    return E_FAIL;
  } catch (const KORAutomationError&) {
    _record.Reset();
    return E_FAIL;
  }
}

HRESULT KOREDBItemInPDM::ResetRecordList() {
  KOR_FORWARD_TO_DOCUMENT("ResetRecordList", ResetRecordList(), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "ResetRecordList");
  _record.Reset();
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
