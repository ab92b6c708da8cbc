// KOREventSubscriber: a base for objects that subscribe member functions to other objects' notifications.
#pragma once

#include "KORBaseUnknown.h"
#include "KORCallbackManager.h"
#include "KORNotification.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class KOREventSubscriber : public KORBaseUnknown, private KORCallbackOwner {
  KORDeclareClass
 public:
  KOREventSubscriber() = default;
  // Every callback still in place is removed, so that no publisher calls into a subscriber that is gone.
  ~KOREventSubscriber() override;

  // Calls `member` of this subscriber (with `clientData`) for each notification of that class the object
  // sends. Subscribing the same member to the same object, notification class and data again adds nothing
  // and answers the first subscription's id; 0 when the object is null.
  template <class S>
  KORCallbackId AddCallback(KORBaseUnknown* object, std::string_view notificationClass,
                            void (S::*member)(KORBaseUnknown* publisher, KORNotification* notification,
                                              void* clientData),
                            void* clientData) {
    static_assert(std::is_base_of_v<KOREventSubscriber, S>, "the member must be of the subscriber");
    MemberKey key{};
    static_assert(sizeof(member) <= sizeof(key), "member pointer too large");
    std::memcpy(key.data(), &member, sizeof(member));
    S* self = static_cast<S*>(this);
    return Subscribe(object, notificationClass, key, clientData,
                     [self, member, clientData](KORBaseUnknown* publisher, KORNotification* notification) {
                       (self->*member)(publisher, notification, clientData);
                     });
  }

  // Removes this subscriber's callbacks on one object (all, or those for one notification class).
  int RemoveCallbacksOn(KORBaseUnknown* object, std::string_view notificationClass = {});
  int RemoveAllCallbacks();
  int CountCallbacks() const { return static_cast<int>(_held.size()); }

 private:
  using MemberKey = std::array<unsigned char, 2 * sizeof(void*)>;
  struct Held {
    KORCallbackManager* manager;
    KORCallbackId id;
    std::string notificationClass;
    MemberKey member;
    void* clientData;
  };
  KORCallbackId Subscribe(KORBaseUnknown* object, std::string_view notificationClass, const MemberKey& member,
                          void* clientData, KORCallbackManager::Callback callback);
  void OnCallbackManagerGone(KORCallbackManager& manager) override;

  std::vector<Held> _held;
};
