// Command headers, the header list, command creation by name and menu accesses.
#include "KORCmdHeader.h"

#include "KORDictionary.h"

#include <algorithm>

namespace {
// Turns header IDs and class names into running commands. A menu access looks its header up by ID
// in one process-wide list, the header names a class, and KORCmdCreation makes an object of that
// class and starts it. The list owns its headers, so a pointer from Add or Find lasts only until
// that header is replaced, removed or cleared. Accesses refer to headers by ID, so a header can be
// replaced after its menu was built.
std::vector<std::unique_ptr<KORCmdHeader>>& Headers() {
  static auto* headers = new std::vector<std::unique_ptr<KORCmdHeader>>();
  return *headers;
}
}  // namespace

KORCommand* KORCmdCreation::Create(const std::string& className) {
  if (className.empty()) return nullptr;
  KORBaseUnknown_var made = KORCreateObjectByName(className);
  // A class that exists but is no command gives null here, and the handle then releases the object
  // made for nothing.
  auto* command = dynamic_cast<KORCommand*>(made.get());
  if (!command) return nullptr;
  command->AddRef();  // the command tree's reference, beside the handle's that goes now
  return command;
}

KORCommand* KORCmdCreation::Start(const std::string& className) {
  KORCommand* command = Create(className);
  if (command) command->Start();
  return command;
}

KORCmdHeader::KORCmdHeader(std::string id, std::string commandClass, std::string resourceFile)
    : _id(std::move(id)), _commandClass(std::move(commandClass)), _resourceFile(std::move(resourceFile)) {}

KORCommand* KORCmdHeader::Start() {
  if (!_available) return nullptr;
  return KORCmdCreation::Start(_commandClass);
}

KORCheckHeader::KORCheckHeader(std::string id, std::string checkClass, std::string uncheckClass, int state,
                               std::string resourceFile)
    : KORCmdHeader(std::move(id), std::move(checkClass), std::move(resourceFile)),
      _uncheckClass(std::move(uncheckClass)) {
  SetState(state);
}

// From state 0 the box goes to 1 and the check class starts; from any other state it goes to 0 and
// the uncheck class starts. The flip stays even when no command could be made.
KORCommand* KORCheckHeader::Start() {
  if (!IsAvailable()) return nullptr;
  // The click flips the box first; the command may set it back.
  bool check = GetState() == 0;
  SetState(check ? 1 : 0);
  return KORCmdCreation::Start(check ? GetCommandClass() : _uncheckClass);
}

KORCmdHeader* KORCmdHeaderList::Add(std::unique_ptr<KORCmdHeader> header) {
  if (!header) return nullptr;
  // An earlier header with this ID is deleted, so pointers to it become invalid, and the new one
  // goes to the end of the list.
  Remove(header->GetID());
  Headers().push_back(std::move(header));
  return Headers().back().get();
}

KORCmdHeader* KORCmdHeaderList::Find(const std::string& id) {
  for (auto& header : Headers()) {
    if (header->GetID() == id) return header.get();
  }
  return nullptr;
}

bool KORCmdHeaderList::Remove(const std::string& id) {
  auto& headers = Headers();
  auto it = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h->GetID() == id; });
  if (it == headers.end()) return false;
  headers.erase(it);
  return true;
}

std::vector<KORCmdHeader*> KORCmdHeaderList::All() {
  std::vector<KORCmdHeader*> all;
  for (auto& header : Headers()) all.push_back(header.get());
  return all;
}

void KORCmdHeaderList::Clear() { Headers().clear(); }

// The header ID starts out equal to the access's own name.
KORCmdAccess::KORCmdAccess(Kind kind, std::string name, int mode)
    : _kind(kind), _name(std::move(name)), _mode(mode), _header(_name) {}

KORCmdAccess::~KORCmdAccess() {
  // Unlink iteratively so a long chain cannot exhaust the stack.
  std::unique_ptr<KORCmdAccess> next = std::move(_next);
  while (next) next = std::move(next->_next);
}

// Takes ownership of the given chain and puts all of it before the present followers. With A
// followed by D, setting B followed by C gives A, B, C, D.
void KORCmdAccess::SetNext(KORCmdAccess* next) {
  if (!next || next == this) return;
  std::unique_ptr<KORCmdAccess> rest = std::move(_next);
  _next.reset(next);
  KORCmdAccess* last = next;
  while (last->_next) last = last->_next.get();
  last->_next = std::move(rest);
}

// Takes ownership and appends at the end of the sibling chain, so children keep the order in which
// they were added.
void KORCmdAccess::AddChild(KORCmdAccess* child) {
  if (!child) return;
  if (!_child) {
    _child.reset(child);
    return;
  }
  KORCmdAccess* last = _child.get();
  while (last->_next) last = last->_next.get();
  last->_next.reset(child);
}

// The header is looked up at each activation; an ID that is not in the list gives null.
KORCommand* KORCmdAccess::Activate() const {
  if (_kind != Kind::Starter) return nullptr;
  KORCmdHeader* header = KORCmdHeaderList::Find(_header);
  return header ? header->Start() : nullptr;
}

// Siblings are walked in a loop and only containers recurse, giving for instance "container
// File{starter Open, separator S1}, starter Help".
std::string KORCmdAccess::Describe() const {
  std::string out;
  for (const KORCmdAccess* a = this; a; a = a->_next.get()) {
    if (!out.empty()) out += ", ";
    switch (a->_kind) {
      case Kind::Starter: out += "starter " + a->_name; break;
      case Kind::Separator: out += "separator " + a->_name; break;
      case Kind::Container:
        out += "container " + a->_name + "{" + (a->_child ? a->_child->Describe() : std::string()) + "}";
        break;
    }
  }
  return out;
}
