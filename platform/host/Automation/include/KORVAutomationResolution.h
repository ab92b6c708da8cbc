// KORVAutomationResolution: how an automation object tells the host's macro recorder the expression that
// reaches it from a script.
#pragma once

#include "KORTie.h"

class KORAutomationResolution;

class KORVAutomationResolution : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // A new resolution (made by the script manager's factory) with a reference for the caller in `*out`.
  virtual HRESULT GetResolution(KORAutomationResolution** out) = 0;
};
KORDeclareHandle(KORVAutomationResolution);

template <class Impl>
class TIEKORVAutomationResolution : public KORTieBase<KORVAutomationResolution, Impl> {
 public:
  using KORTieBase<KORVAutomationResolution, Impl>::KORTieBase;
  HRESULT GetResolution(KORAutomationResolution** out) override { return this->Target()->GetResolution(out); }
};
