// One PDM database: schema tables, class tables made from the class definitions, users and rights.
#include "KORPdmDatabase.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "KORPdmConfig.h"
#include "KORPdmFiles.h"
#include "KORPdmObjectRows.h"
#include "KORPdmPassword.h"
#include "KORPdmSql.h"
#include "KORPdmText.h"

namespace fs = std::filesystem;
using KORPdmSql::Execute;
using KORPdmSql::Savepoint;
using KORPdmSql::Statement;

namespace {

// Open compares both values exactly, as text, with what PDM_INFO holds and refuses a file that
// differs in either. A change to SchemaSql that existing files lack therefore needs a new
// SchemaVersion, unless the missing tables are added on opening as LaterTablesSql does.
constexpr const char* SchemaName = "KORPdm";
constexpr const char* SchemaVersion = "5";

// The tables every database starts with; class tables come later from CreateClassTable. The bounds
// on CLASS_ID and OBJECT_ID keep them inside int16_t and int32_t. AUTOINCREMENT keeps SQLite from
// giving a deleted object's number to a new one, which matters for FAMILY_ID and PREVIOUS_ID, as
// they have no foreign key. Deleting an object takes its links, notes and local files along
// through ON DELETE CASCADE, which works while foreign_keys is on for the connection.
const char* SchemaSql = R"SQL(
CREATE TABLE PDM_INFO(KEY TEXT PRIMARY KEY, VALUE TEXT NOT NULL);
CREATE TABLE PDM_CLASSES(CLASS_ID INTEGER PRIMARY KEY CHECK(CLASS_ID BETWEEN 1 AND 32767),
  NAME TEXT NOT NULL UNIQUE COLLATE NOCASE, PARENT_ID INTEGER NOT NULL DEFAULT 0,
  CLASS_TYPE INTEGER NOT NULL, TABLE_NAME TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE PDM_ATTRIBUTES(CLASS_ID INTEGER NOT NULL REFERENCES PDM_CLASSES(CLASS_ID), POSITION INTEGER NOT NULL,
  NAME TEXT NOT NULL COLLATE NOCASE, EXTERNAL_NAME TEXT NOT NULL, TYPE_CODE INTEGER NOT NULL, SIZE INTEGER NOT NULL,
  SERVICE INTEGER NOT NULL, REF_CLASS_ID INTEGER NOT NULL, REF_PROJECTION_ID INTEGER NOT NULL,
  PRIMARY KEY(CLASS_ID, NAME));
CREATE TABLE PDM_OBJECTS(OBJECT_ID INTEGER PRIMARY KEY AUTOINCREMENT CHECK(OBJECT_ID BETWEEN 1 AND 2147483647),
  CLASS_ID INTEGER NOT NULL REFERENCES PDM_CLASSES(CLASS_ID), FAMILY_ID INTEGER NOT NULL, PREVIOUS_ID INTEGER,
  VAULT_FILE TEXT, CHECKED_OUT_BY TEXT, CHECKED_OUT_AT INTEGER);
CREATE INDEX PDM_OBJECTS_FAMILY ON PDM_OBJECTS(FAMILY_ID);
CREATE TABLE PDM_LOCAL_FILES(PATH TEXT PRIMARY KEY,
  OBJECT_ID INTEGER NOT NULL REFERENCES PDM_OBJECTS(OBJECT_ID) ON DELETE CASCADE, FILE_VERSION INTEGER NOT NULL);
CREATE TABLE PDM_NOTES(NOTE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  OBJECT_ID INTEGER NOT NULL REFERENCES PDM_OBJECTS(OBJECT_ID) ON DELETE CASCADE,
  KIND INTEGER NOT NULL CHECK(KIND BETWEEN -32768 AND 32767), TEXT TEXT NOT NULL, AUTHOR TEXT NOT NULL COLLATE NOCASE,
  CREATED_AT INTEGER NOT NULL);
CREATE INDEX PDM_NOTES_OBJECT ON PDM_NOTES(OBJECT_ID);
CREATE TABLE PDM_OPERATIONS(OPERATION_ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE COLLATE NOCASE);
CREATE TABLE PDM_CLASS_OPERATIONS(CLASS_ID INTEGER NOT NULL, OPERATION_ID INTEGER NOT NULL,
  PRIMARY KEY(CLASS_ID, OPERATION_ID));
CREATE TABLE PDM_LINK_BEHAVIORS(NAME TEXT PRIMARY KEY COLLATE NOCASE, LINK_CLASS_ID INTEGER NOT NULL, DESCRIPTION TEXT NOT NULL);
CREATE TABLE PDM_CLASS_MECHANISMS(MECHANISM_ID INTEGER PRIMARY KEY, NAME TEXT NOT NULL UNIQUE COLLATE NOCASE,
  CLASS_ID INTEGER NOT NULL, SATELLITE_CLASS_ID INTEGER NOT NULL);
CREATE TABLE RQX_CLASS_COMPOSITION(CLASS_ID INTEGER NOT NULL, LNK1_CLASS_ID INTEGER NOT NULL, LNK2_CLASS_ID INTEGER NOT NULL);
CREATE TABLE PDM_LINKS(LINK_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PARENT_ID INTEGER NOT NULL REFERENCES PDM_OBJECTS(OBJECT_ID) ON DELETE CASCADE,
  CHILD_ID INTEGER NOT NULL REFERENCES PDM_OBJECTS(OBJECT_ID) ON DELETE CASCADE,
  BEHAVIOR TEXT NOT NULL COLLATE NOCASE, QUANTITY INTEGER NOT NULL DEFAULT 1);
CREATE INDEX PDM_LINKS_PARENT ON PDM_LINKS(PARENT_ID);
CREATE INDEX PDM_LINKS_CHILD ON PDM_LINKS(CHILD_ID);
CREATE TABLE PDM_INSTANCES(INSTANCE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  LINK_ID INTEGER NOT NULL REFERENCES PDM_LINKS(LINK_ID) ON DELETE CASCADE, RQX_INSTANCE_NAME TEXT NOT NULL,
  RQX_A11 REAL, RQX_A12 REAL, RQX_A13 REAL, RQX_A21 REAL, RQX_A22 REAL, RQX_A23 REAL,
  RQX_A31 REAL, RQX_A32 REAL, RQX_A33 REAL, RQX_U1 REAL, RQX_U2 REAL, RQX_U3 REAL);
CREATE INDEX PDM_INSTANCES_LINK ON PDM_INSTANCES(LINK_ID);
CREATE TABLE PDM_USERS(LOGIN TEXT PRIMARY KEY COLLATE NOCASE, IS_ADMIN INTEGER NOT NULL, PASSWORD_HASH TEXT NOT NULL);
CREATE TABLE PDM_OPERATION_RIGHTS(LOGIN TEXT NOT NULL COLLATE NOCASE, OPERATION_ID INTEGER NOT NULL,
  ALLOWED INTEGER NOT NULL, PRIMARY KEY(LOGIN, OPERATION_ID));
CREATE TABLE PDM_INTEGRATIONS(NAME TEXT PRIMARY KEY COLLATE NOCASE, REGISTERED INTEGER NOT NULL);
CREATE TABLE PDM_CAD_FILE_TYPES(INTEGRATION TEXT NOT NULL COLLATE NOCASE, FILE_TYPE_OBJECT_ID INTEGER NOT NULL,
  NAME TEXT NOT NULL, EXTENSION TEXT NOT NULL, BEHAVIOR TEXT NOT NULL, MANAGED_CLASS_ID INTEGER NOT NULL);
CREATE TABLE PDM_PROPERTY_GROUP_TYPES(GROUP_TYPE_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  INTEGRATION TEXT NOT NULL COLLATE NOCASE, NAME TEXT NOT NULL, UNIQUE(INTEGRATION, NAME));
CREATE TABLE PDM_PROPERTY_GROUPS(GROUP_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  GROUP_TYPE_ID INTEGER NOT NULL REFERENCES PDM_PROPERTY_GROUP_TYPES(GROUP_TYPE_ID), NAME TEXT NOT NULL,
  UNIQUE(GROUP_TYPE_ID, NAME));
CREATE TABLE PDM_GROUP_PROPERTIES(PROPERTY_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  GROUP_ID INTEGER NOT NULL REFERENCES PDM_PROPERTY_GROUPS(GROUP_ID), NAME TEXT NOT NULL,
  PROPERTY_TYPE INTEGER NOT NULL, UPDATABLE INTEGER NOT NULL, UNIQUE(GROUP_ID, NAME));
CREATE TABLE PDM_CLASS_MAPPINGS(MAPPING_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  PROPERTY_ID INTEGER NOT NULL REFERENCES PDM_GROUP_PROPERTIES(PROPERTY_ID), CLASS_ID INTEGER NOT NULL,
  ATTRIBUTE TEXT NOT NULL, MAX_LENGTH INTEGER NOT NULL, UPDATABLE INTEGER NOT NULL);
CREATE TABLE PDM_APPLICATION_TOOLS(TOOL_ID INTEGER PRIMARY KEY AUTOINCREMENT, FILE_TYPE_OBJECT_ID INTEGER NOT NULL,
  NAME TEXT NOT NULL, VALUE TEXT NOT NULL, KIND INTEGER NOT NULL DEFAULT 0);
CREATE TABLE PDM_APPLICATION_TOOL_VALUES(TOOL_ID INTEGER NOT NULL REFERENCES PDM_APPLICATION_TOOLS(TOOL_ID),
  NAME TEXT NOT NULL COLLATE NOCASE, VALUE TEXT NOT NULL, PRIMARY KEY(TOOL_ID, NAME));
CREATE TABLE PDM_LOOKUPS(CLASS_ID INTEGER NOT NULL REFERENCES PDM_CLASSES(CLASS_ID), LOOKUP_ID INTEGER NOT NULL,
  UNIQUE_NAME TEXT NOT NULL COLLATE NOCASE, DISPLAY_NAME TEXT NOT NULL, PRIMARY KEY(CLASS_ID, LOOKUP_ID),
  UNIQUE(CLASS_ID, UNIQUE_NAME));
CREATE TABLE PDM_PROJECTIONS(PROJECTION_ID INTEGER PRIMARY KEY, CLASS_ID INTEGER NOT NULL REFERENCES PDM_CLASSES(CLASS_ID),
  ATTRIBUTE TEXT NOT NULL);
CREATE TABLE PDM_DISPLAY_ATTRIBUTES(CLASS_ID INTEGER NOT NULL REFERENCES PDM_CLASSES(CLASS_ID), POSITION INTEGER NOT NULL,
  ATTRIBUTE TEXT NOT NULL, PRIMARY KEY(CLASS_ID, POSITION));
CREATE TABLE RQX_SCRIPT_FILE(SCRIPT_NAME TEXT NOT NULL, FILE_NAME TEXT NOT NULL, DESCRIPTION TEXT NOT NULL DEFAULT '');
)SQL";

// Failed logins and the users' own settings, kept apart so that a database made before them gains them when it
// is opened.
const char* LaterTablesSql = R"SQL(
CREATE TABLE IF NOT EXISTS PDM_LOGIN_FAILURES(LOGIN TEXT PRIMARY KEY COLLATE NOCASE, FAILURES INTEGER NOT NULL,
  NOT_BEFORE_MS INTEGER NOT NULL, LAST_MS INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS PDM_USER_SETTINGS(LOGIN TEXT NOT NULL COLLATE NOCASE, PATH TEXT NOT NULL COLLATE NOCASE,
  VALUE TEXT NOT NULL, PRIMARY KEY(LOGIN, PATH));
)SQL";

// Shorthand for the built-in attributes: the external name equals the name, and the two zeros mean
// that it refers to no class and no projection.
KORPdmAttributeDef Attr(const char* name, KORPdmType type, int16_t size, bool service) {
  return KORPdmAttributeDef{name, name, type, size, service, 0, 0};
}

// What the life cycle itself keeps on every object.
std::vector<KORPdmAttributeDef> RevisionAttributes() {
  // DefineClass puts these twelve before a root class's own attributes, so their order here
  // becomes POSITION 0 to 11 and the column order of the class table. RQX_ID is the one entry
  // without the service mark.
  return {Attr("STATE", KORPdmType::SmallInt, 2, true),
          Attr("REVISION", KORPdmType::Text, 33, true),
          Attr("REVISION_STG", KORPdmType::Integer, 4, true),
          Attr("UNDER_OPERATION", KORPdmType::SmallInt, 2, true),
          Attr("USER_ID_MOD", KORPdmType::Text, 33, true),
          Attr("MODIFICATION_DATE", KORPdmType::Date, 4, true),
          Attr("CREATION_DATE", KORPdmType::Date, 4, true),
          Attr("RQX_ORG_USER_ID", KORPdmType::Text, 33, true),
          Attr("RQX_ORG_CREATEDATE", KORPdmType::Date, 4, true),
          Attr("APPROVAL_DATE", KORPdmType::Date, 4, true),
          Attr("RQX_APPROVED_BY", KORPdmType::Text, 33, true),
          Attr("RQX_ID", KORPdmType::Text, 257, false)};
}

// What a document's file needs; the folder and names are the caller's to change, the PDM keeps the rest.
std::vector<KORPdmAttributeDef> FileAttributes() {
  // These eleven follow the life cycle attributes in a root class of the Document type and take
  // POSITION 12 to 22. CreateClassTable recognises a class with files by FILE_NAME and indexes
  // RQX_COMPONENT_NAME with it, so neither can be renamed here alone.
  return {Attr("FILE_NAME", KORPdmType::Text, 257, false),
          Attr("DIRECTORY", KORPdmType::Text, 257, false),
          Attr("CAD_REF_FILE_NAME", KORPdmType::Text, 257, false),
          Attr("CAD_REF_DIRECTORY", KORPdmType::Text, 257, false),
          Attr("FILE_TYPE", KORPdmType::Text, 257, false),
          Attr("INTEGRATION_BEHAVIOR", KORPdmType::Text, 257, false),
          Attr("RQX_COMPONENT_NAME", KORPdmType::Text, 257, false),
          Attr("RQX_CAD_DIRTYFLAG", KORPdmType::Integer, 4, false),
          Attr("RQX_FILE_VERSION", KORPdmType::Integer, 4, true),
          // Once checked in, the vault (VAULT_OBJECT_ID) and its folder (DIRECTORY) keep the file under its
          // FILE_NAME; CAD_REF_DIRECTORY and CAD_REF_FILE_NAME say where the user works on it.
          Attr("VAULT_OBJECT_ID", KORPdmType::Integer, 4, true),
          // The identity of the document's file in the client's file catalogue, kept by every revision.
          Attr("RQX_FILE_ID", KORPdmType::Text, 257, true)};
}

// Integers, small integers and dates share the INTEGER column type, so the column does not tell
// them apart; the exact type stays in PDM_ATTRIBUTES.TYPE_CODE.
const char* SqlType(KORPdmType type) {
  switch (type) {
    case KORPdmType::Text: return "TEXT";
    case KORPdmType::Double: return "REAL";
    default: return "INTEGER";
  }
}

// A key that is not there reads as an empty string, the same as a key stored empty.
// HasRemoteVaults relies on this for a database where its key was never written.
std::string InfoValue(KORPdmSql::Connection& db, const char* key) {
  Statement select(db, "SELECT VALUE FROM PDM_INFO WHERE KEY=?");
  select.Bind(1, std::string_view(key));
  return select.Step() ? select.Text(0) : std::string();
}

// Writes the key whether it exists or not. It opens no transaction of its own, so several calls
// are kept together when the caller holds a Savepoint.
void SetInfo(KORPdmSql::Connection& db, const char* key, std::string_view value) {
  Statement upsert(db, "INSERT INTO PDM_INFO(KEY, VALUE) VALUES(?, ?) ON CONFLICT(KEY) DO UPDATE SET VALUE=excluded.VALUE");
  upsert.Bind(1, std::string_view(key)).Bind(2, value).Step();
}

}  // namespace

