// KORVtiCOOTFlyManager: the pending list, the idle-time scheduling through an empty command, the sort of
// the pending documents by state and kind of change, and the one question that proposes them.
#include "lifecycle/KORVtiCOOTFlyManager.h"

#include "lifecycle/KORVtiLifeCycleHooks.h"
#include "display/KORVtiMasks.h"
#include "lifecycle/KORVtiCOOTFlyManagerEmptyCmd.h"
#include "session/VTCOMUtil.h"

#include "KORApplication.h"
#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORDocumentServices.h"
#include "KORHolvaneDocId.h"
#include "KORIDBItemInPDM.h"
#include "KORIDBItemInt.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiItemServices.h"
#include "KORVtiLifeCycleEntries.h"
#include "KORVtiToolsOptions.h"
#include "KORVtiTraces.h"
#include "session/KORVtiPanelStyles.h"

// Collects the paths of documents that may need a check out or a new release and, when the
// application is idle, puts one question to the user about the whole batch. AddDoc queues a path
// and, if the queue was empty, subscribes a command to the idle event. That event drops the
// subscription and runs Process, which empties the queue, finds the documents in the session,
// sorts them and proposes them. The queue holds paths rather than documents, so one that is no
// longer in the session when the event comes simply drops out.
KORVtiStatic<KORListValKORUnicodeString> KORVtiCOOTFlyPendingPaths;

namespace {

// The command is non-null only while an idle subscription is held, which is how SubscribeEmptyCmd
// avoids a second one.
struct Pending {
  KORCommand* emptyCommand = nullptr;
};

KORListValKORUnicodeString& Paths() { return *KORVtiCOOTFlyPendingPaths; }

Pending& State() {
  static Pending pending;
  return pending;
}

// These are the two states the sort can act on: a checked-in document leads to a check out, a
// released one to a new release.
bool Proposable(int state) { return state == KORPdmState::CheckedIn || state == KORPdmState::Released; }

// The host's dirty status of a document the user changed, or whose pointed documents changed.
bool IsModified(const KORDocumentRef& document) {
  const int status = KORGetDocumentDirtyStatus(document);
  return status == 2 || status == 3;
}

// Brings both sides of a path comparison to one form: "C:\Temp\" becomes "c:/temp". The length
// test keeps a lone "/" from being cut down to nothing.
KORUnicodeString Normalised(const KORUnicodeString& path) {
  KORUnicodeString slashed = path.ReplaceAll(KORUnicodeString("\\"), KORUnicodeString("/"));
  while (slashed.GetLength() > 1 && slashed.EndsWith(KORUnicodeString("/"))) slashed = slashed.Left(slashed.GetLength() - 1);
  return slashed.ToLower();
}

// The path lies in the folder or below it; a folder whose name merely begins the same does not count.
bool IsUnder(const KORUnicodeString& path, const KORUnicodeString& folder) {
  const KORUnicodeString p = Normalised(path);
  const KORUnicodeString f = Normalised(folder);
  // Without this test an empty folder would turn the prefix below into "/", which every path
  // starting with a slash would match.
  if (f.IsEmpty()) return false;
  // The added slash makes the match end at a folder boundary: for "c:/temp", "c:/temp/a" matches
  // but "c:/temporary/a" does not.
  return p == f || p.StartsWith(f + KORUnicodeString("/"));
}

KORUnicodeString Catalog(const char* key) {
  return GetMessageInCatalog(KORVtiMainCatalog, KORString(key), KORUnicodeString(" "));
}

// The names of one list, from its last entry to its first, each followed by a new line, as long as fewer
// than the most names have been taken over all lists; `left` is set when a name is left out.
void TakeNames(const KORListValKORUnicodeString& names, int& taken, bool& left, KORUnicodeString& text) {
  for (int i = names.Size(); i >= 1; --i) {
    if (taken >= KORVtiCOOTFlyManager::kMaxListedNames) {
      left = true;
      return;
    }
    text = text + names[i] + KORUnicodeString("\n");
    ++taken;
  }
}

// One category of the sort: the names shown and the handles on the documents' items.
struct Category {
  KORListValKORUnicodeString names;
  KORListValKORBaseUnknown_var items;

