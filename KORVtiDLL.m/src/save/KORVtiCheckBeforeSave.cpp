// The check before save: the walk of the tree under the item asked for, sorting each item into the items to
// save or the documents at risk; the warning about those; the host-environment check on save.
#include "save/KORVtiCheckBeforeSave.h"
#include "session/KORVtiConnectedState.h"
#include "session/KORVtiPanelStyles.h"

#include "KORIDBChildrenInt.h"
#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiPreviewServices.h"
#include "KORVtiReportWindowManager.h"
#include "KOREDBItemIntAdapter.h"
#include "display/KORVtiDisplayNameServices.h"
#include "display/KORVtiMaskServices.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "save/KORVtiSaveInVantorel.h"
#include "save/KORVtiSaveManager.h"
#include "session/KORVtiFeatureSwitches.h"

#include <unordered_set>

namespace {

// The risk kinds: changes that are only mapping or link changes (or no pointing documents known), a
// modified document, a modified document that a document with unsaved changes points to.
enum RiskKind { OnlyMappingOrLinks = 0, Modified = 1, ModifiedAndPointedByDirty = 2 };
struct RiskWarning {
  const char* key;
  unsigned long style;
};
// Each asks whether to save the others without them, so the user can decline the whole save.
constexpr RiskWarning RiskWarnings[] = {{"CheckBeforeSaveRisk0", KORVtiConfirmOrCancelInformationPanel},
                                        {"CheckBeforeSave", KORVtiConfirmOrCancelInformationPanel},
                                        {"CheckBeforeSave", KORVtiConfirmOrCancelWarningPanel}};
// The host's dirty statuses of a document whose changes are not saved.
constexpr int DirtyStatusModified = 1;
constexpr int DirtyStatusNeverSaved = 3;

// The document's dirty state for the save: the host's test, else its modified flag.
int DirtyForSave(const KORDocumentRef& document) {
  int dirty = 1;
  if (FAILED(KORVtiIsDirtyForSave(document, dirty))) dirty = document->IsModified() ? 1 : 0;
  return dirty;
}

int RiskKindOf(const KORDocumentRef& document, bool dirty) {
  if (!dirty) return OnlyMappingOrLinks;
  const std::vector<KORDocumentRef> pointing = document->IsPointedBy(1);
  for (const KORDocumentRef& other : pointing) {
    if (!other) continue;
    int status = DirtyStatusNeverSaved;
    if (FAILED(KORVtiIsDirtyForSave(other, status))) continue;
    if (status == DirtyStatusModified || status == DirtyStatusNeverSaved) return ModifiedAndPointedByDirty;
  }
  return Modified;
}

KORUnicodeString NameOf(const KORIDBItemInt_var& item) {
  KORUnicodeString name;
  KORIDBItemInPDM_var inPdm(item.get());
  if (!inPdm || FAILED(inPdm->GetDisplayName(name)) || name.IsEmpty()) item->GetFilePath(name);
  return name;
}

// The line of a document in the warning: its PDM name with its file's name, which the user knows it by, and
// the PDM state that keeps it read-only.
KORUnicodeString WarningLineOf(const KORIDBItemInt_var& item) {
  KORUnicodeString line = NameOf(item);
  KORUnicodeString path, folder, file;
  item->GetFilePath(path);
  if (line != path && KORSplitPath(path, folder, file) == 0 && !file.IsEmpty())
    line = line + KORUnicodeString(u" (") + file + KORUnicodeString(u")");
  int state = -2;
  KORIDBItemInPDM_var inPdm(item.get());
  const KORUnicodeString title = inPdm && SUCCEEDED(inPdm->GetState(state)) ? KORVtiPdmStateTitle(state) : KORUnicodeString();
  return title.IsEmpty() ? line : line + KORUnicodeString(u": ") + title;
}

// The formats of the previews the PDM shows for the item's type.
KORListValKORUnicodeString PreviewExtensionsOf(const KORIDBItemInt_var& item) {
  KORListValKORUnicodeString extensions;
  KORString type;
  if (SUCCEEDED(item->GetItemType(type)) && !type.IsEmpty())
    (void)KORVtiMaskServices::GetPreviewExtension(KORUnicodeString::FromUTF8(type.Std()), extensions);
  return extensions;
}

// Whether the item's document has a preview older than its file (or none), when previews count for the save.
bool PreviewsOutOfDate(const KORIDBItemInt_var& item, const KORDocumentRef& document) {
  return document && UsePreviewTSDirty() && KORVtiIsPreviewTSDirty(document.get(), PreviewExtensionsOf(item));
}

// The identities in the walk's lists of visited items and items to save, so that a walk over a large
// assembly asks "listed already?" in constant time; every append to those lists goes here too.
struct SeenItems {
  std::unordered_set<const KORBaseUnknown*> visited, toSave;
};

HRESULT CheckBeforeSaveWalk(const KORIDBItemInt_var& item, KORListValKORBaseUnknown_var& atRisk,
                            KORRawCollint& riskKinds, KORListValKORBaseUnknown_var& itemsToSave,
                            KORListValKORBaseUnknown_var& visited, unsigned char* ancestorAtRisk, SeenItems& seen);

}  // namespace

