// The command tree, its notification callbacks and destruction.
#include "KORCommand.h"

#include "KORApplication.h"
#include "KORCallbackManager.h"

#include <algorithm>

KORImplementClass(KORCommand, KORImplementation, KORBaseUnknown, KORNullLateType, "KORUI")

namespace {
// Never destroyed: commands still open at exit stay reachable instead of being torn down after the
// statics they use.
std::vector<KORCommand*>& RootList() {
  static auto* roots = new std::vector<KORCommand*>();
  return *roots;
}
}  // namespace

KORCommand::KORCommand(KORCommand* parent, std::string name, int mode) : name_(std::move(name)), mode_(mode) {
  AttachTo(parent);
}

KORCommand::~KORCommand() { Retire(); }

void KORCommand::AttachTo(KORCommand* parent) {
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    RootList().push_back(this);
  }
}

void KORCommand::Detach() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
  } else {
    auto& roots = RootList();
    roots.erase(std::remove(roots.begin(), roots.end(), this), roots.end());
  }
}

void KORCommand::Retire() {
  if (retired_) return;
  retired_ = true;
  // Children go while their parent is still whole, so none of them sees a half-destroyed parent.
  while (!children_.empty()) KORCommandDeletion(children_.back());
  RemoveAnalyseNotificationCBs(nullptr);
  Detach();
  life_.reset();
}

void KORCommand::SetFather(KORCommand* parent) {
  if (parent == parent_ || retired_) return;
  for (KORCommand* p = parent; p; p = p->parent_) {
    if (p == this) return;  // never a parent of itself
  }
  Detach();
  AttachTo(parent);
}

KORCommand* KORCommand::FindChild(const std::string& name) const {
  for (KORCommand* child : children_) {
    if (child->GetName() == name) return child;
  }
  for (KORCommand* child : children_) {
    if (KORCommand* found = child->FindChild(name)) return found;
  }
  return nullptr;
}

void KORCommand::Start() { Activate(); }

void KORCommand::RequestDelayedDestruction() {
  if (retired_) return;
  if (destructionRequests_++ == 0) KORApplication::MainApplication()->ScheduleDestruction(this);
}

KORCommandCallbackId KORCommand::AddAnalyseNotificationCB(KORCommand* sender, const KORNotificationName& notification,
                                                          KORCommandCallback callback) {
  KORCommandCallbackId id;
  if (!sender || !callback || retired_ || sender->retired_) return id;
  std::weak_ptr<int> subscriberLife = life_;
  std::weak_ptr<int> senderLife = sender->life_;
  id.number = sender->GetCallbackManager()->AddCallback(
      notification, [subscriberLife, senderLife, sender, callback](KORBaseUnknown*, KORNotification* n) {
        if (subscriberLife.expired() || senderLife.expired()) return;
        callback(sender, n);
      });
  id.sender = sender;
  id.senderLife = senderLife;
  id.subscriber = this;
  id.subscriberLife = subscriberLife;
  held_.push_back({senderLife, sender, id.number, notification});
  return id;
}

void KORCommand::RemoveAnalyseNotificationCB(const KORCommandCallbackId& id) {
  if (!id) return;
  if (!id.subscriberLife.expired()) {
    auto& held = id.subscriber->held_;
    held.erase(std::remove_if(held.begin(), held.end(), [&](const Held& h) { return h.number == id.number && h.sender == id.sender; }),
               held.end());
  }
  if (id.senderLife.expired()) return;
  if (KORCallbackManager* manager = id.sender->FindCallbackManager()) manager->RemoveCallback(id.number);
}

void KORCommand::RemoveAnalyseNotificationCBs(KORCommand* sender) {
  std::vector<Held> kept;
  for (const Held& held : held_) {
    if (sender && held.sender != sender) {
      kept.push_back(held);
      continue;
    }
    if (held.senderLife.expired()) continue;
    if (KORCallbackManager* manager = held.sender->FindCallbackManager()) manager->RemoveCallback(held.number);
  }
  held_ = std::move(kept);
}

void KORCommand::SendNotification(KORNotification* notification) {
  if (!notification || retired_) return;
  KORCallbackManager* manager = FindCallbackManager();
  if (!manager) return;
  // A callback may destroy this command: the handle keeps the object (and its manager) until dispatch ends.
  KORCommand_var keep(this);
  manager->DispatchCallbacks(notification);
}

std::size_t KORCommand::SubscriberCount(const KORNotificationName& notification) const {
  std::size_t count = 0;
  // Counted from the subscribers' side: the manager does not tell which class each callback is for.
  std::vector<KORCommand*> pending = RootList();
  while (!pending.empty()) {
    KORCommand* command = pending.back();
    pending.pop_back();
    for (const Held& held : command->held_) {
      if (held.sender == this && held.notification == notification && !held.senderLife.expired()) ++count;
    }
    pending.insert(pending.end(), command->children_.begin(), command->children_.end());
  }
  return count;
}

std::vector<KORCommand*> KORCommand::Roots() { return RootList(); }

void KORCommand::DestroyAll(const KORCommand* keep) {
  std::vector<KORCommand*> roots = RootList();
  for (KORCommand* root : roots) {
    if (root == keep) continue;
    auto& live = RootList();
    if (std::find(live.begin(), live.end(), root) != live.end()) KORCommandDeletion(root);
  }
}

void KORCommandDeletion(KORCommand* command) {
  if (!command || command->retired_) return;
  command->Retire();
  command->Release();  // the tree's reference
}
