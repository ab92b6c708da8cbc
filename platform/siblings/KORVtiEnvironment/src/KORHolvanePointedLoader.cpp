// The Holvane environment's loader of pointed documents missing from disk: the PDM object of the missing file
// (the one the PDM last put at that path, else the one the pointing document's object links to under that
// file name) gets a descriptor from the current engine's provider, its file to lie in the PDM work folder, and
// the descriptor loads it. What the pointing document's object links to is asked once per open.
#include "KORHolvaneDocId.h"
#include "KORIHolvaneDocEnv.h"

#include <KORDocDescriptor.h>
#include <KORIVtiEngineManager.h>
#include <KORIVtiProvider.h>
#include <KORPath.h>
#include <KORSession.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

KORIVtiProvider_var CurrentProvider() {
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return {};
  KORIVtiEngineManager_var manager(session);
  KORBaseUnknown_var engine;
  if (!manager || FAILED(manager->GetCurrentEngine(engine)) || !engine) return {};
  return KORIVtiProvider_var(engine.get());
}

bool ValidIds(int32_t classId, int32_t objectId) { return classId > 0 && classId <= INT16_MAX && objectId > 0; }

// The PDM object of a local file: what the environment knows of it, else what the file catalogue does.
bool ObjectOfFile(KORIHolvaneDocEnv& tables, KORIVtiProvider& provider, const std::string& path, int32_t& classId,
                  int32_t& objectId) {
  int16_t knownClass = -1;
  int32_t knownObject = -1;
  if (SUCCEEDED(tables.GetObjectIds(KORUnicodeString::FromUTF8(path), knownClass, knownObject)) &&
      ValidIds(knownClass, knownObject)) {
    classId = knownClass;
    objectId = knownObject;
    return true;
  }
  return SUCCEEDED(provider.GetInfoFromFileCatalog(KORUnicodeString::FromUTF8(path), classId, objectId)) &&
         ValidIds(classId, objectId);
}

// The objects a pointing document's PDM object links to, by file name in lower case; asked of the PDM once per
// batch of loads (one open), not once for each of the pointed documents it brings.
struct LinkedByName {
  unsigned batch = 0;
  int32_t classId = -1, objectId = -1;
  std::unordered_map<std::u16string, std::vector<std::pair<int32_t, int32_t>>> objects;
};

const LinkedByName* LinksOf(KORIVtiProvider& provider, int32_t pointingClass, int32_t pointingObject) {
  static LinkedByName kept;
  const unsigned batch = KORPointedDocumentLoaders::CurrentBatch();
  if (batch != 0 && kept.batch == batch && kept.classId == pointingClass && kept.objectId == pointingObject) return &kept;
  kept = LinkedByName();
  KORRawCollint classIds, objectIds;
  KORListValKORUnicodeString names;
  if (FAILED(provider.GetLinkedObjects(pointingObject, static_cast<int16_t>(pointingClass), classIds, objectIds, names)))
    return nullptr;
  for (int i = 1; i <= names.Size() && i <= classIds.Size() && i <= objectIds.Size(); ++i)
    kept.objects[names[i].ToLower().Std()].emplace_back(classIds[i], objectIds[i]);
  kept.batch = batch;
  kept.classId = pointingClass;
  kept.objectId = pointingObject;
  return &kept;
}

// The object the pointing document's PDM object links to under the pointed file's name; none when no link,
// or links to two objects, bear that name.
bool LinkedObjectNamed(KORIVtiProvider& provider, int32_t pointingClass, int32_t pointingObject,
                       const KORUnicodeString& fileName, int32_t& classId, int32_t& objectId) {
  const LinkedByName* links = LinksOf(provider, pointingClass, pointingObject);
  if (!links) return false;
  auto named = links->objects.find(fileName.ToLower().Std());
  if (named == links->objects.end()) return false;
  for (const auto& [linkedClass, linkedObject] : named->second)
    if (linkedClass != named->second.front().first || linkedObject != named->second.front().second) return false;
  classId = named->second.front().first;
  objectId = named->second.front().second;
  return ValidIds(classId, objectId);
}

KORDocumentRef LoadThroughDescriptor(const std::string& pointedPath, const std::string& pointingPath) {
  KORIHolvaneDocEnv* tables = KORGetHolvaneDocEnv();
  KORIVtiProvider_var provider = CurrentProvider();
  if (!tables || !provider) return nullptr;
  KORUnicodeString pointedFolder, pointedName;
  if (KORSplitPath(KORUnicodeString::FromUTF8(pointedPath), pointedFolder, pointedName) != 0 || pointedName.IsEmpty())
    return nullptr;
  // The pointed file's own object when the PDM put it at that path once; else the object the pointing
  // document's object links to under that name.
  int32_t classId = -1, objectId = -1, pointingClass = -1, pointingObject = -1;
  if (!ObjectOfFile(*tables, *provider, pointedPath, classId, objectId) &&
      !(ObjectOfFile(*tables, *provider, pointingPath, pointingClass, pointingObject) &&
        LinkedObjectNamed(*provider, pointingClass, pointingObject, pointedName, classId, objectId)))
    return nullptr;
  KORUnicodeString storageName;
  if (FAILED(KORHolvaneDocId::ComputeStorageName(static_cast<int16_t>(classId), objectId, storageName))) return nullptr;

  // The object's file lies in the work folder under its own name, unless the environment knows it elsewhere.
  KORUnicodeString known;
  bool registered = false;
  if (FAILED(tables->GetPathOfStorageName(storageName, known))) {
    KORUnicodeString work, path;
    if (FAILED(provider->GetWorkDirectory(work)) || work.IsEmpty()) return nullptr;
    KORMakePath(work, pointedName, path);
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
