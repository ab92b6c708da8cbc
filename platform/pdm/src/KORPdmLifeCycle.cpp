// The life cycle of PDM objects, with the vault and work-folder copies it makes.
#include "KORPdmLifeCycle.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "KORPdmFiles.h"
#include "KORPdmObjectRows.h"
#include "KORPdmSql.h"
#include "KORPdmText.h"

namespace fs = std::filesystem;
using KORPdmObjectRows::Values;
using KORPdmSql::Savepoint;
using KORPdmSql::Statement;

// A copy made beside its target before the database changes, put in place only once they are committed. The
// staged copy is flushed before the commit, and its folder once it is in place, so that after a power loss
// the target is the old file or the whole new one, never a torn one.
class KORPdmLifeCycle::StagedCopy {
 public:
  StagedCopy(std::string target) : _target(std::move(target)), _staged(_target + ".staged") {}
  ~StagedCopy() {
    std::error_code ignored;
    if (!_placed) fs::remove(_staged, ignored);
  }
  StagedCopy(const StagedCopy&) = delete;
  StagedCopy& operator=(const StagedCopy&) = delete;

  KORPdmStatus Stage(const std::string& from) {
    std::error_code error;
    if (!fs::is_regular_file(from, error))
      return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "the file " + from + " does not exist");
    return KORPdmFiles::CopyDurably({{from, _staged}});
  }
  KORPdmStatus Place(bool readOnly) {
    std::error_code error;
    fs::rename(_staged, _target, error);
    if (error) return KORPdmStatus::Failure("cannot put the file in place at " + _target + ": " + error.message());
    _placed = true;
    if (auto status = KORPdmFiles::SetReadOnly(_target, readOnly); !status) return status;
    return KORPdmFiles::FlushFolder(fs::path(_target).parent_path().string());
  }
  const std::string& Target() const { return _target; }

 private:
  std::string _target;
  std::string _staged;
  bool _placed = false;
};

namespace {

// A vault folder of its own for this check in of the object, made empty: "<object id>-<file version>", with a
// further number when a folder of that name is there already (left by a check in that was rolled back).
KORPdmStatus NewVaultDirectory(const std::string& vault, const KORPdmObjectInfo& info, std::string& out) {
  const std::string base = std::to_string(info.ref.objectId) + "-" + std::to_string(info.fileVersion + 1);
  std::error_code error;
  for (int n = 0; n < 1000; ++n) {
    std::string name = n ? base + "." + std::to_string(n) : base;
    if (fs::create_directory(fs::path(vault) / name, error)) {
      out = std::move(name);
      return KORPdmStatus::Ok();
    }
    if (error) break;
  }
  return KORPdmStatus::Failure("cannot make a vault folder for object " + std::to_string(info.ref.objectId));
}

// The vault folder (relative to the vault) that holds this vault file; empty for a file at the vault's root.
std::string VaultDirectoryOf(const std::string& vault, const std::string& vaultFile) {
  const fs::path folder = fs::path(vaultFile).parent_path().lexically_relative(vault);
  return folder.empty() || folder == "." || *folder.begin() == ".." ? std::string() : folder.generic_string();
}

// Removes a vault copy that a new check in replaced: its whole folder, previews included, when it has one.
void RemoveVaultCopy(const std::string& vault, const std::string& vaultFile) {
  if (vaultFile.empty()) return;
  std::error_code error;
  const std::string folder = VaultDirectoryOf(vault, vaultFile);
  if (folder.empty()) {
    fs::remove(vaultFile, error);
  } else {
    fs::remove_all(fs::path(vault) / folder, error);
  }
}

// The extensions of the files the vault keeps beside a document's own: the previews its file type names
// ("*.jpg, *.cgm") and its light representation ("cgr").
std::vector<std::string> CompanionExtensions(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta,
                                             const KORPdmObjectInfo& info) {
  std::vector<std::string> extensions;
  auto add = [&](std::string extension) {
    if (!extension.empty() && std::find(extensions.begin(), extensions.end(), extension) == extensions.end())
      extensions.push_back(std::move(extension));
  };
  const KORPdmClassDef* c = meta.Class(info.ref.classId);
  std::string fileType;
  if (c && meta.Attribute(info.ref.classId, "FILE_TYPE")) {
    Statement select(db, "SELECT FILE_TYPE FROM " + KORPdmText::Quoted(c->tableName) + " WHERE OBJECT_ID=?");
    select.Bind(1, int64_t{info.ref.objectId});
    if (select.Step()) fileType = select.Text(0);
  }
  for (const KORPdmIntegration& integration : meta.integrations) {
    for (const KORPdmCadFileType& type : integration.fileTypes) {
      if (fileType.empty() || !KORPdmText::EqualNoCase(type.name, fileType)) continue;
      const KORPdmApplicationTool* tool = meta.ToolByFileType(type.objectId, KORPdmPreviewToolKind);
      const std::string* masks = tool ? tool->Value("DDE_COMMAND_RUN") : nullptr;
      if (!masks) continue;
      size_t start = 0;
      while (start <= masks->size()) {
        size_t end = masks->find(',', start);
        if (end == std::string::npos) end = masks->size();
        const std::string mask = masks->substr(start, end - start);
        const size_t dot = mask.find('.');
        if (dot != std::string::npos) {
          std::string extension = mask.substr(dot + 1);
          while (!extension.empty() && std::isspace(static_cast<unsigned char>(extension.back()))) extension.pop_back();
          add(std::move(extension));
        }
        start = end + 1;
      }
    }
  }
  add("cgr");
  return extensions;
}

// Whether a file already at the target of a copy from the vault may be replaced: a writable one that differs
// from the vault's is someone's work.
KORPdmStatus MayReplace(const std::string& target, const std::string& vaultFile) {
  switch (KORPdmLocalFileAgainstVault(target, vaultFile)) {
    case KORPdmLocalFile::NotAFile: return KORPdmStatus::Failure("the path " + target + " is not a file");
    case KORPdmLocalFile::Changed:
      return KORPdmStatus::Failure("the local file " + target + " was changed; a copy from the vault does not replace it");
    default: return KORPdmStatus::Ok();
  }
}

KORPdmStatus NeedVaultFile(const KORPdmObjectInfo& info, const std::string& vault) {
  std::error_code error;
  if (info.vaultFile.empty() || !fs::is_regular_file(info.vaultFile, error))
    return KORPdmStatus::Failure("the vault file of object " + std::to_string(info.ref.objectId) + " (" +
                                 info.cadRefFileName + ") is missing");
  if (!KORPdmPathInside(info.vaultFile, vault))
    return KORPdmStatus::Failure("the vault file of object " + std::to_string(info.ref.objectId) + " (" +
                                 info.vaultFile + ") lies outside the vault");
  return KORPdmStatus::Ok();
}

// The names a record gives the object's files are plain names: a folder in them would steer the copy.
KORPdmStatus NeedPlainNames(const KORPdmObjectInfo& info) {
  for (const std::string* name : {&info.cadRefFileName, &info.fileName})
    if (!name->empty() && !KORPdmText::IsPlainFileName(*name))
      return KORPdmStatus::Failure("the file name \"" + *name + "\" of object " + std::to_string(info.ref.objectId) +
                                   " is not a plain file name");
  return KORPdmStatus::Ok();
}

KORPdmStatus MakeFolder(const std::string& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error || !fs::is_directory(folder, error)) return KORPdmStatus::Failure("cannot make the folder " + folder);
  return KORPdmStatus::Ok();
}