// The paths are made absolute once, so a later change of the working directory does not move them,
// and RemoveVaultFile compares against the absolute vault folder. The connection must be open with
// its schema in place, as Create and Open see to before they call this.
KORPdmDatabase::KORPdmDatabase(std::string file, std::string vault, KORPdmSql::Connection db)
    : _file(KORPdmFiles::Absolute(file)), _vault(KORPdmFiles::Absolute(vault)), _db(std::make_unique<KORPdmSql::Connection>(std::move(db))) {}

// Closing without the end of a save operation drops its writes: SQLite rolls back what was not released.
KORPdmDatabase::~KORPdmDatabase() = default;

// Makes the file and its schema, then hands the open database over through out. An existing file
// is refused before anything is touched, so the removal after a failure further down deletes a
// file that this call made.
KORPdmStatus KORPdmDatabase::Create(const std::string& file, const std::string& vaultFolder,
                                    std::unique_ptr<KORPdmDatabase>& out) {
  std::error_code error;
  if (fs::exists(file, error)) return KORPdmStatus::Failure("the database file " + file + " exists already");
  fs::create_directories(fs::path(file).parent_path(), error);
  fs::create_directories(vaultFolder, error);
  if (error) return KORPdmStatus::Failure("cannot make the vault folder " + vaultFolder);
  KORPdmSql::Connection connection;
  if (auto status = KORPdmSql::Open(file, true, connection); !status) return status;
  try {
    // SQLite ignores this setting inside a transaction and has it off by default for a new
    // connection, so it must come before the Savepoint.
    Execute(connection, "PRAGMA foreign_keys=ON");
    // Tables and first values are made in one transaction, so a failure in the middle leaves no
    // half-made schema behind.
    Savepoint transaction(connection);
    Execute(connection, SchemaSql);
    Execute(connection, LaterTablesSql);
    SetInfo(connection, "SCHEMA", SchemaName);
    SetInfo(connection, "SCHEMA_VERSION", SchemaVersion);
    SetInfo(connection, "VERSION", "");
    SetInfo(connection, "ORIGINAL_VERSION", "");
    // No class can have the identifier 0, since PDM_CLASSES checks for 1 to 32767, so 0 stands for
    // no main class chosen yet.
    SetInfo(connection, "MAIN_CLASS_ID", "0");
    transaction.Commit();
  } catch (const KORPdmError& e) {
    // The connection is closed first, because Windows does not delete a file that is still open.
    connection.reset();
    fs::remove(file, error);
    return KORPdmStatus::Failure(std::string("cannot make the database: ") + e.what());
  }
  out.reset(new KORPdmDatabase(file, vaultFolder, std::move(connection)));
  out->LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Opens an existing database after checking that it carries this schema. out is set at the very
// end, so a failure leaves the caller's pointer as it was.
KORPdmStatus KORPdmDatabase::Open(const std::string& file, const std::string& vaultFolder,
                                  std::unique_ptr<KORPdmDatabase>& out) {
  std::error_code error;
  if (!fs::is_regular_file(file, error))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "the database file " + file + " does not exist");
  KORPdmSql::Connection connection;
  if (auto status = KORPdmSql::Open(file, false, connection); !status) return status;
  const std::string notOurs = "the file " + file + " is not a PDM database of this schema";
  try {
    // Asking sqlite_master first lets a foreign SQLite file be refused plainly instead of failing
    // on a missing PDM_INFO. SQLite reads the file's header at the first query, so a file that is
    // no database at all also shows itself here and ends in the catch below.
    Statement table(connection, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='PDM_INFO'");
    if (!table.Step() || table.Integer(0) != 1) return KORPdmStatus::Failure(notOurs);
    if (InfoValue(connection, "SCHEMA") != SchemaName) return KORPdmStatus::Failure(notOurs);
    if (InfoValue(connection, "SCHEMA_VERSION") != SchemaVersion)
      return KORPdmStatus::Failure(notOurs + " (schema version " + InfoValue(connection, "SCHEMA_VERSION") + ")");
    // The setting belongs to the connection and is not stored in the file, so it is made at each
    // opening too; the cascades of the schema depend on it.
    Execute(connection, "PRAGMA foreign_keys=ON");
    // Looking first means that a database which has both tables is opened without a write. The
    // lambda also ends the statement before the tables are made.
    const bool hasLaterTables = [&] {
      Statement later(connection,
                      "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('PDM_LOGIN_FAILURES','PDM_USER_SETTINGS')");
      return later.Step() && later.Integer(0) == 2;
    }();
    // A file with one of the two tables gains the other, and a second process doing the same at
    // this moment does no harm: the statements say IF NOT EXISTS.
    if (!hasLaterTables) Execute(connection, LaterTablesSql);
    // The connection moves into the object before the definitions are read, because LoadMetaInfo
    // works on the object's own connection.
    std::unique_ptr<KORPdmDatabase> database(new KORPdmDatabase(file, vaultFolder, std::move(connection)));
    database->LoadMetaInfo();
    out = std::move(database);
  } catch (const KORPdmError& e) {
    return KORPdmStatus::Failure(notOurs + ": " + e.what());
  }
  return KORPdmStatus::Ok();
}

namespace {
// Changes whenever another connection commits to the database (not at this connection's own commits).
int64_t DataVersion(KORPdmSql::Connection& db) {
  // The number means something only when compared with an earlier one from the same connection. As
  // own commits leave it unchanged, the methods that write definitions call LoadMetaInfo
  // themselves afterwards.
  Statement version(db, "PRAGMA data_version");
  return version.Step() ? version.Integer(0) : -1;
}
}  // namespace

// Reads the definitions again when another connection has committed since the last load. The
// defining methods call it after opening their Savepoint: with the write lock held no one else can
// commit, so their checks run against definitions that stay true until their own write.
void KORPdmDatabase::RefreshMetaInfo() {
  if (DataVersion(*_db) != _metaDataVersion) LoadMetaInfo();
}

// Builds the whole set of definitions in a local object, parents before their children, and swaps
// it in at the end. If a row cannot be read and this throws, _meta and _metaDataVersion stay as
// they were.
void KORPdmDatabase::LoadMetaInfo() {
  // One look at the database: the definitions read together are of one moment.
  KORPdmSql::ReadScope reading(*_db);
  // Taken inside the same read as the definitions, so the number belongs to exactly the state that
  // is loaded. Read outside it, a commit in between could go unnoticed by RefreshMetaInfo.
  const int64_t version = DataVersion(*_db);
  KORPdmMetaInfo meta;
  meta.version = InfoValue(*_db, "VERSION");
  meta.originalVersion = InfoValue(*_db, "ORIGINAL_VERSION");
  // The identifier is kept as text; atoi turns an empty or unreadable value into 0, the same as no
  // main class.
  meta.mainClassId = static_cast<int16_t>(std::atoi(InfoValue(*_db, "MAIN_CLASS_ID").c_str()));
  {
    Statement classes(*_db, "SELECT CLASS_ID, NAME, PARENT_ID, CLASS_TYPE, TABLE_NAME FROM PDM_CLASSES ORDER BY CLASS_ID");
    while (classes.Step()) {
      KORPdmClassDef c;
      c.id = static_cast<int16_t>(classes.Integer(0));
      c.name = classes.Text(1);
      c.parentId = static_cast<int16_t>(classes.Integer(2));
      c.type = static_cast<KORPdmClassType>(classes.Integer(3));
      c.tableName = classes.Text(4);
      meta.classes.push_back(std::move(c));
    }
  }
  {
    Statement attributes(*_db,
                         "SELECT CLASS_ID, NAME, EXTERNAL_NAME, TYPE_CODE, SIZE, SERVICE, REF_CLASS_ID, REF_PROJECTION_ID "
                         "FROM PDM_ATTRIBUTES ORDER BY CLASS_ID, POSITION");
    while (attributes.Step()) {
      // An unknown code stops the load, because the columns of a class table and the reading of
      // its rows depend on the type.
      auto type = KORPdmTypeFromCode(static_cast<int>(attributes.Integer(3)));
      if (!type) throw KORPdmError("attribute " + attributes.Text(1) + " has an unknown type code");
      KORPdmAttributeDef a{attributes.Text(1), attributes.Text(2), *type, static_cast<int16_t>(attributes.Integer(4)),
                           attributes.Integer(5) != 0, static_cast<int16_t>(attributes.Integer(6)),
                           static_cast<int16_t>(attributes.Integer(7))};
      // CLASS_ID is the primary key of PDM_CLASSES, so at most one class matches and the attribute
      // is moved at most once. Since the rows come by POSITION, each class gets its attributes in
      // the order they were defined.
      for (auto& c : meta.classes)
        if (c.id == attributes.Integer(0)) c.attributes.push_back(std::move(a));
    }
  }
  {
    Statement operations(*_db, "SELECT OPERATION_ID, NAME FROM PDM_OPERATIONS ORDER BY OPERATION_ID");
    while (operations.Step())
      meta.operations.push_back({static_cast<int16_t>(operations.Integer(0)), operations.Text(1)});
    Statement classOperations(*_db, "SELECT CLASS_ID, OPERATION_ID FROM PDM_CLASS_OPERATIONS ORDER BY CLASS_ID, OPERATION_ID");
    while (classOperations.Step())
      meta.classOperations.emplace_back(static_cast<int16_t>(classOperations.Integer(0)),
                                        static_cast<int16_t>(classOperations.Integer(1)));
  }
  {
    // The key is a text, so the order of definition is taken from rowid; sorting by NAME would
    // give the alphabet instead.
    Statement behaviors(*_db, "SELECT NAME, LINK_CLASS_ID, DESCRIPTION FROM PDM_LINK_BEHAVIORS ORDER BY rowid");
    while (behaviors.Step())
      meta.linkBehaviors.push_back({behaviors.Text(0), static_cast<int16_t>(behaviors.Integer(1)), behaviors.Text(2)});
  }
  {
    Statement mechanisms(*_db, "SELECT MECHANISM_ID, NAME, CLASS_ID, SATELLITE_CLASS_ID FROM PDM_CLASS_MECHANISMS ORDER BY MECHANISM_ID");
    while (mechanisms.Step())
      meta.mechanisms.push_back({static_cast<int16_t>(mechanisms.Integer(0)), mechanisms.Text(1),
                                 static_cast<int16_t>(mechanisms.Integer(2)), static_cast<int16_t>(mechanisms.Integer(3))});
  }
  {
    Statement integrations(*_db, "SELECT NAME, REGISTERED FROM PDM_INTEGRATIONS ORDER BY rowid");
    while (integrations.Step()) meta.integrations.push_back({integrations.Text(0), integrations.Integer(1) != 0, {}, {}});
    Statement types(*_db,
                    "SELECT INTEGRATION, FILE_TYPE_OBJECT_ID, NAME, EXTENSION, BEHAVIOR, MANAGED_CLASS_ID "
                    "FROM PDM_CAD_FILE_TYPES ORDER BY rowid");
    while (types.Step()) {
      // Integrations are linked by name, compared without case as the NOCASE column does. A file
      // type whose integration has no row in PDM_INTEGRATIONS is left out of the loaded
      // definitions.
      for (auto& i : meta.integrations)
        if (KORPdmText::EqualNoCase(i.name, types.Text(0)))
          i.fileTypes.push_back({static_cast<int32_t>(types.Integer(1)), types.Text(2), types.Text(3), types.Text(4),
                                 static_cast<int16_t>(types.Integer(5))});
    }
    // The definition in the order it was made: group types, their groups, properties and class mappings.
    Statement groupTypes(*_db, "SELECT GROUP_TYPE_ID, INTEGRATION, NAME FROM PDM_PROPERTY_GROUP_TYPES ORDER BY GROUP_TYPE_ID");
    while (groupTypes.Step())
      for (auto& i : meta.integrations)
        if (KORPdmText::EqualNoCase(i.name, groupTypes.Text(1)))
          i.groupTypes.push_back({static_cast<int32_t>(groupTypes.Integer(0)), groupTypes.Text(2), {}});
    // Runs f on the group types of all integrations. The identifiers of groups and properties are
    // unique across integrations, so the callers below need no integration name to find the one
    // owner of a row.
    auto eachGroupType = [&meta](auto&& f) {
      for (auto& i : meta.integrations)
        for (auto& t : i.groupTypes) f(t);
    };
    Statement groups(*_db, "SELECT GROUP_ID, GROUP_TYPE_ID, NAME FROM PDM_PROPERTY_GROUPS ORDER BY GROUP_ID");
    while (groups.Step())
      eachGroupType([&](KORPdmPropertyGroupType& t) {
        // Appending to t.groups does not disturb the walk, which goes over the integrations and
        // their group types; the groups vector is not being iterated here.
        if (t.id == groups.Integer(1)) t.groups.push_back({static_cast<int32_t>(groups.Integer(0)), groups.Text(2), {}});
      });
    Statement properties(*_db,
                         "SELECT PROPERTY_ID, GROUP_ID, NAME, PROPERTY_TYPE, UPDATABLE FROM PDM_GROUP_PROPERTIES "
                         "ORDER BY PROPERTY_ID");
    while (properties.Step())
      eachGroupType([&](KORPdmPropertyGroupType& t) {
        // Unlike a class attribute, a property with an unknown type code is taken as Text and does
        // not stop the load.
        for (auto& g : t.groups)
          if (g.id == properties.Integer(1))
            g.properties.push_back({static_cast<int32_t>(properties.Integer(0)), properties.Text(2),
                                    KORPdmTypeFromCode(static_cast<int>(properties.Integer(3))).value_or(KORPdmType::Text),
                                    properties.Integer(4) != 0, {}});
      });
    Statement mappings(*_db,
                       "SELECT MAPPING_ID, PROPERTY_ID, CLASS_ID, ATTRIBUTE, MAX_LENGTH, UPDATABLE FROM PDM_CLASS_MAPPINGS "
                       "ORDER BY MAPPING_ID");
    while (mappings.Step())
      eachGroupType([&](KORPdmPropertyGroupType& t) {
        // Goes down to the single property that owns the mapping. The properties must be complete
        // by now: a mapping read before its property would find no place and be dropped.
        for (auto& g : t.groups)
          for (auto& p : g.properties)
            if (p.id == mappings.Integer(1))
              p.mappings.push_back({static_cast<int32_t>(mappings.Integer(0)), static_cast<int16_t>(mappings.Integer(2)),
                                    mappings.Text(3), static_cast<int16_t>(mappings.Integer(4)), mappings.Integer(5) != 0});
      });
  }
  {
    Statement tools(*_db, "SELECT TOOL_ID, FILE_TYPE_OBJECT_ID, NAME, VALUE, KIND FROM PDM_APPLICATION_TOOLS ORDER BY TOOL_ID");
    while (tools.Step())
      meta.applicationTools.push_back({static_cast<int32_t>(tools.Integer(0)), static_cast<int32_t>(tools.Integer(1)),
                                       tools.Text(2), tools.Text(3), static_cast<int16_t>(tools.Integer(4)), {}});
    Statement toolValues(*_db, "SELECT TOOL_ID, NAME, VALUE FROM PDM_APPLICATION_TOOL_VALUES ORDER BY TOOL_ID, NAME");
    // The tools were read just above, so each value finds its owner by TOOL_ID; within a tool the
    // values come ordered by name, without regard to case.
    while (toolValues.Step())
      for (auto& tool : meta.applicationTools)
        if (tool.id == static_cast<int32_t>(toolValues.Integer(0))) tool.values.emplace_back(toolValues.Text(1), toolValues.Text(2));
    Statement lookUps(*_db, "SELECT CLASS_ID, LOOKUP_ID, UNIQUE_NAME, DISPLAY_NAME FROM PDM_LOOKUPS ORDER BY CLASS_ID, LOOKUP_ID");
    while (lookUps.Step())
      meta.lookUps.push_back({static_cast<int16_t>(lookUps.Integer(0)), static_cast<int32_t>(lookUps.Integer(1)),
                              lookUps.Text(2), lookUps.Text(3)});
    Statement projections(*_db, "SELECT PROJECTION_ID, CLASS_ID, ATTRIBUTE FROM PDM_PROJECTIONS ORDER BY PROJECTION_ID");
    while (projections.Step())
      meta.projections.push_back({static_cast<int16_t>(projections.Integer(0)), static_cast<int16_t>(projections.Integer(1)),
                                  projections.Text(2)});
    Statement display(*_db, "SELECT CLASS_ID, ATTRIBUTE FROM PDM_DISPLAY_ATTRIBUTES ORDER BY CLASS_ID, POSITION");
    while (display.Step()) meta.displayAttributes.emplace_back(static_cast<int16_t>(display.Integer(0)), display.Text(1));
  }
  // The version is stored after the definitions are in place, so the two members change together.
  SetMetaInfo(std::move(meta));
  _metaDataVersion = version;
}

// The one place that replaces _meta. The cached columns and SELECT texts are derived from the
// definitions, so they are dropped with them; assigning _meta directly would leave reads using
// columns of an older class. Pointers and references taken from _meta or from AllAttributes end
// here.
void KORPdmDatabase::SetMetaInfo(KORPdmMetaInfo meta) {
  _meta = std::move(meta);
  _allAttributes.clear();
}

// Gives the columns and the SELECT by object identifier for a class, built at first use and kept
// per class identifier. The returned reference holds until the next SetMetaInfo empties the cache.
const KORPdmDatabase::AllAttributesRead& KORPdmDatabase::AllAttributes(const KORPdmClassDef& definition) const {
  auto [it, added] = _allAttributes.try_emplace(definition.id);
  if (!added) return it->second;
  AllAttributesRead& read = it->second;
  // OBJECT_ID and CLASS_ID are columns that CreateClassTable adds to the table itself; they are no
  // attributes of the class and have to be put in front by hand.
  read.columns = {{"OBJECT_ID", 4, KORPdmType::Integer}, {"CLASS_ID", 2, KORPdmType::SmallInt}};
  for (const auto& a : _meta.Attributes(definition.id)) read.columns.push_back({a.name, a.size, a.type});
  read.sql = KORPdmObjectRows::SelectByObjectId(read.columns, definition.tableName);
  return read;
}

// Makes the table for a class. The attributes are taken from _meta and not from the definition
// passed in, so the class must be in _meta already, as DefineClass arranges. OBJECT_ID is both key
// and reference: a row goes when its object is deleted from PDM_OBJECTS.
void KORPdmDatabase::CreateClassTable(const KORPdmClassDef& definition) {
  std::string sql = "CREATE TABLE " + KORPdmText::Quoted(definition.tableName) +
                    "(OBJECT_ID INTEGER PRIMARY KEY REFERENCES PDM_OBJECTS(OBJECT_ID) ON DELETE CASCADE, "
                    "CLASS_ID INTEGER NOT NULL";
  bool hasFile = false;
  for (const auto& a : _meta.Attributes(definition.id)) {
    // Names compare ignoring case, as the PDM's do; the column keeps that collation for look-ups.
    sql += ", " + KORPdmText::Quoted(a.name) + " " + SqlType(a.type) + (a.type == KORPdmType::Text ? " COLLATE NOCASE" : "");
    // FILE_NAME marks a class that keeps files. FileAttributes brings RQX_COMPONENT_NAME with it
    // and RevisionAttributes brings REVISION_STG, which are the other columns of the index below.
    hasFile = hasFile || a.name == "FILE_NAME";
  }
  sql += ")";
  Execute(*_db, sql);
  if (hasFile) {
    std::string table = KORPdmText::Quoted(definition.tableName);
    std::string index = KORPdmText::Quoted(definition.tableName + "_FIND");
    // Serves a search by file name, which can be narrowed by component and revision within the
    // same index.
    Execute(*_db, "CREATE INDEX " + index + " ON " + table +
                     "(FILE_NAME, RQX_COMPONENT_NAME, REVISION_STG)");
    // SQLite uses an index from its first column on, so a search by component name alone cannot
    // make use of the index above and gets one of its own.
    Execute(*_db, "CREATE INDEX " + KORPdmText::Quoted(definition.tableName + "_COMPONENT") + " ON " + table +
                     "(RQX_COMPONENT_NAME)");
  }
}

// Checks the definition, writes it to PDM_CLASSES and PDM_ATTRIBUTES and makes the class table, in
// one transaction. The returns before Commit leave the database unchanged, as the Savepoint is
// then dropped.
KORPdmStatus KORPdmDatabase::DefineClass(const KORPdmClassDef& given) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  KORPdmClassDef definition = given;
  if (definition.id <= 0) return KORPdmStatus::Failure("a class identifier is from 1 to 32767");
  if (_meta.Class(definition.id)) return KORPdmStatus::Failure("class " + std::to_string(definition.id) + " exists already");
  if (definition.name.empty() || _meta.ClassByName(definition.name))
    return KORPdmStatus::Failure("class name '" + definition.name + "' is empty or taken");
  // Compared in upper case, so pdm_x is refused like PDM_X. The PDM_ prefix is kept for the
  // schema's own tables and sqlite_ is reserved by SQLite; the two RQX_ names are schema tables
  // that the prefix test does not catch.
  if (!KORPdmText::IsIdentifier(definition.tableName) || KORPdmText::Upper(definition.tableName).starts_with("PDM_") ||
      KORPdmText::Upper(definition.tableName).starts_with("SQLITE_") || _meta.ClassByTableName(definition.tableName) ||
      KORPdmText::EqualNoCase(definition.tableName, "RQX_CLASS_COMPOSITION") ||
      KORPdmText::EqualNoCase(definition.tableName, "RQX_SCRIPT_FILE"))
    return KORPdmStatus::Failure("table name '" + definition.tableName + "' is not allowed or taken");
  if (definition.parentId != 0 && !_meta.Class(definition.parentId))
    return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown parent class " + std::to_string(definition.parentId));
  // A class with a parent gets no copies of the built-in attributes here, since it has them from
  // its root. For a root document class they fill positions 0 to 22, and the caller's first own
  // attribute gets 23.
  if (definition.parentId == 0) {
    std::vector<KORPdmAttributeDef> all = RevisionAttributes();
    if (definition.type == KORPdmClassType::Document)
      for (auto& a : FileAttributes()) all.push_back(a);
    for (auto& a : definition.attributes) all.push_back(a);
    definition.attributes = std::move(all);
  }
  // Names that the parent already has; they would clash with a column of the same table.
  std::vector<KORPdmAttributeDef> inherited = definition.parentId ? _meta.Attributes(definition.parentId) : std::vector<KORPdmAttributeDef>{};
  for (size_t i = 0; i < definition.attributes.size(); ++i) {
    const auto& a = definition.attributes[i];
    // These two columns come from CreateClassTable for each class table, so no attribute may take
    // their names.
    bool repeated = KORPdmText::EqualNoCase(a.name, "OBJECT_ID") || KORPdmText::EqualNoCase(a.name, "CLASS_ID");
    for (const auto& other : inherited) repeated = repeated || KORPdmText::EqualNoCase(other.name, a.name);
    // The comparison ignores case and includes the built-in attributes put in front. If a root
    // class is given an attribute named state, it stands at i=12 or later and meets STATE at j=0,
    // so the class is refused.
    for (size_t j = 0; j < i; ++j) repeated = repeated || KORPdmText::EqualNoCase(definition.attributes[j].name, a.name);
    if (!KORPdmText::IsIdentifier(a.name) || repeated)
      return KORPdmStatus::Failure("attribute name '" + a.name + "' is not allowed or repeated in class " + definition.name);
  }
  Statement insert(*_db, "INSERT INTO PDM_CLASSES(CLASS_ID, NAME, PARENT_ID, CLASS_TYPE, TABLE_NAME) VALUES(?,?,?,?,?)");
  insert.Bind(1, int64_t{definition.id}).Bind(2, std::string_view(definition.name)).Bind(3, int64_t{definition.parentId});
  insert.Bind(4, int64_t{static_cast<int16_t>(definition.type)}).Bind(5, std::string_view(definition.tableName)).Step();
  Statement attribute(*_db,
                      "INSERT INTO PDM_ATTRIBUTES(CLASS_ID, POSITION, NAME, EXTERNAL_NAME, TYPE_CODE, SIZE, SERVICE, "
                      "REF_CLASS_ID, REF_PROJECTION_ID) VALUES(?,?,?,?,?,?,?,?,?)");
  // One prepared statement serves all attributes and is reset after each row. The index becomes
  // POSITION, which LoadMetaInfo sorts by.
  for (size_t i = 0; i < definition.attributes.size(); ++i) {
    const auto& a = definition.attributes[i];
    attribute.Bind(1, int64_t{definition.id}).Bind(2, static_cast<int64_t>(i)).Bind(3, std::string_view(a.name));
    // An attribute without an external name is stored under its own name, so EXTERNAL_NAME is not
    // left empty.
    attribute.Bind(4, std::string_view(a.externalName.empty() ? a.name : a.externalName));
    attribute.Bind(5, int64_t{static_cast<int16_t>(a.type)}).Bind(6, int64_t{a.size}).Bind(7, int64_t{a.service ? 1 : 0});
    attribute.Bind(8, int64_t{a.referencedClassId}).Bind(9, int64_t{a.referencedProjectionId}).Step();
    attribute.Reset();
  }
  // The table is made from the meta information as it will read after this definition.
  KORPdmMetaInfo before = _meta;
  // CreateClassTable asks _meta for the class's attributes, so the new class is added to a copy,
  // and the copy is put in place before the table is made.
  KORPdmMetaInfo after = _meta;
  after.classes.push_back(definition);
  SetMetaInfo(std::move(after));
  try {
    CreateClassTable(definition);
    transaction.Commit();
  } catch (...) {
    // If the table or the commit fails, the definitions in memory go back to what the database
    // still holds, and the exception goes on to the caller while the Savepoint is dropped.
    SetMetaInfo(std::move(before));
    throw;
  }
  // Reads back what was stored. RefreshMetaInfo would not do this later, because a commit of this
  // connection does not change its data version.
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Adds an operation under an identifier chosen by the caller. Neither the name nor the identifier
// may be in use; the name is looked up in definitions refreshed under the write lock, so two
// processes cannot both find it free.
KORPdmStatus KORPdmDatabase::DefineOperation(int16_t id, std::string_view name) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (name.empty() || _meta.OperationByName(name) || _meta.Operation(id))
    return KORPdmStatus::Failure("operation '" + std::string(name) + "' or its identifier exists already");
  Statement(*_db, "INSERT INTO PDM_OPERATIONS(OPERATION_ID, NAME) VALUES(?, ?)").Bind(1, int64_t{id}).Bind(2, name).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Links a known operation to a known class. Doing it again succeeds and changes nothing.
KORPdmStatus KORPdmDatabase::AllowOperationOnClass(int16_t classId, std::string_view operation) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  // The pointer goes into _meta and holds until the definitions are next replaced, so op->id is
  // used before LoadMetaInfo runs.
  const auto* op = _meta.OperationByName(operation);
  if (!_meta.Class(classId)) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class");
  if (!op) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown operation " + std::string(operation));
  // The key is the pair of class and operation, so OR IGNORE turns a repeated call into no change
  // instead of an error.
  Statement(*_db, "INSERT OR IGNORE INTO PDM_CLASS_OPERATIONS(CLASS_ID, OPERATION_ID) VALUES(?, ?)")
      .Bind(1, int64_t{classId}).Bind(2, int64_t{op->id}).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Stores the behaviour and, for its link class, which classes may stand on either side of the
// link. Failing a check on the way leaves neither part behind.
KORPdmStatus KORPdmDatabase::DefineLinkBehavior(const KORPdmLinkBehaviorDef& behavior, int16_t parentClassId,
                                                int16_t childClassId) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (behavior.name.empty() || _meta.LinkBehavior(behavior.name))
    return KORPdmStatus::Failure("link behaviour '" + behavior.name + "' is empty or exists already");
  // The class must exist and have the Link type; an identifier of a document class, for example,
  // is refused here.
  const auto* linkClass = _meta.Class(behavior.linkClassId);
  if (!linkClass || linkClass->type != KORPdmClassType::Link)
    return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "a link behaviour needs a link class");
  if (!_meta.Class(parentClassId) || !_meta.Class(childClassId))
    return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown linked class");
  Statement(*_db, "INSERT INTO PDM_LINK_BEHAVIORS(NAME, LINK_CLASS_ID, DESCRIPTION) VALUES(?,?,?)")
      .Bind(1, std::string_view(behavior.name)).Bind(2, int64_t{behavior.linkClassId})
      .Bind(3, std::string_view(behavior.description)).Step();
  // RQX_CLASS_COMPOSITION has no key that would refuse a repeated row, so the statement looks for
  // the row itself. This matters when two behaviours share a link class and overlap in their
  // classes.
  Statement composition(*_db,
                        "INSERT INTO RQX_CLASS_COMPOSITION(CLASS_ID, LNK1_CLASS_ID, LNK2_CLASS_ID) SELECT ?1, ?2, ?3 "
                        "WHERE NOT EXISTS(SELECT 1 FROM RQX_CLASS_COMPOSITION WHERE CLASS_ID=?1 AND LNK1_CLASS_ID=?2 AND LNK2_CLASS_ID=?3)");
  // Writes every pairing of the two class trees. With two classes below the parent class and one
  // below the child class, that makes 3 x 2 = 6 rows for the link class.
  for (int16_t parent : _meta.ClassAndDescendants(parentClassId)) {
    for (int16_t child : _meta.ClassAndDescendants(childClassId)) {
      composition.Bind(1, int64_t{behavior.linkClassId}).Bind(2, int64_t{parent}).Bind(3, int64_t{child}).Step();
      composition.Reset();
    }
  }
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Binds a named mechanism to a class and to the satellite class that goes with it, under the
// identifier the caller gives.
KORPdmStatus KORPdmDatabase::DefineClassMechanism(const KORPdmClassMechanism& mechanism) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (mechanism.name.empty() || _meta.ClassMechanismByName(mechanism.name))
    return KORPdmStatus::Failure("class mechanism '" + mechanism.name + "' is empty or exists already");
  const KORPdmClassDef* satellite = _meta.Class(mechanism.satelliteClassId);
  // The first class may have any type; the second must be of the Satellite type. Both cases answer
  // with the same status.
  if (!_meta.Class(mechanism.classId) || !satellite || satellite->type != KORPdmClassType::Satellite)
    return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "a class mechanism needs a class and a satellite class");
  Statement(*_db, "INSERT INTO PDM_CLASS_MECHANISMS(MECHANISM_ID, NAME, CLASS_ID, SATELLITE_CLASS_ID) VALUES(?,?,?,?)")
      .Bind(1, int64_t{mechanism.id}).Bind(2, std::string_view(mechanism.name)).Bind(3, int64_t{mechanism.classId})
      .Bind(4, int64_t{mechanism.satelliteClassId}).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Makes an integration known, or marks a known one as registered again. File types, group types
