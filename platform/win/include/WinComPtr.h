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
  explicit KORComPtr(T* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  KORComPtr(const KORComPtr& other) : KORComPtr(other.p_) {}
  KORComPtr(KORComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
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
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  void Attach(T* p) {
    Reset();
    p_ = p;
  }
  [[nodiscard]] T* Detach() { return std::exchange(p_, nullptr); }
  // Releases what is held and gives the slot to a callee filling an [out] T**.
  T** Out() {
    Reset();
    return &p_;
  }
  // A reference the caller owns, e.g. for an [out] parameter.
  T* CopyOut() const {
    if (p_) p_->AddRef();
    return p_;
  }
  void Swap(KORComPtr& other) noexcept { std::swap(p_, other.p_); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  friend bool operator==(const KORComPtr& a, const KORComPtr& b) { return a.p_ == b.p_; }

 private:
  T* p_ = nullptr;
};

// Makes a COM object whose reference count starts at zero (as the stand-in's objects do) and hands it out
// with the one reference the handle holds.
template <class T, class... Args>
KORComPtr<T> KORMakeComObject(Args&&... args) {
  return KORComPtr<T>(new T(std::forward<Args>(args)...));
}
