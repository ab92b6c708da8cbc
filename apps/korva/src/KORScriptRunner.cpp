// The script runner: one fresh host session per run, with the module loaded, the script run and the
// session ended in the order the host would.
#include "KORScriptRunner.h"

#include "KORApplication.h"
#include "KORAutomationApplication.h"
#include "KORDlgMainWindow.h"
#include "KORFrame.h"
#include "KORHostLuaLibrary.h"
#include "KORIDBItemInt.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORModuleLoader.h"
#include "KORPdmStatusField.h"
#include "KORScriptEngine.h"
#include "KORSession.h"
#include "KORUIJournal.h"
#include "WinAutomationError.h"
#include "WinCom.h"
#include "WinDispatchObject.h"

namespace {

// What the host's integration layer asks of the current engine, offered to scripts as the application's item
// "IntegrationEngine": CopyObjectFile(object id, class id) and CopyAndOpenObject(object id, class id) answer
// the path of the item the engine gives, and raise the engine's failure.
class IntegrationEngine final : public KORDispatchObject {
 public:
  IntegrationEngine() : KORDispatchObject(u"IntegrationEngine") {
    AddMethod(u"CopyObjectFile", 1, 2, 2, [](const KORDispatchArgs& args) { return Copy(args, false); });
    AddMethod(u"CopyAndOpenObject", 2, 2, 2, [](const KORDispatchArgs& args) { return Copy(args, true); });
  }

 private:
  static KORVariant Copy(const KORDispatchArgs& args, bool open) {
    KORIVtiEngineManager_var manager(KORSession::GetPtrSession());
    KORBaseUnknown_var current;
    if (!manager || FAILED(manager->GetCurrentEngine(current)) || !current)
      throw KORAutomationError(E_FAIL, u"no integration engine is current");
    KORIVtiEngineInt_var engine(current.get());
    if (!engine) throw KORAutomationError(E_FAIL, u"the current engine is no integration engine");
    KORIDBItemInt_var item;
    const HRESULT hr = open ? engine->CopyAndOpenObject(args.Long(0), args.Short(1), item)
                            : engine->CopyObjectFile(args.Long(0), args.Short(1), item);
    if (FAILED(hr) || !item) throw KORAutomationError(FAILED(hr) ? hr : E_FAIL, u"the engine's copy failed");
    KORUnicodeString path;
    item->GetFilePath(path);
    return KORVariant(path.Std());
  }
};

// Everything a run starts fresh, and ends however the run goes.
class SessionScope {
 public:
  SessionScope() {
    Clear();
    KORApplicationFrame::Create(KORDlgMainWindow::Get());
    // The status bar shows the PDM connection when an integration module is loaded.
    KORPdmStatusField::Watch(KORSession::Create());
    KORComPtr<IDispatch> engine(new IntegrationEngine());
    KORAutomationApplication::Get()->RegisterItem(KORUnicodeString(u"IntegrationEngine"), engine.Get());
  }
  ~SessionScope() {
    KORAutomationApplication::Reset();
    KORSession::End();
    KORApplicationFrame::Destroy();
    KORApplication::Reset();
  }
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

 private:
  // The host's user-interface thread has COM initialised while a session runs (first in, last out); the
  // module's libraries load before it, so their load makes no COM call.
  KORComInitialization _com;
  static void Clear() {
    KORAutomationApplication::Reset();
    KORApplication::Reset();
    KORUIJournal::Instance().Reset();
  }
};

void PrintJournal(std::ostream& out) {
  out << "--- journal ---\n" << KORUIJournal::Instance().Print();
  out.flush();
}

}  // namespace

