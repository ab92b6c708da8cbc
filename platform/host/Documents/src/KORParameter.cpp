// Parameter lists: name uniqueness, read-only protection and change notification in one place.
#include "KORParameter.h"

#include "KORDocText.h"

#include <algorithm>

namespace {
// Keeps parameters in a vector, with an index from name to position and a map from alias to
// positions beside it. Look-ups go through Find, which the setters reach by way of FindMutable.
// Both indexes hold positions, so whatever shifts the vector has to call Reindex, while appending
// only adds to them. The editing methods call Changed last, once the vector and the indexes agree
// again.
bool CanHold(const KORParameter& parameter) {
  return KORDocCanHold(parameter.name) && KORDocCanHold(parameter.type) && KORDocCanHold(parameter.value) &&
         KORDocCanHold(parameter.alias);
}
}  // namespace

std::size_t KORParameterList::PositionByName(std::string_view name) const {
  return _byName.Find(name, [this](std::size_t i) -> const std::string& { return _parameters[i].name; });
}

// An exact name wins, backquotes included. Only then are they stripped: `Length` in backquotes has
// 8 characters, and substr(1, 6) gives Length. The pointer goes into the vector and lasts only
// until parameters are added, removed or loaded.
const KORParameter* KORParameterList::Find(std::string_view name) const {
  if (std::size_t at = PositionByName(name); at != KORNameIndex::npos) return &_parameters[at];
  if (name.size() >= 2 && name.front() == '`' && name.back() == '`') name = name.substr(1, name.size() - 2);
  // The first in order whose name or alias it is.
  std::size_t first = std::min(PositionByName(name), _parameters.size());
  if (_byAlias.empty()) return first < _parameters.size() ? &_parameters[first] : nullptr;
  // Several parameters may share an alias, and SetAlias appends positions in call order: given to
  // 2 and then to 0, the list is {2, 0}, so the minimum is taken.
  if (auto at = _byAlias.find(std::string(name)); at != _byAlias.end())
    for (std::size_t position : at->second) first = std::min(first, position);
  return first < _parameters.size() ? &_parameters[first] : nullptr;
}

void KORParameterList::Load(std::vector<KORParameter> parameters) {
  _parameters = std::move(parameters);
  Reindex();
}

void KORParameterList::Reindex() {
  _numberedNames.Freed();
  _byName.Rebuild(_parameters.size(), [this](std::size_t i) -> const std::string& { return _parameters[i].name; });
  _byAlias.clear();
  for (std::size_t i = 0; i < _parameters.size(); ++i)
    if (!_parameters[i].alias.empty()) _byAlias[_parameters[i].alias].push_back(i);
}

KORParameter* KORParameterList::FindMutable(std::string_view name) {
  return const_cast<KORParameter*>(Find(name));
}


const KORParameter* KORParameterList::At(int index) const {
  // Counts from 1: with three parameters, 1 to 3 are valid, while 0 and 4 give null.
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
  // The name is made up before the check so that it is checked as well. The test for a taken name
  // uses Find, so aliases are avoided too.
  if (parameter.name.empty())
    parameter.name = _numberedNames.Next(parameter.type, [this](const std::string& n) { return Find(n) != nullptr; });
  if (!CanHold(parameter)) return E_INVALIDARG;
  auto nameAt = [this](std::size_t i) -> const std::string& { return _parameters[i].name; };
  // Insert refuses a name already present. It runs before push_back, so size() is the position the
  // parameter is about to take.
  if (!_byName.Insert(parameter.name, _parameters.size(), nameAt).second) return E_INVALIDARG;
  if (!parameter.alias.empty()) _byAlias[parameter.alias].push_back(_parameters.size());
  _parameters.push_back(std::move(parameter));
  Changed();
  return S_OK;
}

HRESULT KORParameterList::SetValue(std::string_view name, std::string value) {
  KORParameter* parameter = FindMutable(name);
  if (!parameter) return E_FAIL;
  if (parameter->readOnly) return E_ACCESSDENIED;
  if (!KORDocCanHold(value)) return E_INVALIDARG;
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
  if (!KORDocCanHold(alias)) return E_INVALIDARG;
  if (parameter->alias == alias) return S_FALSE;
  const std::size_t position = static_cast<std::size_t>(parameter - _parameters.data());
  if (!parameter->alias.empty()) {
    // Done while the old alias is still in place, as it is the key; a list left empty is dropped.
    auto& positions = _byAlias[parameter->alias];
    positions.erase(std::remove(positions.begin(), positions.end(), position), positions.end());
    if (positions.empty()) _byAlias.erase(parameter->alias);
    _numberedNames.Freed();
  }
  if (!alias.empty()) _byAlias[alias].push_back(position);
  parameter->alias = std::move(alias);
  Changed();
  return S_OK;
}

HRESULT KORParameterList::Remove(std::string_view name) {
  // Takes only the exact name; an alias or a backquoted name gives E_FAIL here.
  const std::size_t at = PositionByName(name);
  if (at == KORNameIndex::npos) return E_FAIL;
  auto it = _parameters.begin() + static_cast<std::ptrdiff_t>(at);
  if (it->readOnly) return E_ACCESSDENIED;
  _parameters.erase(it);
  // Removing position 1 of 4 turns 2 and 3 into 1 and 2, so the stored positions are built anew.
  Reindex();
  Changed();
  return S_OK;
}
