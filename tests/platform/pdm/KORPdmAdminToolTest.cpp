// vantorel-admin as its users run it: init, show and user add, with passwords from the command line or stdin.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KORPdmClient.h"
#include "KORPdmConfig.h"
#include "KORPdmInstallation.h"
#include "KORPdmSetup.h"
#include "KORTestFolder.h"

// Runs the admin tool as a child process and judges it by its exit code and printed text, then
// often opens the same installation through the client library to see what was really stored.
// POSIX leaves it to the program to declare environ, which hands this process's environment to the
// child. The fixture gives each test an empty root and a path below it for the installation, so a
// test has to run init before other commands can succeed. In the refusals checked here, exit code
// 1 goes with a job that could not be done and 2 with a wrong command line.
extern char** environ;

namespace {

// The exit code stays -1 when the tool could not be started or was ended by a signal, so it cannot
// be mistaken for a code the tool returned.
struct AdminRun {
  int exitCode = -1;
  std::string output;
};

// Starts the tool with an argument vector (no shell), feeds stdin and collects stdout and stderr.
AdminRun Admin(const std::vector<std::string>& arguments, const std::string& input = {}) {
  std::string tool = std::string(KOR_TEST_BINARY_DIR) + "/bin/vantorel-admin";
  std::vector<char*> argv{tool.data()};
  // The argument vector needs writable character pointers, so the strings are copied first. The
  // copies must not change or go away before the spawn, as argv points into them.
  std::vector<std::string> copies = arguments;
  for (auto& a : copies) argv.push_back(a.data());
  // The argument vector must end with a null pointer.
  argv.push_back(nullptr);
  // One pipe feeds the child's stdin and the other collects its output; index 0 is the read end
  // and index 1 the write end.
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // Stderr shares the pipe of stdout, so a test finds messages and listings in one string.
  posix_spawn_file_actions_adddup2(&actions, out[1], 2);
  // If the child kept the write end of its own stdin, it would never see the end of the input.
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // The parent must give up its copy of the write end, or the read loop below would wait for an
  // end of output that cannot come.
  close(out[1]);
  AdminRun run;
  if (spawned == 0) {
    // The negation uses the result of write, because some compilers warn about an ignored result
    // even when it is cast to void.
    if (!input.empty()) (void)!write(in[1], input.data(), input.size());
    // Closing marks the end of the input. With empty input the tool meets that end at once, which
    // is how the test without a password runs.
    close(in[1]);
    char buffer[4096];
    // The loop ends when read returns 0, once the write ends are closed, or a negative value on an
    // error.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
    int status = 0;
    // Waiting comes after the output is drained. The other way round, a child blocked on a full
    // pipe and a parent waiting for its exit would hold each other up.
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    close(in[1]);
  }
  close(out[0]);
  return run;
}

// A part as the host writes its documents, at its smallest.
constexpr const char* kPlate =
    "<KORDocument format=\"1\" type=\"KORPart\" uuid=\"{47E8F0DB-D6E1-44F0-9461-C4AB483B9691}\">"
    "<Product partNumber=\"Plate\"/></KORDocument>\n";

// Gives each test a root folder of its own and the path of an installation in it. The path is only
// named here, so init has to create the folder. Members are initialized in the order they are
// declared, so _rootFolder must stay ahead of _root, which reads its path.
class KORPdmAdminTool : public testing::Test {
 protected:
  void SetUp() override { folder = (_root / "pdm").string(); }
  KORTestFolder _rootFolder{"korpdm-admin"};
  std::filesystem::path _root{_rootFolder.Path()};
  std::string folder;
};

}  // namespace

