// The life cycle of PDM objects: check in, check out, approve, new release, undo check out, copy from the vault.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "KORPdmDatabase.h"
#include "KORPdmFaults.h"
#include "KORPdmObject.h"

// Each operation checks the state, the revision and the user's right first and is one transaction; files
// are staged beside their target so that a refusal or a failure leaves the database, the vault and the work
// folder as they were. Inside a larger transaction (KORPdmDatabase::Batch, a save operation) an operation's
// files are put in place, and replaced vault copies removed, only once the whole of it is kept.
// The local folder an object's record names steers an operation only when it is the user's own: inside his
// work folder, or written by him (the record last changed by his operation or save). Another user's values
// never make this user read or write outside the vault and his work folder: a check out or a copy with no
// folder given goes into his work folder instead, a check in is refused, an undo check out leaves the files
// of that folder alone. File names in records are plain names, vault files lie in the vault.
class KORPdmLifeCycle {
 public:
  // `workFolder`: the user's own work folder, empty when he has none.
  KORPdmLifeCycle(KORPdmDatabase& database, KORPdmUser user, const KORPdmFaults& faults, std::string workFolder = {});

  // Ok when the operation (by name, such as "CHECKOUT") may run on the object now; else why not.
  KORPdmStatus IsOperationAllowed(KORPdmObjectRef ref, std::string_view operation) const;

  // 0 or 2 -> 1: the work file goes into a vault folder of its own (DIRECTORY) under its FILE_NAME, with the
  // previews of its file type and its light file (".cgr") found beside it, each as FILE_NAME + "." + its
  // extension; the local copy becomes read-only.
  KORPdmStatus CheckIn(KORPdmObjectRef ref);
  // The check in of several objects in one transaction, all or none, each as CheckIn would: the vault files
  // of all are flushed in one batch before the one commit that records them. `refusedAt`, when given, is the
  // index of the object refused (the size of `refs` when none was).
  KORPdmStatus GroupCheckIn(const std::vector<KORPdmObjectRef>& refs, size_t* refusedAt = nullptr);
  // 1 -> 2 for the latest revision: the vault file is copied, writable, to the target folder (the object's
  // own folder when empty), and who and when are recorded.
  KORPdmStatus CheckOut(KORPdmObjectRef ref, const std::string& targetFolder = {});
  // The objects linked below the object that keep its very file (a drawing's sheets). A check out or a new
  // release of the object takes them along, in the same transaction, and the new revision is linked to
  // theirs; an undo check out of the object gives them back too.
  KORPdmStatus SharedFileObjects(KORPdmObjectRef ref, std::vector<KORPdmObjectRef>& out) const;
  // 1 -> 3; the revision this one was made from, when released, becomes obsolete (4).
  KORPdmStatus Approve(KORPdmObjectRef ref);
  // From 3: the next revision of the family, checked out (2) to the user, its file copied from the vault.
  KORPdmStatus NewRelease(KORPdmObjectRef ref, KORPdmObjectRef& newRevision, const std::string& targetFolder = {});
  // 2 -> 1, the vault file back in the work folder, read-only; a revision made by a new release and never
  // checked in is removed and the revision before it is the latest again.
  KORPdmStatus UndoCheckOut(KORPdmObjectRef ref);
  // The undo check out of several objects at once, all or none: every object is checked, and every vault
  // file staged, before anything changes; the work files are put in place once the database has changed.
  KORPdmStatus GroupUndoCheckOut(const std::vector<KORPdmObjectRef>& refs);
  // The file to work on: for states 1, 3 and 4 a read-only copy of the vault file in the target folder (the
  // object's work folder when empty); for states 0 and 2 the file where it lies. A missing vault file fails
  // and nothing is copied; so does a writable local file in the way that differs from the vault's, which is
  // someone's work and is never replaced.
  KORPdmStatus CopyFromVault(KORPdmObjectRef ref, const std::string& targetFolder, std::string& path) const;
  // The same for several objects, each into its own target folder (one per object, or one for all), all or
  // none: every file is staged before any is put in place. An object named twice for one folder is copied
  // once. One path per object, in order.
  KORPdmStatus CopyFromVault(const std::vector<KORPdmObjectRef>& refs, const std::vector<std::string>& targetFolders,
                             std::vector<std::string>& paths) const;

 private:
  KORPdmStatus Allowed(const KORPdmObjectInfo& info, std::string_view operation) const;
  // Whether the record's local folder is the user's own (see above).
  bool OwnLocalFolder(const KORPdmObjectInfo& info) const;
  // The folder a copy from the vault with no folder given goes to: the record's when it is the user's own,
  // else his work folder (refused when he has none).
  KORPdmStatus DefaultFolder(const KORPdmObjectInfo& info, std::string& folder) const;
  // Enters the fault injector, reads the object and checks that the operation is allowed on it.
  KORPdmStatus Begin(std::string_view faultName, std::string_view operation, KORPdmObjectRef ref, KORPdmObjectInfo& info) const;
  // One object of a group check in: its rows written, its vault folder made and its copies listed.
  struct CheckInShare;
  KORPdmStatus PrepareCheckIn(KORPdmObjectRef ref, std::vector<std::filesystem::path>& folders, CheckInShare& out);
  // A copy of a file made beside its target, put in place once the database has changed.
  class StagedCopy;
  // The start of an operation that gives the user the vault file to work on (a check out, a new release).
  struct WorkFile {
    KORPdmObjectInfo info;
    std::vector<KORPdmObjectInfo> sharing;  // the objects keeping the same file, which go along
    std::string folder;
    std::unique_ptr<StagedCopy> copy;  // the vault file staged in the folder
    ~WorkFile();
  };
  // Puts the staged file in place once the operation's transaction is kept: at once, or when the outermost
  // transaction it joined (a group, a save operation) commits.
  KORPdmStatus PlaceWhenKept(std::unique_ptr<StagedCopy> copy, bool readOnly) const;
  // Begins such an operation: the object read and allowed it, its vault file there, the objects keeping the
  // same file allowed it too, the target folder (the object's own when empty) made, the vault file staged.
  KORPdmStatus BeginWithWorkFile(std::string_view faultName, std::string_view operation, KORPdmObjectRef ref,
                                 const std::string& targetFolder, WorkFile& out) const;
  KORPdmDatabase& _database;
  KORPdmUser _user;
  const KORPdmFaults& _faults;
  std::string _workFolder;
};

// What lies at the target of a copy from the vault: nothing, a read-only copy the PDM put there (perhaps of an
// older version), a writable file holding what the vault holds, a writable file that differs (someone's work),
// or something that is no file.
enum class KORPdmLocalFile { Missing, ReadOnlyCopy, SameAsVault, Changed, NotAFile };
KORPdmLocalFile KORPdmLocalFileAgainstVault(const std::string& target, const std::string& vaultFile);

// Whether `path` is `folder` or lies below it, both resolved as the file system does (links, "..").
bool KORPdmPathInside(const std::string& path, const std::string& folder);

// The revision after this one: "A" -> "B", "Z" -> "AA", "09" -> "10".
std::string KORPdmNextRevision(const std::string& revision);
