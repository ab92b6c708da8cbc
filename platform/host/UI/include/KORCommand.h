// KORCommand: the host's command tree (name, parent, mode), its notifications and callbacks, and delayed
// destruction; the base of state commands, agents and every window of the dialog toolkit.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KORCommand;

// A notification is known by its class name ("KORDiaOKNotification"...).
using KORNotificationName = std::string;

using KORCommandCallback = std::function<void(KORCommand* sender, const KORNotificationName& notification)>;

// Names a callback so it can be removed; stays valid (and harmless) after either side is gone.
struct KORCallbackId {
  std::weak_ptr<int> senderLife;
  KORCommand* sender = nullptr;
  std::size_t number = 0;
  explicit operator bool() const { return number != 0; }
};

class KORCommand {
 public:
  // Command modes as the module passes them: 0 undefined, 1 exclusive, 2 shared, 3 agent acquisition.
  enum Mode { Undefined = 0, Exclusive = 1, Shared = 2, Agent = 3 };

  // Commands are made with new: a command with a parent is owned by it (deleted with it), one without a
  // parent lives until its delayed destruction, `KORCommandDeletion`, or the end of the session.
  explicit KORCommand(KORCommand* parent = nullptr, std::string name = {}, int mode = Undefined);
  KORCommand(const KORCommand&) = delete;
  KORCommand& operator=(const KORCommand&) = delete;
  virtual ~KORCommand();

  const std::string& GetName() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  KORCommand* GetFather() const { return parent_; }
  // Moves the command under another parent (null: a parentless command again).
  void SetFather(KORCommand* parent);
  int GetMode() const { return mode_; }
  void SetMode(int mode) { mode_ = mode; }
  const std::vector<KORCommand*>& GetChildren() const { return children_; }
  // Depth-first search of the children (not this command) by name.
  KORCommand* FindChild(const std::string& name) const;
  // The class name by which the dictionary knows the command; defaults to "KORCommand".
  virtual std::string GetClassName() const { return "KORCommand"; }

  // What the command framework calls. Activate returns 0 as the module's commands do.
  virtual void Start();  // the framework's entry: Activate here, BuildGraph first for state commands
  virtual int Activate() { return 0; }
  virtual int Desactivate() { return 0; }
  virtual int Cancel() { return 0; }

  // The event loop deletes the command when it is next pumped; later requests add nothing.
  void RequestDelayedDestruction();
  int DelayedDestructionRequests() const { return destructionRequests_; }
  bool IsDestructionRequested() const { return destructionRequests_ > 0; }

  // Subscribe this command to a notification that `sender` sends. Dead subscribers are not called.
  KORCallbackId AddAnalyseNotificationCB(KORCommand* sender, const KORNotificationName& notification,
                                         KORCommandCallback callback);
  static void RemoveAnalyseNotificationCB(const KORCallbackId& id);
  // Drop every callback this command subscribed on `sender`.
  void RemoveAnalyseNotificationCBs(KORCommand* sender);
  // Deliver to every live subscriber of the notification in subscription order.
  void SendNotification(const KORNotificationName& notification);
  std::size_t SubscriberCount(const KORNotificationName& notification) const;

  // Liveness token: expires when the command is destroyed (weak handles and callbacks watch it).
  std::weak_ptr<int> Life() const { return life_; }

  // Every command alive without a parent, oldest first (the session's open commands).
  static std::vector<KORCommand*> Roots();
  // Deletes every parentless command still alive except `keep` (tests and the end of a session).
  static void DestroyAll(const KORCommand* keep = nullptr);

 private:
  struct Subscription {
    std::size_t number;
    KORNotificationName notification;
    std::weak_ptr<int> subscriberLife;
    KORCommandCallback callback;
  };

  void AttachTo(KORCommand* parent);
  void Detach();

  std::shared_ptr<int> life_ = std::make_shared<int>(0);
  std::string name_;
  KORCommand* parent_ = nullptr;
  int mode_ = Undefined;
  std::vector<KORCommand*> children_;
  std::vector<Subscription> subscriptions_;  // callbacks others hold on this command's notifications
  int destructionRequests_ = 0;
};

// Deletes a command at once, its children (deepest first) before it; a null command does nothing.
void KORCommandDeletion(KORCommand* command);

// A weak handle on a command or window: null once the object is destroyed, so holders never dangle.
template <class T>
class KORCommandRef {
 public:
  KORCommandRef() = default;
  KORCommandRef(T* object) : object_(object) {  // NOLINT: implicit from the pointer, as handles are
    if (object_) life_ = object_->Life();
  }
  T* Get() const { return life_.expired() ? nullptr : object_; }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { *this = KORCommandRef(); }

 private:
  T* object_ = nullptr;
  std::weak_ptr<int> life_;
};
