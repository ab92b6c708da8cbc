// KORCommand: the host's command tree (name, parent, mode), its notifications and callbacks, and delayed
// destruction; the base of state commands, agents and every window of the dialog toolkit.
#pragma once

#include "KORBaseUnknown.h"
#include "KORNotification.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KORCommand;

// Subscriptions name a notification by its class name ("KORDiaOKNotification"); they also receive the
// classes derived from it.
using KORNotificationName = std::string;

using KORCommandCallback = std::function<void(KORCommand* sender, KORNotification* notification)>;

// Names a callback so it can be removed; stays valid (and harmless) after either side is gone.
struct KORCommandCallbackId {
  std::weak_ptr<int> senderLife;
  KORCommand* sender = nullptr;
  std::weak_ptr<int> subscriberLife;
  KORCommand* subscriber = nullptr;
  std::uint64_t number = 0;
  explicit operator bool() const { return number != 0; }
};

class KORCommand : public KORBaseUnknown {
  KORDeclareClass
 public:
  // Command modes as the module passes them: 0 undefined, 1 exclusive, 2 shared, 3 agent acquisition.
  enum Mode { Undefined = 0, Exclusive = 1, Shared = 2, Agent = 3 };

  // The reference a command is born with belongs to the command tree: a command with a parent is
  // destroyed with it, one without lives until its delayed destruction, `KORCommandDeletion` or the end
  // of the session. Handles taken meanwhile keep the object (not its place in the tree) alive.
  explicit KORCommand(KORCommand* parent = nullptr, std::string name = {}, int mode = Undefined);
  ~KORCommand() override;

  const std::string& GetName() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  KORCommand* GetFather() const { return _parent; }
  // Moves the command under another parent (null: a parentless command again).
  void SetFather(KORCommand* parent);
  int GetMode() const { return _mode; }
  void SetMode(int mode) { _mode = mode; }
  const std::vector<KORCommand*>& GetChildren() const { return _children; }
  // Depth-first search of the children (not this command) by name.
  KORCommand* FindChild(const std::string& name) const;
  // The class name the dictionary knows the object's class by.
  std::string GetClassName() const { return GetMetaObject()->GetClassName(); }

  // What the command framework calls. Activate returns 0 as the module's commands do.
  virtual void Start();  // the framework's entry: Activate here, BuildGraph first for state commands
  virtual int Activate() { return 0; }
  virtual int Desactivate() { return 0; }
  virtual int Cancel() { return 0; }

  // The event loop destroys the command when it is next pumped; later requests add nothing.
  void RequestDelayedDestruction();
  int DelayedDestructionRequests() const { return _destructionRequests; }
  bool IsDestructionRequested() const { return _destructionRequests > 0; }
  // Gone from the tree (destroyed) while a handle still holds the object.
  bool IsRetired() const { return _retired; }

  // Subscribe this command to a notification that `sender` sends. Dead subscribers are not called.
  KORCommandCallbackId AddAnalyseNotificationCB(KORCommand* sender, const KORNotificationName& notification,
                                                KORCommandCallback callback);
  static void RemoveAnalyseNotificationCB(const KORCommandCallbackId& id);
  // Drop every callback this command subscribed on `sender`.
  void RemoveAnalyseNotificationCBs(KORCommand* sender);
  // Delivers to every live subscriber of the notification's class (or a base of it), in subscription order.
  void SendNotification(KORNotification* notification);
  template <class N>
  void SendNotification() {
    KORNotification_var notification;
    notification.Attach(new N());
    SendNotification(notification.get());
  }
  std::size_t SubscriberCount(const KORNotificationName& notification) const;

  // Liveness token: expires when the command is destroyed (weak handles and callbacks watch it).
  std::weak_ptr<int> Life() const { return _life; }

  // Every command alive without a parent, oldest first (the session's open commands).
  static std::vector<KORCommand*> Roots();
  // Destroys every parentless command still alive except `keep` (tests and the end of a session).
  static void DestroyAll(const KORCommand* keep = nullptr);

 private:
  friend void KORCommandDeletion(KORCommand* command);
  struct Held {
    std::weak_ptr<int> senderLife;
    KORCommand* sender;
    std::uint64_t number;
    std::string notification;
  };

  void AttachTo(KORCommand* parent);
  void Detach();
  // Leaves the tree: children destroyed, callbacks dropped, life token expired.
  void Retire();

  std::shared_ptr<int> _life = std::make_shared<int>(0);
  std::string _name;
  KORCommand* _parent = nullptr;
  int _mode = Undefined;
  std::vector<KORCommand*> _children;
  std::vector<Held> _held;  // callbacks this command holds on others' notifications
  int _destructionRequests = 0;
  bool _retired = false;
};

KORDeclareHandle(KORCommand);

// Destroys a command at once: its children (deepest first), then the command itself, whose tree
// reference is released. A null command does nothing.
void KORCommandDeletion(KORCommand* command);

// A weak handle on a command or window: null once the object is destroyed, so holders never dangle.
template <class T>
class KORCommandRef {
 public:
  KORCommandRef() = default;
  KORCommandRef(T* object) : _object(object) {  // NOLINT: implicit from the pointer, as handles are
    if (_object) _life = _object->Life();
  }
  T* Get() const { return _life.expired() ? nullptr : _object; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = KORCommandRef(); }

 private:
  T* _object = nullptr;
  std::weak_ptr<int> _life;
};
