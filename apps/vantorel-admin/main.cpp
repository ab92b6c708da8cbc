// vantorel-admin: the administration tool of the PDM stand-in (init, show, check, mapping, user add, document
// add, note add).
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "KORDocumentFile.h"
#include "KORDocumentTypes.h"
#include "KORPdmClient.h"
#include "KORPdmConfig.h"
#include "KORPdmInstallation.h"
#include "KORPdmIntegrity.h"
#include "KORPdmLifeCycle.h"
#include "KORPdmObjectStore.h"
#include "KORPdmSetup.h"

namespace {

// What the tool does, its commands and options, an example of each.
void PrintHelp(std::ostream& out) {
  // The text is kept in step by hand with what Parse accepts and main dispatches, so a new command
  // or option has to be added here, and a command in Usage as well.
  out << "vantorel-admin: makes and inspects installations of the Vantorel PDM stand-in, as its administrator\n"
         "would: the installation's catalogue, \"VNTREL32.INI\", database, vault and work folder.\n"
         "\n"
         "usage: vantorel-admin COMMAND DIR [ARGS...] [OPTIONS]\n"
         "       vantorel-admin --help\n"
         "\n"
         "Commands (DIR is the installation's folder):\n"
         "  init DIR [--password P] [--user U] [--quick-hash]\n"
         "      makes a fresh installation in DIR (new or empty) with one database, VANTOREL, and its\n"
         "      administrator U (default admin), whose password is asked for. The database has no connection\n"
         "      secret: the modes init sets guard it (the owner writes the catalogue, VNTREL32.INI and the\n"
         "      scripts; the folder's group, the PDM's users, reads them and writes the database, the vault and\n"
         "      the work and temporary folders; other accounts are kept out)\n"
         "        vantorel-admin init /tmp/pdm\n"
         "  show DIR [--attribute NAME]...\n"
         "      lists each database's objects: class, object, revision, state, work file, vault file, links\n"
         "      and notes, and the value of each attribute named that the object's class has\n"
         "        vantorel-admin show /tmp/pdm --attribute RQX_DESCRIPTION\n"
         "  check DIR [--database NAME]\n"
         "      reads the database as it stands while its users work (the file's own check, every object whole,\n"
         "      one holder per checked-out object, every vault file there and equal to what was checked in) and\n"
         "      prints each fault found; its exit status is 1 when there is one\n"
         "        vantorel-admin check /tmp/pdm\n"
         "  mapping DIR [--database NAME]\n"
         "      shows the integration's mapping definition: which host property goes to which PDM attribute of\n"
         "      which class, in which directions, cut to which length\n"
         "        vantorel-admin mapping /tmp/pdm\n"
         "  user add DIR LOGIN [--admin] [--password P] [--work-folder FOLDER] [--database NAME] [--quick-hash]\n"
         "      adds a user (an administrator with --admin)\n"
         "        vantorel-admin user add /tmp/pdm designer --password pw2\n"
         "  user deny DIR LOGIN OPERATION [--database NAME]\n"
         "      takes the right to one operation (such as APPROVE) away from a user\n"
         "        vantorel-admin user deny /tmp/pdm designer APPROVE\n"
         "  document add DIR FILE [--check-in] [--database NAME]\n"
         "      registers a host document file of one of the integration's CAD file types as a new PDM object\n"
         "      where it lies, as a save would, and with --check-in checks it in; a file that is no document of\n"
         "      its type is refused\n"
         "        vantorel-admin document add /tmp/pdm /tmp/pdm/work/Plate.KORPart --check-in\n"
         "  document check-in DIR FILE... [--database NAME]\n"
         "      checks in the new or checked-out objects whose files lie there, as their user would in the\n"
         "      PDM's window\n"
         "        vantorel-admin document check-in /tmp/pdm /tmp/pdm/work/Plate.KORPart\n"
         "  note add DIR FILE KIND TEXT [--database NAME]\n"
         "      gives the latest revision of the document kept in that file a note of that kind (a number from\n"
         "      -32768 to 32767; 7 is a revision note) and text\n"
         "        vantorel-admin note add /tmp/pdm /tmp/pdm/work/Plate.KORPart 7 \"thicker plate\"\n"
         "\n"
         "Options:\n"
         "  --password P      the new user's password; without it the password is asked for at a terminal\n"
         "                    (not echoed), or read from the first line of standard input. A password given\n"
         "                    here shows in the process list: keep it for test fixtures\n"
         "                      echo secret | vantorel-admin init /tmp/pdm\n"
         "  --user U          (init) the administrator's login\n"
         "                      vantorel-admin init /tmp/pdm --user chief --password secret\n"
         "  --admin           (user add) the new user is an administrator\n"
         "                      vantorel-admin user add /tmp/pdm chief2 --admin --password pw\n"
         "  --work-folder FOLDER\n"
         "                    (user add) the user's own work folder, where the PDM puts the files of that user's\n"
         "                    opens and check outs (the installation's for the others)\n"
         "                      vantorel-admin user add /tmp/pdm designer --password pw2 --work-folder /tmp/designer\n"
         "  --database NAME   the database to work on (default: the installation's first)\n"
         "                      vantorel-admin mapping /tmp/pdm --database VANTOREL\n"
         "  --check-in        (document add) check the new object in\n"
         "                      vantorel-admin document add /tmp/pdm /tmp/pdm/work/Pin.KORPart --check-in\n"
         "  --quick-hash      cheap password hashes, for test fixtures only\n"
         "                      vantorel-admin init /tmp/pdm --password secret --quick-hash\n"
         "  --help, -h        print this help\n";
}

// A command line the tool cannot run: the short usage on standard error.
int Usage() {
  std::cerr << "usage: vantorel-admin init|show|check|mapping|user add|user deny|document add|document check-in|note add\n"
               "       DIR [ARGS...] [OPTIONS] (vantorel-admin --help tells more)\n";
  // Status 2 sets a wrong command line apart from the 1 that Fail returns.
  return 2;
}

// What Parse gathers from the whole command line. positional[0] is the command. For init, show,
// check and mapping the installation folder is positional[1]; user, document and note have a
// second word such as add there and the folder at positional[2]. Options aren't tied to commands:
// one that a command doesn't read is accepted and has no effect.
struct Arguments {
  std::vector<std::string> positional;
  std::string password;
  // Tells an empty --password from none at all: ReadPassword refuses the first and reads a
  // password for the second.
  bool hasPassword = false;
  std::string user = "admin";
  // When empty, OpenDatabase takes the installation's first database.
  std::string database;
  std::string workFolder;
  bool admin = false;
  // Makes Init and UserAdd ask for KORPdmHashStrength::Minimum instead of Interactive.
  bool quickHash = false;
  bool checkIn = false;
  std::vector<std::string> attributes;  // show: the attributes whose values to print
};

// Splits the words into options and positionals, which may be mixed in any order. For user add
// /tmp/pdm designer --admin, positional gets user, add, /tmp/pdm and designer, and admin becomes
// true. It returns false for an unknown option or an unusable value, and main then prints the
// usage.
bool Parse(int argc, char** argv, Arguments& out) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Takes the next word as the option's value and moves i onto it, so the loop doesn't read it
    // again. The word is taken as it is, even when it starts with dashes; false means that the
    // line has ended.
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--password") {
      if (!value(out.password)) return false;
      out.hasPassword = true;
    } else if (arg == "--user") {
      if (!value(out.user)) return false;
    } else if (arg == "--work-folder") {
      // An empty folder is refused, because an empty workFolder already stands for no option
      // given.
      if (!value(out.workFolder) || out.workFolder.empty()) return false;
    } else if (arg == "--database") {
      if (!value(out.database)) return false;
    } else if (arg == "--attribute") {
      std::string name;
      if (!value(name) || name.empty()) return false;
      // The option may be repeated; Show prints the values in the order given here.
      out.attributes.push_back(name);
    } else if (arg == "--admin") {
      out.admin = true;
    } else if (arg == "--quick-hash") {
      out.quickHash = true;
    } else if (arg == "--check-in") {
      out.checkIn = true;
    } else if (arg.starts_with("--")) {
      // Words with two leading dashes end here when no option matched. One with a single dash
      // falls through to the positionals, which lets note add take a kind such as -5.
      return false;
    } else {
      out.positional.push_back(arg);
    }
  }
  return true;
}

