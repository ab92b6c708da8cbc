// The host application's start: options, module folder, loading the module and listing its registrations.
#include "KORVAApplication.h"

#include "KORDictionary.h"
#include "KOREnvironment.h"
#include "KORLibraryStatics.h"
#include "KORScriptRunner.h"

#include <cstdlib>
#include <filesystem>

namespace {

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// added later. Until it gets a case, such an entry is listed as "?".
const char* EntryKindName(KORDictionaryEntryKind kind) {
  switch (kind) {
    case KORDictionaryEntryKind::CreateByName: return "create-by-name";
    case KORDictionaryEntryKind::ClassInterface: return "class-interface";
    case KORDictionaryEntryKind::InterfaceId: return "interface-id";
  }
  return "?";
}

// An entry without class metadata is listed with "-", so ListRegistrations may pass its pointer
// unchecked. A kind outside the four cases gives "?".
const char* ClassKindName(const KORMetaClass* meta) {
  if (!meta) return "-";
  switch (meta->GetKind()) {
    case KORImplementation: return "implementation";
    case KORDataExtension: return "data extension";
    case KORCodeExtension: return "code extension";
    case KORInterface: return "interface";
  }
  return "?";
}

std::string OrDash(const std::string& text) { return text.empty() ? "-" : text; }

// The link /proc/self/exe names the running program wherever it was started from: for
// /opt/korva/bin/korva the result is /opt/korva/bin. When the link can't be read, the result is
// ".", the current directory.
std::string ExecutableFolder() {
  std::error_code failed;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  return failed ? std::string(".") : self.parent_path().string();
}

}  // namespace

// Walks the words once and stops at the first one it can't take. What the words before it set
// stays in options, so a caller must not use options after false.
bool KORVAApplication::ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--list-registrations") {
      options.listRegistrations = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--modules") {
      // A missing and an empty folder are both refused, because an empty moduleFolder tells
      // ModuleFolder that no option was given.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        error = "--modules needs a folder";
        return false;
      }
      options.moduleFolder = arguments[++i];
    } else {
      error = "unknown option " + argument;
      return false;
    }
  }
  return true;
}

