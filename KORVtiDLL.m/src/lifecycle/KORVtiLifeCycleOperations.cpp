// The life-cycle operations on one item or several: check in, release, check out, new release.
#include "lifecycle/KORVtiLifeCycleOperations.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORIDBItemInPDM.h"
#include "KOREDBItemIntAdapter.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORSession.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiItemServices.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiToolsOptions.h"
#include "KORVtiTraces.h"
#include "KORVtiUnloadServices.h"
#include "display/KORVtiMasks.h"
#include "lifecycle/KORVtiLifeCycleServices.h"
#include "lifecycle/KORVtiMacroManagement.h"
#include "mapping/KORVtiMappingDocManager.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr short kStatusOk = 0;
constexpr short kStatusFailure = 1;
// The PDM's "done, nothing more to do" of a check out or new release.
constexpr short kStatusNotFound = 3;

// Holds the item adapter's children load mode on for a scope.
struct ChildrenLoadMode {
  ChildrenLoadMode() { KOREDBItemIntAdapter::SetChildrenLoadMode(1); }
  ~ChildrenLoadMode() { KOREDBItemIntAdapter::SetChildrenLoadMode(0); }
  ChildrenLoadMode(const ChildrenLoadMode&) = delete;
  ChildrenLoadMode& operator=(const ChildrenLoadMode&) = delete;
};

KORUnicodeString FileNameOf(const KORIDBItemInt_var& item) {
  KORUnicodeString path, directory, name;
  item->GetFilePath(path);
  KORSplitPath(path, directory, name);
  return name;
}

// The probe label of an operation on the item, when measuring.
std::string ProbeLabel(const KORIDBItemInt_var& item, const KORUnicodeString& operation) {
  if (!KORVtiPerfoManager::IsStarted()) return std::string();
  return "CheckOut or NewRelease|" + operation.ToUTF8() + ": " + FileNameOf(item).ToUTF8();
}

// The item's PDM object, by its identity; unbound when it has none or the PDM holds no such object.
IVtObject ObjectOf(const KORIDBItemInt_var& item) {
  int16_t classId = 0;
  int32_t objectId = 0;
  if (KORIDBItemInPDM_var inPdm(item.get()); inPdm) {
    if (FAILED(inPdm->GetClassID(classId))) classId = 0;
    if (FAILED(inPdm->GetObjectID(objectId))) objectId = 0;
  }
  IVtSession session = VtCADInterface->GetSession();
  if (!session.IsBound()) return IVtObject();
  IVtObjectStore store = session.GetObjectStore();
  return store.IsBound() ? store.RetrieveObject(classId, objectId) : IVtObject();
}

// Whether the object is the latest revision of its family.
bool IsLatestRevision(const IVtObject& object) {
  IVtObject latest = object.RetrieveLastRevisionObject(2);
  return latest.IsBound() && latest.GetObjectId() == object.GetObjectId();
}

// The document of the item, loaded from its file when it is not in session; null when that fails.
KORDocumentRef DocumentOf(const KORIDBItemInt_var& item, const std::string& label) {
  KORDocumentRef document;
  if (SUCCEEDED(item->GetDocument(document)) && document) return document;
  KORUnicodeString path;
  item->GetFilePath(path);
  KORVtiPerfoInstance probe("LifeCycle", (label + "|Load").c_str());
  document = nullptr;
  if (FAILED(KORVtiLoad(path, document))) return nullptr;
  return document;
}

// Warns about the checked-in or released documents between the document and an editable one pointing at it;
// false when the user declines the operation.
bool AcceptPointedByWarning(const KORDocumentRef& document, bool newRelease) {
  std::vector<KORDocumentRef> pointing, visited;
  if (FAILED(KORVtiGetPointedByDocuments(document, pointing, visited))) pointing.clear();
  if (std::find(pointing.begin(), pointing.end(), document) == pointing.end()) pointing.push_back(document);
  if (pointing.size() < 2 || !KORVtiUseUI()) return true;
  KORUnicodeString names;
  for (const KORDocumentRef& listed : pointing) {
    if (listed == document) continue;
    KORUnicodeString path, directory, name;
    if (FAILED(KORVtjGetPhysicalPath(listed, path)) || KORSplitPath(path, directory, name) != 0 || name.IsEmpty())
      name = "---";
    names += name + "\n";
  }
  const char* key = newRelease ? "NewReleaseWarning" : "CheckOutWarning";
  const KORUnicodeString title =
      GetMessageInCatalog(KORVtiMainCatalog, KORString(std::string(key) + ".Title"), "Warning on Check Out operation");
  KORListValKORUnicodeString parameters;
  parameters.Append(names);
  const KORUnicodeString text =
      GetMessageInCatalog(KORVtiMainCatalog, KORString(std::string(key) + ".Text"), "Warning on Check Out operation", parameters);
  KORDlgNotify panel(KORDlgMainWindow::Get(), key, KORVtiConfirmWarningPanel);
  return panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8()) == KORUIButtonOK;
}

