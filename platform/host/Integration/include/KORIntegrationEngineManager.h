// KORIntegrationEngineManager: the host's engine manager, a data extension of the session, so that each
// session keeps its own engines and loses them when it ends.
#pragma once

#include "KORIVtiEngineManager.h"

#include <map>
#include <string>

class KORIntegrationEngineManager : public KORIVtiEngineManager {
  KORDeclareClass
 public:
  HRESULT GetEngine(const KORString& name, KORBaseUnknown_var& engine) override;
  HRESULT SetCurrentEngine(const KORString& name) override;
  HRESULT GetCurrentEngine(KORBaseUnknown_var& engine) override;
  HRESULT GetCurrentEngineName(KORString& name) override;

  // The manager of the current session; null when there is no session.
  static KORIVtiEngineManager_var OfCurrentSession();

 private:
  std::map<std::string, KORBaseUnknown_var, std::less<>> _engines;
  std::string _current;
};

KORDeclareBOACreator(KORIVtiEngineManager, KORIntegrationEngineManager);
