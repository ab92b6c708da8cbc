// Event lists of the session and the two process-wide dispatchers.
#include "KORDocEvents.h"

// Carries document events from those who raise them to their subscribers, through one callback
// list per event kind for the session and single process-wide objects for disconnection and for
// the end of a File menu open. Each event kind also has the name of its notification class, with
// the plain "KORNotification" for a value outside the listed kinds. A subscriber gets a
// subscription object back from the list it joined.
const char* KORDocEvent::NotificationName() const {
  switch (kind) {
    case KORDocEventKind::DocumentCreated: return "KORCreateDocumentNotification";
    case KORDocEventKind::EndOpenTransaction: return "KOREndOpenTransactionNotification";
    case KORDocEventKind::CloseDocumentTransaction: return "KORCloseDocTransactionNotification";
    case KORDocEventKind::ReplaceUUIDs: return "KORReplaceUUIDsNotification";
    case KORDocEventKind::NameModification: return "KORNameModificationNotification";
    case KORDocEventKind::FirstModification: return "KORFirstModificationNotification";
    case KORDocEventKind::DBPropertyModification: return "KORDBPropertyModificationNotification";
    case KORDocEventKind::Redraw: return "KORRedrawNotification";
  }
  return "KORNotification";
}

KORDocEventSubscription KORDocEvents::Subscribe(KORDocEventKind kind, KORCallbackList<KORDocEvent>::Callback callback) {
  // The kind's number is the index of its list, here and in Raise, so _lists needs a place for
  // every kind.
  return _lists[static_cast<int>(kind)].Subscribe(std::move(callback));
}

void KORDocEvents::Raise(const KORDocEvent& event) const { _lists[static_cast<int>(event.kind)].Raise(event); }

KORDisconnectionManager& KORDisconnectionManager::GetManager() {
  // Made at the first call and shared from then on, so that subscribers and senders meet on the
  // same list.
  static KORDisconnectionManager manager;
  return manager;
}

KORCallbackList<KORDisconnectionNotification>::Subscription KORDisconnectionManager::Subscribe(
    KORCallbackList<KORDisconnectionNotification>::Callback callback) {
  return _list.Subscribe(std::move(callback));
}

void KORDisconnectionManager::Disconnect() { _list.Raise(KORDisconnectionNotification{}); }

KORFileMenuEndOpenDocDispatcher& KORFileMenuEndOpenDocDispatcher::Get() {
  static KORFileMenuEndOpenDocDispatcher dispatcher;
  return dispatcher;
}

KORCallbackList<KORFileMenuEndOpenDocNotification>::Subscription KORFileMenuEndOpenDocDispatcher::Subscribe(
    KORCallbackList<KORFileMenuEndOpenDocNotification>::Callback callback) {
  return _list.Subscribe(std::move(callback));
}

void KORFileMenuEndOpenDocDispatcher::Dispatch(const KORDocumentRef& document) {
  _list.Raise(KORFileMenuEndOpenDocNotification{document});
}