// The report of a multiple operation that the PDM carried out on some documents only: each document done,
// then each one not done.
void ReportPartlyDone(const KORVtiMultipleOutcome& outcome, bool newRelease) {
  for (int i = 1; i <= outcome.done.Size(); ++i) {
    const KORUnicodeString& path = outcome.done[i];
    KORVtiReportError* entry = newRelease ? AddErrorToReport("MultiNewReleaseDone", KORVtiMainCatalog, path)
                                          : AddErrorToReport("MultiCheckOutDone", KORVtiMainCatalog, path);
    if (entry) entry->SetInformationOnErrorType(1);
  }
  for (int i = 1; i <= outcome.notDone.Size(); ++i) {
    const KORUnicodeString& path = outcome.notDone[i];
    (void)(newRelease ? AddErrorToReport("MultiNewReleaseNotDone", KORVtiMainCatalog, path)
                      : AddErrorToReport("MultiCheckOutNotDone", KORVtiMainCatalog, path));
  }
  GetTraceVtiVB().Write(4, ("KORVtiVantorelMultipleCheckOutNewRelease: done for " + std::to_string(outcome.done.Size()) +
                            " document(s), not for " + std::to_string(outcome.notDone.Size()))
                               .c_str());
  (void)DisplayReporter(KORUnicodeString());
}

}  // namespace

HRESULT KORVtiVantorelCheckInRelease(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress,
                                     const KORUnicodeString& operation) {
  ResetReporter();
  ChildrenLoadMode childrenLoad;
  return KORVtiVantorelCheckInReleaseItem(item, progress, operation);
}

HRESULT KORVtiVantorelCheckInReleaseItem(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress,
                                         const KORUnicodeString& operation) {
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  // The PDM's start event, raised while it runs the operation, saves through this record; it holds the
  // progress task for the operation's length only.
  struct ItemToSave {
    ItemToSave(const KORIDBItemInt_var& item, KORIProgressTaskUI* progress) {
      KORVtiSaveDocAndPointingDocs::SetItemToSave(item, progress);
    }
    ~ItemToSave() { KORVtiSaveDocAndPointingDocs::SetItemToSave(nullptr, nullptr); }
    ItemToSave(const ItemToSave&) = delete;
    ItemToSave& operator=(const ItemToSave&) = delete;
  } itemToSave(item, progress);
  const bool release = operation == KORUnicodeString("RELEASE");
  short status = kStatusFailure;
  const bool dialog = KORVtiUseUI();
  if (dialog) {
    IVtRecordList list;
    if (AttachVtRecordList(list) != 0 || FAILED(RecListAddRecord(list, item))) return E_FAIL;
    status = release ? VtCADInterface->Approve(list) : VtCADInterface->CheckIn(list);
  } else {
    KORVtiMacroManagement macro;
    const HRESULT done = release ? macro.Approve(item) : macro.CheckIn(item);
    status = FAILED(done) ? kStatusFailure : kStatusOk;
  }
  if (status == kStatusOk) {
    // Through the dialog the PDM's events have mapped the release into the document and its file already.
    if (release && !dialog) (void)KORVtiMapAfterLifeCycleOperation(item, "APPROVE");
    return S_OK;
  }
  KORVtiOperationAndOptionsManager::SetKeepCO(0);
  KORVtiOperationAndOptionsManager::SetKeepLocCopy(0);
  return E_FAIL;
}

