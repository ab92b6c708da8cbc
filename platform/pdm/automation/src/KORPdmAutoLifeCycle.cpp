// The PDM's life-cycle operations as its screens and its session utility run them: the life-cycle dialog when
// asked for, the start and finish events heard by the CAD integration, the operation on each object (and on
// the objects below it, for an operation on the tree), every object checked before anything changes.
#include <algorithm>
#include <string>
#include <vector>

#include "KORPdmAutoDialog.h"
#include "KORPdmAutoObject.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

constexpr const char* kLifeCycleDialog = "VantorelLifeCycle";
constexpr const char* kMessageBox = "VantorelMessage";

bool Is(const std::string& operation, const char* name) { return operation == name; }

// What the end of an operation tells the CAD integration: which operation, and whether every object went
// through it.
class FinishedOperation final : public KORPdmAutoObject {
 public:
  FinishedOperation(KORPdmAutoStateHandle state, KORPdmOperationDef def, bool completed)
      : KORPdmAutoObject(u"VtFinishedOperation", std::move(state)), _def(std::move(def)), _completed(completed) {
    Register(this, {
        {kGet, u"Id", Id::FinishedOperation::Id, 0, 0, &FinishedOperation::GetId},
        {kGet, u"Completed", Id::FinishedOperation::Completed, 0, 0, &FinishedOperation::GetCompleted},
        {kGet, u"Name", Id::FinishedOperation::Name, 0, 0, &FinishedOperation::GetName},
    });
  }

 private:
  KORVariant GetId(const KORDispatchArgs&) { return KORVariant(SHORT(_def.id)); }
  KORVariant GetCompleted(const KORDispatchArgs&) { return KORVariant(_completed); }
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(_def.name); }

  KORPdmOperationDef _def;
  bool _completed;
};

// The PDM's own message box, telling the user why it refused the operation.
void TellRefusal(const std::string& operation, const std::string& why) {
  KORUIJournal& journal = KORUIJournal::Instance();
  KORUIEntry show;
  show.kind = KORUIKind::MessageBox;
  show.event = "show";
  show.name = kMessageBox;
  show.title = "Vantorel";
  show.text = operation + " refused: " + why;
  show.choices = {"OK"};
  journal.Record(show);
  bool scripted = false;
  (void)journal.TakeAnswer(kMessageBox, &scripted);
}

// A sink refuses the start of an operation by answering 1 or failing.
bool Refused(const std::vector<KORFireResult>& results) {
  for (const auto& result : results) {
    if (FAILED(result.status)) return true;
    if (!result.result.IsEmpty()) {
      KORVariant answer(result.result);
      if (SUCCEEDED(answer.ChangeType(VT_I4)) && answer.lVal == 1) return true;
    }
  }
  return false;
}

// Whether an object below the one asked for takes part in the operation on the tree: it is in a state the
// operation starts from (a release checks in what is new or checked out first).
bool JoinsTree(const std::string& operation, int16_t state) {
  if (Is(operation, "CHECKIN")) return state == KORPdmState::New || state == KORPdmState::CheckedOut;
  if (Is(operation, "APPROVE"))
    return state == KORPdmState::New || state == KORPdmState::CheckedIn || state == KORPdmState::CheckedOut;
  if (Is(operation, "CHECKOUT")) return state == KORPdmState::CheckedIn;
  if (Is(operation, "NEWRELEASE")) return state == KORPdmState::Released;
  return false;
}

// Each object, with those below it when asked, children before their parents and each once.
KORPdmStatus Members(const KORPdmSession& session, const std::string& operation, const std::vector<KORPdmObjectRef>& refs,
                     bool tree, std::vector<KORPdmObjectRef>& out) {
  out.clear();
  if (!tree) {
    for (const auto& ref : refs)
      if (std::find(out.begin(), out.end(), ref) == out.end()) out.push_back(ref);
    return KORPdmStatus::Ok();
  }
  KORPdmObjectStore store = session.ObjectStore();
  std::vector<KORPdmObjectRef> visited;
  struct Walk {
    KORPdmObjectStore& store;
    const std::string& operation;
    std::vector<KORPdmObjectRef>& visited;
    std::vector<KORPdmObjectRef>& out;
    KORPdmStatus Visit(KORPdmObjectRef ref, bool root) {
      if (std::find(visited.begin(), visited.end(), ref) != visited.end()) return KORPdmStatus::Ok();
      visited.push_back(ref);
      std::vector<KORPdmLink> links;
      if (auto status = store.GetLinks(ref, {}, links); !status) return status;
      for (const auto& link : links)
        if (auto status = Visit(link.child, false); !status) return status;
      KORPdmObjectInfo info;
      if (auto status = store.RetrieveObject(ref, info); !status) return status;
      if (root || (info.IsLatest() && JoinsTree(operation, info.state))) out.push_back(ref);
      return KORPdmStatus::Ok();
    }
  } walk{store, operation, visited, out};
  for (const auto& ref : refs)
    if (auto status = walk.Visit(ref, true); !status) return status;
  return KORPdmStatus::Ok();
}

// Whether the operation may run on the object now; a release of a new or checked-out object checks it in first.
KORPdmStatus Allowed(const KORPdmSession& session, const std::string& operation, KORPdmObjectRef ref) {
  KORPdmLifeCycle lifeCycle = session.LifeCycle();
  if (Is(operation, "APPROVE")) {
    KORPdmObjectInfo info;
    if (auto status = session.ObjectStore().RetrieveObject(ref, info); !status) return status;
    if (info.state == KORPdmState::New || info.state == KORPdmState::CheckedOut) {
      if (!session.Database().HasRight(session.User(), "APPROVE"))
        return KORPdmStatus::Failure("the user " + session.User().login + " has no right to APPROVE");
      return lifeCycle.IsOperationAllowed(ref, "CHECKIN");
    }
  }
  return lifeCycle.IsOperationAllowed(ref, operation);
}

