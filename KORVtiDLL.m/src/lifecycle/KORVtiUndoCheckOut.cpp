// The undo check out in its four steps over one list of items: the selection, the PDM side, the file side
// and, for an undo with children, the check of the states left.
#include "lifecycle/KORVtiUndoCheckOut.h"
#include "lifecycle/KORVtiLifeCycleOperations.h"
#include "lifecycle/KORVtiPointingAlong.h"

#include "display/KORVtiMasks.h"
#include "session/KORVtiSessionHooks.h"
#include "open/KORVtiEnvironmentCheck.h"
#include "save/KORVtiObsoleteObjectsDeletion.h"
#include "session/KORVtiCopyFile.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiOptions.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiUnloadServices.h"
#include "WinAutomationError.h"

#include <algorithm>

namespace {

constexpr const char* kProbe = "LifeCycle";
// The confirmation of an undo of one document: the user acknowledges it before anything else.
constexpr unsigned long kConfirmPanel = KORDlgNfyApplicationModal | KORDlgNfyConfirm | KORDlgNfyModal;
// What the PDM is told of the undo: confirm nothing of its own, check the files and the links.
constexpr short kBehaviorValue = 2;

KORDocumentRef DocumentOf(const KORIDBItemInt_var& item) {
  KORDocumentRef document;
  if (item) item->GetDocument(document);
  return document;
}

KORUnicodeString PathOf(const KORIDBItemInt_var& item) {
  KORUnicodeString path;
  if (item) item->GetFilePath(path);
  return path;
}

KORIDBItemInt_var ItemAt(const KORListValKORBaseUnknown_var& items, int i) { return KORIDBItemInt_var(items[i].get()); }

KORUnicodeString FileNameOf(const KORUnicodeString& path) {
  KORUnicodeString folder, name;
  if (KORSplitPath(path, folder, name) != 0) return KORUnicodeString("xxx");
  return name;
}

// Asked whether modified documents may lose their changes, the first of them named; S_OK on yes.
HRESULT AskAboutModified(const KORListValKORBaseUnknown_var& items) {
  KORUnicodeString first = items.IsEmpty() ? KORUnicodeString() : PathOf(ItemAt(items, 1));
  for (int i = 1; i <= items.Size(); ++i)
    if (KORDocumentRef document = DocumentOf(ItemAt(items, i)); document && document->IsDirty()) {
      first = PathOf(ItemAt(items, i));
      break;
    }
  const int answer = KORVtiDlgService::DisplayNotify("UndoCOUnloadDirty", {first}, KORVtiQuestionPanel,
                                                     KORVtiMainCatalog, KORUnicodeString());
  return answer == 3 ? S_OK : E_FAIL;
}

bool Holds(const std::vector<KORDocumentRef>& documents, const KORDocumentRef& document) {
  return std::find(documents.begin(), documents.end(), document) != documents.end();
}

// The revisions of the object's family, oldest first; the one before the object is where a revision made
// by a new release came from.
HRESULT RevisionBefore(const IVtObject& object, long& previousId, short& previousClass) {
  previousId = 0;
  previousClass = 0;
  IVtObjects revisions = object.RetrieveAllRevisions();
  if (!revisions) return E_FAIL;
  const long id = object.GetObjectId();
  for (long i = 0, n = revisions.GetCount(); i < n; ++i) {
    IVtObject revision = revisions.GetItem(i);
    if (revision && revision.GetObjectId() == id) return S_OK;
    if (revision) {
      previousId = revision.GetObjectId();
      previousClass = revision.GetClassId();
    }
  }
  return E_FAIL;
}

// Whether the revision is still among those of its family, asked through the revision it was made from.
bool StillInPdm(const IVtObjectStore& store, short previousClass, long previousId, long objectId) {
  IVtObject previous = store.RetrieveObject(previousClass, previousId);
  IVtObjects revisions = previous ? previous.RetrieveAllRevisions() : IVtObjects();
  for (long i = 0, n = revisions ? revisions.GetCount() : 0; i < n; ++i)
    if (IVtObject revision = revisions.GetItem(i); revision && revision.GetObjectId() == objectId) return true;
  return false;
}

}  // namespace