HRESULT KORVtiCheckBeforeSaveProcess(const KORIDBItemInt_var& item, KORListValKORBaseUnknown_var& atRisk,
                                     KORRawCollint& riskKinds, KORListValKORBaseUnknown_var& itemsToSave,
                                     KORListValKORBaseUnknown_var& visited, unsigned char* ancestorAtRisk) {
  SeenItems seen;
  for (const KORBaseUnknown_var& entry : visited)
    if (entry) seen.visited.insert(entry->GetIdentity());
  for (const KORBaseUnknown_var& entry : itemsToSave)
    if (entry) seen.toSave.insert(entry->GetIdentity());
  return CheckBeforeSaveWalk(item, atRisk, riskKinds, itemsToSave, visited, ancestorAtRisk, seen);
}

namespace {

HRESULT CheckBeforeSaveWalk(const KORIDBItemInt_var& item, KORListValKORBaseUnknown_var& atRisk,
                            KORRawCollint& riskKinds, KORListValKORBaseUnknown_var& itemsToSave,
                            KORListValKORBaseUnknown_var& visited, unsigned char* ancestorAtRisk, SeenItems& seen) {
  KORVtiPerfoInstance probe("Save", "KORVtiCheckBeforeSaveProcess");
  if (!item) return E_FAIL;
  if (KORVtiIsDocValidForVantorel(item) < 0) return S_OK;
  KORUnicodeString behavior;
  item->GetIntegrationBehavior(behavior);
  if (KORVtiState->IsSupportedBehavior(behavior) != S_OK) return S_OK;
  if (!seen.visited.insert(item->GetIdentity()).second) return S_OK;
  visited.Append(KORBaseUnknown_var(item.get()));
  auto addToSave = [&]() {
    itemsToSave.Append(KORBaseUnknown_var(item.get()));
    seen.toSave.insert(item->GetIdentity());
  };

  KORDocumentRef document;
  item->GetDocument(document);
  KORIDBItemInPDM_var inPdm(item.get());
  if (!item->IsWholeDocument()) {
    KORIDBItemInt_var container;
    if (document) {
      container = KORIDBItemInt_var(document->GetObject());
    } else if (KORVtiEnvVariableServices::IsProxyImplementationActivated()) {
      KORUnicodeString path;
      item->GetFilePath(path);
      KORVtiDBItemFromFullPath(path, container);
    }
    if (container) {
      int state = KORVtiNotInPdm;
      if (seen.toSave.count(container->GetIdentity())) {
        addToSave();
      } else if (inPdm && SUCCEEDED(inPdm->GetState(state)) &&
                 (state == KORPdmState::New || state == KORPdmState::CheckedOut) && inPdm->IsDBLinksDirty()) {
        addToSave();
      }
    }
  } else if (inPdm) {
    int state = KORVtiNotInPdm;
    if (FAILED(inPdm->GetState(state))) state = KORVtiNotInPdm;
    const int dirty = KORVtiIsDBDirty(item);
    const int mappingDirty = !dirty && document ? KORVtiIsMappingDirty(document) : 0;
    const int linksDirty = !dirty && !mappingDirty ? inPdm->IsDBLinksDirty() : 0;
    // Compared with all its children's times, an item whose links are not dirty still needs a save when its
    // previews are older than its file.
    const bool previewsOnly = !dirty && !mappingDirty && !linksDirty &&
                              KORVtiEnvVariableServices::RollBackCompareTSWithAllChildren() &&
                              PreviewsOutOfDate(item, document);
    const bool changed = dirty || mappingDirty || linksDirty || previewsOnly;
    bool listed = false;
    if (changed && document) {
      const int documentDirty = DirtyForSave(document);
      if ((documentDirty || linksDirty || mappingDirty) && document->IsReadOnly() && !document->IsAKindOf("KORRaster") &&
          state != KORVtiNotInPdm) {
        listed = true;  // at risk: never saved with the others
        if (!*ancestorAtRisk) {
          atRisk.Append(KORBaseUnknown_var(item.get()));
          riskKinds.Append(RiskKindOf(document, documentDirty != 0));
          *ancestorAtRisk = 1;
        }
      }
    }
    if (changed && !listed && state != KORPdmState::CheckedIn && state != KORPdmState::Released &&
        state != KORPdmState::Obsolete)
      addToSave();
  }

  // The children of a document only described, and not saved, are not asked for.
  const bool toSave = seen.toSave.count(item->GetIdentity()) != 0;
  if (KORVtiIsItemOfHostType(item, "KORxPDMInternalDescriptor") && !toSave) return S_OK;
  // The children of a part that is not saved are not loaded to be asked.
  const bool partNotSaved = KORVtiIsItemOfHostType(item, "KORPart") && KOREDBItemIntAdapter::GetChildrenLoadMode() && !toSave;
  KORVtiChildrenLoadModeGuard childrenLoad(partNotSaved ? 0 : KOREDBItemIntAdapter::GetChildrenLoadMode());
  KORIDBChildrenInt_var children;
  if (FAILED(item->GetChildren(children))) return E_FAIL;
  if (!children) return S_OK;
  int count = 0;
  if (FAILED(children->GetCount(count))) return E_FAIL;
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child))) return E_FAIL;
    unsigned char flag = *ancestorAtRisk;
    if (FAILED(CheckBeforeSaveWalk(child, atRisk, riskKinds, itemsToSave, visited, &flag, seen))) return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT KORVtiCheckBeforeSaveNotify(const KORListValKORBaseUnknown_var& atRisk, const KORRawCollint& riskKinds) {
  if (atRisk.IsEmpty()) return E_FAIL;
  KORUnicodeString text;
  for (int i = 1; i <= atRisk.Size(); ++i) {
    KORIDBItemInt_var item(atRisk[i].get());
    if (!item) return E_FAIL;
    text = text + WarningLineOf(item) + KORUnicodeString(u"\n");
  }
  int kind = OnlyMappingOrLinks;
  for (int i = 1; i <= riskKinds.Size() && kind == OnlyMappingOrLinks; ++i) kind = riskKinds[i];
  if (kind < 0 || kind > ModifiedAndPointedByDirty) return E_ABORT;
  const RiskWarning& warning = RiskWarnings[kind];
  const int answer = KORVtiDlgService::DisplayNotify(warning.key, KORListValKORUnicodeString{text}, warning.style,
                                                     KORVtiMainCatalog, KORUnicodeString());
  return answer == 1 ? S_OK : E_ABORT;
}

