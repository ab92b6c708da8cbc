// The PDM's scripts run in a Lua sandbox, and the database connection through which the script table is
// written.
#include "KORPdmAutoScripts.h"

#include <filesystem>
#include <fstream>
#include <sstream>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "KORPdmAutoDialog.h"
#include "KORUIJournal.h"
#include "KORVtDispIds.h"

namespace {

namespace fs = std::filesystem;
namespace Id = KORVtDispId;

constexpr const char* ScriptWindow = "VantorelScript";
constexpr const char* ScriptTable = "RQX_SCRIPT_FILE";
// Enough for any script the PDM's users write; a loop without end is stopped there.
constexpr int kInstructionBudget = 50'000'000;
// The budget shrinks in steps of this size, so 50,000,000 instructions are used up at the 5,000th
// hook call. A smaller step stops a script more exactly but calls the hook more often.
constexpr int kHookEvery = 10'000;

// One Lua state for one script run, closed on whichever way the run ends. Open stores this
// object's address in the Lua registry, so it must stay in place while the state lives, and a copy
// would close the same state twice.
struct Sandbox {
  // Null when memory is short, so it has to be tested before Open uses it.
  lua_State* lua = luaL_newstate();
  std::string printed;
  int left = kInstructionBudget;
  ~Sandbox() {
    if (lua) lua_close(lua);
  }
};

Sandbox* SandboxOf(lua_State* lua) {
  // Lua callbacks receive only the state, so the registry leads them back to the Sandbox. The pop
  // leaves the stack as it was, which Print needs because it counts its arguments afterwards.
  lua_getfield(lua, LUA_REGISTRYINDEX, "korpdm.sandbox");
  auto* sandbox = static_cast<Sandbox*>(lua_touserdata(lua, -1));
  lua_pop(lua, 1);
  return sandbox;
}

// print writes into what the run journals, never to the client's own output.
int Print(lua_State* lua) {
  Sandbox* sandbox = SandboxOf(lua);
  const int count = lua_gettop(lua);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) sandbox->printed += "\t";
    // Converts a value of any type, and pushes the text, which the pop removes again. print(1,
    // nil) becomes "1", a tab, "nil" and a line end.
    sandbox->printed += luaL_tolstring(lua, i, nullptr);
    lua_pop(lua, 1);
  }
  sandbox->printed += "\n";
  return 0;
}

void Budget(lua_State* lua, lua_Debug*) {
  Sandbox* sandbox = SandboxOf(lua);
  // The count is not reset between running the file and calling its function, so both share one
  // budget.
  sandbox->left -= kHookEvery;
  // luaL_error does not return; it unwinds to the protected call around the script. The count
  // stays at or below zero, so later hook calls raise the error again.
  if (sandbox->left <= 0) luaL_error(lua, "the script ran too long");
}

// The libraries a script may use: no io, os, package, debug, and no loading of other code.
void Open(Sandbox& sandbox) {
  lua_State* lua = sandbox.lua;
  // Must be in place before print or the hook can run, since both look it up. Lua stores the bare
  // pointer and does not free it.
  lua_pushlightuserdata(lua, &sandbox);
  lua_setfield(lua, LUA_REGISTRYINDEX, "korpdm.sandbox");
  const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},     {LUA_TABLIBNAME, luaopen_table},
                                {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math},
                                {LUA_UTF8LIBNAME, luaopen_utf8}};
  for (const luaL_Reg& library : libraries) {
    // The last argument makes the library a global. The call also leaves the library on the stack,
    // hence the pop.
    luaL_requiref(lua, library.name, library.func, 1);
    lua_pop(lua, 1);
  }
  // Some of these come with the base library, so they are removed after it is opened. Setting a
  // name that was not there to nil changes nothing.
  for (const char* name : {"dofile", "loadfile", "load", "require", "collectgarbage"}) {
    lua_pushnil(lua);
    lua_setglobal(lua, name);
  }
  // string.dump would hand out byte code that nothing here may load; the metatable keeps string methods.
  lua_getglobal(lua, LUA_STRLIBNAME);
  // Method calls on strings look in this same table, so ("x"):dump() is gone as well.
  lua_pushnil(lua);
  lua_setfield(lua, -2, "dump");
  lua_pop(lua, 1);
  lua_pushcfunction(lua, Print);
  lua_setglobal(lua, "print");
  // Set last, so opening the libraries uses none of the script's budget.
  lua_sethook(lua, Budget, LUA_MASKCOUNT, kHookEvery);
}

// Expects the table on top of the stack; the pushed value moves it to -2 and is popped by the
// assignment.
void SetField(lua_State* lua, const char* name, lua_Integer value) {
  lua_pushinteger(lua, value);
  lua_setfield(lua, -2, name);
}
void SetField(lua_State* lua, const char* name, const std::string& value) {
  // Passing the length keeps text with zero bytes whole.
  lua_pushlstring(lua, value.data(), value.size());
  lua_setfield(lua, -2, name);
}

