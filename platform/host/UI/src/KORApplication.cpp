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
// Holds posted inputs, time-outs, event subscriptions and pending destructions, and runs them only
// when Pump or Settle is called. Pump repeats rounds of inputs, due time-outs and destructions
// until a round runs nothing, gives idle subscribers one turn, and drains again if one of them
// ran. Time is the counter _now, which Settle moves on to the next due time-out, so nothing really
// waits. Entries made for a command carry its life token, and that token is tested before the
// command is touched.
constexpr int kMaxRounds = 10000;
}  // namespace

KORApplication* KORApplication::MainApplication() {
  static auto* application = new KORApplication();  // outlives every command that may still use it
  return application;
}

// The due time is counted from _now, so a delay of 50 added at 100 falls due at 150, and a
// negative delay is due at once. The delay is also kept as passed, because RemoveTimeOut matches
// on it. The rising _order number breaks ties and marks which pump may run the entry.
void KORApplication::AddTimeOut(int delayMs, KORCommand* owner, void* data, KORApplicationCallback callback) {
  if (!callback) return;
  TimeOut timeOut{_now + std::max(delayMs, 0), delayMs, owner, {}, data, std::move(callback), ++_order};
  // Without an owner the token stays empty, and an empty weak pointer reads as expired.
  // RunDueTimeOuts therefore looks at the token only when there is an owner.
  if (owner) timeOut.ownerLife = owner->Life();
  _timeOuts.push_back(std::move(timeOut));
}

// Removes all time-outs with this owner and this delay as it was passed to AddTimeOut, so one
// added with -5 is found with -5, not with 0.
void KORApplication::RemoveTimeOut(int delayMs, KORCommand* owner) {
  _timeOuts.erase(std::remove_if(_timeOuts.begin(), _timeOuts.end(),
                                 [&](const TimeOut& t) { return t.delay == delayMs && t.owner == owner; }),
                  _timeOuts.end());
}

std::size_t KORApplication::PendingTimeOuts() const { return _timeOuts.size(); }

void KORApplication::Subscribe(int event, KORCommand* owner, void* data, KORApplicationCallback callback) {
  if (!callback) return;
  Subscription subscription{event, owner, {}, data, std::move(callback)};
  if (owner) subscription.ownerLife = owner->Life();
  _subscriptions.push_back(std::move(subscription));
}

void KORApplication::RemoveSubscribe(int event, KORCommand* owner) {
  _subscriptions.erase(std::remove_if(_subscriptions.begin(), _subscriptions.end(),
                                      [&](const Subscription& s) { return s.event == event && s.owner == owner; }),
                       _subscriptions.end());
}

std::size_t KORApplication::SubscriptionCount(int event) const {
  return static_cast<std::size_t>(
      std::count_if(_subscriptions.begin(), _subscriptions.end(), [&](const Subscription& s) { return s.event == event; }));
}

// The token is tested without exception before the input runs, so an input posted with an empty
// token is dropped unrun.
void KORApplication::PostInput(std::weak_ptr<int> targetLife, std::function<void()> input) {
  if (input) _inputs.push_back({std::move(targetLife), std::move(input)});
}

void KORApplication::ScheduleDestruction(KORCommand* command) {
  // The command may go with its parent before its turn comes; the token lets RunDestructions
  // notice that without touching the pointer.
  if (command) _destructions.push_back({command, command->Life()});
}

std::size_t KORApplication::PendingDestructions() const {
  return static_cast<std::size_t>(std::count_if(_destructions.begin(), _destructions.end(),
                                                [](const Destruction& d) { return !d.life.expired(); }));
}

int KORApplication::RunInputs() {
  int ran = 0;
  // Inputs posted by these ones come in the next round.
  for (std::size_t count = _inputs.size(); count > 0 && !_inputs.empty(); --count) {
    // The input leaves the queue before it runs, because it may post others or clear the queue,
    // and either would invalidate a reference into the vector.
    Input input = std::move(_inputs.front());
    _inputs.erase(_inputs.begin());
    if (input.targetLife.expired()) continue;
    input.run();
    ++ran;
    // A busy cursor lasts until the event that set it is handled, as on a real desktop.
    KORBusyCursor::EndOfEvent();
  }
  return ran;
}

