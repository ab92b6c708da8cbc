// KORVtiConnect: selects the engine "ZELEngine" and connects it with an empty user and password, so that
// the PDM's own login applies.
#include "connection/KORVtiConnect.h"

#include "base/KORVtiCommandEngine.h"
#include "KORVtiFramework.h"

#include <KORApplication.h>
#include <KOREnvironment.h>
#include <KORVtiItemServices.h>

#include <optional>

KORVtiImplementClass(KORVtiConnect, KORImplementation, KORCommand, KORNullLateType)
KORImplementFactory(KORVtiConnect)

namespace {
std::optional<bool>& RecordModeCache() {
  static std::optional<bool> cache;
  return cache;
}
}  // namespace

bool KORVtiConnect::IsRecordModeSet() {
  std::optional<bool>& cache = RecordModeCache();
  if (!cache) cache = KORGetEnv("ZEL_RECORD_MODE") != nullptr;
  return *cache;
}

void KORVtiConnect::ResetRecordModeCache() { RecordModeCache().reset(); }

KORVtiConnect::KORVtiConnect() : KORCommand(nullptr, "KORVtiConnect", KORCommand::Exclusive) {}

int KORVtiConnect::Activate() {
  // Only the module's own engine is connected: when it cannot be selected, another current engine is left
  // alone rather than connected in its place.
  KORIVtiEngineInt_var engine;
  if (KORVtiSelectZELEngine() && SUCCEEDED(KORVtiGetCurrentEngine(engine))) {
    // A recorded or replayed session, and a host in batch, have nobody to answer the module's dialogs.
    engine->SetUIMode(IsRecordModeSet() || KORApplication::IsBatch() ? 0 : 1);
    // The engine reports its own failures to the user.
    (void)engine->Connect(KORUnicodeString(), KORUnicodeString());
  }
  RequestDelayedDestruction();
  return 0;
}
