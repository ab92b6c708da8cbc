// KOREDBItemInPDM: the links the PDM holds for the item's object (the objects it points at, contextual ones
// apart), held per item, and whether they differ from the links of the host document.
#include "items/KOREDBItemInPDM.h"
#include "items/KOREDBItemInPDMForwarding.h"

#include "KOREDBItemIntAdapter.h"
#include "session/KORVtiBehaviorTables.h"
#include "items/KORVtiItemHooks.h"
#include "KORVtiDocServices.h"
#include "session/KORVtiOptions.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "session/VTCOMUtil.h"

#include <iterator>
#include <optional>
#include <string>

using KOREDBItemInPDMForwarding::IsKindOfType;

namespace {

// Fetches the PDM links of an item's object, holds them as three parallel lists (object id, class
// id, contextual flag) and compares them with the children of the host document. GetDBLinks fills
// the lists on first need through HeldLinks::Read, which gets the item's record, asks for plain
// and contextual links separately and appends both. ComputeDBLinksDirty sets those lists against
// the children, and IsDBLinksDirty reacts when the answer turns from 0 to 1. The item's methods
// first test whether the object is answered for by its document's item; SetDBLinks refuses in that
// case instead of passing the call on.
constexpr const char* ProbeCategory = "KOREDBItemInPDM";
constexpr const char* ContextualLinkBehavior = "RQX_KOR_CONTXT_LNK";

// Removes the entries whose contextual flag is 1 from the parallel lists.
void RemoveContextual(KORRawCollint& objectIds, KORRawCollint& classIds, const KORRawCollint& contextual) {
  // Runs from the end because a removal shifts the positions behind it. With flags 0,1,1,0 it
  // removes position 3, then 2, and keeps the old 1 and 4. The flag list itself is not shortened,
  // so it no longer matches the other two afterwards.
  for (int i = contextual.Size(); i >= 1; --i) {
    if (contextual[i] != 1) continue;
    objectIds.RemovePosition(i);
    classIds.RemovePosition(i);
  }
}

// Appends OBJECT_ID and CLASS_ID of every row of the list, with the contextual flag given; false when a value
// cannot be read.
bool AppendLinks(const IVtRecordList& list, int contextualFlag, KORRawCollint& objectIds, KORRawCollint& classIds,
                 KORRawCollint& contextual) {
  // Rows of a record list count from 0, while positions in the KORRawCollint lists count from 1.
  const long count = list.GetRecordCount();
  for (long row = 0; row < count; ++row) {
    long objectId = 0, classId = 0;
    if (list.GetValueAsInteger("OBJECT_ID", row, objectId) != 0 || list.GetValueAsInteger("CLASS_ID", row, classId) != 0)
      return false;
    // Both values are read before anything is appended, so the three lists stay equally long even
    // when a later row fails. Rows appended before the failure remain, and the caller has to drop
    // them.
    objectIds.Append(static_cast<int>(objectId));
    classIds.Append(static_cast<int16_t>(classId));
    contextual.Append(contextualFlag);
  }
  return true;
}

}  // namespace

// ---- Shared with the PDM view of described documents