KORPdmStatus Run(KORPdmLifeCycle& lifeCycle, const KORPdmSession& session, const std::string& operation,
                 KORPdmObjectRef ref, const std::string& folder, KORPdmObjectRef& made) {
  made = ref;
  if (Is(operation, "CHECKIN")) return lifeCycle.CheckIn(ref);
  if (Is(operation, "CHECKOUT")) return lifeCycle.CheckOut(ref, folder);
  if (Is(operation, "NEWRELEASE")) return lifeCycle.NewRelease(ref, made, folder);
  if (Is(operation, "APPROVE")) {
    KORPdmObjectInfo info;
    if (auto status = session.ObjectStore().RetrieveObject(ref, info); !status) return status;
    if (info.state != KORPdmState::CheckedIn)
      if (auto status = lifeCycle.CheckIn(ref); !status) return status;
    return lifeCycle.Approve(ref);
  }
  return KORPdmStatus::Failure("the operation " + operation + " is no life-cycle operation");
}

}  // namespace

// The PDM's life-cycle dialog: OK carries the operation out (also its default), anything else cancels it.
bool KORPdmAutoConfirmLifeCycle(const std::string& operation, const std::vector<KORPdmObjectRef>& refs) {
  std::string content;
  for (const auto& ref : refs) content += std::to_string(ref.classId) + "/" + std::to_string(ref.objectId) + " ";
  KORPdmAutoDialogAnswer reply =
      KORPdmAutoShowDialog(kLifeCycleDialog, operation, std::to_string(refs.size()) + " object(s)", content, KORUIButtonOK);
  KORPdmAutoRecordAnswer(kLifeCycleDialog, reply, KORUIButtonName(reply.button));
  return reply.button == KORUIButtonOK;
}

KORPdmStatus KORPdmAutoRunLifeCycle(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& operation,
                                    const std::vector<KORPdmObjectRef>& refs, const KORPdmRecordList* parameters,
                                    KORPdmRecordList* results, bool showDialog, bool tree) {
  KORPdmSession& session = state->Session(usid);
  const KORPdmOperationDef* def = session.Database().MetaInfo().OperationByName(operation);
  if (!def) return KORPdmStatus::Failure("no operation " + operation);
  if (refs.empty()) return KORPdmStatus::Failure("no object to " + operation);
  if (showDialog && !KORPdmAutoConfirmLifeCycle(operation, refs))
    return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, operation + " cancelled");
  // What is asked for must be allowed before the CAD side is told anything.
  for (const auto& ref : refs) {
    if (auto status = Allowed(session, operation, ref); !status) {
      if (showDialog) TellRefusal(operation, status.Message());
      return status;
    }
  }

  std::string folder;
  if (parameters) (void)parameters->GetValueAsString(0, "DIRECTORY", folder);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();

  const KORVariant operationArg = KORPdmAutoObjectAnswer(KORPdmMakeOperation(state, *def));
  std::vector<KORPdmObjectRef> members;
  if (auto status = Members(session, operation, refs, tree, members); !status) return status;
  if (state->fireCadEvent) {
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeObjects(state, usid, {refs.front()})),
                               KORPdmAutoObjectAnswer(KORPdmMakeObjects(state, usid, members)), operationArg};
    std::vector<KORFireResult> heard;
    state->fireCadEvent(Id::CADEvents::OnStartLifeCycleOperation, args, &heard);
    if (Refused(heard)) {
      if (showDialog) TellRefusal(operation, "refused by the CAD integration");
      return KORPdmStatus::Failure(operation + " refused by the CAD integration");
    }
    // What the CAD side saved at the start may have changed the tree.
    if (auto status = Members(session, operation, refs, tree, members); !status) return status;
  }
  // Every object is checked before any changes, so that a refusal leaves them all as they were.
  for (const auto& ref : members) {
    if (auto status = Allowed(session, operation, ref); !status) {
      if (showDialog) TellRefusal(operation, status.Message());
      return status;
    }
  }

  KORPdmLifeCycle lifeCycle = session.LifeCycle();
  KORPdmStatus first = KORPdmStatus::Ok();
  if (results) {
    (void)results->AddHeader("CLASS_ID", 2, KORPdmType::SmallInt);
    (void)results->AddHeader("OBJECT_ID", 4, KORPdmType::Integer);
    (void)results->AddHeader("STATUS", 2, KORPdmType::SmallInt);
  }
  for (const auto& ref : members) {
    KORPdmObjectRef made = ref;
    KORPdmStatus status = Run(lifeCycle, session, operation, ref, folder, made);
    if (!status && first) first = status;
    if (results) {
      const int row = results->RecordCount();
      (void)results->SetValueAsSmallInt(row, "CLASS_ID", made.classId);
      (void)results->SetValueAsInteger(row, "OBJECT_ID", made.objectId);
      (void)results->SetValueAsSmallInt(row, "STATUS", status.Code());
    }
  }
  if (!first && showDialog) TellRefusal(operation, first.Message());
  if (state->fireCadEvent) {
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeSession(state, usid)),
                               KORPdmAutoObjectAnswer(KORPdmAutoMake<FinishedOperation>(state, *def, bool(first)))};
    state->fireCadEvent(Id::CADEvents::OnFinishLifeCycleOperation, args, nullptr);
  }
  return first;
}
