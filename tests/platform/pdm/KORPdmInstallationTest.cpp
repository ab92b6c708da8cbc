// Installations, the catalogue, connecting and logging in, and what a fresh client finds afterwards.
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "KORPdmTestInstallation.h"
#include "KORPdmTrace.h"
#include "KORTestFiles.h"

namespace fs = std::filesystem;

TEST(KORPdmInstallation, InitMakesTheCatalogueTheDefaultSchemaAndTheFolders) {
  KORPdmTestInstallation pdm;
  const auto& databases = pdm.Client().Installation().Databases();
  ASSERT_EQ(databases.size(), 1u);
  EXPECT_EQ(databases[0].alias, "VANTOREL");
  // Compared by address: the lookup by replica identifier answers the catalogue's own entry and
  // not a copy of it.
  EXPECT_EQ(pdm.Client().Installation().FindByReplicaIdentifier("VANTOREL-R1"), &databases[0]);
  KORPdmSession& session = pdm.Login("designer", "pw2");
  const KORPdmMetaInfo& meta = session.Database().MetaInfo();
  EXPECT_EQ(meta.version, "5.20");
  EXPECT_EQ(meta.originalVersion, "5.18");
  for (const char* name : {"Documents Tree", "KORVA Part", "KORVA Product", "KORVA Drawing", "Exchange", "File Type"})
    EXPECT_NE(meta.ClassByName(name), nullptr) << name;
  for (const char* name : {"RQX_KORVA_COMPOSEDOF", "RQX_KOR_CONTXT_LNK", "RQX_KOR_DESIGN_LNK", "RQX_KOR_EXCHANGE_LNK"})
    EXPECT_NE(meta.LinkBehavior(name), nullptr) << name;
  for (const char* name : {"CHECKIN", "APPROVE", "CHECKOUT", "NEWRELEASE", "UndoCheckOut", "CopyFile", "EDIT", "VIEW", "NoOperation"})
    EXPECT_NE(meta.OperationByName(name), nullptr) << name;
  // The table name and the class name differ, so a class has two lookups. DOCUMEN_TREE must lead
  // to the class named "Documents Tree", which is a link class and not a document class.
  const KORPdmClassDef* tree = meta.ClassByTableName("DOCUMEN_TREE");
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->name, "Documents Tree");
  EXPECT_EQ(tree->type, KORPdmClassType::Link);
  // A class and a mechanism together select a satellite class: the tree's id with the id of
  // RQX_KORVA_INS_DHL must give Instance, and that class must have the attribute RQX_U3.
  const KORPdmClassMechanism* instances = meta.ClassMechanismByName("RQX_KORVA_INS_DHL");
  ASSERT_NE(instances, nullptr);
  EXPECT_EQ(meta.SatelliteClass(tree->id, instances->id), KORPdmDefaultClass::Instance);
  EXPECT_TRUE(meta.Attribute(KORPdmDefaultClass::Instance, "RQX_U3").has_value());
  const KORPdmIntegration* korva = meta.Integration("KORVA");
  ASSERT_NE(korva, nullptr);
  EXPECT_TRUE(korva->registered);
  EXPECT_EQ(meta.ManagedClasses("KORVA", "RQX_KORVA_PART"), std::vector<int16_t>{KORPdmDefaultClass::Part});
  ASSERT_FALSE(korva->groupTypes.empty());
  EXPECT_EQ(korva->groupTypes[0].name, "KORVA Product");
  // The tool is found through the object id of the integration's file type, so this fails if the
  // two sets of definitions are made with ids that do not match.
  EXPECT_NE(meta.ToolByFileType(korva->fileTypes[0].objectId), nullptr);
  // A document class inherits the file and revision attributes of its root.
  for (const char* name : {"FILE_NAME", "CAD_REF_FILE_NAME", "STATE", "REVISION_STG", "UNDER_OPERATION", "RQX_PART_NUMBER"})
    EXPECT_TRUE(meta.Attribute(KORPdmDefaultClass::Product, name).has_value()) << name;
  EXPECT_TRUE(meta.Attribute(KORPdmDefaultClass::Product, "STATE")->service);
  EXPECT_EQ(session.DefaultWorkFolder(), pdm.WorkFolder());
  EXPECT_TRUE(fs::is_directory(pdm.WorkFolder()));
  // The designer has set no value of his own yet, so reading a "$User" path falls back to the
  // installation's value.
  EXPECT_EQ(session.Config().GetValue("$User\\KORVA\\BATCH_MODE"), "0");
}

