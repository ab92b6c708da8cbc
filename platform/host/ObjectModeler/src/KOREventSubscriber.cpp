// KOREventSubscriber: member-function callbacks on other objects, without duplicates, removed when either dies.
#include "KOREventSubscriber.h"

#include <algorithm>

// Records each subscription on both sides: in the publisher's callback manager and in _held here.
// The destructor withdraws what is still held, and a manager that goes first calls
// OnCallbackManagerGone, so _held keeps no pointer to a dead manager. Subscribing again with the
// same manager, notification class, member and client data returns the id already held.
KORImplementClass(KOREventSubscriber, KORImplementation, KORBaseUnknown, KORNullLateType, "KORObjectModeler")

KOREventSubscriber::~KOREventSubscriber() { RemoveAllCallbacks(); }

KORCallbackId KOREventSubscriber::Subscribe(KORBaseUnknown* object, std::string_view notificationClass,
                                            const MemberKey& member, void* clientData,
                                            KORCallbackManager::Callback callback) {
  if (!object || notificationClass.empty()) return 0;
  KORCallbackManager* manager = object->GetCallbackManager();
  if (!manager) return 0;
  for (const Held& h : _held)
    if (h.manager == manager && h.notificationClass == notificationClass && h.member == member &&
        h.clientData == clientData)
      return h.id;
  KORCallbackId id = manager->AddCallback(std::string(notificationClass), std::move(callback), this);
  if (id) _held.push_back({manager, id, std::string(notificationClass), member, clientData});
  return id;
}

int KOREventSubscriber::RemoveCallbacksOn(KORBaseUnknown* object, std::string_view notificationClass) {
  if (!object) return 0;
  // FindCallbackManager creates nothing, so an object nobody subscribed to gives 0 without gaining
  // a manager.
  KORCallbackManager* manager = object->FindCallbackManager();
  if (!manager) return 0;
  int removed = 0;
  std::erase_if(_held, [&](const Held& h) {
    if (h.manager != manager || (!notificationClass.empty() && h.notificationClass != notificationClass))
      return false;
    removed += manager->RemoveCallback(h.id) ? 1 : 0;
    return true;
  });
  return removed;
}

int KOREventSubscriber::RemoveAllCallbacks() {
  int removed = 0;
  for (const Held& h : _held) removed += h.manager->RemoveCallback(h.id) ? 1 : 0;
  _held.clear();
  return removed;
}

// Only forgets the records: the dying manager has already cleared its subscriptions, so there is
// nothing to remove there.
void KOREventSubscriber::OnCallbackManagerGone(KORCallbackManager& manager) {
  std::erase_if(_held, [&](const Held& h) { return h.manager == &manager; });
}
