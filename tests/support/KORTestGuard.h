// A guard against a call that hangs: when the guarded scope has not ended after its bound, the test process
// stops with a message naming what hung, instead of blocking the suite for ever. It measures nothing: a
// scope that ends in time passes whatever it took.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class KORTestGuard {
 public:
  explicit KORTestGuard(std::string what, std::chrono::seconds bound = std::chrono::seconds(60));
  ~KORTestGuard();
  KORTestGuard(const KORTestGuard&) = delete;
  KORTestGuard& operator=(const KORTestGuard&) = delete;

 private:
  std::mutex _mutex;
  std::condition_variable _ended;
  bool _done = false;
  std::thread _watch;
};
