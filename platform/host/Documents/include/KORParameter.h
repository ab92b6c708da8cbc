// Knowledge parameters and user properties: named values kept as text, in order, some read-only or hidden.
#pragma once

#include <KORNameIndex.h>
#include <KORNumberedNames.h>
#include <WinHResult.h>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct KORParameter {
  std::string name;
  std::string type = "String";  // "String", "Real", "Integer", "Boolean", "Length", "Mass", ...
  std::string value;
  bool visible = true;
  bool readOnly = false;
  std::string alias;  // the name shown to users, such as the PDM attribute a drawing text displays

  friend bool operator==(const KORParameter&, const KORParameter&) = default;
};

// An ordered list of parameters with unique names; every change calls the owner's change hook.
class KORParameterList {
 public:
  explicit KORParameterList(std::function<void()> onChange = {}) : _onChange(std::move(onChange)) {}
  void SetOnChange(std::function<void()> onChange) { _onChange = std::move(onChange); }

  const std::vector<KORParameter>& All() const { return _parameters; }
  std::size_t Size() const { return _parameters.size(); }
  // By name, then by alias; a name in backquotes (how names with blanks are quoted) matches without them.
  const KORParameter* Find(std::string_view name) const;
  // 1-based, as the host's lists are; null outside the range.
  const KORParameter* At(int index) const;
  std::vector<KORParameter> Visible() const;

  // E_INVALIDARG for a name already used. An empty name is given one ("String.1", ...), as the host names
  // the parameters it creates. Here and in SetValue and SetAlias, E_INVALIDARG also for a text a document
  // cannot hold (KORDocCanHold): nothing changes.
  HRESULT Add(KORParameter parameter);
  // E_FAIL when there is no such parameter, E_ACCESSDENIED when it is read-only; S_FALSE when unchanged.
  HRESULT SetValue(std::string_view name, std::string value);
  HRESULT SetReadOnly(std::string_view name, bool readOnly);
  HRESULT SetAlias(std::string_view name, std::string alias);
  HRESULT Remove(std::string_view name);

  // Replaces the whole list without the hook: used when a document is read from its file.
  void Load(std::vector<KORParameter> parameters);

 private:
  KORParameter* FindMutable(std::string_view name);
  std::size_t PositionByName(std::string_view name) const;
  void Changed() const {
    if (_onChange) _onChange();
  }
  void Reindex();

  std::vector<KORParameter> _parameters;
  // Positions by name and by alias, so that finding, setting and adding stay constant-time in large lists.
  KORNameIndex _byName;
  std::unordered_map<std::string, std::vector<std::size_t>> _byAlias;
  // An alias is taken as a name too: unnamed parameters are not given one.
  KORNumberedNames _numberedNames;
  std::function<void()> _onChange;
};
