// The Holvane environment's loader of pointed documents missing from disk: when the PDM file catalogue knows
// which object's file was at the path the pointing document names, the current engine's provider gives a
// descriptor of that object, whose file is to lie in the PDM work folder, and the descriptor loads it.
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"

#include <KORDocDescriptor.h>
#include <KORIVtiEngineManager.h>
#include <KORIVtiProvider.h>
#include <KORPath.h>
#include <KORSession.h>

#include <string>

namespace {

KORIVtiProvider_var CurrentProvider() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return {};
  KORIVtiEngineManager_var manager(session);
  KORBaseUnknown_var engine;
  if (!manager || FAILED(manager->GetCurrentEngine(engine)) || !engine) return {};
  return KORIVtiProvider_var(engine.get());
}

KORDocumentRef LoadThroughDescriptor(const std::string& pointedPath, const std::string& pointingPath) {
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  KORIVtiProvider_var provider = CurrentProvider();
  if (!tables || !provider) return nullptr;
  int32_t classId = -1, objectId = -1;
  if (FAILED(provider->GetInfoFromFileCatalog(KORUnicodeString::FromUTF8(pointedPath), classId, objectId)) ||
      classId <= 0 || classId > INT16_MAX || objectId <= 0)
    return nullptr;
  KORUnicodeString storageName;
  if (FAILED(KORHolvaneDocId::ComputeStorageName(static_cast<int16_t>(classId), objectId, storageName))) return nullptr;

  // The object's file lies in the work folder under its own name, unless the environment knows it elsewhere.
  KORUnicodeString known;
  bool registered = false;
  if (FAILED(tables->GetPathOfStorageName(storageName, known))) {
    KORUnicodeString work, folder, name, path;
    if (FAILED(provider->GetWorkDirectory(work)) || work.IsEmpty()) return nullptr;
    if (KORSplitPath(KORUnicodeString::FromUTF8(pointedPath), folder, name) != 0 || name.IsEmpty()) return nullptr;
    KORMakePath(work, name, path);
    if (FAILED(tables->RegisterStorageName(storageName, path))) return nullptr;
    registered = true;
  }
  auto forget = [&] {
    if (!registered) return;
    KORUnicodeString path;
    if (SUCCEEDED(tables->GetPathOfStorageName(storageName, path))) tables->RemovePath(path);
  };

  KORIDocId pointed;
  KORBaseUnknown_var descriptor;
  if (FAILED(KORHolvaneDocId::ComputeIdentifier(storageName, pointed)) ||
      FAILED(provider->RetrieveDocDescriptor(pointed, descriptor, KORUnicodeString::FromUTF8(pointingPath),
                                             static_cast<int16_t>(classId), objectId))) {
    forget();
    return nullptr;
  }
  KORIDocDescriptor_var described(descriptor.get());
  KORDocumentRef document;
  if (!described || FAILED(described->LoadDoc(document)) || !document) {
    forget();
    return nullptr;
  }
  return document;
}

struct KORHolvanePointedLoaderRegistrar {
  KORHolvanePointedLoaderRegistrar() { KORPointedDocumentLoaders::Set(KORHolvaneEnvironmentName, &LoadThroughDescriptor); }
  ~KORHolvanePointedLoaderRegistrar() { KORPointedDocumentLoaders::Set(KORHolvaneEnvironmentName, {}); }
};
const KORHolvanePointedLoaderRegistrar registrar;

}  // namespace