HRESULT KORVtiItemInPdm::RequestPointedObjects(const IVtRecordList& itemList, const KORIDBItemInt_var& item,
                                               const IVtRecordList& pointed, const IVtRecordList& contextuallyPointed) {
  IVtRecordList behaviorList, attributes;
  if (AttachVtRecordList(behaviorList) != 0) return E_FAIL;
  RecListAddHeader(behaviorList, "LINK_BEHAVIOR", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  KORListValKORUnicodeString behaviors;
  // Without an item the behaviour list stays empty and the plain request is still made, since only
  // the contextual behaviour can suppress it.
  if (item) {
    KORUnicodeString linkName;
    item->GetIntegrationBehavior(linkName);
    // A failed look-up counts as no behaviours; whatever it had put into the list is dropped.
    if (FAILED(KORVtiGetLinkBehaviors(linkName, behaviors))) behaviors = KORListValKORUnicodeString();
  }
  bool contextual = false;
  for (const KORUnicodeString& behavior : behaviors) {
    // The contextual behaviour is kept out of the common request so that its links come back in a
    // list of their own. Behaviours A, RQX_KOR_CONTXT_LNK, B give a first request with rows A and
    // B and a second one with the contextual row alone.
    if (behavior == KORUnicodeString(ContextualLinkBehavior)) {
      contextual = true;
      continue;
    }
    // The current count is the index of the next free row, so skipped behaviours leave no gap.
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

// Clearing the flag makes the next GetDBLinks ask the PDM again; empty lists alone would not,
// since SetNone holds empty lists as a valid answer.
void KORVtiItemInPdm::HeldLinks::Reset() {
  _known = false;
  _objectIds.RemoveAll();
  _classIds.RemoveAll();
  _contextual.RemoveAll();
}

// The lists describe one link per position, so unequal lengths are refused, and the links held
// before are forgotten as well.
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

// Records that there are no links: Put then succeeds with empty lists, where after Reset it fails.
void KORVtiItemInPdm::HeldLinks::SetNone() {
  Reset();
  _known = true;
}

// Replaces the held links by a new request. The known flag is set last, so each failing path
// leaves the links unknown and the lists empty.
HRESULT KORVtiItemInPdm::HeldLinks::Read(const char* probeCategory,
                                         const std::function<HRESULT(IVtRecordList&)>& itemRecord,
                                         const KORIDBItemInt_var& item, const char* dumpPrefix) {
  Reset();
  KORVtiPerfoInstance probe(probeCategory, "DBRequestForPointedObjects (priv)");
  try {
    IVtRecordList itemList, pointed, contextuallyPointed;
    // The order matters: itemRecord must fill itemList before RequestPointedObjects passes it to
    // the PDM, and the first failure stops the chain.
    if (AttachVtRecordList(itemList) != 0 || FAILED(itemRecord(itemList)) || AttachVtRecordList(pointed) != 0 ||
        AttachVtRecordList(contextuallyPointed) != 0 ||
        FAILED(RequestPointedObjects(itemList, item, pointed, contextuallyPointed)))
      return E_FAIL;
    const std::string prefix(dumpPrefix);
    RecListPrintForDebug(pointed, (prefix + "DBRequestForPointedObjects_VtPointedReclist").c_str());
    RecListPrintForDebug(contextuallyPointed, (prefix + "DBRequestForPointedObjects_VtPointedReclistContextual").c_str());
    // Plain links go in first with flag 0, contextual ones after them with flag 1: two plain rows
    // and one contextual row give the flags 0,0,1.
    if (!AppendLinks(pointed, 0, _objectIds, _classIds, _contextual) ||
        !AppendLinks(contextuallyPointed, 1, _objectIds, _classIds, _contextual)) {
      Reset();
      return E_FAIL;
    }
  } catch (const KORAutomationError&) {
    // The exception may come after some rows were appended, so the partial lists are dropped.
    Reset();
    return E_FAIL;
  }
  _known = true;
  return S_OK;
}

// Empties the caller's lists when nothing is known, so that links from an earlier call are not
// taken for an answer.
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

// ---- Links held in the PDM

HRESULT KOREDBItemInPDM::GetDBLinks(KORRawCollint& objectIds, KORRawCollint& classIds, KORRawCollint& contextual) {
  KOR_FORWARD_TO_DOCUMENT("GetDBLinks", GetDBLinks(objectIds, classIds, contextual), E_FAIL)
  KORVtiPerfoInstance probe(ProbeCategory, "GetDBLinks");
  if (!_dbLinks.IsKnown()) {
    KORVtiPerfoInstance noBuffer(ProbeCategory, "GetDBLinks_NoBuffer");
    int state = -2;
    const bool failed = FAILED(GetState(state));
    // State -1 means there is nothing to ask for, and "no links" is held as the answer. A state
    // from 0 up leads to a request. On a failed state or another negative one nothing is held, so
    // Put fails and the next call tries again.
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
  // With the last answer back at 0, the next dirty result counts as a new change and proposes the
  // document for check out again.
  _linksDirty = 0;
  return S_OK;
}

// Answers 1 only when a difference is established; a missing item, unreadable children or
// unreadable PDM links give 0.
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
    // One such child settles the answer, before the PDM is asked for any links.
    if (SUCCEEDED(childInPdm->GetState(childState)) && childState < 0) return 1;  // a child not in the PDM
    KORLinkTypeRef type;
    children->GetLinkType(i, type);
    // A child without a link type counts as a plain link.
    const int isContextual = type && type == KORLinkTypeServices::GetContextual() ? 1 : 0;
    if (isContextual && IsKindOfType(child.get(), "KORxPDMInternalDescriptor")) contextualDescriptor = true;
    int32_t objectId = 0;
    int16_t classId = 0;
    // Both identifiers must be readable before anything is appended; otherwise the child is left
    // out of all three lists, which keeps them parallel.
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
  // A result of 0 means the two sets of links match. The contextual flags take no part in this
  // comparison.
  if (!KORVtiCompareTwoCouplesOfListModuloQuantity(childObjectIds, childClassIds, pdmObjectIds, pdmClassIds)) return 0;
  // Under this option a difference made by contextual links alone does not count. If the PDM holds
  // 10 plain and 20 contextual and the children give only 10, the first comparison differs, but
  // after the removal both sides hold just 10 and the answer is 0.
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
  // Returns before the last answer is touched, so _linksDirty keeps its value while the option is
  // on.
  if (KORVtiOptions::GetDBLD() == KORVtiOptions::NoLink) return 0;
  const int dirty = ComputeDBLinksDirty();
  // Links that have just become dirty change the document: it is proposed for check out on the fly.
  if (_linksDirty == 0 && dirty == 1) {
    KORDocumentRef document;
    if (KORIDBItemInt_var item = Item(); item && SUCCEEDED(item->GetDocument(document)) && document)
      (void)KORVtiCheckOutOnTheFly(document);
    // Set whether or not a document was found or the check out succeeded, and kept until
    // ResetAddDocDone.
    _addDocDone = 1;
  }
  // Held for the next call: starting from 0, the answers 1, 1, 0, 1 propose the check out at the
  // first and the last only.
  _linksDirty = dirty;
  return dirty;
}

int KOREDBItemInPDM::IsAddDocDone() {
  KOR_FORWARD_TO_DOCUMENT("IsAddDocDone", IsAddDocDone(), 0)
  return _addDocDone;
}

void KOREDBItemInPDM::ResetAddDocDone() {
  // The forwarding is written out because KOR_FORWARD_TO_DOCUMENT returns a value, which a void
  // method cannot do.
  bool forwarded = false;
  KORIDBItemInPDM_var target = ForwardTarget("ResetAddDocDone", forwarded);
  if (forwarded) {
    if (target) target->ResetAddDocDone();
    return;
  }
  _addDocDone = 0;
}