namespace {

// The item of the document an item lies inside; null for an item that is a whole document or has none.
KORBaseUnknown_var ContainerOf(const KORIDBItemInt_var& item) {
  if (!item || item->IsWholeDocument()) return KORBaseUnknown_var();
  KORDocumentRef document;
  item->GetDocument(document);
  return KORBaseUnknown_var(document ? document->GetObject() : nullptr);
}

// The items the walk visited that must be saved for their document or their previews: a sub-item whose
// document's item is saved, and a document of the PDM a user may still change (new or checked out) whose
// previews are older than its file.
void AddItemsOfOutdatedPreviews(const KORListValKORBaseUnknown_var& visited, const KORListValKORBaseUnknown_var& atRisk,
                                KORListValKORBaseUnknown_var& itemsToSave) {
  KORListValKORBaseUnknown_var checked;
  for (const KORBaseUnknown_var& entry : visited) {
    KORIDBItemInt_var item(entry.get());
    if (!item || KORVtiPositionOfItem(itemsToSave, entry.get())) continue;
    if (!item->IsWholeDocument()) {
      const KORBaseUnknown_var container = ContainerOf(item);
      if (container && KORVtiPositionOfItem(itemsToSave, container.get())) itemsToSave.Append(entry);
      continue;
    }
    if (KORVtiPositionOfItem(atRisk, entry.get()) || KORVtiPositionOfItem(checked, entry.get())) continue;
    KORIDBItemInPDM_var inPdm(item.get());
    int state = KORVtiNotInPdm;
    if (!inPdm || FAILED(inPdm->GetState(state))) continue;
    // A document the PDM keeps unchangeable (checked in, released, obsolete) cannot be saved for its previews.
    if (state != KORPdmState::New && state != KORPdmState::CheckedOut) continue;
    KORDocumentRef document;
    item->GetDocument(document);
    if (document && UsePreviewTSDirty())
      (void)KORVtiCheckPreviewTSDirtyBeforeSave(document, PreviewExtensionsOf(item), itemsToSave, checked);
  }
}

// Each document's item before the items inside it: a sub-item at position i whose document's item stands
// later has that item moved to i.
void PutDocumentItemsBeforeTheirSubItems(KORListValKORBaseUnknown_var& itemsToSave) {
  for (int i = 1; i <= itemsToSave.Size(); ++i) {
    const KORBaseUnknown_var container = ContainerOf(KORIDBItemInt_var(itemsToSave[i].get()));
    if (!container) continue;
    const int at = KORVtiPositionOfItem(itemsToSave, container.get());
    if (at <= i) continue;
    const KORBaseUnknown_var moved = itemsToSave[at];
    itemsToSave.RemovePosition(at);
    itemsToSave.InsertAt(i, moved);
  }
}

}  // namespace

