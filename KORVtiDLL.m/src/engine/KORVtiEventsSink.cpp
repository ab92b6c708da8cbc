// The PDM events sink and its advise state: one sink and one cookie for the process.
#include "engine/KORVtiEventsSink.h"

#include "KORPdmAutomation.h"
#include "KORVtiVantorelVersion.h"
#include "session/VTCOMUtil.h"

#include <cstring>

namespace {

struct SinkState {
  DWORD cookie = 0;
  KORVtiVtCADEventsSink* sink = nullptr;
};
SinkState& State() {
  static SinkState state;
  return state;
}

void DropSink() {
  if (KORVtiVtCADEventsSink* sink = State().sink) {
    State().sink = nullptr;
    sink->Release();
  }
}

// The number of object arguments each event carries.
int ArgumentsOf(DISPID member) {
  switch (member) {
    case KORVtDispId::CADEvents::CheckLocking:
    case KORVtDispId::CADEvents::OnFinishLifeCycleOperation:
      return 2;
    case KORVtDispId::CADEvents::BeforeRun:
    case KORVtDispId::CADEvents::OnStartLifeCycleOperation:
      return 3;
    default:
      return -1;
  }
}

bool SameName(LPOLESTR name, const char* ascii) {
  if (!name) return false;
  std::size_t i = 0;
  for (; ascii[i]; ++i)
    if (name[i] != static_cast<OLECHAR>(ascii[i])) return false;
  return name[i] == 0;
}

}  // namespace

HRESULT KORVtiVtCADEventsSink::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_IVtCADEvents) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG KORVtiVtCADEventsSink::Release() {
  const ULONG left = --_refCount;
  if (left == 0) delete this;
  return left;
}

HRESULT KORVtiVtCADEventsSink::GetTypeInfoCount(UINT*) { return S_OK; }
HRESULT KORVtiVtCADEventsSink::GetTypeInfo(UINT, LCID, ITypeInfo**) { return S_OK; }

HRESULT KORVtiVtCADEventsSink::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || count < 1 || !ids) return S_OK;
  static const struct {
    const char* name;
    DISPID id;
  } known[] = {{"CheckLocking", KORVtDispId::CADEvents::CheckLocking},
               {"BeforeRun", KORVtDispId::CADEvents::BeforeRun},
               {"OnFinishLifeCycleOperation", KORVtDispId::CADEvents::OnFinishLifeCycleOperation},
               {"OnStartLifeCycleOperation", KORVtDispId::CADEvents::OnStartLifeCycleOperation}};
  for (const auto& entry : known)
    if (SameName(names[0], entry.name)) ids[0] = entry.id;
  return S_OK;
}

HRESULT KORVtiVtCADEventsSink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                      UINT* argError) {
  const int expected = ArgumentsOf(member);
  if (expected < 0) return DISP_E_MEMBERNOTFOUND;
  if (!params || static_cast<int>(params->cArgs) != expected) return DISP_E_BADPARAMCOUNT;
  for (UINT i = 0; i < params->cArgs; ++i)
    if (params->rgvarg[i].vt != VT_DISPATCH && params->rgvarg[i].vt != VT_UNKNOWN) {
      if (argError) *argError = i;
      return DISP_E_TYPEMISMATCH;
    }
  // The handlers of the four events come with the life-cycle bridge; until then the module has no CAD-side
  // work for them and raises no objection (an empty result).
  return S_OK;
}

IConnectionPoint* KORVtiFindVtEventsConnectionPoint(REFIID iid) {
  if (iid != DIID_IVtCADEvents || !KORVtiGlobalApplication.IsBuilt()) return nullptr;
  IDispatch* application = KORVtiGlobalApplication->Get();
  if (!application) return nullptr;
  IConnectionPointContainer* container = nullptr;
  if (FAILED(application->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
      !container)
    return nullptr;
  IConnectionPoint* point = nullptr;
  if (FAILED(container->FindConnectionPoint(iid, &point))) point = nullptr;
  container->Release();
  return point;
}

HRESULT KORVtiAdviseVtEvents() {
  SinkState& state = State();
  if (state.cookie != 0) return S_OK;
  double version = 0;
  if (FAILED(KORVtiGetVantorelCodeVersion(version)) || KORVtiVersionHundredths(version) <= 516) return S_OK;
  if (!state.sink) {
    auto* sink = new KORVtiVtCADEventsSink();
    void* held = nullptr;
    if (SUCCEEDED(sink->QueryInterface(IID_IUnknown, &held))) state.sink = sink;
  }
  if (state.sink) {
    if (IConnectionPoint* point = KORVtiFindVtEventsConnectionPoint(DIID_IVtCADEvents)) {
      if (FAILED(point->Advise(static_cast<IDispatch*>(state.sink), &state.cookie))) {
        state.cookie = 0;
        DropSink();
      }
      point->Release();
    }
  }
  return state.cookie == 0 ? E_FAIL : S_OK;
}

HRESULT KORVtiUnadviseVtEvents() {
  SinkState& state = State();
  if (state.cookie == 0) return S_OK;
  if (IConnectionPoint* point = KORVtiFindVtEventsConnectionPoint(DIID_IVtCADEvents)) {
    const HRESULT hr = point->Unadvise(state.cookie);
    point->Release();
    if (FAILED(hr)) return E_FAIL;
  }
  state.cookie = 0;
  DropSink();
  return S_OK;
}

HRESULT KORVtiResetVtEventsSink() {
  State().cookie = 0;
  DropSink();
  return S_OK;
}

bool KORVtiIsVtEventsSinkAdvised() { return State().cookie != 0; }
