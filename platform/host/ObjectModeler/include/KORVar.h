// KORVar<I>: the `_var` handle of an interface; holds one reference and casts by interface query.
#pragma once

#include "WinHResult.h"

#include <cstddef>
#include <stdexcept>
#include <type_traits>
#include <utility>

class KORBaseUnknown;

namespace kor_detail {
[[noreturn]] void ThrowNullHandle(const char* interfaceName);
}

template <class I>
class KORVar {
 public:
  KORVar() noexcept = default;
  KORVar(std::nullptr_t) noexcept {}
  // From a raw pointer of the handle's own interface: adds a reference.
  KORVar(I* p) : _p(p) {
    if (_p) _p->AddRef();
  }
  // From another interface: asks the object for I (a derived one converts directly); null on a miss.
  template <class J, std::enable_if_t<!std::is_same_v<J, I>, int> = 0>
  KORVar(J* p) : _p(Cast(p)) {}
  template <class J, std::enable_if_t<!std::is_same_v<J, I>, int> = 0>
  KORVar(const KORVar<J>& other) : _p(Cast(other.get())) {}

  KORVar(const KORVar& other) : _p(other._p) {
    if (_p) _p->AddRef();
  }
  KORVar(KORVar&& other) noexcept : _p(std::exchange(other._p, nullptr)) {}
  ~KORVar() { Reset(); }

  KORVar& operator=(const KORVar& other) {
    KORVar copy(other);
    Swap(copy);
    return *this;
  }
  KORVar& operator=(KORVar&& other) noexcept {
    KORVar moved(std::move(other));
    Swap(moved);
    return *this;
  }
  KORVar& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  template <class J>
  KORVar& operator=(J* p) {
    KORVar other(p);
    Swap(other);
    return *this;
  }
  template <class J, std::enable_if_t<!std::is_same_v<J, I>, int> = 0>
  KORVar& operator=(const KORVar<J>& other) {
    KORVar cast(other);
    Swap(cast);
    return *this;
  }

  // Takes over a reference the caller owns (no reference added); gives one back without releasing it.
  void Attach(I* p) {
    Reset();
    _p = p;
  }
  I* Detach() noexcept { return std::exchange(_p, nullptr); }

  I* get() const noexcept { return _p; }
  I* operator->() const {
    if (!_p) kor_detail::ThrowNullHandle(I::ClassName());
    return _p;
  }
  I& operator*() const { return *operator->(); }
  explicit operator bool() const noexcept { return _p != nullptr; }
  bool operator!() const noexcept { return _p == nullptr; }

  void Swap(KORVar& other) noexcept { std::swap(_p, other._p); }

  // Two handles are equal when they reach the same object, whatever interface or adapter they hold.
  template <class J>
  bool operator==(const KORVar<J>& other) const {
    return Identity(_p) == Identity(other.get());
  }
  bool operator==(std::nullptr_t) const noexcept { return _p == nullptr; }

 private:
  void Reset() {
    if (I* p = std::exchange(_p, nullptr)) p->Release();
  }
  // An upcast needs no query; anything else asks the object.
  template <class J>
  static I* Cast(J* p) {
    if (!p) return nullptr;
    if constexpr (std::is_base_of_v<I, J>) {
      p->AddRef();
      return p;
    }
    void* out = nullptr;
    if (FAILED(p->QueryInterface(I::ClassId(), &out)) || !out) return nullptr;
    return static_cast<I*>(static_cast<KORBaseUnknown*>(out));
  }
  template <class J>
  static const void* Identity(J* p) {
    return p ? static_cast<const void*>(p->GetIdentity()) : nullptr;
  }

  I* _p = nullptr;
};
