// The script engine: a Lua state with the automation bridge, the running of chunks under a message handler
// that records the failing script line, and `print` into the engine's output.
#include "KORScriptEngine.h"

#include "KORLuaDispatch.h"

#include <lua.hpp>

#include <charconv>
#include <filesystem>

namespace {

const char* const kEngineKey = "KORScriptEngine.output";
const char* const kExitMeta = "KORScriptEngine.exit";

// os.exit([status]): raises an exit value that no script error handling mistakes for a failure message.
int Exit(lua_State* L) {
  int status = EXIT_SUCCESS;
  if (lua_isboolean(L, 1))
    status = lua_toboolean(L, 1) ? EXIT_SUCCESS : EXIT_FAILURE;
  else if (!lua_isnoneornil(L, 1))
    status = static_cast<int>(luaL_checkinteger(L, 1));
  lua_createtable(L, 0, 1);
  lua_pushinteger(L, status);
  lua_setfield(L, -2, "status");
  luaL_setmetatable(L, kExitMeta);
  return lua_error(L);
}

bool IsExit(lua_State* L, int index) {
  if (!lua_istable(L, index) || !lua_getmetatable(L, index)) return false;
  luaL_getmetatable(L, kExitMeta);
  const bool exit = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return exit;
}

int ExitToString(lua_State* L) {
  lua_getfield(L, 1, "status");
  lua_pushfstring(L, "os.exit(%d)", static_cast<int>(lua_tointeger(L, -1)));
  return 1;
}

// print(...) as Lua's own, into the engine's stream.
int Print(lua_State* L) {
  auto* out = static_cast<std::ostream*>(lua_touserdata(L, lua_upvalueindex(1)));
  const int count = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    std::size_t length = 0;
    const char* text = luaL_tolstring(L, i, &length);
    if (i > 1) out->put('\t');
    out->write(text, static_cast<std::streamsize>(length));
    lua_pop(L, 1);
  }
  out->put('\n');
  out->flush();
  return 0;
}

// The text of an error value: a string, the `message` of an automation error, or what __tostring gives.
void PushMessage(lua_State* L, int index) {
  index = lua_absindex(L, index);
  if (lua_type(L, index) == LUA_TSTRING) {
    lua_pushvalue(L, index);
    return;
  }
  if (lua_type(L, index) == LUA_TTABLE) {
    lua_getfield(L, index, "message");
    if (lua_type(L, -1) == LUA_TSTRING) return;
    lua_pop(L, 1);
  }
  if (luaL_getmetafield(L, index, "__tostring") != LUA_TNIL) {
    lua_pop(L, 1);
    luaL_tolstring(L, index, nullptr);
    return;
  }
  lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, index));
}

// Message handler: runs where the error was raised, before the stack unwinds, so the failing script line is
// still known. Answers a table {message, file, line, code, traceback}.
int Handler(lua_State* L) {
  if (IsExit(L, 1)) return 1;  // an exit passes as it is
  lua_createtable(L, 0, 5);
  PushMessage(L, 1);
  lua_setfield(L, -2, "message");
  if (lua_type(L, 1) == LUA_TTABLE) {
    lua_getfield(L, 1, "code");
    lua_setfield(L, -2, "code");
  }
  lua_Debug ar;
  for (int level = 1; lua_getstack(L, level, &ar); ++level) {
    if (!lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0) continue;
    lua_pushstring(L, ar.source[0] == '@' || ar.source[0] == '=' ? ar.source + 1 : ar.short_src);
    lua_setfield(L, -2, "file");
    lua_pushinteger(L, ar.currentline);
    lua_setfield(L, -2, "line");
    break;
  }
  luaL_traceback(L, L, nullptr, 1);
  lua_setfield(L, -2, "traceback");
  return 1;
}

std::string FieldText(lua_State* L, int table, const char* field) {
  lua_getfield(L, table, field);
  std::string text;
  if (const char* value = lua_tostring(L, -1)) text = value;
  lua_pop(L, 1);
  return text;
}

lua_Integer FieldInteger(lua_State* L, int table, const char* field) {
  lua_getfield(L, table, field);
  const lua_Integer value = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return value;
}

}  // namespace

void KORScriptEngine::Closer::operator()(lua_State* L) const { lua_close(L); }