  void Add(const KORDocumentRef& document, const KORIDBItemInPDM_var& identity) {
    KORUnicodeString name;
    identity->GetDisplayName(name);
    names.Append(name);
    items.Append(KORBaseUnknown_var(document->GetObject()));
  }
};

KORUnicodeString FileNameOf(const KORDocumentRef& document) {
  KORUnicodeString folder, name;
  KORSplitPath(KORUnicodeString::FromUTF8(document->GetPhysicalPath()), folder, name);
  return name;
}

}  // namespace

void KORVtiCOOTFlyManager::Reset() {
  Pending& pending = State();
  if (pending.emptyCommand) {
    // The subscription goes before the command is deleted, so that the application is not left
    // with a pointer to a deleted command.
    if (KORApplication* application = KORApplication::MainApplication())
      application->RemoveSubscribe(KORApplication::Idle, pending.emptyCommand);
    KORCommandDeletion(pending.emptyCommand);
  }
  pending = Pending();
}

HRESULT KORVtiCOOTFlyManager::AddDoc(const KORDocumentRef& document) {
  {
    KORBaseUnknown_var controller;
    if (FAILED(GetKORVtiVantorelSettingCtrl(KORIVtiVantorelSettingAtt::ClassId(), controller)) || !controller)
      return E_FAIL;
    KORIVtiVantorelSettingAtt_var settings(controller.get());
    int autoCheckOut = 0;
    if (!settings || FAILED(settings->GetAutoCheckOut(autoCheckOut))) {
      GetTraceZELError().Write(4, "ERROR in KORVtiCOOTFlyManager::AddDoc: Call to GetAutoCheckOut FAILED");
      return E_FAIL;
    }
    // With the option off or no connection nothing is queued, and this counts as success. The
    // document is examined only after this, so even a null one gets S_OK here.
    if (!autoCheckOut || !KORVtiIsConnected()) return S_OK;
  }
  if (!document || !document->GetObject()) return E_FAIL;
  KORIDBItemInt_var item(document->GetObject());
  if (!item) return E_FAIL;
  KORUnicodeString path;
  item->GetFilePath(path);
  // Documents the PDM keeps in its temporary folder are never proposed.
  if (IsUnder(path, GetTemporaryDir())) return E_FAIL;
  if (Paths().Contains(path)) return S_OK;
  // This has to come before the append, because an empty list is the sign that no path is waiting
  // yet. Later paths join the same batch and need no subscription of their own.
  if (Paths().IsEmpty()) SubscribeEmptyCmd();
  Paths().Append(path);
  return S_OK;
}

HRESULT KORVtiCOOTFlyManager::GetPendingDocs(KORListValKORUnicodeString& paths) {
  paths = Paths();
  return S_OK;
}

void KORVtiCOOTFlyManager::SubscribeEmptyCmd() {
  Pending& pending = State();
  if (pending.emptyCommand) return;
  KORApplication* application = KORApplication::MainApplication();
  if (!application) return;
  pending.emptyCommand = new KORVtiCOOTFlyManagerEmptyCmd();
  application->Subscribe(KORApplication::Idle, pending.emptyCommand, nullptr,
                         [](KORCommand*, void*) { KORVtiCOOTFlyManager::ProcessPendingDocs(); });
}

HRESULT KORVtiCOOTFlyManager::ProcessPendingDocs() {
  Pending& pending = State();
  if (KORCommand* command = pending.emptyCommand) {
    // The shared pointer is cleared before Process runs, so a document added while the question is
    // open can subscribe a new command for the next batch.
    pending.emptyCommand = nullptr;
    if (KORApplication* application = KORApplication::MainApplication())
      application->RemoveSubscribe(KORApplication::Idle, command);
    KORCommandDeletion(command);
  }
  return Process();
}

