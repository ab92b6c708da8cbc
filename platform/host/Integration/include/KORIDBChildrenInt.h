// KORIDBChildrenInt: the links below a PDM item, 1-based: the child item, its link type, instance name,
// position and activity.
#pragma once

#include "KORIDBItemInt.h"

#include <KORLinkType.h>
#include <KORMathTransformation.h>

class KORIDBChildrenInt : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetCount(int& count) = 0;
  // E_INVALIDARG outside 1..count. A child whose document cannot be reached answers an unreachable item,
  // never a null one, so that callers still see the link.
  virtual HRESULT GetChild(int index, KORIDBItemInt_var& child) = 0;
  virtual HRESULT GetLinkType(int index, KORLinkTypeRef& type) = 0;
  virtual HRESULT GetInstanceName(int index, KORUnicodeString& name) = 0;
  virtual HRESULT GetPosition(int index, KORMathTransformation& position) = 0;
  virtual HRESULT IsActive(int index, int& active) = 0;
};

template <class Impl>
class TIEKORIDBChildrenInt : public KORTieBase<KORIDBChildrenInt, Impl> {
 public:
  using KORTieBase<KORIDBChildrenInt, Impl>::KORTieBase;
  HRESULT GetCount(int& count) override { return this->Target()->GetCount(count); }
  HRESULT GetChild(int index, KORIDBItemInt_var& child) override { return this->Target()->GetChild(index, child); }
  HRESULT GetLinkType(int index, KORLinkTypeRef& type) override { return this->Target()->GetLinkType(index, type); }
  HRESULT GetInstanceName(int index, KORUnicodeString& name) override {
    return this->Target()->GetInstanceName(index, name);
  }
  HRESULT GetPosition(int index, KORMathTransformation& position) override {
    return this->Target()->GetPosition(index, position);
  }
  HRESULT IsActive(int index, int& active) override { return this->Target()->IsActive(index, active); }
};
