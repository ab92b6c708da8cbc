// KORICreateInstance: the interface through which the host asks a type's code extension for a new instance.
#pragma once

#include "KORTie.h"

class KORICreateInstance : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // A new instance with a reference for the caller in `*out`; a failure code and null otherwise.
  virtual HRESULT CreateInstance(void** out) = 0;
};
KORDeclareHandle(KORICreateInstance);

template <class Impl>
class TIEKORICreateInstance : public KORTieBase<KORICreateInstance, Impl> {
 public:
  using KORTieBase<KORICreateInstance, Impl>::KORTieBase;
  HRESULT CreateInstance(void** out) override { return this->Target()->CreateInstance(out); }
};