// and mappings refer to it by name and must be added after it.
KORPdmStatus KORPdmDatabase::RegisterIntegration(std::string_view name) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (name.empty()) return KORPdmStatus::Failure("an integration needs a name");
  // On a repeat the existing row is updated and not replaced, so it keeps its spelling and its
  // rowid, and with it its place in the loaded order. The name conflicts without regard to case:
  // cad finds CAD.
  Statement(*_db, "INSERT INTO PDM_INTEGRATIONS(NAME, REGISTERED) VALUES(?, 1) ON CONFLICT(NAME) DO UPDATE SET REGISTERED=1")
      .Bind(1, name).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Adds a file type to an integration that is known already. The table has no key of its own, so
// calling twice with the same type stores two entries.
KORPdmStatus KORPdmDatabase::AddCadFileType(std::string_view integration, const KORPdmCadFileType& fileType) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (!_meta.Integration(integration)) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown integration");
  if (!_meta.Class(fileType.managedClassId)) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown managed class");
  Statement insert(*_db,
                   "INSERT INTO PDM_CAD_FILE_TYPES(INTEGRATION, FILE_TYPE_OBJECT_ID, NAME, EXTENSION, BEHAVIOR, MANAGED_CLASS_ID) "
                   "VALUES(?,?,?,?,?,?)");
  insert.Bind(1, integration).Bind(2, int64_t{fileType.objectId}).Bind(3, std::string_view(fileType.name));
  insert.Bind(4, std::string_view(fileType.extension)).Bind(5, std::string_view(fileType.behavior));
  insert.Bind(6, int64_t{fileType.managedClassId}).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Adds the top level of the tree of group types, groups, properties and class mappings. Asking for