HRESULT KORVtiShowUnsavedDocumentsAbort(const std::vector<KORDocumentRef>& documents, const KORString& command) {
  if (documents.empty()) return E_FAIL;
  const char* titleKey = nullptr;
  const char* titleDefault = nullptr;
  const char* textKey = nullptr;
  const char* textDefault = nullptr;
  if (command == "VantorelUndoCheckOut") {
    titleKey = "UndoCheckOutError.Title";
    titleDefault = "\"Undo Check Out\" command aborted";
    textKey = "UndoCheckOutError.Text";
    textDefault =
        "The command did not work.\nBefore using \"Undo Check Out\" command on this document, it is recommended to "
        "perform a save operation on documents.";
  } else if (command == "VantorelReplaceSelectedRevision") {
    titleKey = "ReplaceSelectedRevisionError.Title";
    titleDefault = "\"Replace Component...\" command aborted";
    textKey = "ReplaceSelectedRevisionError.Text";
    textDefault =
        "The command did not work.\nBefore using \"Replace Component...\" command on this document, it is recommended "
        "to perform a save operation on documents.";
  } else {
    return E_FAIL;
  }
  KORUnicodeString names;
  for (const KORDocumentRef& document : documents) {
    if (!document) continue;
    KORUnicodeString path;
    KORVtjGetPhysicalPath(document, path);
    names = names + FileNameOf(path) + KORUnicodeString("\n");
  }
  const KORUnicodeString title = GetMessageInCatalog(KORVtiMainCatalog, titleKey, titleDefault);
  const KORUnicodeString text = GetMessageInCatalog(KORVtiMainCatalog, textKey, textDefault, {names});
  KORDlgNotify panel(KORDlgMainWindow::Get(), "Warning", KORVtiErrorOKPanel);
  panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
  return S_OK;
}