// Resolves each path to an open document, first by the path itself and then by the identifier
// computed from it. Paths without an open document, and documents neither checked in nor released,
// are skipped without an error; the answer is always S_OK.
HRESULT KORVtiCOOTFlyManager::GetDocumentsInSession(const KORListValKORUnicodeString& paths,
                                                    std::vector<KORDocumentRef>& documents) {
  for (const KORUnicodeString& path : paths) {
    KORDocumentRef document;
    if (FAILED(KORDocumentServices::GetDocumentInSession(path.ToUTF8(), document)) || !document) {
      KORIDocId id;
      if (SUCCEEDED(KORHolvaneDocId::ComputeIdentifier(path, id))) KORDocumentServices::GetDocumentInSession(id, document);
    }
    if (!document || !document->GetObject()) continue;
    KORIDBItemInPDM_var identity(document->GetObject());
    int state = -1;
    if (identity && SUCCEEDED(identity->GetState(state)) && Proposable(state)) documents.push_back(document);
  }
  return S_OK;
}

// Puts each document into the first kind of change that applies: modified itself, then changed
// mapping, then added components. Documents whose object is not a KORIDBItemInt are never
// proposed. A document in the first two kinds goes by its own state, one in the third by the
// states of its components.
HRESULT KORVtiCOOTFlyManager::SortDocuments(const std::vector<KORDocumentRef>& documents,
                                            KORListValKORBaseUnknown_var& checkOut,
                                            KORListValKORBaseUnknown_var& newRelease, KORUnicodeString& message) {
  Category modifiedIn, modifiedReleased, mappingIn, mappingReleased, componentIn, componentReleased;
  for (const KORDocumentRef& document : documents) {
    if (!document || !document->GetObject()) continue;
    KORIDBItemInPDM_var identity(document->GetObject());
    int state = -1;
    if (!identity || FAILED(identity->GetState(state)) || !Proposable(state)) continue;
    const bool released = state == KORPdmState::Released;
    const bool isItem = static_cast<bool>(KORIDBItemInt_var(document->GetObject()));
    if (IsModified(document)) {
      if (isItem) (released ? modifiedReleased : modifiedIn).Add(document, identity);
      // Leaves the document here even when it was not added, so a modified document never reaches
      // the mapping or component tests.
      continue;
    }
    if (KORVtiIsMappingDirty(document)) {
      if (isItem) (released ? mappingReleased : mappingIn).Add(document, identity);
      continue;
    }
    KORListValKORBaseUnknown_var items;
    if (FAILED(KORVtiGetAllDBItemOfDocument(document, items))) {
      identity->ResetAddDocDone();
      continue;
    }
    KORUnicodeString name;
    identity->GetDisplayName(name);
    for (const KORBaseUnknown_var& handle : items) {
      KORIDBItemInPDM_var component(handle.get());
      if (!component) continue;
      const int added = component->IsAddDocDone();
      int componentState = -1;
      component->GetState(componentState);
      // It is the containing document that is added, not the component, and the name test keeps
      // three added components from listing it three times. With one added component checked in
      // and another released, the document lands in both lists.
      if (added && isItem && componentState == KORPdmState::CheckedIn && !componentIn.names.Contains(name))
        componentIn.Add(document, identity);
      if (added && isItem && componentState == KORPdmState::Released && !componentReleased.names.Contains(name))
        componentReleased.Add(document, identity);
      // The mark survives only on an added component in some other state, which was not proposed
      // in this pass. The reset must follow the two tests above, which rely on the value read
      // before it.
      if (!added || Proposable(componentState)) component->ResetAddDocDone();
    }
  }
  // Handles go from components to modified documents, while the message starts with modified ones
  // and reads each list backwards, so within each group the names appear in the reverse order of
  // the handles.
  for (const Category* category : {&componentIn, &mappingIn, &modifiedIn}) checkOut.AppendList(category->items);
  for (const Category* category : {&componentReleased, &mappingReleased, &modifiedReleased})
    newRelease.AppendList(category->items);
  // All six lists have the same type, so the compiler would not notice a swap: each pair is
  // released first, then checked in.
  BuildMessage(modifiedReleased.names, modifiedIn.names, mappingReleased.names, mappingIn.names, componentReleased.names,
               componentIn.names, message);
  return S_OK;
}