TEST_F(KORPdmAdminTool, InitShowAndUserAddWorkOnTheSameInstallation) {
  // The password arrives as a line on stdin because no option names it.
  AdminRun init = Admin({"init", folder, "--user", "chief", "--quick-hash"}, "first-pw\n");
  ASSERT_EQ(init.exitCode, 0) << init.output;
  // The password must not be echoed in the tool's output.
  EXPECT_EQ(init.output.find("first-pw"), std::string::npos);

  AdminRun add = Admin({"user", "add", folder, "drafter", "--password", "second-pw", "--quick-hash"});
  ASSERT_EQ(add.exitCode, 0) << add.output;
  AdminRun again = Admin({"user", "add", folder, "drafter", "--password", "x", "--quick-hash"});
  EXPECT_NE(again.exitCode, 0) << "a user exists only once";

  std::unique_ptr<KORPdmClient> client;
  ASSERT_TRUE(KORPdmClient::Start(folder, client).IsOk());
  KORPdmSession& session = client->CreateSession();
  // The password given to init serves twice: it opens the database and it logs in the first user.
  // A user added later has his own password for the login, but the database is still opened with
  // the first one.
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "first-pw").IsOk()) << "the init password opens the database";
  ASSERT_TRUE(session.UserLogin("chief", "first-pw").IsOk());
  EXPECT_TRUE(session.User().administrator);
  // The second login on the same session changes its current user, who was not made an
  // administrator.
  ASSERT_TRUE(session.UserLogin("drafter", "second-pw").IsOk());
  EXPECT_FALSE(session.User().administrator);
  KORPdmRecord record;
  // The record holds just a file name; the test writes no such file.
  ASSERT_TRUE(record.SetValue("FILE_NAME", KORPdmValue(folder + "/work/shaft.KORPart")).IsOk());
  KORPdmObjectRef ref;
  ASSERT_TRUE(session.ObjectStore().CreateObject(KORPdmDefaultClass::Part, record, ref).IsOk());
  KORPdmRecord assembly;
  ASSERT_TRUE(assembly.SetValue("FILE_NAME", KORPdmValue(folder + "/work/shaft.KORProduct")).IsOk());
  KORPdmObjectRef product;
  ASSERT_TRUE(session.ObjectStore().CreateObject(KORPdmDefaultClass::Product, assembly, product).IsOk());
  int32_t link = 0;
  // The link asks for quantity 2 and carries two default instances, which the listing must show as
  // "quantity 2, 2 instance(s)".
  ASSERT_TRUE(session.ObjectStore().CreateLink(product, {ref, "RQX_KORVA_COMPOSEDOF", 2, {{}, {}}}, link).IsOk());

  AdminRun show = Admin({"show", folder});
  ASSERT_EQ(show.exitCode, 0) << show.output;
  // The object number is taken from the reference returned above, because init has already made
  // objects and the next number is not fixed here.
  std::string expected = "class 101 (KORVA Part) object " + std::to_string(ref.objectId) + " revision A latest state 0 (new) file " +
                         folder + "/work/shaft.KORPart";
  EXPECT_NE(show.output.find(expected), std::string::npos) << show.output;
  std::string linkLine = "link RQX_KORVA_COMPOSEDOF to class 101 object " + std::to_string(ref.objectId) + " quantity 2, 2 instance(s)";
  EXPECT_NE(show.output.find(linkLine), std::string::npos) << show.output;
}

TEST_F(KORPdmAdminTool, RefusesWhatItCannotDoWithAClearMessage) {
  AdminRun noPassword = Admin({"init", folder, "--quick-hash"}, "");
  EXPECT_EQ(noPassword.exitCode, 1);
  EXPECT_NE(noPassword.output.find("password"), std::string::npos) << noPassword.output;
  // Without a password nothing may be created, so the show that follows finds no installation.
  EXPECT_FALSE(std::filesystem::exists(folder + "/VNTRELDB.CAT"));
  AdminRun missing = Admin({"show", folder});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("no PDM installation"), std::string::npos) << missing.output;
  // An unknown command and an init without a folder are errors of usage, hence 2 and not 1.
  EXPECT_EQ(Admin({"frobnicate"}).exitCode, 2);
  EXPECT_EQ(Admin({"init"}).exitCode, 2);
}

