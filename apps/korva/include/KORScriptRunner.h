// The runner behind `korva run SCRIPT [ARGS]`: a script in a fresh host session, the module's libraries
// loaded through the host's module loader, an exit status, and the journal printed on request.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct KORScriptRunOptions {
  std::string script;
  std::vector<std::string> arguments;
  // Folder of the module's libraries; empty loads none (the application has loaded them itself).
  std::string moduleFolder;
  std::vector<std::string> modules = {"KORVtiDLL", "KORVtiCommands", "KORVtiLargeAssembly"};
  bool printJournal = false;
  // The host in batch (--no-ui): nobody at the screen, so the module connects without user interface.
  bool batch = false;
};

// Exit statuses of a run.
enum KORScriptRunStatus {
  KORScriptRunSucceeded = 0,
  KORScriptRunFailed = 1,    // the script raised an error (its file and line are printed)
  KORScriptRunNoSession = 2, // bad command line, or a module library that does not load
};

// Runs the script: a new host session (journal, event loop, application frame, documents, application
// object all fresh), the script's `print` to `out`, failures and the journal (when asked) to `err` and
// `out`. The session ends before it returns, the module libraries are unloaded last.
int KORRunScript(const KORScriptRunOptions& options, std::ostream& out, std::ostream& err);

// The help of `korva run`: what it does, its options, an example of each.
void KORPrintRunHelp(std::ostream& out);

// `korva run` from the words after "run": [--journal] [--no-ui] [--modules DIR] SCRIPT [ARGS...]. Words after the
// script are the script's own. `defaults` gives what the words do not say (the application's module
// folder and libraries); --modules replaces its folder.
int KORRunScriptCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                        KORScriptRunOptions defaults = {});
