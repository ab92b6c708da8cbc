// The default schema of the integration and the making of a whole installation around it.
#include "KORPdmSetup.h"

#include <filesystem>
#include <vector>

#include "KORPdmConfig.h"
#include "KORPdmFaults.h"
#include "KORPdmInstallation.h"
#include "KORPdmObjectStore.h"
#include "KORPdmText.h"

namespace fs = std::filesystem;
namespace C = KORPdmDefaultClass;

namespace {

// Builds the default schema of a PDM database and makes or copies a whole installation around it.
// KORPdmInitInstallation checks and normalises the folder, then InitInto creates the catalogue,
// the database with its schema and first user, the folders and the configuration, and sets the
// file modes last. The schema is defined in one batch that starts with the classes, since
// operations, links, file types, mappings and look-ups all refer to them by id. A step that fails
// returns its status at once, and the two public installation functions then remove what was made.
// KORPdmCopyInstallation copies the files and points the folder settings at the new place.
KORPdmAttributeDef Text(const char* name, int16_t size = 257) { return {name, name, KORPdmType::Text, size, false, 0, 0}; }
// The size follows from the type through KORPdmDefaultSize, so callers give a size for text alone.
KORPdmAttributeDef Of(const char* name, KORPdmType type) { return {name, name, type, KORPdmDefaultSize(type), false, 0, 0}; }

// Returns from the enclosing function with the first status that failed. The do/while makes it a
// single statement, so it can be the body of an if or a for without braces. The argument is
// evaluated once, which lets DefineOperations pass id++. Commas inside the braced lists are no
// trouble because they stand within a call's parentheses.
#define KOR_PDM_TRY(expression)                   \
  do {                                            \
    if (auto status_ = (expression); !status_) return status_; \
  } while (false)

// A class is defined before whatever refers to it: Environment and its projection and Phase before
// the document's references to them, Document before the classes derived from it, and the link and
// satellite classes before the mechanism that joins them. Keep that order when adding a class.
KORPdmStatus DefineClasses(KORPdmDatabase& db) {
  KOR_PDM_TRY(db.DefineClass({C::Project, "Project", 0, KORPdmClassType::Object, "RQX_PROJECT",
                              {Text("RQX_NAME"), Text("CN_DESCRIPTION"), Of("CN_TEMPLATE_PROJECT", KORPdmType::YesNo)}}));
  KOR_PDM_TRY(db.DefineClass({C::Environment, "KORVA Environment", 0, KORPdmClassType::Object, "RQX_KORVA_ENVIRONMENT",
                              {Text("RQX_NAME"), Text("RQX_DESCRIPTION")}}));
  KOR_PDM_TRY(db.DefineProjection({C::EnvironmentByName, C::Environment, "RQX_NAME"}));
  KOR_PDM_TRY(db.DefineClass({C::Phase, "Phase", 0, KORPdmClassType::LookUp, "RQX_PHASE", {}}));
  // The last two fields of a reference are the class it points to and the projection used for it.
  // The phase below gives 0 in place of a projection.
  KORPdmAttributeDef environment{"RQX_KOR_ENVIRONMENT", "Environment", KORPdmType::Reference, 4, false, C::Environment,
                                 C::EnvironmentByName};
  KORPdmAttributeDef phase{"PHASE", "Phase", KORPdmType::Reference, 4, false, C::Phase, 0};
  // What is declared here also serves Part, Product, Drawing and Exchange, which name this class
  // as their parent. The mapping relies on that: its row for a part's RQX_PART_NUMBER names
  // C::Part, though the attribute is declared only here. Removing or renaming one therefore
  // reaches the rows of the derived classes too.
  KOR_PDM_TRY(db.DefineClass({C::Document, "KORVA Document", 0, KORPdmClassType::Document, "RQX_KORVA_DOCUMENT",
                              {Text("RQX_NAME"), Text("RQX_DESCRIPTION"), Text("CN_DESCRIPTION"), Text("RQX_PART_NUMBER"), Text("RQX_CAD_REVISION", 33),
                               Of("RQX_CAD_TIMESTAMP", KORPdmType::Integer),
                               Text("RQX_DEFINITION"), Text("RQX_NOMENCLATURE"), Text("RQX_SOURCE", 33),
                               Of("RQX_MASS", KORPdmType::Double), Of("RQX_VOLUME", KORPdmType::Double),
                               Of("RQX_SURFACE", KORPdmType::Double),
                               phase, Text("PAR_REVISION", 33), Of("EFFECTIVE_FROM", KORPdmType::Date),
                               Of("EFFECTIVE_UNTIL", KORPdmType::Date), Text("RQX_KORVA_SHEET"), environment}}));
  // Neither attribute is in the list above; both have to be known to the database for a document
  // class without being declared here.
  KOR_PDM_TRY(db.SetDisplayAttributes(C::Document, {"RQX_ID", "REVISION"}));
  KOR_PDM_TRY(db.DefineClass({C::Part, "KORVA Part", C::Document, KORPdmClassType::Document, "RQX_KORVA_PART",
                              {Text("RQX_MATERIAL", 65)}}));
  KOR_PDM_TRY(db.DefineClass({C::Product, "KORVA Product", C::Document, KORPdmClassType::Document, "RQX_KORVA_PRODUCT",
                              {Text("GENERIC_NAME"), Text("KORVA_ASM_VARIANT_NAME", 1025), Text("KORVA_ASM_VARIANT_COMMENT", 1025)}}));
  // DSC_NOTE names the revision note a row of a drawing's revision block shows. The PDM keeps notes apart,
  // on each revision; the integration puts the note in the row it writes, and nothing writes the attribute.
  KOR_PDM_TRY(db.DefineClass({C::Drawing, "KORVA Drawing", C::Document, KORPdmClassType::Document, "RQX_KORVA_DRAWING",
                              {Text("RQX_SHEET_NAME"), Text("RQX_SHEET_FORMAT", 33), Text("RQX_SCALE", 17),
                               {"DSC_NOTE", "DSC_NOTE", KORPdmType::Text, 257, true, 0, 0}}}));
  KOR_PDM_TRY(db.DefineClass({C::Exchange, "Exchange", C::Document, KORPdmClassType::Document, "RQX_EXCHANGE", {}}));
  KOR_PDM_TRY(db.DefineClass({C::FileType, "File Type", 0, KORPdmClassType::Object, "RQX_FILE_TYPE",
                              {Text("RQX_NAME"), Text("RQX_EXTENSION", 33), Text("RQX_DESCRIPTION")}}));
  KOR_PDM_TRY(db.DefineClass({C::DocumentsTree, "Documents Tree", 0, KORPdmClassType::Link, "DOCUMEN_TREE",
                              {Of("LINK_QUANTITY", KORPdmType::SmallInt)}}));
  KOR_PDM_TRY(db.DefineClass({C::ProjectLink, "Project Documents", 0, KORPdmClassType::Link, "RQX_PROJECT_DOCUMENTS", {}}));
  // The satellite holds a name and twelve doubles, nine RQX_A and three RQX_U, each as an
  // attribute of its own. The loop saves writing out twelve equal definitions; the order of the
  // names is the order of the attributes.
  std::vector<KORPdmAttributeDef> instance{Text("RQX_INSTANCE_NAME")};
  for (const char* coefficient : {"RQX_A11", "RQX_A21", "RQX_A31", "RQX_A12", "RQX_A22", "RQX_A32", "RQX_A13", "RQX_A23",
                                  "RQX_A33", "RQX_U1", "RQX_U2", "RQX_U3"})
    instance.push_back(Of(coefficient, KORPdmType::Double));
  KOR_PDM_TRY(db.DefineClass({C::Instance, "KORVA Instance", 0, KORPdmClassType::Satellite, "RQX_KORVA_INSTANCE", instance}));
  // Joins the satellite to the link class, so that instance data belongs to a link of the
  // documents tree and not to a document.
  KOR_PDM_TRY(db.DefineClassMechanism({C::InstanceMechanism, "RQX_KORVA_INS_DHL", C::DocumentsTree, C::Instance}));
  return db.SetMainClass(C::Project);
}

// An operation's id is its place in the list: CHECKIN is 1, CHECKOUT 2 and REGISTRATION 15. A new
// name belongs at the end, since one put in the middle would shift the ids of those after it.
KORPdmStatus DefineOperations(KORPdmDatabase& db) {
  const char* names[] = {"CHECKIN", "CHECKOUT", "APPROVE", "NEWRELEASE", "UndoCheckOut", "CopyFile", "EDIT", "VIEW",
                         "NoOperation", "RELEASE", "SAVE", "DELETE", "MoveFile", "LOCATE", "REGISTRATION"};
  int16_t id = 1;
  for (const char* name : names) KOR_PDM_TRY(db.DefineOperation(id++, name));
  // Each of the five document classes is allowed all fifteen operations by its own entry, so a new
  // document class has to be added to this list as well.
  for (int16_t c : {C::Document, C::Part, C::Product, C::Drawing, C::Exchange})
    for (const char* name : names) KOR_PDM_TRY(db.AllowOperationOnClass(c, name));
  return KORPdmStatus::Ok();
}

KORPdmStatus DefineLinks(KORPdmDatabase& db) {
  // Every link between documents is of the class "Documents Tree"; the behaviour tells them apart.
  KOR_PDM_TRY(db.DefineLinkBehavior({"RQX_KORVA_COMPOSEDOF", C::DocumentsTree, "a product composed of its components"},
                                    C::Product, C::Document));
  // The two classes after the definition are the two ends of the link, in the order the
  // composition above uses: the containing or referring class, then the one it points to.
  KOR_PDM_TRY(db.DefineLinkBehavior({"RQX_KOR_CONTXT_LNK", C::DocumentsTree, "contextual link"}, C::Document, C::Document));
  KOR_PDM_TRY(db.DefineLinkBehavior({"RQX_KOR_DESIGN_LNK", C::DocumentsTree, "design link"}, C::Document, C::Document));
  KOR_PDM_TRY(db.DefineLinkBehavior({"RQX_KOR_EXCHANGE_LNK", C::DocumentsTree, "exchange representation"}, C::Document, C::Exchange));
  // A project holds its documents (templates among them).
  return db.DefineLinkBehavior({"RQX_PROJECT_DOCUMENTS", C::ProjectLink, "documents of a project"}, C::Project, C::Document);
}

// The mapping definition an administrator of the integration sets up: one property group type per document
// class (a class's own entries before its parent's), the special attributes and the revision block rows.
KORPdmStatus DefineMapping(KORPdmDatabase& db) {
  // One row ties a property on the CAD side to an attribute of a PDM class. The rows are filled by
  // position, so a new field can only go at the end, with a default, unless each row is changed.
  struct Mapping {
    const char* groupType;
    const char* group;
    const char* property;
    KORPdmType type;
    // Which way the value travels. Computed values such as CN_MASS go from the host to the PDM,
    // values the PDM keeps such as PDM_REVISION go to the host, and Both lets either side supply
    // it.
    KORPdmMappingDirection direction;
    int16_t classId;
    const char* attribute;
    // Limits the property's text where the row gives a number, and stays 0 where it does not. It
    // may be far below the attribute's own size: CN_PART_NUMBER is given 40 while RQX_PART_NUMBER
    // is defined with 257.
    int16_t maxLength = 0;
  };
  using D = KORPdmMappingDirection;
  using T = KORPdmType;
  // The class in a row must have the named attribute, itself or from its parent. The same property
  // may appear once for each group type: CN_PART_NUMBER stands under both "KORVA Product" and
  // "KORVA Part", because those classes have separate groups.
  const Mapping mappings[] = {
      {"KORVA Product", "Product", "CN_PART_NUMBER", T::Text, D::Both, C::Product, "RQX_PART_NUMBER", 40},
      {"KORVA Product", "Product", "CN_REVISION", T::Text, D::Both, C::Product, "RQX_CAD_REVISION", 32},
      {"KORVA Product", "Product", "CN_DEFINITION", T::Text, D::Both, C::Product, "RQX_DEFINITION"},
      {"KORVA Product", "Product", "CN_NOMENCLATURE", T::Text, D::Both, C::Product, "RQX_NOMENCLATURE"},
      {"KORVA Product", "Inertia", "CN_MASS", T::Double, D::HostToPdm, C::Product, "RQX_MASS"},
      {"KORVA Product", "Inertia", "CN_VOLUME", T::Double, D::HostToPdm, C::Product, "RQX_VOLUME"},
      {"KORVA Product", "Inertia", "CN_SURFACE", T::Double, D::HostToPdm, C::Product, "RQX_SURFACE"},
      {"KORVA Product", "Variants", "GENERIC_NAME", T::Text, D::HostToPdm, C::Product, "GENERIC_NAME"},
      {"KORVA Product", "Variants", "KORVA_ASM_VARIANT_NAME", T::Text, D::HostToPdm, C::Product, "KORVA_ASM_VARIANT_NAME"},
      {"KORVA Product", "Variants", "KORVA_ASM_VARIANT_COMMENT", T::Text, D::HostToPdm, C::Product,
       "KORVA_ASM_VARIANT_COMMENT"},
      {"KORVA Document", "Document", "CN_DESCRIPTIONREF", T::Text, D::Both, C::Document, "RQX_DESCRIPTION", 80},
      {"KORVA Document", "Document", "CN_SOURCE", T::Text, D::Both, C::Document, "RQX_SOURCE"},
      {"KORVA Document", "Document", "PDM_PHASE", T::Text, D::Both, C::Document, "PHASE"},
      {"KORVA Document", "Document", "EFFECTIVE_DATE", T::Date, D::Both, C::Document, "EFFECTIVE_FROM"},
      {"KORVA Document", "Revision", "PDM_REVISION", T::Text, D::PdmToHost, C::Document, "REVISION"},
      {"KORVA Document", "Revision", "PDM_MODIFIED_BY", T::Text, D::PdmToHost, C::Document, "USER_ID_MOD"},
      {"KORVA Part", "Part", "CN_PART_NUMBER", T::Text, D::Both, C::Part, "RQX_PART_NUMBER", 40},
      {"KORVA Part", "Part", "CN_REVISION", T::Text, D::Both, C::Part, "RQX_CAD_REVISION", 32},
      {"KORVA Part", "Part", "Material", T::Text, D::Both, C::Part, "RQX_MATERIAL"},
      {"KORVA Part", "Inertia", "CN_MASS", T::Double, D::HostToPdm, C::Part, "RQX_MASS"},
      {"KORVA Drawing", "Sheet", "CN_SHEET_NAME", T::Text, D::Both, C::Drawing, "RQX_SHEET_NAME"},
      {"KORVA Drawing", "Sheet", "CN_SHEET_FORMAT", T::Text, D::Both, C::Drawing, "RQX_SHEET_FORMAT"},
      {"KORVA Drawing", "Title Block", "TB_TITLE", T::Text, D::Both, C::Drawing, "RQX_DESCRIPTION", 60},
      {"KORVA Drawing", "Title Block", "TB_NUMBER", T::Text, D::Both, C::Drawing, "RQX_PART_NUMBER", 40},
      {"KORVA Drawing", "Title Block", "TB_SCALE", T::Text, D::Both, C::Drawing, "RQX_SCALE", 16},
      {"KORVA Drawing", "Title Block", "TB_REVISION", T::Text, D::PdmToHost, C::Drawing, "REVISION"},
      {"KORVA Drawing", "Title Block", "TB_DRAWN_BY", T::Text, D::PdmToHost, C::Drawing, "RQX_ORG_USER_ID"},
      {"KORVA Drawing", "Title Block", "TB_APPROVED_BY", T::Text, D::PdmToHost, C::Drawing, "RQX_APPROVED_BY"},
      {"Special Attributes", "Integration", "`CAD TimeStamp`", T::Integer, D::HostToPdm, C::Document,
       "RQX_CAD_TIMESTAMP"},
      {"Revision Block", "Revision", "REV_LETTER_", T::Text, D::PdmToHost, C::Drawing, "REVISION"},
      {"Revision Block", "Revision", "REV_DATE_", T::Date, D::PdmToHost, C::Drawing, "APPROVAL_DATE"},
      {"Revision Block", "Revision", "REV_APPROVED_BY_", T::Text, D::PdmToHost, C::Drawing, "RQX_APPROVED_BY"},
      {"Revision Block", "Revision", "REV_NOTE_", T::Text, D::PdmToHost, C::Drawing, "DSC_NOTE"}};
  // The rows are added in the order of the table, which is what keeps a class's own entries ahead
  // of its parent's. The first row refused ends the definition.
  for (const Mapping& m : mappings)
    KOR_PDM_TRY(db.AddClassMapping("KORVA", m.groupType, m.group, m.property, m.type, m.direction, m.classId, m.attribute,
                                   m.maxLength));
  // A class whose administrator has not mapped anything yet still has its group type.
  return db.AddPropertyGroupType("KORVA", "Exchange");
}

// The integration's name is registered before the file types, tools and mappings, which all carry
// "KORVA" as their key.
KORPdmStatus DefineIntegration(KORPdmDatabase& db) {
  KOR_PDM_TRY(db.RegisterIntegration("KORVA"));
  KORPdmFaults noFaults;
  // Objects have to be created on behalf of a user, and at this point InitInto has not added one
  // yet. The store therefore gets an administrator made up on the spot, whatever login the
  // installation will have.
  KORPdmObjectStore store(db, KORPdmUser{"admin", true}, noFaults);
  struct Type {
    const char* name;
    const char* behavior;
    // Several types may share a class: KORPart and KORAnalysis are both managed as Part, and the
    // last four as Exchange. The class alone therefore does not tell the file type.
    int16_t managedClass;
    const char* previewMasks = nullptr;  // the files of previews the PDM shows for the type, when it has any
  };
  const Type types[] = {{"KORPart", "RQX_KORVA_PART", C::Part, "*.jpg, *.cgm"},
                        {"KORProduct", "RQX_KORVA_PRODUCT", C::Product, "*.jpg, *.cgm"},
                        {"KORDrawing", "RQX_KORVA_DRAWING", C::Drawing, "*.jpg"},
                        {"KORProcess", "RQX_KORVA_PROCESS", C::Product},
                        {"KORAnalysis", "RQX_KORVA_ANAL", C::Part},      {"catalog", "RQX_KORVA_CATALOG", C::Exchange},
                        {"model", "RQX_KORVA_MODEL", C::Exchange},       {"cgr", "RQX_KORVA_REPRESENT", C::Exchange},
                        {"KORIntcom", "RQX_KORVA_INTCOM", C::Exchange}};
  // Each type becomes an object of the class FileType first, because the id that CreateObject puts
  // in ref is what the CAD file type and its tools are attached to. The type's name doubles as its
  // extension, so KORPart gets ".KORPart" as its RQX_EXTENSIONS.
  for (const Type& type : types) {
    KORPdmRecord record;
    (void)record.SetValue("RQX_NAME", KORPdmValue(type.name));
    (void)record.SetValue("RQX_EXTENSION", KORPdmValue(type.name));
    (void)record.SetValue("RQX_DESCRIPTION", KORPdmValue(std::string("KORVA document ") + type.name));
    KORPdmObjectRef ref;
    KOR_PDM_TRY(store.CreateObject(C::FileType, record, ref));
    KOR_PDM_TRY(db.AddCadFileType("KORVA", {ref.objectId, type.name, type.name, type.behavior, type.managedClass}));
    // The extensions the type's files carry, as the exchange of documents between types confirms them.
    KOR_PDM_TRY(db.AddApplicationTool(ref.objectId, "KORVA", "korva", 0, {{"RQX_EXTENSIONS", std::string(".") + type.name}}));
    // Only the types with masks, KORPart, KORProduct and KORDrawing, get this second tool; for the
    // others the null pointer must not reach the value.
    if (type.previewMasks)
      KOR_PDM_TRY(db.AddApplicationTool(ref.objectId, "Preview", "", KORPdmPreviewToolKind,
                                        {{"DDE_COMMAND_RUN", type.previewMasks}}));
  }
  return DefineMapping(db);
  return KORPdmStatus::Ok();
}

// Fills the classes that need content from the start: the three phases, the KORVA environment and
// a project for templates. It runs after DefineClasses, since each entry belongs to a class
// defined there.
KORPdmStatus DefineLookUps(KORPdmDatabase& db) {
  KOR_PDM_TRY(db.AddLookUp({C::Phase, 1, "DESIGN", "Design"}));
  KOR_PDM_TRY(db.AddLookUp({C::Phase, 2, "PROTOTYPE", "Prototype"}));
  KOR_PDM_TRY(db.AddLookUp({C::Phase, 3, "PRODUCTION", "Production"}));
  KORPdmFaults noFaults;
  // As in DefineIntegration, an administrator made up for the purpose creates the objects before
  // the installation has users.
  KORPdmObjectStore store(db, KORPdmUser{"admin", true}, noFaults);
  KORPdmRecord environment;
  (void)environment.SetValue("RQX_NAME", KORPdmValue("KORVA"));
  (void)environment.SetValue("RQX_DESCRIPTION", KORPdmValue("KORVA design environment"));
  KORPdmObjectRef ref;
  KOR_PDM_TRY(store.CreateObject(C::Environment, environment, ref));
  // CN_TEMPLATE_PROJECT is what marks this project as one of templates; the name "Templates" is
  // just its label.
  KORPdmRecord project;
  (void)project.SetValue("RQX_NAME", KORPdmValue("Templates"));
  (void)project.SetValue("CN_DESCRIPTION", KORPdmValue("Template documents"));
  (void)project.SetValue("CN_TEMPLATE_PROJECT", KORPdmValue::Boolean(true), KORPdmType::YesNo);
  return store.CreateObject(C::Project, project, ref);
}

}  // namespace

