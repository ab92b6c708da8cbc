// The process-wide table of named objects.
#include "KORSysGlobalDictionary.h"

KORSysGlobalDictionary& KORSysGlobalDictionary::Get() {
  static KORSysGlobalDictionary dictionary;
  return dictionary;
}

HRESULT KORSysGlobalDictionary::Add(std::string_view name, const KORBaseUnknown_var& object) {
  if (name.empty()) return E_INVALIDARG;
  auto found = objects_.find(name);
  if (found != objects_.end()) {
    found->second = object;
    return S_FALSE;
  }
  objects_.emplace(std::string(name), object);
  return S_OK;
}

KORBaseUnknown_var KORSysGlobalDictionary::Find(std::string_view name) const {
  auto found = objects_.find(name);
  return found == objects_.end() ? KORBaseUnknown_var() : found->second;
}

bool KORSysGlobalDictionary::Contains(std::string_view name) const { return objects_.find(name) != objects_.end(); }

HRESULT KORSysGlobalDictionary::Remove(std::string_view name) {
  auto found = objects_.find(name);
  if (found == objects_.end()) return S_FALSE;
  // Released after the entry is gone, so that a destructor looking at the table sees it without the name.
  KORBaseUnknown_var object = std::move(found->second);
  objects_.erase(found);
  return S_OK;
}
