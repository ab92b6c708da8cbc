// KORVtiStatic<T>: room for one of the module's static objects, built and destroyed by its library's
// registration pass in table order, never by the order in which the language initialises files.
#pragma once

#include <new>
#include <stdexcept>
#include <string>
#include <utility>

template <class T>
class KORVtiStatic {
 public:
  // Constant-initialised and trivially destroyed: no file's static initialisation or exit code touches it.
  constexpr KORVtiStatic() = default;
  KORVtiStatic(const KORVtiStatic&) = delete;
  KORVtiStatic& operator=(const KORVtiStatic&) = delete;

  template <class... Args>
  T& Construct(Args&&... args) {
    Destroy();
    _object = ::new (static_cast<void*>(_storage)) T(std::forward<Args>(args)...);
    return *_object;
  }
  void Destroy() {
    if (T* object = _object) {
      _object = nullptr;
      object->~T();
    }
  }

  bool IsBuilt() const { return _object != nullptr; }
  // The object; using it outside the life of its library's pass is a fault that must not go unnoticed.
  T& Get() const {
    if (!_object) throw std::logic_error("static object of the module used before its library built it");
    return *_object;
  }
  T& operator*() const { return Get(); }
  T* operator->() const { return &Get(); }

 private:
  alignas(T) unsigned char _storage[sizeof(T)]{};
  T* _object = nullptr;
};
