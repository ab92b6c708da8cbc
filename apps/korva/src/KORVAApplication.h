// KORVAApplication: the host application's start — its options, the loading of the module's libraries and
// the listing of what they registered.
#pragma once

#include "KORModuleLoader.h"
#include "KORRecord.h"

#include <ostream>
#include <string>
#include <vector>

class KORVAApplication {
 public:
  struct Options {
    std::string moduleFolder;  // empty: KOR_MODULE_PATH, else the lib folder beside the executable's bin
    bool listRegistrations = false;
    bool help = false;
  };

  // The host's recorder asked for a run: `--record capture|replay` and `--record-file FILE`.
  struct RecordOptions {
    bool enabled = false;
    KORRecord::Mode mode = KORRecord::Mode::Capture;
    std::string file = "korva_record.xml";
  };
  // Takes the record options out of the words of a run (those before its script); false with `error` for
  // an unknown mode or a missing value. The other words are left for the script runner.
  static bool TakeRecordOptions(std::vector<std::string>& words, RecordOptions& options, std::string& error);

  // Parses the command line; false with `error` set for an unknown or incomplete option.
  static bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);
  static void PrintUsage(std::ostream& out);
  // The folder the module's libraries are loaded from, following the options, the environment and the
  // executable's place.
  static std::string ModuleFolder(const Options& options);
  // The module's message catalogues and reference files: KORMsgCatalogPath and KORReffilesPath as set, else
  // the resources folder beside the bin folder of korva, when there is one.
  static void UseResourceFolder();

  // The module's libraries, in load order (each one's registration pass runs as it loads).
  static const std::vector<std::string>& ModuleLibraries();

  // Loads the module's libraries; false with the loader's reason in `error` when one cannot be loaded
  // (those loaded before it are unloaded again).
  bool LoadModules(const std::string& folder, std::string& error);
  // The dictionary entries the module's libraries made and their static objects, in order.
  void ListRegistrations(std::ostream& out) const;

  int Run(const Options& options, std::ostream& out, std::ostream& err);

 private:
  KORModuleLoader _loader;
};