HRESULT KORVtiVantorelCheckOutNewRelease(const KORIDBItemInt_var& item, const KORUnicodeString& operation,
                                         unsigned char& tree) {
  if (!KORVtiIsConnected() || !item) return E_FAIL;
  KORVtiPerfoInstance whole("LifeCycle", "CheckOut or NewRelease");
  const bool newRelease = operation == KORUnicodeString("NEWRELEASE");
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0 || FAILED(RecListAddRecord(list, item))) return E_FAIL;
  IVtObject object = ObjectOf(item);
  if (!object.IsBound()) return E_FAIL;
  if (!KORVtiToolsOptionsValues::AllowCheckOutOfNonLatestRevision() && !IsLatestRevision(object)) {
    const std::string key = newRelease ? "NewReleaseNotLatestRev" : "CheckOutNotLatestRev";
    KORVtiDisplayPanel("CheckOut impossible", KORVtiWarningOKPanel, KORVtiMainCatalog, KORString(key + ".Title"),
                       "Check out or New Release operation aborted", KORString(key + ".Text"),
                       "Check out or New Release operation aborted. Use Replace With Selected Revision command before.",
                       nullptr, KORUnicodeString());
    return E_FAIL;
  }
  const std::string label = ProbeLabel(item, operation);
  KORVtiPerfoInstance probe("LifeCycle", label.c_str());
  if (KORDocumentRef document = DocumentOf(item, label);
      document && KORVtiEnvVariableServices::IsCheckOutWarningMessageActivated() &&
      !AcceptPointedByWarning(document, newRelease))
    return E_FAIL;

  short status = kStatusFailure;
  if (KORVtiUseUI()) {
    status = newRelease ? VtCADInterface->NewRelease(list) : VtCADInterface->CheckOut(list);
  } else {
    KORVtiMacroManagement macro;
    const HRESULT done = newRelease ? macro.NewRelease(object, tree) : macro.CheckOut(object, tree);
    status = FAILED(done) ? kStatusFailure : kStatusOk;
  }
  if (status == kStatusOk || status == kStatusNotFound) {
    // The post-process of the PDM's events maps the new revision's attributes but not a drawing's revision
    // block: on either road the new revision is mapped here.
    if (newRelease) (void)KORVtiMapAfterLifeCycleOperation(item, "NEWRELEASE");
    return S_OK;
  }
  KORVtiOperationAndOptionsManager::SetMapTodoAfterCORelease(0);
  return E_FAIL;
}

HRESULT KORVtiGetPointedByDocuments(const KORDocumentRef& document, std::vector<KORDocumentRef>& result,
                                    std::vector<KORDocumentRef>& visited) {
  if (!document || !result.empty()) return E_FAIL;
  bool editablePointing = false;
  for (const KORDocumentRef& pointing : document->IsPointedBy(1)) {
    if (std::find(visited.begin(), visited.end(), pointing) != visited.end()) continue;
    visited.push_back(pointing);
    KORIDBItemInPDM_var inPdm(pointing ? pointing->GetObject() : nullptr);
    int state = -1;
    if (!inPdm || FAILED(inPdm->GetState(state))) return E_FAIL;
    if (state == KORPdmState::CheckedIn || state == KORPdmState::Released) {
      std::vector<KORDocumentRef> found;
      if (FAILED(KORVtiGetPointedByDocuments(pointing, found, visited))) return E_FAIL;
      for (const KORDocumentRef& each : found)
        if (each) result.push_back(each);
    } else {
      editablePointing = true;
    }
  }
  if (result.empty() && editablePointing) result.push_back(document);
  return S_OK;
}