// a type that is there already succeeds without a change.
KORPdmStatus KORPdmDatabase::AddPropertyGroupType(std::string_view integration, std::string_view name) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (!_meta.Integration(integration)) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown integration");
  if (name.empty()) return KORPdmStatus::Failure("a property group type needs a name");
  // The integration part of the unique key ignores case, the name part does not: Part and part are
  // two group types of one integration.
  Statement(*_db, "INSERT OR IGNORE INTO PDM_PROPERTY_GROUP_TYPES(INTEGRATION, NAME) VALUES(?,?)")
      .Bind(1, integration).Bind(2, name).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Finds or makes a group within a group type and gives its identifier in groupId either way, so a
// caller can run the same setup again. groupId is not set when the call is refused.
KORPdmStatus KORPdmDatabase::AddPropertyGroup(std::string_view integration, std::string_view groupType,
                                              std::string_view name, int32_t& groupId) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (name.empty()) return KORPdmStatus::Failure("a property group needs a name");
  Statement type(*_db, "SELECT GROUP_TYPE_ID FROM PDM_PROPERTY_GROUP_TYPES WHERE INTEGRATION=? AND NAME=?");
  type.Bind(1, integration).Bind(2, groupType);
  if (!type.Step())
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no property group type " + std::string(groupType));
  const int64_t typeId = type.Integer(0);
  Statement(*_db, "INSERT OR IGNORE INTO PDM_PROPERTY_GROUPS(GROUP_TYPE_ID, NAME) VALUES(?,?)")
      .Bind(1, typeId).Bind(2, name).Step();
  // The identifier is looked up and not taken from sqlite3_last_insert_rowid, because an ignored
  // insert leaves that at the value of some earlier insert.
  Statement id(*_db, "SELECT GROUP_ID FROM PDM_PROPERTY_GROUPS WHERE GROUP_TYPE_ID=? AND NAME=?");
  id.Bind(1, typeId).Bind(2, name).Step();
  groupId = static_cast<int32_t>(id.Integer(0));
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Finds or makes a property in a group, as AddPropertyGroup does for groups, and gives its
// identifier in propertyId.
KORPdmStatus KORPdmDatabase::AddGroupProperty(int32_t groupId, std::string_view name, KORPdmType type, bool updatable,
                                              int32_t& propertyId) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (name.empty()) return KORPdmStatus::Failure("a group property needs a name");
  Statement group(*_db, "SELECT 1 FROM PDM_PROPERTY_GROUPS WHERE GROUP_ID=?");
  group.Bind(1, int64_t{groupId});
  if (!group.Step()) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no property group " + std::to_string(groupId));
  // A property that exists keeps its type and its UPDATABLE mark whatever is passed here;
  // SetGroupProperty changes the name and the mark.
  Statement(*_db, "INSERT OR IGNORE INTO PDM_GROUP_PROPERTIES(GROUP_ID, NAME, PROPERTY_TYPE, UPDATABLE) VALUES(?,?,?,?)")
      .Bind(1, int64_t{groupId}).Bind(2, name).Bind(3, int64_t{static_cast<int16_t>(type)})
      .Bind(4, int64_t{updatable ? 1 : 0}).Step();
  Statement id(*_db, "SELECT PROPERTY_ID FROM PDM_GROUP_PROPERTIES WHERE GROUP_ID=? AND NAME=?");
  id.Bind(1, int64_t{groupId}).Bind(2, name).Step();
  propertyId = static_cast<int32_t>(id.Integer(0));
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Renames a property and sets its mark. The type and the class mappings below it stay, as they
// hang on the identifier and not on the name.
KORPdmStatus KORPdmDatabase::SetGroupProperty(int32_t propertyId, std::string_view name, bool updatable) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (name.empty()) return KORPdmStatus::Failure("a group property needs a name");
  Statement update(*_db, "UPDATE PDM_GROUP_PROPERTIES SET NAME=?, UPDATABLE=? WHERE PROPERTY_ID=?");
  update.Bind(1, name).Bind(2, int64_t{updatable ? 1 : 0}).Bind(3, int64_t{propertyId}).Step();
  // SQLite counts a row that matched even if its values stayed the same, so 0 means that there is
  // no such identifier. It must be read before another statement changes the count.
  if (sqlite3_changes(_db->get()) == 0)
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no group property " + std::to_string(propertyId));
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Ties a known property to an attribute of a class and gives the new mapping's identifier. The
// attribute is checked through _meta, as PDM_CLASS_MAPPINGS has no foreign key that would refuse
// an unknown one.
KORPdmStatus KORPdmDatabase::AddClassMapping(int32_t propertyId, const KORPdmClassMapping& mapping, int32_t& mappingId) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (!_meta.Attribute(mapping.classId, mapping.attribute))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "class " + std::to_string(mapping.classId) +
                                                              " has no attribute " + mapping.attribute);
  Statement property(*_db, "SELECT 1 FROM PDM_GROUP_PROPERTIES WHERE PROPERTY_ID=?");
  property.Bind(1, int64_t{propertyId});
  if (!property.Step())
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no group property " + std::to_string(propertyId));
  Statement insert(*_db,
                   "INSERT INTO PDM_CLASS_MAPPINGS(PROPERTY_ID, CLASS_ID, ATTRIBUTE, MAX_LENGTH, UPDATABLE) "
                   "VALUES(?,?,?,?,?)");
  insert.Bind(1, int64_t{propertyId}).Bind(2, int64_t{mapping.classId}).Bind(3, std::string_view(mapping.attribute));
  insert.Bind(4, int64_t{mapping.maxLength}).Bind(5, int64_t{mapping.updatable ? 1 : 0}).Step();
  // MAPPING_ID is an INTEGER PRIMARY KEY and so the rowid itself. Taking it from the last insert
  // is right here, since this insert is a plain one that is not skipped.
  mappingId = static_cast<int32_t>(sqlite3_last_insert_rowid(_db->get()));
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Overwrites the mapping whose identifier is in mapping.id with the other fields. It stays with
// its property, as PROPERTY_ID is not among the columns set.
KORPdmStatus KORPdmDatabase::SetClassMapping(const KORPdmClassMapping& mapping) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (!_meta.Attribute(mapping.classId, mapping.attribute))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "class " + std::to_string(mapping.classId) +
                                                              " has no attribute " + mapping.attribute);
  Statement update(*_db,
                   "UPDATE PDM_CLASS_MAPPINGS SET CLASS_ID=?, ATTRIBUTE=?, MAX_LENGTH=?, UPDATABLE=? WHERE MAPPING_ID=?");
  update.Bind(1, int64_t{mapping.classId}).Bind(2, std::string_view(mapping.attribute));
  update.Bind(3, int64_t{mapping.maxLength}).Bind(4, int64_t{mapping.updatable ? 1 : 0}).Bind(5, int64_t{mapping.id});
  update.Step();
  if (sqlite3_changes(_db->get()) == 0)
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no class mapping " + std::to_string(mapping.id));
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Adds a mapping by names instead of identifiers and makes the levels above it that are missing.
// The checks come first, so a call with an unknown attribute makes no empty groups.
KORPdmStatus KORPdmDatabase::AddClassMapping(std::string_view integration, std::string_view groupType,
                                             std::string_view group, std::string_view property,
                                             KORPdmType propertyType, KORPdmMappingDirection direction,
                                             int16_t classId, std::string_view attribute, int16_t maxLength) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  using D = KORPdmMappingDirection;
  // One direction becomes two marks: toHost goes to the property's UPDATABLE, toPdm to the
  // mapping's. PdmToHost gives 1 and 0, HostToPdm gives 0 and 1, Both gives 1 and 1.
  const bool toHost = direction == D::PdmToHost || direction == D::Both;
  const bool toPdm = direction == D::HostToPdm || direction == D::Both;
  if (!_meta.Integration(integration)) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown integration");
  if (groupType.empty() || group.empty() || property.empty())
    return KORPdmStatus::Failure("a mapping needs a group type, a group and a property");
  if (!_meta.Attribute(classId, attribute))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound,
                              "class " + std::to_string(classId) + " has no attribute " + std::string(attribute));
  // One transaction and one reading of the meta information after it: the default schema writes many of these.
  Statement(*_db, "INSERT OR IGNORE INTO PDM_PROPERTY_GROUP_TYPES(INTEGRATION, NAME) VALUES(?,?)")
      .Bind(1, integration).Bind(2, groupType).Step();
  // Each step finds its parent by the names just written, so the order from type to group to
  // property to mapping has to stay: a missing parent would make the SELECT empty and insert
  // nothing, without an error.
  Statement(*_db,
            "INSERT OR IGNORE INTO PDM_PROPERTY_GROUPS(GROUP_TYPE_ID, NAME) SELECT GROUP_TYPE_ID, ? FROM "
            "PDM_PROPERTY_GROUP_TYPES WHERE INTEGRATION=? AND NAME=?")
      .Bind(1, group).Bind(2, integration).Bind(3, groupType).Step();
  // A property that exists under this name keeps its type and mark; the direction passed now then
  // shows in the new mapping alone.
  Statement(*_db,
            "INSERT OR IGNORE INTO PDM_GROUP_PROPERTIES(GROUP_ID, NAME, PROPERTY_TYPE, UPDATABLE) SELECT G.GROUP_ID, ?, ?, ? "
            "FROM PDM_PROPERTY_GROUPS G JOIN PDM_PROPERTY_GROUP_TYPES T ON G.GROUP_TYPE_ID=T.GROUP_TYPE_ID "
            "WHERE T.INTEGRATION=? AND T.NAME=? AND G.NAME=?")
      .Bind(1, property).Bind(2, int64_t{static_cast<int16_t>(propertyType)}).Bind(3, int64_t{toHost ? 1 : 0})
      .Bind(4, integration).Bind(5, groupType).Bind(6, group).Step();
  // The mapping is a plain insert: one property may be mapped to several classes, and each call
  // adds a row.
  Statement(*_db,
            "INSERT INTO PDM_CLASS_MAPPINGS(PROPERTY_ID, CLASS_ID, ATTRIBUTE, MAX_LENGTH, UPDATABLE) SELECT P.PROPERTY_ID, "
            "?, ?, ?, ? FROM PDM_GROUP_PROPERTIES P JOIN PDM_PROPERTY_GROUPS G ON P.GROUP_ID=G.GROUP_ID "
            "JOIN PDM_PROPERTY_GROUP_TYPES T ON G.GROUP_TYPE_ID=T.GROUP_TYPE_ID "
            "WHERE T.INTEGRATION=? AND T.NAME=? AND G.NAME=? AND P.NAME=?")
      .Bind(1, int64_t{classId}).Bind(2, attribute).Bind(3, int64_t{maxLength}).Bind(4, int64_t{toPdm ? 1 : 0})
      .Bind(5, integration).Bind(6, groupType).Bind(7, group).Bind(8, property).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Stores a tool for a file type together with its named values, or nothing of it. The file type's
