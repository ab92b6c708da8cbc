// The host's hash dictionary: text to untyped pointer, for node and name look-ups; it owns nothing it holds.
#pragma once

#include <list>
#include <unordered_map>
#include <utility>

#include "KORString.h"
#include "KORUnicodeString.h"

class KORHashDico {
 public:
  using Entry = std::pair<KORUnicodeString, void*>;
  using const_iterator = std::list<Entry>::const_iterator;

  // The bucket count is a sizing hint only.
  explicit KORHashDico(int bucketCount = 0);
  KORHashDico(const KORHashDico&) = delete;
  KORHashDico& operator=(const KORHashDico&) = delete;

  // 1 when entered; 0, changing nothing, when the key is already there.
  int Insert(const KORUnicodeString& key, void* value);
  int Insert(const KORString& key, void* value) { return Insert(KORUnicodeString(key), value); }
  int Insert(const char* key, void* value) { return Insert(KORUnicodeString(key), value); }
  // The value of the key, null when absent (a null value entered reads the same: use Contains to tell).
  void* Locate(const KORUnicodeString& key) const;
  void* Locate(const KORString& key) const { return Locate(KORUnicodeString(key)); }
  void* Locate(const char* key) const { return Locate(KORUnicodeString(key)); }
  bool Contains(const KORUnicodeString& key) const { return _index.count(key) != 0; }
  // 1 when removed, 0 when absent. The value is not freed.
  int Remove(const KORUnicodeString& key);
  int Remove(const KORString& key) { return Remove(KORUnicodeString(key)); }
  int Remove(const char* key) { return Remove(KORUnicodeString(key)); }
  void RemoveAll();
  int Size() const { return static_cast<int>(_entries.size()); }

  // Entries in insertion order.
  const_iterator begin() const { return _entries.begin(); }
  const_iterator end() const { return _entries.end(); }

 private:
  std::list<Entry> _entries;
  std::unordered_map<KORUnicodeString, std::list<Entry>::iterator> _index;
};