// Starting in one folder with a relative installation folder, the installation still names absolute
// folders, so a program started anywhere else finds them.
TEST_F(KORPdmAdminTool, ARelativeInstallationFolderIsStoredAbsolute) {
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(_root);
  KORPdmInitOptions options;
  // The folder sub does not exist, so the path has to be tidied as text; walking through sub on
  // disk would fail. With the dots, the detour and the last slash gone, it names the same place as
  // the fixture's folder.
  options.folder = "./sub/../pdm/";
  options.password = "pw";
  options.strength = KORPdmHashStrength::Minimum;
  const KORPdmStatus status = KORPdmInitInstallation(options);
  // The current folder belongs to the whole process, so it is put back before the first assertion
  // that could leave the test early.
  std::filesystem::current_path(before);
  ASSERT_TRUE(status.IsOk()) << status.Message();
  EXPECT_FALSE(std::filesystem::exists(_root / "sub")) << "a spelling of the path is no folder to make";

  KORPdmInstallation installation;
  ASSERT_TRUE(KORPdmInstallation::Open(folder, installation).IsOk());
  KORPdmConfig config;
  ASSERT_TRUE(KORPdmConfig::Load(installation.ConfigPath(), config).IsOk());
  // The exact comparison also catches a leftover dot, detour or doubled slash in the stored path.
  EXPECT_EQ(config.GetValue("$Local\\Directory Structure\\WorkDirectory").value_or(""), folder + "/work");
  // Calling front on an empty list is undefined, so the test stops here if there is no database.
  ASSERT_FALSE(installation.Databases().empty());
  EXPECT_TRUE(std::filesystem::path(installation.VaultPath(installation.Databases().front())).is_absolute());
}

// An init that must be refused, with a piece of the message it has to print. BROKEN in the
// arguments stands for a folder whose path holds a line break.
struct RefusedInitCase {
  const char* label;
  std::vector<std::string> arguments;  // after "init"; FOLDER stands for the folder under the test's root
  const char* says;
};

void PrintTo(const RefusedInitCase& c, std::ostream* os) { *os << c.label; }

// Adds the parameter to the existing fixture through WithParamInterface, since TestWithParam would
// bring in testing::Test as a base a second time.
class KORPdmAdminToolRefusedInit : public KORPdmAdminTool, public testing::WithParamInterface<RefusedInitCase> {};

// A refused init says why and leaves nothing behind, not even the folders above the installation.
TEST_P(KORPdmAdminToolRefusedInit, SaysWhyAndLeavesNothing) {
  std::vector<std::string> arguments{"init"};
  // The placeholders are filled in here because the root is known only while the test runs. In
  // both paths the folder directly below the root does not exist yet, so the check for an empty
  // root also covers parent folders made on the way.
  for (const std::string& a : GetParam().arguments) arguments.push_back(a == "FOLDER" ? (_root / "new" / "pdm").string() : a == "BROKEN" ? (_root / "new\nline" / "pdm").string() : a);
  AdminRun run = Admin(arguments, "pw\n");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find(GetParam().says), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::is_empty(_root)) << "something was left in " << _root;
}

// The command lines are complete and just a value is bad, so each case ends with 1 and not with
// the usage code 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, KORPdmAdminToolRefusedInit,
    testing::Values(RefusedInitCase{"LineBreakInFolder", {"BROKEN", "--quick-hash"}, "cannot hold a line break"},
                    RefusedInitCase{"TabInLogin", {"FOLDER", "--user", "chief\tx", "--quick-hash"}, "a login cannot hold"},
                    RefusedInitCase{"LineBreakInLogin", {"FOLDER", "--user", "chief\nx", "--quick-hash"}, "a login cannot hold"}),
    [](const testing::TestParamInfo<RefusedInitCase>& info) { return std::string(info.param.label); });

// A user given a work folder of his own works there; the others keep the installation's.
TEST_F(KORPdmAdminTool, UserAddGivesTheUserAWorkFolderOfHisOwn) {
  ASSERT_EQ(Admin({"init", folder, "--user", "chief", "--quick-hash"}, "pw\n").exitCode, 0);
  // The folder lies outside the installation, so it cannot be confused with the default one, which
  // is work inside the installation.
  const std::string own = (_root / "drafter-work").string();
  AdminRun add = Admin({"user", "add", folder, "drafter", "--password", "second-pw", "--work-folder", own, "--quick-hash"});
  ASSERT_EQ(add.exitCode, 0) << add.output;
  // The option comes last with no value after it, and the tool must not go on as if it had been
  // left out.
  EXPECT_NE(Admin({"user", "add", folder, "tracer", "--password", "x", "--work-folder"}).exitCode, 0)
      << "a work folder must be named";

  std::unique_ptr<KORPdmClient> client;
  ASSERT_TRUE(KORPdmClient::Start(folder, client).IsOk());
  KORPdmSession& drafter = client->CreateSession();
  // Both sessions open the database with the password of init; the two users differ only in the
  // login after it.
  ASSERT_TRUE(drafter.OpenDatabaseConnection("VANTOREL", "pw").IsOk());
  ASSERT_TRUE(drafter.UserLogin("drafter", "second-pw").IsOk());
  EXPECT_EQ(drafter.DefaultWorkFolder(), own);
  KORPdmSession& chief = client->CreateSession();
  ASSERT_TRUE(chief.OpenDatabaseConnection("VANTOREL", "pw").IsOk());
  ASSERT_TRUE(chief.UserLogin("chief", "pw").IsOk());
  EXPECT_EQ(chief.DefaultWorkFolder(), (std::filesystem::path(folder) / "work").string());
}

