// The PDM events sink and its advise state: one sink and one cookie for the process.
#include "engine/KORVtiEventsSink.h"

#include "KORPdmAutomation.h"
#include "WinAutomationError.h"
#include "ZELEngine.h"
#include "engine/KORVtiVtEventBeforeRun.h"
#include "engine/KORVtiVtEventHandlers.h"
#include "KORVtiVantorelVersion.h"
#include "session/VTCOMUtil.h"

#include <cstring>

KORVtiStatic<KORVtiVtEventsSinkState> KORVtiVtEventsSource;

namespace {

KORVtiVtEventsSinkState& State() { return *KORVtiVtEventsSource; }

// The CAD-events connection point of one PDM application object; null when it has none.
KORComPtr<IConnectionPoint> ConnectionPointOf(IDispatch* application) {
  if (!application) return nullptr;
  auto container = KORComPtr<IConnectionPointContainer>::Query(application, IID_IConnectionPointContainer);
  KORComPtr<IConnectionPoint> point;
  if (!container || FAILED(container->FindConnectionPoint(DIID_IVtCADEvents, point.Out()))) return nullptr;
  return point;
}

// The number of object arguments each event carries; -1 for an event the sink does not know.
UINT ArgumentsOf(DISPID member) {
  switch (member) {
    case KORVtDispId::CADEvents::CheckLocking:
    case KORVtDispId::CADEvents::OnFinishLifeCycleOperation:
      return 2;
    case KORVtDispId::CADEvents::BeforeRun:
    case KORVtDispId::CADEvents::OnStartLifeCycleOperation:
      return 3;
    default:
      return 0;
  }
}

}  // namespace

KORVtiVtCADEventsSink::KORVtiVtCADEventsSink() : KORDispatchObject(u"KORVtiVtCADEventsSink", {DIID_IVtCADEvents}) {
  namespace Id = KORVtDispId::CADEvents;
  AddMethod(u"CheckLocking", Id::CheckLocking, 2, 2,
            [this](const KORDispatchArgs& args) { return KORVariant(LONG(CheckLocking(args))); });
  AddMethod(u"BeforeRun", Id::BeforeRun, 3, 3,
            [this](const KORDispatchArgs& args) { return KORVariant(LONG(BeforeRun(args))); });
  AddMethod(u"OnFinishLifeCycleOperation", Id::OnFinishLifeCycleOperation, 2, 2,
            [this](const KORDispatchArgs& args) { return KORVariant(LONG(OnFinishLifeCycleOperation(args))); });
  AddMethod(u"OnStartLifeCycleOperation", Id::OnStartLifeCycleOperation, 3, 3,
            [this](const KORDispatchArgs& args) { return KORVariant(LONG(OnStartLifeCycleOperation(args))); });
}

HRESULT KORVtiVtCADEventsSink::GetIDsOfNames(REFIID reserved, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
  if (!names || count < 1 || !ids) return S_OK;
  DISPID found = DISPID_UNKNOWN;
  if (SUCCEEDED(KORDispatchObject::GetIDsOfNames(reserved, names, 1, locale, &found))) ids[0] = found;
  return S_OK;
}

HRESULT KORVtiVtCADEventsSink::Invoke(DISPID member, REFIID reserved, LCID locale, WORD, DISPPARAMS* params,
                                      VARIANT* result, EXCEPINFO* exception, UINT* argError) {
  // What the sink cannot read is no reason to fail the client's own operation.
  if (!params) return S_OK;
  const UINT expected = ArgumentsOf(member);
  if (expected == 0 || params->cArgs != expected || params->cNamedArgs != 0 || !params->rgvarg) return S_OK;
  for (UINT i = 0; i < params->cArgs; ++i)
    if (params->rgvarg[i].vt != VT_DISPATCH) return S_OK;
  KORVariant answer;
  const HRESULT hr =
      KORDispatchObject::Invoke(member, reserved, locale, DISPATCH_METHOD, params, &answer, exception, argError);
  if (FAILED(hr) || answer.vt != VT_I4 || answer.lVal == 0) return S_OK;
  if (!result) return E_FAIL;
  VariantInit(result);
  result->vt = VT_I4;
  result->lVal = 1;
  return S_OK;
}

namespace {
// The event's list copied into one of the module's own, so that what the handler reads and writes stays its own.
IVtRecordList CopiedList(IDispatch* list) {
  IVtRecordList copy;
  if (AttachVtRecordList(copy) != 0) return IVtRecordList();
  copy.Clear();
  copy.CopyExternal(IVtRecordList(KORComPtr<IDispatch>(list)));
  return copy;
}
}  // namespace

