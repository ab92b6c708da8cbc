// One PDM database: its SQLite file and vault folder, the schema definitions, users and rights.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "KORPdmMetaInfo.h"
#include "KORPdmRecordList.h"
#include "KORPdmStatus.h"

namespace KORPdmSql {
class Connection;
class ReadScope;
class Savepoint;
}  // namespace KORPdmSql

// Cost of the password hashes; Minimum is for tests and benchmarks, which make many databases.
enum class KORPdmHashStrength { Interactive, Minimum };

struct KORPdmUser {
  std::string login;
  bool administrator = false;
};

class KORPdmDatabase {
 public:
  // Makes a new, empty database of this schema (the file must not exist yet) with its vault folder.
  static KORPdmStatus Create(const std::string& file, const std::string& vaultFolder,
                             std::unique_ptr<KORPdmDatabase>& out);
  // Connects to an existing database; a file that is not a database of this schema is refused.
  static KORPdmStatus Open(const std::string& file, const std::string& vaultFolder,
                           std::unique_ptr<KORPdmDatabase>& out);
  ~KORPdmDatabase();
  KORPdmDatabase(const KORPdmDatabase&) = delete;
  KORPdmDatabase& operator=(const KORPdmDatabase&) = delete;

  const std::string& File() const { return _file; }
  const std::string& VaultFolder() const { return _vault; }
  const KORPdmMetaInfo& MetaInfo() const { return _meta; }
  // How long an operation waits for other users' writes to end before it fails as busy (KORPdmBusyError,
  // changing nothing); a minute unless set.
  void SetBusyWait(std::chrono::milliseconds wait);
  // How long a save operation may stay open with no call of its caller before it is abandoned: rolled back,
  // its write lock given up for the other users, and every later call of it refused until its end, which
  // answers why (a crashed or hung client cannot keep everyone else out). Half a minute unless set; zero
  // never abandons.
  static constexpr std::chrono::milliseconds DefaultSaveOperationLease{30000};
  void SetSaveOperationLease(std::chrono::milliseconds idle);

  // Schema definition (administration). Each is one transaction and updates the meta information; its rules
  // are checked inside that transaction, against the definitions as the database holds them then (read again
  // when another user changed the database since this connection read them).
  // Root classes get the revision attributes (STATE, REVISION, REVISION_STG, UNDER_OPERATION...) and
  // root document classes the file attributes (FILE_NAME, DIRECTORY, CAD_REF_FILE_NAME...) as well.
  KORPdmStatus DefineClass(const KORPdmClassDef& definition);
  KORPdmStatus DefineOperation(int16_t id, std::string_view name);
  KORPdmStatus AllowOperationOnClass(int16_t classId, std::string_view operation);
  KORPdmStatus DefineClassMechanism(const KORPdmClassMechanism& mechanism);
  // The behaviour's link class may link the parent class, or one below it, to the child class or one below.
  KORPdmStatus DefineLinkBehavior(const KORPdmLinkBehaviorDef& behavior, int16_t parentClassId, int16_t childClassId);
  KORPdmStatus RegisterIntegration(std::string_view name);
  KORPdmStatus AddCadFileType(std::string_view integration, const KORPdmCadFileType& fileType);
  // The mapping definition of an integration. Names compare exactly, as the mapping's readers compare them.
  // A group type of that name is made once; a group or group property that is there already is kept.
  KORPdmStatus AddPropertyGroupType(std::string_view integration, std::string_view name);
  // The group type must exist.
  KORPdmStatus AddPropertyGroup(std::string_view integration, std::string_view groupType, std::string_view name,
                                int32_t& groupId);
  KORPdmStatus AddGroupProperty(int32_t groupId, std::string_view name, KORPdmType type, bool updatable,
                                int32_t& propertyId);
  KORPdmStatus SetGroupProperty(int32_t propertyId, std::string_view name, bool updatable);
  // The attribute must be one of the class's (its own or inherited).
  KORPdmStatus AddClassMapping(int32_t propertyId, const KORPdmClassMapping& mapping, int32_t& mappingId);
  KORPdmStatus SetClassMapping(const KORPdmClassMapping& mapping);
  // All of it at once, as the default schema writes it: group type, group and property made when missing,
  // the property updatable when the direction lets the PDM write the host, the class mapping updatable when
  // it lets the host write the PDM.
  KORPdmStatus AddClassMapping(std::string_view integration, std::string_view groupType, std::string_view group,
                               std::string_view property, KORPdmType propertyType, KORPdmMappingDirection direction,
                               int16_t classId, std::string_view attribute, int16_t maxLength = 0);
  // A tool of a file type: its kind (0 the application that opens the files, 5 the preview masks) and its
  // named values.
  KORPdmStatus AddApplicationTool(int32_t fileTypeObjectId, std::string_view name, std::string_view value,
                                  int16_t kind = 0,
                                  const std::vector<std::pair<std::string, std::string>>& values = {});
  KORPdmStatus AddLookUp(const KORPdmLookUp& lookUp);
  KORPdmStatus DefineProjection(const KORPdmProjection& projection);
  // The attributes a class's objects are shown by in the PDM's trees, in order (replacing those it had);
  // each must be an attribute of the class.
  KORPdmStatus SetDisplayAttributes(int16_t classId, const std::vector<std::string>& attributes);
  KORPdmStatus SetVersions(std::string_view version, std::string_view originalVersion);
  KORPdmStatus SetMainClass(int16_t classId);
  // Whether the database's vaults include some of other sites, whose files are copied from there; none
  // until an administrator says so.
  bool HasRemoteVaults() const;
  KORPdmStatus SetRemoteVaults(bool remote);