// identifier is stored as given and is not looked up.
KORPdmStatus KORPdmDatabase::AddApplicationTool(int32_t fileTypeObjectId, std::string_view name, std::string_view value,
                                               int16_t kind,
                                               const std::vector<std::pair<std::string, std::string>>& values) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  Statement(*_db, "INSERT INTO PDM_APPLICATION_TOOLS(FILE_TYPE_OBJECT_ID, NAME, VALUE, KIND) VALUES(?,?,?,?)")
      .Bind(1, int64_t{fileTypeObjectId}).Bind(2, name).Bind(3, value).Bind(4, int64_t{kind}).Step();
  // Must be read before the values are inserted: their table has a rowid too, so the first value
  // would replace the number.
  const int64_t toolId = sqlite3_last_insert_rowid(_db->get());
  // The names must differ within a tool, and by more than case, because TOOL_ID and NAME form the
  // key.
  for (const auto& [valueName, text] : values)
    Statement(*_db, "INSERT INTO PDM_APPLICATION_TOOL_VALUES(TOOL_ID, NAME, VALUE) VALUES(?,?,?)")
        .Bind(1, toolId).Bind(2, std::string_view(valueName)).Bind(3, std::string_view(text)).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Adds one value to a look-up class. Identifier and unique name are each unique within the class,
