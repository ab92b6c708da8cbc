// The host's hash dictionary: an index over an insertion-ordered list, so iteration is deterministic.
#include "KORHashDico.h"

// Maps keys to caller-owned pointers through an index of list iterators, which stay valid while
// other entries come and go. A duplicate key is refused and the first value stays.
KORHashDico::KORHashDico(int bucketCount) {
  if (bucketCount > 0) _index.reserve(static_cast<std::size_t>(bucketCount));
}

int KORHashDico::Insert(const KORUnicodeString& key, void* value) {
  if (_index.count(key)) return 0;
  _entries.emplace_back(key, value);
  _index.emplace(key, std::prev(_entries.end()));
  return 1;
}

// A stored null pointer looks the same as a missing key.
void* KORHashDico::Locate(const KORUnicodeString& key) const {
  const auto it = _index.find(key);
  return it == _index.end() ? nullptr : it->second->second;
}

int KORHashDico::Remove(const KORUnicodeString& key) {
  const auto it = _index.find(key);
  if (it == _index.end()) return 0;
  // Erased first, while the index entry still holds the list position.
  _entries.erase(it->second);
  _index.erase(it);
  return 1;
}

void KORHashDico::RemoveAll() {
  _index.clear();
  _entries.clear();
}
