// The commands' selection of the engine "ZELEngine".
#include "base/KORVtiCommandEngine.h"

#include <KORIntegrationEngineManager.h>

bool KORVtiSelectZELEngine() {
  KORIVtiEngineManager_var manager = KORIntegrationEngineManager::OfCurrentSession();
  return manager && SUCCEEDED(manager->SetCurrentEngine("ZELEngine"));
}
