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
  KORVar(I* p) : p_(p) {
    if (p_) p_->AddRef();
  }
  // From another interface: asks the object for I (a derived one converts directly); null on a miss.
  template <class J, std::enable_if_t<!std::is_same_v<J, I>, int> = 0>
  KORVar(J* p) : p_(Cast(p)) {}
  template <class J, std::enable_if_t<!std::is_same_v<J, I>, int> = 0>
  KORVar(const KORVar<J>& other) : p_(Cast(other.get())) {}

  KORVar(const KORVar& other) : p_(other.p_) {
    if (p_) p_->AddRef();
  }
  KORVar(KORVar&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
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
    p_ = p;
  }
  I* Detach() noexcept { return std::exchange(p_, nullptr); }

  I* get() const noexcept { return p_; }
  I* operator->() const {
    if (!p_) kor_detail::ThrowNullHandle(I::ClassName());
    return p_;
  }
  I& operator*() const { return *operator->(); }
  explicit operator bool() const noexcept { return p_ != nullptr; }
  bool operator!() const noexcept { return p_ == nullptr; }

  void Swap(KORVar& other) noexcept { std::swap(p_, other.p_); }

  // Two handles are equal when they reach the same object, whatever interface or adapter they hold.
  template <class J>
  bool operator==(const KORVar<J>& other) const {
    return Identity(p_) == Identity(other.get());
  }
  bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }

 private:
  void Reset() {
    if (I* p = std::exchange(p_, nullptr)) p->Release();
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

  I* p_ = nullptr;
};