HRESULT KORVtiCheckBeforeSave(const KORIDBItemInt_var& root, KORListValKORBaseUnknown_var& itemsToSave,
                              KORListValKORBaseUnknown_var& visited) {
  KORVtiPerfoInstance probe("Save", "KORVtiCheckBeforeSave");
  KORListValKORBaseUnknown_var atRisk;
  KORRawCollint riskKinds;
  unsigned char ancestorAtRisk = 0;
  const HRESULT walk = KORVtiCheckBeforeSaveProcess(root, atRisk, riskKinds, itemsToSave, visited, &ancestorAtRisk);
  if (UsePreviewTSDirty() && !KORVtiEnvVariableServices::RollBackCompareTSWithAllChildren()) {
    AddItemsOfOutdatedPreviews(visited, atRisk, itemsToSave);
    PutDocumentItemsBeforeTheirSubItems(itemsToSave);
  }
  if (KORVtiUseUI()) {
    if (SUCCEEDED(walk) && !atRisk.IsEmpty()) {
      const HRESULT answer = KORVtiCheckBeforeSaveNotify(atRisk, riskKinds);
      if (FAILED(answer)) return answer;
    }
    if (!itemsToSave.IsEmpty()) {
      const int goOn = KORVtiCheckKORVAEnvironmentOnSave(root);
      KORVtiSuppressEnvironmentCheckOnSave(0);
      if (goOn == 0) return E_ABORT;
    }
  } else {
    // Nobody is asked: the documents left out of the save are named in the save report, so that their
    // changes are not lost unnoticed.
    for (int i = 1; i <= atRisk.Size(); ++i) {
      KORIDBItemInt_var item(atRisk[i].get());
      if (!item) continue;
      KORDocumentRef document;
      item->GetDocument(document);
      const int kind = i <= riskKinds.Size() ? riskKinds[i] : OnlyMappingOrLinks;
      const char* key = RiskWarnings[kind >= 0 && kind <= ModifiedAndPointedByDirty ? kind : 0].key;
      if (document)
        AddErrorToReport(key, KORVtiMainCatalog, NameOf(item), document);
      else
        AddErrorToReport(key, KORVtiMainCatalog, NameOf(item));
    }
  }
  return walk;
}
