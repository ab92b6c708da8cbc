// Interface adapters: tie adapters that forward to an implementation, and object adapters for classes that
// derive from the interface themselves, with the one-line creator macros registrations name.
#pragma once

#include "KORDictionary.h"

#include <type_traits>

// Base of every tie adapter of interface I over class Impl: identity, references and meta object are the
// implementation's; the implementation keeps the adapter and destroys it with itself. Each interface header
// gives `TIE<Interface><Impl>` deriving from this, forwarding each operation in the interface's order.
template <class I, class Impl>
class KORTieBase : public I {
 public:
  explicit KORTieBase(Impl* impl) : _impl(impl) {}

  HRESULT QueryInterface(REFIID iid, void** out) override { return _impl->QueryInterface(iid, out); }
  ULONG AddRef() override { return _impl->AddRef(); }
  ULONG Release() override { return _impl->Release(); }
  KORMetaClass* GetMetaObject() const override { return _impl->GetMetaObject(); }
  KORBaseUnknown* GetImpl() const override { return _impl; }

 protected:
  Impl* Target() const { return _impl; }

 private:
  Impl* _impl;
};

namespace kor_detail {
// The tie of `object` for the tie's interface: the one it keeps, or a new one it will keep.
template <class Tie, class Impl>
KORBaseUnknown* MakeTie(KORBaseUnknown* object, const IID& iid) {
  if (!object) return nullptr;
  if (KORBaseUnknown* kept = object->FindAdapter(iid)) return kept;
  Tie* tie = KORObjectAllocator::New<Tie>(static_cast<Impl*>(object));
  if (!tie) return nullptr;
  object->KeepAdapter(iid, tie);
  return tie;
}
}  // namespace kor_detail

// KORImplementTIE(KORIFoo, KORVtiFoo) defines `CreateTIEKORIFooKORVtiFoo`, using `TIEKORIFoo<KORVtiFoo>`.
#define KORDeclareTIECreator(Interface, Class) KORBaseUnknown* CreateTIE##Interface##Class(KORBaseUnknown* object)
#define KORImplementTIE(Interface, Class)                                                          \
  KORDeclareTIECreator(Interface, Class) {                                                         \
    return kor_detail::MakeTie<TIE##Interface<Class>, Class>(object, Interface::ClassId());        \
  }

// KORImplementBOA(KORIFoo, KORVtiFoo) defines `CreateBOAKORIFooKORVtiFoo`: the object is its own adapter.
#define KORDeclareBOACreator(Interface, Class) KORBaseUnknown* CreateBOA##Interface##Class(KORBaseUnknown* object)
#define KORImplementBOA(Interface, Class)                                                          \
  static_assert(std::is_base_of_v<Interface, Class>, #Class " must derive from " #Interface);      \
  KORDeclareBOACreator(Interface, Class) {                                                         \
    return object ? static_cast<Interface*>(static_cast<Class*>(object)) : nullptr;                \
  }

// KORImplementFactory(KORVtiSave) defines `fctCreateKORVtiSave`: a new instance through the allocator.
#define KORDeclareFactory(Class) KORBaseUnknown* fctCreate##Class()
#define KORImplementFactory(Class) \
  KORDeclareFactory(Class) { return KORObjectAllocator::New<Class>(); }
