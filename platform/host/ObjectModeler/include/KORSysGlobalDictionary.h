// KORSysGlobalDictionary: the process-wide table of named objects (such as a key marking a running save).
#pragma once

#include "KORBaseUnknown.h"

#include <map>
#include <string>
#include <string_view>

class KORSysGlobalDictionary {
 public:
  static KORSysGlobalDictionary& Get();

  // S_OK when added, S_FALSE when the name was there and now names this object, E_INVALIDARG for no name.
  HRESULT Add(std::string_view name, const KORBaseUnknown_var& object);
  // The object of that name; null when absent (or entered as null: Contains tells the two apart).
  KORBaseUnknown_var Find(std::string_view name) const;
  bool Contains(std::string_view name) const;
  // S_OK when removed, S_FALSE when there was nothing of that name.
  HRESULT Remove(std::string_view name);
  int Size() const { return static_cast<int>(_objects.size()); }
  // Empties the table; tests use it between cases.
  void Reset() { _objects.clear(); }

 private:
  std::map<std::string, KORBaseUnknown_var, std::less<>> _objects;
};
