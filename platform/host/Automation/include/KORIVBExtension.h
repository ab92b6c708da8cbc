// KORIVBExtension: how an object created by name hands the host the automation interface scripts should see.
#pragma once

#include "KORTie.h"
#include "KORVABase.h"

class KORIVBExtension : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The automation face of the object for the item `name` asked through GetItem, with a reference for the
  // caller in `*out`.
  virtual HRESULT GetObjects(BSTR name, KORVABase** out) = 0;
};
KORDeclareHandle(KORIVBExtension);

template <class Impl>
class TIEKORIVBExtension : public KORTieBase<KORIVBExtension, Impl> {
 public:
  using KORTieBase<KORIVBExtension, Impl>::KORTieBase;
  HRESULT GetObjects(BSTR name, KORVABase** out) override { return this->Target()->GetObjects(name, out); }
};
