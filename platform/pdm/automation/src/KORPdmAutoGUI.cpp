// The GUI services of a session: the GUI store's multiple check out and new release, and the life-cycle view,
// each showing the PDM's own life-cycle dialog through the headless UI and raising the life-cycle events.
#include "KORPdmAutoObject.h"
#include "KORPdmAutoDialog.h"
#include "WinDispatchDriver.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

constexpr const char* LifeCycleDialog = "VantorelLifeCycle";

// The PDM's life-cycle dialog: OK carries the operation out (also its default), anything else cancels it.
bool ConfirmLifeCycle(const std::string& operation, const std::vector<KORPdmObjectRef>& refs) {
  std::string content;
  for (const auto& ref : refs) content += std::to_string(ref.classId) + "/" + std::to_string(ref.objectId) + " ";
  KORPdmAutoDialogAnswer reply =
      KORPdmAutoShowDialog(LifeCycleDialog, operation, std::to_string(refs.size()) + " object(s)", content, KORUIButtonOK);
  KORPdmAutoRecordAnswer(LifeCycleDialog, reply, KORUIButtonName(reply.button));
  return reply.button == KORUIButtonOK;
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

// One multiple operation: the dialog when asked for, OnStartLifeCycleOperation (which a sink may refuse), the
// operation on each object into the parameters' DIRECTORY (the object's own folder when empty), one result
// row per object, and OnFinishLifeCycleOperation. Answers the first failure's status, 6 when cancelled.
KORPdmStatus RunMultiple(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& operation,
                         const std::vector<KORPdmObjectRef>& refs, const KORPdmRecordList* parameters,
                         KORPdmRecordList* results, bool showDialog) {
  KORPdmSession& session = state->Session(usid);
  const KORPdmOperationDef* def = session.Database().MetaInfo().OperationByName(operation);
  if (!def) return KORPdmStatus::Failure("no operation " + operation);
  if (refs.empty()) return KORPdmStatus::Failure("no object to " + operation);
  if (showDialog && !ConfirmLifeCycle(operation, refs))
    return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, operation + " cancelled");

  std::string folder;
  if (parameters) (void)parameters->GetValueAsString(0, "DIRECTORY", folder);
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();

  const KORVariant operationArg = KORPdmAutoObjectAnswer(KORPdmMakeOperation(state, *def));
  if (state->fireCadEvent) {
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeObjects(state, usid, {refs.front()})),
                               KORPdmAutoObjectAnswer(KORPdmMakeObjects(state, usid, refs)), operationArg};
    std::vector<KORFireResult> heard;
    state->fireCadEvent(Id::CADEvents::OnStartLifeCycleOperation, args, &heard);
    if (Refused(heard)) return KORPdmStatus::Failure(operation + " refused by the CAD integration");
  }

  KORPdmLifeCycle lifeCycle = session.LifeCycle();
  KORPdmStatus first = KORPdmStatus::Ok();
  if (results) {
    (void)results->AddHeader("CLASS_ID", 2, KORPdmType::SmallInt);
    (void)results->AddHeader("OBJECT_ID", 4, KORPdmType::Integer);
    (void)results->AddHeader("STATUS", 2, KORPdmType::SmallInt);
  }
  for (const auto& ref : refs) {
    KORPdmObjectRef made = ref;
    KORPdmStatus status = operation == "NEWRELEASE" ? lifeCycle.NewRelease(ref, made, folder) : lifeCycle.CheckOut(ref, folder);
    if (!status && first) first = status;
    if (results) {
      const int row = results->RecordCount();
      (void)results->SetValueAsSmallInt(row, "CLASS_ID", made.classId);
      (void)results->SetValueAsInteger(row, "OBJECT_ID", made.objectId);
      (void)results->SetValueAsSmallInt(row, "STATUS", status.Code());
    }
  }
  if (state->fireCadEvent) {
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeSession(state, usid)), operationArg};
    state->fireCadEvent(Id::CADEvents::OnFinishLifeCycleOperation, args, nullptr);
  }
  return first;
}