  // Users: the password is kept only as a salted hash; the check takes the same time whatever differs.
  // The login must pass KORPdmCheckLogin.
  KORPdmStatus AddUser(std::string_view login, std::string_view password, bool administrator,
                       KORPdmHashStrength strength = KORPdmHashStrength::Interactive);
  // Refused alike for an unknown login and a wrong password, at the same cost. Failures of one login in a row,
  // counted in the database across every process, wait before they answer (see LoginFailurePause), and no
  // attempt of that login is checked before the wait is over; a success ends the run.
  KORPdmStatus Authenticate(std::string_view login, std::string_view password, KORPdmUser& out) const;
  // How long the latest failed login of this name waited before it answered, whichever process it came from.
  std::chrono::milliseconds LoginFailurePause(std::string_view login) const;
  bool HasUser(std::string_view login) const;
  // A user's own value of a "$User" setting, which he alone writes, ahead of the installation's.
  std::optional<std::string> UserSetting(std::string_view login, std::string_view path) const;
  KORPdmStatus SetUserSetting(std::string_view login, std::string_view path, std::string_view value);
  // Rights are given unless taken away; an administrator holds every right.
  KORPdmStatus SetOperationRight(std::string_view login, std::string_view operation, bool allowed);
  bool HasRight(const KORPdmUser& user, std::string_view operation) const;

  // Reads of several statements in one read transaction (one look at the database file); inside a batch or
  // another read it joins that transaction. Nothing may be written while it is held.
  class Reading {
   public:
    explicit Reading(const KORPdmDatabase& database);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    std::unique_ptr<KORPdmSql::ReadScope> _scope;
  };

  // The CAD integration's save operation: every write of this connection from the outermost begin to its end
  // is one transaction, which takes the write lock at the begin (KORPdmBusyError past the wait). Begins nest
  // and join the outermost. The outermost end commits, unless a save inside was marked failed, which rolls back
  // every write of the operation, and a commit the database refuses (it cannot be written) rolls them back too
  // and answers a failure; an operation left open when the connection closes is rolled back, and so is one
  // left without a call past its lease (SetSaveOperationLease): its later writes are refused
  // (KORPdmAbandonedError) and its end answers that none of its writes were kept.
  void BeginSaveOperation();
  KORPdmStatus EndSaveOperation();
  void FailSaveOperation();
  bool InSaveOperation() const { return _saveDepth > 0; }
  // Removes a vault file whose object was deleted: at once outside a transaction, else when the outermost one
  // (a save operation, a group) keeps its writes, so that a rolled-back deletion finds its file where it was.
  void RemoveVaultFileWhenKept(const std::string& path);

  // Many operations in one transaction (bulk creation, an operation on a group of objects): no other user's
  // write comes between them. Each operation inside still fails alone; left without Commit, everything in it
  // is rolled back, schema definitions and the operations' work on files included (see KORPdmSql::WhenKept).
  // Inside a transaction already open it joins it. Kept() answers how the work on files waiting for the
  // commit went.
  class Batch {
   public:
    explicit Batch(KORPdmDatabase& database);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    void Commit();
    const KORPdmStatus& Kept() const;

   private:
    KORPdmDatabase& _database;
    std::unique_ptr<KORPdmSql::Savepoint> _transaction;
    bool _open = true;
  };

 private:
  KORPdmDatabase(std::string file, std::string vault, KORPdmSql::Connection db);
  void LoadMetaInfo();
  // Inside a schema definition's transaction: the meta information as the database holds it now.
  void RefreshMetaInfo();
  void CreateClassTable(const KORPdmClassDef& definition);
  // Every attribute of a class read by OBJECT_ID: its columns (OBJECT_ID and CLASS_ID first) and its SELECT,
  // made once per class and kept until the meta information changes.
  struct AllAttributesRead {
    std::vector<KORPdmColumn> columns;
    std::string sql;
  };
  const AllAttributesRead& AllAttributes(const KORPdmClassDef& definition) const;
  void SetMetaInfo(KORPdmMetaInfo meta);
  // Rolls the open save operation back, the whole transaction when the savepoint cannot go alone.
  void DropSaveOperation();
  // Watches the open save operation's lease from a thread of its own.
  class SaveLease;
  void RemoveVaultFile(const std::string& path) const;
  friend class KORPdmObjectStore;
  friend class KORPdmLifeCycle;
  friend class KORPdmQuery;
  friend class KORPdmIntegrity;
  KORPdmSql::Connection& Handle() const { return *_db; }

  std::string _file;
  std::string _vault;
  std::unique_ptr<KORPdmSql::Connection> _db;  // with the statements prepared on it
  KORPdmMetaInfo _meta;
  int64_t _metaDataVersion = -1;  // the database's data version when _meta was read
  int _saveDepth = 0;
  bool _saveFailed = false;
  bool _saveOwnsTransaction = false;  // the save operation began the transaction (else it joined a batch's)
  size_t _saveMark = 0;               // the work on files waiting when the save operation began
  mutable std::unordered_map<int16_t, AllAttributesRead> _allAttributes;  // by class, for _meta
  std::chrono::milliseconds _saveLeaseBound = DefaultSaveOperationLease;
  std::unique_ptr<SaveLease> _saveLease;  // declared last: stopped before the connection closes
};

// A login a user can be given: not empty, no blanks around it, no line break, tab or other control
// character (a login is shown in lists, journals and record files one per line).
KORPdmStatus KORPdmCheckLogin(std::string_view login);