TEST_F(KORPdmAdminTool, UserAddRefusesALoginWithAControlCharacter) {
  ASSERT_EQ(Admin({"init", folder, "--quick-hash"}, "pw\n").exitCode, 0);
  // The tool is started without a shell, so the line break, the tab and the escape character reach
  // it unchanged inside a single argument.
  for (const char* login : {"dra\nfter", "dra\tfter", "esc\x1b"}) {
    SCOPED_TRACE(login);
    AdminRun add = Admin({"user", "add", folder, login, "--password", "x", "--quick-hash"});
    EXPECT_EQ(add.exitCode, 1) << add.output;
    EXPECT_NE(add.output.find("a login cannot hold"), std::string::npos) << add.output;
  }
}

// However the file is named on the command line, `..` or a link, it is stored by its one real path and
// is one object.
TEST_F(KORPdmAdminTool, DocumentAddStoresTheRealPathAndKnowsAFileOnce) {
  ASSERT_EQ(Admin({"init", folder, "--quick-hash"}, "pw\n").exitCode, 0);
  // The folder sub must exist so that the path through it and back up can be followed on disk.
  std::filesystem::create_directories(_root / "work" / "sub");
  const std::filesystem::path file = _root / "work" / "Plate.KORPart";
  { std::ofstream(file) << kPlate; }
  std::filesystem::create_symlink(file, _root / "Link.KORPart");

  AdminRun add = Admin({"document", "add", folder, (_root / "work" / "sub" / ".." / "Plate.KORPart").string()});
  ASSERT_EQ(add.exitCode, 0) << add.output;
  AdminRun show = Admin({"show", folder});
  // The line break right after the name shows that nothing follows the path. A document that was
  // checked in has its vault path there.
  EXPECT_NE(show.output.find("file " + file.string() + "\n"), std::string::npos) << show.output;

  AdminRun again = Admin({"document", "add", folder, (_root / "Link.KORPart").string()});
  EXPECT_EQ(again.exitCode, 1) << again.output;
  EXPECT_NE(again.output.find("in the PDM already"), std::string::npos) << again.output;
  const std::string listed = Admin({"show", folder}).output;
  // Equal first and last positions mean the name occurs once. The search after the first add has
  // already shown that it is listed, so two failed searches are not what makes them equal.
  EXPECT_EQ(listed.find("Plate.KORPart"), listed.rfind("Plate.KORPart")) << "one object: " << listed;
}

