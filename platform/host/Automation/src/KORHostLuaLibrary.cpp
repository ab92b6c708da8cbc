// The `host` library: user actions on documents, products, commands, windows and the event loop, on top of
// the automation objects and the host's UI layer.
#include "KORHostLuaLibrary.h"

#include "KORApplication.h"
#include "KORAutomationApplication.h"
#include "KORAutomationDocument.h"
#include "KORAutomationDocuments.h"
#include "KORAutomationText.h"
#include "KORCmdHeader.h"
#include "KORDocumentServices.h"
#include "KORFmuOpenDriver.h"
#include "KORLuaDispatch.h"
#include "KORSession.h"
#include "KORStateCommand.h"
#include "KORTreeView.h"
#include "KORUIJournal.h"

#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include <stdlib.h>

namespace {

// A refusal of a host function: its status and why.
struct HostError {
  // Thrown inside a Guarded body and turned there into a script error with this status.
  HRESULT code;
  std::string why;
};

// Runs the C++ part of a host function; a failure is raised as a script error only once every C++ object
// of the body is gone (Lua unwinds by longjmp).
template <class Body>
int Guarded(lua_State* L, const char* what, Body body) {
  // Bodies return how many values they left on the Lua stack, never less than 0, so -1 still
  // standing after the try means that one threw.
  int results = -1;
  try {
    results = body();
  } catch (const HostError& e) {
    // The handlers only push the error value; raising it here would jump out while the caught
    // exception is still alive.
    KORLuaPushAutomationError(L, e.code, what, e.why);
  } catch (const KORAutomationError& e) {
    KORLuaPushAutomationError(L, e.Code(), what, KORUnicodeString(e.Description()).ToUTF8());
  } catch (const std::exception& e) {
    KORLuaPushAutomationError(L, E_FAIL, what, e.what());
  }
  // Raises the value on top of the stack and does not return.
  if (results < 0) return lua_error(L);
  return results;
}

std::string Text(lua_State* L, int index, const char* what) {
  std::size_t length = 0;
  // Numbers pass as their text, as a person types them.
  const int type = lua_type(L, index);
  // The type is tested first so that nil, tables and booleans are refused. For a number,
  // lua_tolstring also turns the value on the stack itself into a string.
  const char* text = type == LUA_TSTRING || type == LUA_TNUMBER ? lua_tolstring(L, index, &length) : nullptr;
  if (!text) throw HostError{E_INVALIDARG, std::string(what) + " must be a text"};
  // Copied with its length, so zero bytes inside the text are kept.
  return std::string(text, length);
}

KORDocumentRef Document(lua_State* L, int index) {
  KORDocumentRef document = KORAutomationDocument::DocumentOf(KORLuaToObject(L, index));
  // The message gives the position in the script's call, counted from 1.
  if (!document) throw HostError{E_INVALIDARG, "argument " + std::to_string(index) + " must be a document"};
  return document;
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
    // Throws on failure, so PushDocument is reached only after the service has succeeded. The
    // reason the document services give is added to this text.
    kor_automation::CheckDocumentService(KORAutomationDocuments::Add(type, document), "cannot make a document of type " + type);
    return PushDocument(L, document);
  });
}

int Open(lua_State* L) {
  return Guarded(L, "host.open", [&] {
    const std::string path = Text(L, 1, "the path");
    KORDocumentRef document;
    kor_automation::CheckDocumentService(KORAutomationDocuments::Open(path, document), "cannot open " + path);
    return PushDocument(L, document);
  });
}

int Save(lua_State* L) {
  return Guarded(L, "host.save", [&] {
    KORDocumentRef document = Document(L, 1);
    kor_automation::CheckDocumentService(KORDocumentServices::Save(document), "cannot save " + document->GetDisplayName());
    return 0;
  });
}

int SaveAs(lua_State* L) {
  return Guarded(L, "host.save_as", [&] {
    KORDocumentRef document = Document(L, 1);
    const std::string path = Text(L, 2, "the path");
    // A type left out or nil reaches SaveAs as an empty text; any other value must be a text or a
    // number.
    const std::string type = lua_isnoneornil(L, 3) ? std::string() : Text(L, 3, "the type");
    kor_automation::CheckDocumentService(KORDocumentServices::SaveAs(document, path, type), "cannot save as " + path);
    return 0;
  });
}

