// Connection points: event sinks advise on an object's outgoing interface and receive its events through
// IDispatch::Invoke; KORConnectableObject gives an automation object its connection points.
#pragma once

#include "WinDispatchObject.h"

#include <functional>
#include <span>
#include <vector>

extern const IID IID_IConnectionPointContainer;
extern const IID IID_IConnectionPoint;

constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);

struct IEnumConnectionPoints;  // enumeration is not offered: the Enum* operations answer E_NOTIMPL
struct IEnumConnections;
struct IConnectionPointContainer;

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT Unadvise(DWORD cookie) = 0;
  virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

// What one advised sink answered to an event.
struct KORFireResult {
  DWORD cookie;
  HRESULT status;
  KORVariant result;
};

// One outgoing interface with its advised sinks. A sink must answer the interface's IID or IDispatch.
class KORConnectionPoint final : public IConnectionPoint {
 public:
  KORConnectionPoint(IConnectionPointContainer* container, const IID& iid) : _container(container), _iid(iid) {}

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++_refs; }
  ULONG Release() override;

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  // Cookies start at 1 and are never reused by one point.
  HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT EnumConnections(IEnumConnections** connections) override;

  // Calls method `id` with `args` (natural order) on every sink advised when the event starts, in advise
  // order; a sink unadvised by an earlier one's handler is skipped. Exception records are dropped: the
  // status says DISP_E_EXCEPTION.
  std::vector<KORFireResult> Fire(DISPID id, std::span<const KORVariant> args);
  std::size_t ConnectionCount() const { return _sinks.size(); }
  // Asked before every advise; a failing answer refuses the sink with that status (a client that will not
  // take more sinks, say).
  void SetAdviseGate(std::function<HRESULT()> gate) { _gate = std::move(gate); }
  // The container is going away; the point then answers E_UNEXPECTED for it.
  void DetachContainer() { _container = nullptr; }

 private:
  ~KORConnectionPoint() = default;

  struct Sink {
    DWORD cookie;
    KORComPtr<IDispatch> sink;
  };
  ULONG _refs = 0;
  IConnectionPointContainer* _container;
  IID _iid;
  DWORD _nextCookie = 1;
  std::vector<Sink> _sinks;
  std::function<HRESULT()> _gate;
};

// An automation object that is also a connection-point container. EnumConnectionPoints answers E_NOTIMPL.
class KORConnectableObject : public KORDispatchObject, public IConnectionPointContainer {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override { return KORDispatchObject::QueryInterface(iid, out); }
  ULONG AddRef() override { return KORDispatchObject::AddRef(); }
  ULONG Release() override { return KORDispatchObject::Release(); }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) override;
  // CONNECT_E_NOCONNECTION for an interface the object has no point for.
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 protected:
  using KORDispatchObject::KORDispatchObject;
  ~KORConnectableObject() override;

  // Adds the connection point of an outgoing interface (once per IID).
  KORConnectionPoint& AddConnectionPoint(REFIID iid);
  // Fires on the point of `iid`; nothing happens when there is none.
  std::vector<KORFireResult> Fire(REFIID iid, DISPID id, std::span<const KORVariant> args);
  std::vector<KORFireResult> Fire(REFIID iid, DISPID id, std::initializer_list<KORVariant> args) {
    return Fire(iid, id, std::span<const KORVariant>(args.begin(), args.size()));
  }

  void* QueryOtherInterface(REFIID iid) override;

 private:
  struct Point {
    IID iid;
    KORComPtr<KORConnectionPoint> point;
  };
  std::vector<Point> _points;
};
