// The configuration object, the session utility and the GUI services of a session.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

#include "KORFileBatch.h"
#include "KORPdmAutoObject.h"
#include "KORPdmConfig.h"
#include "KORVtDispIds.h"
#include "WinDispatchDriver.h"

namespace {

namespace Id = KORVtDispId;
namespace fs = std::filesystem;

// "scope\application\key" values: a session's configuration, or a file of the caller's choice.
class Config final : public KORPdmAutoObject {
 public:
  Config(KORPdmAutoStateHandle state, int32_t usid, std::string installationFolder)
      : KORPdmAutoObject(u"VtConfig", std::move(state)), _usid(usid), _installationFolder(std::move(installationFolder)) {
    if (!_usid) {
      const std::string path = (fs::path(_installationFolder) / KORPdmConfig::FileName).string();
      if (auto status = KORPdmConfig::Load(path, _own); !status) throw KORPdmError(status.Message());
    }
    Register(this, {
        {kCall, u"SetIniFileName", Id::Config::SetIniFileName, 1, 1, &Config::SetIniFileName},
        {kGet, u"IniFileName", Id::Config::IniFileName, 0, 0, &Config::GetIniFileName},
        {kCall, u"GetValue", Id::Config::GetValue, 1, 1, &Config::GetValue},
        {kCall, u"SetValue", Id::Config::SetValue, 2, 2, &Config::SetValue},
    });
  }

 private:
  // A bare file name is looked for in the installation; a path is used as it is.
  KORPdmStatus SetIniFileName(const KORDispatchArgs& args) {
    fs::path path(KORPdmAutoArgText(args, 0));
    if (!path.has_parent_path()) {
      if (_usid) return KORPdmStatus::Ok();  // a session's configuration is its installation's file already
      path = fs::path(_installationFolder) / path;
    }
    KORPdmConfig loaded;
    if (auto status = KORPdmConfig::Load(path.string(), loaded); !status) return status;
    _own = std::move(loaded);
    _usid = 0;
    return KORPdmStatus::Ok();
  }
  KORVariant GetIniFileName(const KORDispatchArgs&) {
    return KORPdmAutoText(_usid ? State()->Session(_usid).Config().Path() : _own.Path());
  }
  // (path): the value, or an empty text when it is not set; a session's user sees his own "$User" values.
  KORVariant GetValue(const KORDispatchArgs& args) {
    const std::string path = KORPdmAutoArgText(args, 0);
    const auto value = _usid ? State()->Session(_usid).ConfigValue(path) : _own.GetValue(path);
    return KORPdmAutoText(value.value_or(std::string()));
  }
  // A write into the installation's file goes through a logged-in session of this client, whose user's
  // rights decide it; a file of the caller's own is his to write.
  KORPdmStatus SetValue(const KORDispatchArgs& args) {
    const std::string path = KORPdmAutoArgText(args, 0);
    const std::string value = KORPdmAutoArgText(args, 1);
    if (_usid) return State()->Session(_usid).SetConfigValue(path, value);
    if (!IsInstallationFile(_own.Path())) return _own.SetValue(path, value);
    KORPdmSession* session = LoggedInSession();
    if (!session)
      return KORPdmStatus::Failure("the installation's settings are written by a logged-in user of the PDM; nobody is logged in");
    auto status = session->SetConfigValue(path, value);
    if (status) {
      KORPdmConfig reread;
      if (KORPdmConfig::Load(_own.Path(), reread)) _own = std::move(reread);
    }
    return status;
  }

  // Whether the file is the "VNTREL32.INI" of an installation this client serves, however its path is spelt.
  bool IsInstallationFile(const std::string& path) const {
    std::error_code error;
    const fs::path file = fs::weakly_canonical(path, error);
    std::vector<std::string> folders{_installationFolder};
    if (State()->client) folders.push_back(State()->client->Installation().Folder());
    for (const std::string& folder : folders) {
      if (folder.empty()) continue;
      std::error_code ignored;
      if (fs::weakly_canonical(fs::path(folder) / KORPdmConfig::FileName, ignored) == file) return true;
    }
    return false;
  }
  KORPdmSession* LoggedInSession() const {
    if (!State()->client) return nullptr;
    KORPdmClient& client = *State()->client;
    // An administrator's session decides when there is one, so that his writes are not taken for a user's.
    KORPdmSession* found = nullptr;
    for (int i = 0; i < client.SessionCount(); ++i) {
      KORPdmSession& session = client.Session(i);
      if (!session.IsLoggedIn()) continue;
      if (session.User().administrator) return &session;
      if (!found) found = &session;
    }
    return found;
  }