void KORVtiCOOTFlyManager::BuildMessage(const KORListValKORUnicodeString& modifiedReleased,
                                        const KORListValKORUnicodeString& modifiedCheckedIn,
                                        const KORListValKORUnicodeString& mappingReleased,
                                        const KORListValKORUnicodeString& mappingCheckedIn,
                                        const KORListValKORUnicodeString& componentReleased,
                                        const KORListValKORUnicodeString& componentCheckedIn, KORUnicodeString& message) {
  message = Catalog("COOTFIntro.Text");
  int taken = 0;
  bool left = false;
  // The counts cover every entry, including names cut from the text, so the wording of the
  // question follows what will be processed. One released and none checked in gives
  // QuestionNRSolo; one released and two checked in gives QuestionCONR.
  const int releasedCount = modifiedReleased.Size() + mappingReleased.Size() + componentReleased.Size();
  const int checkedInCount = modifiedCheckedIn.Size() + mappingCheckedIn.Size() + componentCheckedIn.Size();
  if (releasedCount > 0) {
    KORUnicodeString names;
    // Released names draw on the shared limit first, so the checked-in section below may get few
    // names or none.
    for (const auto* list : {&modifiedReleased, &mappingReleased, &componentReleased}) TakeNames(*list, taken, left, names);
    message = message + GetMessageInCatalog(KORVtiMainCatalog, "DocToNewRelease.Text", KORUnicodeString(" "), {names});
  }
  if (checkedInCount > 0) {
    KORUnicodeString names;
    for (const auto* list : {&modifiedCheckedIn, &mappingCheckedIn, &componentCheckedIn}) TakeNames(*list, taken, left, names);
    message = message + GetMessageInCatalog(KORVtiMainCatalog, "DocToCheckOut.Text", KORUnicodeString(" "), {names});
  }
  // The ellipsis says that names were left out, so it comes only when some were.
  if (left) message = message + KORUnicodeString("...");
  message = message + Catalog("Conclusion.Text");
  if (releasedCount > 0 && checkedInCount > 0)
    message = message + Catalog("QuestionCONR.Text");
  else if (releasedCount > 0)
    message = message + Catalog(releasedCount == 1 ? "QuestionNRSolo.Text" : "QuestionNRMulti.Text");
  else if (checkedInCount > 0)
    message = message + Catalog(checkedInCount == 1 ? "QuestionCOSolo.Text" : "QuestionCOMulti.Text");
}

HRESULT KORVtiCOOTFlyManager::Process() {
  if (Paths().IsEmpty()) return S_OK;
  // Works on a copy and empties the queue before anything else, so paths added while the question
  // is open form a new batch instead of being lost or handled twice.
  const KORListValKORUnicodeString paths = Paths();
  Paths().RemoveAll();
  std::vector<KORDocumentRef> documents;
  GetDocumentsInSession(paths, documents);
  if (documents.empty()) return S_OK;
  KORListValKORBaseUnknown_var checkOut, newRelease;
  KORUnicodeString message;
  SortDocuments(documents, checkOut, newRelease, message);
  if (checkOut.IsEmpty() && newRelease.IsEmpty()) return S_OK;
  // Without a user interface nothing is checked out; an event is noted for every document found in
  // the session, including those the sort put in no list.
  if (!KORVtiUseUI()) {
    for (const KORDocumentRef& document : documents)
      KORVtiNoteAutomationEvent(KORUnicodeString("COOTFly proposed on document ") + FileNameOf(document));
  } else {
    const KORUnicodeString title =
        GetMessageInCatalog(KORVtiMainCatalog, "CheckOutNewReleaseGlobal.Title", KORUnicodeString("Check Out on the Fly "));
    KORDlgNotify panel(KORDlgMainWindow::Get(), "GlobalCheckOut", KORVtiQuestionPanel);
    // Any answer but 3 changes no document, and since the queue is already empty, the documents
    // come up again only if AddDoc queues them again.
    if (panel.DisplayBlocked(message.ToUTF8(), title.ToUTF8()) == 3) {
      // The new release first, then the check out; each reports its own failures.
      if (!newRelease.IsEmpty()) (void)KORVtiVantorelMultipleCheckOutNewRelease(newRelease, KORUnicodeString("NEWRELEASE"), 1);
      if (!checkOut.IsEmpty()) (void)KORVtiVantorelMultipleCheckOutNewRelease(checkOut, KORUnicodeString("CHECKOUT"), 1);
    }
  }
  // The refresh also runs after a declined question, but not after the early returns above.
  KORVtiResetCmdHeaders();
  KORVtiUpdateAllMasksInSession();
  return S_OK;
}