TEST_F(KORPdmAdminTool, MappingShowsTheDefinitionInitWroteAndWhatAnAdministratorChanged) {
  ASSERT_EQ(Admin({"init", folder, "--quick-hash", "--password", "pw"}).exitCode, 0);
  AdminRun before = Admin({"mapping", folder});
  ASSERT_EQ(before.exitCode, 0) << before.output;
  EXPECT_NE(before.output.find("CN_PART_NUMBER -> KORVA Part.RQX_PART_NUMBER, both directions, at most 40 characters"),
            std::string::npos)
      << before.output;
  EXPECT_NE(before.output.find("TB_REVISION -> KORVA Drawing.REVISION, PDM to host"), std::string::npos);
  EXPECT_NE(before.output.find("group type Revision Block"), std::string::npos);
  {
    // The client lives in this block alone and is gone before the tool runs again, so the second
    // listing has to come from what was stored.
    std::unique_ptr<KORPdmClient> client;
    ASSERT_TRUE(KORPdmClient::Start(folder, client).IsOk());
    KORPdmSession& session = client->CreateSession();
    ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "pw").IsOk());
    ASSERT_TRUE(session.Database()
                    .AddClassMapping("KORVA", "KORVA Drawing", "User Attributes", "`Checked by`", KORPdmType::Text,
                                     KORPdmMappingDirection::PdmToHost, KORPdmDefaultClass::Drawing, "RQX_APPROVED_BY")
                    .IsOk());
  }
  AdminRun after = Admin({"mapping", folder});
  // Heading and entry are searched as one text, which proves that the new mapping is listed
  // directly under its group.
  EXPECT_NE(after.output.find("group User Attributes\n    `Checked by` -> KORVA Drawing.RQX_APPROVED_BY, PDM to host"),
            std::string::npos)
      << after.output;
}