HRESULT KORVtiGetListOfValidDBItemsForUCO(const KORListValKORBaseUnknown_var& items, KORListValKORBaseUnknown_var& valid,
                                          int mode) {
  KORVtiPerfoInstance probe(kProbe, "KORVtiGetListOfValidDBItemsForUCO");
  if (items.IsEmpty()) return E_FAIL;
  if (KORVtiUseUI() && mode != KORVtiUndoCheckOutOfTree) {
    const char* key = UseNewUCOMessage() ? "UndoCheckout" : "UndoCheckoutOld";
    const std::string k(key);
    const int answer = KORVtiDisplayPanel(
        "Undo CheckOut", kConfirmPanel, KORVtiMainCatalog, KORString(k + ".Title"), "Undo CheckOut", KORString(k + ".Text"),
        "It is strongly recommended to delete the file during an undo checkout operation.\nBe sure to confirm the "
        "deletion of the file when asked.\nIf you want to keep the file anyway, perform a Holvane/Save As operation "
        "before performing the undo checkout operation.",
        nullptr, PathOf(ItemAt(items, 1)));
    if (answer != 1) return E_FAIL;
  }
  bool modified = false;
  if (mode == KORVtiUndoCheckOutOfTree) {
    std::vector<KORDocumentRef> documents;
    for (int i = 1; i <= items.Size(); ++i)
      if (KORDocumentRef document = DocumentOf(ItemAt(items, i))) {
        documents.push_back(document);
        modified = modified || document->IsDirty();
      }
    if (!documents.empty()) {
      int unloadable = 1;
      KORRawCollint reasons;
      std::vector<KORDocumentRef> unsaved, blocking;
      const std::vector<KORDocumentRef> bunchWithAlong = KORVtiWithPointingAlong(documents, unsaved);
      const HRESULT bunch = KORVtiUnloadDocuments::IsBunchUnloadable(bunchWithAlong, unloadable, reasons, blocking);
      if (unloadable) {
        if (FAILED(bunch)) return S_OK;
        // The children's changes are lost with the undo too: the user says so first.
        if (modified && KORVtiUseUI() && FAILED(AskAboutModified(items))) return E_FAIL;
        for (int i = 1; i <= items.Size(); ++i)
          if (KORIDBItemInt_var item = ItemAt(items, i); item && item->IsWholeDocument()) valid.Append(items[i]);
        return bunch;
      }
    }
    modified = false;
  }
  KORListValKORUnicodeString refused;
  std::vector<KORDocumentRef> toSave;  // what keeps a refused document in session until the user saves it
  for (int i = 1; i <= items.Size(); ++i) {
    KORIDBItemInt_var item = ItemAt(items, i);
    if (!item) continue;
    if (KORDocumentRef document = DocumentOf(item)) {
      int reason = 0, dirty = 0;
      KORVtiIsDocUnloadable(document, reason, dirty);
      // A document open in others (a part in its product) goes out and comes back with them when they can.
      if (reason == KORVtiUnloadReason::PointedFromOutside) {
        std::vector<KORDocumentRef> along, blocking;
        KORVtiPointingAlong({document}, along, blocking);
        if (blocking.empty()) reason = KORVtiUnloadReason::Unloadable;
        for (const KORDocumentRef& held : blocking)
          if (!Holds(toSave, held)) toSave.push_back(held);
      }
      if (reason != KORVtiUnloadReason::Unloadable) {
        KORUnicodeString name;
        KORIDBItemInPDM_var identity(item.get());
        if (identity) identity->GetDisplayName(name);
        if (name.IsEmpty()) name = PathOf(item);
        name = FileNameOf(name);
        if (!refused.Contains(name)) refused.Append(name);
        continue;
      }
      if (dirty) modified = true;
    }
    if (item->IsWholeDocument()) valid.Append(items[i]);
  }
  if (refused.IsEmpty()) {
    if (!modified || !KORVtiUseUI()) return S_OK;
    return AskAboutModified(items);
  }
  if (refused.Size() < items.Size()) {
    KORUnicodeString text;
    for (const KORUnicodeString& name : refused) text = text + name + KORUnicodeString("\n");
    const int answer = KORVtiDlgService::DisplayNotify("UndoCONotUnloadable", {text}, KORVtiQuestionPanel,
                                                       KORVtiMainCatalog, "UndoCONotUnloadable");
    if (answer != 3) return E_FAIL;
    if (modified && KORVtiUseUI()) return AskAboutModified(valid);
    return S_OK;
  }
  if (mode == KORVtiUndoCheckOutOfTree) {
    KORVtiDlgService::DisplayNotify("UndoCOAllNotUnloadable", {}, KORVtiErrorOKPanel, KORVtiMainCatalog,
                                    "UndoCOAllNotUnloadable");
  } else {
    // The documents the user is to save are named: those holding it in session, else the document itself.
    std::vector<KORDocumentRef> documents = toSave;
    if (documents.empty())
      if (KORDocumentRef document = DocumentOf(ItemAt(items, 1))) documents.push_back(document);
    (void)KORVtiShowUnsavedDocumentsAbort(documents, "VantorelUndoCheckOut");
  }
  return E_FAIL;
}