HRESULT KORVtiCheckMultipleCheckOutNewRelease(const KORListValKORBaseUnknown_var& items,
                                              KORListValKORBaseUnknown_var& result, const KORUnicodeString& operation,
                                              int load) {
  const bool newRelease = operation == KORUnicodeString("NEWRELEASE");
  if (!newRelease && operation != KORUnicodeString("CHECKOUT")) return E_INVALIDARG;
  result.RemoveAll();
  KORListValKORUnicodeString setAside;
  for (int i = 1; i <= items.Size(); ++i) {
    KORIDBItemInt_var item(items[i].get());
    if (!item) return E_FAIL;
    if (!KORVtiToolsOptionsValues::AllowCheckOutOfNonLatestRevision()) {
      IVtRecordList list;
      if (AttachVtRecordList(list) != 0) return E_FAIL;
      int32_t objectId = 0;
      if (KORIDBItemInPDM_var inPdm(item.get()); !inPdm || FAILED(inPdm->GetObjectID(objectId))) objectId = 0;
      // An item the PDM does not hold yet passes: it has no other revision.
      if (objectId > 0) {
        IVtObject object = ObjectOf(item);
        if (!object.IsBound()) return E_FAIL;
        if (!IsLatestRevision(object)) {
          KORUnicodeString path;
          item->GetFilePath(path);
          setAside.Append(path);
          continue;
        }
      }
    }
    KORDocumentRef document;
    if (load && (FAILED(item->GetDocument(document)) || !document)) {
      if (!DocumentOf(item, ProbeLabel(item, operation))) return E_FAIL;
    }
    result.Append(items[i]);
  }
  if (setAside.IsEmpty()) return S_OK;
  KORUnicodeString names = "\n";
  for (int i = 1; i <= setAside.Size(); ++i) names += "\n" + setAside[i];
  const bool all = result.IsEmpty();
  const std::string key = std::string(all ? "All" : "Multi") + (newRelease ? "NewReleaseNotLatestRev" : "CheckOutNotLatestRev");
  if (!KORVtiUseUI()) {
    // Nobody is asked: the report says which items were left out, and why.
    for (int i = 1; i <= setAside.Size(); ++i) AddErrorToReport(KORString(key), KORVtiMainCatalog, setAside[i]);
    GetTraceVtiVB().Write(4, ("KORVtiCheckMultipleCheckOutNewRelease: not the latest revision, left out:" + names.ToUTF8()).c_str());
    return S_OK;
  }
  const int answer = KORVtiDisplayPanel("CheckOut impossible", all ? KORVtiErrorOKPanel : KORVtiQuestionPanel,
                                        KORVtiMainCatalog, KORString(key + ".Title"), "Check_out_New_Release_Operation",
                                        KORString(key + ".Text"), "Check_out_New_Release_Operation_Not_Last_Revision", nullptr, names);
  return answer == KORUIButtonYes ? S_OK : E_ABORT;
}

HRESULT KORVtiVantorelMultipleCheckOutNewRelease(const KORListValKORBaseUnknown_var& items,
                                                 const KORUnicodeString& operation, int load) {
  if (!KORVtiIsConnected()) return E_FAIL;
  KORVtiPerfoInstance probe("LifeCycle", "Multiple CheckOut or NewRelease");
  if (items.IsEmpty()) return S_FALSE;
  ResetReporter();
  KORListValKORBaseUnknown_var filtered;
  if (const HRESULT checked = KORVtiCheckMultipleCheckOutNewRelease(items, filtered, operation, load); FAILED(checked))
    return checked;
  const unsigned char noDialog = KORVtiUseUI() ? 0 : 1;
  KORVtiLifeCycleObjects::Begin();
  KORVtiMultipleOutcome outcome;
  const bool newRelease = operation == KORUnicodeString("NEWRELEASE");
  const HRESULT done = newRelease
                           ? KORVtiLifeCycleServices::MultipleNewRelease(filtered, noDialog, &outcome)
                           : KORVtiLifeCycleServices::MultipleCheckOut(filtered, noDialog, &outcome);
  // The session follows what the PDM now holds, whatever part of the objects it took.
  KORVtiFollowLifeCycleOperation();
  if ((FAILED(done) || done == S_FALSE) && !outcome.done.IsEmpty()) {
    // Part of the objects were taken: the user is told which, and what the operation left to map for them
    // stays to be done.
    ReportPartlyDone(outcome, newRelease);
    return done;
  }
  if (FAILED(done) || done == S_FALSE) {
    KORVtiOperationAndOptionsManager::SetMapTodoAfterCORelease(0);
    return done;
  }
  return S_OK;
}