// All definitions run in one batch, so the many small writes count as one piece of work. The order
// matters: the classes come first because the other steps refer to their ids.
KORPdmStatus KORPdmDefineDefaultSchema(KORPdmDatabase& database) {
  KORPdmDatabase::Batch batch(database);
  KOR_PDM_TRY(DefineClasses(database));
  KOR_PDM_TRY(DefineOperations(database));
  KOR_PDM_TRY(DefineLinks(database));
  KOR_PDM_TRY(DefineIntegration(database));
  KOR_PDM_TRY(DefineLookUps(database));
  // InitInto writes the same pair into the catalogue entry, so a change here has to be made there
  // too.
  KOR_PDM_TRY(database.SetVersions("5.20", "5.18"));
  // Reached only when each step above succeeded; a failing one returns earlier and leaves the
  // batch uncommitted.
  batch.Commit();
  return KORPdmStatus::Ok();
}

namespace {

// The installation's work, temporary and script folders, inside the installation's folder.
KORPdmStatus PointFoldersAt(KORPdmConfig& config, const fs::path& folder) {
  // The folders are stored as full paths: for "/srv/plant" the work folder becomes
  // "/srv/plant/work". That is why a copied installation needs this call again, as its
  // configuration still names the folders of the source.
  return config.SetValues({{"$Local\\Directory Structure\\WorkDirectory", (folder / "work").string()},
                           {"$Local\\Directory Structure\\TempDirectory", (folder / "temp").string()},
                           {"$Local\\Directory Structure\\ScriptDirectory", (folder / "scripts").string()}});
}

// What init made, given the modes of a shared server: the installation's owner (its administrator's account)
// alone writes the catalogue, "VNTREL32.INI" and the scripts, its group (the PDM's users) reads them and
// writes the database, its folder (where the database's log files are made), the vault and the shared work
// and temporary folders, whose new files keep that group; every other account is kept out.
KORPdmStatus SetModes(const fs::path& folder, const KORPdmInstallation& installation, const KORPdmCatalogueEntry& entry) {
  using P = fs::perms;
  // In octal the table below comes to 0750 for the installation's folder and "scripts", 0640 for
  // the catalogue and the configuration, 2770 for the shared folders and the vault, and 0660 for
  // the database file.
  constexpr P ownerAll = P::owner_all;
  constexpr P groupRead = P::group_read;
  constexpr P groupEnter = P::group_read | P::group_exec;
  constexpr P groupAll = P::group_all | P::set_gid;
  // Its parent is the folder "databases", which needs a mode of its own because log files are
  // created beside the database.
  const fs::path database(installation.FilePath(entry));
  // Each path must exist by now, as setting the mode of a missing one fails. The modes apply to
  // the listed paths alone and not to what lies inside them.
  const std::vector<std::pair<fs::path, P>> modes = {
      {folder, ownerAll | groupEnter},
      {folder / KORPdmInstallation::CatalogueName, P::owner_read | P::owner_write | groupRead},
      {installation.ConfigPath(), P::owner_read | P::owner_write | groupRead},
      {folder / "scripts", ownerAll | groupEnter},
      {folder / "work", ownerAll | groupAll},
      {folder / "temp", ownerAll | groupAll},
      {database.parent_path(), ownerAll | groupAll},
      {database, P::owner_read | P::owner_write | P::group_read | P::group_write},
      {installation.VaultPath(entry), ownerAll | groupAll}};
  for (const auto& [path, mode] : modes) {
    std::error_code error;
    // Replacing sets exactly the listed bits, so the result does not depend on the umask the files
    // were made under.
    fs::permissions(path, mode, fs::perm_options::replace, error);
    if (error) return KORPdmStatus::Failure("cannot set the mode of " + path.string() + ": " + error.message());
  }
  return KORPdmStatus::Ok();
}

// Makes everything inside the folder and leaves the cleaning up after a failure to
// KORPdmInitInstallation. Its database and installation objects are local, so the database is
// closed by the time that cleaning starts.
KORPdmStatus InitInto(const KORPdmInitOptions& options) {
  KORPdmInstallation installation;
  KOR_PDM_TRY(KORPdmInstallation::Create(options.folder, installation));
  // The database files are given relative to the installation. A database named "PLANT" gets the
  // release "PLANT-R1", the file "databases/PLANT.db" and the vault "databases/PLANT.vault".
  KORPdmCatalogueEntry entry{options.databaseName, options.databaseName, options.databaseName + "-R1", "5.20", "5.18",
                             "databases/" + options.databaseName + ".db", "databases/" + options.databaseName + ".vault"};
  std::unique_ptr<KORPdmDatabase> database;
  KOR_PDM_TRY(KORPdmDatabase::Create(installation.FilePath(entry), installation.VaultPath(entry), database));
  KOR_PDM_TRY(KORPdmDefineDefaultSchema(*database));
  KOR_PDM_TRY(database->AddUser(options.login, options.password, options.administrator, options.strength));
  // The catalogue learns of the database last, when its schema and first user are in place. The
  // connection password guards the database as a whole and is separate from the user's own
  // password.
  KOR_PDM_TRY(installation.AddDatabase(entry, options.connectionPassword, options.strength));
  fs::path folder(options.folder);
  // These are the folders PointFoldersAt writes into the configuration and SetModes sets modes on,
  // so the three places have to name the same ones.
  for (const char* sub : {"work", "temp", "scripts"}) {
    std::error_code error;
    fs::create_directories(folder / sub, error);
    if (error) return KORPdmStatus::Failure("cannot make the folder " + (folder / sub).string());
  }
  KORPdmConfig config;
  KOR_PDM_TRY(KORPdmConfig::Load(installation.ConfigPath(), config));
  KOR_PDM_TRY(PointFoldersAt(config, folder));
  // The new database is recorded under "$Admin\KORVA\DATABASE"; the other values are the same for
  // each new installation.
  KOR_PDM_TRY(config.SetValues({{"$Local\\LifeCycleSetUp\\CopyFileFromRemoteVault", "0"},
                                {"$Admin\\KORVA\\DATABASE", options.databaseName},
                                {"$User\\KORVA\\BATCH_MODE", "0"},
                                {"$User\\LIFE_CYCLE\\LatestAvailableOnCopyFile", "NO"},
                                {"$User\\LIFE_CYCLE\\LatestAvailableOnCheckOut", "NO"},
                                {"$User\\KORVA\\CONVERTION FORMATS", ""}}));
  database.reset();  // closed first, so that no log file of it is left to set a mode on
  return SetModes(folder, installation, entry);
}

}  // namespace

