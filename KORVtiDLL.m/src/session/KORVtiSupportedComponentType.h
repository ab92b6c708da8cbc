// KORVtiSupportedComponentType: one CAD file type of the PDM, as the connection reads it: its component-type
// name, the classes it manages and its integration behaviour.
#pragma once

#include "KORListVal.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

class IVtCadFileType;

class KORVtiSupportedComponentType {
 public:
  explicit KORVtiSupportedComponentType(KORUnicodeString name) : _name(std::move(name)) {}
  virtual ~KORVtiSupportedComponentType() = default;
  // 0, or E_FAIL when the PDM failed while reading the collection.
  HRESULT ReadManagedClasses(const IVtCadFileType& fileType);
  int GetManagedClasses(KORListValKORUnicodeString& classes) const {
    classes = _managedClasses;
    return 0;
  }
  int GetClassName(KORUnicodeString& name) const {
    name = _name;
    return 0;
  }
  const KORUnicodeString& GetBehavior() const { return _behavior; }
  void SetBehavior(KORUnicodeString behavior) { _behavior = std::move(behavior); }

 private:
  KORListValKORUnicodeString _managedClasses;
  KORUnicodeString _name;
  KORUnicodeString _behavior;
};
