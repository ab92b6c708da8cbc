// KORVtiHook and KORVtiNotice: how a lower subsystem folder of a library asks something of a higher one
// without including it. The lower folder declares the hook (one call, answered by one function) or the
// notice (sent to every function subscribed) in its own header; the library's registration pass registers
// the higher folder's functions before it builds anything. Both are constant-initialised, so that no file's
// static initialisation order matters.
#pragma once

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

template <class Signature>
class KORVtiHook;

template <class Result, class... Args>
class KORVtiHook<Result(Args...)> {
 public:
  using Function = Result (*)(Args...);
  constexpr explicit KORVtiHook(const char* name) : _name(name) {}
  KORVtiHook(const KORVtiHook&) = delete;
  KORVtiHook& operator=(const KORVtiHook&) = delete;

  void Register(Function function) { _function = function; }
  bool IsRegistered() const { return _function != nullptr; }
  // A hook called before its library registered it is a fault of the load, not something to answer.
  Result operator()(Args... args) const {
    if (!_function) throw std::logic_error(std::string("hook ") + _name + " called before its library registered it");
    return _function(std::forward<Args>(args)...);
  }

 private:
  const char* _name;
  Function _function = nullptr;
};

class KORVtiNotice {
 public:
  using Function = void (*)();
  constexpr KORVtiNotice() = default;
  KORVtiNotice(const KORVtiNotice&) = delete;
  KORVtiNotice& operator=(const KORVtiNotice&) = delete;

  // Subscribers are called in the order they subscribed; one subscribed twice is called once.
  void Subscribe(Function function) {
    for (std::size_t i = 0; i < _count; ++i)
      if (_subscribers[i] == function) return;
    if (_count == _subscribers.size()) throw std::logic_error("too many subscribers to one notice");
    _subscribers[_count++] = function;
  }
  void Send() const {
    for (std::size_t i = 0; i < _count; ++i) _subscribers[i]();
  }

 private:
  std::array<Function, 8> _subscribers{};
  std::size_t _count = 0;
};