// The password from --password, else the first line of standard input; at a terminal it is asked for and not
// echoed, so that it shows neither on the screen nor in the process list.
bool ReadPassword(Arguments& args) {
  // A password from the command line is used without touching standard input; an empty one is
  // refused rather than asked for again.
  if (args.hasPassword) return !args.password.empty();
  termios before{};
  // The prompt and the echo switch are used only when the terminal's settings could be read, since
  // before is what gets written back afterwards. With piped input the whole step is skipped.
  const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &before) == 0;
  if (terminal) {
    std::cerr << "password: " << std::flush;
    // The change is made on a copy, so that before keeps the settings to restore. Clearing ECHO
    // alone leaves the other modes as they were.
    termios quiet = before;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  // When the input is already at its end, args.password stays empty and the function returns
  // false.
  std::getline(std::cin, args.password);
  if (terminal) {
    (void)tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // The Enter key wasn't echoed either, so the prompt's line is ended here.
    std::cerr << "\n";
  }
  // getline drops the line feed but not a carriage return before it, so input with CR LF line ends
  // would otherwise add that character to the password.
  if (!args.password.empty() && args.password.back() == '\r') args.password.pop_back();
  return !args.password.empty();
}

// Commands return its result straight to main, which turns the failure into exit status 1 with the
// reason on standard error.
int Fail(const KORPdmStatus& status) {
  std::cerr << "vantorel-admin: " << status.Message() << " (status " << status.Code() << ")\n";
  return 1;
}

