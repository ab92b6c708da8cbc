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

// A new instance of the type `typeName`: its create-by-name entry, else the KORICreateInstance of the code
// extension registered for that late type (as engines and automation objects are registered). S_OK with
// `out` set; E_OUTOFMEMORY, E_INVALIDARG (no way to make one), or the creator's failure, with `out` null.
HRESULT KORCreateInstanceOfType(std::string_view typeName, KORBaseUnknown_var& out);

template <class Impl>
class TIEKORICreateInstance : public KORTieBase<KORICreateInstance, Impl> {
 public:
  using KORTieBase<KORICreateInstance, Impl>::KORTieBase;
  HRESULT CreateInstance(void** out) override { return this->Target()->CreateInstance(out); }
};
