// The command tree, its notification callbacks and destruction.
#include "KORCommand.h"

#include "KORApplication.h"
#include "KORCallbackManager.h"

#include <algorithm>

// Keeps commands in a tree, with those that have no parent in a root list, and carries
// notifications from senders to subscribers. The tree holds one reference to each command, which
// KORCommandDeletion gives back after Retire has taken the command out. Retire also ends the life
// token, so callbacks and queued work that hold weak copies see the command as gone even while a
// handle keeps the object itself. Each subscription is known on both sides: the sender's callback
// manager calls it, and the subscriber's _held list lets it be withdrawn.
KORImplementClass(KORCommand, KORImplementation, KORBaseUnknown, KORNullLateType, "KORUI")

namespace {
// Never destroyed: commands still open at exit stay reachable instead of being torn down after the
// statics they use.
std::vector<KORCommand*>& RootList() {
  static auto* roots = new std::vector<KORCommand*>();
  return *roots;
}
}  // namespace

KORCommand::KORCommand(KORCommand* parent, std::string name, int mode) : _name(std::move(name)), _mode(mode) {
  AttachTo(parent);
}

// Covers an object released without KORCommandDeletion; after a regular deletion Retire returns at
// once.
KORCommand::~KORCommand() { Retire(); }

void KORCommand::AttachTo(KORCommand* parent) {
  _parent = parent;
  if (_parent) {
    _parent->_children.push_back(this);
  } else {
    RootList().push_back(this);
  }
}

void KORCommand::Detach() {
  if (_parent) {
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    _parent = nullptr;
  } else {
    auto& roots = RootList();
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  }
}

void KORCommand::Retire() {
  if (_retired) return;
  // Set before the teardown so that a deletion coming back to this command from one of its
  // children ends at once.
  _retired = true;
  // Children go while their parent is still whole, so none of them sees a half-destroyed parent.
  while (!_children.empty()) KORCommandDeletion(_children.back());
  RemoveAnalyseNotificationCBs(nullptr);
  Detach();
  _life.reset();
}

// A null parent moves the command to the root list. With A over B over C, giving A the parent C
// climbs C, B, A, meets A itself and changes nothing.
void KORCommand::SetFather(KORCommand* parent) {
  if (parent == _parent || _retired) return;
  for (KORCommand* p = parent; p; p = p->_parent) {
    if (p == this) return;  // never a parent of itself
  }
  Detach();
  AttachTo(parent);
}

// Direct children win over deeper ones of the same name. Below that level the search goes depth
// first, so the first child whose subtree holds the name decides.
KORCommand* KORCommand::FindChild(const std::string& name) const {
  for (KORCommand* child : _children) {
    if (child->GetName() == name) return child;
  }
  for (KORCommand* child : _children) {
    if (KORCommand* found = child->FindChild(name)) return found;
  }
  return nullptr;
}

void KORCommand::Start() { Activate(); }

void KORCommand::RequestDelayedDestruction() {
  if (_retired) return;
  // Only the first request queues the command; later ones just raise the count.
  if (_destructionRequests++ == 0) KORApplication::MainApplication()->ScheduleDestruction(this);
}

// The callback lives in the sender's manager, wrapped so that it does nothing once either side's
// life has ended. A null sender, an empty callback or a retired side gives back an empty id.
KORCommandCallbackId KORCommand::AddAnalyseNotificationCB(KORCommand* sender, const KORNotificationName& notification,
                                                          KORCommandCallback callback) {
  KORCommandCallbackId id;
  if (!sender || !callback || _retired || sender->_retired) return id;
  std::weak_ptr<int> subscriberLife = _life;
  std::weak_ptr<int> senderLife = sender->_life;
  id.number = sender->GetCallbackManager()->AddCallback(
      notification, [subscriberLife, senderLife, sender, callback](KORBaseUnknown*, KORNotification* n) {
        if (subscriberLife.expired() || senderLife.expired()) return;
        callback(sender, n);
      });
  id.sender = sender;
  id.senderLife = senderLife;
  id.subscriber = this;
  id.subscriberLife = subscriberLife;
  _held.push_back({senderLife, sender, id.number, notification});
  return id;
}

void KORCommand::RemoveAnalyseNotificationCB(const KORCommandCallbackId& id) {
  if (!id) return;
  if (!id.subscriberLife.expired()) {
    auto& held = id.subscriber->_held;
    // Numbers are given out by each sender's own manager, so the sender has to match as well as
    // the number.
    held.erase(std::remove_if(held.begin(), held.end(), [&](const Held& h) { return h.number == id.number && h.sender == id.sender; }),
               held.end());
  }
  if (id.senderLife.expired()) return;
  if (KORCallbackManager* manager = id.sender->FindCallbackManager()) manager->RemoveCallback(id.number);
}

// A null sender withdraws all subscriptions, which is what Retire asks for; otherwise those to
// other senders are kept.
void KORCommand::RemoveAnalyseNotificationCBs(KORCommand* sender) {
  std::vector<Held> kept;
  for (const Held& held : _held) {
    if (sender && held.sender != sender) {
      kept.push_back(held);
      continue;
    }
    // The sender is gone, so its pointer must not be followed; leaving the entry out of kept is
    // enough.
    if (held.senderLife.expired()) continue;
    if (KORCallbackManager* manager = held.sender->FindCallbackManager()) manager->RemoveCallback(held.number);
  }
  _held = std::move(kept);
}

void KORCommand::SendNotification(KORNotification* notification) {
  if (!notification || _retired) return;
  KORCallbackManager* manager = FindCallbackManager();
  if (!manager) return;
  // A callback may destroy this command: the handle keeps the object (and its manager) until dispatch ends.
  KORCommand_var keep(this);
  manager->DispatchCallbacks(notification);
}

// Walks all trees from the roots with an explicit stack and counts the _held entries that name
// this sender and exactly this notification.
std::size_t KORCommand::SubscriberCount(const KORNotificationName& notification) const {
  std::size_t count = 0;
  // Counted from the subscribers' side: the manager does not tell which class each callback is for.
  std::vector<KORCommand*> pending = RootList();
  while (!pending.empty()) {
    KORCommand* command = pending.back();
    pending.pop_back();
    for (const Held& held : command->_held) {
      if (held.sender == this && held.notification == notification && !held.senderLife.expired()) ++count;
    }
    pending.insert(pending.end(), command->_children.begin(), command->_children.end());
  }
  return count;
}

std::vector<KORCommand*> KORCommand::Roots() { return RootList(); }

void KORCommand::DestroyAll(const KORCommand* keep) {
  // Worked from a copy, because each deletion takes entries out of the root list.
  std::vector<KORCommand*> roots = RootList();
  for (KORCommand* root : roots) {
    if (root == keep) continue;
    auto& live = RootList();
    // Deleting one root may have taken another with it, so the pointer is looked up among the
    // living roots before it is used.
    if (std::find(live.begin(), live.end(), root) != live.end()) KORCommandDeletion(root);
  }
}

// Safe to repeat only while the object exists: once the tree's reference is released, the pointer
// is good only if a handle still holds the command.
void KORCommandDeletion(KORCommand* command) {
  if (!command || command->_retired) return;
  command->Retire();
  command->Release();  // the tree's reference
}
