// The disconnection manager, one for the process.
#include "KORDisconnectionManager.h"

#include "KORDocNotifications.h"

KORImplementClass(KORDisconnectionManager, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

KORDisconnectionManager* KORDisconnectionManager::GetManager() {
  // A static object, not a heap one: it lives to the end of the process and is never released to zero.
  static KORDisconnectionManager manager;
  return &manager;
}

int KORDisconnectionManager::Disconnect() {
  return KORSendNotification<KORDisconnectionNotification>(this, [](KORDisconnectionNotification&) {});
}