HRESULT KORVtiUndoCheckOutPostProcessing(const KORListValKORBaseUnknown_var& valid, KORRawCollint& objectIds,
                                         KORRawCollint& classIds) {
  KORVtiPerfoInstance probe(kProbe, "KORVtiUndoCheckOutPostProcessing");
  try {
    IVtSession session = VtCADInterface->GetSession();
    IVtObjectStore store = session ? session.GetObjectStore() : IVtObjectStore();
    IVtObjects collection;
    if (!store || AttachVtObjects(collection) != 0 || !collection) return E_FAIL;
    // Every object is looked up before the PDM changes anything: a failure then leaves it all as it was.
    struct Undone {
      KORBaseUnknown_var item;
      short classId;
      long objectId;
      short previousClass;
      long previousId;
    };
    std::vector<Undone> undone;
    std::vector<int> undoneAt(static_cast<size_t>(valid.Size()), -1);  // the entry of each item, -1 for none
    for (int i = 1; i <= valid.Size(); ++i) {
      KORIDBItemInPDM_var identity(valid[i].get());
      if (!identity) continue;
      int16_t classId = 0;
      int32_t objectId = 0;
      int state = -1;
      // Only a check out can be undone; what else the tree holds is left as it is. A state that cannot be
      // read stops it all: the item may well be checked out.
      identity->ResetState();
      if (FAILED(identity->GetState(state))) return E_FAIL;
      if (state != KORPdmState::CheckedOut) continue;
      if (FAILED(identity->GetObjectID(objectId)) || FAILED(identity->GetClassID(classId))) return E_FAIL;
      const auto same = std::find_if(undone.begin(), undone.end(), [&](const Undone& u) { return u.objectId == objectId; });
      if (same != undone.end()) {
        undoneAt[static_cast<size_t>(i - 1)] = static_cast<int>(same - undone.begin());
        continue;
      }
      IVtObject object = store.RetrieveObject(classId, objectId);
      if (!object) return E_FAIL;
      Undone entry{valid[i], classId, objectId, 0, 0};
      if (FAILED(RevisionBefore(object, entry.previousId, entry.previousClass))) return E_FAIL;
      collection.Add(object);
      KORVtiLifeCycleObjects::Add(objectId, classId);
      undoneAt[static_cast<size_t>(i - 1)] = static_cast<int>(undone.size());
      undone.push_back(entry);
    }
    if (undone.empty()) return E_FAIL;
    IVtSessionUtil util;
    if (AttachVtSessionUtil(util) != 0) return E_FAIL;
    IVtBehavior behavior = store.GetDefaultBehavior().Clone();
    if (!(UseNewUCOMessage() == 0 && KORVtiUseUI())) {
      behavior.SetCheckAttachedFileChanged(kBehaviorValue);
      behavior.SetConfirmOperations(kBehaviorValue);
      behavior.SetConfirmAttachedFileDeletion(kBehaviorValue);
      behavior.SetCheckLinksOnDelete(kBehaviorValue);
    }
    if (util.GroupUndoCheckOutEx(collection, behavior) != 0) return E_FAIL;
    // The undo is done: the lists say which revision's file now stands for each item (the one it was made
    // from when the undo removed a revision made by a new release).
    // Items whose check out was not undone keep no revision: their files stay as they are.
    objectIds.RemoveAll();
    classIds.RemoveAll();
    for (size_t i = 0; i < undoneAt.size(); ++i) {
      if (undoneAt[i] < 0) {
        objectIds.Append(KORVtiNoObjectId);
        classIds.Append(KORVtiNoClassId);
        continue;
      }
      const Undone& entry = undone[static_cast<size_t>(undoneAt[i])];
      const bool kept = entry.previousId == 0 || StillInPdm(store, entry.previousClass, entry.previousId, entry.objectId);
      objectIds.Append(static_cast<int>(kept ? entry.objectId : entry.previousId));
      classIds.Append(kept ? entry.classId : entry.previousClass);
    }
    // An item whose revision the undo removed stands for the revision before it again: what it knew of the
    // removed one is void.
    for (const Undone& entry : undone) {
      if (entry.previousId == 0 || StillInPdm(store, entry.previousClass, entry.previousId, entry.objectId)) continue;
      if (KORIDBItemInPDM_var identity(entry.item.get()); identity) {
        identity->ResetClassIDObjectIDRevisionStg();
        identity->ResetState();
      }
    }
    // Sheets and components saved as objects of their own while the documents were checked out are in no
    // restored file: they go, and nothing that was checked in before.
    for (const Undone& entry : undone) {
      KORVtiObsoleteObjectsDeletion deletion;
      if (SUCCEEDED(deletion.AddAllChildrenList(KORIDBItemInt_var(entry.item.get())))) {
        deletion.KeepOnlyNewObjects();
        (void)deletion.DeleteObsoleteObjects();
      }
    }
    return S_OK;
  } catch (const KORAutomationError&) {
    KORVtiReportFatalException("Group Undo Check out");
    return E_FAIL;
  }
}

