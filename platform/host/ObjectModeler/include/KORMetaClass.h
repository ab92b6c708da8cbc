// KORMetaClass: what the host knows of a class or an interface (name, kind, base, late type, extended types).
#pragma once

#include "WinGuid.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class KORBaseUnknown;

// The kinds the dictionary distinguishes; the numbers are the ones registrations are written with.
enum KORClassKind {
  KORImplementation = 1,
  KORDataExtension = 2,
  KORCodeExtension = 3,
  KORInterface = 4,
};

// Makes a new instance of a class with a reference count of 1, or null when allocation fails.
using KORObjectFactory = KORBaseUnknown* (*)();

// The late type of a class that extends no host type: the one spelling classes are implemented with. The
// spelling "KORnull" of older registrations still reads as none.
inline constexpr const char* KORNullLateType = "KORNull";

class KORMetaClass {
 public:
  // A class: implementation, data or code extension. `lateType` is the host type an extension extends;
  // "KORNull", "KORnull" or empty mean none.
  KORMetaClass(std::string className, KORClassKind kind, const KORMetaClass* base, std::string lateType,
               std::string framework);
  // An interface, known by its identifier.
  KORMetaClass(const IID& iid, std::string interfaceName, const KORMetaClass* base);

  KORMetaClass(const KORMetaClass&) = delete;
  KORMetaClass& operator=(const KORMetaClass&) = delete;

  // Enters a meta object into the host's meta-object table, which keeps it for the life of the process.
  // When one of the same name is already there, that one is kept and returned.
  static KORMetaClass* AddDictionary(std::unique_ptr<KORMetaClass> meta);

  // The identifier of the meta-class class itself, as interface identifier entries carry it.
  static const IID& ClassId();

  const std::string& GetClassName() const { return _className; }
  KORClassKind GetKind() const { return _kind; }
  bool IsExtension() const { return _kind == KORDataExtension || _kind == KORCodeExtension; }
  const KORMetaClass* GetBaseMetaObject() const { return _base; }

  // The late type as it was registered ("KORNull" included), and whether it names a type at all.
  const std::string& GetLateType() const { return _lateType; }
  bool HasLateType() const;
  static bool IsNoType(std::string_view typeName);

  // Extra types an extension extends besides its late type, in the order they were added.
  void SetExtensionOf(const KORMetaClass& type);
  void SetExtensionOf(std::string_view typeName);
  const std::vector<std::string>& GetFurtherExtendedTypes() const { return _furtherTypes; }
  bool Extends(std::string_view typeName) const;

  const std::string& GetFWname() const { return _framework; }
  void SetFWname(std::string framework) { _framework = std::move(framework); }

  // Interfaces only: the identifier; GUID_NULL for classes.
  const IID& GetIID() const { return _iid; }
  bool IsInterface() const { return _kind == KORInterface; }

  // Kind-of tests along the base chain: by class name, or (interfaces) by identifier.
  bool IsAKindOf(std::string_view className) const;
  bool IsAKindOf(const IID& iid) const;

  // How the host makes an instance of an extension class when an object first needs it.
  void SetInstanceFactory(KORObjectFactory factory) { _factory = factory; }
  KORObjectFactory GetInstanceFactory() const { return _factory; }

 private:
  std::string _className;
  KORClassKind _kind;
  const KORMetaClass* _base;
  std::string _lateType;
  std::vector<std::string> _furtherTypes;
  std::string _framework;
  IID _iid{};
  KORObjectFactory _factory = nullptr;
};
