// The `host` library: user actions on documents, products, commands, windows and the event loop, on top of
// the automation objects and the host's UI layer.
#include "KORHostLuaLibrary.h"

#include "KORApplication.h"
#include "KORAutomationApplication.h"
#include "KORAutomationDocument.h"
#include "KORAutomationDocuments.h"
#include "KORCmdHeader.h"
#include "KORDocumentServices.h"
#include "KORLuaDispatch.h"
#include "KORSession.h"
#include "KORStateCommand.h"
#include "KORUIJournal.h"

#include <lua.hpp>

#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

namespace {

// A refusal of a host function: its status and why.
struct HostError {
  HRESULT code;
  std::string why;
};

// Runs the C++ part of a host function; a failure is raised as a script error only once every C++ object
// of the body is gone (Lua unwinds by longjmp).
template <class Body>
int Guarded(lua_State* L, const char* what, Body body) {
  int results = -1;
  try {
    results = body();
  } catch (const HostError& e) {
    KORLuaPushAutomationError(L, e.code, what, e.why);
  } catch (const KORAutomationError& e) {
    KORLuaPushAutomationError(L, e.Code(), what, KORUnicodeString(e.Description()).ToUTF8());
  } catch (const std::exception& e) {
    KORLuaPushAutomationError(L, E_FAIL, what, e.what());
  }
  if (results < 0) return lua_error(L);
  return results;
}

std::string Text(lua_State* L, int index, const char* what) {
  std::size_t length = 0;
  const char* text = lua_type(L, index) == LUA_TSTRING ? lua_tolstring(L, index, &length) : nullptr;
  if (!text) throw HostError{E_INVALIDARG, std::string(what) + " must be a text"};
  return std::string(text, length);
}

KORDocumentRef Document(lua_State* L, int index) {
  KORDocumentRef document = KORAutomationDocument::DocumentOf(KORLuaToObject(L, index));
  if (!document) throw HostError{E_INVALIDARG, "argument " + std::to_string(index) + " must be a document"};
  return document;
}

void CheckService(HRESULT hr, const std::string& what) {
  if (SUCCEEDED(hr)) return;
  const std::string& why = KORDocumentServices::GetLastError();
  throw HostError{hr, why.empty() ? what : what + ": " + why};
}

int PushDocument(lua_State* L, const KORDocumentRef& document) {
  KORComPtr<IDispatch> object = KORAutomationDocument::For(document);
  KORLuaPushObject(L, object.Get());
  return 1;
}

int New(lua_State* L) {
  return Guarded(L, "host.new", [&] {
    const std::string type = Text(L, 1, "the type");
    KORDocumentRef document;
    CheckService(KORAutomationDocuments::Add(type, document), "cannot make a document of type " + type);
    return PushDocument(L, document);
  });
}

int Open(lua_State* L) {
  return Guarded(L, "host.open", [&] {
    const std::string path = Text(L, 1, "the path");
    KORDocumentRef document;
    CheckService(KORAutomationDocuments::Open(path, document), "cannot open " + path);
    return PushDocument(L, document);
  });
}

int Save(lua_State* L) {
  return Guarded(L, "host.save", [&] {
    KORDocumentRef document = Document(L, 1);
    CheckService(KORDocumentServices::Save(document), "cannot save " + document->GetDisplayName());
    return 0;
  });
}

int SaveAs(lua_State* L) {
  return Guarded(L, "host.save_as", [&] {
    KORDocumentRef document = Document(L, 1);
    const std::string path = Text(L, 2, "the path");
    const std::string type = lua_isnoneornil(L, 3) ? std::string() : Text(L, 3, "the type");
    CheckService(KORDocumentServices::SaveAs(document, path, type), "cannot save as " + path);
    return 0;
  });
}

int Close(lua_State* L) {
  return Guarded(L, "host.close", [&] {
    KORDocumentRef document = Document(L, 1);
    CheckService(KORDocumentServices::Remove(document), "cannot close " + document->GetDisplayName());
    return 0;
  });
}

int SetProperty(lua_State* L) {
  return Guarded(L, "host.set_property", [&] {
    KORDocumentRef document = Document(L, 1);
    document->SetDocProperty(Text(L, 2, "the name"), Text(L, 3, "the value"));
    return 0;
  });
}

int AddComponent(lua_State* L) {
  return Guarded(L, "host.add_component", [&] {
    KORDocumentRef product = Document(L, 1);
    KORDocumentRef component = Document(L, 2);
    const std::string name = lua_isnoneornil(L, 3) ? std::string() : Text(L, 3, "the instance name");
    if (!product->GetRootProduct()) throw HostError{E_INVALIDARG, product->GetDisplayName() + " has no product"};
    KORProductInstanceRef instance;
    if (HRESULT hr = product->GetRootProduct()->AddProduct(component, instance, name); FAILED(hr))
      throw HostError{hr, "cannot add " + component->GetDisplayName() + " to " + product->GetDisplayName()};
    lua_pushstring(L, instance->GetInstanceName().c_str());
    return 1;
  });
}

// The path element agents waiting for a pick, newest command first.
void WaitingAgents(KORCommand* command, std::vector<KORPathElementAgent*>& agents) {
  for (KORCommand* child : command->GetChildren()) {
    if (auto* agent = dynamic_cast<KORPathElementAgent*>(child); agent && !agent->IsOutputSet())
      agents.push_back(agent);
    WaitingAgents(child, agents);
  }
}

int Select(lua_State* L) {
  return Guarded(L, "host.select", [&] {
    std::vector<std::string> path;
    for (int i = 1; i <= lua_gettop(L); ++i) path.push_back(Text(L, i, "each name of the path"));
    if (path.empty()) throw HostError{E_INVALIDARG, "a path of at least one name is needed"};
    std::vector<KORPathElementAgent*> agents;
    const auto roots = KORCommand::Roots();
    for (auto root = roots.rbegin(); root != roots.rend() && agents.empty(); ++root) WaitingAgents(*root, agents);
    if (agents.empty()) throw HostError{E_FAIL, "no command is waiting for an element to be picked"};
    KORPathElementAgent* agent = agents.front();
    agent->SetValue(path);
    lua_pushstring(L, agent->GetName().c_str());
    return 1;
  });
}

int Command(lua_State* L) {
  return Guarded(L, "host.command", [&] {
    const std::string name = Text(L, 1, "the command name");
    KORCommand* command = nullptr;
    if (KORCmdHeader* header = KORCmdHeaderList::Find(name)) {
      if (!header->IsAvailable()) throw HostError{E_ACCESSDENIED, "the command " + name + " is not available"};
      command = header->Start();
    } else {
      command = KORCmdCreation::Start(name);
    }
    if (!command) throw HostError{E_INVALIDARG, "no command is known as " + name};
    lua_pushstring(L, command->GetName().empty() ? name.c_str() : command->GetName().c_str());
    return 1;
  });
}

int Commands(lua_State* L) {
  return Guarded(L, "host.commands", [&] {
    const auto roots = KORCommand::Roots();
    lua_createtable(L, static_cast<int>(roots.size()), 0);
    lua_Integer slot = 1;
    for (KORCommand* command : roots) {
      lua_pushstring(L, command->GetName().empty() ? command->GetClassName().c_str() : command->GetName().c_str());
      lua_rawseti(L, -2, slot++);
    }
    return 1;
  });
}

int CommandHeaders(lua_State* L) {
  return Guarded(L, "host.command_headers", [&] {
    const auto headers = KORCmdHeaderList::All();
    lua_createtable(L, static_cast<int>(headers.size()), 0);
    lua_Integer slot = 1;
    for (const KORCmdHeader* header : headers) {
      if (!header->IsAvailable()) continue;
      lua_pushstring(L, header->GetID().c_str());
      lua_rawseti(L, -2, slot++);
    }
    return 1;
  });
}

// A new, empty folder under the temporary folder, for a script's files.
int TempFolder(lua_State* L) {
  return Guarded(L, "host.temp_folder", [&] {
    const std::string prefix = lua_isnoneornil(L, 1) ? std::string("korva") : Text(L, 1, "the prefix");
    if (prefix.find('/') != std::string::npos) throw HostError{E_INVALIDARG, "the prefix is a name, not a path"};
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw HostError{E_FAIL, "cannot make a folder under " + std::filesystem::temp_directory_path().string()};
    lua_pushstring(L, pattern.c_str());
    return 1;
  });
}

std::string Field(lua_State* L, int table, const char* name) {
  lua_getfield(L, table, name);
  std::string value = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
  lua_pop(L, 1);
  return value;
}

std::vector<std::string> TextList(lua_State* L, int table, const char* name) {
  std::vector<std::string> values;
  lua_getfield(L, table, name);
  if (lua_istable(L, -1)) {
    for (lua_Integer i = 1; lua_rawgeti(L, -1, i) == LUA_TSTRING; ++i) {
      values.emplace_back(lua_tostring(L, -1));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return values;
}

KORUIAnswer Answer(lua_State* L) {
  const std::string buttonName = lua_isnoneornil(L, 2) ? std::string() : Text(L, 2, "the button");
  const KORUIButton button = KORUIButtonFromName(buttonName);
  if (!buttonName.empty() && button == KORUIButtonNone) throw HostError{E_INVALIDARG, "no button is called " + buttonName};
  KORUIAnswer answer = KORUIAnswer::LeaveOpen();
  if (lua_istable(L, 3)) {
    const int steps = lua_absindex(L, 3);
    for (lua_Integer i = 1; lua_rawgeti(L, steps, i) == LUA_TTABLE; ++i) {
      const int step = lua_gettop(L);
      if (std::string control = Field(L, step, "select"); !control.empty()) {
        std::vector<int> lines;
        lua_getfield(L, step, "lines");
        if (lua_istable(L, -1)) {
          for (lua_Integer n = 1; lua_rawgeti(L, -1, n) == LUA_TNUMBER; ++n) {
            lines.push_back(static_cast<int>(lua_tointeger(L, -1)));
            lua_pop(L, 1);
          }
          lua_pop(L, 1);
        }
        lua_pop(L, 1);
        answer.Select(control, lines);
      } else if (std::string box = Field(L, step, "check"); !box.empty()) {
        lua_getfield(L, step, "on");
        const bool on = lua_isnil(L, -1) || lua_toboolean(L, -1);
        lua_pop(L, 1);
        answer.Check(box, on);
      } else if (std::string field = Field(L, step, "type"); !field.empty()) {
        answer.Type(field, Field(L, step, "text"));
      } else if (std::string radio = Field(L, step, "choose"); !radio.empty()) {
        answer.Choose(radio);
      } else if (std::string push = Field(L, step, "push"); !push.empty()) {
        answer.PushButton(push);
      } else if (std::vector<std::string> files = TextList(L, step, "files"); !files.empty()) {
        answer.Files(files);
      } else {
        throw HostError{E_INVALIDARG, "step " + std::to_string(i) + " says nothing to do"};
      }
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
  }
  if (button != KORUIButtonNone) answer.Then(button);
  return answer;
}

int QueueAnswer(lua_State* L) {
  return Guarded(L, "host.answer", [&] {
    const std::string window = Text(L, 1, "the window name");
    KORUIJournal::Instance().QueueAnswer(window, Answer(L));
    return 0;
  });
}

int StandingAnswer(lua_State* L) {
  return Guarded(L, "host.standing_answer", [&] {
    const std::string window = Text(L, 1, "the window name");
    KORUIJournal::Instance().SetStandingAnswer(window, Answer(L));
    return 0;
  });
}

int Pump(lua_State* L) {
  return Guarded(L, "host.pump", [&] {
    lua_pushinteger(L, KORApplication::MainApplication()->Pump());
    return 1;
  });
}

int Settle(lua_State* L) {
  return Guarded(L, "host.settle", [&] {
    lua_pushinteger(L, KORApplication::MainApplication()->Settle());
    return 1;
  });
}

int Advance(lua_State* L) {
  return Guarded(L, "host.advance", [&] {
    if (!lua_isinteger(L, 1) || lua_tointeger(L, 1) < 0)
      throw HostError{E_INVALIDARG, "the time is a number of milliseconds, not negative"};
    KORApplication::MainApplication()->AdvanceClock(lua_tointeger(L, 1));
    return 0;
  });
}

int Journal(lua_State* L) {
  return Guarded(L, "host.journal", [&] {
    const auto& entries = KORUIJournal::Instance().Entries();
    lua_createtable(L, static_cast<int>(entries.size()), 0);
    lua_Integer slot = 1;
    for (const KORUIEntry& entry : entries) {
      lua_pushstring(L, entry.ToLine().c_str());
      lua_rawseti(L, -2, slot++);
    }
    return 1;
  });
}

int JournalText(lua_State* L) {
  return Guarded(L, "host.journal_text", [&] {
    lua_pushstring(L, KORUIJournal::Instance().Print().c_str());
    return 1;
  });
}

int ClearJournal(lua_State* L) {
  return Guarded(L, "host.clear_journal", [&] {
    KORUIJournal::Instance().ClearEntries();
    return 0;
  });
}

}  // namespace

void KORLuaOpenHost(lua_State* L) {
  const luaL_Reg functions[] = {
      {"new", New},
      {"open", Open},
      {"save", Save},
      {"save_as", SaveAs},
      {"close", Close},
      {"set_property", SetProperty},
      {"add_component", AddComponent},
      {"select", Select},
      {"command", Command},
      {"commands", Commands},
      {"command_headers", CommandHeaders},
      {"temp_folder", TempFolder},
      {"answer", QueueAnswer},
      {"standing_answer", StandingAnswer},
      {"pump", Pump},
      {"settle", Settle},
      {"advance", Advance},
      {"journal", Journal},
      {"journal_text", JournalText},
      {"clear_journal", ClearJournal},
      {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  lua_setglobal(L, "host");
  KORLuaPushObject(L, KORAutomationApplication::Get()->AsDispatch());
  lua_setglobal(L, "app");
}