// A number outside the five states gives "unknown". Show prints the number beside the word, so the
// value isn't lost.
const char* StateName(int16_t state) {
  switch (state) {
    case KORPdmState::New: return "new";
    case KORPdmState::CheckedIn: return "checked in";
    case KORPdmState::CheckedOut: return "checked out";
    case KORPdmState::Released: return "released";
    case KORPdmState::Obsolete: return "obsolete";
    default: return "unknown";
  }
}

// A note's text on one line of the listing: its line breaks and other control characters written as escapes.
std::string OneLine(const std::string& text) {
  // Works byte by byte: a line break becomes a backslash and n, a backslash is doubled, and other
  // control bytes become \x and two hex digits, so the escape character 0x1b is written as \x1b.
  std::string line;
  for (const char c : text) {
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\\') {
      // Without the doubling, a text that holds a backslash followed by n would look the same as
      // one with a line break.
      line += "\\\\";
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      // A backslash, x, two hex digits and the ending null take five of the eight bytes. The cast
      // to unsigned char matters in the test above: where char is signed, a byte of 0x80 or more
      // would be negative, count as below 0x20 and be escaped, which would make UTF-8 text
      // unreadable.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
      line += escaped;
    } else {
      line += c;
    }
  }
  return line;
}

// The seconds count from the start of 1970, so 0 gives "1970-01-01 00:00:00 UTC". That is 23
// characters, and the 32 bytes also hold a year of ten digits. The "?" stays when gmtime_r can't
// represent the time.
std::string UtcDate(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm utc{};
  char text[32] = "?";
  if (gmtime_r(&time, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return text;
}

// The word count is checked before the password is asked for, so a wrong command line doesn't
// prompt. Unlike the other commands that change an installation, this one doesn't call
// RequireOwner, as the folder may not exist yet.
int Init(Arguments& args) {
  if (args.positional.size() != 2) return Usage();
  if (!ReadPassword(args)) return Fail(KORPdmStatus::Failure("a password is needed"));
  KORPdmInitOptions options;
  options.folder = args.positional[1];
  options.login = args.user;
  options.password = args.password;
  options.strength = args.quickHash ? KORPdmHashStrength::Minimum : KORPdmHashStrength::Interactive;
  if (auto status = KORPdmInitInstallation(options); !status) return Fail(status);
  // absolute puts the current directory before a relative folder and lexically_normal tidies the
  // result: ./pdm given in /tmp is reported as /tmp/pdm.
  std::cout << "PDM installation made in " << std::filesystem::absolute(options.folder).lexically_normal().string()
            << " with database " << options.databaseName
            << " and user " << options.login << "\n";
  return 0;
}

// Goes through the databases of the installation one after the other; --database isn't read here.
// One that can't be connected is noted in the listing and the next is tried, with exit status 1 at
// the end. A failure while reading a connected database ends the listing at once.
int Show(const Arguments& args) {
  if (args.positional.size() != 2) return Usage();
  KORPdmInstallation installation;
  if (auto status = KORPdmInstallation::Open(args.positional[1], installation); !status) return Fail(status);
  int result = 0;
  for (const auto& entry : installation.Databases()) {
    std::cout << "database " << OneLine(entry.name) << " (alias " << OneLine(entry.alias) << ", replica "
              << OneLine(entry.replicaIdentifier)
              << ", version " << entry.version << ", original version " << entry.originalVersion << ")\n";
    // Declared inside the loop, so each connection is released before the next database is opened.
    // store refers to *database and is declared after it, so it is destroyed first.
    std::unique_ptr<KORPdmDatabase> database;
    if (auto status = installation.Connect(entry, database); !status) {
      std::cout << "  not connectable: " << OneLine(status.Message()) << "\n";
      result = 1;
      continue;
    }
    KORPdmFaults faults;
    KORPdmObjectStore store(*database, KORPdmUser{"vantorel-admin", true}, faults);
    std::vector<KORPdmObjectInfo> objects;
    if (auto status = store.ListObjects(objects); !status) return Fail(status);
    std::cout << "  " << objects.size() << " object(s)\n";
    for (const auto& o : objects) {
      // Null when the metadata has no class of that id; the object is still listed, with "?" for
      // the class name.
      const KORPdmClassDef* c = database->MetaInfo().Class(o.ref.classId);
      // Values users wrote are shown escaped: a control character in a path never reaches the terminal raw.
      std::cout << "  class " << o.ref.classId << " (" << (c ? OneLine(c->name) : "?") << ") object " << o.ref.objectId
                << " revision " << OneLine(o.revision) << (o.IsLatest() ? " latest" : "") << " state " << o.state << " ("
                << StateName(o.state) << ")";
      if (!o.cadRefFileName.empty()) std::cout << " file " << OneLine(o.WorkPath());
      if (!o.vaultFile.empty()) std::cout << " vault " << OneLine(o.vaultFile);
      if (!o.checkedOutBy.empty()) std::cout << " checked out by " << OneLine(o.checkedOutBy);
      std::cout << "\n";
      for (const std::string& name : args.attributes) {
        // One listing can hold objects of several classes, so an attribute that this object's
        // class doesn't have is passed over and not treated as an error.
        if (!database->MetaInfo().Attribute(o.ref.classId, name)) continue;
        KORPdmRecord record;
        if (auto status = store.GetAttributes(o.ref, {name}, record); !status) return Fail(status);
        std::cout << "    attribute " << OneLine(name) << " = " << OneLine(record.GetValue(name).AsString()) << "\n";
      }
      std::vector<KORPdmLink> links;
      if (auto status = store.GetLinks(o.ref, {}, links); !status) return Fail(status);
      for (const auto& l : links)
        std::cout << "    link " << OneLine(l.behavior) << " to class " << l.child.classId << " object " << l.child.objectId
                  << " quantity " << l.quantity << ", " << l.instances.size() << " instance(s)\n";
      std::vector<KORPdmNote> notes;
      if (auto status = store.Notes(o.ref, notes); !status) return Fail(status);
      for (const auto& n : notes)
        std::cout << "    note kind " << n.kind << " by " << OneLine(n.author) << " on " << UtcDate(n.date) << ": " << OneLine(n.text)
                  << "\n";
    }
  }
  return result;
}

// The installation's users share its database, so any of them could run this tool on it: what changes the
// installation (users, rights, their folders, documents, notes) is the administrator's, run from the account
// that owns the installation (or by the superuser).
KORPdmStatus RequireOwner(const std::string& folder) {
  // The struct keyword is needed, because stat names both the type and the function.
  struct stat owner {};
  // stat follows links, so for a folder given as a link the owner is that of the folder it leads
  // to. A failure is reported as a missing installation, whatever its cause.
  if (::stat(folder.c_str(), &owner) != 0)
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no PDM installation in " + folder);
  // The effective id is the one that counts for file access. With a folder owned by uid 1000,
  // effective uids 1000 and 0 pass, and 1001 gets the failure below.
  const uid_t self = ::geteuid();
  if (self == 0 || self == owner.st_uid) return KORPdmStatus::Ok();
  return KORPdmStatus::Failure("only the account that owns the installation " + folder +
                               " changes it; this account (uid " + std::to_string(self) + ") does not");
}

// The database named by --database, else the installation's first, connected.
KORPdmStatus OpenDatabase(const Arguments& args, const std::string& folder, std::string& name,
                          std::unique_ptr<KORPdmDatabase>& database) {
  // Local to this call: callers get the connection and the name. One that needs the installation
  // itself, as UserAdd does for the configuration, opens it again.
  KORPdmInstallation installation;
  if (auto status = KORPdmInstallation::Open(folder, installation); !status) return status;
  // Null in two cases, an installation without databases and a name that FindByName doesn't find;
  // both end in the same NotFound below. The emptiness test has to come before front(), which must
  // not be called on an empty list.
  const KORPdmCatalogueEntry* entry =
      args.database.empty() ? (installation.Databases().empty() ? nullptr : &installation.Databases().front())
                            : installation.FindByName(args.database);
  if (!entry) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no such database");
  // The entry belongs to the local installation, so its name is copied out for the callers'
  // messages.
  name = entry->name;
  return installation.Connect(*entry, database);
}

// Exit status 1 covers both a check that couldn't be carried out and one that found faults. The
// output tells them apart: faults go to standard output, a failure goes through Fail to standard
// error.
int Check(const Arguments& args) {
  if (args.positional.size() != 2) return Usage();
  std::string databaseName;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = OpenDatabase(args, args.positional[1], databaseName, database); !status) return Fail(status);
  std::vector<std::string> problems;
  // The returned status says whether the check could run, while its findings come back in
  // problems, so both have to be looked at.
  if (auto status = KORPdmIntegrity::Check(*database, problems); !status) return Fail(status);
  for (const std::string& problem : problems) std::cout << "fault: " << problem << "\n";
  std::cout << "database " << databaseName << ": " << (problems.empty() ? "no fault" : std::to_string(problems.size()) + " fault(s)")
            << "\n";
  return problems.empty() ? 0 : 1;
}

// The directions a group property's class mapping lets values flow in.
const char* DirectionText(bool toHost, bool toPdm) {
  // The case of both has to be tested first, or it would be reported as PDM to host alone.
  if (toHost && toPdm) return "both directions";
  if (toHost) return "PDM to host";
  if (toPdm) return "host to PDM";
  return "no mapping";
}

// Walks from group types through groups and properties to class mappings and prints one line for
// each property. One with two mappings reads like: Title -> Part.A, both directions; Assembly.B,
// host to PDM, at most 40 characters.
int Mapping(const Arguments& args) {
  if (args.positional.size() != 2) return Usage();
  std::string databaseName;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = OpenDatabase(args, args.positional[1], databaseName, database); !status) return Fail(status);
  // The metadata and the integration found in it belong to the database, which therefore has to
  // stay open until the listing is done.
  const KORPdmMetaInfo& meta = database->MetaInfo();
  const KORPdmIntegration* integration = meta.Integration("KORVA");
  if (!integration) return Fail(KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no integration KORVA"));
  std::cout << "mapping definition of integration " << integration->name << " in database " << databaseName << "\n";
  for (const KORPdmPropertyGroupType& type : integration->groupTypes) {
    std::cout << "group type " << type.name << (type.groups.empty() ? " (no groups)" : "") << "\n";
    for (const KORPdmPropertyGroup& group : type.groups) {
      std::cout << "  group " << group.name << "\n";
      for (const KORPdmGroupProperty& property : group.properties) {
        std::cout << "    " << property.name;
        if (property.mappings.empty()) std::cout << " (no class mapping)";
        for (const KORPdmClassMapping& mapping : property.mappings) {
          const KORPdmClassDef* c = meta.Class(mapping.classId);
          // The address tells the first mapping from the later ones. This works because the loop
          // binds mapping by reference; with a copy, even the first would start with "; ". The
          // direction is put together from two flags: property.updatable for values going to the
          // host, mapping.updatable for values going to the PDM.
          std::cout << (&mapping == &property.mappings.front() ? " -> " : "; ") << (c ? c->name : "?") << "."
                    << mapping.attribute << ", " << DirectionText(property.updatable, mapping.updatable);
          // A length of 0 is not a limit, so nothing is printed for it.
          if (mapping.maxLength > 0) std::cout << ", at most " << mapping.maxLength << " characters";
        }
        std::cout << "\n";
      }
    }
  }
  return 0;
}

// Takes the right to one operation (such as APPROVE) away from a user.
int UserDeny(const Arguments& args) {
  // The five words are user, deny, the folder, the login and the operation.
  if (args.positional.size() != 5) return Usage();
  if (auto status = RequireOwner(args.positional[2]); !status) return Fail(status);
  std::string databaseName;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = OpenDatabase(args, args.positional[2], databaseName, database); !status) return Fail(status);
  const std::string& login = args.positional[3];
  const std::string& operation = args.positional[4];
  if (auto status = database->SetOperationRight(login, operation, false); !status) return Fail(status);
  std::cout << "user " << login << " may no longer " << operation << " in " << databaseName << "\n";
  return 0;
}

