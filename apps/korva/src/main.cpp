// korva: the host application — starts the host, loads the module's libraries and, on request, lists what
// they registered.
#include "KORVAApplication.h"

#include <iostream>

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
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
