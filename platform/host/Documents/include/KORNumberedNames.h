// Names the host gives what is added without one: "<base>.<n>" with the lowest n whose name is free.
#pragma once

#include <string>
#include <unordered_map>

class KORNumberedNames {
 public:
  // `inUse(name)` tells whether the list holds the name already. Per base, the number below which every
  // name is taken is remembered, so that naming many entries of one base does not count again from 1 each
  // time; taking names keeps it true, freeing one does not (see Freed).
  template <typename InUse>
  std::string Next(const std::string& base, const InUse& inUse) {
    int& n = _firstFree.try_emplace(base, 1).first->second;
    for (;; ++n) {
      std::string name = base + "." + std::to_string(n);
      if (!inUse(name)) return name;
    }
  }
  // A name was freed (removed, renamed, the list replaced): the lowest free number of a base may be lower
  // than remembered.
  void Freed() { _firstFree.clear(); }

 private:
  std::unordered_map<std::string, int> _firstFree;
};
