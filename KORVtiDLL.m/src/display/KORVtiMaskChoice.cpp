// The choice of a document item's overlay mask and tooltip from its PDM state, revision and dirty flags,
// and the state tooltips it picks from.
#include "display/KORVtiMasks.h"

#include "KORIDBItemInt.h"
#include "KORMsgCatalog.h"
#include "KORPdmStates.h"
#include "KORVtiDocServices.h"
#include "items/KOREDBItemInPDM.h"
#include "items/KORVtiDBDirty.h"

KORVtiStatic<KORListValKORUnicodeString> KORVtiStateToolTips;

namespace {

// "UNDER_OPERATION" of the latest revision: 0x8001 read as a signed 16-bit value.
constexpr int16_t kNotUnderOperation = -32767;

KORUnicodeString Chosen(const KORVtiStateDisplay& display, int selector) {
  if (selector == 0) return KORUnicodeString(display.mask);
  const KORListValKORUnicodeString& tips = *KORVtiStateToolTips;
  if (display.toolTip < 1 || display.toolTip > tips.Size()) return {};
  return tips[display.toolTip];
}

}  // namespace

KORVtiStateDisplay KORVtiStateDisplayFor(const KORVtiStateFacts& f) {
  const bool notSynchronised = f.mappingDirty || f.linksDirty;
  // Rows of a state that has a latest-revision question: clean, dirty, not synchronised.
  struct Rows {
    KORVtiStateDisplay clean, dirty, notSynchronised;
  };
  auto pick = [&](const Rows& rows) {
    if (f.dirty) return rows.dirty;
    return notSynchronised ? rows.notSynchronised : rows.clean;
  };
  switch (f.state) {
    case KORPdmState::New:
      return {"I_MaskNew", 1};
    case KORPdmState::CheckedIn:
      if (f.latest)
        return pick({{"I_MaskCheckedIn", 2}, {"I_MaskCheckedInDirty", 3}, {"I_MaskCheckedInNotSynchronized", 4}});
      if (f.latestLocked)
        return pick({{"I_MaskCheckedInNotLatestLocked", 6},
                     {"I_MaskCheckedInNotLatestDirty", 8},
                     {"I_MaskCheckedInNotLatest1NotSynchronized", 10}});
      return pick({{"I_MaskCheckedInNotLatest", 5},
                   {"I_MaskCheckedInNotLatestDirty", 7},
                   {"I_MaskCheckedInNotLatest1NotSynchronized", 9}});
    case KORPdmState::CheckedOut:
      return {"I_MaskCheckedOut", 22};
    case KORPdmState::Released:
      if (f.latest)
        return pick({{"I_MaskReleased1", 11}, {"I_MaskReleased1Dirty", 12}, {"I_MaskReleased1NotSynchronized", 13}});
      // The released rows number their dirty tooltips the other way round from the checked-in ones.
      if (f.latestLocked)
        return pick({{"I_MaskReleasedNotLatestLocked", 15},
                     {"I_MaskReleasedNotLatest1Dirty", 16},
                     {"I_MaskReleasedNotLatest1NotSynchronized", 19}});
      return pick({{"I_MaskReleasedNotLatest1", 14},
                   {"I_MaskReleasedNotLatest1Dirty", 17},
                   {"I_MaskReleasedNotLatest1NotSynchronized", 18}});
    case KORPdmState::Obsolete:
      // Mapping dirty alone does not make an obsolete item dirty: its attributes are no longer saved.
      if (f.dirty || f.linksDirty) return {"I_MaskObsoleteDirty", 21};
      return {"I_MaskObsolete", 20};
    default:
      return {};
  }
}

void KORVtiLoadToolTips() {
  KORListValKORUnicodeString& tips = *KORVtiStateToolTips;
  tips.RemoveAll();
  for (int n = 1; n <= KORVtiStateToolTipCount; ++n)
    tips.Append(KORMsgCatalog::BuildMessage(KORVtiToolTipCatalog, KORString::Format("ToolTip_%d", n),
                                            KORUnicodeString(u" ")));
}

KORUnicodeString KORVtiChooseMaskAndToolTip(const KORIDBItemInPDM_var& item, int selector) {
  if (KORVtiStateToolTips->Size() < KORVtiStateToolTipCount) return {};
  KORVtiStateFacts facts;
  if (!item || FAILED(item->GetState(facts.state)) || facts.state < 0) return {};
  if (facts.state == KORPdmState::CheckedIn || facts.state == KORPdmState::Released) {
    int stage = 0;
    int16_t underOperation = 0;
    if (FAILED(item->GetRevisionStg(stage, underOperation))) return {};
    facts.latest = stage == 1 && underOperation == kNotUnderOperation;
    if (!facts.latest) {
      // Its result is not looked at: a state that could not be read stays 0, not locked.
      int latestState = 0;
      (void)item->GetStateLatestRevision(latestState);
      facts.latestLocked = latestState == KORPdmState::CheckedOut;
    }
  }
  if (facts.state == KORPdmState::CheckedIn || facts.state == KORPdmState::Released || facts.state == KORPdmState::Obsolete) {
    // The item's host object answers the item interface the save test and the mapping mark read.
    KORIDBItemInt_var dbItem(const_cast<KORBaseUnknown*>(item->GetIdentity()));
    facts.dirty = KORVtiIsDBDirty(dbItem) != 0;
    KORDocumentRef document;
    if (dbItem) (void)dbItem->GetDocument(document);
    facts.mappingDirty = KORVtiIsMappingDirty(document) != 0;
    if (!facts.dirty && !facts.mappingDirty) facts.linksDirty = item->IsDBLinksDirty() != 0;
  }
  // Another user's check out never reads as this user's own: the tooltip names its holder.
  if (selector == 1 && facts.state == KORPdmState::CheckedOut)
    if (const KORUnicodeString holder = KORVtiItemInPdm::HeldByOtherUser(item); !holder.IsEmpty())
      return KORMsgCatalog::BuildMessage(KORVtiToolTipCatalog, "ToolTip_CheckedOutBy",
                                         KORUnicodeString(u"Checked out by /p1: read-only for you"), {holder});
  return Chosen(KORVtiStateDisplayFor(facts), selector);
}

KORUnicodeString KORVtiGetItemMask(const KORIDBItemInPDM_var& item) {
  if (!item) return {};
  return KORVtiChooseMaskAndToolTip(item, 0);
}