// Serves the whole user command: deny is handed on to UserDeny, and a second word that is neither
// deny nor add ends in the usage. Ownership is checked before the password is asked for, so an
// account that may not change the installation isn't prompted.
int UserAdd(Arguments& args) {
  if (args.positional.size() >= 2 && args.positional[1] == "deny") return UserDeny(args);
  // The count is tested first, so positional[1] is read only when it exists.
  if (args.positional.size() != 4 || args.positional[1] != "add") return Usage();
  if (auto status = RequireOwner(args.positional[2]); !status) return Fail(status);
  if (!ReadPassword(args)) return Fail(KORPdmStatus::Failure("a password is needed"));
  std::string databaseName;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = OpenDatabase(args, args.positional[2], databaseName, database); !status) return Fail(status);
  const std::string& login = args.positional[3];
  if (auto status = database->AddUser(login, args.password, args.admin,
                                      args.quickHash ? KORPdmHashStrength::Minimum : KORPdmHashStrength::Interactive);
      !status)
    return Fail(status);
  // Comes after AddUser has succeeded, so the configuration gets an entry only for a login that
  // the database took.
  if (!args.workFolder.empty()) {
    // Stored as an absolute path, so that its meaning doesn't depend on the directory this command
    // was run in: work given in /tmp is written as /tmp/work.
    const std::filesystem::path folder = std::filesystem::absolute(args.workFolder).lexically_normal();
    KORPdmInstallation installation;
    KORPdmConfig config;
    if (auto status = KORPdmInstallation::Open(args.positional[2], installation); !status) return Fail(status);
    if (auto status = KORPdmConfig::Load(installation.ConfigPath(), config); !status) return Fail(status);
    if (auto status = config.SetValue(KORPdmConfig::UserWorkDirectoryKey(login), folder.string()); !status)
      return Fail(status);
  }
  std::cout << "user " << login << (args.admin ? " (administrator)" : "") << " added to " << databaseName << "\n";
  return 0;
}