void SetRegistry(KORPdmSql::Connection& db, int32_t objectId, const char* assignments, const KORPdmValue& a, const KORPdmValue& b) {
  Statement update(db, std::string("UPDATE PDM_OBJECTS SET ") + assignments + " WHERE OBJECT_ID=?");
  update.Bind(1, a).Bind(2, b).Bind(3, int64_t{objectId}).Step();
}

bool Is(std::string_view operation, std::string_view name) { return KORPdmText::EqualNoCase(operation, name); }

// The values a checked-in object had when it was checked out, kept beside its class's table so that an undo
// of the check out gives them back: the attributes a user may write, as the saves during the check out
// changed them.
std::string CheckedInTable(const std::string& table) { return table + "_CHECKED_IN"; }

std::string WritableColumns(const KORPdmMetaInfo& meta, int16_t classId) {
  std::string columns;
  for (const auto& a : meta.Attributes(classId))
    if (!a.service && a.name != "DIRECTORY" && a.name != "CAD_REF_DIRECTORY")
      columns += (columns.empty() ? "" : ", ") + KORPdmText::Quoted(a.name);
  return columns;
}

void KeepCheckedInValues(KORPdmSql::Connection& db, const std::string& table, int32_t objectId) {
  const std::string kept = KORPdmText::Quoted(CheckedInTable(table));
  Statement(db, "CREATE TABLE IF NOT EXISTS " + kept + " AS SELECT * FROM " + KORPdmText::Quoted(table) + " WHERE 0").Step();
  Statement(db, "DELETE FROM " + kept + " WHERE OBJECT_ID=?").Bind(1, int64_t{objectId}).Step();
  Statement copy(db, "INSERT INTO " + kept + " SELECT * FROM " + KORPdmText::Quoted(table) + " WHERE OBJECT_ID=?");
  copy.Bind(1, int64_t{objectId}).Step();
}

