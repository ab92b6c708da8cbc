// KORIAlias: the name shown for an object (a drawing text, a knowledge parameter) beside its own name.
#pragma once

#include <KORBaseUnknown.h>
#include <KORTie.h>

#include <WinHResult.h>

#include <string>

class KORIAlias : public KORBaseUnknown {
  KORDeclareInterface
 public:
  virtual HRESULT GetAlias(std::string& alias) = 0;
  virtual HRESULT SetAlias(const std::string& alias) = 0;
};
KORDeclareHandle(KORIAlias);

template <class Impl>
class TIEKORIAlias : public KORTieBase<KORIAlias, Impl> {
 public:
  using KORTieBase<KORIAlias, Impl>::KORTieBase;
  HRESULT GetAlias(std::string& a) override { return this->Target()->GetAlias(a); }
  HRESULT SetAlias(const std::string& a) override { return this->Target()->SetAlias(a); }
};