void KORVtiUpdateReadWriteByState(const std::vector<KORDocumentRef>& documents) {
  for (const KORDocumentRef& document : documents) {
    if (KORVtiIsDocValidForVantorel(document) < 0 || !document->IsSaved()) continue;
    KORIDBItemInPDM_var identity(document->GetObject());
    if (!identity) continue;
    KORVtiPerfoInstance probe("ZELEngine", "R2.2.1-Treatments-UpdateR/W-GetState");
    int state = -2;
    if (identity->GetState(state) != S_OK || state <= KORPdmState::New) continue;
    // A checked-out document is writable only to a user the PDM lets save it: one checked out by another
    // user stays read-only here, since whatever this user typed would be refused at the save. Anything but a
    // clear yes (the PDM unreachable included) keeps it read-only. Checked in, released and obsolete ones
    // are the PDM's.
    if (state == KORPdmState::CheckedOut)
      document->SetReadOnly(KORVtiIsOperationAllowedAndAuthorized(KORIDBItemInt_var(document->GetObject()), "SAVE") == 1 ? 0 : 1);
    else if (state == KORPdmState::CheckedIn || state == KORPdmState::Released || state == KORPdmState::Obsolete)
      document->SetReadOnly(1);
  }
}


namespace {

struct RecordedObjects {
  bool recording = false;
  bool nested = false;  // an operation begun inside another: what either touched is no longer known
  std::set<std::pair<int16_t, int32_t>> objects;
};

RecordedObjects& Recorded() {
  static RecordedObjects recorded;
  return recorded;
}

// The recorded objects, and recording stopped; none when they are not known.
std::optional<std::set<std::pair<int16_t, int32_t>>> TakeRecordedObjects() {
  RecordedObjects& recorded = Recorded();
  std::optional<std::set<std::pair<int16_t, int32_t>>> taken;
  if (recorded.recording && !recorded.nested && !recorded.objects.empty()) taken = std::move(recorded.objects);
  recorded = RecordedObjects();
  return taken;
}

// Drops the buffered PDM data of the session's documents the operation may have changed, with that of their
// components and sheets: those whose items are objects of the operation, and those whose state is not known or
// is new or none (a save at the start of a check in gives them objects). The others keep theirs. False,
// dropping nothing, when an object is no item of a loaded document (a described document): the caller then
// follows the whole session.
bool ForgetTouchedDocuments(const std::vector<KORDocumentRef>& documents,
                            const std::set<std::pair<int16_t, int32_t>>& objects) {
  std::vector<KORListValKORBaseUnknown_var> touched;
  std::set<std::pair<int16_t, int32_t>> matched;
  for (const KORDocumentRef& document : documents) {
    KORListValKORBaseUnknown_var items;
    if (FAILED(KORVtiGetAllDBItemOfDocument(document, items))) continue;
    bool changed = false;
    for (int i = 1; i <= items.Size(); ++i) {
      KORIDBItemInPDM_var identity(items[i].get());
      if (!identity) continue;
      int state = -2;
      int16_t classId = 0;
      int32_t objectId = 0;
      if (FAILED(identity->GetState(state)) || state <= KORPdmState::New || FAILED(identity->GetClassID(classId)) ||
          FAILED(identity->GetObjectID(objectId))) {
        changed = true;
      } else if (objects.count({classId, objectId})) {
        matched.insert({classId, objectId});
        changed = true;
      }
    }
    if (changed) touched.push_back(std::move(items));
  }
  if (matched.size() != objects.size()) return false;
  for (const KORListValKORBaseUnknown_var& items : touched)
    for (int i = 1; i <= items.Size(); ++i)
      if (KORIDBItemInPDM_var identity(items[i].get()); identity) identity->ResetAll();
  return true;
}

}  // namespace

void KORVtiLifeCycleObjects::Begin() {
  RecordedObjects& recorded = Recorded();
  const bool inside = recorded.recording;
  recorded = RecordedObjects();
  recorded.recording = true;
  recorded.nested = inside;
}

void KORVtiLifeCycleObjects::Add(int32_t objectId, int16_t classId) {
  if (RecordedObjects& recorded = Recorded(); recorded.recording) recorded.objects.insert({classId, objectId});
}

void KORVtiFollowLifeCycleOperation() {
  const auto objects = TakeRecordedObjects();
  KORSession* session = KORSession::GetPtrSession();
  const bool targeted = objects && session && ForgetTouchedDocuments(session->GetDocuments(), *objects);
  if (KORIDBConnection_var connection = KORVtiGetDBConnection(1)) {
    auto* impl = static_cast<KORVtiDBConnection*>(connection->GetImpl());
    if (!targeted) impl->Dispatch(KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName());
    impl->Dispatch(KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt::ClassName());
  }
  if (session) KORVtiUpdateReadWriteByState(session->GetDocuments());
  KORVtiUpdateAllMasksInSession();
}