  int32_t _usid;
  std::string _installationFolder;
  KORPdmConfig _own;
};

class SessionUtil final : public KORPdmAutoObject {
 public:
  SessionUtil(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtSessionUtil", std::move(state)), _usid(usid) {
    Register(this, {
        {kCall, u"OperationAllowedOnObject", Id::SessionUtil::OperationAllowedOnObject, 3, 3,
         &SessionUtil::OperationAllowedOnObject},
        {kCall, u"OperationAllowedOnObjectAndAuthorized", Id::SessionUtil::OperationAllowedOnObjectAndAuthorized, 3, 3,
         &SessionUtil::OperationAllowedOnObjectAndAuthorized},
        {kCall, u"CurrentSessionPreference", Id::SessionUtil::CurrentSessionPreference, 2, 2,
         &SessionUtil::CurrentSessionPreference},
        {kCall, u"FileExists", Id::SessionUtil::FileExists, 3, 3, &SessionUtil::FileExists},
        {kCall, u"CopyFileFromVault", Id::SessionUtil::CopyFileFromVault, 5, 5, &SessionUtil::CopyFileFromVault},
        {kCall, u"MoveFileToVault", Id::SessionUtil::MoveFileToVault, 5, 6, &SessionUtil::MoveFileToVault},
        {kCall, u"GetObjectByFileIdentityAndComponent", Id::SessionUtil::ObjectByFileIdentityAndComponent, 2, 4,
         &SessionUtil::GetObjectByFileIdentityAndComponent},
        {kCall, u"GetObjectOfFile", Id::SessionUtil::ObjectOfFile, 1, 1, &SessionUtil::GetObjectOfFile},
        {kCall, u"GetReferencedFileModificationDate", Id::SessionUtil::ReferencedFileModificationDate, 1, 1,
         &SessionUtil::GetReferencedFileModificationDate},
        {kCall, u"CopyFromVault", Id::SessionUtil::CopyFromVault, 3, 4, &SessionUtil::CopyFromVault},
        {kCall, u"ExecuteOperationOnObjectTree", Id::SessionUtil::ExecuteOperationOnObjectTree, 2, 5,
         &SessionUtil::ExecuteOperationOnObjectTree},
        {kCall, u"ExecuteOperationOnTrees", Id::SessionUtil::ExecuteOperationOnTrees, 2, 3,
         &SessionUtil::ExecuteOperationOnTrees},
        {kCall, u"GroupUndoCheckOutEx", Id::SessionUtil::GroupUndoCheckOutEx, 1, 2, &SessionUtil::GroupUndoCheckOutEx},
    });
  }