// Makes a new installation in a folder that is missing or empty, and on failure puts the disk back
// as it was found. The checks come before anything is written, so a refused call leaves nothing to
// remove.
KORPdmStatus KORPdmInitInstallation(const KORPdmInitOptions& given) {
  if (given.folder.empty()) return KORPdmStatus::Failure("init needs a folder");
  if (given.password.empty()) return KORPdmStatus::Failure("init needs the user's password");
  // Checked before anything is made: the folder goes into "VNTREL32.INI" lines, the login into the users.
  if (KORPdmText::HasControlCharacter(given.folder))
    return KORPdmStatus::Failure("an installation folder cannot hold a line break, a tab or another control character");
  if (auto status = KORPdmCheckLogin(given.login); !status) return status;
  std::error_code error;
  // Stored absolute and normalised, so that a program started in any folder finds the installation.
  KORPdmInitOptions options = given;
  fs::path folder = fs::absolute(given.folder, error).lexically_normal();
  if (error) return KORPdmStatus::Failure("the folder " + given.folder + " has no absolute path");
  // A trailing slash survives normalising and leaves an empty last part: "/srv/x/../plant/"
  // becomes "/srv/plant/" and here "/srv/plant". Without this step the parent taken below would be
  // the folder itself.
  if (!folder.has_filename()) folder = folder.parent_path();
  options.folder = folder.string();
  // Remembered before anything is made, because afterwards the folder exists in either case and
  // the cleaning has to know which it was.
  bool existed = fs::exists(folder, error);
  if (existed && (!fs::is_directory(folder, error) || !fs::is_empty(folder, error)))
    return KORPdmStatus::Failure("the folder " + options.folder + " is not empty");
  // The highest folder that does not exist yet: on failure it goes, with every folder made under it.
  fs::path made = folder;
  // For "/srv/a/b/c" where only "/srv" exists, this climbs from c to b to a and stops there, so a
  // failure removes "/srv/a" whole. The comparison with its own parent ends the climb at the root.
  while (!existed && made.has_parent_path() && made.parent_path() != made && !fs::exists(made.parent_path(), error))
    made = made.parent_path();
  KORPdmStatus status = KORPdmStatus::Ok();
  // Failures arrive both as statuses and as exceptions of the database layer; turning the latter
  // into a status lets both reach the cleaning below.
  try {
    status = InitInto(options);
  } catch (const KORPdmError& e) {
    status = KORPdmStatus::Failure(e.what());
  }
  // A folder that was there before is emptied but kept. The status returned is that of the first
  // failure, and errors met while removing are not reported.
  if (!status) {
    // The folder was empty or new: whatever is in it now was made here.
    if (existed)
      for (const auto& item : fs::directory_iterator(folder, error)) fs::remove_all(item.path(), error);
    else
      fs::remove_all(made, error);
  }
  return status;
}

