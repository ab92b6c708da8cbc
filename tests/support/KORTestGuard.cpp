/*
 * A watcher thread sleeps on the condition variable until the destructor sets _done or the bound
 * passes.
 */
#include "KORTestGuard.h"

#include <cstdio>
#include <cstdlib>

KORTestGuard::KORTestGuard(std::string what, std::chrono::seconds bound)
    : _watch([this, what = std::move(what), bound] {
        std::unique_lock lock(_mutex);
        // The predicate also catches a _done set before this wait began, when the notification had
        // no listener.
        if (_ended.wait_for(lock, bound, [this] { return _done; })) return;
        std::fprintf(stderr, "hung: %s did not end within %lld s\n", what.c_str(),
                     static_cast<long long>(bound.count()));
        std::fflush(stderr);
        // Ends the process without running destructors or exit handlers, which could themselves
        // wait on the hung call.
        std::_Exit(70);
      }) {}

KORTestGuard::~KORTestGuard() {
  {
    std::lock_guard lock(_mutex);
    _done = true;
  }
  _ended.notify_all();
  _watch.join();
}
