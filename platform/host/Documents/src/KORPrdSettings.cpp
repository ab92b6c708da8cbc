// Product-structure settings, read from the repository each time so that a change applies at once.
#include "KORPrdSettings.h"

#include <KORSettingRepository.h>

int KORPrdSettings::ManualInput() {
  KORSettingRepositoryHandle repository = KORSettingRepository::GetRepository("ProductStructure");
  int identType = 0;
  if (!repository || repository->ReadSetting("IdentType", identType) != 0) return 0;
  return identType == 1 ? 1 : 0;
}
