// KORBaseUnknown: the host's reference-counted object base, with interface queries through the dictionary.
#pragma once

#include "KORMetaClass.h"
#include "WinUnknown.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class KORCallbackManager;

// The macros every class and interface of the host and the module uses to state its identity.
// In a class body: KORDeclareClass. In its source: KORImplementClass(Class, Kind, Base, LateType, Framework,
// further extended types...). In an interface body: KORDeclareInterface; in its source:
// KORImplementInterface(Interface, "{identifier}", BaseInterface, Framework).
#define KORDeclareClass                   \
 public:                                  \
  static KORMetaClass* MetaObject();      \
  static const char* ClassName();         \
  KORMetaClass* GetMetaObject() const override;

#define KORDeclareInterface              \
 public:                                 \
  static const IID& ClassId();           \
  static const char* ClassName();        \
  static KORMetaClass* MetaObject();

// `_var` handle alias of an interface, declared beside the interface.
#define KORDeclareHandle(Interface) using Interface##_var = KORVar<Interface>

class KORBaseUnknown : public IUnknown {
 public:
  KORBaseUnknown();
  KORBaseUnknown(const KORBaseUnknown&) = delete;
  KORBaseUnknown& operator=(const KORBaseUnknown&) = delete;
  virtual ~KORBaseUnknown();

  static const IID& ClassId();
  static const char* ClassName();
  static KORMetaClass* MetaObject();

  // Answers the object itself for IUnknown and KORBaseUnknown, then the interfaces registered for its class
  // (and the classes it derives from), then those of its extensions, found through its late type.
  // `*out` receives a KORBaseUnknown* that is an instance of the interface asked, with a reference added.
  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  virtual KORMetaClass* GetMetaObject() const;
  // The exact class, and the class or one it derives from along the meta objects.
  bool IsA(std::string_view className) const;
  bool IsAKindOf(std::string_view className) const;

  // The object an adapter forwards to; the object itself when it is no adapter.
  virtual KORBaseUnknown* GetImpl() const;
  // The object that a chain of adapters and extensions comes down to: what identity comparisons use.
  const KORBaseUnknown* GetIdentity() const;

  // The host type name used to find extensions: the class name unless set.
  std::string GetLateType() const;
  void SetLateType(std::string lateType);

  // For an extension: the host object it extends; null otherwise.
  KORBaseUnknown* GetExtendedObject() const { return _extended; }

  // The per-object callback manager, made on first use and destroyed with the object; asked of an adapter
  // or an extension, it is the manager of the object they stand for.
  KORCallbackManager* GetCallbackManager();
  KORCallbackManager* FindCallbackManager() const;

  // Adapters that the object keeps and destroys with itself (one per interface), used by adapter creators.
  KORBaseUnknown* FindAdapter(REFIID iid) const;
  void KeepAdapter(REFIID iid, KORBaseUnknown* adapter);

  // The extension of the given class this object holds, made on first call; null when it cannot be made.
  KORBaseUnknown* GetExtension(const KORMetaClass& extensionClass);

  ULONG GetRefCount() const { return _refCount; }

 private:
  struct Attachments;
  void DropAttachments();

  ULONG _refCount = 1;
  bool _destroying = false;
  std::string _lateType;
  KORBaseUnknown* _extended = nullptr;
  std::unique_ptr<Attachments> _attachments;
};

namespace kor_detail {
// Makes or finds the meta object of a class and, for extensions, records how to make an instance.
KORMetaClass* RetrieveClassMeta(const char* name, KORClassKind kind, const KORMetaClass* base,
                                const char* lateType, const char* framework,
                                std::initializer_list<const char*> furtherTypes);
KORMetaClass* RetrieveInterfaceMeta(const char* name, const IID& iid, const KORMetaClass* base,
                                    const char* framework);
IID ParseInterfaceId(const char* text);

template <class T>
KORBaseUnknown* NewInstanceOf();
}  // namespace kor_detail

// An extension's meta object is told on every call how to make an instance, so that a library that unloads
// (and takes that code with it) and loads again hands the host its new code.
#define KORImplementClass(Class, Kind, BaseClass, LateType, Framework, ...)                                 \
  const char* Class::ClassName() { return #Class; }                                                         \
  KORMetaClass* Class::GetMetaObject() const { return Class::MetaObject(); }                                \
  KORMetaClass* Class::MetaObject() {                                                                       \
    static KORMetaClass* meta = kor_detail::RetrieveClassMeta(#Class, Kind, BaseClass::MetaObject(),         \
                                                              LateType, Framework, {__VA_ARGS__});          \
    if (meta->IsExtension()) meta->SetInstanceFactory(&kor_detail::NewInstanceOf<Class>);                   \
    return meta;                                                                                            \
  }

#define KORImplementInterface(Interface, IIDText, BaseInterface, Framework)                                 \
  const IID& Interface::ClassId() {                                                                         \
    static const IID iid = kor_detail::ParseInterfaceId(IIDText);                                           \
    return iid;                                                                                             \
  }                                                                                                         \
  const char* Interface::ClassName() { return #Interface; }                                                 \
  KORMetaClass* Interface::MetaObject() {                                                                   \
    static KORMetaClass* meta =                                                                             \
        kor_detail::RetrieveInterfaceMeta(#Interface, ClassId(), BaseInterface::MetaObject(), Framework);    \
    return meta;                                                                                            \
  }

#include "KORListVal.h"
#include "KORObjectAllocator.h"
#include "KORVar.h"

KORDeclareHandle(KORBaseUnknown);
// The host's 1-based list of object handles.
using KORListValKORBaseUnknown_var = KORListVal<KORBaseUnknown_var>;

namespace kor_detail {
template <class T>
KORBaseUnknown* NewInstanceOf() {
  if constexpr (std::is_default_constructible_v<T>)
    return KORObjectAllocator::New<T>();
  else
    return nullptr;
}
}  // namespace kor_detail
