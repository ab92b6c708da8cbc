// Parameter lists: name uniqueness, read-only protection and change notification in one place.
#include "KORParameter.h"

#include <algorithm>

const KORParameter* KORParameterList::Find(std::string_view name) const {
  for (const auto& parameter : _parameters)
    if (parameter.name == name) return &parameter;
  if (name.size() >= 2 && name.front() == '`' && name.back() == '`') name = name.substr(1, name.size() - 2);
  for (const auto& parameter : _parameters)
    if (parameter.name == name || (!parameter.alias.empty() && parameter.alias == name)) return &parameter;
  return nullptr;
}

KORParameter* KORParameterList::FindMutable(std::string_view name) {
  return const_cast<KORParameter*>(Find(name));
}


const KORParameter* KORParameterList::At(int index) const {
  if (index < 1 || static_cast<std::size_t>(index) > _parameters.size()) return nullptr;
  return &_parameters[static_cast<std::size_t>(index - 1)];
}

std::vector<KORParameter> KORParameterList::Visible() const {
  std::vector<KORParameter> visible;
  std::copy_if(_parameters.begin(), _parameters.end(), std::back_inserter(visible),
               [](const KORParameter& p) { return p.visible; });
  return visible;
}

HRESULT KORParameterList::Add(KORParameter parameter) {
  if (parameter.name.empty())
    for (int n = 1; parameter.name.empty() || FindMutable(parameter.name); ++n)
      parameter.name = parameter.type + "." + std::to_string(n);
  for (const auto& other : _parameters)
    if (other.name == parameter.name) return E_INVALIDARG;
  _parameters.push_back(std::move(parameter));
  Changed();
  return S_OK;
}

HRESULT KORParameterList::SetValue(std::string_view name, std::string value) {
  KORParameter* parameter = FindMutable(name);
  if (!parameter) return E_FAIL;
  if (parameter->readOnly) return E_ACCESSDENIED;
  if (parameter->value == value) return S_FALSE;
  parameter->value = std::move(value);
  Changed();
  return S_OK;
}

HRESULT KORParameterList::SetReadOnly(std::string_view name, bool readOnly) {
  KORParameter* parameter = FindMutable(name);
  if (!parameter) return E_FAIL;
  if (parameter->readOnly == readOnly) return S_FALSE;
  parameter->readOnly = readOnly;
  Changed();
  return S_OK;
}

HRESULT KORParameterList::SetAlias(std::string_view name, std::string alias) {
  KORParameter* parameter = FindMutable(name);
  if (!parameter) return E_FAIL;
  if (parameter->alias == alias) return S_FALSE;
  parameter->alias = std::move(alias);
  Changed();
  return S_OK;
}

HRESULT KORParameterList::Remove(std::string_view name) {
  auto it = std::find_if(_parameters.begin(), _parameters.end(), [&](const KORParameter& p) { return p.name == name; });
  if (it == _parameters.end()) return E_FAIL;
  if (it->readOnly) return E_ACCESSDENIED;
  _parameters.erase(it);
  Changed();
  return S_OK;
}
