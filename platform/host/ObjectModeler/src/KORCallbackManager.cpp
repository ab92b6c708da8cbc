// KORCallbackManager: subscriptions of one publisher and their dispatch in subscription order.
#include "KORCallbackManager.h"

#include "KORBaseUnknown.h"
#include "KORNotification.h"

#include <algorithm>

KORCallbackManager::~KORCallbackManager() {
  // Each owner is told once, whatever number of subscriptions it held here.
  std::vector<KORCallbackOwner*> owners;
  for (const Subscription& s : _subscriptions)
    if (s.owner && std::find(owners.begin(), owners.end(), s.owner) == owners.end()) owners.push_back(s.owner);
  _subscriptions.clear();
  for (KORCallbackOwner* owner : owners) owner->OnCallbackManagerGone(*this);
}

KORCallbackId KORCallbackManager::AddCallback(std::string notificationClass, Callback callback,
                                              KORCallbackOwner* owner) {
  if (!callback) return 0;
  KORCallbackId id = _nextId++;
  _subscriptions.push_back({id, std::move(notificationClass), std::move(callback), owner});
  return id;
}

bool KORCallbackManager::RemoveCallback(KORCallbackId id) {
  return std::erase_if(_subscriptions, [id](const Subscription& s) { return s.id == id; }) > 0;
}

int KORCallbackManager::RemoveCallbacksOf(const KORCallbackOwner* owner, std::string_view notificationClass) {
  return static_cast<int>(std::erase_if(_subscriptions, [&](const Subscription& s) {
    return s.owner == owner && (notificationClass.empty() || s.notificationClass == notificationClass);
  }));
}

int KORCallbackManager::DispatchCallbacks(KORNotification* notification) {
  if (!notification) return 0;
  // The ids of this moment: a callback may change the subscriptions while the others wait.
  std::vector<KORCallbackId> due;
  for (const Subscription& s : _subscriptions)
    if (notification->IsAKindOf(s.notificationClass)) due.push_back(s.id);
  KORNotification_var keep(notification);
  // A callback may drop the last reference to the publisher, which owns this manager: hold it to the end.
  KORBaseUnknown_var keepPublisher(_publisher);
  int ran = 0;
  for (KORCallbackId id : due) {
    auto found = std::find_if(_subscriptions.begin(), _subscriptions.end(),
                              [id](const Subscription& s) { return s.id == id; });
    if (found == _subscriptions.end()) continue;
    Callback callback = found->callback;  // a copy: the callback may remove its own subscription
    callback(_publisher, notification);
    ++ran;
  }
  return ran;
}

int KORCallbackManager::CountCallbacks() const { return static_cast<int>(_subscriptions.size()); }