KORScriptEngine::KORScriptEngine(std::ostream& output) : _output(output), _state(luaL_newstate()) {
  lua_State* L = _state.get();
  if (!L) throw std::bad_alloc();
  luaL_openlibs(L);
  KORLuaOpenAutomation(L);
  lua_pushlightuserdata(L, &_output);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kEngineKey);
  lua_pushcclosure(L, Print, 1);
  lua_setglobal(L, "print");
  luaL_newmetatable(L, kExitMeta);
  lua_pushcfunction(L, ExitToString);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);
  lua_getglobal(L, "os");
  lua_pushcfunction(L, Exit);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);
}

KORScriptEngine::~KORScriptEngine() = default;

void KORScriptEngine::SetGlobalObject(const std::string& name, IUnknown* object) {
  lua_State* L = _state.get();
  KORLuaPushObject(L, object);
  lua_setglobal(L, name.c_str());
}

bool KORScriptEngine::RunFile(const std::string& path, const std::vector<std::string>& args) {
  lua_State* L = _state.get();
  lua_createtable(L, static_cast<int>(args.size()), 1);
  lua_pushstring(L, path.c_str());
  lua_rawseti(L, -2, 0);
  for (std::size_t i = 0; i < args.size(); ++i) {
    lua_pushlstring(L, args[i].data(), args[i].size());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  lua_setglobal(L, "arg");

  // Scripts find the modules they `require` beside them first.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "path");
  const std::string searchPath = (folder.empty() ? std::string("./?.lua;") : folder + "/?.lua;") + lua_tostring(L, -1);
  lua_pop(L, 1);
  lua_pushstring(L, searchPath.c_str());
  lua_setfield(L, -2, "path");
  lua_pop(L, 1);

  const int status = luaL_loadfilex(L, path.c_str(), "t");
  if (status == LUA_OK) {
    for (const std::string& value : args) lua_pushlstring(L, value.data(), value.size());
  }
  return Run(status, static_cast<int>(args.size()));
}

bool KORScriptEngine::RunString(std::string_view code, const std::string& chunkName) {
  lua_State* L = _state.get();
  const std::string name = "=" + chunkName;
  return Run(luaL_loadbufferx(L, code.data(), code.size(), name.c_str(), "t"), 0);
}

bool KORScriptEngine::Run(int loadStatus, int argCount) {
  lua_State* L = _state.get();
  _failure = {};
  if (loadStatus != LUA_OK) {
    RecordLoadFailure();
    return false;
  }
  const int chunk = lua_gettop(L) - argCount;
  lua_pushcfunction(L, Handler);
  lua_insert(L, chunk);
  const int status = lua_pcall(L, argCount, 0, chunk);
  if (status == LUA_OK) {
    lua_settop(L, chunk - 1);
    return true;
  }
  const int report = lua_gettop(L);
  if (IsExit(L, report)) {
    _failure.exited = true;
    _failure.exitStatus = static_cast<int>(FieldInteger(L, report, "status"));
    _failure.message = "os.exit(" + std::to_string(_failure.exitStatus) + ")";
  } else if (lua_type(L, report) == LUA_TTABLE) {
    _failure.message = FieldText(L, report, "message");
    _failure.file = FieldText(L, report, "file");
    _failure.line = static_cast<int>(FieldInteger(L, report, "line"));
    _failure.code = static_cast<HRESULT>(static_cast<std::uint32_t>(FieldInteger(L, report, "code")));
    _failure.traceback = FieldText(L, report, "traceback");
  } else {
    // The handler itself failed (out of memory): only the raw value is left.
    const char* text = lua_tostring(L, report);
    _failure.message = text ? text : "script failed";
  }
  lua_settop(L, chunk - 1);
  return false;
}

// A chunk that does not load: the parser's message reads "file:line: why".
void KORScriptEngine::RecordLoadFailure() {
  lua_State* L = _state.get();
  const char* text = lua_tostring(L, -1);
  _failure.message = text ? text : "script could not be loaded";
  lua_pop(L, 1);
  // "path:12: ..." — the path may itself hold colons, so the line is the last number between colons
  // before the text.
  const std::string& m = _failure.message;
  for (std::size_t colon = m.find(':'); colon != std::string::npos; colon = m.find(':', colon + 1)) {
    const std::size_t next = m.find(':', colon + 1);
    if (next == std::string::npos) break;
    int line = 0;
    auto [end, error] = std::from_chars(m.data() + colon + 1, m.data() + next, line);
    if (error == std::errc() && end == m.data() + next && line > 0) {
      _failure.file = m.substr(0, colon);
      _failure.line = line;
      break;
    }
  }
}
