// korva: the host application — starts the host, loads the module's libraries and, on request, lists what
// they registered or runs a script in a fresh session.
#include "KORScriptRunner.h"
#include "KORVAApplication.h"

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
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
