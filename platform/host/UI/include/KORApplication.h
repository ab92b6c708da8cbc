// KORApplication: the host's main application and its event loop. Deferred work (user input to shown
// windows, time-outs, idle subscriptions, delayed destructions) runs only when the loop is pumped.
#pragma once

#include "KORCommand.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Owner of a time-out or subscription, and the data it was registered with.
using KORApplicationCallback = std::function<void(KORCommand* owner, void* data)>;

class KORApplication {
 public:
  // Subscription event codes. Idle subscriptions are called once per pump, until removed.
  enum Event { Idle = 2 };

  static KORApplication* MainApplication();

  // A one-shot time-out `delayMs` after now on the loop's clock. Keyed by delay and owner, so one owner
  // may hold several; a time-out whose owner is destroyed is dropped.
  void AddTimeOut(int delayMs, KORCommand* owner, void* data, KORApplicationCallback callback);
  // Removes the pending time-outs of that delay and owner; nothing when there is none.
  void RemoveTimeOut(int delayMs, KORCommand* owner);
  std::size_t PendingTimeOuts() const;

  void Subscribe(int event, KORCommand* owner, void* data, KORApplicationCallback callback);
  void RemoveSubscribe(int event, KORCommand* owner);
  std::size_t SubscriptionCount(int event) const;

  // What a person's input would do, to run when the loop is next pumped (shown windows post their answer
  // here, so it reaches the window after the code that showed it has returned and subscribed).
  void PostInput(std::weak_ptr<int> targetLife, std::function<void()> input);
  void ScheduleDestruction(KORCommand* command);
  std::size_t PendingDestructions() const;

  // Runs inputs, due time-outs and delayed destructions until none is left, then every idle
  // subscription once, then again what they caused. Answers the number of things run. A time-out added
  // during the pump waits for the next one; a loop that never settles is stopped (and journaled).
  int Pump();
  // Pumps, advancing the clock to each pending time-out, until nothing is left (at most `rounds` times).
  int Settle(int rounds = 1000);

  // The loop's clock, in milliseconds; it moves only when told to.
  std::int64_t Now() const { return _now; }
  void AdvanceClock(std::int64_t ms) { _now += ms; }

  // A host started in batch has nobody at the screen: the integration modules it loads run without their
  // dialogs (they read this when they connect). Off at start and after a reset.
  static void SetBatch(bool on);
  static bool IsBatch();

  // A fresh session for tests: deletes leftover commands and windows, drops all pending work, leaves batch.
  static void Reset();

 private:
  KORApplication() = default;

  struct TimeOut {
    std::int64_t due;
    int delay;
    KORCommand* owner;
    std::weak_ptr<int> ownerLife;
    void* data;
    KORApplicationCallback callback;
    std::size_t order;
  };
  struct Subscription {
    int event;
    KORCommand* owner;
    std::weak_ptr<int> ownerLife;
    void* data;
    KORApplicationCallback callback;
  };
  struct Input {
    std::weak_ptr<int> targetLife;
    std::function<void()> run;
  };
  struct Destruction {
    KORCommand* command;
    std::weak_ptr<int> life;
  };

  int RunInputs();
  int RunDueTimeOuts();
  int RunDestructions();
  int RunIdle();

  std::vector<TimeOut> _timeOuts;
  std::vector<Subscription> _subscriptions;
  std::vector<Input> _inputs;
  std::vector<Destruction> _destructions;
  std::int64_t _now = 0;
  std::size_t _order = 0;
  std::size_t _pumpStart = 0;
  bool _batch = false;
};
