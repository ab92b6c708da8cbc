// KORComPtr: the handle that holds one reference to a COM interface and releases it at the end of its scope.
#pragma once

#include "WinUnknown.h"

#include <utility>

template <class T>
class KORComPtr {
 public:
  KORComPtr() = default;
  KORComPtr(std::nullptr_t) {}
  // Adds a reference of its own; use Attach to take over one the caller holds.
  explicit KORComPtr(T* p) : _p(p) {
    if (_p) _p->AddRef();
  }
  KORComPtr(const KORComPtr& other) : KORComPtr(other._p) {}
  KORComPtr(KORComPtr&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
  KORComPtr& operator=(const KORComPtr& other) {
    KORComPtr(other).Swap(*this);
    return *this;
  }
  KORComPtr& operator=(KORComPtr&& other) noexcept {
    KORComPtr(std::move(other)).Swap(*this);
    return *this;
  }
  ~KORComPtr() { Reset(); }

  // Asks `from` for the interface `iid`; null when it has none.
  static KORComPtr Query(IUnknown* from, REFIID iid) {
    KORComPtr result;
    if (from) from->QueryInterface(iid, reinterpret_cast<void**>(result.Out()));
    return result;
  }
  template <class U>
  static KORComPtr Query(const KORComPtr<U>& from, REFIID iid) {
    return Query(from.Get(), iid);
  }

  void Reset() {
    if (T* p = std::exchange(_p, nullptr)) p->Release();
  }
  void Attach(T* p) {
    Reset();
    _p = p;
  }
  [[nodiscard]] T* Detach() { return std::exchange(_p, nullptr); }
  // Releases what is held and gives the slot to a callee filling an [out] T**.
  T** Out() {
    Reset();
    return &_p;
  }
  // A reference the caller owns, e.g. for an [out] parameter.
  T* CopyOut() const {
    if (_p) _p->AddRef();
    return _p;
  }
  void Swap(KORComPtr& other) noexcept { std::swap(_p, other._p); }

  T* Get() const { return _p; }
  T* operator->() const { return _p; }
  T& operator*() const { return *_p; }
  explicit operator bool() const { return _p != nullptr; }
  friend bool operator==(const KORComPtr& a, const KORComPtr& b) { return a._p == b._p; }

 private:
  T* _p = nullptr;
};

// Makes a COM object whose reference count starts at zero (as the stand-in's objects do) and hands it out
// with the one reference the handle holds.
template <class T, class... Args>
KORComPtr<T> KORMakeComObject(Args&&... args) {
  return KORComPtr<T>(new T(std::forward<Args>(args)...));
}