int Close(lua_State* L) {
  return Guarded(L, "host.close", [&] {
    KORDocumentRef document = Document(L, 1);
    // The service and the display name may be evaluated in either order, so the local reference is
    // what keeps the document alive for its name once it has been removed.
    kor_automation::CheckDocumentService(KORDocumentServices::Remove(document), "cannot close " + document->GetDisplayName());
    return 0;
  });
}

int SetProperty(lua_State* L) {
  return Guarded(L, "host.set_property", [&] {
    KORDocumentRef document = Document(L, 1);
    const std::string name = Text(L, 2, "the name"), value = Text(L, 3, "the value");
    // Both texts are handed over so that the error can say which character was refused. Shown
    // writes control characters of the name as codes, a line feed as \x0A, to keep the message on
    // one line.
    kor_automation::CheckSet(document->SetDocProperty(name, value),
                             "the property \"" + kor_automation::Shown(name) + "\"", {name, value});
    return 0;
  });
}

int AddComponent(lua_State* L) {
  return Guarded(L, "host.add_component", [&] {
    KORDocumentRef product = Document(L, 1);
    KORDocumentRef component = Document(L, 2);
    const std::string name = lua_isnoneornil(L, 3) ? std::string() : Text(L, 3, "the instance name");
    // Tested before AddProduct is called through the root product, which may be null for a
    // document without one.
    if (!product->GetRootProduct()) throw HostError{E_INVALIDARG, product->GetDisplayName() + " has no product"};
    KORProductInstanceRef instance;
    if (HRESULT hr = product->GetRootProduct()->AddProduct(component, instance, name); FAILED(hr))
      throw HostError{hr, "cannot add " + component->GetDisplayName() + " to " + product->GetDisplayName()};
    // Answers the name the instance really carries, which the script cannot know when it gave
    // none.
    lua_pushstring(L, instance->GetInstanceName().c_str());
    return 1;
  });
}

// The path element agents waiting for a pick, newest command first.
void WaitingAgents(KORCommand* command, std::vector<KORPathElementAgent*>& agents) {
  // Walks the tree depth first, each agent ahead of its own children. An agent counts as waiting
  // while its output is not set.
  for (KORCommand* child : command->GetChildren()) {
    if (auto* agent = dynamic_cast<KORPathElementAgent*>(child); agent && !agent->IsOutputSet())
      agents.push_back(agent);
    // Every child is searched, agent or not, since agents may sit at any depth.
    WaitingAgents(child, agents);
  }
}

// Each step of the path is a name, or an automation object (which gives its name too).
KORPathElement PathOf(lua_State* L) {
  KORPathElement path;
  for (int i = 1; i <= lua_gettop(L); ++i) {
    // Objects are tried first; whatever is not one must pass as text below.
    if (IUnknown* object = KORLuaToObject(L, i)) {
      void* base = nullptr;
      if (FAILED(object->QueryInterface(KORBaseUnknown::ClassId(), &base)) || !base)
        throw HostError{E_INVALIDARG, "step " + std::to_string(i) + " of the path is no host object"};
      KORBaseUnknown_var held;
      // Takes over the reference QueryInterface added, so it is released even when a later step
      // throws.
      held.Attach(static_cast<KORBaseUnknown*>(base));
      std::string name;
      // Only an automation object can tell its name; for other host objects the name stays empty.
      if (auto* automation = dynamic_cast<KORVABase*>(held->GetImpl())) {
        KORBstr text;
        if (SUCCEEDED(automation->get_Name(text.Out()))) name = KORUnicodeString::BuildFromBSTR(text.Get()).ToUTF8();
      }
      // Names get an entry for every step but objects only for steps given as objects: for a text
      // followed by an object there are two names and one object, so a position in one list need
      // not match the other.
      path.objects.push_back(held);
      path.names.push_back(name);
    } else {
      path.names.push_back(Text(L, i, "each step of the path"));
    }
  }
  if (path.names.empty()) throw HostError{E_INVALIDARG, "a path of at least one step is needed"};
  return path;
}

int Select(lua_State* L) {
  return Guarded(L, "host.select", [&] {
    // Read before any agent is looked for, so a bad path is reported first and no command is
    // touched.
    KORPathElement path = PathOf(L);
    std::vector<KORPathElementAgent*> agents;
    const auto roots = KORCommand::Roots();
    // Goes from the last root to the first and stops at the first one with a waiting agent. With
    // roots A, B and C, where A and B wait, C is searched, B supplies the agents and A is not
    // looked at.
    for (auto root = roots.rbegin(); root != roots.rend() && agents.empty(); ++root) WaitingAgents(*root, agents);
    if (agents.empty()) throw HostError{E_FAIL, "no command is waiting for an element to be picked"};
    // The first agent found in that root gets the path, even when several are waiting.
    KORPathElementAgent* agent = agents.front();
    agent->SetValue(std::move(path));
    lua_pushstring(L, agent->GetName().c_str());
    return 1;
  });
}