void ForgetCheckedInValues(KORPdmSql::Connection& db, const std::string& table, int32_t objectId) {
  Statement exists(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
  exists.Bind(1, std::string_view(CheckedInTable(table))).Step();
  if (exists.Integer(0) == 0) return;
  Statement(db, "DELETE FROM " + KORPdmText::Quoted(CheckedInTable(table)) + " WHERE OBJECT_ID=?")
      .Bind(1, int64_t{objectId})
      .Step();
}

void RestoreCheckedInValues(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, const std::string& table,
                            int16_t classId, int32_t objectId) {
  Statement exists(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?");
  exists.Bind(1, std::string_view(CheckedInTable(table))).Step();
  const std::string columns = WritableColumns(meta, classId);
  if (exists.Integer(0) == 0 || columns.empty()) return;
  const std::string kept = KORPdmText::Quoted(CheckedInTable(table));
  Statement held(db, "SELECT count(*) FROM " + kept + " WHERE OBJECT_ID=?");
  held.Bind(1, int64_t{objectId}).Step();
  if (held.Integer(0) == 0) return;
  Statement restore(db, "UPDATE " + KORPdmText::Quoted(table) + " SET (" + columns + ") = (SELECT " + columns + " FROM " +
                            kept + " WHERE OBJECT_ID=?1) WHERE OBJECT_ID=?1");
  restore.Bind(1, int64_t{objectId}).Step();
  ForgetCheckedInValues(db, table, objectId);
}

// The objects linked below the object that keep its very file, as a drawing's sheets do: they move through
// the life cycle with it.
KORPdmStatus SharedFileChildren(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, const KORPdmObjectInfo& info,
                                std::vector<KORPdmObjectInfo>& out) {
  out.clear();
  Statement links(db, "SELECT DISTINCT o.CLASS_ID, o.OBJECT_ID FROM PDM_LINKS l JOIN PDM_OBJECTS o ON o.OBJECT_ID=l.CHILD_ID "
                      "WHERE l.PARENT_ID=? ORDER BY o.OBJECT_ID");
  links.Bind(1, int64_t{info.ref.objectId});
  std::vector<KORPdmObjectRef> children;
  while (links.Step())
    children.push_back({static_cast<int16_t>(links.Integer(0)), static_cast<int32_t>(links.Integer(1))});
  const fs::path file = fs::path(info.WorkPath()).lexically_normal();
  for (const KORPdmObjectRef& child : children) {
    if (child == info.ref || !meta.Class(child.classId)) continue;
    KORPdmObjectInfo childInfo;
    if (auto status = KORPdmObjectRows::Load(db, meta, child, childInfo); !status) return status;
    if (info.cadRefFileName.empty() || fs::path(childInfo.WorkPath()).lexically_normal() != file) continue;
    out.push_back(std::move(childInfo));
  }
  return KORPdmStatus::Ok();
}

}  // namespace

std::string KORPdmNextRevision(const std::string& revision) {
  if (revision.empty()) return "A";
  bool letters = true, digits = true;
  for (char c : revision) {
    letters = letters && std::isupper(static_cast<unsigned char>(c));
    digits = digits && std::isdigit(static_cast<unsigned char>(c));
  }
  std::string next = revision;
  if (!letters && !digits) return revision + ".1";
  char first = letters ? 'A' : '0', last = letters ? 'Z' : '9';
  for (size_t i = next.size(); i-- > 0;) {
    if (next[i] != last) {
      ++next[i];
      return next;
    }
    next[i] = first;
  }
  return (letters ? std::string("A") : std::string("1")) + next;
}

bool KORPdmPathInside(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty()) return false;
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) return false;
  fs::path base = fs::weakly_canonical(fs::absolute(folder, error), error);
  if (error) return false;
  if (base.filename().empty()) base = base.parent_path();
  const auto relative = resolved.lexically_relative(base);
  return !relative.empty() && *relative.begin() != "..";
}

KORPdmLifeCycle::KORPdmLifeCycle(KORPdmDatabase& database, KORPdmUser user, const KORPdmFaults& faults,
                                 std::string workFolder)
    : _database(database), _user(std::move(user)), _faults(faults), _workFolder(std::move(workFolder)) {}

bool KORPdmLifeCycle::OwnLocalFolder(const KORPdmObjectInfo& info) const {
  return KORPdmText::EqualNoCase(info.modifiedBy, _user.login) || KORPdmPathInside(info.LocalFolder(), _workFolder);
}

KORPdmStatus KORPdmLifeCycle::DefaultFolder(const KORPdmObjectInfo& info, std::string& folder) const {
  folder = OwnLocalFolder(info) ? info.LocalFolder() : _workFolder;
  if (folder.empty())
    return KORPdmStatus::Failure("no work folder is defined for " + _user.login + " to put " + info.cadRefFileName + " in");
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmLifeCycle::Allowed(const KORPdmObjectInfo& info, std::string_view operation) const {
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  if (!meta.OperationByName(operation))
    return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "unknown operation " + std::string(operation));
  auto forClass = meta.OperationsForClass(info.ref.classId);
  if (!forClass.empty() && std::none_of(forClass.begin(), forClass.end(),
                                        [&](const KORPdmOperationDef& o) { return Is(o.name, operation); }))
    return KORPdmStatus::Failure("the operation " + std::string(operation) + " does not apply to this class");
  if (!_database.HasRight(_user, operation))
    return KORPdmStatus::Failure("the user " + _user.login + " has no right to " + std::string(operation));
  const bool holder = KORPdmText::EqualNoCase(info.checkedOutBy, _user.login);
  const std::string what = "object " + std::to_string(info.ref.objectId) + " in state " + std::to_string(info.state);
  if (Is(operation, "REGISTRATION")) {
    // The first check in of a new object, which brings it into the vault.
    if (info.state != KORPdmState::New) return KORPdmStatus::Failure(what + " is registered already");
    return KORPdmStatus::Ok();
  }
  if (Is(operation, "CHECKIN")) {
    if (info.state == KORPdmState::New) return KORPdmStatus::Ok();
    if (info.state != KORPdmState::CheckedOut) return KORPdmStatus::Failure(what + " cannot be checked in");
    if (!holder) return KORPdmStatus::Failure(what + " is checked out by " + info.checkedOutBy + ", not by " + _user.login);
    return KORPdmStatus::Ok();
  }
  if (Is(operation, "CHECKOUT") || Is(operation, "APPROVE") || Is(operation, "RELEASE") || Is(operation, "NEWRELEASE")) {
    int16_t needed = Is(operation, "NEWRELEASE") ? KORPdmState::Released : KORPdmState::CheckedIn;
    if (info.state == KORPdmState::CheckedOut && !info.checkedOutBy.empty())
      return KORPdmStatus::Failure(what + " is checked out by " + info.checkedOutBy +
                                   (holder ? " already" : ", not by " + _user.login));
    if (info.state != needed) return KORPdmStatus::Failure(what + ": " + std::string(operation) + " needs state " + std::to_string(needed));
    if (!info.IsLatest()) return KORPdmStatus::Failure(what + " is not the latest revision");
    return KORPdmStatus::Ok();
  }
  if (Is(operation, "UNDOCHECKOUT") || Is(operation, "EDIT")) {
    if (Is(operation, "EDIT") && info.state == KORPdmState::New) return KORPdmStatus::Ok();
    if (info.state != KORPdmState::CheckedOut) return KORPdmStatus::Failure(what + " is not checked out");
    if (!holder && !_user.administrator) return KORPdmStatus::Failure(what + " is checked out by " + info.checkedOutBy);
    return KORPdmStatus::Ok();
  }
  if (Is(operation, "SAVE")) {
    // Only a file that may change is saved again: a new object's, or one checked out to this user.
    if (info.state == KORPdmState::New) return KORPdmStatus::Ok();
    if (info.state != KORPdmState::CheckedOut) return KORPdmStatus::Failure(what + " must be checked out to be saved");
    if (!holder) return KORPdmStatus::Failure(what + " is checked out by " + info.checkedOutBy + ", not by " + _user.login);
    return KORPdmStatus::Ok();
  }
  if (Is(operation, "DELETE")) {
    if (info.state == KORPdmState::Released || info.state == KORPdmState::Obsolete)
      return KORPdmStatus::Failure(what + " is released and cannot be deleted");
    return KORPdmStatus::Ok();
  }
  // Reading operations (VIEW, CopyFile, NoOperation and the like) apply in every state.
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmLifeCycle::Begin(std::string_view faultName, std::string_view operation, KORPdmObjectRef ref,
                                    KORPdmObjectInfo& info) const {
  if (auto status = _faults.Enter(faultName); !status) return status;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), ref, info); !status) return status;
  if (auto status = NeedPlainNames(info); !status) return status;
  return Allowed(info, operation);
}