// A file of a type the host reads as its documents must be one of that type: read as the host reads it, with
// the type its content declares. A file of a type the host does not read as documents is taken as it is.
KORPdmStatus CheckDocumentOfType(const std::string& path, const std::string& type) {
  const auto known = KORDocumentTypes::FindByType(type);
  // A type that is unknown or not persistent passes without the file being read. For the others,
  // the file has to be readable as a document and the type inside it has to match, so a file
  // renamed to another type's extension is refused.
  if (!known || !known->persistent) return KORPdmStatus::Ok();
  KORDocumentRef document;
  if (KORXMLStatus read = KORDocumentFile::Read(path, document); !read)
    return KORPdmStatus::Failure("the file " + path + " is no " + known->type + " document: " + read.Error().ToString());
  // The types are compared without regard to case, so a difference in letter case alone doesn't
  // refuse the file.
  if (!KOREqualsIgnoringCase(document->GetType(), known->type))
    return KORPdmStatus::Failure("the file " + path + " is no " + known->type + " document: it holds a " +
                                 document->GetType());
  return KORPdmStatus::Ok();
}

// Finds the file's CAD type by its extension, checks the content against that type and creates the
// object, then checks it in when asked. main sends document commands other than check-in here,
// hence the test for add. The checks come before CreateObject, so a refused file leaves no object
// behind.
int DocumentAdd(const Arguments& args) {
  if (args.positional.size() != 4 || args.positional[1] != "add") return Usage();
  if (auto status = RequireOwner(args.positional[2]); !status) return Fail(status);
  std::error_code error;
  // The file's one true path, `..` and links resolved: the same file however it is spelled is one object.
  const std::filesystem::path file = std::filesystem::canonical(args.positional[3], error);
  // canonical fails for a path that doesn't exist; the second test turns away folders and other
  // things that aren't regular files.
  if (error || !std::filesystem::is_regular_file(file, error))
    return Fail(KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no such file: " + args.positional[3]));
  std::string databaseName;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = OpenDatabase(args, args.positional[2], databaseName, database); !status) return Fail(status);
  // The CAD file type of the integration whose extension the file has gives its class and behaviour.
  const KORPdmIntegration* integration = database->MetaInfo().Integration("KORVA");
  // Points into the integration's list of types, so it is used only while database is open. It
  // stays null without the integration, without an extension or without a match, and one message
  // below covers these cases.
  const KORPdmCadFileType* kind = nullptr;
  // For Plate.KORPart this is .KORPart, and substr(1) takes the dot off before the comparison. The
  // test for an empty extension is needed, since substr(1) throws on an empty string.
  const std::string extension = file.extension().string();
  if (integration && !extension.empty())
    for (const KORPdmCadFileType& candidate : integration->fileTypes)
      if (extension.substr(1) == candidate.extension) kind = &candidate;
  if (!kind) return Fail(KORPdmStatus::Failure("no CAD file type of the integration for " + file.string()));
  if (auto status = CheckDocumentOfType(file.string(), kind->name); !status) return Fail(status);
  KORPdmFaults faults;
  const KORPdmUser administrator{"vantorel-admin", true};
  // The resolved path goes in as FILE_NAME, the attribute that FindDocument searches by; the
  // behaviour and type come from the matched CAD file type.
  KORPdmRecord record;
  (void)record.SetValue("FILE_NAME", KORPdmValue(file.string()));
  (void)record.SetValue("INTEGRATION_BEHAVIOR", KORPdmValue(kind->behavior));
  (void)record.SetValue("FILE_TYPE", KORPdmValue(kind->name));
  KORPdmObjectRef object;
  if (auto status = KORPdmObjectStore(*database, administrator, faults).CreateObject(kind->managedClassId, record, object);
      !status)
    return Fail(status);
  // CheckIn needs the reference that CreateObject filled in, so it can't come earlier.
  if (args.checkIn) {
    if (auto status = KORPdmLifeCycle(*database, administrator, faults).CheckIn(object); !status) return Fail(status);
  }
  std::cout << "document " << file.string() << " is object " << object.objectId << " of class " << object.classId
            << (args.checkIn ? ", checked in" : ", new") << "\n";
  return 0;
}