// so another class may use the same ones.
KORPdmStatus KORPdmDatabase::AddLookUp(const KORPdmLookUp& lookUp) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  const KORPdmClassDef* c = _meta.Class(lookUp.classId);
  if (!c || !KORPdmIsLookUpClass(c->type))
    return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "look-up values belong to a look-up class");
  if (lookUp.uniqueName.empty() || _meta.LookUp(lookUp.classId, lookUp.id) ||
      _meta.LookUpByUniqueName(lookUp.classId, lookUp.uniqueName))
    return KORPdmStatus::Failure("the look-up value " + lookUp.uniqueName + " is empty or exists already");
  Statement(*_db, "INSERT INTO PDM_LOOKUPS(CLASS_ID, LOOKUP_ID, UNIQUE_NAME, DISPLAY_NAME) VALUES(?,?,?,?)")
      .Bind(1, int64_t{lookUp.classId}).Bind(2, int64_t{lookUp.id}).Bind(3, std::string_view(lookUp.uniqueName))
      .Bind(4, std::string_view(lookUp.displayName)).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Replaces the whole list of a class's display attributes with the given ones, in the given order.
// An empty list leaves the class without any.
KORPdmStatus KORPdmDatabase::SetDisplayAttributes(int16_t classId, const std::vector<std::string>& attributes) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (!_meta.Class(classId)) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class " + std::to_string(classId));
  // The names are checked before the old list is deleted.
  for (const auto& name : attributes)
    if (!_meta.Attribute(classId, name))
      return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "class " + std::to_string(classId) + " has no attribute " + name);
  Statement(*_db, "DELETE FROM PDM_DISPLAY_ATTRIBUTES WHERE CLASS_ID=?").Bind(1, int64_t{classId}).Step();
  // Numbered from 0 in the caller's order, which LoadMetaInfo sorts by. With the position in the
  // key, rows of the old list would collide with the new ones if they were not deleted first.
  int64_t position = 0;
  for (const auto& name : attributes)
    Statement(*_db, "INSERT INTO PDM_DISPLAY_ATTRIBUTES(CLASS_ID, POSITION, ATTRIBUTE) VALUES(?,?,?)")
        .Bind(1, int64_t{classId}).Bind(2, position++).Bind(3, std::string_view(name)).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Stores a projection, one attribute of one class under a number. The number must be free and the
// attribute must exist in that class.
KORPdmStatus KORPdmDatabase::DefineProjection(const KORPdmProjection& projection) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (_meta.Projection(projection.id)) return KORPdmStatus::Failure("projection " + std::to_string(projection.id) + " exists already");
  if (!_meta.Attribute(projection.classId, projection.attribute))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "class " + std::to_string(projection.classId) + " has no attribute " +
                                                              projection.attribute);
  Statement(*_db, "INSERT INTO PDM_PROJECTIONS(PROJECTION_ID, CLASS_ID, ATTRIBUTE) VALUES(?,?,?)")
      .Bind(1, int64_t{projection.id}).Bind(2, int64_t{projection.classId}).Bind(3, std::string_view(projection.attribute)).Step();
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Both texts are stored as given and change together; neither is compared with SchemaVersion,
// which is a separate key.
KORPdmStatus KORPdmDatabase::SetVersions(std::string_view version, std::string_view originalVersion) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  SetInfo(*_db, "VERSION", version);
  SetInfo(*_db, "ORIGINAL_VERSION", originalVersion);
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// The class must exist at this moment. Its identifier is stored as decimal text, which
// LoadMetaInfo turns back into a number.
KORPdmStatus KORPdmDatabase::SetMainClass(int16_t classId) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  if (!_meta.Class(classId)) return KORPdmStatus::Fail(KORPdmStatusCode::UnknownClass, "unknown class");
  SetInfo(*_db, "MAIN_CLASS_ID", std::to_string(classId));
  transaction.Commit();
  LoadMetaInfo();
  return KORPdmStatus::Ok();
}

// Read from the database at each call and not held in _meta, so a change made by another process
// shows at once. Until SetRemoteVaults has run, the key is missing and the answer is no.
bool KORPdmDatabase::HasRemoteVaults() const { return InfoValue(*_db, "REMOTE_VAULTS") == "1"; }

