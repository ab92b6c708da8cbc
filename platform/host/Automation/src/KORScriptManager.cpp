// The script manager and the factory of resolutions it hands out to the macro recorder.
#include "KORScriptManager.h"

HRESULT KORResolutionFactory::CreateResolution(KORAutomationResolution** out) {
  if (!out) return E_POINTER;
  *out = KORObjectAllocator::New<KORAutomationResolution>();
  if (!*out) return E_OUTOFMEMORY;
  KORScriptManager* manager = nullptr;
  if (SUCCEEDED(KORScriptManager::Get(&manager))) ++manager->_made;
  return S_OK;
}

HRESULT KORScriptManager::Get(KORScriptManager** out) {
  if (!out) return E_POINTER;
  static KORScriptManager manager;
  *out = &manager;
  return S_OK;
}

HRESULT KORScriptManager::GetResolutionFactory(KORResolutionFactory** out) {
  if (!out) return E_POINTER;
  *out = &_factory;
  return S_OK;
}
