// The host's 1-based list: one template behind KORListVal, KORRawColl and KORListPtr, which only name its uses.
#pragma once

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <class T>
class KORList {
 public:
  using value_type = T;
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  KORList() = default;
  KORList(std::initializer_list<T> values) : _v(values) {}

  int Size() const { return static_cast<int>(_v.size()); }
  bool IsEmpty() const { return _v.empty(); }

  // Positions run from 1 to Size(); anything else is a caller's fault and throws std::out_of_range.
  T& operator[](int pos) { return _v[Index(pos)]; }
  const T& operator[](int pos) const { return _v[Index(pos)]; }

  void Append(const T& value) { _v.push_back(value); }
  void Append(T&& value) { _v.push_back(std::move(value)); }
  void AppendList(const KORList& other) { _v.insert(_v.end(), other._v.begin(), other._v.end()); }

  // Position of the first equal value at or after `from`, 0 when absent.
  int Locate(const T& value, int from = 1) const {
    if (from < 1) from = 1;
    for (std::size_t i = static_cast<std::size_t>(from - 1); i < _v.size(); ++i) {
      if (_v[i] == value) return static_cast<int>(i + 1);
    }
    return 0;
  }
  bool Contains(const T& value) const { return Locate(value) != 0; }

  // `pos` from 1 to Size()+1 (the latter appends).
  void InsertAt(int pos, const T& value) {
    if (pos < 1 || pos > Size() + 1) ThrowOutOfRange(pos);
    _v.insert(_v.begin() + (pos - 1), value);
  }
  void RemovePosition(int pos) { _v.erase(_v.begin() + static_cast<std::ptrdiff_t>(Index(pos))); }
  // Removes the first equal value; answers its former position, 0 when absent.
  int RemoveValue(const T& value) {
    const int pos = Locate(value);
    if (pos) RemovePosition(pos);
    return pos;
  }
  // Removes every value that equals another one before it; the first occurrences keep their order.
  void RemoveDuplicates() {
    std::vector<T> kept;
    for (auto& v : _v) {
      if (std::find(kept.begin(), kept.end(), v) == kept.end()) kept.push_back(std::move(v));
    }
    _v = std::move(kept);
  }
  void RemoveAll() { _v.clear(); }
  void Swap(int pos1, int pos2) { std::swap(_v[Index(pos1)], _v[Index(pos2)]); }

  // Stable, so equal values keep their order.
  void Sort() { std::stable_sort(_v.begin(), _v.end()); }
  template <class Less>
  void Sort(Less less) {
    std::stable_sort(_v.begin(), _v.end(), less);
  }

  iterator begin() { return _v.begin(); }
  iterator end() { return _v.end(); }
  const_iterator begin() const { return _v.begin(); }
  const_iterator end() const { return _v.end(); }

  friend bool operator==(const KORList& a, const KORList& b) { return a._v == b._v; }

 private:
  std::size_t Index(int pos) const {
    if (pos < 1 || pos > Size()) ThrowOutOfRange(pos);
    return static_cast<std::size_t>(pos - 1);
  }
  [[noreturn]] void ThrowOutOfRange(int pos) const {
    throw std::out_of_range("host list position " + std::to_string(pos) + " outside 1.." + std::to_string(Size()));
  }

  std::vector<T> _v;
};