// What init makes is given the modes of a shared server, whatever the creator's umask: the owner alone writes
// the catalogue, the configuration and the scripts; the group reads them and writes the database (and the
// folder its log files are made in), the vault and the shared work and temporary folders; others get nothing.
// The database has no connection secret apart from those modes, and never the administrator's password.
TEST(KORPdmInstallation, InitGivesWhatItMakesTheModesOfASharedServerAndNoConnectionSecret) {
  // The root folder exists already but "pdm" below it does not, so init has to create that folder
  // itself and its mode can be checked with the others.
  KORTestFolder root("pdm-modes");
  KORPdmInitOptions options;
  options.folder = (std::filesystem::path(root.Path()) / "pdm").string();
  options.password = "chosen-Pw";
  options.strength = KORPdmHashStrength::Minimum;
  const mode_t before = ::umask(0);  // the widest umask: every mode below is init's own
  const KORPdmStatus made = KORPdmInitInstallation(options);
  ::umask(before);
  // The umask belongs to the whole process, so it is put back before this assertion: a failed
  // ASSERT leaves the function at once and would otherwise carry the zero umask into later tests.
  ASSERT_TRUE(made.IsOk()) << made.Message();
  const fs::path folder(options.folder);
  // The leading 2 in 02770 is the set-group-ID bit. On Linux a file made in such a folder takes
  // the folder's group, so users of the group can share what another of them created. The database
  // has 0660 because the group writes it, the configuration 0640 because the group just reads it.
  const struct {
    const char* relative;
    fs::perms mode;
  } cases[] = {{"", fs::perms(0750)},
               {"VNTRELDB.CAT", fs::perms(0640)},
               {"VNTREL32.INI", fs::perms(0640)},
               {"scripts", fs::perms(0750)},
               {"work", fs::perms(02770)},
               {"temp", fs::perms(02770)},
               {"databases", fs::perms(02770)},
               {"databases/VANTOREL.db", fs::perms(0660)},
               {"databases/VANTOREL.vault", fs::perms(02770)}};
  // perms::mask covers the special bits as well as the nine permission bits, so a missing
  // set-group-ID bit fails the comparison too: 0770 is not equal to 02770.
  for (const auto& c : cases)
    EXPECT_EQ(fs::status(folder / c.relative).permissions() & fs::perms::mask, c.mode) << c.relative;
  // A later write of the configuration keeps the file's mode.
  KORPdmConfig config;
  // Saving by writing a new file in place of the old one would give it a mode derived from the
  // umask. The check after this write therefore needs the umask to be back at its normal value,
  // which it is by now.
  ASSERT_TRUE(KORPdmConfig::Load((folder / "VNTREL32.INI").string(), config).IsOk());
  ASSERT_TRUE(config.SetValue("$Admin\\KORVA\\Refresh_Screen", "TRUE").IsOk());
  EXPECT_EQ(fs::status(folder / "VNTREL32.INI").permissions() & fs::perms::mask, fs::perms(0640));

  std::unique_ptr<KORPdmClient> client;
  ASSERT_TRUE(KORPdmClient::Start(options.folder, client).IsOk());
  KORPdmSession& session = client->CreateSession();
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "").IsOk()) << "no secret stands apart from the modes";
  EXPECT_TRUE(session.UserLogin("admin", "chosen-Pw").IsOk());
}