// Takes one or more files after the folder and checks them in one by one, in the order given.
int DocumentCheckIn(const Arguments& args) {
  if (args.positional.size() < 4) return Usage();
  if (auto status = RequireOwner(args.positional[2]); !status) return Fail(status);
  std::string databaseName;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = OpenDatabase(args, args.positional[2], databaseName, database); !status) return Fail(status);
  KORPdmFaults faults;
  const KORPdmUser administrator{"vantorel-admin", true};
  // Read once for all files. The found pointers lead into this vector, so it must not be changed
  // while the loop runs.
  std::vector<KORPdmObjectInfo> objects;
  if (auto status = KORPdmObjectStore(*database, administrator, faults).ListObjects(objects); !status) return Fail(status);
  for (size_t i = 3; i < args.positional.size(); ++i) {
    std::error_code error;
    // Unlike canonical in DocumentAdd, weakly_canonical also accepts a path whose last parts don't
    // exist. A missing file therefore isn't refused here but looked up among the objects.
    const std::filesystem::path file = std::filesystem::weakly_canonical(args.positional[i], error);
    // Older revisions and objects without a file name are passed over. Whole paths are compared,
    // so a file of the same name in another folder doesn't match.
    const KORPdmObjectInfo* found = nullptr;
    for (const KORPdmObjectInfo& o : objects)
      if (o.IsLatest() && !o.cadRefFileName.empty() &&
          std::filesystem::path(o.WorkPath()).lexically_normal() == file.lexically_normal())
        found = &o;
    // The first file without an object ends the command. With three files of which the second is
    // unknown, the first is checked in and the third isn't reached.
    if (!found) return Fail(KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no PDM object of " + file.string()));
    // The file named here is the operator's to check in, wherever it lies.
    if (auto status = KORPdmLifeCycle(*database, administrator, faults, file.parent_path().string()).CheckIn(found->ref);
        !status)
      return Fail(status);
    std::cout << "document " << file.string() << " (object " << found->ref.objectId << ") checked in\n";
  }
  return 0;
}

