// KORIGenericFactory: base of the factory interfaces through which host managers make editors and the like.
#pragma once

#include "KORTie.h"

class KORIGenericFactory : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // A new instance in `instance`; a failure code with `instance` null otherwise.
  virtual HRESULT CreateInstance(KORBaseUnknown_var& instance) = 0;
};
KORDeclareHandle(KORIGenericFactory);

// The forwarding of KORIGenericFactory's operations, for its own tie and those of interfaces derived from it.
template <class I, class Impl>
class KORTieGenericFactoryOps : public KORTieBase<I, Impl> {
 public:
  using KORTieBase<I, Impl>::KORTieBase;
  HRESULT CreateInstance(KORBaseUnknown_var& instance) override { return this->Target()->CreateInstance(instance); }
};

template <class Impl>
using TIEKORIGenericFactory = KORTieGenericFactoryOps<KORIGenericFactory, Impl>;
