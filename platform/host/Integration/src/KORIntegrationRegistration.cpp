// The integration layer's one registration: the engine manager as the session's KORIVtiEngineManager.
#include "KORIntegrationEngineManager.h"

#include <KORDictionary.h>

namespace {

void RegisterIntegration() {
  KORDictionaryOwnerScope owner("KORIntegration", "KORIntegration");
  KORFillDictionary(KORIntegrationEngineManager::MetaObject(), KORIVtiEngineManager::MetaObject(),
                    &CreateBOAKORIVtiEngineManagerKORIntegrationEngineManager);
}

struct KORIntegrationRegistrar {
  KORIntegrationRegistrar() { RegisterIntegration(); }
  ~KORIntegrationRegistrar() { KORRemoveDictionaryEntries("KORIntegration"); }
};
const KORIntegrationRegistrar registrar;

}  // namespace
