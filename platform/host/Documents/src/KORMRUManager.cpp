// The recently-used list.
#include "KORMRUManager.h"

#include <algorithm>

// Keeps a process-wide list of paths, newest first, without duplicates and cut to a maximum
// length.
KORMRUManager& KORMRUManager::GetMRUManager() {
  static KORMRUManager manager;
  return manager;
}

void KORMRUManager::Add(const std::string& path) {
  if (path.empty()) return;
  // Moves a known path to the front: adding B to A, B, C gives B, A, C.
  Remove(path);
  _paths.insert(_paths.begin(), path);
  if (_paths.size() > _maxLength) _paths.resize(_maxLength);
}

void KORMRUManager::Remove(const std::string& path) { std::erase(_paths, path); }

void KORMRUManager::SetMaxLength(std::size_t length) {
  // Zero is raised to 1, so the newest path always has room.
  _maxLength = std::max<std::size_t>(length, 1);
  if (_paths.size() > _maxLength) _paths.resize(_maxLength);
}