int KORRunScript(const KORScriptRunOptions& options, std::ostream& out, std::ostream& err) {
  if (options.script.empty()) {
    err << "korva run: no script given\n";
    return KORScriptRunNoSession;
  }
  // Declared first so that it unloads the libraries after everything made with their code is gone.
  KORModuleLoader loader;
  if (!options.moduleFolder.empty()) {
    for (const std::string& module : options.modules) {
      if (FAILED(loader.LoadFromFolder(options.moduleFolder, module))) {
        err << "korva run: the module library " << module << " does not load: " << loader.LastError() << '\n';
        return KORScriptRunNoSession;
      }
    }
  }
  int status = KORScriptRunSucceeded;
  {
    SessionScope session;
    KORApplication::SetBatch(options.batch);
    {
      KORScriptEngine engine(out);
      KORLuaOpenHost(engine.State());
      const bool ran = engine.RunFile(options.script, options.arguments);
      const KORScriptFailure& failure = engine.LastFailure();
      if (!ran && failure.exited) {
        status = failure.exitStatus;
      } else if (!ran) {
        err << "korva run: " << failure.message << '\n';
        if (!failure.file.empty() && failure.message.find(failure.file + ":" + std::to_string(failure.line)) == std::string::npos)
          err << "  at " << failure.file << ":" << failure.line << '\n';
        if (!failure.traceback.empty()) err << failure.traceback << '\n';
        status = KORScriptRunFailed;
      }
    }
    if (options.printJournal) PrintJournal(out);
  }
  return status;
}

void KORPrintRunHelp(std::ostream& out) {
  // korva takes the recorder's options before the runner sees the words; the help tells of them too.
  out << "usage: korva run [--journal] [--no-ui] [--modules DIR] [--record capture|replay [--record-file FILE]] SCRIPT [ARGS...]\n"
         "\n"
         "Runs the Lua script SCRIPT in a fresh host session with the module's libraries loaded: documents,\n"
         "commands, the user interface's windows (answered from queued answers or by default) and, when\n"
         "VANTOREL_INSTALL names a PDM installation, the PDM client. The script reads ARGS as arg[1], arg[2]...\n"
         "What a script sees (app, host, automation) is described in examples/README.md. Exits 0 when the\n"
         "script ends, 1 when it fails (its file and line are printed), 2 when no session could start.\n"
         "  korva run examples/demo.lua /tmp/demo\n"
         "\n"
         "Options (before SCRIPT):\n"
         "  --journal              print the user-interface journal at the end: every window shown, with its\n"
         "                         text and how it was answered\n"
         "                           korva run --journal examples/demo.lua\n"
         "  --no-ui                run the host in batch: nobody at the screen, so the module connects and runs\n"
         "                         its roads without user interface (the PDM's own login is still asked)\n"
         "                           korva run --no-ui examples/lifecycle.lua\n"
         "  --modules DIR          load the module's libraries from DIR\n"
         "                           korva run --modules build/debug/lib examples/demo.lua\n"
         "  --record MODE          run under the host's recorder: capture writes the session's journal and PDM\n"
         "                         choices to the record file, replay runs the script against it\n"
         "                           korva run --record capture examples/connect.lua\n"
         "  --record-file FILE     the record file (default korva_record.xml)\n"
         "                           korva run --record replay --record-file connect.xml examples/connect.lua\n"
         "  --help, -h             print this help\n";
}

namespace {
constexpr const char* kRunUsage =
    "usage: korva run [--journal] [--no-ui] [--modules DIR] [--record capture|replay [--record-file FILE]] SCRIPT [ARGS...]\n"
    "(korva run --help tells more)\n";
}  // namespace

int KORRunScriptCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                        KORScriptRunOptions options) {
  options.script.clear();
  options.arguments.clear();
  std::size_t i = 0;
  for (; i < words.size() && options.script.empty(); ++i) {
    const std::string& word = words[i];
    if (word == "--journal") {
      options.printJournal = true;
    } else if (word == "--no-ui") {
      options.batch = true;
    } else if (word == "--help" || word == "-h") {
      KORPrintRunHelp(out);
      return KORScriptRunSucceeded;
    } else if (word == "--modules") {
      if (++i == words.size()) {
        err << "korva run: --modules needs a folder\n";
        return KORScriptRunNoSession;
      }
      options.moduleFolder = words[i];
    } else if (word.starts_with("--")) {
      err << "korva run: unknown option " << word << "\n" << kRunUsage;
      return KORScriptRunNoSession;
    } else {
      options.script = word;
    }
  }
  if (options.script.empty()) {
    err << kRunUsage;
    return KORScriptRunNoSession;
  }
  options.arguments.assign(words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
  return KORRunScript(options, out, err);
}