 private:
  // (class id, object id, operation name): non-zero when the object's state lets the operation run now.
  KORVariant OperationAllowedOnObject(const KORDispatchArgs& args) { return KORVariant(SHORT(Allowed(args) ? 1 : 0)); }
  // As above, and the logged-in user holds the right to it.
  KORVariant OperationAllowedOnObjectAndAuthorized(const KORDispatchArgs& args) {
    KORPdmSession& session = Core();
    const std::string operation = args[0].Type() == VT_DISPATCH ? OperationName(args, 1) : KORPdmAutoArgText(args, 2);
    const bool yes = Allowed(args) && session.Database().HasRight(session.User(), operation);
    return KORVariant(SHORT(yes ? 1 : 0));
  }
  // (section, key): a preference of the current session, the user's ("$User\section\key") before the
  // machine's ("$Local\section\key"); empty when neither is set.
  KORVariant CurrentSessionPreference(const KORDispatchArgs& args) {
    const std::string entry = KORPdmAutoArgText(args, 0) + "\\" + KORPdmAutoArgText(args, 1);
    const KORPdmSession& session = Core();
    auto value = session.ConfigValue("$User\\" + entry);
    if (!value) value = session.ConfigValue("$Local\\" + entry);
    return KORPdmAutoText(value.value_or(std::string()));
  }
  // (vault id, vault folder, file name): 0 when the vault holds the file, 10 when it does not.
  KORPdmStatus FileExists(const KORDispatchArgs& args) {
    fs::path file;
    if (auto status = VaultPath(args, 0, file); !status) return status;
    std::error_code error;
    if (!fs::is_regular_file(file, error))
      return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "the vault has no file " + KORPdmAutoArgText(args, 2));
    return KORPdmStatus::Ok();
  }
  // (vault id, vault folder, file name, target folder, target name): a read-only copy of the vault's file.
  KORPdmStatus CopyFileFromVault(const KORDispatchArgs& args) {
    fs::path source;
    if (auto status = VaultPath(args, 0, source); !status) return status;
    const std::string name = KORPdmAutoArgText(args, 4);
    if (!PlainName(name)) return KORPdmStatus::Failure("not a file name: " + name);
    const fs::path target = fs::path(KORPdmAutoArgText(args, 3)) / name;
    std::error_code error;
    if (!fs::is_regular_file(source, error))
      return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "the vault has no file " + KORPdmAutoArgText(args, 2));
    // Through the host's durable batch: a failed copy leaves the target as it was, and a copy made is whole
    // on disk.
    KORFileBatch batch;
    if (batch.AddCopy(target.string(), source.string()) != 0)
      return KORPdmStatus::Failure("cannot copy " + source.string() + ": " + std::strerror(errno));
    if (batch.Commit() != 0) return KORPdmStatus::Failure("cannot write " + target.string() + ": " + batch.Failure());
    fs::permissions(target, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write, fs::perm_options::remove, error);
    return KORPdmStatus::Ok();
  }
  // (source folder, source name, vault id, vault folder, target name, replace): the file leaves the work
  // folder for the vault; an existing vault file is replaced only when asked. It needs the MoveFile right,
  // and never replaces the vault file of a released document or of one another user has checked out (a
  // release's event handlers write the document's values into its vault file before it is released).
  KORPdmStatus MoveFileToVault(const KORDispatchArgs& args) {
    KORPdmSession& session = Core();
    // The right and the states are read under the write lock, held until the file is in place: no other
    // user's release or check out comes between the check and the move.
    KORPdmDatabase::Batch checked(session.Database());
    if (!session.Database().HasRight(session.User(), "MoveFile"))
      return KORPdmStatus::Failure("the user " + session.User().login + " has no right to MoveFile");
    const std::string sourceName = KORPdmAutoArgText(args, 1);
    if (!PlainName(sourceName)) return KORPdmStatus::Failure("not a file name: " + sourceName);
    const fs::path source = fs::path(KORPdmAutoArgText(args, 0)) / sourceName;
    fs::path target;
    if (auto status = VaultPath(args, 2, target); !status) return status;
    const bool replace = args.size() > 5 && args.Bool(5);
    std::error_code error;
    if (!fs::is_regular_file(source, error))
      return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no file " + source.string());
    if (fs::exists(target, error) && !replace) return KORPdmStatus::Failure("the vault holds " + target.string() + " already");
    std::vector<KORPdmObjectInfo> objects;
    if (auto status = session.ObjectStore().ListObjects(objects); !status) return status;
    for (const KORPdmObjectInfo& object : objects) {
      if (object.vaultFile.empty() || !KORPdmPathInside(target.string(), object.vaultFile)) continue;
      const bool released = object.state == KORPdmState::Released || object.state == KORPdmState::Obsolete;
      const bool othersWork = object.state == KORPdmState::CheckedOut && !session.User().administrator &&
                              !KORPdmAutoSameLogin(object.checkedOutBy, session.User().login);
      if (released || othersWork)
        return KORPdmStatus::Failure("the vault file " + target.string() + " is kept by object " +
                                     std::to_string(object.ref.objectId) +
                                     (released ? ", which is released" : ", checked out by " + object.checkedOutBy));
    }
    fs::create_directories(target.parent_path(), error);
    // In the vault durably, flushed with its folder and the one that folder lies in, before the source goes
    // and before anything the PDM records of it.
    KORFileBatch batch;
    if (batch.AddCopy(target.string(), source.string()) != 0)
      return KORPdmStatus::Failure("cannot copy " + source.string() + ": " + std::strerror(errno));
    if (batch.Commit() != 0 || KORFileBatch::FlushFolder(target.parent_path().parent_path().string()) != 0)
      return KORPdmStatus::Failure("cannot write " + target.string() +
                                   (batch.Failure().empty() ? std::string() : ": " + batch.Failure()));
    fs::remove(source, error);
    checked.Commit();
    return KORPdmStatus::Ok();
  }
  // (file identity, component name, mechanism, reserved): the latest revision of the document kept under
  // that FILE_NAME and RQX_COMPONENT_NAME, or nothing.
  KORVariant GetObjectByFileIdentityAndComponent(const KORDispatchArgs& args) {
    KORPdmRecordList list;
    for (const char* column : {"FILE_NAME", "RQX_COMPONENT_NAME"})
      if (auto status = list.AddHeader(column, 257, KORPdmType::Text); !status) throw KORPdmError(status.Message());
    if (auto status = list.SetValueAsString(0, "FILE_NAME", KORPdmAutoArgText(args, 0)); !status)
      throw KORPdmError(status.Message());
    if (auto status = list.SetValueAsString(0, "RQX_COMPONENT_NAME", KORPdmAutoArgText(args, 1)); !status)
      throw KORPdmError(status.Message());
    KORPdmObjectRef ref;
    if (!Core().ObjectStore().FindObject(list, ref)) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmMakeObject(State(), _usid, ref));
  }
  // (path): the latest revision of the document the user works on in that file (where a new or checked-out
  // one lies, or the local copy of one in the vault), or nothing; of the objects keeping one file (a drawing
  // and its sheets) the one the others belong to.
  KORVariant GetObjectOfFile(const KORDispatchArgs& args) {
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(fs::path(KORPdmAutoArgText(args, 0)), error);
    KORPdmSession& session = Core();
    std::vector<KORPdmObjectInfo> objects;
    if (auto status = session.ObjectStore().ListObjects(objects); !status) throw KORPdmError(status.Message());
    std::vector<KORPdmObjectRef> found;
    for (const KORPdmObjectInfo& info : objects) {
      if (!info.IsLatest() || info.cadRefFileName.empty()) continue;
      if (fs::weakly_canonical(fs::path(info.WorkPath()), error) == wanted) found.push_back(info.ref);
    }
    std::vector<KORPdmObjectRef> belonging;
    for (const KORPdmObjectRef& ref : found) {
      std::vector<KORPdmObjectRef> sharing;
      if (session.LifeCycle().SharedFileObjects(ref, sharing)) belonging.insert(belonging.end(), sharing.begin(), sharing.end());
    }
    for (const KORPdmObjectRef& ref : found)
      if (std::find(belonging.begin(), belonging.end(), ref) == belonging.end())
        return KORPdmAutoObjectAnswer(KORPdmMakeObject(State(), _usid, ref));
    return KORVariant();
  }
  // (object): the modification time, in seconds since 1970, of the file the object keeps: the vault's copy
  // once checked in, else the file where it lies. A missing file is the PDM's error.
  KORVariant GetReferencedFileModificationDate(const KORDispatchArgs& args) {
    KORPdmObjectInfo info;
    if (auto status = Core().ObjectStore().RetrieveObject(KORPdmAutoObjectArg(State(), args, 0), info); !status)
      throw KORPdmError(status.Message());
    const fs::path file = info.vaultFile.empty() ? fs::path(info.WorkPath()) : fs::path(info.vaultFile);
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) throw KORPdmError("no file " + file.string());
    const auto seconds = static_cast<double>(status.st_mtime);
    return KORVariant(seconds);
  }
  // (class id, object id, target folder, out path): the file to work on, copied from the vault when the
  // object's state keeps it there.
  KORPdmStatus CopyFromVault(const KORDispatchArgs& args) {
    std::string path;
    auto status = Core().LifeCycle().CopyFromVault({args.Short(0), args.Long(1)}, KORPdmAutoArgText(args, 2), path);
    if (status && args.size() > 3) args.SetOut(3, KORPdmAutoText(path));
    return status;
  }
  // (operation name, objects record list, target folder): runs the operation on every object of the list
  // (CLASS_ID, OBJECT_ID per row); "CopyFile" writes each row's resulting FILE_NAME.
  // (object, operation, tree flag, list, list): "CopyFile" copies the object's file and, with the flag, those
  // of every document below it (of the two lists the one with a row holds the parameters, the other gets the
  // results); a life-cycle operation runs without dialog. Advised sinks hear BeforeRun first, with the session,
  // the objects and the tasks (the files the operation touches).
  KORPdmStatus ExecuteOperationOnObjectTree(const KORDispatchArgs& args) {
    if (args[0].Type() == VT_DISPATCH)
      return OperationName(args, 1) == "CopyFile" ? CopyObjectTree(args) : ExecuteOperationOnObject(args);
    const std::string operation = KORPdmAutoArgText(args, 0);
    if (operation != "CopyFile")
      return KORPdmStatus::Failure("the operation " + operation + " cannot run on an object tree");
    KORPdmRecordList& objects = KORPdmAutoRecordListArg(args, 1);
    const std::string target = args.size() > 2 ? KORPdmAutoArgText(args, 2) : std::string();
    std::vector<KORPdmObjectRef> refs;
    for (int row = 0; row < objects.RecordCount(); ++row) refs.push_back(RowRef(objects, row));
    std::vector<std::string> paths;
    if (auto status = CopyTrees(refs, {target}, paths); !status) return status;
    // The caller's list changes only once every file is in place.
    if (auto status = objects.AddHeader("FILE_NAME", 257, KORPdmType::Text); !status) return status;
    for (int row = 0; row < objects.RecordCount(); ++row)
      if (auto status = objects.SetValueAsString(row, "FILE_NAME", paths[size_t(row)]); !status) return status;
    return KORPdmStatus::Ok();
  }
  // (object, "CopyFile", tree flag, list, list): the copy of the object's file, and with the flag of the
  // documents below it, into the folder of the parameters; all or none.
  KORPdmStatus CopyObjectTree(const KORDispatchArgs& args) {
    const KORPdmObjectRef root = KORPdmAutoObjectArg(State(), args, 0);
    const bool tree = args.size() > 2 && !args.IsMissing(2) && args.Bool(2);
    KORPdmRecordList* first = OptionalListArg(args, 3);
    KORPdmRecordList* second = OptionalListArg(args, 4);
    KORPdmRecordList* parameters = first && first->RecordCount() > 0 ? first : second;
    KORPdmRecordList* results = parameters == first ? second : first;
    if (!parameters || parameters->RecordCount() == 0)
      return KORPdmStatus::Failure("a copy of an object tree needs its target folder");
    std::vector<KORPdmObjectRef> refs{root};
    if (tree) {
      if (auto status = AddDocumentsBelow(root, refs); !status) return status;
    }
    std::vector<std::string> paths;
    if (auto status = CopyTrees(refs, {TargetFolder(*parameters, 0)}, paths); !status) return status;
    if (results && results != parameters) return WriteResults(*results, refs, paths);
    return KORPdmStatus::Ok();
  }
  // (objects, tree list, result list): the tree of the i-th object into the folder of row i of the tree list
  // (the result list's row 0 DIRECTORY when the row has none), all trees or none.
  KORPdmStatus ExecuteOperationOnTrees(const KORDispatchArgs& args) {
    const std::vector<KORPdmObjectRef> roots = KORPdmAutoObjectsArg(State(), args, 0);
    KORPdmRecordList& trees = KORPdmAutoRecordListArg(args, 1);
    KORPdmRecordList* results = OptionalListArg(args, 2);
    const std::string defaultFolder = results && results->RecordCount() > 0 ? TargetFolder(*results, 0) : std::string();
    const KORPdmOperationDef* copy = Core().Database().MetaInfo().OperationByName("CopyFile");
    if (trees.RecordCount() != static_cast<int>(roots.size()))
      return KORPdmStatus::Failure("the tree list needs one row per object");
    std::vector<KORPdmObjectRef> refs;
    std::vector<std::string> folders;
    for (int row = 0; row < trees.RecordCount(); ++row) {
      int32_t operation = 0;
      if (trees.GetValueAsInteger(row, "OPERATION_ID", operation) && (!copy || operation != copy->id))
        return KORPdmStatus::Failure("the operation " + std::to_string(operation) + " cannot run on object trees");
      std::string folder = TargetFolder(trees, row);
      if (folder.empty()) folder = defaultFolder;
      const size_t first = refs.size();
      refs.push_back(roots[size_t(row)]);
      if (auto status = AddDocumentsBelow(roots[size_t(row)], refs); !status) return status;
      folders.insert(folders.end(), refs.size() - first, folder);
    }
    std::vector<std::string> paths;
    return CopyTrees(refs, folders, paths);
  }

  // The copy of the objects' files, each into its folder (one for all, or one each), all or none. Advised
  // sinks hear BeforeRun first, with what the copy will do to each file; a refusal copies nothing. A writable
  // file that differs from the vault's is someone's work: it is kept, and the copy fails. OnFinishLifeCycle-
  // Operation follows, saying whether the copy went through.
  KORPdmStatus CopyTrees(const std::vector<KORPdmObjectRef>& refs, const std::vector<std::string>& folders,
                         std::vector<std::string>& paths) {
    KORPdmSession& session = Core();
    const KORPdmOperationDef* copy = session.Database().MetaInfo().OperationByName("CopyFile");
    if (!copy) return KORPdmStatus::Failure("no operation CopyFile");
    KORPdmRecordList objects, tasks;
    if (auto status = KORPdmAutoBeforeRunLists(session, *copy, refs, folders, objects, tasks); !status) return status;
    if (RaiseBeforeRun(std::move(objects), std::move(tasks))) {
      RaiseFinished(*copy, false);
      return KORPdmStatus::Failure("the copy was refused by the CAD integration");
    }
    const KORPdmStatus status = session.LifeCycle().CopyFromVault(refs, folders, paths);
    RaiseFinished(*copy, bool(status));
    return status;
  }
  // Appends the documents the object links to, and theirs, each once.
  KORPdmStatus AddDocumentsBelow(KORPdmObjectRef root, std::vector<KORPdmObjectRef>& refs) const {
    KORPdmSession& session = Core();
    KORPdmObjectStore store = session.ObjectStore();
    const KORPdmMetaInfo& meta = session.Database().MetaInfo();
    for (size_t next = std::find(refs.begin(), refs.end(), root) - refs.begin(); next < refs.size(); ++next) {
      std::vector<KORPdmLink> links;
      if (auto status = store.GetLinks(refs[next], {}, links); !status) return status;
      for (const KORPdmLink& link : links) {
        if (!meta.Attribute(link.child.classId, "FILE_NAME")) continue;
        if (std::find(refs.begin(), refs.end(), link.child) == refs.end()) refs.push_back(link.child);
      }
    }
    return KORPdmStatus::Ok();
  }
  static KORPdmStatus WriteResults(KORPdmRecordList& results, const std::vector<KORPdmObjectRef>& refs,
                                   const std::vector<std::string>& paths) {
    if (auto status = results.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt); !status) return status;
    if (auto status = results.AddHeader("OBJECT_ID", 4, KORPdmType::Integer); !status) return status;
    if (auto status = results.AddHeader("FILE_NAME", 257, KORPdmType::Text); !status) return status;
    for (size_t i = 0; i < refs.size(); ++i) {
      const int row = results.RecordCount();
      (void)results.SetValueAsSmallInt(row, "CLASS_ID", refs[i].classId);
      (void)results.SetValueAsInteger(row, "OBJECT_ID", refs[i].objectId);
      if (auto status = results.SetValueAsString(row, "FILE_NAME", paths[i]); !status) return status;
    }
    return KORPdmStatus::Ok();
  }
  // The row's DIRECTORY, else its CAD_REF_DIRECTORY, without a closing separator.
  static std::string TargetFolder(const KORPdmRecordList& list, int row) {
    std::string folder;
    if (!list.GetValueAsString(row, "DIRECTORY", folder) || folder.empty())
      (void)list.GetValueAsString(row, "CAD_REF_DIRECTORY", folder);
    while (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
  }
  static KORPdmRecordList* OptionalListArg(const KORDispatchArgs& args, std::size_t i) {
    if (args.size() <= i || args.IsMissing(i) || args[i].Type() != VT_DISPATCH || !args.Dispatch(i)) return nullptr;
    return &KORPdmAutoRecordListArg(args, i);
  }

  // (objects, behaviour): the undo check out of every object, all or none. The behaviour's confirmations are
  // the PDM window's; this client asks none of its own, but tells its user why it refused the undo.
  KORPdmStatus GroupUndoCheckOutEx(const KORDispatchArgs& args) {
    KORPdmStatus undone = Core().LifeCycle().GroupUndoCheckOut(KORPdmAutoObjectsArg(State(), args, 0));
    if (!undone) KORPdmAutoTellRefusal("Undo check out", undone.Message());
    return undone;
  }

  KORPdmSession& Core() const { return State()->Session(_usid); }
  // A single file name: no folder part, nothing that climbs out of its folder.
  static bool PlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
  }
  // The vault file of arguments (vault id, vault folder, file name) from `first`: the session database's vault
  // (id 0 or 1) and a folder inside it; anything that would leave the vault is refused.
  KORPdmStatus VaultPath(const KORDispatchArgs& args, std::size_t first, fs::path& out) const {
    const LONG vault = args.Long(first);
    if (vault != 0 && vault != 1) return KORPdmStatus::Fail(KORPdmStatusCode::NotFound, "no vault " + std::to_string(vault));
    std::string folder = KORPdmAutoArgText(args, first + 1);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    const std::string name = KORPdmAutoArgText(args, first + 2);
    const fs::path relative = fs::path(folder).lexically_normal();
    if (relative.is_absolute() || (!relative.empty() && *relative.begin() == "..") || !PlainName(name))
      return KORPdmStatus::Failure("not a place in the vault: " + folder + "/" + name);
    out = fs::path(Core().Database().VaultFolder()) / relative / name;
    return KORPdmStatus::Ok();
  }
  // (class id, object id, operation name), or (object, operation, mode) as the object form names them.
  bool Allowed(const KORDispatchArgs& args) const {
    if (args[0].Type() == VT_DISPATCH) {
      const KORPdmStatus status = Core().LifeCycle().IsOperationAllowed(KORPdmAutoObjectArg(State(), args, 0), OperationName(args, 1));
      if (!status) KORPdmAutoTraceNote("OperationAllowedOnObject: " + status.Message());
      return status.IsOk();
    }
    return Core().LifeCycle().IsOperationAllowed({args.Short(0), args.Long(1)}, KORPdmAutoArgText(args, 2)).IsOk();
  }
  // An operation argument: an operation object of the meta information, or its name.
  static std::string OperationName(const KORDispatchArgs& args, std::size_t i) {
    if (args[i].Type() != VT_DISPATCH) return KORPdmAutoArgText(args, i);
    KORDispatchDriver operation(args.Dispatch(i));
    return KORPdmAutoNarrow(operation.GetProperty(KORVtDispId::Operation::Name).ToString());
  }
  // (object, operation, tree flag, list, list): a life-cycle operation on the object, and with the flag on the
  // objects below it, without dialog; the DIRECTORY of the list with a row, when given, is where a check out
  // or new release puts the files.
  KORPdmStatus ExecuteOperationOnObject(const KORDispatchArgs& args) {
    const KORPdmObjectRef ref = KORPdmAutoObjectArg(State(), args, 0);
    const std::string operation = OperationName(args, 1);
    const bool tree = args.size() > 2 && !args.IsMissing(2) && args.Bool(2);
    KORPdmRecordList* first = OptionalListArg(args, 3);
    KORPdmRecordList* second = OptionalListArg(args, 4);
    const KORPdmRecordList* parameters = first && first->RecordCount() > 0 ? first : second;
    if (operation != "CHECKIN" && operation != "APPROVE" && operation != "CHECKOUT" && operation != "NEWRELEASE")
      return KORPdmStatus::Failure("the operation " + operation + " cannot run on an object tree");
    return KORPdmAutoRunLifeCycle(State(), _usid, operation, {ref}, parameters, nullptr, false, tree, false, true);
  }
  static KORPdmObjectRef RowRef(const KORPdmRecordList& list, int row) {
    int32_t classId = 0, objectId = 0;
    if (!list.GetValueAsInteger(row, "CLASS_ID", classId) || !list.GetValueAsInteger(row, "OBJECT_ID", objectId))
      throw KORAutomationError(E_INVALIDARG, u"a row of the objects list has no CLASS_ID and OBJECT_ID");
    return {static_cast<int16_t>(classId), objectId};
  }
  // True when a sink refused it.
  bool RaiseBeforeRun(KORPdmRecordList objects, KORPdmRecordList tasks) const {
    if (!State()->fireCadEvent) return false;
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), _usid)),
                               KORPdmAutoObjectAnswer(KORPdmMakeRecordList(State(), std::move(objects))),
                               KORPdmAutoObjectAnswer(KORPdmMakeRecordList(State(), std::move(tasks)))};
    std::vector<KORFireResult> heard;
    State()->fireCadEvent(KORVtDispId::CADEvents::BeforeRun, args, &heard);
    return KORPdmAutoRefused(heard);
  }
  void RaiseFinished(const KORPdmOperationDef& operation, bool completed) const {
    if (!State()->fireCadEvent) return;
    const KORVariant args[] = {KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), _usid)),
                               KORPdmAutoObjectAnswer(KORPdmMakeFinishedOperation(State(), operation, completed))};
    State()->fireCadEvent(KORVtDispId::CADEvents::OnFinishLifeCycleOperation, args, nullptr);
  }
  int32_t _usid;
};

