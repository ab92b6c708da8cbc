// The File menu's end-of-open dispatcher, one for the process.
#include "KORFileMenuEndOpenDocDispatcher.h"

#include "KORDocNotifications.h"

// Sends a notification carrying the given document from a single process-wide object, so listeners
// have one fixed sender.
KORImplementClass(KORFileMenuEndOpenDocDispatcher, KORImplementation, KORBaseUnknown, KORNullLateType, "KORDocuments")

KORFileMenuEndOpenDocDispatcher* KORFileMenuEndOpenDocDispatcher::Get() {
  // Made on the first call and kept until the process ends; callers must not delete it.
  static KORFileMenuEndOpenDocDispatcher dispatcher;
  return &dispatcher;
}

int KORFileMenuEndOpenDocDispatcher::Dispatch(const KORDocumentRef& document) {
  return KORSendNotification<KORFileMenuEndOpenDocNotification>(
      this, [&](KORFileMenuEndOpenDocNotification& n) { n.SetDocument(document); });
}
