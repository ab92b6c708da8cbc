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
  // The runner loads the module's libraries itself, inside the session it starts for the script.
  if (!arguments.empty() && arguments[0] == "run") {
    KORScriptRunOptions defaults;
    defaults.moduleFolder = KORVAApplication::ModuleFolder(KORVAApplication::Options{});
    defaults.modules = KORVAApplication::ModuleLibraries();
    return KORRunScriptCommand({arguments.begin() + 1, arguments.end()}, std::cout, std::cerr, defaults);
  }
  KORVAApplication::Options options;
  std::string error;
  if (!KORVAApplication::ParseOptions(arguments, options, error)) {
    std::cerr << "korva: " << error << "\n";
    KORVAApplication::PrintUsage(std::cerr);
    return 2;
  }
  KORVAApplication application;
  return application.Run(options, std::cout, std::cerr);
}