// Sorts the words before the script into record options and the rest, which is collected in kept.
// words is replaced only at the end, so a failure leaves it as it was. For --record capture
// --modules lib demo.lua, words becomes --modules lib demo.lua and options is enabled in capture
// mode.
bool KORVAApplication::TakeRecordOptions(std::vector<std::string>& words, RecordOptions& options, std::string& error) {
  std::vector<std::string> kept;
  std::size_t i = 0;
  // The first word without two leading dashes is the script. The loop stops there, so a --record
  // among the script's own arguments isn't taken.
  for (; i < words.size() && words[i].starts_with("--"); ++i) {
    const std::string& word = words[i];
    if (word == "--record" || word == "--record-file") {
      if (i + 1 >= words.size() || words[i + 1].empty()) {
        error = word + " needs a value";
        return false;
      }
      const std::string& value = words[++i];
      // The file alone doesn't start a recording: --record sets enabled, and main starts the
      // recorder only then.
      if (word == "--record-file") {
        options.file = value;
        continue;
      }
      if (value != "capture" && value != "replay") {
        error = "--record takes capture or replay, not " + value;
        return false;
      }
      options.enabled = true;
      options.mode = value == "capture" ? KORRecord::Mode::Capture : KORRecord::Mode::Replay;
      continue;
    }
    kept.push_back(word);
    // The runner's own option with a value: its value is no script.
    if (word == "--modules" && i + 1 < words.size()) kept.push_back(words[++i]);
  }
  kept.insert(kept.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
  words = std::move(kept);
  return true;
}

void KORVAApplication::PrintUsage(std::ostream& out) {
  out << "korva: the KORVA host application. It loads the PDM integration module's libraries (KORVtiDLL,\n"
         "KORVtiCommands, KORVtiLargeAssembly) and runs scripts in a host session as a user would work in it.\n"
         "\n"
         "usage: korva [--modules DIR] --list-registrations\n"
         "       korva run [OPTIONS] SCRIPT [ARGS...]\n"
         "       korva --help | korva run --help\n"
         "\n"
         "Commands:\n"
         "  --list-registrations   load the module and print what its libraries entered in the host's\n"
         "                         dictionary (classes, interfaces, factories) and the static objects they\n"
         "                         built, in order\n"
         "                           korva --list-registrations\n"
         "  run SCRIPT [ARGS...]   run a Lua script in a fresh host session with the module loaded (its options\n"
         "                         below; what a script sees is described in examples/README.md)\n"
         "                           korva run examples/demo.lua /tmp/demo\n"
         "\n"
         "Options:\n"
         "  --modules DIR          load the module's libraries from DIR (default: KOR_MODULE_PATH when set, else\n"
         "                         the lib folder beside korva's bin folder)\n"
         "                           korva --modules build/release/lib --list-registrations\n"
         "  --help, -h             print this help\n"
         "\n"
         "Environment:\n"
         "  VANTOREL_INSTALL       the PDM installation (made by vantorel-admin init) korva uses as the installed\n"
         "                         PDM client\n"
         "                           VANTOREL_INSTALL=/tmp/pdm korva run examples/save.lua\n"
         "  VANTOREL_DB_PASSWORD   the connection secret of that installation's database, for a database catalogued\n"
         "                         with one (vantorel-admin init catalogues none: the files' modes guard it)\n"
         "\n";
  KORPrintRunHelp(out);
}

// The option wins over the environment, and the environment over the default; a variable set to an
// empty text counts as not set. For korva run, main passes empty Options, so only the last two
// apply.
std::string KORVAApplication::ModuleFolder(const Options& options) {
  if (!options.moduleFolder.empty()) return options.moduleFolder;
  if (const char* fromEnvironment = std::getenv("KOR_MODULE_PATH"); fromEnvironment && *fromEnvironment)
    return fromEnvironment;
  // From /opt/korva/bin this gives /opt/korva/lib. With the fallback "." the parent is empty and
  // the result is lib, relative to the current directory.
  return (std::filesystem::path(ExecutableFolder()).parent_path() / "lib").string();
}

void KORVAApplication::UseResourceFolder() {
  const std::filesystem::path resources = std::filesystem::path(ExecutableFolder()).parent_path() / "resources";
  std::error_code error;
  // The error_code form doesn't throw. A missing folder and one that can't be examined both leave
  // the environment untouched.
  if (!std::filesystem::is_directory(resources, error)) return;
  // Each variable the user set is kept as set; the message catalogues and the reference files (the behaviour
  // tables) are both shipped in that folder.
  for (const char* variable : {"KORMsgCatalogPath", "KORReffilesPath"}) {
    if (const char* set = KORGetEnv(variable); set && *set) continue;
    KORPutEnv((std::string(variable) + "=" + resources.string()).c_str());
  }
}

// The list is built at the first call and lives until the program ends, so the reference stays
// valid. main hands the same list to the script runner.
const std::vector<std::string>& KORVAApplication::ModuleLibraries() {
  static const std::vector<std::string> libraries{"KORVtiDLL", "KORVtiCommands", "KORVtiLargeAssembly"};
  return libraries;
}

bool KORVAApplication::LoadModules(const std::string& folder, std::string& error) {
  for (const std::string& library : ModuleLibraries()) {
    if (FAILED(_loader.LoadFromFolder(folder, library))) {
      // The reason is read before UnloadAll, so nothing the unloading does to the loader's last
      // error can reach the caller.
      error = _loader.LastError();
      _loader.UnloadAll();
      return false;
    }
  }
  return true;
}

void KORVAApplication::ListRegistrations(std::ostream& out) const {
  // The dictionary's own order, which is the order of the libraries' passes.
  std::vector<KORDictionaryEntry> ordered;
  // Only entries whose library this loader holds are kept; anything else registered in the process
  // stays out of the count and the list.
  for (KORDictionaryEntry& entry : KORListDictionary())
    if (_loader.IsLoaded(entry.library)) ordered.push_back(std::move(entry));

  out << "Dictionary entries of the module (" << ordered.size() << "):\n";
  out << "  # | entry | class | kind | late type | further types | interface | framework | library\n";
  int number = 0;
  for (const KORDictionaryEntry& entry : ordered) {
    const KORMetaClass* meta = entry.classMeta;
    // Types A and B are joined as "A, B". Without metadata or further types it stays empty, and
    // OrDash prints "-".
    std::string further;
    if (meta)
      for (const std::string& type : meta->GetFurtherExtendedTypes()) further += (further.empty() ? "" : ", ") + type;
    std::string interfaceText = "-";
    if (entry.interfaceMeta) interfaceText = entry.interfaceMeta->GetClassName() + " " + GuidToString(entry.interfaceId);
    // An interface-id entry is called "interface" by its entry kind alone, without asking the
    // class metadata, which can be null.
    out << "  " << ++number << " | " << EntryKindName(entry.kind) << " | " << entry.className << " | "
        << (entry.kind == KORDictionaryEntryKind::InterfaceId ? "interface" : ClassKindName(meta)) << " | "
        << (meta ? OrDash(meta->GetLateType()) : "-") << " | " << OrDash(further) << " | " << interfaceText << " | "
        << OrDash(entry.framework) << " | " << entry.library << "\n";
  }

  std::vector<KORStaticObjectRecord> statics;
  for (const KORStaticObjectRecord& record : KORLibraryStatics::Live())
    if (_loader.IsLoaded(record.library)) statics.push_back(record);
  out << "Static objects of the module, in construction order (" << statics.size() << "):\n";
  for (const KORStaticObjectRecord& record : statics)
    out << "  " << record.library << " #" << record.number << " " << record.description << "\n";
}

// Returns 0 for success and 1 when the module can't be loaded; main uses 2 for a bad command line.
// Help comes first, so it works even where the libraries are missing.
int KORVAApplication::Run(const Options& options, std::ostream& out, std::ostream& err) {
  if (options.help) {
    PrintUsage(out);
    return 0;
  }
  const std::string folder = ModuleFolder(options);
  std::string error;
  if (!LoadModules(folder, error)) {
    err << "korva: " << error << "\n";
    return 1;
  }
  out << "korva: module loaded from " << folder << "\n";
  // The host's document session starts here once sessions exist; the module's libraries stay loaded for it.
  if (options.listRegistrations) ListRegistrations(out);
  return 0;
}
