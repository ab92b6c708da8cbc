// Small COM objects for the Windows stand-in's tests: an object that counts its references.
#pragma once

#include "WinDispatch.h"

// Answers IUnknown only and counts references; it is never deleted by Release, so tests can read the count
// after the last one goes.
class CountingUnknown : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown)) return E_NOINTERFACE;
    *out = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  ULONG refs = 0;
};