// The target's path is made absolute and normalised as in init, because PointFoldersAt writes it
// into the copied configuration.
KORPdmStatus KORPdmCopyInstallation(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::path folder = fs::absolute(to, error).lexically_normal();
  if (error) return KORPdmStatus::Failure("the folder " + to + " has no absolute path");
  if (!folder.has_filename()) folder = folder.parent_path();
  if (KORPdmText::HasControlCharacter(folder.string()))
    return KORPdmStatus::Failure("an installation folder cannot hold a line break, a tab or another control character");
  if (fs::exists(folder, error) && !fs::is_empty(folder, error))
    return KORPdmStatus::Failure("the folder " + folder.string() + " is not empty");
  // The copy makes the target folder itself but not the folders above it, so the target's parent
  // has to exist.
  fs::copy(from, folder, fs::copy_options::recursive, error);
  if (error) {
    fs::remove_all(folder, error);
    return KORPdmStatus::Failure("cannot copy the installation " + from + " to " + folder.string());
  }
  // Opening the copy and loading its configuration also proves that it is a usable installation
  // before success is reported.
  KORPdmInstallation installation;
  KORPdmConfig config;
  KORPdmStatus status = KORPdmInstallation::Open(folder.string(), installation);
  // Each step runs only if the one before it succeeded, so status keeps the first failure.
  if (status) status = KORPdmConfig::Load(installation.ConfigPath(), config);
  // Only the work, temporary and script folders are changed; the other settings stay as they were
  // in the source.
  if (status) status = PointFoldersAt(config, folder);
  if (!status) fs::remove_all(folder, error);
  return status;
}
