// korva: the host application — starts the host, loads the module's libraries and, on request, lists what
// they registered or runs a script in a fresh session.
#include "KORPdmAutomation.h"
#include "KORScriptRunner.h"
#include "KORVAApplication.h"

#include <cstdlib>
#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // The PDM client installed on this machine, as its installer would have registered it: the installation
  // named by VANTOREL_INSTALL, when set.
  if (const char* installation = std::getenv("VANTOREL_INSTALL"); installation && *installation) {
    if (FAILED(KORPdmRegisterAutomationFromEnvironment()))
      std::cerr << "korva: the PDM installation " << installation << " could not be registered\n";
  }
  KORVAApplication::UseResourceFolder();
  // The runner loads the module's libraries itself, inside the session it starts for the script.
  if (!arguments.empty() && arguments[0] == "run") {
    KORScriptRunOptions defaults;
    defaults.moduleFolder = KORVAApplication::ModuleFolder(KORVAApplication::Options{});
    defaults.modules = KORVAApplication::ModuleLibraries();
    std::vector<std::string> words(arguments.begin() + 1, arguments.end());
    KORVAApplication::RecordOptions record;
    std::string error;
    KORRecordSession recorder;
    if (!KORVAApplication::TakeRecordOptions(words, record, error) ||
        (record.enabled && !recorder.Start(record.mode, record.file, error))) {
      std::cerr << "korva run: " << error << "\n";
      return 2;
    }
    int status = KORRunScriptCommand(words, std::cout, std::cerr, defaults);
    if (record.enabled) {
      const bool replay = record.mode == KORRecord::Mode::Replay;
      if (recorder.Stop(error)) {
        std::cout << (replay ? "korva: the replay ran as its capture " : "korva: session captured in ") << record.file
                  << "\n";
      } else if (replay) {
        // Reported, not failed: the PDM's own dialogs are in the journal too, and a replay skips them.
        std::cout << "korva: the replay took another course than its capture: " << error << "\n";
      } else {
        std::cerr << "korva: " << error << "\n";
        if (status == 0) status = 1;
      }
    }
    return status;
  }
  KORVAApplication::Options options;
  // Run without arguments, korva tells what it does rather than load the module and stop.
  if (arguments.empty()) options.help = true;
  std::string error;
  if (!KORVAApplication::ParseOptions(arguments, options, error)) {
    std::cerr << "korva: " << error << " (korva --help tells more)\n";
    return 2;
  }
  KORVAApplication application;
  return application.Run(options, std::cout, std::cerr);
}
