// KORCallbackManager: the subscriptions of one publishing object, by notification class, run in order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class KORBaseUnknown;
class KORNotification;

using KORCallbackId = std::uint64_t;

// Told when a publisher's manager goes away, so that a subscriber forgets the callbacks it held there.
class KORCallbackOwner {
 public:
  virtual void OnCallbackManagerGone(class KORCallbackManager& manager) = 0;

 protected:
  ~KORCallbackOwner() = default;
};

class KORCallbackManager {
 public:
  using Callback = std::function<void(KORBaseUnknown* publisher, KORNotification* notification)>;

  explicit KORCallbackManager(KORBaseUnknown* publisher) : _publisher(publisher) {}
  ~KORCallbackManager();
  KORCallbackManager(const KORCallbackManager&) = delete;
  KORCallbackManager& operator=(const KORCallbackManager&) = delete;

  // Subscribes to notifications of that class (or classes derived from it); answers the subscription's id.
  KORCallbackId AddCallback(std::string notificationClass, Callback callback, KORCallbackOwner* owner = nullptr);
  bool RemoveCallback(KORCallbackId id);
  // Removes every subscription an owner made here, or only those for one notification class.
  int RemoveCallbacksOf(const KORCallbackOwner* owner, std::string_view notificationClass = {});

  // Runs, in subscription order, every callback whose notification class the notification is a kind of.
  // Callbacks may add or remove subscriptions meanwhile: removed ones are not run, added ones wait for the
  // next dispatch. Answers how many ran.
  int DispatchCallbacks(KORNotification* notification);

  int CountCallbacks() const;
  KORBaseUnknown* GetPublisher() const { return _publisher; }

 private:
  struct Subscription {
    KORCallbackId id;
    std::string notificationClass;
    Callback callback;
    KORCallbackOwner* owner;
  };
  KORBaseUnknown* _publisher;
  std::vector<Subscription> _subscriptions;
  KORCallbackId _nextId = 1;
};