// The objects the rows name, as the script is handed them; `listed` what the journal shows of them.
void PushObjects(lua_State* lua, KORPdmSession& session, const KORPdmRecordList* rows, std::string& listed) {
  // Pushed even when there are no rows, so the script gets an empty table instead of nil, and the
  // one argument that lua_pcall counts on is there.
  lua_newtable(lua);
  if (!rows) return;
  for (int row = 0; row < rows->RecordCount(); ++row) {
    // The status of the two reads is ignored, so both start from 0.
    int32_t objectId = 0, classId = 0;
    (void)rows->GetValueAsInteger(row, "OBJECT_ID", objectId);
    (void)rows->GetValueAsInteger(row, "CLASS_ID", classId);
    lua_newtable(lua);
    SetField(lua, "class_id", classId);
    SetField(lua, "object_id", objectId);
    // Class 5 and object 12 are listed as "5/12 part.prt A; ". Without a stored object, the name
    // and revision are left out.
    listed += std::to_string(classId) + "/" + std::to_string(objectId);
    KORPdmObjectInfo info;
    // A failed lookup does not stop the run: the script still gets the two ids, but the other
    // fields are nil.
    if (session.ObjectStore().RetrieveObject({static_cast<int16_t>(classId), objectId}, info)) {
      SetField(lua, "file_name", info.fileName);
      SetField(lua, "revision", info.revision);
      SetField(lua, "state", info.state);
      listed += " " + info.fileName + " " + info.revision;
    }
    listed += "; ";
    // Rows count from 0 and Lua tables from 1, so row 0 lands at index 1 and ipairs finds it. The
    // call also pops the entry.
    lua_rawseti(lua, -2, row + 1);
  }
}

// The file the table registers the function in: a plain name of the script folder.
KORPdmStatus ScriptFile(KORPdmSession& session, const std::string& function, std::string& path) {
  // The function name travels as a parameter and not inside the SELECT text, so quotes in it
  // cannot alter the statement.
  KORPdmRecordList parameters, found;
  if (auto status = parameters.AddHeader("SCRIPT_NAME", 257, KORPdmType::Text); !status) return status;
  if (auto status = parameters.SetValueAsString(0, "SCRIPT_NAME", function); !status) return status;
  if (auto status = session.Query().RunSelect("SELECT FILE_NAME FROM " + std::string(ScriptTable) +
                                                   " WHERE SCRIPT_NAME = $SCRIPT_NAME",
                                               &parameters, 1, found);
      !status)
    return status;
  // Has its own status code, so callers can tell an unregistered function from a failure.
  if (found.RecordCount() == 0)
    return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no script registers the function " + function);
  const std::string file = found.GetValue(0, "FILE_NAME").AsString();
  const fs::path name(file);
  // "move.lua" passes, while "sub/move.lua" and an absolute path are refused. "." and ".." are
  // named separately because filename() returns them unchanged.
  if (file.empty() || name.has_parent_path() || name != name.filename() || file == "." || file == "..")
    return KORPdmStatus::Failure("the script file " + file + " is no file of the script folder");
  const std::string folder = session.ConfigValue("$Local\\Directory Structure\\ScriptDirectory").value_or("");
  if (folder.empty()) return KORPdmStatus::Failure("the PDM has no script folder");
  path = (fs::path(folder) / name).string();
  return KORPdmStatus::Ok();
}

// Called for refusals, failed runs and completed runs alike. The entry is built as a shown dialog
// and then marked as a script event.
void Journal(const std::string& function, const std::string& text, const std::string& content) {
  KORUIEntry run = KORPdmAutoDialogShown(ScriptWindow, function, text, content);
  run.event = "script";
  KORUIJournal::Instance().Record(run);
}

// A database of a connected session: its sites and the writes of its plain tables.
class Site final : public KORPdmAutoObject {
 public:
  explicit Site(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtSite", std::move(state)) {
    Register(this, {{kGet, u"IsPrimary", Id::Site::IsPrimary, 0, 0, &Site::GetIsPrimary}});
  }

 private:
  // This client's databases have one site, which is their primary one.
  KORVariant GetIsPrimary(const KORDispatchArgs&) { return KORVariant(true); }
};

// A step on the path Database.Sites.CurrentSite.IsPrimary. Each step makes a new object and keeps
// no data beyond the shared state.
class Sites final : public KORPdmAutoObject {
 public:
  explicit Sites(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtSites", std::move(state)) {
    Register(this, {{kGet, u"CurrentSite", Id::Sites::CurrentSite, 0, 0, &Sites::GetCurrentSite}});
  }

 private:
  KORVariant GetCurrentSite(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<Site>(State())); }
};

