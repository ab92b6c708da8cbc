// IUnknown: the reference-counted root of every COM object in the stand-ins and the module.
#pragma once

#include "WinGuid.h"

extern const IID IID_IUnknown;

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
