// Identity of KORICreateInstance, and the making of an instance by type name through it.
#include "KORICreateInstance.h"

#include "KORDictionary.h"
#include "KORObjectAllocator.h"

KORImplementInterface(KORICreateInstance, "{074DCFB3-EBFC-4F85-A36E-A79CE6483DBB}", KORBaseUnknown,
                      "KORObjectModeler")

HRESULT KORCreateInstanceOfType(std::string_view typeName, KORBaseUnknown_var& out) {
  out = nullptr;
  if (KORBaseUnknown_var made = KORCreateObjectByName(typeName)) {
    out = made;
    return S_OK;
  }
  // A plain object of that late type finds the type's code extension.
  KORBaseUnknown_var carrier;
  carrier.Attach(KORObjectAllocator::New<KORBaseUnknown>());
  if (!carrier) return E_OUTOFMEMORY;
  carrier->SetLateType(std::string(typeName));
  KORICreateInstance_var creator(carrier.get());
  if (!creator) return E_INVALIDARG;
  void* instance = nullptr;
  const HRESULT hr = creator->CreateInstance(&instance);
  if (FAILED(hr)) return hr;
  if (!instance) return E_FAIL;
  out.Attach(static_cast<KORBaseUnknown*>(instance));
  return S_OK;
}