// Keeps the session's number and not a pointer, so each call looks the session up again through
// the state.
class ConnectedDatabase final : public KORPdmAutoObject {
 public:
  ConnectedDatabase(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtConnectedDatabase", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"Sites", Id::ConnectedDatabase::Sites, 0, 0, &ConnectedDatabase::GetSites},
        {kCall, u"InsertIntoTable", Id::ConnectedDatabase::InsertIntoTable, 2, 3, &ConnectedDatabase::InsertIntoTable},
        {kCall, u"TransactionCommit", Id::ConnectedDatabase::TransactionCommit, 0, 0, &ConnectedDatabase::TransactionCommit},
    });
  }

 private:
  KORVariant GetSites(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<Sites>(State())); }
  // (table, record list, flag): the rows appended, all or none, in a transaction of their own.
  KORPdmStatus InsertIntoTable(const KORDispatchArgs& args) {
    return State()->Session(_usid).ObjectStore().InsertIntoTable(KORPdmAutoArgText(args, 0), KORPdmAutoRecordListArg(args, 1));
  }
  // Each insert commits as it is made: nothing is left to commit.
  KORPdmStatus TransactionCommit(const KORDispatchArgs&) {
    (void)State()->Session(_usid).User();
    return KORPdmStatus::Ok();
  }
  int32_t _usid;
};

class DatabaseConnection final : public KORPdmAutoObject {
 public:
  DatabaseConnection(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtDatabaseConnection", std::move(state)), _usid(usid) {
    Register(this, {{kGet, u"Database", Id::DatabaseConnection::Database, 0, 0, &DatabaseConnection::GetDatabase}});
  }

 private:
  KORVariant GetDatabase(const KORDispatchArgs&) {
    (void)State()->Session(_usid).User();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ConnectedDatabase>(State(), _usid));
  }
  int32_t _usid;
};

}  // namespace

// Finds the file, runs it once so that it defines its functions, then calls the named one with the
// table of objects. What the script returns goes into the journal; the caller gets success or the
// reason of the failure. objects may be null.
KORPdmStatus KORPdmAutoInvokeScript(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& function,
                                    const KORPdmRecordList* objects) {
  KORPdmSession& session = state->Session(usid);
  (void)session.User();
  std::string path;
  if (auto status = ScriptFile(session, function, path); !status) {
    Journal(function, "refused: " + status.Message(), "");
    return status;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string file = fs::path(path).filename().string();
  // Reading through the buffer leaves this stream's own state alone, so the test catches a file
  // that could not be opened. An empty file passes and fails later, for defining no function.
  if (!in) {
    Journal(function, "refused: the script file " + file + " cannot be read", "");
    return KORPdmStatus::Failure("the script file " + path + " cannot be read");
  }
  Sandbox sandbox;
  if (!sandbox.lua) return KORPdmStatus::Failure("no script engine");
  Open(sandbox);
  lua_State* lua = sandbox.lua;
  // The @ marks the name as a file name, so Lua's messages begin like "move.lua:12:".
  const std::string chunk = "@" + file;
  std::string listed;
  std::string answer;
  bool ran = false;
  // Text only: a precompiled chunk could break out of the sandbox.
  if (luaL_loadbufferx(lua, text.str().data(), text.str().size(), chunk.c_str(), "t") == LUA_OK &&
      lua_pcall(lua, 0, 0, 0) == LUA_OK) {
    // The function exists only after the file itself has run, so the lookup has to follow that
    // call.
    lua_getglobal(lua, function.c_str());
    if (!lua_isfunction(lua, -1)) {
      // The value that is no function is replaced by a message, so the failure branch below finds
      // its reason on top of the stack as in the other cases.
      lua_pop(lua, 1);
      lua_pushstring(lua, (file + " defines no function " + function).c_str());
    } else {
      // Leaves the table above the function, the order in which lua_pcall expects them.
      PushObjects(lua, session, objects, listed);
      // One result is asked for: a script that returns nothing yields nil, journaled as "nothing",
      // and further results are dropped.
      if (lua_pcall(lua, 1, 1, 0) == LUA_OK) {
        ran = true;
        answer = lua_isnil(lua, -1) ? "nothing" : luaL_tolstring(lua, -1, nullptr);
      }
    }
  }
  if (!ran) {
    // Loading, running the file and calling the function each leave their error on top of the
    // stack. A script may raise a table or another value that is no text, and then the fixed
    // phrase stands in.
    const std::string why = lua_isstring(lua, -1) ? lua_tostring(lua, -1) : "the script failed";
    Journal(function, file + ": " + function + " failed: " + why, sandbox.printed);
    return KORPdmStatus::Failure("script " + file + ": " + why);
  }
  // The list ends with "; ", so the text reads like "ran on 5/12 part.prt A; answered nothing".
  Journal(function, file + ": " + function + " ran on " + listed + "answered " + answer, sandbox.printed);
  return KORPdmStatus::Ok();
}

KORComPtr<IDispatch> KORPdmMakeDatabaseConnection(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<DatabaseConnection>(state, usid);
}