HRESULT KORVtiUndoCheckOutRestoreFiles(const KORListValKORBaseUnknown_var& valid, const KORRawCollint& objectIds,
                                       const KORRawCollint& classIds) {
  KORVtiPerfoInstance probe(kProbe, "KORVtiUndoCheckOutPostProcessing");
  if (valid.Size() != objectIds.Size() || valid.Size() != classIds.Size()) return E_FAIL;
  const int resetDirty =
      KORVtiOptions::GetDBLD() == KORVtiOptions::NoLink && KORVtiEnvVariableServices::SkipResetDirty() ? 0 : 1;
  KORVtiUnloadReloadManager::SetDocEnv(0);
  std::vector<KORDocumentRef> documents;
  std::vector<KORUnicodeString> folders(static_cast<size_t>(valid.Size()));
  for (int i = 1; i <= valid.Size(); ++i) {
    KORIDBItemInt_var item = ItemAt(valid, i);
    if (!item || !item->IsWholeDocument()) continue;
    KORUnicodeString folder, name;
    KORSplitPath(PathOf(item), folder, name);
    KORMakePath(folder, KORUnicodeString(), folders[static_cast<size_t>(i - 1)]);
    if (KORDocumentRef document = DocumentOf(item)) documents.push_back(document);
  }
  HRESULT result = S_OK;
  std::vector<KORDocumentRef> unsaved;
  if (!documents.empty() && FAILED(KORVtiUnloadReloadManager::StoreAndUnload(KORVtiWithPointingAlong(documents, unsaved))))
    result = E_FAIL;
  if (SUCCEEDED(result)) {
    for (int i = 1; i <= valid.Size(); ++i) {
      if (objectIds[i] == KORVtiNoObjectId) continue;
      KORUnicodeString folder = folders[static_cast<size_t>(i - 1)];
      KORUnicodeString path;
      const long objectId = objectIds[i];
      const short classId = static_cast<short>(classIds[i]);
      KORVtiVtEventsUnadvise();
      // Each file into its own item's folder.
      const HRESULT copied = KORVtiCopyFile(objectId, classId, path, folder, 0);
      KORVtiVtEventsAdvise();
      if (copied != S_OK) {
        result = FAILED(copied) ? copied : E_FAIL;
        break;
      }
    }
  }
  // Whatever happened to the copies, no document is left unloaded.
  KORVtiUnloadReloadManager::SetDocEnv(0);
  std::vector<std::string> paths;
  const HRESULT reloaded = KORVtiUnloadReloadManager::RerouteAndAccess(paths, resetDirty);
  if (FAILED(result)) return result;
  if (SUCCEEDED(reloaded)) KORVtiEmptyUndo();
  return reloaded;
}