int KORVtiVtCADEventsSink::CheckLocking(const KORDispatchArgs& args) {
  try {
    if (!args.Dispatch(0) || !args.Dispatch(1)) return 0;
    IVtRecordList files = CopiedList(args.Dispatch(1).Get());
    if (!files.IsBound()) return 1;
    RecListPrintForDebug(files, "CheckLocking_OriginalFilesList");
    const HRESULT hr = KORVtiVtEventCheckLocking(files);
    RecListPrintForDebug(files, "CheckLocking_ModifiedFilesList");
    return FAILED(hr) ? 1 : 0;
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CheckLocking");
    return 1;
  }
}
int KORVtiVtCADEventsSink::BeforeRun(const KORDispatchArgs& args) {
  try {
    if (!args.Dispatch(0) || !args.Dispatch(1) || !args.Dispatch(2)) return 0;
    IVtRecordList objects = CopiedList(args.Dispatch(1).Get());
    IVtRecordList tasks = CopiedList(args.Dispatch(2).Get());
    if (!objects.IsBound() || !tasks.IsBound()) return 1;
    RecListPrintForDebug(objects, "BeforeRun_OriginalObjectList");
    RecListPrintForDebug(tasks, "BeforeRun_OriginalTaskList");
    return FAILED(KORVtiVtEventBeforeRun(IVtSession(args.Dispatch(0)), objects, tasks)) ? 1 : 0;
  } catch (const KORAutomationError&) {
    // What the analysis took is given back by the handler itself; the operation is refused.
    ZELEngine::ReportFatalException("BeforeRun");
    return 1;
  }
}
int KORVtiVtCADEventsSink::OnFinishLifeCycleOperation(const KORDispatchArgs& args) {
  // The client has done its work and does not read the answer: an end it cannot be told about is only traced.
  try {
    return FAILED(KORVtiVtEventOnFinishLifeCycleOperation(IVtSession(args.Dispatch(0)),
                                                          IVtFinishedOperation(args.Dispatch(1))))
               ? 1
               : 0;
  } catch (const KORAutomationError&) {
    KORVtiVtEventAbandonLifeCycleOperation();
    ZELEngine::ReportFatalException("OnFinishLifeCycleOperation");
    return 1;
  }
}
int KORVtiVtCADEventsSink::OnStartLifeCycleOperation(const KORDispatchArgs& args) {
  try {
    return FAILED(KORVtiVtEventOnStartLifeCycleOperation(IVtObjects(args.Dispatch(1)), IVtOperation(args.Dispatch(2)))) ? 1 : 0;
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("OnStartLifeCycleOperation");
    return 1;
  }
}

KORComPtr<IConnectionPoint> KORVtiFindVtEventsConnectionPoint(REFIID iid) {
  if (iid != DIID_IVtCADEvents || !KORVtiGlobalApplication.IsBuilt()) return nullptr;
  return ConnectionPointOf(KORVtiGlobalApplication->Get());
}

HRESULT KORVtiAdviseVtEvents() {
  KORVtiVtEventsSinkState& state = State();
  if (state.cookie != 0) return S_OK;
  double version = 0;
  if (FAILED(KORVtiGetVantorelCodeVersion(version)) || KORVtiVersionHundredths(version) <= 516) return S_OK;
  if (!state.sink) state.sink = KORMakeComObject<KORVtiVtCADEventsSink>();
  IVtApplication application = KORVtiGlobalApplication.IsBuilt() ? *KORVtiGlobalApplication : IVtApplication();
  if (KORComPtr<IConnectionPoint> point = ConnectionPointOf(application.Get())) {
    if (FAILED(point->Advise(static_cast<IDispatch*>(state.sink.Get()), &state.cookie))) {
      state.cookie = 0;
      state.sink.Reset();
    } else {
      // The sink is taken down from the object it was advised on, whatever the application held later.
      state.advisedOn = application;
    }
  }
  return state.cookie == 0 ? E_FAIL : S_OK;
}

HRESULT KORVtiUnadviseVtEvents() {
  if (!KORVtiVtEventsSource.IsBuilt()) return S_OK;
  KORVtiVtEventsSinkState& state = State();
  if (state.cookie == 0) return S_OK;
  // A connection point that can no longer be found holds the sink no more.
  if (KORComPtr<IConnectionPoint> point = ConnectionPointOf(state.advisedOn.Get()))
    if (FAILED(point->Unadvise(state.cookie))) return E_FAIL;
  state.cookie = 0;
  state.sink.Reset();
  state.advisedOn.Release();
  return S_OK;
}

HRESULT KORVtiResetVtEventsSink() {
  if (!KORVtiVtEventsSource.IsBuilt()) return S_OK;
  State().cookie = 0;
  State().sink.Reset();
  State().advisedOn.Release();
  return S_OK;
}

bool KORVtiIsVtEventsSinkAdvised() { return KORVtiVtEventsSource.IsBuilt() && State().cookie != 0; }
bool KORVtiHasVtEventsSink() { return KORVtiVtEventsSource.IsBuilt() && static_cast<bool>(State().sink); }

