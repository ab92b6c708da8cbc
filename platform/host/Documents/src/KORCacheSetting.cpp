// The cache setting, read from its repository when made so that a change applies to the next one.
#include "KORCacheSetting.h"

#include <KORPath.h>
#include <KORSettingRepository.h>

namespace {
// Finds the cache folder from a saved setting, and falls back on a KORCache folder under the
// temporary directory when the repository or the value is missing, or the value is empty. A new
// path is written and saved in the same call.
constexpr const char* kRepository = "Cache";
constexpr const char* kLocalPath = "LocalPath";
}  // namespace

std::unique_ptr<KORCacheSetting> KORCacheSetting::CreateCacheSetting() {
  KORUnicodeString path;
  KORSettingRepositoryHandle repository = KORSettingRepository::GetRepository(kRepository);
  if (!repository || repository->ReadSetting(kLocalPath, path) != 0 || path.IsEmpty())
    KORMakePath(KORGetTempDirectory(), "KORCache", path);
  return std::unique_ptr<KORCacheSetting>(new KORCacheSetting(std::move(path)));
}

int KORCacheSetting::SetLocalPath(const KORUnicodeString& path) {
  KORSettingRepositoryHandle repository = KORSettingRepository::GetRepository(kRepository);
  if (!repository) return -1;
  if (path.IsEmpty()) {
    // An empty path removes the value, so that the next setting made takes the default folder; the
    // save alone then decides the result.
    repository->RemoveSetting(kLocalPath);
  } else if (repository->WriteSetting(kLocalPath, path) != 0) {
    return -1;
  }
  return repository->SaveRepository() == 0 ? 0 : -1;
}