TEST(KORPdmInstallation, InitRefusesANonEmptyFolderAndLeavesItAlone) {
  KORPdmTestInstallation pdm;
  // The fixture's own installation serves as the folder that is not empty, so the snapshot can
  // prove that the refusal touched neither its database nor its files.
  std::string before = pdm.Snapshot();
  KORPdmInitOptions options;
  options.folder = pdm.Folder();
  options.password = "x";
  options.strength = KORPdmHashStrength::Minimum;
  EXPECT_FALSE(KORPdmInitInstallation(options).IsOk());
  EXPECT_EQ(pdm.Snapshot(), before);
  // The folder is changed to one that does not exist, so that the missing password is the one
  // reason left for the refusal. The password must be checked before anything is created, or the
  // folder would be left behind.
  options.folder = pdm.Path("nopassword");
  options.password.clear();
  EXPECT_FALSE(KORPdmInitInstallation(options).IsOk());
  EXPECT_FALSE(fs::exists(options.folder));
}

TEST(KORPdmInstallation, AWrongAliasOrConnectionPasswordIsRefused) {
  KORPdmTestInstallation pdm;
  KORPdmSession& session = pdm.Client().CreateSession();
  EXPECT_EQ(session.OpenDatabaseConnection("NOSUCH", "dbsecret").Code(), KORPdmStatusCode::NotFound);
  // The password differs from the right one just in the case of its last letter, so the comparison
  // must respect case. The alias, by contrast, is matched ignoring case, as the last line of this
  // test shows.
  auto refused = session.OpenDatabaseConnection("VANTOREL", "dbsecreT");
  EXPECT_FALSE(refused.IsOk());
  EXPECT_EQ(refused.Message().find("dbsecreT"), std::string::npos);
  EXPECT_FALSE(session.IsConnected());
  // Asking for the database without a connection is a programming error and throws, whereas a
  // refused connection is answered with a status. The session stays usable: the next line connects
  // it after two refusals.
  EXPECT_THROW((void)session.Database(), KORPdmError);
  EXPECT_TRUE(session.OpenDatabaseConnection("vantorel", "dbsecret").IsOk());
}

TEST(KORPdmInstallation, LoginRefusesWrongPasswordsWithoutTracingThemAndCancelsWithoutAPrompt) {
  KORPdmTestInstallation pdm;
  std::vector<std::string> traces;
  // The capture's callback writes into traces by reference. The vector is declared first and is
  // therefore destroyed after the capture.
  KORPdmTraceCapture capture([&](std::string_view line) { traces.emplace_back(line); });
  KORPdmSession& session = pdm.Client().CreateSession();
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  auto wrong = session.UserLogin("designer", "guess-123");
  EXPECT_EQ(wrong.Code(), KORPdmStatusCode::Failure);
  EXPECT_EQ(session.UserLogin("nobody", "guess-123").Message(), wrong.Message()) << "the answer must not tell which was wrong";
  for (const auto& line : traces) EXPECT_EQ(line.find("guess-123"), std::string::npos) << line;
  EXPECT_FALSE(session.IsLoggedIn());
  // Being connected is not enough for the object store: it needs a logged-in user, and throws
  // without one.
  EXPECT_THROW((void)session.ObjectStore(), KORPdmError);

  // Without a login name the prompt decides. No prompt, or one that returns false, gives
  // Cancelled, which a caller can tell from the Failure of a wrong password. A prompt that fills
  // in both references and returns true leads to a normal login.
  EXPECT_EQ(session.UserLogin("", "").Code(), KORPdmStatusCode::Cancelled);
  EXPECT_EQ(session.UserLogin("", "", [](std::string&, std::string&) { return false; }).Code(), KORPdmStatusCode::Cancelled);
  auto prompted = session.UserLogin("", "", [](std::string& login, std::string& password) {
    login = "designer";
    password = "pw2";
    return true;
  });
  ASSERT_TRUE(prompted.IsOk()) << prompted.Message();
  EXPECT_EQ(session.User().login, "designer");
  EXPECT_FALSE(session.User().administrator);
}

