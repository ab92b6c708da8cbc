// The command tree, its notification callbacks and delayed destruction.
#include "KORCommand.h"

#include "KORApplication.h"

#include <algorithm>

namespace {
// Never destroyed: commands still open at exit stay reachable instead of being torn down after the
// statics they use.
std::vector<KORCommand*>& RootList() {
  static auto* roots = new std::vector<KORCommand*>();
  return *roots;
}

std::size_t NextCallbackNumber() {
  static std::size_t next = 0;
  return ++next;
}
}  // namespace

KORCommand::KORCommand(KORCommand* parent, std::string name, int mode) : name_(std::move(name)), mode_(mode) {
  AttachTo(parent);
}

KORCommand::~KORCommand() {
  // Children first, so that none of them outlives the parent it points to.
  while (!children_.empty()) {
    KORCommand* child = children_.back();
    delete child;  // its destructor detaches it from children_
  }
  Detach();
}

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

void KORCommand::SetFather(KORCommand* parent) {
  if (parent == parent_) return;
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
  if (destructionRequests_++ == 0) KORApplication::MainApplication()->ScheduleDestruction(this);
}

KORCallbackId KORCommand::AddAnalyseNotificationCB(KORCommand* sender, const KORNotificationName& notification,
                                                   KORCommandCallback callback) {
  KORCallbackId id;
  if (!sender || !callback) return id;
  id.number = NextCallbackNumber();
  id.sender = sender;
  id.senderLife = sender->life_;
  sender->subscriptions_.push_back({id.number, notification, life_, std::move(callback)});
  return id;
}

void KORCommand::RemoveAnalyseNotificationCB(const KORCallbackId& id) {
  if (!id || id.senderLife.expired()) return;
  auto& list = id.sender->subscriptions_;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Subscription& s) { return s.number == id.number; }),
             list.end());
}

void KORCommand::RemoveAnalyseNotificationCBs(KORCommand* sender) {
  if (!sender) return;
  auto& list = sender->subscriptions_;
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const Subscription& s) { return s.subscriberLife.lock() == life_; }),
             list.end());
}

void KORCommand::SendNotification(const KORNotificationName& notification) {
  // A callback may subscribe, unsubscribe or delete this command: work on a copy and watch our life.
  std::weak_ptr<int> self = life_;
  std::vector<Subscription> snapshot = subscriptions_;
  for (const auto& subscription : snapshot) {
    if (self.expired()) return;
    if (subscription.notification != notification) continue;
    if (subscription.subscriberLife.expired()) continue;
    bool stillSubscribed = std::any_of(subscriptions_.begin(), subscriptions_.end(),
                                       [&](const Subscription& s) { return s.number == subscription.number; });
    if (!stillSubscribed) continue;
    subscription.callback(this, notification);
  }
  if (!self.expired()) {
    subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                        [](const Subscription& s) { return s.subscriberLife.expired(); }),
                         subscriptions_.end());
  }
}

std::size_t KORCommand::SubscriberCount(const KORNotificationName& notification) const {
  return static_cast<std::size_t>(std::count_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) {
    return s.notification == notification && !s.subscriberLife.expired();
  }));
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
  if (!command) return;
  // Children go while their parent is still whole, so none of them sees a half-destroyed parent.
  while (!command->GetChildren().empty()) KORCommandDeletion(command->GetChildren().back());
  delete command;
}