// The latest revision of the document (not one of its components or sheets) kept in the file at that path.
KORPdmStatus FindDocument(KORPdmDatabase& database, const KORPdmUser& user, const KORPdmFaults& faults,
                          const std::string& path, KORPdmObjectRef& out) {
  std::error_code error;
  // Resolved the same way as in DocumentCheckIn, so links and .. in the given path don't keep it
  // from matching.
  const std::filesystem::path file = std::filesystem::weakly_canonical(path, error).lexically_normal();
  // Serves two cases: the search gives no object, or the object it gives lies at another path.
  const KORPdmStatus none = KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no PDM document of " + file.string());
  KORPdmObjectStore store(database, user, faults);
  KORPdmRecordList find;
  (void)find.AddHeader("FILE_NAME", 257, KORPdmType::Text);
  (void)find.AddHeader("RQX_COMPONENT_NAME", 257, KORPdmType::Text);
  (void)find.SetValueAsString(0, "FILE_NAME", file.string());
  (void)find.SetValueAsString(0, "RQX_COMPONENT_NAME", "");
  KORPdmObjectRef found;
  if (!store.FindObject(find, found)) return none;
  // The PDM finds documents by file name; one of that name in another folder is not this file.
  KORPdmObjectInfo info;
  // The search gives only a reference; the object is read to learn its work path.
  if (auto status = store.RetrieveObject(found, info); !status) return status;
  // Asked for /tmp/a/Plate.KORPart, the search may return the object at /tmp/b/Plate.KORPart.
  // Without this comparison the note would go to the wrong document.
  if (std::filesystem::path(info.WorkPath()).lexically_normal() != file) return none;
  out = found;
  return KORPdmStatus::Ok();
}