TEST(KORPdmInstallation, AnEntryThatIsNotADatabaseOfThisSchemaIsListedButNotConnectable) {
  KORPdmTestInstallation pdm;
  // The entries are added through a second installation object and not through the running client,
  // which is why the client is started again before they are looked up.
  KORPdmInstallation installation;
  ASSERT_TRUE(KORPdmInstallation::Open(pdm.Folder(), installation).IsOk());
  // The stream is a temporary, so the file is written and closed at the end of this statement,
  // before the catalogue entry for it is added.
  std::ofstream(fs::path(pdm.Folder()) / "databases" / "junk.db") << "this is not a database at all, only some text";
  ASSERT_TRUE(installation.AddDatabase({"JUNK", "JUNK", "JUNK-R1", "1", "1", "databases/junk.db", "databases/junk.vault"},
                                       "pw", KORPdmHashStrength::Minimum).IsOk());
  {
    // A real SQLite file, but of another schema.
    sqlite3* other = nullptr;
    std::string path = (fs::path(pdm.Folder()) / "databases" / "other.db").string();
    // SQLite opens this file without complaint, so it passes where junk.db fails. It has to be
    // refused for lacking the tables of the PDM schema, with the same message.
    sqlite3_open(path.c_str(), &other);
    sqlite3_exec(other, "CREATE TABLE T(A)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  ASSERT_TRUE(installation.AddDatabase({"OTHER", "OTHER", "OTHER-R1", "1", "1", "databases/other.db", "databases/o.vault"},
                                       "pw", KORPdmHashStrength::Minimum).IsOk());
  // A database path that climbs out of the installation folder with ".." is refused when it is
  // added. That is why the catalogue has 3 entries below and not 4: VANTOREL, JUNK and OTHER.
  EXPECT_FALSE(installation.AddDatabase({"OUT", "OUT", "OUT-R1", "1", "1", "../outside.db", "v"}, "pw",
                                        KORPdmHashStrength::Minimum).IsOk());

  pdm.StartClient();
  EXPECT_EQ(pdm.Client().Installation().Databases().size(), 3u);
  for (const char* alias : {"JUNK", "OTHER"}) {
    // A new session for each alias keeps the outcome of one refused connection from influencing
    // the next.
    KORPdmSession& session = pdm.Client().CreateSession();
    auto status = session.OpenDatabaseConnection(alias, "pw");
    EXPECT_FALSE(status.IsOk()) << alias;
    EXPECT_NE(status.Message().find("is not a PDM database of this schema"), std::string::npos) << status.Message();
    EXPECT_NE(status.Message().find(alias), std::string::npos) << status.Message();
    EXPECT_FALSE(session.IsConnected());
  }
  // Entries that cannot be opened must not spoil the rest of the catalogue: the good database
  // still connects in the same client.
  EXPECT_TRUE(pdm.Client().CreateSession().OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
}

TEST(KORPdmInstallation, ObjectsUsersAndConfigurationWrittenByOneClientAreFoundByTheNext) {
  KORPdmTestInstallation pdm;
  // The reference is declared outside the block because it outlives the first client: it holds a
  // class and an object id, which mean the same to the next client on this database.
  KORPdmObjectRef ref;
  {
    KORPdmSession& session = pdm.Login("designer", "pw2");
    ASSERT_TRUE(session.ObjectStore().CreateObject(KORPdmDefaultClass::Part,
                                                   KORPdmDocumentRecord(pdm.WorkFile("bolt.KORPart", "bolt")), ref).IsOk());
    ASSERT_TRUE(session.SetConfigValue("$User\\KORVA\\BATCH_MODE", "1").IsOk());
    ASSERT_TRUE(session.Database().AddUser("late", "pw4", false, KORPdmHashStrength::Minimum).IsOk());
  }
  // The new client takes the place of the old one. The block above ends first, so that the old
  // client's session reference can no longer be used by mistake.
  pdm.StartClient();
  // Logging in as the user whom the first client added proves that the user and his password
  // reached the database.
  KORPdmSession& session = pdm.Login("late", "pw4");
  KORPdmObjectInfo info;
  ASSERT_TRUE(session.ObjectStore().RetrieveObject(ref, info).IsOk());
  EXPECT_EQ(info.fileName, "bolt.KORPart");
  EXPECT_EQ(info.directory, pdm.WorkFolder());
  // A user's own setting is his: the next user sees the installation's.
  EXPECT_EQ(session.ConfigValue("$User\\KORVA\\BATCH_MODE"), "0");
  EXPECT_EQ(pdm.Login("designer", "pw2").ConfigValue("$User\\KORVA\\BATCH_MODE"), "1");
}

// The installation's settings steer every user's sessions (their work and temporary folders among them): only
// an administrator changes them. A user's "$User" values are his own, kept apart from the file and from the
// other users'; without a login nothing is written.
TEST(KORPdmInstallation, OnlyAnAdministratorChangesTheInstallationsSettingsAndEachUserKeepsHisOwn) {
  KORPdmTestInstallation pdm;
  // The file is kept as text and compared as a whole later, so a designer's setting that slipped
  // into it under whatever key would be noticed.
  const std::string before = KORTestReadFile(pdm.Folder() + "/VNTREL32.INI");
  KORPdmSession& designer = pdm.Login("designer", "pw2");
  for (const char* path : {"$Local\\Directory Structure\\WorkDirectory", "$Local\\Directory Structure\\TempDirectory",
                           "$Admin\\KORVA\\Refresh_Screen", "$Admin\\Database\\BusyWaitSeconds"}) {
    const KORPdmStatus refused = designer.SetConfigValue(path, "/tmp/elsewhere");
    EXPECT_FALSE(refused.IsOk()) << path;
    EXPECT_NE(refused.Message().find("only an administrator"), std::string::npos) << refused.Message();
  }
  ASSERT_TRUE(designer.SetConfigValue("$User\\KORVA\\BATCH_MODE", "1").IsOk());
  EXPECT_EQ(KORTestReadFile(pdm.Folder() + "/VNTREL32.INI"), before) << "the file is the installation's";
  EXPECT_EQ(designer.ConfigValue("$User\\KORVA\\BATCH_MODE"), "1");
  EXPECT_EQ(pdm.Login("other", "pw3").ConfigValue("$User\\KORVA\\BATCH_MODE"), "0");
  // This session has neither connection nor login. The write is answered with a failed status here
  // and does not throw, unlike the access to the database or the object store.
  EXPECT_FALSE(pdm.Client().CreateSession().SetConfigValue("$User\\KORVA\\BATCH_MODE", "1").IsOk());

  // The counterpart to the refusals: the administrator's change is accepted. It is read back
  // through a newly loaded configuration, so a value held just in the session's memory would not
  // pass.
  KORPdmSession& admin = pdm.Login("admin", KORTestPdmInstallation::kAdminPassword);
  ASSERT_TRUE(admin.SetConfigValue("$Admin\\KORVA\\Refresh_Screen", "FALSE").IsOk());
  KORPdmConfig reread;
  ASSERT_TRUE(KORPdmConfig::Load(pdm.Folder() + "/VNTREL32.INI", reread).IsOk());
  EXPECT_EQ(reread.GetValue("$Admin\\KORVA\\Refresh_Screen"), "FALSE");
}

// A copy of an installation is one of its own: its folders are its own, what it is given stays in it, and a
// folder that holds something already is refused and left alone.
TEST(KORPdmInstallation, ACopyIsAnInstallationOfItsOwnFolders) {
  KORPdmTestInstallation pdm;
  KORPdmObjectRef ref;
  {
    KORPdmSession& session = pdm.Login("designer", "pw2");
    ASSERT_TRUE(session.ObjectStore().CreateObject(KORPdmDefaultClass::Part,
                                                   KORPdmDocumentRecord(pdm.WorkFile("bolt.KORPart", "bolt")), ref).IsOk());
  }
  const std::string copy = pdm.Path("copy");
  // The copy is made while the original's client is still running with its database open, so
  // copying does not require the installation to be closed first.
  ASSERT_TRUE(KORPdmCopyInstallation(pdm.Folder(), copy).IsOk());
  std::unique_ptr<KORPdmClient> client;
  ASSERT_TRUE(KORPdmClient::Start(copy, client).IsOk());
  KORPdmSession& session = client->CreateSession();
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  ASSERT_TRUE(session.UserLogin("designer", "pw2").IsOk());
  // The folders are named in the configuration, which is copied along. If they were taken over
  // unchanged, the copy would work in the original's folders, so the work folder and the two below
  // must lie under the copy's own path.
  EXPECT_EQ(session.DefaultWorkFolder(), (fs::path(copy) / "work").string());
  // rfind with start position 0 can match just at the beginning, so a result of 0 means that the
  // value begins with the copy's path.
  for (const char* folder : {"TempDirectory", "ScriptDirectory"})
    EXPECT_EQ(session.Config().GetValue(std::string("$Local\\Directory Structure\\") + folder)->rfind(copy, 0), 0u) << folder;
  KORPdmObjectRef added;
  // Creating an object records the path of its file but does not need the file: no nut.KORPart is
  // written here. A check in would need it.
  ASSERT_TRUE(session.ObjectStore().CreateObject(KORPdmDefaultClass::Part,
                                                 KORPdmDocumentRecord((fs::path(copy) / "work" / "nut.KORPart").string()), added).IsOk());
  // This one snapshot serves twice: it shows that the object added to the copy is absent from the
  // original, and it is the state the original must still have after the two refused copies.
  const std::string before = pdm.Snapshot();
  EXPECT_EQ(before.find("nut.KORPart"), std::string::npos) << "the object made in the copy is not in the original";

  const std::string taken = pdm.Path("taken");
  fs::create_directories(taken);
  KORTestWriteFile(taken + "/note.txt", "mine");
  EXPECT_FALSE(KORPdmCopyInstallation(pdm.Folder(), taken).IsOk());
  EXPECT_EQ(KORTestReadFile(taken + "/note.txt"), "mine");
  EXPECT_FALSE(fs::exists(taken + "/VNTREL32.INI"));
  // A source that is no installation must be detected before the target folder is made, so nothing
  // may exist at the target afterwards.
  EXPECT_FALSE(KORPdmCopyInstallation(pdm.Path("nothing-here"), pdm.Path("from-nothing")).IsOk());
  EXPECT_FALSE(fs::exists(pdm.Path("from-nothing")));
  EXPECT_EQ(pdm.Snapshot(), before);
}

TEST(KORPdmInstallation, SessionsAreNewEachTimeAndKeepTheirOwnGlobalData) {
  KORPdmTestInstallation pdm;
  // The fixture may have made sessions already, so the test counts from here. If before is n, the
  // new sessions have the indexes n and n + 1, and n + 2 is the first index past the end, which
  // throws.
  int before = pdm.Client().SessionCount();
  KORPdmSession& first = pdm.Client().CreateSession();
  KORPdmSession& second = pdm.Client().CreateSession();
  EXPECT_EQ(pdm.Client().SessionCount(), before + 2);
  EXPECT_NE(first.Usid(), second.Usid());
  first.GlobalData()["KORVAState"] = KORPdmValue(1);
  EXPECT_EQ(second.GlobalData().count("KORVAState"), 0u);
  EXPECT_EQ(&pdm.Client().Session(before), &first);
  EXPECT_THROW(pdm.Client().Session(before + 2), KORPdmError);
}

TEST(KORPdmInstallation, ABatchLeftWithoutCommitRollsBackObjectsAndSchema) {
  KORPdmTestInstallation pdm;
  KORPdmSession& session = pdm.Login("admin", "secret");
  std::string before = pdm.Snapshot();
  {
    // The batch undoes its work when it goes out of scope without a commit, so the closing brace
    // below is the step under test.
    KORPdmDatabase::Batch batch(session.Database());
    ASSERT_TRUE(session.Database().DefineClass({900, "Scratch", 0, KORPdmClassType::Other, "RQX_SCRATCH", {}}).IsOk());
    KORPdmObjectRef ref;
    // The class defined above is used at once, before a commit, so definitions made in a batch are
    // visible inside it. The object also gives the rollback a row to remove besides the class.
    ASSERT_TRUE(session.ObjectStore().CreateObject(900, KORPdmRecord(), ref).IsOk());
  }
  // The session holds the definitions in its meta information as well as in tables. Rolling back
  // the tables alone would leave class 900 known to the session, so both are checked.
  EXPECT_EQ(session.Database().MetaInfo().Class(900), nullptr);
  EXPECT_EQ(pdm.Snapshot(), before);
}

TEST(KORPdmInstallation, ADatabaseOfAnEarlierSchemaVersionIsRefusedAndLeftAsItIs) {
  KORPdmTestInstallation pdm;
  const std::string path = (fs::path(pdm.Folder()) / "databases" / "VANTOREL.db").string();
  {
    // A fresh database keeps its notes; one made before notes were kept has no table for them.
    sqlite3* db = nullptr;
    // The file is edited through a plain SQLite connection, past the PDM's own code, to give it
    // the shape of a version 4 database.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // This query fails if the table does not exist, so it shows that a fresh database has
    // PDM_NOTES before the next statement drops it.
    ASSERT_EQ(sqlite3_exec(db, "SELECT count(*) FROM PDM_NOTES", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DROP TABLE PDM_NOTES; UPDATE PDM_INFO SET VALUE='4' WHERE KEY='SCHEMA_VERSION'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  pdm.StartClient();
  // Taken after the edit and after the new client has started, so the comparison below covers the
  // connection attempt and nothing before it.
  const std::string before = pdm.Snapshot();
  KORPdmSession& session = pdm.Client().CreateSession();
  const KORPdmStatus status = session.OpenDatabaseConnection("VANTOREL", "dbsecret");
  EXPECT_FALSE(status.IsOk());
  EXPECT_NE(status.Message().find("(schema version 4)"), std::string::npos) << status.Message();
  EXPECT_FALSE(session.IsConnected());
  EXPECT_EQ(pdm.Snapshot(), before) << "an older database is not upgraded in place";
}

// A program run in the installation's folder naming it and its files relatively: every path the PDM stores
// is absolute, so that the vault file of a check in is found from any other folder.
TEST(KORPdmInstallation, PathsGivenRelativelyAreStoredAbsolute) {
  KORPdmTestInstallation pdm;
  pdm.WorkFile("Rel.KORPart", "part");
  const fs::path before = fs::current_path();
  // The current folder belongs to the whole process, so the earlier one is remembered and restored
  // further down. From here "./" is the installation and "work" its work folder.
  fs::current_path(pdm.Folder());
  std::unique_ptr<KORPdmClient> client;
  ASSERT_TRUE(KORPdmClient::Start("./", client).IsOk());
  EXPECT_EQ(client->Installation().Folder(), pdm.Folder());
  KORPdmSession& session = client->CreateSession();
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  ASSERT_TRUE(session.UserLogin("admin", KORTestPdmInstallation::kAdminPassword).IsOk());
  // Both path values of this record are relative, and the file name takes a detour:
  // work/../work/Rel.KORPart must be stored as the absolute work folder followed by Rel.KORPart,
  // with the ".." resolved.
  KORPdmRecord record;
  (void)record.SetValue("FILE_NAME", KORPdmValue("work/../work/Rel.KORPart"));
  (void)record.SetValue("CAD_REF_DIRECTORY", KORPdmValue("./work"));
  KORPdmObjectRef ref;
  const KORPdmStatus created = session.ObjectStore().CreateObject(KORPdmDefaultClass::Part, record, ref);
  // A status converts to true when it is ok. If the create failed, the check in is skipped and the
  // create's status is carried on. The results are asserted after the current folder is restored.
  const KORPdmStatus checkedIn = created ? session.LifeCycle().CheckIn(ref) : created;
  fs::current_path(before);
  ASSERT_TRUE(created.IsOk()) << created.Message();
  ASSERT_TRUE(checkedIn.IsOk()) << checkedIn.Message();
  KORPdmObjectInfo info;
  ASSERT_TRUE(session.ObjectStore().RetrieveObject(ref, info).IsOk());
  // Read after the current folder has changed back, so a path stored relatively would now lead
  // elsewhere.
  EXPECT_EQ(info.WorkPath(), pdm.WorkFolder() + "/Rel.KORPart");
  EXPECT_TRUE(fs::path(info.vaultFile).is_absolute()) << info.vaultFile;
  EXPECT_EQ(pdm.Read(info.vaultFile), "part");
}

// Failed logins are counted in the database, not in the process that saw them: failures of one name in one
// process slow that name's next attempt in another, and a success anywhere ends the run.
TEST(KORPdmInstallation, FailedLoginsOfOneNameAreCountedAcrossProcesses) {
  KORPdmTestInstallation pdm;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // The child starts its own client because a SQLite connection must not be carried across a fork.
  // It reports through its exit code, 0 when the four guesses were refused, and leaves with _exit
  // so that the test objects copied from the parent are not destroyed a second time.
  if (child == 0) {
    std::unique_ptr<KORPdmClient> client;
    int refused = 0;
    if (KORPdmClient::Start(pdm.Folder(), client)) {
      KORPdmSession& session = client->CreateSession();
      if (session.OpenDatabaseConnection("VANTOREL", "dbsecret"))
        for (int i = 0; i < 4; ++i) refused += session.UserLogin("designer", "guess-" + std::to_string(i)).IsOk() ? 0 : 1;
    }
    ::_exit(refused == 4 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's four guesses were not refused";
  KORPdmSession& session = pdm.Client().CreateSession();
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  // The child's four failures already count here: the pause is 0 after three failures and 250
  // after four. One more wrong guess in this process makes it 500.
  EXPECT_EQ(session.Database().LoginFailurePause("designer").count(), 250);
  EXPECT_FALSE(session.UserLogin("designer", "guess-4").IsOk());
  EXPECT_EQ(session.Database().LoginFailurePause("designer").count(), 500);
  // The right password is accepted in spite of the pause: failures delay a login but do not lock
  // the name.
  ASSERT_TRUE(session.UserLogin("designer", "pw2").IsOk());
  EXPECT_EQ(session.Database().LoginFailurePause("designer").count(), 0);
}

// Failed logins of one name in a row make each later refusal wait longer, up to a bound; a success ends the
// run, and the pause of one name is not another's.
TEST(KORPdmInstallation, RepeatedFailedLoginsAreSlowedUntilOneSucceeds) {
  KORPdmTestInstallation pdm;
  KORPdmSession& session = pdm.Client().CreateSession();
  ASSERT_TRUE(session.OpenDatabaseConnection("VANTOREL", "dbsecret").IsOk());
  std::vector<long long> pauses;
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(session.UserLogin("designer", "guess-" + std::to_string(i)).IsOk());
    pauses.push_back(session.Database().LoginFailurePause("designer").count());
  }
  // LoginFailurePause answers what the next refusal will cost. Three failures are free, the fourth
  // sets 250 and the fifth doubles it to 500.
  EXPECT_EQ(pauses, (std::vector<long long>{0, 0, 0, 250, 500}));
  EXPECT_EQ(session.Database().LoginFailurePause("DESIGNER").count(), 500) << "logins compare ignoring case";
  EXPECT_EQ(session.Database().LoginFailurePause("other").count(), 0);
  // Four failures of a name that no user has give the same 250 as four of a known one, so the
  // delay does not tell which names exist.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(session.UserLogin("nobody-0", "x").IsOk());
  EXPECT_EQ(session.Database().LoginFailurePause("nobody-0").count(), 250) << "an unknown name is slowed as a known one";
  ASSERT_TRUE(session.UserLogin("designer", "pw2").IsOk());
  EXPECT_EQ(session.Database().LoginFailurePause("designer").count(), 0);
}