// Searches afresh for the earliest due entry after each callback, since a callback may add or
// remove time-outs. With _now at 200 and entries due 150 (order 4), 100 (order 7) and 100 (order
// 5), the run goes 5, 7, 4.
int KORApplication::RunDueTimeOuts() {
  int ran = 0;
  // A time-out never runs in the pump that added it, even when already due, so one that re-arms itself
  // runs once per pump.
  const std::size_t newest = _pumpStart;
  for (;;) {
    auto due = _timeOuts.end();
    for (auto it = _timeOuts.begin(); it != _timeOuts.end(); ++it) {
      if (it->due > _now || it->order > newest) continue;
      if (due == _timeOuts.end() || it->due < due->due || (it->due == due->due && it->order < due->order)) due = it;
    }
    if (due == _timeOuts.end()) return ran;
    // Moved out and erased before the callback, which may change _timeOuts and leave the iterator
    // invalid.
    TimeOut timeOut = std::move(*due);
    _timeOuts.erase(due);
    bool ownerGone = timeOut.owner && timeOut.ownerLife.expired();
    if (ownerGone) continue;
    timeOut.callback(timeOut.owner, timeOut.data);
    ++ran;
  }
}

int KORApplication::RunDestructions() {
  int ran = 0;
  while (!_destructions.empty()) {
    // Copied and erased first, because the deletion may schedule further destructions; the loop
    // takes those in the same call.
    Destruction destruction = _destructions.front();
    _destructions.erase(_destructions.begin());
    if (destruction.life.expired()) continue;  // already gone with its parent
    KORCommandDeletion(destruction.command);
    ++ran;
  }
  return ran;
}

int KORApplication::RunIdle() {
  int ran = 0;
  // Callbacks may subscribe or unsubscribe while the loop runs over this copy. A subscription
  // added now waits for the next idle turn.
  std::vector<Subscription> snapshot = _subscriptions;
  for (const auto& subscription : snapshot) {
    if (subscription.event != Idle) continue;
    if (subscription.owner && subscription.ownerLife.expired()) continue;
    // Skip a subscription removed by an earlier callback of this round.
    bool live = std::any_of(_subscriptions.begin(), _subscriptions.end(), [&](const Subscription& s) {
      return s.event == subscription.event && s.owner == subscription.owner;
    });
    if (!live) continue;
    subscription.callback(subscription.owner, subscription.data);
    ++ran;
  }
  // Subscriptions of dead owners go here for all events, not only for Idle.
  _subscriptions.erase(std::remove_if(_subscriptions.begin(), _subscriptions.end(),
                                      [](const Subscription& s) { return s.owner && s.ownerLife.expired(); }),
                       _subscriptions.end());
  return ran;
}

// Answers the number of things run, with the whole idle turn counted as one. Three inputs, then
// two idle callbacks that leave nothing behind, give 3 + 1 + 0 = 4.
int KORApplication::Pump() {
  // Time-outs numbered above this mark wait for a later pump. With _order at 7, one added during
  // this pump gets 8 and is held back in both drains.
  _pumpStart = _order;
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

// With time-outs due at 50 and 200 and the clock at 0, the first pump runs neither and the clock
// goes to 50, the second runs one and the clock goes to 200, the third runs the other and returns.
// The round limit ends the loop for time-outs that keep re-arming.
int KORApplication::Settle(int rounds) {
  int total = 0;
  for (int round = 0; round < rounds; ++round) {
    int ran = Pump();
    total += ran;
    if (_timeOuts.empty()) return total;  // Pump drained everything else
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const auto& t : _timeOuts) next = std::min(next, t.due);
    // The clock never goes back: an entry that is already due leaves it where it is.
    if (next > _now) _now = next;
  }
  return total;
}

void KORApplication::SetBatch(bool on) { MainApplication()->_batch = on; }
bool KORApplication::IsBatch() { return MainApplication()->_batch; }

void KORApplication::Reset() {
  KORApplication* app = MainApplication();
  app->_batch = false;
  app->_inputs.clear();
  app->_timeOuts.clear();
  app->_subscriptions.clear();
  app->_destructions.clear();
  app->_now = 0;
  KORDlgMainWindow* mainWindow = KORDlgMainWindow::Get();
  // The main window itself is spared, so its children are deleted one by one below; each deletion
  // detaches the child, which shortens the list.
  KORCommand::DestroyAll(mainWindow);
  while (!mainWindow->GetChildren().empty()) KORCommandDeletion(mainWindow->GetChildren().back());
  KORBusyCursor::Reset();
  KORFmuServices::SetFmuCurrentDirectory({});
  KORCommandSelector::Reset();
  // Comes last so that entries recorded while the commands were being destroyed are wiped too.
  KORUIJournal::Instance().Reset();
}
