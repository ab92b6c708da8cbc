// Meta objects: identity of classes and interfaces, kind-of tests and extended types.
#include "KORMetaClass.h"

#include <algorithm>

const IID& KORMetaClass::ClassId() {
  static const IID id{0xBF78B4ED, 0x5355, 0x415E, {0x9E, 0xA8, 0x12, 0x85, 0xCE, 0x7D, 0x55, 0x41}};
  return id;
}

KORMetaClass::KORMetaClass(std::string className, KORClassKind kind, const KORMetaClass* base,
                           std::string lateType, std::string framework)
    : className_(std::move(className)),
      kind_(kind),
      base_(base),
      lateType_(std::move(lateType)),
      framework_(std::move(framework)) {}

KORMetaClass::KORMetaClass(const IID& iid, std::string interfaceName, const KORMetaClass* base)
    : className_(std::move(interfaceName)), kind_(KORInterface), base_(base), iid_(iid) {}

bool KORMetaClass::IsNoType(std::string_view typeName) {
  return typeName.empty() || typeName == KORNullLateType || typeName == "KORnull";
}

bool KORMetaClass::HasLateType() const { return !IsNoType(lateType_); }

void KORMetaClass::SetExtensionOf(const KORMetaClass& type) { SetExtensionOf(type.GetClassName()); }

void KORMetaClass::SetExtensionOf(std::string_view typeName) {
  if (IsNoType(typeName) || Extends(typeName)) return;
  furtherTypes_.emplace_back(typeName);
}

bool KORMetaClass::Extends(std::string_view typeName) const {
  if (IsNoType(typeName)) return false;
  if (lateType_ == typeName) return true;
  return std::find(furtherTypes_.begin(), furtherTypes_.end(), typeName) != furtherTypes_.end();
}

bool KORMetaClass::IsAKindOf(std::string_view className) const {
  for (const KORMetaClass* m = this; m; m = m->base_)
    if (m->className_ == className) return true;
  return false;
}

bool KORMetaClass::IsAKindOf(const IID& iid) const {
  for (const KORMetaClass* m = this; m; m = m->base_)
    if (m->kind_ == KORInterface && m->iid_ == iid) return true;
  return false;
}