// A single statement outside the loaded definitions, so it needs neither a Savepoint of its own
// nor a new load.
KORPdmStatus KORPdmDatabase::SetRemoteVaults(bool remote) {
  SetInfo(*_db, "REMOTE_VAULTS", remote ? "1" : "0");
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmCheckLogin(std::string_view login) {
  // The first test catches an empty login and one of blanks alone, the second a login with blanks
  // at either end. Blanks in the middle pass.
  if (KORPdmText::Trim(login).empty() || KORPdmText::Trim(login) != login)
    return KORPdmStatus::Failure("a login cannot be empty or start or end with blanks");
  if (KORPdmText::HasControlCharacter(login))
    return KORPdmStatus::Failure("a login cannot hold a line break, a tab or another control character");
  return KORPdmStatus::Ok();
}

// Adds a user with a hashed password; the password itself is not stored. The cheap checks come
// first, so a bad login does not cost a hash.
KORPdmStatus KORPdmDatabase::AddUser(std::string_view login, std::string_view password, bool administrator,
                                     KORPdmHashStrength strength) {
  if (auto status = KORPdmCheckLogin(login); !status) return status;
  if (password.empty()) return KORPdmStatus::Failure("a user needs a password");
  // The hash is costly: it is made before the write lock is taken, and whether the login is free is read
  // under it.
  std::string hash = KORPdmPassword::Hash(password, strength);
  Savepoint transaction(*_db);
  // LOGIN compares without case, so with Anna in the table ANNA counts as taken. The test gives a
  // readable answer where the primary key would raise an error.
  if (HasUser(login)) return KORPdmStatus::Failure("the user " + std::string(login) + " exists already");
  Statement(*_db, "INSERT INTO PDM_USERS(LOGIN, IS_ADMIN, PASSWORD_HASH) VALUES(?,?,?)")
      .Bind(1, login).Bind(2, int64_t{administrator ? 1 : 0}).Bind(3, std::string_view(hash)).Step();
  transaction.Commit();
  return KORPdmStatus::Ok();
}

namespace {

// Failed logins, by login as the user table compares them, kept in the database so that every process of
// every user counts them alike: from the fourth failure in a row each refusal waits, twice as long each time
// up to a bound, and no attempt of that login in any process is checked before the wait is over. A count
// left alone for an hour starts again.
constexpr int kFreeFailures = 3;
constexpr int64_t kFailuresForgottenAfterMs = 3600 * 1000;

// Up to three failures cost no wait. The fourth gives 250 ms, then 500, 1000, 2000 and 4000; the
// ninth would be 8000 and is cut to 5000, as is each one after it.
std::chrono::milliseconds PauseAfter(int64_t failures) {
  if (failures <= kFreeFailures) return std::chrono::milliseconds(0);
  // Bounding the doublings keeps the shift within an int however large the stored count grows.
  const int doublings = static_cast<int>(std::min<int64_t>(failures - kFreeFailures - 1, 5));
  return std::chrono::milliseconds(std::min(250 << doublings, 5000));
}

// Wall clock time, because the values are stored in the database and compared by other processes
// and after restarts; a steady clock has no common starting point for that.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

// The full pause that belongs to the stored number of failures, not what is left of a wait already
// running. No row, or a last attempt more than an hour ago, gives zero.
std::chrono::milliseconds KORPdmDatabase::LoginFailurePause(std::string_view login) const {
  Statement select(*_db, "SELECT FAILURES, LAST_MS FROM PDM_LOGIN_FAILURES WHERE LOGIN=?");
  select.Bind(1, login);
  if (!select.Step() || NowMs() - select.Integer(1) > kFailuresForgottenAfterMs) return std::chrono::milliseconds(0);
  return PauseAfter(select.Integer(0));
}

// Works in three parts: wait for the login's turn and count the attempt, check the password
// without holding the lock, then clear the count or pause. It writes to the database although it
// is const, and it can block the calling thread for several waits in a row.
KORPdmStatus KORPdmDatabase::Authenticate(std::string_view login, std::string_view password, KORPdmUser& out) const {
  // The attempt is counted, in the same write transaction that reads whether the login's wait is over, before
  // its password is checked: attempts of one login from many processes at once take their turns, one per wait.
  int64_t failures = 0;
  for (;;) {
    Savepoint transaction(*_db);
    const int64_t now = NowMs();
    int64_t notBefore = 0;
    failures = 0;
    {
      Statement select(*_db, "SELECT FAILURES, NOT_BEFORE_MS, LAST_MS FROM PDM_LOGIN_FAILURES WHERE LOGIN=?");
      select.Bind(1, login);
      // A count older than an hour is passed over, so failures and notBefore stay 0 and the row
      // written below starts again from 1.
      if (select.Step() && now - select.Integer(2) <= kFailuresForgottenAfterMs) {
        failures = select.Integer(0);
        notBefore = select.Integer(1);
      }
    }
    if (now < notBefore) {
      transaction.Commit();  // nothing written: the lock is given back while this attempt waits its turn
      // After the sleep the row is read anew, since another process may have taken the turn and
      // set a later time. The bound also keeps one sleep short if a changed clock has left
      // notBefore far ahead.
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(notBefore - now, 5000)));
      continue;
    }
    // Each attempt counts as a failure until it proves right; success deletes the row further
    // down. A process that ends between the two leaves its attempt counted.
    ++failures;
    // The next turn is set from this attempt's time. With three failures stored, an attempt at
    // 10000 ms is written as failure 4 with NOT_BEFORE_MS 10250.
    Statement(*_db, "INSERT OR REPLACE INTO PDM_LOGIN_FAILURES(LOGIN, FAILURES, NOT_BEFORE_MS, LAST_MS) VALUES(?,?,?,?)")
        .Bind(1, login).Bind(2, failures).Bind(3, now + PauseAfter(failures).count()).Bind(4, now).Step();
    transaction.Commit();
    break;
  }
  // Runs after the commit, so the costly hash check does not hold up other users' writes.
  Statement select(*_db, "SELECT LOGIN, IS_ADMIN, PASSWORD_HASH FROM PDM_USERS WHERE LOGIN=?");
  select.Bind(1, login);
  // An unknown login and a wrong password give the same answer, so the reply tells nothing of which it was;
  // an unknown login is checked against a stored hash too, so it costs what a known one costs.
  const KORPdmStatus refused = KORPdmStatus::Failure("login refused: unknown user or wrong password");
  const bool known = select.Step();
  std::string hash = known ? select.Text(2) : std::string();
  if (!known) {
    Statement any(*_db, "SELECT PASSWORD_HASH FROM PDM_USERS ORDER BY rowid LIMIT 1");
    hash = any.Step() ? any.Text(0) : KORPdmPassword::Hash("", KORPdmHashStrength::Interactive);
  }
  // Checked before known is looked at, and not inside the condition, where the check would be
  // skipped for an unknown login.
  const bool verified = KORPdmPassword::Verify(hash, password);
  // Both are needed: for an unknown login the hash belongs to another user, and that user's
  // password would verify against it.
  if (known && verified) {
    // The login is handed out as the user table spells it, not as it was typed, since the
    // comparison ignores case.
    out = KORPdmUser{select.Text(0), select.Integer(1) != 0};
    // Ends the read on PDM_USERS before the write transaction below begins. Its columns have been
    // copied into out already.
    select.Reset();
    Savepoint transaction(*_db);
    Statement(*_db, "DELETE FROM PDM_LOGIN_FAILURES WHERE LOGIN=?").Bind(1, login).Step();
    transaction.Commit();
    return KORPdmStatus::Ok();
  }
  // The refusal itself comes late by the same pause that was written for the next attempt. The
  // first three refusals in a row return at once.
  std::this_thread::sleep_for(PauseAfter(failures));
  return refused;
}

// No value at all and an empty value are different answers: nullopt when there is no row, an empty
// string when one was stored so. Login and path compare without case.
std::optional<std::string> KORPdmDatabase::UserSetting(std::string_view login, std::string_view path) const {
  Statement select(*_db, "SELECT VALUE FROM PDM_USER_SETTINGS WHERE LOGIN=? AND PATH=?");
  select.Bind(1, login).Bind(2, path);
  if (!select.Step()) return std::nullopt;
  return select.Text(0);
}

// Stores a setting under the user's login, replacing an earlier value. Paths outside the user's
// own scope are refused; the login is not checked against PDM_USERS.
KORPdmStatus KORPdmDatabase::SetUserSetting(std::string_view login, std::string_view path, std::string_view value) {
  if (!KORPdmConfig::IsUserScope(path))
    return KORPdmStatus::Failure("'" + std::string(path) + "' is no setting of the user's own (\"$User\\application\\key\")");
  // Tested before trimming, so a line break at the end is refused as well and not quietly cut off.
  if (value.find_first_of("\r\n") != std::string_view::npos)
    return KORPdmStatus::Failure("a configuration value cannot hold a line break");
  const std::string text(KORPdmText::Trim(value));  // an empty value is kept as one, never as no value
  Savepoint transaction(*_db);
  // Bound from a std::string, whose pointer is not null even when it is empty. SQLite takes a null
  // text pointer as NULL, which the VALUE column does not accept.
  Statement(*_db, "INSERT OR REPLACE INTO PDM_USER_SETTINGS(LOGIN, PATH, VALUE) VALUES(?,?,?)")
      .Bind(1, login).Bind(2, path).Bind(3, std::string_view(text.c_str(), text.size())).Step();
  transaction.Commit();
  return KORPdmStatus::Ok();
}

bool KORPdmDatabase::HasUser(std::string_view login) const {
  Statement select(*_db, "SELECT 1 FROM PDM_USERS WHERE LOGIN=?");
  select.Bind(1, login);
  return select.Step();
}

// Records an explicit yes or no for a user and an operation, replacing an earlier one. The rights
// are no part of _meta and HasRight reads them from the table, so no new load follows.
KORPdmStatus KORPdmDatabase::SetOperationRight(std::string_view login, std::string_view operation, bool allowed) {
  Savepoint transaction(*_db);
  RefreshMetaInfo();
  const auto* op = _meta.OperationByName(operation);
  if (!op) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown operation " + std::string(operation));
  if (!HasUser(login)) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown user " + std::string(login));
  Statement(*_db, "INSERT OR REPLACE INTO PDM_OPERATION_RIGHTS(LOGIN, OPERATION_ID, ALLOWED) VALUES(?,?,?)")
      .Bind(1, login).Bind(2, int64_t{op->id}).Bind(3, int64_t{allowed ? 1 : 0}).Step();
  transaction.Commit();
  return KORPdmStatus::Ok();
}

// An administrator has every right, even for an operation that is not defined. For other users an
// unknown operation is refused; the operation is looked up in the definitions as last loaded.
bool KORPdmDatabase::HasRight(const KORPdmUser& user, std::string_view operation) const {
  if (user.administrator) return true;
  const auto* op = _meta.OperationByName(operation);
  if (!op) return false;
  Statement select(*_db, "SELECT ALLOWED FROM PDM_OPERATION_RIGHTS WHERE LOGIN=? AND OPERATION_ID=?");
  select.Bind(1, std::string_view(user.login)).Bind(2, int64_t{op->id});
  // No row means allowed: a right is taken away by a row with ALLOWED 0, and a new user starts
  // with all defined operations.
  return !select.Step() || select.Integer(0) != 0;
}

void KORPdmDatabase::SetBusyWait(std::chrono::milliseconds wait) { KORPdmSql::SetBusyWait(*_db, wait); }

// Holds a read scope for as long as the object lives, so several reads made meanwhile see the
// database at one moment, as LoadMetaInfo does for itself.
KORPdmDatabase::Reading::Reading(const KORPdmDatabase& database)
    : _scope(std::make_unique<KORPdmSql::ReadScope>(database.Handle())) {}

KORPdmDatabase::Reading::~Reading() = default;

namespace {
// Used by BeginSaveOperation, EndSaveOperation and DropSaveOperation; the three must name the same
// savepoint.
constexpr const char* SaveOperationSavepoint = "pdm_save_operation";

// For messages: 30000 ms reads 30 s, while 1500 ms is no whole number of seconds and stays 1500
// ms.
std::string Duration(std::chrono::milliseconds bound) {
  if (bound.count() % 1000 == 0) return std::to_string(bound.count() / 1000) + " s";
  return std::to_string(bound.count()) + " ms";
}
}  // namespace