const KORPdmRecordList* OptionalList(const KORDispatchArgs& args, std::size_t i) {
  if (args.size() <= i || args.IsMissing(i) || !args.Dispatch(i)) return nullptr;
  return &KORPdmAutoRecordListArg(args, i);
}

class GUIStore final : public KORPdmAutoObject {
 public:
  GUIStore(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtGUIStore", std::move(state)), _usid(usid) {
    // (objects, parameters, results, show dialog).
    StatusMethod(u"MultipleCheckOut", Id::GUIStore::MultipleCheckOut, 1, 4, [this](const KORDispatchArgs& args) {
      return Run("CHECKOUT", args);
    });
    StatusMethod(u"MultipleNewRelease", Id::GUIStore::MultipleNewRelease, 1, 4, [this](const KORDispatchArgs& args) {
      return Run("NEWRELEASE", args);
    });
  }

 private:
  KORPdmStatus Run(const std::string& operation, const KORDispatchArgs& args) const {
    KORPdmRecordList* results = args.size() > 2 && !args.IsMissing(2) && args.Dispatch(2) ? &KORPdmAutoRecordListArg(args, 2) : nullptr;
    const bool dialog = args.size() > 3 && !args.IsMissing(3) ? args.Bool(3) : true;
    return RunMultiple(State(), _usid, operation, KORPdmAutoObjectsArg(State(), args, 0), OptionalList(args, 1), results, dialog);
  }
  int32_t _usid;
};

// A life-cycle view without a dialog of its own: objects, parameters and operation are set, then it runs.
class LifeCycleView final : public KORPdmAutoObject {
 public:
  LifeCycleView(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtLifeCycleView", std::move(state)), _usid(usid), _parameters(KORPdmMakeRecordList(State())) {
    Getter(u"Parameters", Id::LifeCycleView::Parameters, [this](const KORDispatchArgs&) {
      return KORPdmAutoObjectAnswer(_parameters);
    });
    Setter(u"Objects", Id::LifeCycleView::Objects, [this](const KORDispatchArgs& args) {
      _objects = KORPdmAutoObjectsArg(State(), args, 0);
      return KORVariant();
    });
    Setter(u"Mode", Id::LifeCycleView::Mode, [this](const KORDispatchArgs& args) {
      _mode = args.Long(0);
      return KORVariant();
    });
    Getter(u"Mode", Id::LifeCycleView::Mode, [this](const KORDispatchArgs&) { return KORVariant(_mode); });
    // The operation as an operation object of the meta information, or its name.
    Setter(u"Operation", Id::LifeCycleView::Operation, [this](const KORDispatchArgs& args) {
      if (args[0].Type() == VT_DISPATCH) {
        KORDispatchDriver operation(args.Dispatch(0));
        _operation = KORPdmAutoNarrow(operation.GetProperty(Id::Operation::Name).ToString());
      } else {
        _operation = KORPdmAutoArgText(args, 0);
      }
      return KORVariant();
    });
    StatusMethod(u"Run", Id::LifeCycleView::Run, 0, 0, [this](const KORDispatchArgs&) {
      return RunMultiple(State(), _usid, _operation, _objects, KORPdmAutoRecordListOf(_parameters.Get()), nullptr, false);
    });
  }

 private:
  int32_t _usid;
  KORComPtr<IDispatch> _parameters;
  std::vector<KORPdmObjectRef> _objects;
  LONG _mode = 0;
  std::string _operation;
};

class GUIServices final : public KORPdmAutoObject {
 public:
  GUIServices(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtGUIServices", std::move(state)), _usid(usid) {
    Getter(u"GUIStore", Id::GUIServices::GUIStore, [this](const KORDispatchArgs&) {
      (void)State()->Session(_usid).User();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<GUIStore>(State(), _usid));
    });
    Method(u"NewLifeCycleView", Id::GUIServices::NewLifeCycleView, 0, 0, [this](const KORDispatchArgs&) {
      (void)State()->Session(_usid).User();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<LifeCycleView>(State(), _usid));
    });
  }

 private:
  int32_t _usid;
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeGUIServices(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<GUIServices>(state, usid);
}
