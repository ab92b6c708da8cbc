// KORScriptEngine: one Lua state, standing in for the host's script language, with the automation bridge;
// runs script files and strings and says where and why a script failed.
#pragma once

#include "WinHResult.h"
#include "WinUnknown.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

// Why the last run failed. `file` and `line` are those of the innermost script code running at the error
// (for a syntax error, where the parser stopped); `code` is the HRESULT of an automation failure, else 0.
struct KORScriptFailure {
  std::string file;
  int line = 0;
  HRESULT code = 0;
  std::string message;    // as the error reads, "demo.lua:12: Open: ..." for errors raised with a position
  std::string traceback;  // the script's call stack at the error
  // os.exit ends the script rather than the process: the run stops there with this status.
  bool exited = false;
  int exitStatus = 0;
};

class KORScriptEngine {
 public:
  // A fresh state: the standard libraries, `automation`, a `print` writing to `output`, and an `os.exit`
  // that stops the script (the host session must still end in order).
  explicit KORScriptEngine(std::ostream& output);
  ~KORScriptEngine();
  KORScriptEngine(const KORScriptEngine&) = delete;
  KORScriptEngine& operator=(const KORScriptEngine&) = delete;

  lua_State* State() const { return _state.get(); }
  std::ostream& Output() const { return _output; }

  // A global the scripts see; null clears it.
  void SetGlobalObject(const std::string& name, IUnknown* object);

  // Runs the file with `args` as its `...` and as the global `arg` (arg[0] is the path); `require` looks
  // beside it first. False on failure, with LastFailure() telling where and why.
  bool RunFile(const std::string& path, const std::vector<std::string>& args = {});
  // Runs text as a chunk of that name (the name appears in messages as the file).
  bool RunString(std::string_view code, const std::string& chunkName);

  const KORScriptFailure& LastFailure() const { return _failure; }

 private:
  struct Closer {
    void operator()(lua_State* L) const;
  };
  bool Run(int loadStatus, int argCount);
  void RecordLoadFailure();

  std::ostream& _output;
  std::unique_ptr<lua_State, Closer> _state;
  KORScriptFailure _failure;
};
