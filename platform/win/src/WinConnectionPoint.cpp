// Connection points: advise cookies, firing through IDispatch to every advised sink, and the container mixin.
#include "WinConnectionPoint.h"

#include "WinDispatchDriver.h"

#include <algorithm>

// Lets a container publish outgoing interfaces and deliver events to the sinks registered on them.
// A sink enters through Advise, is kept as an IDispatch under a cookie, and leaves through
// Unadvise with that cookie. Fire calls one dispatch member on each sink still listed and gathers
// a status and a result per call. The container mixin keeps its points by interface id, hands out
// references to them and detaches from them when it is destroyed.
const IID IID_IConnectionPointContainer{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IConnectionPoint{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

HRESULT KORConnectionPoint::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IConnectionPoint)) return E_NOINTERFACE;
  *out = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

ULONG KORConnectionPoint::Release() {
  const ULONG left = --_refs;
  if (left == 0) delete this;
  return left;
}

HRESULT KORConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = _iid;
  return S_OK;
}

HRESULT KORConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = _container;
  if (!_container) return E_UNEXPECTED;
  _container->AddRef();
  return S_OK;
}

HRESULT KORConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  // The gate is optional and runs before the sink is queried, so a refusal returns the gate's own
  // status with the cookie at zero and no sink added.
  if (_gate)
    if (const HRESULT refused = _gate(); FAILED(refused)) return refused;
  // The outgoing interface is a dispinterface: a sink answering it is reached through IDispatch.
  KORComPtr<IDispatch> dispatch = KORComPtr<IDispatch>::Query(sink, _iid);
  // A sink that does not answer the outgoing id may still be a plain IDispatch; it is refused only
  // when both queries fail.
  if (!dispatch) dispatch = KORComPtr<IDispatch>::Query(sink, IID_IDispatch);
  if (!dispatch) return CONNECT_E_CANNOTCONNECT;
  *cookie = _nextCookie++;
  _sinks.push_back({*cookie, std::move(dispatch)});
  return S_OK;
}

HRESULT KORConnectionPoint::Unadvise(DWORD cookie) {
  auto it = std::find_if(_sinks.begin(), _sinks.end(), [&](const Sink& s) { return s.cookie == cookie; });
  if (it == _sinks.end()) return CONNECT_E_NOCONNECTION;
  // Out of the list before the release, which may re-enter.
  Sink gone = std::move(*it);
  _sinks.erase(it);
  return S_OK;
}

HRESULT KORConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

std::vector<KORFireResult> KORConnectionPoint::Fire(DISPID id, std::span<const KORVariant> args) {
  // Keep this point and the sinks alive while handlers run: one may unadvise or drop the last reference.
  KORComPtr<KORConnectionPoint> self(this);
  // The loop walks a copy because handlers may change _sinks; a sink advised during this firing
  // waits for the next one.
  const std::vector<Sink> snapshot = _sinks;
  std::vector<KORFireResult> results;
  for (const auto& s : snapshot) {
    // Checked before each call: with sinks 1, 2 and 3, if the handler of 1 unadvises 2, the copy
    // still holds 2 but it is skipped, and the results cover 1 and 3.
    const bool stillAdvised =
        std::any_of(_sinks.begin(), _sinks.end(), [&](const Sink& current) { return current.cookie == s.cookie; });
    if (!stillAdvised) continue;
    KORFireResult r{s.cookie, S_OK, {}};
    EXCEPINFO info;
    // A failing sink does not end the round; its status is recorded beside its cookie and the next
    // sink is called.
    r.status = KORDispatchInvoke(s.sink.Get(), id, DISPATCH_METHOD, args, &r.result, &info, nullptr);
    KORClearExcepInfo(&info);
    results.push_back(std::move(r));
  }
  return results;
}

// ---- KORConnectableObject ----

KORConnectableObject::~KORConnectableObject() {
  // A client may hold a point longer than the container lives, so each point is detached here.
  for (auto& p : _points) p.point->DetachContainer();
}

HRESULT KORConnectableObject::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (points) *points = nullptr;
  return E_NOTIMPL;
}

HRESULT KORConnectableObject::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  for (auto& p : _points)
    if (p.iid == iid) {
      *point = p.point.CopyOut();
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

KORConnectionPoint& KORConnectableObject::AddConnectionPoint(REFIID iid) {
  // There is one point per interface id: adding an id again returns the existing point with its
  // sinks.
  for (auto& p : _points)
    if (p.iid == iid) return *p.point;
  // The point lives on the heap, so the returned reference stays good when _points grows.
  _points.push_back({iid, KORComPtr<KORConnectionPoint>(new KORConnectionPoint(this, iid))});
  return *_points.back().point;
}

std::vector<KORFireResult> KORConnectableObject::Fire(REFIID iid, DISPID id, std::span<const KORVariant> args) {
  for (auto& p : _points)
    if (p.iid == iid) return p.point->Fire(id, args);
  return {};
}

void* KORConnectableObject::QueryOtherInterface(REFIID iid) {
  // The cast to the interface comes before the conversion to void*, so the pointer addresses the
  // right base subobject. No reference is added here.
  if (IsEqualIID(iid, IID_IConnectionPointContainer)) return static_cast<IConnectionPointContainer*>(this);
  return nullptr;
}
