// The session's engine manager: engines made by name once per session, one of them current.
#include "KORIntegrationEngineManager.h"

#include "KORIVtiEngineInt.h"

#include <KORDictionary.h>
#include <KORICreateInstance.h>
#include <KORSession.h>

KORImplementClass(KORIntegrationEngineManager, KORDataExtension, KORBaseUnknown, "KORSession", "KORIntegration")
KORImplementBOA(KORIVtiEngineManager, KORIntegrationEngineManager)

namespace {

// A new instance of the type `name`: its create-by-name entry, else the code extension of that type that
// answers KORICreateInstance (as engines are registered).
KORBaseUnknown_var MakeByTypeName(const std::string& name) {
  if (KORBaseUnknown_var made = KORCreateObjectByName(name)) return made;
  KORBaseUnknown_var carrier;
  carrier.Attach(KORObjectAllocator::New<KORBaseUnknown>());
  if (!carrier) return nullptr;
  carrier->SetLateType(name);
  KORICreateInstance_var creator(carrier.get());
  if (!creator) return nullptr;
  void* instance = nullptr;
  if (FAILED(creator->CreateInstance(&instance)) || !instance) return nullptr;
  KORBaseUnknown_var made;
  made.Attach(static_cast<KORBaseUnknown*>(instance));
  return made;
}

}  // namespace

HRESULT KORIntegrationEngineManager::GetEngine(const KORString& name, KORBaseUnknown_var& engine) {
  engine = nullptr;
  if (name.IsEmpty()) return E_INVALIDARG;
  if (auto kept = _engines.find(name.Std()); kept != _engines.end()) {
    engine = kept->second;
    return S_OK;
  }
  KORBaseUnknown_var made = MakeByTypeName(name.Std());
  if (!made || !KORIVtiEngineInt_var(made.get())) return E_FAIL;
  _engines.emplace(name.Std(), made);
  engine = made;
  return S_OK;
}

HRESULT KORIntegrationEngineManager::SetCurrentEngine(const KORString& name) {
  KORBaseUnknown_var engine;
  const HRESULT hr = GetEngine(name, engine);
  if (FAILED(hr)) return hr;
  _current = name.Std();
  return S_OK;
}

HRESULT KORIntegrationEngineManager::GetCurrentEngine(KORBaseUnknown_var& engine) {
  engine = nullptr;
  auto current = _engines.find(_current);
  if (current == _engines.end()) return E_FAIL;
  engine = current->second;
  return S_OK;
}

HRESULT KORIntegrationEngineManager::GetCurrentEngineName(KORString& name) {
  name = KORString(_current);
  return _current.empty() ? E_FAIL : S_OK;
}

KORIVtiEngineManager_var KORIntegrationEngineManager::OfCurrentSession() {
  KORSession* session = KORSession::GetPtrSession();
  return session ? KORIVtiEngineManager_var(session) : KORIVtiEngineManager_var();
}
