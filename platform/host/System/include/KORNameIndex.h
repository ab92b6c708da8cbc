// Positions of the entries of an ordered list, found by name. The list keeps the names; the index keeps only
// each name's hash and position in one flat table, so that a look-up in a list of many thousands of entries
// reads one or two cache lines where a node-based map chases three or four pointers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

class KORNameIndex {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // `nameAt(position)` gives the name of the list's entry at that position (anything a string_view takes).
  template <typename NameAt>
  std::size_t Find(std::string_view name, const NameAt& nameAt) const {
    if (_slots.empty()) return npos;
    const std::uint32_t hash = Hash(name);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      const Slot& slot = _slots[i];
      if (slot.position == 0) return npos;
      if (slot.hash == hash && std::string_view(nameAt(slot.position - 1)) == name) return slot.position - 1;
    }
  }

  // Enters `name` at `position` unless the name is there already: answers the position the name has and
  // whether it was entered.
  template <typename NameAt>
  std::pair<std::size_t, bool> Insert(std::string_view name, std::size_t position, const NameAt& nameAt) {
    if (position >= kMaxPositions) throw std::length_error("KORNameIndex: too many entries");
    if (2 * (_size + 1) > _slots.size()) Grow();
    const std::uint32_t hash = Hash(name);
    for (std::size_t i = hash & Mask();; i = (i + 1) & Mask()) {
      Slot& slot = _slots[i];
      if (slot.position == 0) {
        slot = {hash, static_cast<std::uint32_t>(position + 1)};
        ++_size;
        return {position, true};
      }
      if (slot.hash == hash && std::string_view(nameAt(slot.position - 1)) == name) return {slot.position - 1, false};
    }
  }

  // Forgets the entry named `name` at `position`; nothing when it is not there.
  void Erase(std::string_view name, std::size_t position);
  // Every name of the list again, positions 0 to count - 1 (after entries were removed or moved).
  template <typename NameAt>
  void Rebuild(std::size_t count, const NameAt& nameAt) {
    Clear();
    Reserve(count);
    for (std::size_t i = 0; i < count; ++i) Insert(nameAt(i), i, nameAt);
  }
  void Clear();
  // Room for `count` names without growing.
  void Reserve(std::size_t count);
  std::size_t Size() const { return _size; }

 private:
  // Eight bytes a slot: the table of a hundred thousand names stays within a core's cache.
  struct Slot {
    std::uint32_t hash = 0;      // the high half of the name's hash: its home slot, and a first comparison
    std::uint32_t position = 0;  // one past the entry's position; 0 marks a free slot
  };
  static constexpr std::size_t kMaxPositions = 0xFFFFFFFEu;
  static std::uint32_t Hash(std::string_view name) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::hash<std::string_view>{}(name)) >> 32);
  }
  std::size_t Mask() const { return _slots.size() - 1; }
  void Grow();
  void Place(const Slot& slot);

  std::vector<Slot> _slots;  // a power of two in size (at most 2^32), at most half full
  std::size_t _size = 0;
};
