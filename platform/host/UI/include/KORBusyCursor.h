// The busy cursor: shown while a long action runs, reset when the event that showed it is handled.
#pragma once

class KORBusyCursor {
 public:
  // Shows the busy cursor until the current event ends (the event loop resets it).
  static void Show();
  static bool IsBusy();
  // Called by the event loop after each handled input; also ends guards left open.
  static void EndOfEvent();
  static void Reset();
};

// Holds the busy cursor for a scope; every way out, an exception included, restores it.
class KORBusyCursorGuard {
 public:
  KORBusyCursorGuard();
  ~KORBusyCursorGuard();
  KORBusyCursorGuard(const KORBusyCursorGuard&) = delete;
  KORBusyCursorGuard& operator=(const KORBusyCursorGuard&) = delete;
};