TEST_F(KORPdmAdminTool, NoteAddNotesTheDocumentOfThatFileAndShowKeepsEachNoteOnOneLine) {
  ASSERT_EQ(Admin({"init", folder, "--quick-hash"}, "pw\n").exitCode, 0);
  std::filesystem::create_directories(_root / "work" / "other");
  const std::filesystem::path file = _root / "work" / "Plate.KORPart";
  { std::ofstream(file) << kPlate; }
  // With a check-in the listing shows a vault path behind the file path, as the search for "
  // vault" below expects.
  ASSERT_EQ(Admin({"document", "add", folder, file.string(), "--check-in"}).exitCode, 0);

  // The argument holds a real line break. The listing must show it as a backslash and an n, or a
  // note could forge lines of its own.
  AdminRun noted = Admin({"note", "add", folder, file.string(), "7", "Released\nfor tooling"});
  ASSERT_EQ(noted.exitCode, 0) << noted.output;
  const std::string shown = Admin({"show", folder}).output;
  EXPECT_NE(shown.find("file " + file.string() + " vault"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\n    note kind 7 by vantorel-admin on "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" UTC: Released\\nfor tooling\n"), std::string::npos) << "a line break cannot start a line: " << shown;

  // A namesake in another folder is not the document, and a kind must be a 16-bit number.
  const std::string before = Admin({"show", folder}).output;
  // The refusals are a path the PDM does not know, a kind above 32767, the largest signed 16-bit
  // number, a kind with a letter after the digit, and an empty note.
  for (const std::vector<std::string>& refused :
       {std::vector<std::string>{"note", "add", folder, (_root / "work" / "other" / "Plate.KORPart").string(), "7", "x"},
        std::vector<std::string>{"note", "add", folder, file.string(), "40000", "x"},
        std::vector<std::string>{"note", "add", folder, file.string(), "7x", "x"},
        std::vector<std::string>{"note", "add", folder, file.string(), "7", ""}}) {
    AdminRun run = Admin(refused);
    EXPECT_EQ(run.exitCode, 1) << refused[3] << " " << refused[4] << ": " << run.output;
    EXPECT_NE(run.output.find("vantorel-admin: "), std::string::npos) << run.output;
  }
  // The whole listing is compared, so a refused command that still changed something shown there
  // would be noticed.
  EXPECT_EQ(Admin({"show", folder}).output, before);
}

// A file with a CAD extension that is no document of that type is refused with its name, and the PDM is left
// without it; a file of a type the host keeps no documents of is not read.
TEST_F(KORPdmAdminTool, DocumentAddRefusesAFileThatIsNoDocumentOfItsType) {
  ASSERT_EQ(Admin({"init", folder, "--quick-hash"}, "pw\n").exitCode, 0);
  struct Case {
    const char* name;
    std::string content;
    const char* says;
  };
  // The cases go from text that is no XML, through an empty file and a foreign root element, to a
  // proper document of another type. The last one swaps the first KORPart in kPlate, its type
  // attribute, for KORProduct, so content and extension disagree.
  const Case cases[] = {
      {"Garbage.KORPart", "garbage\n", "is no KORPart document"},
      {"Empty.KORDrawing", "", "is no KORDrawing document"},
      {"Other.KORPart", "<Other/>\n", "not a document of this host"},
      {"Product.KORPart", std::string(kPlate).replace(std::string(kPlate).find("KORPart"), 7, "KORProduct"),
       "it holds a KORProduct"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = _root / c.name;
    { std::ofstream(file) << c.content; }
    AdminRun add = Admin({"document", "add", folder, file.string(), "--check-in"});
    EXPECT_EQ(add.exitCode, 1) << add.output;
    // The message must name the file as well as the reason.
    EXPECT_NE(add.output.find(file.string()), std::string::npos) << add.output;
    EXPECT_NE(add.output.find(c.says), std::string::npos) << add.output;
  }
  // The refused files must add nothing to the count, even though check-in was asked for.
  EXPECT_NE(Admin({"show", folder}).output.find("11 object(s)"), std::string::npos) << "only what init made";
  const std::filesystem::path catalog = _root / "Parts.catalog";
  { std::ofstream(catalog) << "not a host document\n"; }
  // The content is as wrong as in the cases above, yet the file is accepted, because this
  // extension belongs to no document type of the host.
  EXPECT_EQ(Admin({"document", "add", folder, catalog.string()}).exitCode, 0);
}

// Run from a folder of the user's with relative paths, the tool stores every path absolute: the vault file of
// a check in is found from anywhere.
TEST_F(KORPdmAdminTool, DocumentAddWithRelativePathsStoresAbsoluteOnes) {
  const std::filesystem::path before = std::filesystem::current_path();
  // A spawned process inherits the current folder, so "pdm" and "Plate.KORPart" both resolve below
  // the root and the installation is the fixture's folder.
  std::filesystem::current_path(_root);
  { std::ofstream("Plate.KORPart") << kPlate; }
  const int made = Admin({"init", "pdm", "--quick-hash"}, "pw\n").exitCode;
  const AdminRun add = Admin({"document", "add", "pdm", "Plate.KORPart", "--check-in"});
  // The assertions wait until the old folder is back. An early return would leave later tests in a
  // folder that is deleted with this one.
  std::filesystem::current_path(before);
  ASSERT_EQ(made, 0);
  ASSERT_EQ(add.exitCode, 0) << add.output;
  const std::string shown = Admin({"show", folder}).output;
  // The slash at the end makes the comparison ask for something inside the vault folder, not for
  // the folder itself or a longer name beginning the same way.
  const std::string vault = (_root / "pdm" / "databases" / "VANTOREL.vault").string() + "/";
  const std::size_t at = shown.find(" vault ");
  ASSERT_NE(at, std::string::npos) << shown;
  // The text " vault " is 7 characters long, so the path starts at position at + 7.
  EXPECT_EQ(shown.compare(at + 7, vault.size(), vault), 0) << shown;
  // The length is the distance from at to the end of the line, less the same 7 characters.
  const std::string stored = shown.substr(at + 7, shown.find('\n', at) - at - 7);
  EXPECT_TRUE(std::filesystem::is_regular_file(stored)) << stored;
}

namespace {

// A path holding control characters is shown escaped: what a user names his folders never drives the
// terminal of the administrator reading the listing.
TEST_F(KORPdmAdminTool, ShowEscapesControlCharactersInPaths) {
  ASSERT_EQ(Admin({"init", folder, "--quick-hash"}, "pw\n").exitCode, 0);
  // The escape character followed by [2J is the common terminal sequence for clearing the screen.
  // The bracket is no hexadecimal digit, so the escape in the literal ends before it.
  const std::filesystem::path dir = _root / "work" / "evil\x1b[2Jdir";
  std::filesystem::create_directories(dir);
  { std::ofstream(dir / "Plate.KORPart") << kPlate; }
  AdminRun add = Admin({"document", "add", folder, (dir / "Plate.KORPart").string()});
  // Unlike in a login, a control character in a document's path is accepted, so the escaping has
  // to happen when the path is shown.
  ASSERT_EQ(add.exitCode, 0) << add.output;
  const std::string shown = Admin({"show", folder}).output;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  // The escape character must appear as the four printable characters \x1b, with the rest of the
  // path unchanged.
  EXPECT_NE(shown.find("evil\\x1b[2Jdir/Plate.KORPart"), std::string::npos) << shown;
}

}  // namespace