// The six words are note, add, the folder, the file, the kind and the text, so a text with spaces
// has to be quoted in the shell. The kind is checked before the database is opened.
int NoteAdd(const Arguments& args) {
  if (args.positional.size() != 6 || args.positional[1] != "add") return Usage();
  if (auto status = RequireOwner(args.positional[2]); !status) return Fail(status);
  const std::string& kindText = args.positional[4];
  // Wider than the kind that is stored, so 40000 is read whole and then refused by the range test.
  int kind = 0;
  // from_chars reports success even when it stops early, so end has to be compared with the end of
  // the text: 7x would otherwise pass as 7. It takes a minus sign, but no plus sign or leading
  // space.
  const auto [end, parsed] = std::from_chars(kindText.data(), kindText.data() + kindText.size(), kind);
  if (parsed != std::errc() || end != kindText.data() + kindText.size() || kind < INT16_MIN || kind > INT16_MAX)
    return Fail(KORPdmStatus::Failure("a note kind is a number from -32768 to 32767, not " + kindText));
  std::string databaseName;
  std::unique_ptr<KORPdmDatabase> database;
  if (auto status = OpenDatabase(args, args.positional[2], databaseName, database); !status) return Fail(status);
  KORPdmFaults faults;
  const KORPdmUser administrator{"vantorel-admin", true};
  KORPdmObjectRef document;
  if (auto status = FindDocument(*database, administrator, faults, args.positional[3], document); !status)
    return Fail(status);
  KORPdmNote note;
  // The cast can't change the value, as the range was checked above. AddNote fills note, whose
  // kind is printed below.
  if (auto status = KORPdmObjectStore(*database, administrator, faults)
                        .AddNote(document, static_cast<int16_t>(kind), args.positional[5], note);
      !status)
    return Fail(status);
  std::cout << "note of kind " << note.kind << " added to object " << document.objectId << " of class "
            << document.classId << "\n";
  return 0;
}

}  // namespace

// Picks the command by its first word and returns its result as the exit status: 0 for success, 1
// for a failure or faults found, 2 for a command line that can't be run.
int main(int argc, char** argv) {
  // Run without arguments or asked for help, the tool tells what it does.
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    PrintHelp(std::cout);
    return 0;
  }
  Arguments args;
  // A line of options alone names no command, and positional[0] below needs one to exist.
  if (!Parse(argc, argv, args) || args.positional.empty()) return Usage();
  // Commands hand back most failures as a status. A KORPdmError thrown on the way is caught here,
  // so it too ends with a message and exit status 1.
  try {
    const std::string& command = args.positional[0];
    if (command == "init") return Init(args);
    if (command == "show") return Show(args);
    if (command == "check") return Check(args);
    if (command == "mapping") return Mapping(args);
    if (command == "user") return UserAdd(args);
    // Has to come before the general document test, which would send check-in to DocumentAdd and
    // end in the usage.
    if (command == "document" && args.positional.size() > 1 && args.positional[1] == "check-in")
      return DocumentCheckIn(args);
    if (command == "document") return DocumentAdd(args);
    if (command == "note") return NoteAdd(args);
  } catch (const KORPdmError& e) {
    std::cerr << "vantorel-admin: " << e.what() << "\n";
    return 1;
  }
  // Reached when the first word matches no command.
  return Usage();
}