class Vault final : public KORPdmAutoObject {
 public:
  Vault(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtVault", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"Id", Id::Vault::Id, 0, 0, &Vault::GetId},
        {kGet, u"Name", Id::Vault::Name, 0, 0, &Vault::GetName},
        {kGet, u"Folder", Id::Vault::Folder, 0, 0, &Vault::GetFolder},
    });
  }

 private:
  KORVariant GetId(const KORDispatchArgs&) { return KORVariant(LONG(1)); }
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(State()->Session(_usid).DatabaseEntry().alias); }
  KORVariant GetFolder(const KORDispatchArgs&) {
    return KORPdmAutoText(State()->Session(_usid).Database().VaultFolder());
  }

  int32_t _usid;
};

// The vaults a session reaches: the one local vault (id 1) of its database, and whether the database says it
// has vaults of other sites too.
class Vaults final : public KORPdmAutoObject {
 public:
  Vaults(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtVaults", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"Count", Id::Vaults::Count, 0, 0, &Vaults::GetCount},
        {kGet, u"Item", Id::Vaults::Item, 1, 1, &Vaults::GetItem},
        {kCall, u"HasRemoteVaults", Id::Vaults::HasRemoteVaults, 0, 0, &Vaults::HasRemoteVaults},
    });
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) {
    return KORVariant(LONG(State()->Session(_usid).IsConnected() ? 1 : 0));
  }
  KORVariant GetItem(const KORDispatchArgs& args) {
    if (args.Long(0) != 0 || !State()->Session(_usid).IsConnected())
      throw KORAutomationError(DISP_E_BADINDEX, u"no vault at that index");
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<Vault>(State(), _usid));
  }
  KORVariant HasRemoteVaults(const KORDispatchArgs&) {
    KORPdmSession& session = State()->Session(_usid);
    return KORVariant(session.IsConnected() && session.Database().HasRemoteVaults());
  }

  int32_t _usid;
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeConfig(const KORPdmAutoStateHandle& state, int32_t usid, std::string installationFolder) {
  return KORPdmAutoMake<Config>(state, usid, std::move(installationFolder));
}
KORComPtr<IDispatch> KORPdmMakeSessionUtil(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<SessionUtil>(state, usid);
}
KORComPtr<IDispatch> KORPdmMakeVaults(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<Vaults>(state, usid);
}
