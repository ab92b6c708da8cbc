// Meta objects: identity of classes and interfaces, kind-of tests and extended types.
#include "KORMetaClass.h"

#include <algorithm>

// Describes classes and interfaces at run time and answers questions about their ancestry. Each
// object points to its base, and the kind-of tests walk that chain upwards from the object itself,
// by name or by IID. Extended types stand apart from the chain: Extends looks at the one given at
// construction and at those added by SetExtensionOf, but not at the base's.
const IID& KORMetaClass::ClassId() {
  static const IID id{0xBF78B4ED, 0x5355, 0x415E, {0x9E, 0xA8, 0x12, 0x85, 0xCE, 0x7D, 0x55, 0x41}};
  return id;
}

KORMetaClass::KORMetaClass(std::string className, KORClassKind kind, const KORMetaClass* base,
                           std::string lateType, std::string framework)
    : _className(std::move(className)),
      _kind(kind),
      _base(base),
      _lateType(std::move(lateType)),
      _framework(std::move(framework)) {}

KORMetaClass::KORMetaClass(const IID& iid, std::string interfaceName, const KORMetaClass* base)
    : _className(std::move(interfaceName)), _kind(KORInterface), _base(base), _iid(iid) {}

bool KORMetaClass::IsNoType(std::string_view typeName) {
  return typeName.empty() || typeName == KORNullLateType || typeName == "KORnull";
}

bool KORMetaClass::HasLateType() const { return !IsNoType(_lateType); }

void KORMetaClass::SetExtensionOf(const KORMetaClass& type) { SetExtensionOf(type.GetClassName()); }

void KORMetaClass::SetExtensionOf(std::string_view typeName) {
  // Placeholder names and names already held are dropped silently, so _furtherTypes never holds a
  // duplicate or repeats _lateType.
  if (IsNoType(typeName) || Extends(typeName)) return;
  _furtherTypes.emplace_back(typeName);
}

bool KORMetaClass::Extends(std::string_view typeName) const {
  if (IsNoType(typeName)) return false;
  if (_lateType == typeName) return true;
  return std::find(_furtherTypes.begin(), _furtherTypes.end(), typeName) != _furtherTypes.end();
}

bool KORMetaClass::IsAKindOf(std::string_view className) const {
  for (const KORMetaClass* m = this; m; m = m->_base)
    if (m->_className == className) return true;
  return false;
}

bool KORMetaClass::IsAKindOf(const IID& iid) const {
  // Only interface entries are compared, since the constructor for classes is given no IID.
  for (const KORMetaClass* m = this; m; m = m->_base)
    if (m->_kind == KORInterface && m->_iid == iid) return true;
  return false;
}