// Abandons the save operation its database holds open once no call came for its bound. A thread of its own,
// since the caller that left it open (a hung client, a script waiting on something else) never comes back in
// time; it never acts while a call runs (see KORPdmSql::AbandonIfIdle).
class KORPdmDatabase::SaveLease {
 public:
  // The thread starts inside the constructor and runs Watch at once, so the members it uses must
  // be made before it.
  SaveLease(KORPdmSql::Connection& db, std::chrono::milliseconds idle)
      : _db(db), _idle(idle), _thread([this] { Watch(); }) {}
  ~SaveLease() {
    {
      // The flag is set under the mutex, so Watch cannot test it, miss the change and then go to
      // sleep past the wake-up.
      std::lock_guard lock(_mutex);
      _stop = true;
    }
    _wake.notify_all();
    // Waits for the thread, which may be in the middle of AbandonIfIdle; afterwards nothing uses
    // the members or the connection from there.
    _thread.join();
  }
  SaveLease(const SaveLease&) = delete;
  SaveLease& operator=(const SaveLease&) = delete;
  // Watch copies the bound at the start of each round, so the new one holds from its next round
  // on.
  void SetIdle(std::chrono::milliseconds idle) {
    {
      std::lock_guard lock(_mutex);
      _idle = idle;
    }
    _wake.notify_all();
  }

 private:
  // Wakes at short steps and asks whether the connection has been idle for the bound. It goes on
  // after abandoning an operation, so one lease serves the later operations too.
  void Watch() {
    std::unique_lock lock(_mutex);
    while (!_stop) {
      const std::chrono::milliseconds idle = _idle;
      // A quarter of the bound, kept between 5 ms and 1 s: a bound of 2 s is looked at every 500
      // ms, one of 60 s every second. An idle operation is thus found at most about one step late.
      const auto step = std::clamp(idle / 4, std::chrono::milliseconds(5), std::chrono::milliseconds(1000));
      if (_wake.wait_for(lock, step, [this] { return _stop; })) break;
      // A bound of zero or less switches the lease off, while the thread stays ready for SetIdle
      // to give a positive one.
      if (idle.count() <= 0) continue;
      // The mutex is free during the work on the database, so SetIdle on the caller's thread does
      // not have to wait for it. idle is a copy and stays valid without the lock.
      lock.unlock();
      (void)KORPdmSql::AbandonIfIdle(_db, idle,
                                     "the save operation was left open for " + Duration(idle) +
                                         " without a call and was abandoned: none of its writes were kept");
      lock.lock();
    }
  }

  // A reference to the database's connection, used from the lease's thread until it is joined; the
  // connection has to outlive the lease.
  KORPdmSql::Connection& _db;
  std::mutex _mutex;
  std::condition_variable _wake;
  bool _stop = false;
  std::chrono::milliseconds _idle;
  std::thread _thread;  // last: it starts once the rest is made
};

// The bound is kept for a lease that is still to be made and passed to one that runs already. With
// zero, BeginSaveOperation makes no lease.
void KORPdmDatabase::SetSaveOperationLease(std::chrono::milliseconds idle) {
  _saveLeaseBound = idle;
  if (_saveLease) _saveLease->SetIdle(idle);
}

// Opens a save operation or enters the one that is open. Calls nest by count: two begins need two
// ends, and the writes are kept or dropped at the last. Each successful begin must be paired with
// EndSaveOperation.
void KORPdmDatabase::BeginSaveOperation() {
  if (_saveDepth > 0) {
    ++_saveDepth;
    return;
  }
  _saveFailed = false;
  // The operation's transaction takes the write lock at its start, as every write transaction does: its saves
  // then never find another user's write in their way halfway through.
  const bool outermost = sqlite3_get_autocommit(_db->get()) != 0;
  // Marks where the operation's deferred work on files starts, so that dropping the operation
  // leaves alone what an enclosing batch had put there before.
  _saveMark = KORPdmSql::DeferredMark(*_db);
  // SQLite allows no BEGIN inside an open transaction, so within a batch the operation becomes a
  // savepoint of it.
  Execute(*_db, outermost ? std::string("BEGIN IMMEDIATE") : std::string("SAVEPOINT ") + SaveOperationSavepoint);
  _saveOwnsTransaction = outermost;
  // Set after the statement has succeeded: if it throws, for example because the lock was not to
  // be had, no operation counts as open.
  _saveDepth = 1;
  // It waits for its caller between calls: past its lease it gives the lock back (inside a batch, the batch's
  // owner answers for it).
  if (!outermost) return;
  KORPdmSql::HoldAcrossCalls(*_db);
  // Made at the first operation that needs it and kept, so the thread is not started anew for each
  // save.
  if (!_saveLease && _saveLeaseBound.count() > 0) _saveLease = std::make_unique<SaveLease>(*_db, _saveLeaseBound);
}

// Condemns the whole operation, including saves that went well; the last EndSaveOperation then
// drops it. Without an open operation the call does nothing.
void KORPdmDatabase::FailSaveOperation() {
  if (_saveDepth > 0) _saveFailed = true;
}

// Closes one level; the last one decides. It ends in one of four ways: abandoned meanwhile by the
// lease, dropped because a save failed, dropped because the commit failed, or kept.
KORPdmStatus KORPdmDatabase::EndSaveOperation() {
  if (_saveDepth == 0) return KORPdmStatus::Failure("no save operation is open");
  // An inner level reports success even if a save has failed, because the outcome is not settled
  // before the outermost end.
  if (--_saveDepth > 0) return KORPdmStatus::Ok();
  const std::string name = SaveOperationSavepoint;
  // The hold is ended before anything else, so the lease cannot abandon the operation during the
  // commit. The text is not empty if it did so earlier. Inside a batch no hold was taken.
  const std::string abandoned = _saveOwnsTransaction ? KORPdmSql::EndHoldAcrossCalls(*_db) : std::string();
  if (!abandoned.empty()) {
    // Rolled back already; what waited on files is undone.
    _saveFailed = false;
    KORPdmSql::DropDeferred(*_db, _saveMark);
    return KORPdmStatus::Failure(abandoned);
  }
  // The mark is cleared first, so it does not carry over to the next operation.
  if (_saveFailed) {
    _saveFailed = false;
    DropSaveOperation();
    return KORPdmStatus::Failure("a save of the operation failed: none of its writes were kept");
  }
  try {
    // RELEASE hands the writes to the enclosing batch, which can still drop them; COMMIT makes
    // them lasting.
    Execute(*_db, _saveOwnsTransaction ? "COMMIT" : "RELEASE " + name);
  } catch (const KORPdmError& error) {
    // The database could not be written (read-only, a full disk, a lost share): the commit failed, and SQLite
    // may keep the transaction open. It is dropped, so that no later commit keeps the operation's writes.
    DropSaveOperation();
    return KORPdmStatus::Failure(std::string("the save operation's writes could not be kept: ") + error.what());
  }
  // Inside a batch the work on files waits for the batch's commit.
  return _saveOwnsTransaction ? KORPdmSql::RunKept(*_db) : KORPdmStatus::Ok();
}

// Undoes the operation's writes and its deferred work on files. It calls sqlite3_exec directly and
// passes over errors, as it runs on paths where something has failed already and must not throw a
// second time.
void KORPdmDatabase::DropSaveOperation() {
  const std::string name = SaveOperationSavepoint;
  sqlite3* db = _db->get();
  if (_saveOwnsTransaction) {
    // SQLite ends the transaction by itself on some errors, a full disk among them; a ROLLBACK
    // without a transaction would be an error of its own.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  } else if (sqlite3_exec(db, ("ROLLBACK TO " + name + "; RELEASE " + name).c_str(), nullptr, nullptr, nullptr) != SQLITE_OK &&
             !sqlite3_get_autocommit(db)) {
    // ROLLBACK TO undoes the writes but keeps the savepoint, hence the RELEASE after it. If the
    // pair fails while a transaction is still open, the enclosing transaction is given up as a
    // whole, so that the writes are not kept with it.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  // If no transaction is left, the batch's writes are gone too and its deferred work goes with
  // them, from 0 on. Otherwise only what this operation added after its mark is dropped.
  KORPdmSql::DropDeferred(*_db, sqlite3_get_autocommit(db) ? 0 : _saveMark);
}

void KORPdmDatabase::RemoveVaultFile(const std::string& path) const {
  // An orphan vault copy harms nothing; its object is gone either way. A file in a vault folder of its own
  // goes with its folder, previews and light file included.
  std::error_code ignored;
  // With a vault at /v, the file /v/12/a.prt lies in folder /v/12, which is 12 relative to the
  // vault, so the folder goes. For /v/a.prt the result is a dot and for /other/a.prt it is
  // ../other; there the file alone is removed.
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::filesystem::path relative = folder.lexically_relative(_vault);
  // Keeps remove_all away from the vault folder itself and from folders outside it. The result is
  // empty when the two paths share no root, such as two drives; this is tested first, because the
  // first element of an empty path cannot be read.
  if (!relative.empty() && relative != "." && *relative.begin() != "..") {
    std::filesystem::remove_all(folder, ignored);
  } else {
    std::filesystem::remove(path, ignored);
  }
}

// Puts off the removal until the writes that gave up the file are kept. Removed at once, the file
// would be missing if the transaction were then rolled back and its object came back.
void KORPdmDatabase::RemoveVaultFileWhenKept(const std::string& path) {
  // An object without a vault file has an empty path; there is nothing to put off.
  if (path.empty()) return;
  (void)KORPdmSql::WhenKept(*_db, [this, path] {
    RemoveVaultFile(path);
    return KORPdmStatus::Ok();
  });
}

// Opens a transaction that lives as long as the batch. The methods called meanwhile nest their own
// inside it, and a save operation begun now becomes a savepoint, as autocommit is off.
KORPdmDatabase::Batch::Batch(KORPdmDatabase& database)
    : _database(database), _transaction(std::make_unique<KORPdmSql::Savepoint>(*_database._db)) {}

// A batch that was not committed is rolled back here, so leaving early or by an exception keeps
// none of its writes.
KORPdmDatabase::Batch::~Batch() {
  if (!_open) return;
  // The rollback must come before the reload, which would otherwise read the batch's own
  // definitions again. RefreshMetaInfo would not help, since undoing one's own writes does not
  // change the data version.
  _transaction.reset();
  // The meta information read inside the batch may name classes that are gone now.
  try {
    _database.LoadMetaInfo();
  } catch (const KORPdmError&) {
    // Keep what was read; a destructor must not throw.
  }
}

void KORPdmDatabase::Batch::Commit() {
  _transaction->Commit();
  // Reached when the commit did not throw. After a failed commit the batch still counts as open,
  // and the destructor rolls back and reloads.
  _open = false;
}

const KORPdmStatus& KORPdmDatabase::Batch::Kept() const { return _transaction->Kept(); }
