// KORIVtiEngineManager: the session's manager of integration engines; hands out engines by name and keeps
// the current one. Reached by casting the host session.
#pragma once

#include <KORString.h>
#include <KORTie.h>

class KORIVtiEngineManager : public KORBaseUnknown {
  KORDeclareInterface
 public:
  // The engine of that name, made on first request (by name in the dictionary, or by the code extension of
  // that type that answers KORICreateInstance) and kept for the session; E_FAIL when none can be made or
  // it is no KORIVtiEngineInt.
  virtual HRESULT GetEngine(const KORString& name, KORBaseUnknown_var& engine) = 0;
  // Makes the engine of that name current; on failure the current engine stays as it was.
  virtual HRESULT SetCurrentEngine(const KORString& name) = 0;
  // E_FAIL with a null handle when no engine was made current.
  virtual HRESULT GetCurrentEngine(KORBaseUnknown_var& engine) = 0;
  virtual HRESULT GetCurrentEngineName(KORString& name) = 0;
};
KORDeclareHandle(KORIVtiEngineManager);

template <class Impl>
class TIEKORIVtiEngineManager : public KORTieBase<KORIVtiEngineManager, Impl> {
 public:
  using KORTieBase<KORIVtiEngineManager, Impl>::KORTieBase;
  HRESULT GetEngine(const KORString& name, KORBaseUnknown_var& engine) override {
    return this->Target()->GetEngine(name, engine);
  }
  HRESULT SetCurrentEngine(const KORString& name) override { return this->Target()->SetCurrentEngine(name); }
  HRESULT GetCurrentEngine(KORBaseUnknown_var& engine) override { return this->Target()->GetCurrentEngine(engine); }
  HRESULT GetCurrentEngineName(KORString& name) override { return this->Target()->GetCurrentEngineName(name); }
};
