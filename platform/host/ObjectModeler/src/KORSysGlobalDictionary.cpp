// The process-wide table of named objects.
#include "KORSysGlobalDictionary.h"

KORSysGlobalDictionary& KORSysGlobalDictionary::Get() {
  static KORSysGlobalDictionary dictionary;
  return dictionary;
}

HRESULT KORSysGlobalDictionary::Add(std::string_view name, const KORBaseUnknown_var& object) {
  if (name.empty()) return E_INVALIDARG;
  auto found = _objects.find(name);
  if (found != _objects.end()) {
    found->second = object;
    return S_FALSE;
  }
  _objects.emplace(std::string(name), object);
  return S_OK;
}

KORBaseUnknown_var KORSysGlobalDictionary::Find(std::string_view name) const {
  auto found = _objects.find(name);
  return found == _objects.end() ? KORBaseUnknown_var() : found->second;
}

bool KORSysGlobalDictionary::Contains(std::string_view name) const { return _objects.find(name) != _objects.end(); }

HRESULT KORSysGlobalDictionary::Remove(std::string_view name) {
  auto found = _objects.find(name);
  if (found == _objects.end()) return S_FALSE;
  // Released after the entry is gone, so that a destructor looking at the table sees it without the name.
  KORBaseUnknown_var object = std::move(found->second);
  _objects.erase(found);
  return S_OK;
}
