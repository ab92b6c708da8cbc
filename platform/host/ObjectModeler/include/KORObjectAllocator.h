// KORObjectAllocator: the allocation every factory and adapter creator goes through, which tests can make fail.
#pragma once

#include <new>
#include <utility>

class KORObjectAllocator {
 public:
  // A new T, or null when allocation fails (for real or because a failure scope is active).
  template <class T, class... Args>
  static T* New(Args&&... args) {
    if (!Allows()) return nullptr;
    return new (std::nothrow) T(std::forward<Args>(args)...);
  }

  // Whether the next allocation may happen; counts it against an active failure scope.
  static bool Allows();
};

// While alive, allocations through KORObjectAllocator fail once `successesFirst` have been granted.
class KORAllocationFailureScope {
 public:
  explicit KORAllocationFailureScope(int successesFirst = 0);
  ~KORAllocationFailureScope();
  KORAllocationFailureScope(const KORAllocationFailureScope&) = delete;
  KORAllocationFailureScope& operator=(const KORAllocationFailureScope&) = delete;

  int Refused() const { return _refused; }

 private:
  friend class KORObjectAllocator;
  int _remaining;
  int _refused = 0;
  KORAllocationFailureScope* _previous;
};