HRESULT KORVtiVantorelUndoCheckOut(const KORIDBItemInt_var& item, int withChildren, int mode) {
  KORVtiPerfoInstance probe(kProbe, "KORVtiVantorelUndoCheckOut");
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  HRESULT last = S_OK;
  try {
    KORListValKORBaseUnknown_var items;
    if (withChildren) {
      if (HRESULT hr = KORVtiGetDBItemsOfSubtree(item, items); FAILED(hr)) return hr;
    } else {
      items.Append(KORBaseUnknown_var(item.get()));
    }
    KORListValKORBaseUnknown_var valid;
    if (HRESULT hr = KORVtiGetListOfValidDBItemsForUCO(items, valid, mode); FAILED(hr)) return hr;
    // The documents must go out of session together once the PDM has undone the check out: when they cannot,
    // nothing is undone.
    std::vector<KORDocumentRef> documents;
    for (int i = 1; i <= valid.Size(); ++i)
      if (KORIDBItemInt_var kept = ItemAt(valid, i); kept && kept->IsWholeDocument())
        if (KORDocumentRef document = DocumentOf(kept)) documents.push_back(document);
    if (!documents.empty()) {
      int unloadable = 0;
      KORRawCollint reasons;
      std::vector<KORDocumentRef> blocking, unsaved;
      const std::vector<KORDocumentRef> all = KORVtiWithPointingAlong(documents, unsaved);
      if (FAILED(KORVtiUnloadDocuments::IsBunchUnloadable(all, unloadable, reasons, blocking)) || !unloadable) {
        (void)KORVtiShowUnsavedDocumentsAbort(unsaved.empty() ? blocking : unsaved, "VantorelUndoCheckOut");
        return E_FAIL;
      }
    }
    KORRawCollint objectIds, classIds;
    if (HRESULT hr = KORVtiUndoCheckOutPostProcessing(valid, objectIds, classIds); FAILED(hr)) return hr;
    if (HRESULT hr = KORVtiUndoCheckOutRestoreFiles(valid, objectIds, classIds); FAILED(hr)) return hr;
    last = S_OK;
    if (withChildren) {
      for (int i = 1; i <= valid.Size(); ++i) {
        KORIDBItemInPDM_var identity(valid[i].get());
        if (!identity) continue;
        identity->ResetState();
        int state = -1;
        identity->GetState(state);
        if (state == KORPdmState::CheckedIn || state == KORPdmState::Released) continue;
        AddErrorToReport("UndoCheckOutIReport.Error", KORVtiMainCatalog, KORUnicodeString(),
                         DocumentOf(ItemAt(valid, i)));
      }
    }
  } catch (const KORAutomationError&) {
    KORVtiReportFatalException("Undo Check out");
    KORVtiResetCmdHeaders();
    KORVtiUpdateAllMasksInSession();
    return E_FAIL;
  }
  return last;
}

HRESULT KORVtiUndoCheckOut(const KORIDBItemInt_var& item, int withChildren, int mode) {
  KORVtiEnvironmentCheckSuppression suppressed(KORVtiEnvironmentCheckSuppression::Open);
  return KORVtiVantorelUndoCheckOut(item, withChildren, mode);
}

HRESULT KORVtiEngineLifeCycleUndoCheckOut(const KORIDBItemInt_var& item) {
  KORVtiPerfoInstance probe("ZELEngine", "LifeCycleUndoCheckOut");
  if (!KORVtiEnvVariableServices::IsPropagatUCOActive()) return KORVtiUndoCheckOut(item, 0, KORVtiUndoCheckOutOfOneDocument);
  if (!item) return E_FAIL;
  KORListValKORBaseUnknown_var below;
  bool checkedOutBelow = false;
  if (SUCCEEDED(KORVtiGetDBItemsOfSubtree(item, below)))
    for (int i = 2; i <= below.Size() && !checkedOutBelow; ++i) {
      KORIDBItemInPDM_var identity(below[i].get());
      int state = -1;
      checkedOutBelow = identity && SUCCEEDED(identity->GetState(state)) && state == KORPdmState::CheckedOut;
    }
  if (!checkedOutBelow) return KORVtiUndoCheckOut(item, 0, KORVtiUndoCheckOutOfOneDocument);
  constexpr unsigned long kQuestion = KORDlgNfyInformation | KORDlgNfyYesNo | KORDlgNfyModal;
  const int answer = KORVtiDlgService::DisplayNotify("UndoCheckOut", {FileNameOf(PathOf(item))}, kQuestion,
                                                     KORVtiMainCatalog, KORUnicodeString());
  if (answer == 3) return KORVtiUndoCheckOut(item, 1, KORVtiUndoCheckOutOfTree);
  return KORVtiUndoCheckOut(item, 0, KORVtiUndoCheckOutOfOneDocument);
}