KORPdmStatus KORPdmLifeCycle::IsOperationAllowed(KORPdmObjectRef ref, std::string_view operation) const {
  KORPdmDatabase::Reading reading(_database);
  if (auto status = _faults.Enter("IsOperationAllowed"); !status) return status;
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), ref, info); !status) return status;
  return Allowed(info, operation);
}

KORPdmStatus KORPdmLifeCycle::CheckIn(KORPdmObjectRef ref) { return GroupCheckIn({ref}); }

// One object's share of a group check in: the copies that fill its vault folder, the files its commit replaces
// or marks read-only.
struct KORPdmLifeCycle::CheckInShare {
  std::vector<std::pair<std::string, std::string>> copies;  // work file (first) and companions -> vault
  std::string work;
  std::string replacedVaultFile;
};

KORPdmStatus KORPdmLifeCycle::PrepareCheckIn(KORPdmObjectRef ref, std::vector<fs::path>& folders, CheckInShare& out) {
  KORPdmSql::Connection& db = _database.Handle();
  KORPdmObjectInfo info;
  if (auto status = Begin("CheckIn", "CHECKIN", ref, info); !status) return status;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  std::string work = info.WorkPath();
  if (!OwnLocalFolder(info))
    return KORPdmStatus::Failure("the file " + work + " to check in lies outside the work folder of " + _user.login +
                                 " and was not recorded by him");
  std::error_code error;
  if (info.cadRefFileName.empty() || !fs::is_regular_file(work, error))
    return KORPdmStatus::Failure("the file " + work + " to check in is missing");
  const std::string& vault = _database.VaultFolder();
  if (auto status = MakeFolder(vault); !status) return status;
  std::string vaultDirectory;
  if (auto status = NewVaultDirectory(vault, info, vaultDirectory); !status) return status;
  folders.push_back(fs::path(vault) / vaultDirectory);
  const fs::path& folder = folders.back();
  const std::string vaultName = info.fileName.empty() ? info.cadRefFileName : info.fileName;
  out.copies = {{work, (folder / vaultName).string()}};
  for (const std::string& extension : CompanionExtensions(db, meta, info)) {
    const std::string companion = work + "." + extension;
    if (fs::is_regular_file(companion, error))
      out.copies.emplace_back(companion, (folder / (vaultName + "." + extension)).string());
  }
  ForgetCheckedInValues(db, meta.Class(ref.classId)->tableName, ref.objectId);
  KORPdmObjectRows::Update(db, meta.Class(ref.classId)->tableName, ref.objectId,
                           {{"STATE", KORPdmValue(int64_t{KORPdmState::CheckedIn})},
                            {"RQX_FILE_VERSION", KORPdmValue(int64_t{info.fileVersion} + 1)},
                            {"DIRECTORY", KORPdmValue(vaultDirectory)},
                            {"FILE_NAME", KORPdmValue(vaultName)},
                            {"CAD_REF_DIRECTORY", KORPdmValue(info.directory)},
                            {"VAULT_OBJECT_ID", KORPdmValue(int64_t{KORPdmLocalVaultId})},
                            {"USER_ID_MOD", KORPdmValue(_user.login)},
                            {"MODIFICATION_DATE", KORPdmValue(KORPdmObjectRows::Now())}});
  SetRegistry(db, ref.objectId, "VAULT_FILE=?, CHECKED_OUT_BY=?, CHECKED_OUT_AT=NULL",
              KORPdmValue(out.copies.front().second), KORPdmValue());
  KORPdmObjectRows::RecordLocalFile(db, work, ref.objectId, info.fileVersion + 1);
  out.work = std::move(work);
  out.replacedVaultFile = info.vaultFile;
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmLifeCycle::GroupCheckIn(const std::vector<KORPdmObjectRef>& refs, size_t* refusedAt) {
  if (refusedAt) *refusedAt = refs.size();
  KORPdmSql::Connection& db = _database.Handle();
  // The rules are checked in the transaction that applies them: no other user's operation comes between.
  Savepoint transaction(db);
  // The vault folders made for this group; a failure leaves none behind.
  std::vector<fs::path> folders;
  bool kept = false;
  struct DropFolders {
    const std::vector<fs::path>& folders;
    const bool& kept;
    ~DropFolders() {
      std::error_code ignored;
      if (!kept)
        for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
    }
  } dropFolders{folders, kept};
  std::vector<CheckInShare> shares(refs.size());
  std::vector<std::pair<std::string, std::string>> copies;
  for (size_t i = 0; i < refs.size(); ++i) {
    if (auto status = PrepareCheckIn(refs[i], folders, shares[i]); !status) {
      if (refusedAt) *refusedAt = i;
      return status;
    }
    copies.insert(copies.end(), shares[i].copies.begin(), shares[i].copies.end());
  }
  // The vault's files are on disk, flushed with their folders and the vault's, before the database says
  // checked in: after a power loss every revision it names is whole. One batch flushes every file and each
  // folder once for the whole group.
  const std::string& vault = _database.VaultFolder();
  if (auto status = KORPdmFiles::CopyDurably(copies, {vault}); !status) return status;
  for (const auto& [from, to] : copies)
    if (auto status = KORPdmFiles::SetReadOnly(to, true); !status) return status;
  transaction.Commit();
  kept = true;
  // The previous check ins' copies, now replaced, go once the check in is kept: inside a larger group or a
  // save operation, only when the whole of it is; dropped with it, the new vault folders go instead.
  return KORPdmSql::WhenKept(
      db,
      [vault, shares] {
        KORPdmStatus first = KORPdmStatus::Ok();
        for (const CheckInShare& done : shares) {
          RemoveVaultCopy(vault, done.replacedVaultFile);
          if (auto status = KORPdmFiles::SetReadOnly(done.work, true); !status && first) first = status;
        }
        return first;
      },
      [folders] {
        std::error_code ignored;
        for (const fs::path& folder : folders) fs::remove_all(folder, ignored);
      });
}

KORPdmLifeCycle::WorkFile::~WorkFile() = default;

KORPdmStatus KORPdmLifeCycle::PlaceWhenKept(std::unique_ptr<StagedCopy> copy, bool readOnly) const {
  // A copy dropped with its transaction takes its staged file away.
  std::shared_ptr<StagedCopy> staged = std::move(copy);
  return KORPdmSql::WhenKept(_database.Handle(), [staged, readOnly] { return staged->Place(readOnly); });
}

KORPdmStatus KORPdmLifeCycle::BeginWithWorkFile(std::string_view faultName, std::string_view operation,
                                                KORPdmObjectRef ref, const std::string& targetFolder,
                                                WorkFile& out) const {
  if (auto status = Begin(faultName, operation, ref, out.info); !status) return status;
  if (auto status = NeedVaultFile(out.info, _database.VaultFolder()); !status) return status;
  if (auto status = SharedFileChildren(_database.Handle(), _database.MetaInfo(), out.info, out.sharing); !status)
    return status;
  for (const KORPdmObjectInfo& other : out.sharing)
    if (auto status = Allowed(other, operation); !status) return status;
  out.folder = targetFolder;
  if (out.folder.empty())
    if (auto status = DefaultFolder(out.info, out.folder); !status) return status;
  out.folder = KORPdmFiles::Absolute(out.folder);
  if (auto status = MakeFolder(out.folder); !status) return status;
  out.copy = std::make_unique<StagedCopy>((fs::path(out.folder) / out.info.cadRefFileName).string());
  return out.copy->Stage(out.info.vaultFile);
}

KORPdmStatus KORPdmLifeCycle::CheckOut(KORPdmObjectRef ref, const std::string& targetFolder) {
  KORPdmSql::Connection& db = _database.Handle();
  // Of two users checking the object out at once, the second finds it checked out by the first.
  Savepoint transaction(db);
  // The objects keeping the same file are checked out with it, or nothing is.
  WorkFile work;
  if (auto status = BeginWithWorkFile("CheckOut", "CHECKOUT", ref, targetFolder, work); !status) return status;
  const KORPdmObjectInfo& info = work.info;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  int64_t now = KORPdmObjectRows::Now();
  std::vector<KORPdmObjectInfo> all = work.sharing;
  all.insert(all.begin(), info);
  for (const KORPdmObjectInfo& each : all) {
    const std::string& table = meta.Class(each.ref.classId)->tableName;
    KeepCheckedInValues(db, table, each.ref.objectId);
    KORPdmObjectRows::Update(db, table, each.ref.objectId,
                             {{"STATE", KORPdmValue(int64_t{KORPdmState::CheckedOut})},
                              {"DIRECTORY", KORPdmValue(work.folder)},
                              {"CAD_REF_DIRECTORY", KORPdmValue(work.folder)},
                              {"USER_ID_MOD", KORPdmValue(_user.login)},
                              {"MODIFICATION_DATE", KORPdmValue(now)}});
    SetRegistry(db, each.ref.objectId, "CHECKED_OUT_BY=?, CHECKED_OUT_AT=?", KORPdmValue(_user.login), KORPdmValue(now));
  }
  KORPdmObjectRows::RecordLocalFile(db, work.copy->Target(), ref.objectId, info.fileVersion);
  transaction.Commit();
  return PlaceWhenKept(std::move(work.copy), false);
}

KORPdmStatus KORPdmLifeCycle::SharedFileObjects(KORPdmObjectRef ref, std::vector<KORPdmObjectRef>& out) const {
  KORPdmDatabase::Reading reading(_database);
  out.clear();
  KORPdmObjectInfo info;
  if (auto status = KORPdmObjectRows::Load(_database.Handle(), _database.MetaInfo(), ref, info); !status) return status;
  std::vector<KORPdmObjectInfo> sharing;
  if (auto status = SharedFileChildren(_database.Handle(), _database.MetaInfo(), info, sharing); !status) return status;
  for (const KORPdmObjectInfo& other : sharing) out.push_back(other.ref);
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmLifeCycle::Approve(KORPdmObjectRef ref) {
  KORPdmSql::Connection& db = _database.Handle();
  Savepoint transaction(db);
  KORPdmObjectInfo info;
  if (auto status = Begin("Approve", "APPROVE", ref, info); !status) return status;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  if (auto status = NeedVaultFile(info, _database.VaultFolder()); !status) return status;
  const std::string& table = meta.Class(ref.classId)->tableName;
  int64_t now = KORPdmObjectRows::Now();
  KORPdmObjectRows::Update(db, table, ref.objectId,
                           {{"STATE", KORPdmValue(int64_t{KORPdmState::Released})},
                            {"APPROVAL_DATE", KORPdmValue(now)},
                            {"RQX_APPROVED_BY", KORPdmValue(_user.login)},
                            {"USER_ID_MOD", KORPdmValue(_user.login)},
                            {"MODIFICATION_DATE", KORPdmValue(now)}});
  if (info.previousId != 0) {
    KORPdmObjectInfo previous;
    if (auto status = KORPdmObjectRows::Load(db, meta, {ref.classId, info.previousId}, previous); !status) return status;
    if (previous.state == KORPdmState::Released)
      KORPdmObjectRows::Update(db, table, info.previousId, {{"STATE", KORPdmValue(int64_t{KORPdmState::Obsolete})}});
  }
  transaction.Commit();
  return KORPdmStatus::Ok();
}

namespace {

// The next revision of the object as a new release makes it, checked out to the user with its file in the
// folder: it carries the attributes of the one before, except what the life cycle keeps itself, and starts
// with its links. The object id of the new revision.
int32_t InsertNextRevision(KORPdmSql::Connection& db, const KORPdmMetaInfo& meta, const KORPdmObjectInfo& info,
                           const std::string& login, const std::string& folder, int64_t now) {
  const KORPdmObjectRef ref = info.ref;
  const KORPdmClassDef& c = *meta.Class(ref.classId);
  Values values;
  {
    std::string sql = "SELECT ";
    std::vector<KORPdmAttributeDef> copied;
    for (const auto& a : meta.Attributes(ref.classId))
      if (!a.service) copied.push_back(a);
    for (size_t i = 0; i < copied.size(); ++i) sql += (i ? ", " : "") + KORPdmText::Quoted(copied[i].name);
    if (!copied.empty()) {
      Statement select(db, sql + " FROM " + KORPdmText::Quoted(c.tableName) + " WHERE OBJECT_ID=?");
      select.Bind(1, int64_t{ref.objectId});
      if (select.Step())
        for (size_t i = 0; i < copied.size(); ++i) values.emplace_back(copied[i].name, select.Value(static_cast<int>(i)));
    }
  }
  Values system{{"STATE", KORPdmValue(int64_t{KORPdmState::CheckedOut})},
                {"REVISION", KORPdmValue(KORPdmNextRevision(info.revision))},
                {"REVISION_STG", KORPdmValue(1)},
                {"UNDER_OPERATION", KORPdmValue(int64_t{KORPdmLatestRevisionMark})},
                {"USER_ID_MOD", KORPdmValue(login)},
                {"MODIFICATION_DATE", KORPdmValue(now)},
                {"CREATION_DATE", KORPdmValue(now)},
                {"RQX_ORG_USER_ID", KORPdmValue(login)},
                {"RQX_ORG_CREATEDATE", KORPdmValue(now)},
                {"RQX_FILE_VERSION", KORPdmValue(int64_t{info.fileVersion})}};
  for (auto& [name, value] : values) {
    if (name == "DIRECTORY" || name == "CAD_REF_DIRECTORY") value = KORPdmValue(folder);
  }
  for (auto& entry : system) values.push_back(std::move(entry));

  Statement insert(db, "INSERT INTO PDM_OBJECTS(CLASS_ID, FAMILY_ID, PREVIOUS_ID, CHECKED_OUT_BY, CHECKED_OUT_AT) VALUES(?,?,?,?,?)");
  insert.Bind(1, int64_t{ref.classId}).Bind(2, int64_t{info.familyId}).Bind(3, int64_t{ref.objectId});
  insert.Bind(4, std::string_view(login)).Bind(5, now).Step();
  auto objectId = static_cast<int32_t>(sqlite3_last_insert_rowid(db.get()));
  KORPdmObjectRows::Update(db, c.tableName, ref.objectId, {{"REVISION_STG", KORPdmValue(0)}, {"UNDER_OPERATION", KORPdmValue(0)}});
  KORPdmObjectRows::Insert(db, c.tableName, objectId, ref.classId, values);
  Statement links(db, "SELECT LINK_ID, CHILD_ID, BEHAVIOR, QUANTITY FROM PDM_LINKS WHERE PARENT_ID=? ORDER BY LINK_ID");
  links.Bind(1, int64_t{ref.objectId});
  while (links.Step()) {
    Statement copy(db, "INSERT INTO PDM_LINKS(PARENT_ID, CHILD_ID, BEHAVIOR, QUANTITY) VALUES(?,?,?,?)");
    copy.Bind(1, int64_t{objectId}).Bind(2, links.Integer(1)).Bind(3, std::string_view(links.Text(2))).Bind(4, links.Integer(3)).Step();
    int64_t newLink = sqlite3_last_insert_rowid(db.get());
    Statement instances(db,
                        "INSERT INTO PDM_INSTANCES(LINK_ID, RQX_INSTANCE_NAME, RQX_A11, RQX_A12, RQX_A13, RQX_A21, RQX_A22, "
                        "RQX_A23, RQX_A31, RQX_A32, RQX_A33, RQX_U1, RQX_U2, RQX_U3) SELECT ?, RQX_INSTANCE_NAME, RQX_A11, "
                        "RQX_A12, RQX_A13, RQX_A21, RQX_A22, RQX_A23, RQX_A31, RQX_A32, RQX_A33, RQX_U1, RQX_U2, RQX_U3 "
                        "FROM PDM_INSTANCES WHERE LINK_ID=? ORDER BY INSTANCE_ID");
    instances.Bind(1, newLink).Bind(2, links.Integer(0)).Step();
  }
  return objectId;
}

}  // namespace

KORPdmStatus KORPdmLifeCycle::NewRelease(KORPdmObjectRef ref, KORPdmObjectRef& newRevision, const std::string& targetFolder) {
  KORPdmSql::Connection& db = _database.Handle();
  // Of two users making the next revision at once, the second finds the first's the latest.
  Savepoint transaction(db);
  // The objects keeping the same file get their next revision with it, or nothing changes.
  WorkFile work;
  if (auto status = BeginWithWorkFile("NewRelease", "NEWRELEASE", ref, targetFolder, work); !status) return status;
  const KORPdmObjectInfo& info = work.info;
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  int64_t now = KORPdmObjectRows::Now();
  const int32_t objectId = InsertNextRevision(db, meta, info, _user.login, work.folder, now);
  // The new revision keeps the new revisions of what shares its file, not the released ones.
  for (const KORPdmObjectInfo& other : work.sharing) {
    const int32_t next = InsertNextRevision(db, meta, other, _user.login, work.folder, now);
    Statement relink(db, "UPDATE PDM_LINKS SET CHILD_ID=? WHERE PARENT_ID=? AND CHILD_ID=?");
    relink.Bind(1, int64_t{next}).Bind(2, int64_t{objectId}).Bind(3, int64_t{other.ref.objectId}).Step();
  }
  KORPdmObjectRows::RecordLocalFile(db, work.copy->Target(), objectId, info.fileVersion);
  transaction.Commit();
  newRevision = {ref.classId, objectId};
  return PlaceWhenKept(std::move(work.copy), false);
}

KORPdmStatus KORPdmLifeCycle::UndoCheckOut(KORPdmObjectRef ref) { return GroupUndoCheckOut({ref}); }

KORPdmStatus KORPdmLifeCycle::GroupUndoCheckOut(const std::vector<KORPdmObjectRef>& refs) {
  KORPdmSql::Connection& db = _database.Handle();
  const KORPdmMetaInfo& meta = _database.MetaInfo();
  // What the undo of one object does: the revision whose vault file comes back, and whether the object is a
  // revision made by a new release and never checked in, which goes away.
  struct Undo {
    KORPdmObjectInfo info;
    KORPdmObjectInfo source;
    bool removeRevision = false;
    std::unique_ptr<StagedCopy> work;
  };
  // Checked where they are applied: no other user's operation comes between.
  Savepoint transaction(db);
  std::vector<Undo> undos;
  for (const KORPdmObjectRef& ref : refs) {
    if (std::any_of(undos.begin(), undos.end(), [&](const Undo& u) { return u.info.ref == ref; })) continue;
    Undo undo;
    if (auto status = Begin("UndoCheckOut", "UndoCheckOut", ref, undo.info); !status) return status;
    undo.removeRevision = undo.info.previousId != 0 && undo.info.vaultFile.empty();
    undo.source = undo.info;
    if (undo.removeRevision) {
      if (auto status = KORPdmObjectRows::Load(db, meta, {ref.classId, undo.info.previousId}, undo.source); !status)
        return status;
    }
    if (auto status = NeedVaultFile(undo.source, _database.VaultFolder()); !status) return status;
    // What keeps the same file was checked out with the object and goes back with it.
    std::vector<KORPdmObjectInfo> sharing;
    if (auto status = SharedFileChildren(db, meta, undo.info, sharing); !status) return status;
    undos.push_back(std::move(undo));
    for (const KORPdmObjectInfo& other : sharing) {
      if (other.state != KORPdmState::CheckedOut) continue;
      if (std::any_of(undos.begin(), undos.end(), [&](const Undo& u) { return u.info.ref == other.ref; })) continue;
      Undo along;
      if (auto status = Begin("UndoCheckOut", "UndoCheckOut", other.ref, along.info); !status) return status;
      along.removeRevision = along.info.previousId != 0 && along.info.vaultFile.empty();
      along.source = along.info;
      if (along.removeRevision) {
        if (auto status = KORPdmObjectRows::Load(db, meta, {other.ref.classId, along.info.previousId}, along.source); !status)
          return status;
      }
      undos.push_back(std::move(along));
    }
  }
  // Every file is staged before the database changes, and none is put in place before all of them are
  // committed: a refusal or a failure on one object leaves every object and every work file as it was.
  // Objects keeping one file have one work file, put back once from the first of them.
  for (Undo& undo : undos) {
    // Files go back only into a folder of this user's: the administrator undoing another user's check out
    // leaves that user's folder alone.
    if (!OwnLocalFolder(undo.info)) continue;
    const std::string target = undo.info.WorkPath();
    if (std::any_of(undos.begin(), undos.end(), [&](const Undo& u) { return u.work && u.work->Target() == target; }))
      continue;
    undo.work = std::make_unique<StagedCopy>(target);
    if (auto status = undo.work->Stage(undo.source.vaultFile); !status) return status;
  }
  for (Undo& undo : undos) {
    const KORPdmObjectRef ref = undo.info.ref;
    const std::string& table = meta.Class(ref.classId)->tableName;
    if (undo.removeRevision) {
      // The revision it was made from is the family's latest again; the links and instance records of the
      // removed revision go with it.
      KORPdmObjectRows::Update(db, table, undo.info.previousId,
                               {{"REVISION_STG", KORPdmValue(1)}, {"UNDER_OPERATION", KORPdmValue(int64_t{KORPdmLatestRevisionMark})}});
      Statement(db, "DELETE FROM PDM_OBJECTS WHERE OBJECT_ID=?").Bind(1, int64_t{ref.objectId}).Step();
    } else {
      // What the saves during the check out wrote goes with the changes of the file.
      RestoreCheckedInValues(db, meta, table, ref.classId, ref.objectId);
      KORPdmObjectRows::Update(db, table, ref.objectId,
                               {{"STATE", KORPdmValue(int64_t{KORPdmState::CheckedIn})},
                                {"DIRECTORY", KORPdmValue(VaultDirectoryOf(_database.VaultFolder(), undo.info.vaultFile))},
                                {"CAD_REF_DIRECTORY", KORPdmValue(undo.info.directory)},
                                {"USER_ID_MOD", KORPdmValue(_user.login)},
                                {"MODIFICATION_DATE", KORPdmValue(KORPdmObjectRows::Now())}});
      SetRegistry(db, ref.objectId, "CHECKED_OUT_BY=?, CHECKED_OUT_AT=?", KORPdmValue(), KORPdmValue());
    }
    if (undo.work)
      KORPdmObjectRows::RecordLocalFile(db, undo.work->Target(), undo.source.ref.objectId, undo.source.fileVersion);
  }
  transaction.Commit();
  KORPdmStatus placed = KORPdmStatus::Ok();
  for (Undo& undo : undos)
    if (undo.work)
      if (auto status = PlaceWhenKept(std::move(undo.work), true); !status && placed) placed = status;
  return placed;
}

KORPdmStatus KORPdmLifeCycle::CopyFromVault(KORPdmObjectRef ref, const std::string& targetFolder, std::string& path) const {
  std::vector<std::string> paths;
  if (auto status = CopyFromVault({ref}, {targetFolder}, paths); !status) return status;
  path = paths.front();
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmLifeCycle::CopyFromVault(const std::vector<KORPdmObjectRef>& refs,
                                            const std::vector<std::string>& targetFolders,
                                            std::vector<std::string>& paths) const {
  if (targetFolders.size() != 1 && targetFolders.size() != refs.size())
    return KORPdmStatus::Failure("a copy from the vault needs one target folder, or one per object");
  struct Copy {
    KORPdmObjectInfo info;
    std::string path;
    std::unique_ptr<StagedCopy> file;  // none for a file used where it lies or copied for an earlier entry
  };
  // What is copied and what is recorded of it are of one state of the PDM, whatever other users do meanwhile.
  Savepoint transaction(_database.Handle());
  std::vector<Copy> copies;
  for (size_t i = 0; i < refs.size(); ++i) {
    Copy copy;
    if (auto status = Begin("CopyFile", "CopyFile", refs[i], copy.info); !status) return status;
    if (!copy.info.InVault()) {
      if (!OwnLocalFolder(copy.info))
        return KORPdmStatus::Failure("the file " + copy.info.WorkPath() + " lies outside the work folder of " +
                                     _user.login + " and was not recorded by him");
      copy.path = copy.info.WorkPath();
      copies.push_back(std::move(copy));
      continue;
    }
    if (auto status = NeedVaultFile(copy.info, _database.VaultFolder()); !status) return status;
    const std::string& given = targetFolders.size() == 1 ? targetFolders.front() : targetFolders[i];
    std::string folder = given;
    if (folder.empty())
      if (auto status = DefaultFolder(copy.info, folder); !status) return status;
    folder = KORPdmFiles::Absolute(folder);
    copy.path = (fs::path(folder) / copy.info.cadRefFileName).lexically_normal().string();
    bool again = false;
    for (const Copy& earlier : copies) {
      if (earlier.path != copy.path) continue;
      if (earlier.info.ref != copy.info.ref)
        return KORPdmStatus::Failure("two of the objects to copy have the file " + copy.path);
      again = true;
    }
    if (!again) {
      if (auto status = MakeFolder(folder); !status) return status;
      if (auto status = MayReplace(copy.path, copy.info.vaultFile); !status) return status;
      copy.file = std::make_unique<StagedCopy>(copy.path);
      if (auto status = copy.file->Stage(copy.info.vaultFile); !status) return status;
    }
    copies.push_back(std::move(copy));
  }
  std::vector<std::string> out;
  for (Copy& copy : copies) {
    if (!copy.file) {
      out.push_back(copy.path);
      continue;
    }
    if (auto status = copy.file->Place(true); !status) return status;
    KORPdmObjectRows::RecordLocalFile(_database.Handle(), copy.file->Target(), copy.info.ref.objectId, copy.info.fileVersion);
    out.push_back(copy.file->Target());
  }
  transaction.Commit();
  paths = std::move(out);
  return KORPdmStatus::Ok();
}

KORPdmLocalFile KORPdmLocalFileAgainstVault(const std::string& target, const std::string& vaultFile) {
  std::error_code error;
  if (!fs::exists(target, error)) return KORPdmLocalFile::Missing;
  if (!fs::is_regular_file(target, error)) return KORPdmLocalFile::NotAFile;
  if (KORPdmFiles::IsReadOnly(target)) return KORPdmLocalFile::ReadOnlyCopy;
  return KORPdmFiles::SameContent(target, vaultFile) ? KORPdmLocalFile::SameAsVault : KORPdmLocalFile::Changed;
}
