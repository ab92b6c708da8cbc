// The event loop of the headless host: nothing deferred runs until a test or script pumps it.
#include "KORApplication.h"

#include "KORBusyCursor.h"
#include "KORCommandSelector.h"
#include "KORDlgMainWindow.h"
#include "KORFmuServices.h"
#include "KORUIJournal.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int kMaxRounds = 10000;
}  // namespace

KORApplication* KORApplication::MainApplication() {
  static auto* application = new KORApplication();  // outlives every command that may still use it
  return application;
}

void KORApplication::AddTimeOut(int delayMs, KORCommand* owner, void* data, KORApplicationCallback callback) {
  if (!callback) return;
  TimeOut timeOut{now_ + std::max(delayMs, 0), delayMs, owner, {}, data, std::move(callback), ++order_};
  if (owner) timeOut.ownerLife = owner->Life();
  timeOuts_.push_back(std::move(timeOut));
}

void KORApplication::RemoveTimeOut(int delayMs, KORCommand* owner) {
  timeOuts_.erase(std::remove_if(timeOuts_.begin(), timeOuts_.end(),
                                 [&](const TimeOut& t) { return t.delay == delayMs && t.owner == owner; }),
                  timeOuts_.end());
}

std::size_t KORApplication::PendingTimeOuts() const { return timeOuts_.size(); }

void KORApplication::Subscribe(int event, KORCommand* owner, void* data, KORApplicationCallback callback) {
  if (!callback) return;
  Subscription subscription{event, owner, {}, data, std::move(callback)};
  if (owner) subscription.ownerLife = owner->Life();
  subscriptions_.push_back(std::move(subscription));
}

void KORApplication::RemoveSubscribe(int event, KORCommand* owner) {
  subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                      [&](const Subscription& s) { return s.event == event && s.owner == owner; }),
                       subscriptions_.end());
}

std::size_t KORApplication::SubscriptionCount(int event) const {
  return static_cast<std::size_t>(
      std::count_if(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) { return s.event == event; }));
}

void KORApplication::PostInput(std::weak_ptr<int> targetLife, std::function<void()> input) {
  if (input) inputs_.push_back({std::move(targetLife), std::move(input)});
}

void KORApplication::ScheduleDestruction(KORCommand* command) {
  if (command) destructions_.push_back({command, command->Life()});
}

std::size_t KORApplication::PendingDestructions() const {
  return static_cast<std::size_t>(std::count_if(destructions_.begin(), destructions_.end(),
                                                [](const Destruction& d) { return !d.life.expired(); }));
}

int KORApplication::RunInputs() {
  int ran = 0;
  // Inputs posted by these ones come in the next round.
  for (std::size_t count = inputs_.size(); count > 0 && !inputs_.empty(); --count) {
    Input input = std::move(inputs_.front());
    inputs_.erase(inputs_.begin());
    if (input.targetLife.expired()) continue;
    input.run();
    ++ran;
    // A busy cursor lasts until the event that set it is handled, as on a real desktop.
    KORBusyCursor::EndOfEvent();
  }
  return ran;
}

int KORApplication::RunDueTimeOuts() {
  int ran = 0;
  // A time-out never runs in the pump that added it, even when already due, so one that re-arms itself
  // runs once per pump.
  const std::size_t newest = pumpStart_;
  for (;;) {
    auto due = timeOuts_.end();
    for (auto it = timeOuts_.begin(); it != timeOuts_.end(); ++it) {
      if (it->due > now_ || it->order > newest) continue;
      if (due == timeOuts_.end() || it->due < due->due || (it->due == due->due && it->order < due->order)) due = it;
    }
    if (due == timeOuts_.end()) return ran;
    TimeOut timeOut = std::move(*due);
    timeOuts_.erase(due);
    bool ownerGone = timeOut.owner && timeOut.ownerLife.expired();
    if (ownerGone) continue;
    timeOut.callback(timeOut.owner, timeOut.data);
    ++ran;
  }
}

int KORApplication::RunDestructions() {
  int ran = 0;
  while (!destructions_.empty()) {
    Destruction destruction = destructions_.front();
    destructions_.erase(destructions_.begin());
    if (destruction.life.expired()) continue;  // already gone with its parent
    KORCommandDeletion(destruction.command);
    ++ran;
  }
  return ran;
}

int KORApplication::RunIdle() {
  int ran = 0;
  std::vector<Subscription> snapshot = subscriptions_;
  for (const auto& subscription : snapshot) {
    if (subscription.event != Idle) continue;
    if (subscription.owner && subscription.ownerLife.expired()) continue;
    // Skip a subscription removed by an earlier callback of this round.
    bool live = std::any_of(subscriptions_.begin(), subscriptions_.end(), [&](const Subscription& s) {
      return s.event == subscription.event && s.owner == subscription.owner;
    });
    if (!live) continue;
    subscription.callback(subscription.owner, subscription.data);
    ++ran;
  }
  subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                      [](const Subscription& s) { return s.owner && s.ownerLife.expired(); }),
                       subscriptions_.end());
  return ran;
}

int KORApplication::Pump() {
  pumpStart_ = order_;
  auto drain = [this] {
    int total = 0;
    for (int round = 0;; ++round) {
      // Windows that answer by showing themselves again (or time-outs that re-arm at once) would
      // otherwise keep a headless loop busy for ever: stop, and say so in the journal.
      if (round == kMaxRounds) {
        KORUIEntry entry;
        entry.kind = KORUIKind::Dialog;
        entry.event = "stopped";
        entry.name = "event loop";
        entry.text = "still busy after " + std::to_string(kMaxRounds) + " rounds";
        KORUIJournal::Instance().Record(std::move(entry));
        return total;
      }
      int ran = RunInputs() + RunDueTimeOuts() + RunDestructions();
      if (ran == 0) return total;
      total += ran;
    }
  };
  int total = drain();
  if (RunIdle() > 0) total += 1 + drain();
  return total;
}

int KORApplication::Settle(int rounds) {
  int total = 0;
  for (int round = 0; round < rounds; ++round) {
    int ran = Pump();
    total += ran;
    if (timeOuts_.empty()) return total;  // Pump drained everything else
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const auto& t : timeOuts_) next = std::min(next, t.due);
    if (next > now_) now_ = next;
  }
  return total;
}

void KORApplication::Reset() {
  KORApplication* app = MainApplication();
  app->inputs_.clear();
  app->timeOuts_.clear();
  app->subscriptions_.clear();
  app->destructions_.clear();
  app->now_ = 0;
  KORDlgMainWindow* mainWindow = KORDlgMainWindow::Get();
  KORCommand::DestroyAll(mainWindow);
  while (!mainWindow->GetChildren().empty()) KORCommandDeletion(mainWindow->GetChildren().back());
  KORBusyCursor::Reset();
  KORFmuServices::SetFmuCurrentDirectory({});
  KORCommandSelector::Reset();
  KORUIJournal::Instance().Reset();
}
