// The flat name index: linear probing, growth by doubling, removal by shifting the following slots back.
#include "KORNameIndex.h"

#include <stdexcept>

namespace {
constexpr std::size_t kFirstSize = 16;
}  // namespace

void KORNameIndex::Clear() {
  _slots.clear();
  _size = 0;
}

void KORNameIndex::Reserve(std::size_t count) {
  std::size_t size = _slots.empty() ? kFirstSize : _slots.size();
  while (size < 2 * count) size *= 2;
  // Home slots come from the 32 bits of hash a slot keeps.
  if (size > (std::size_t{1} << 32)) throw std::length_error("KORNameIndex: too many entries");
  if (size == _slots.size()) return;
  std::vector<Slot> old(size);
  old.swap(_slots);
  for (const Slot& slot : old)
    if (slot.position != 0) Place(slot);
}

void KORNameIndex::Grow() { Reserve(_slots.empty() ? kFirstSize / 2 : _slots.size()); }

// The hashes are kept: growing never reads a name.
void KORNameIndex::Place(const Slot& slot) {
  std::size_t i = slot.hash & Mask();
  while (_slots[i].position != 0) i = (i + 1) & Mask();
  _slots[i] = slot;
}

void KORNameIndex::Erase(std::string_view name, std::size_t position) {
  if (_slots.empty()) return;
  const std::uint32_t hash = Hash(name);
  std::size_t hole = hash & Mask();
  for (;; hole = (hole + 1) & Mask()) {
    if (_slots[hole].position == 0) return;
    if (_slots[hole].position == position + 1 && _slots[hole].hash == hash) break;
  }
  _slots[hole] = {};
  --_size;
  // A following slot moves into the hole unless its home lies cyclically after the hole, up to it.
  for (std::size_t next = (hole + 1) & Mask(); _slots[next].position != 0; next = (next + 1) & Mask()) {
    const std::size_t home = _slots[next].hash & Mask();
    const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
    if (stays) continue;
    _slots[hole] = _slots[next];
    _slots[next] = {};
    hole = next;
  }
}
