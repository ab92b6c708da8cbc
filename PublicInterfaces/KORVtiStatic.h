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
    object_ = ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
    return *object_;
  }
  void Destroy() {
    if (T* object = object_) {
      object_ = nullptr;
      object->~T();
    }
  }

  bool IsBuilt() const { return object_ != nullptr; }
  // The object; using it outside the life of its library's pass is a fault that must not go unnoticed.
  T& Get() const {
    if (!object_) throw std::logic_error("static object of the module used before its library built it");
    return *object_;
  }
  T& operator*() const { return Get(); }
  T* operator->() const { return &Get(); }

 private:
  alignas(T) unsigned char storage_[sizeof(T)]{};
  T* object_ = nullptr;
};
