// What the File > Open sources of the PDM share.
#include "open/KORVtiFileOpen.h"

#include <KORDocEnvironment.h>
#include <KORFmuServices.h>
#include <KORIVtiEngineManager.h>
#include <KORIVtiProvider.h>
#include <KORMsgCatalog.h>
#include <KORSession.h>

#include "KORVtiDBConnection.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"

namespace KORVtiFileOpen {

std::string Message(const char* key, const char* fallback) {
  return KORMsgCatalog::BuildMessage(KORVtiFrameworkName, key, KORUnicodeString::FromUTF8(fallback)).ToUTF8();
}

int Availability() {
  // Tested first, so the connection is not asked for when the interface is switched off.
  if (KORVtiEnvVariableServices::DeactivateVantorelIntegrationUI()) return 0;
  return KORVtiIsConnected() == 1 ? 2 : 1;
}

// Without a session or an engine manager this does nothing, and the caller is not told.
void SelectEngine() {
  if (KORSession* session = KORSession::GetPtrSession())
    if (KORIVtiEngineManager_var manager(session); manager) manager->SetCurrentEngine("ZELEngine");
}

HRESULT IdentifiersOf(const KORListValKORUnicodeString& paths, std::vector<KORIDocId>& ids) {
  auto environment = KORDocEnvManager::GetEnvironment("Holvane");
  if (!environment) return E_FAIL;
  // The list counts from 1, unlike the standard vector it fills.
  for (int i = 1; i <= paths.Size(); ++i) {
    const std::string path = paths[i].ToUTF8();
    std::string type = KORFmuServices::GetFileExtension(path);
    // A path that yields no extension gets a second try by this call before the identifier is
    // made.
    if (type.empty()) type = KORFmuServices::GetFileExtensionName(path);
    KORIDocId id = environment->CreateIdentifier(path, type);
    // The result can be shorter than the input: three paths with one empty identifier add two
    // entries, still with S_OK.
    if (!id.IsEmpty()) ids.push_back(std::move(id));
  }
  return S_OK;
}

// Stays silent when there is no current engine or the engine offers no provider.
void ReportFatalException(const char* title) {
  KORIVtiEngineInt_var engine;
  if (FAILED(KORVtiGetCurrentEngine(engine))) return;
  if (KORIVtiProvider_var provider(engine.get()); provider) provider->CatchFatalException(KORUnicodeString(title));
}

}  // namespace KORVtiFileOpen
