// LifeCycleObject: what a component object answers to be handed to the host session and told when the
// session ends (KORSession::AddLifeCycleObject).
#pragma once

#include <KORTie.h>

class LifeCycleObject : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The session ends; the flag is the host's and is 0.
  virtual void remove(int flag) = 0;
};
KORDeclareHandle(LifeCycleObject);

template <class Impl>
class TIELifeCycleObject : public KORTieBase<LifeCycleObject, Impl> {
 public:
  using KORTieBase<LifeCycleObject, Impl>::KORTieBase;
  void remove(int flag) override { this->Target()->remove(flag); }
};
