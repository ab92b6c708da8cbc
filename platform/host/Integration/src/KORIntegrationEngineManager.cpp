// The session's engine manager: engines made by name once per session, one of them current.
#include "KORIntegrationEngineManager.h"

#include "KORIVtiEngineInt.h"

#include <KORICreateInstance.h>
#include <KORSession.h>

// GetEngine is the one place that makes engines and fills the map. SetCurrentEngine goes through
// it, so a name becomes current only when its engine is already held, and a failed switch leaves
// the previous one current. The two current-engine getters read that state and create nothing.
KORImplementClass(KORIntegrationEngineManager, KORDataExtension, KORBaseUnknown, "KORSession", "KORIntegration")
KORImplementBOA(KORIVtiEngineManager, KORIntegrationEngineManager)

HRESULT KORIntegrationEngineManager::GetEngine(const KORString& name, KORBaseUnknown_var& engine) {
  engine = nullptr;
  if (name.IsEmpty()) return E_INVALIDARG;
  if (auto kept = _engines.find(name.Std()); kept != _engines.end()) {
    engine = kept->second;
    return S_OK;
  }
  KORBaseUnknown_var made;
  // An object that does not answer KORIVtiEngineInt is refused before it reaches the map, so a
  // later call with that name tries again.
  if (FAILED(KORCreateInstanceOfType(name.Std(), made)) || !KORIVtiEngineInt_var(made.get())) return E_FAIL;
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
  // Until a first successful SetCurrentEngine the name is empty, which GetEngine never stores, so
  // this lookup misses.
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