int Command(lua_State* L) {
  return Guarded(L, "host.command", [&] {
    const std::string name = Text(L, 1, "the command name");
    KORCommand* command = nullptr;
    // A header with this name takes precedence. When it is not available the call is refused, with
    // no fallback to creating the command by name.
    if (KORCmdHeader* header = KORCmdHeaderList::Find(name)) {
      if (!header->IsAvailable()) throw HostError{E_ACCESSDENIED, "the command " + name + " is not available"};
      command = header->Start();
    } else {
      command = KORCmdCreation::Start(name);
    }
    // Covers both ways of starting: a header that gave no command and a name that creation does
    // not know.
    if (!command) throw HostError{E_INVALIDARG, "no command is known as " + name};
    // A command without a name of its own is answered under the name the script used.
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
      // Nameless commands are listed by their class name, so each root has an entry.
      lua_pushstring(L, command->GetName().empty() ? command->GetClassName().c_str() : command->GetName().c_str());
      // Storing the value also pops it, which leaves the table on top for the next round.
      lua_rawseti(L, -2, slot++);
    }
    return 1;
  });
}

int CommandHeaders(lua_State* L) {
  return Guarded(L, "host.command_headers", [&] {
    const auto headers = KORCmdHeaderList::All();
    // The size is only a hint and an upper bound, as unavailable headers are left out below.
    lua_createtable(L, static_cast<int>(headers.size()), 0);
    lua_Integer slot = 1;
    for (const KORCmdHeader* header : headers) {
      // Skipped before slot moves on, so the list has no holes: if the second of three is
      // unavailable, the others get slots 1 and 2.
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
    // A slash would put the folder somewhere below the temporary folder instead of directly in it.
    if (prefix.find('/') != std::string::npos) throw HostError{E_INVALIDARG, "the prefix is a name, not a path"};
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp writes the chosen letters over the six X in place, so afterwards pattern is the path
    // of the new folder and is what the script gets.
    if (!::mkdtemp(pattern.data())) throw HostError{E_FAIL, "cannot make a folder under " + std::filesystem::temp_directory_path().string()};
    lua_pushstring(L, pattern.c_str());
    return 1;
  });
}

// An answer in the text form of the UI journal: "select Types [2], check Box, OK".
KORUIAnswer Answer(lua_State* L) {
  // The answer is read from argument 2, so functions using this helper keep the window name in
  // argument 1.
  const std::string text = Text(L, 2, "the answer");
  KORUIAnswer answer;
  std::string why;
  // Quoted back masked: an answer to a login dialog holds a password.
  if (!KORUIAnswer::Parse(text, answer, why))
    throw HostError{E_INVALIDARG, "no answer \"" + KORUIMaskSecrets(text) + "\": " + KORUIMaskSecrets(text, why)};
  return answer;
}

int QueueAnswer(lua_State* L) {
  return Guarded(L, "host.answer", [&] {
    const std::string window = Text(L, 1, "the window name");
    // The answer is parsed before QueueAnswer is entered, so a malformed one throws and leaves the
    // queue as it was.
    KORUIJournal::Instance().QueueAnswer(window, Answer(L));
    return 0;
  });
}

int StandingAnswer(lua_State* L) {
  return Guarded(L, "host.standing_answer", [&] {
    const std::string window = Text(L, 1, "the window name");
    // Without an answer, or with nil, the window's standing answer is taken away.
    if (lua_isnoneornil(L, 2)) {
      KORUIJournal::Instance().ClearStandingAnswer(window);
      return 0;
    }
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
    // Only true Lua integers pass: 1.5, 10.0 and the text "10" are refused, as is a negative time,
    // so a script cannot turn the clock back.
    if (!lua_isinteger(L, 1) || lua_tointeger(L, 1) < 0)
      throw HostError{E_INVALIDARG, "the time is a number of milliseconds, not negative"};
    KORApplication::MainApplication()->AdvanceClock(lua_tointeger(L, 1));
    return 0;
  });
}

// The document's tree as the host draws it: one table per node, parent before children.
int Tree(lua_State* L) {
  return Guarded(L, "host.tree", [&] {
    // The list is flat, so a script works out the nesting from each node's depth and the order.
    const std::vector<KORTreeNode> tree = KORTreeView::Draw(Document(L, 1));
    lua_createtable(L, static_cast<int>(tree.size()), 0);
    lua_Integer slot = 1;
    for (const KORTreeNode& node : tree) {
      lua_createtable(L, 0, 6);
      lua_pushinteger(L, node.depth);
      lua_setfield(L, -2, "depth");
      lua_pushstring(L, node.kind.c_str());
      lua_setfield(L, -2, "kind");
      lua_pushstring(L, node.name.c_str());
      lua_setfield(L, -2, "name");
      // The first mask, as the host overlays one; "" for none. All of them under `masks`.
      lua_pushstring(L, node.masks.empty() ? "" : node.masks.front().c_str());
      lua_setfield(L, -2, "mask");
      // Present for each node, as an empty table when it has no masks, so scripts can loop over it
      // without a test.
      lua_createtable(L, static_cast<int>(node.masks.size()), 0);
      lua_Integer m = 1;
      for (const std::string& mask : node.masks) {
        lua_pushstring(L, mask.c_str());
        lua_rawseti(L, -2, m++);
      }
      // Pops the inner table, so the node's own table is on top again for the next field.
      lua_setfield(L, -2, "masks");
      lua_pushstring(L, node.shortHelp.c_str());
      lua_setfield(L, -2, "short_help");
      // The finished node table is on top here and the result table just below it.
      lua_rawseti(L, -2, slot++);
    }
    return 1;
  });
}

// The user's selection in the trees, several nodes with the control key: each document argument is a tree,
// each text after it the name of one of its nodes; a document followed by no name is its root node. No
// argument clears the selection. Answers the number of nodes selected.
int TreeSelect(lua_State* L) {
  return Guarded(L, "host.tree_select", [&] {
    std::vector<KORBaseUnknown_var> nodes;
    std::vector<KORTreeNode> tree;
    std::string treeName;
    // Tells whether the current document has already been given a node name. It starts true
    // because there is no document yet whose root could be owed.
    bool named = true;
    const int count = lua_gettop(L);
    for (int i = 1; i <= count; ++i) {
      // Only true strings are node names; a number goes on to Document.
      if (lua_type(L, i) == LUA_TSTRING) {
        // No tree has been drawn yet, so there is nothing to look the name up in.
        if (tree.empty() && treeName.empty()) throw HostError{E_INVALIDARG, "a node name comes after its document"};
        const std::string name = Text(L, i, "the node name");
        // Among nodes of the same name the first in tree order is taken.
        auto node = std::find_if(tree.begin(), tree.end(), [&](const KORTreeNode& n) { return n.name == name; });
        if (node == tree.end()) throw HostError{E_INVALIDARG, "the tree of " + treeName + " has no node " + name};
        nodes.push_back(node->object);
        named = true;
        continue;
      }
      // A new document closes the one before it; if that one got no names, its root is selected
      // now, before its tree is replaced. For document A, "Pad", document B, the node Pad is added
      // here for A and B's root only after the loop.
      if (!named && !tree.empty()) nodes.push_back(tree.front().object);
      const KORDocumentRef document = Document(L, i);
      tree = KORTreeView::Draw(document);
      treeName = document->GetDisplayName();
      if (tree.empty()) throw HostError{E_INVALIDARG, "the document " + treeName + " has no tree"};
      named = false;
    }
    // The last document has no successor to close it, so its root is added here if no name
    // followed.
    if (!named && !tree.empty()) nodes.push_back(tree.front().object);
    // Called once, after all arguments have been read: an unknown name or document throws earlier
    // and leaves the selection alone. With no arguments the list is empty, which clears it.
    KORTreeView::Select(nodes);
    // A node given twice is counted twice.
    lua_pushinteger(L, static_cast<lua_Integer>(nodes.size()));
    return 1;
  });
}

int Journal(lua_State* L) {
  return Guarded(L, "host.journal", [&] {
    const auto& entries = KORUIJournal::Instance().Entries();
    lua_createtable(L, static_cast<int>(entries.size()), 0);
    lua_Integer slot = 1;
    for (const KORUIEntry& entry : entries) {
      // Each entry becomes one line of text; JournalEntries gives the same entries field by field.
      lua_pushstring(L, entry.ToLine().c_str());
      lua_rawseti(L, -2, slot++);
    }
    return 1;
  });
}

// Expects the table on top of the stack and leaves it there, so calls can follow one another.
void SetField(lua_State* L, const char* key, const std::string& value) {
  lua_pushstring(L, value.c_str());
  lua_setfield(L, -2, key);
}

// The journal's entries from the one numbered `from` + 1 (all when not given), each a table of its fields,
// for scripts that tell what the user saw in their own words.
int JournalEntries(lua_State* L) {
  return Guarded(L, "host.journal_entries", [&] {
    const lua_Integer from = luaL_optinteger(L, 1, 0);
    const auto& entries = KORUIJournal::Instance().Entries();
    lua_createtable(L, 0, 0);
    lua_Integer slot = 1;
    // Positions count from 0, so starting at `from` skips that many entries: with 5 entries and 3
    // given, the last two are answered in slots 1 and 2. A negative number acts as 0, and one past
    // the end gives an empty table.
    for (std::size_t i = from > 0 ? static_cast<std::size_t>(from) : 0; i < entries.size(); ++i) {
      const KORUIEntry& entry = entries[i];
      lua_createtable(L, 0, 11);
      lua_pushinteger(L, static_cast<lua_Integer>(entry.sequence));
      lua_setfield(L, -2, "sequence");
      SetField(L, "kind", KORUIKindName(entry.kind));
      SetField(L, "event", entry.event);
      SetField(L, "name", entry.name);
      SetField(L, "title", entry.title);
      SetField(L, "text", entry.text);
      SetField(L, "content", entry.content);
      SetField(L, "answer", entry.answer);
      lua_pushboolean(L, entry.scripted);
      lua_setfield(L, -2, "scripted");
      lua_pushinteger(L, entry.result);
      lua_setfield(L, -2, "result");
      lua_createtable(L, static_cast<int>(entry.choices.size()), 0);
      for (std::size_t c = 0; c < entry.choices.size(); ++c) {
        lua_pushstring(L, entry.choices[c].c_str());
        // Lua lists start at 1, hence the shift from the C++ position.
        lua_rawseti(L, -2, static_cast<lua_Integer>(c + 1));
      }
      lua_setfield(L, -2, "choices");
      lua_rawseti(L, -2, slot++);
    }
    return 1;
  });
}

int JournalText(lua_State* L) {
  return Guarded(L, "host.journal_text", [&] {
    // The whole journal as one text, where Journal gives a table of lines.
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

// File > Open through the menu: the source and the chooser's dialogs are answered in the journal. A table
// of `status` (the driver's, as a number), `opened` (the paths of the documents opened, in order) and
// `errors` (one line per document that could not be opened).
int FileOpen(lua_State* L) {
  return Guarded(L, "host.file_open", [&] {
    // Documents that fail to open do not raise a script error here; they appear in the result, so
    // a script must look at status and errors itself.
    const KORFmuOpenResult result = KORFmuOpenDriver::OpenFromMenu();
    lua_createtable(L, 0, 3);
    lua_pushinteger(L, static_cast<lua_Integer>(result.status));
    lua_setfield(L, -2, "status");
    lua_createtable(L, static_cast<int>(result.documents.size()), 0);
    lua_Integer slot = 1;
    for (const KORDocumentRef& document : result.documents) {
      lua_pushstring(L, document->GetPhysicalPath().c_str());
      lua_rawseti(L, -2, slot++);
    }
    lua_setfield(L, -2, "opened");
    lua_createtable(L, static_cast<int>(result.errors.size()), 0);
    // Counting starts again for the second list. The two lists are independent: the same slot in
    // opened and errors does not mean the same document.
    slot = 1;
    for (const std::string& error : result.errors) {
      lua_pushstring(L, error.c_str());
      lua_rawseti(L, -2, slot++);
    }
    lua_setfield(L, -2, "errors");
    return 1;
  });
}

}  // namespace

void KORLuaOpenHost(lua_State* L) {
  // Must stay a true array ended by the null pair: luaL_newlib takes the table size from the
  // array's type and registers entries up to that pair.
  const luaL_Reg functions[] = {
      {"new", New},
      {"open", Open},
      {"file_open", FileOpen},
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
      {"tree", Tree},
      {"tree_select", TreeSelect},
      {"journal", Journal},
      {"journal_entries", JournalEntries},
      {"journal_text", JournalText},
      {"clear_journal", ClearJournal},
      {nullptr, nullptr},
  };
  luaL_newlib(L, functions);
  // Takes the library table off the stack, so nothing is left behind for the caller.
  lua_setglobal(L, "host");
  // The global app is the name with which KORAutomationResolution starts its expressions, so
  // renaming it would break recorded calls.
  KORLuaPushObject(L, KORAutomationApplication::Get()->AsDispatch());
  lua_setglobal(L, "app");
}
