// The IVt dispatch wrappers, one per PDM automation object kind, named as their callers name the operations.
#pragma once

#include "IVtDispatch.h"
#include "KORPdmStates.h"
#include "KORVtDispIds.h"

class IVtSession;
class IVtEngine;
class IVtDatabase;
class IVtObject;
class IVtObjects;
class IVtBehavior;

class IVtVariantList : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::VariantList::Count)); }
  void SetValueName(long index, const KORUnicodeString& name) const {
    Call(KORVtDispId::VariantList::SetValueName, LONG(index), Arg(name));
  }
  void SetValue(const KORUnicodeString& name, const KORVariant& value) const {
    Call(KORVtDispId::VariantList::SetValue, Arg(name), value);
  }
  KORVariant GetValue(const KORUnicodeString& name) const { return Call(KORVtDispId::VariantList::GetValue, Arg(name)); }
  long IndexOf(const KORUnicodeString& name) const {
    return IsBound() ? Long(Call(KORVtDispId::VariantList::IndexOf, Arg(name))) : -1;
  }
  bool Delete(const KORUnicodeString& name) const { return Bool(Call(KORVtDispId::VariantList::Delete, Arg(name))); }
  KORUnicodeString GetName(long index) const { return Text(Get(KORVtDispId::VariantList::Name, LONG(index))); }
};

class IVtStrings : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::Strings::Count)); }
  KORUnicodeString GetItem(long index) const { return Text(Get(KORVtDispId::Strings::Item, LONG(index))); }
  long Add(const KORUnicodeString& text) const { return Long(Call(KORVtDispId::Strings::Add, Arg(text))); }
  void Clear() const { Call(KORVtDispId::Strings::Clear); }
};

class IVtRecord : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetHeaderCount() const { return Long(Get(KORVtDispId::Record::HeaderCount)); }
  KORUnicodeString GetHeaderName(long index) const { return Text(Get(KORVtDispId::Record::HeaderName, LONG(index))); }
  KORVariant GetValue(const KORUnicodeString& column) const { return Call(KORVtDispId::Record::GetValue, Arg(column)); }
  KORUnicodeString GetValueAsString(const KORUnicodeString& column) const {
    return Text(Call(KORVtDispId::Record::GetValueAsString, Arg(column)));
  }
  long GetValueAsInteger(const KORUnicodeString& column) const {
    return Long(Call(KORVtDispId::Record::GetValueAsInteger, Arg(column)));
  }
  double GetValueAsDouble(const KORUnicodeString& column) const {
    return Double(Call(KORVtDispId::Record::GetValueAsDouble, Arg(column)));
  }
  void SetValue(const KORUnicodeString& column, const KORVariant& value) const {
    Call(KORVtDispId::Record::SetValue, Arg(column), value);
  }
  short PrintToFile(const KORUnicodeString& dumpName, const KORUnicodeString& path) const {
    return Status(Call(KORVtDispId::Record::PrintToFile, Arg(dumpName), Arg(path)));
  }
};

// Values are addressed (column, row); typed reads answer a status and fill `out` only on success.
class IVtRecordList : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetHeaderCount() const { return Long(Get(KORVtDispId::RecordList::HeaderCount)); }
  long GetHeaderIndex(const KORUnicodeString& name) const {
    return IsBound() ? Long(Call(KORVtDispId::RecordList::HeaderIndex, Arg(name))) : -1;
  }
  KORUnicodeString GetHeaderName(long index) const { return Text(Get(KORVtDispId::RecordList::HeaderName, LONG(index))); }
  short GetHeaderSize(long index) const { return short(Long(Get(KORVtDispId::RecordList::HeaderSize, LONG(index)))); }
  short GetHeaderType(long index) const { return short(Long(Get(KORVtDispId::RecordList::HeaderType, LONG(index)))); }
  short AddHeader(const KORUnicodeString& name, short size, short typeCode) const {
    return Status(Call(KORVtDispId::RecordList::AddHeader, Arg(name), SHORT(size), SHORT(typeCode)));
  }
  long GetRecordCount() const { return Long(Get(KORVtDispId::RecordList::RecordCount)); }
  short SetValue(const KORUnicodeString& column, long row, const KORVariant& value) const {
    return Status(Call(KORVtDispId::RecordList::SetValue, Arg(column), LONG(row), value));
  }
  short SetValueAsString(const KORUnicodeString& column, long row, const KORUnicodeString& text) const {
    return Status(Call(KORVtDispId::RecordList::SetValueAsString, Arg(column), LONG(row), Arg(text)));
  }
  // The text as the user writes it; a date, time or time stamp column parses it with the format.
  short SetFormattedValueAsString(const KORUnicodeString& column, long row, const KORUnicodeString& format,
                                  const KORUnicodeString& text) const {
    return Status(Call(KORVtDispId::RecordList::SetFormattedValueAsString, Arg(column), LONG(row), Arg(format), Arg(text)));
  }
  short SetValueAsSmallInt(const KORUnicodeString& column, long row, short number) const {
    return Status(Call(KORVtDispId::RecordList::SetValueAsSmallInt, Arg(column), LONG(row), SHORT(number)));
  }
  short SetValueAsInteger(const KORUnicodeString& column, long row, long number) const {
    return Status(Call(KORVtDispId::RecordList::SetValueAsInteger, Arg(column), LONG(row), LONG(number)));
  }
  short SetValueAsDouble(const KORUnicodeString& column, long row, double number) const {
    return Status(Call(KORVtDispId::RecordList::SetValueAsDouble, Arg(column), LONG(row), number));
  }
  short SetValueAsBoolean(const KORUnicodeString& column, long row, bool yes) const {
    return Status(Call(KORVtDispId::RecordList::SetValueAsBoolean, Arg(column), LONG(row), yes));
  }
  KORVariant GetValue(const KORUnicodeString& column, long row) const {
    return Call(KORVtDispId::RecordList::GetValue, Arg(column), LONG(row));
  }
  short GetValueAsString(const KORUnicodeString& column, long row, KORUnicodeString& out) const;
  short GetValueAsInteger(const KORUnicodeString& column, long row, long& out) const;
  short GetValueAsDouble(const KORUnicodeString& column, long row, double& out) const;
  short GetValueAsBoolean(const KORUnicodeString& column, long row, bool& out) const;
  IVtRecord GetRecord(long row) const { return Bind<IVtRecord>(Get(KORVtDispId::RecordList::Record, LONG(row))); }
  // The object a column holds at a row (a list of the operations, in a CheckLocking's "SERV"); null when none.
  KORComPtr<IDispatch> GetValueAsObject(const KORUnicodeString& column, long row) const {
    return Call(KORVtDispId::RecordList::GetValueAsObject, Arg(column), LONG(row)).ToDispatch();
  }
  short CopyVtRecord(const IVtRecord& record, short flag = 0) const {
    return Status(Call(KORVtDispId::RecordList::CopyVtRecord, record.AsArgument(), SHORT(flag)));
  }
  void CopyExternal(const IVtRecordList& other) const { Call(KORVtDispId::RecordList::CopyExternal, other.AsArgument()); }
  void Cat(const IVtRecordList& other, short flag = 1) const {
    Call(KORVtDispId::RecordList::Cat, other.AsArgument(), SHORT(flag));
  }
  void Clear() const { Call(KORVtDispId::RecordList::Clear); }
  void ClearRecords() const { Call(KORVtDispId::RecordList::ClearRecords); }
  short PrintToFile(const KORUnicodeString& dumpName, const KORUnicodeString& path) const {
    return Status(Call(KORVtDispId::RecordList::PrintToFile, Arg(dumpName), Arg(path)));
  }
};

class IVtDatabase : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::Database::Name)); }
  KORUnicodeString GetAlias() const { return Text(Get(KORVtDispId::Database::Alias)); }
  // An opaque token that OpenDatabaseConnection accepts; never the password itself.
  KORUnicodeString GetPassword() const { return Text(Get(KORVtDispId::Database::Password)); }
  KORUnicodeString GetReplicaIdentifier() const { return Text(Get(KORVtDispId::Database::ReplicaIdentifier)); }
  KORUnicodeString GetVersion() const { return Text(Get(KORVtDispId::Database::Version)); }
  KORUnicodeString GetOriginalVersion() const { return Text(Get(KORVtDispId::Database::OriginalVersion)); }
};

class IVtClassAttribute : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::ClassAttribute::Name)); }
  KORUnicodeString GetExternalName() const { return Text(Get(KORVtDispId::ClassAttribute::ExternalName)); }
  short GetType() const { return short(Long(Get(KORVtDispId::ClassAttribute::Type))); }
  short GetSize() const { return short(Long(Get(KORVtDispId::ClassAttribute::Size))); }
  bool GetService() const { return Bool(Get(KORVtDispId::ClassAttribute::Service)); }
  short GetReferencedClassId() const { return short(Long(Get(KORVtDispId::ClassAttribute::ReferencedClassId))); }
  // How a reference to the referenced class is shown (0: by its RQX_ID).
  short GetReferencedProjectionId() const {
    return short(Long(Get(KORVtDispId::ClassAttribute::ReferencedProjectionId)));
  }
};
using IVtClassAttributes = IVtCollection<IVtClassAttribute>;
using IVtAttribute = IVtClassAttribute;

class IVtClass : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  short GetClassId() const { return short(Long(Get(KORVtDispId::Class::ClassId))); }
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::Class::Name)); }
  KORUnicodeString GetTableName() const { return Text(Get(KORVtDispId::Class::TableName)); }
  short GetClassType() const { return short(Long(Get(KORVtDispId::Class::ClassType))); }
  IVtClass GetParentClass() const { return Bind<IVtClass>(Get(KORVtDispId::Class::ParentClass)); }
  IVtClassAttributes GetAttributes() const { return Bind<IVtClassAttributes>(Get(KORVtDispId::Class::Attributes)); }
  bool AttributeExists(const KORUnicodeString& name) const {
    return Bool(Call(KORVtDispId::Class::AttributeExists, Arg(name)));
  }
  // The attributes the PDM's trees show the class's objects by, in order; the parent's when it has none.
  IVtClassAttributes GetDefaultDisplayAttributes() const {
    return Bind<IVtClassAttributes>(Get(KORVtDispId::Class::DefaultDisplayAttributes));
  }
};
using IVtClasses = IVtCollection<IVtClass>;

class IVtOperation : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  short GetId() const { return short(Long(Get(KORVtDispId::Operation::Id))); }
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::Operation::Name)); }
};
using IVtOperations = IVtCollection<IVtOperation>;

class IVtFinishedOperation : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  short GetId() const { return short(Long(Get(KORVtDispId::FinishedOperation::Id))); }
  bool GetCompleted() const { return Bool(Get(KORVtDispId::FinishedOperation::Completed)); }
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::FinishedOperation::Name)); }
};

class IVtClassMechanism : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::ClassMechanism::Name)); }
  short GetId() const { return short(Long(Get(KORVtDispId::ClassMechanism::Id))); }
  short GetClassId() const { return short(Long(Get(KORVtDispId::ClassMechanism::ClassId))); }
  short GetSatelliteClassId() const { return short(Long(Get(KORVtDispId::ClassMechanism::SatelliteClassId))); }
};

class IVtApplicationTool : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::ApplicationTool::Name)); }
  KORUnicodeString GetValue() const { return Text(Get(KORVtDispId::ApplicationTool::Value)); }
  long GetFileTypeObjectId() const { return Long(Get(KORVtDispId::ApplicationTool::FileTypeObjectId)); }
  short GetKind() const { return short(Long(Get(KORVtDispId::ApplicationTool::Kind))); }
  // One of the tool's named values ("DDE_COMMAND_RUN"); empty when it has none of that name.
  KORUnicodeString GetValueByName(const KORUnicodeString& name) const {
    return Text(Call(KORVtDispId::ApplicationTool::ValueByName, Arg(name)));
  }
};

class IVtApplicationTools : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::Collection::Count)); }
  IVtApplicationTool ItemByFileType(long fileTypeObjectId) const {
    return Bind<IVtApplicationTool>(Call(KORVtDispId::ApplicationTools::ItemByFileType, LONG(fileTypeObjectId)));
  }
  // The file type's tool of that kind; unbound when it has none.
  IVtApplicationTool ItemByFileType(long fileTypeObjectId, short kind) const {
    return Bind<IVtApplicationTool>(
        Call(KORVtDispId::ApplicationTools::ItemByFileType, LONG(fileTypeObjectId), SHORT(kind)));
  }
};

class IVtMetaInfo : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtDatabase GetDatabase() const;
  KORUnicodeString GetVersion() const { return Text(Get(KORVtDispId::MetaInfo::Version)); }
  KORUnicodeString GetOriginalVersion() const { return Text(Get(KORVtDispId::MetaInfo::OriginalVersion)); }
  // The database's main class, the project class of its root objects.
  short GetMainClassId() const { return short(Long(Get(KORVtDispId::MetaInfo::MainClassId))); }
  IVtClass GetVtClass(short classId) const { return Bind<IVtClass>(Get(KORVtDispId::MetaInfo::VtClass, SHORT(classId))); }
  IVtClass GetVtClassByName(const KORUnicodeString& name) const {
    return Bind<IVtClass>(Get(KORVtDispId::MetaInfo::VtClassByName, Arg(name)));
  }
  IVtClass GetVtClassByTableName(const KORUnicodeString& name) const {
    return Bind<IVtClass>(Get(KORVtDispId::MetaInfo::VtClassByTableName, Arg(name)));
  }
  IVtClasses GetVtClassesOfType(short classType) const {
    return Bind<IVtClasses>(Get(KORVtDispId::MetaInfo::VtClassesOfType, SHORT(classType)));
  }
  IVtOperation GetVtOperation(short id) const {
    return Bind<IVtOperation>(Get(KORVtDispId::MetaInfo::VtOperation, SHORT(id)));
  }
  IVtOperation GetVtOperationByName(const KORUnicodeString& name) const {
    return Bind<IVtOperation>(Get(KORVtDispId::MetaInfo::VtOperationByName, Arg(name)));
  }
  IVtOperations GetOperationsForClass(short classId) const {
    return Bind<IVtOperations>(Call(KORVtDispId::MetaInfo::OperationsForClass, SHORT(classId)));
  }
  IVtClassMechanism GetClassMechanismByName(const KORUnicodeString& name) const {
    return Bind<IVtClassMechanism>(Call(KORVtDispId::MetaInfo::ClassMechanismByName, Arg(name)));
  }
  IVtApplicationTools GetDefaultApplicationTools() const {
    return Bind<IVtApplicationTools>(Get(KORVtDispId::MetaInfo::DefaultApplicationTools));
  }
  class IVtClassList NewVtClasses() const;
};

class IVtUserMetaInfo : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetUserLogin() const { return Text(Get(KORVtDispId::UserMetaInfo::UserLogin)); }
  bool IsAdministrator() const { return Bool(Get(KORVtDispId::UserMetaInfo::IsAdministrator)); }
  // The user's right to run the operation (by name), whatever object it would run on.
  bool HasRight(const KORUnicodeString& operation) const {
    return Bool(Call(KORVtDispId::UserMetaInfo::HasRight, Arg(operation)));
  }
};

class IVtConfig : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  short SetIniFileName(const KORUnicodeString& name) const {
    return Status(Call(KORVtDispId::Config::SetIniFileName, Arg(name)));
  }
  KORUnicodeString GetIniFileName() const { return Text(Get(KORVtDispId::Config::IniFileName)); }
  // "scope\application\key"; empty when not set.
  KORUnicodeString GetValue(const KORUnicodeString& path) const { return Text(Call(KORVtDispId::Config::GetValue, Arg(path))); }
  short SetValue(const KORUnicodeString& path, const KORUnicodeString& value) const {
    return Status(Call(KORVtDispId::Config::SetValue, Arg(path), Arg(value)));
  }
};

class IVtSessionUtil : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  bool OperationAllowedOnObject(short classId, long objectId, const KORUnicodeString& operation) const {
    return Long(Call(KORVtDispId::SessionUtil::OperationAllowedOnObject, SHORT(classId), LONG(objectId), Arg(operation))) != 0;
  }
  bool OperationAllowedOnObjectAndAuthorized(short classId, long objectId, const KORUnicodeString& operation) const {
    return Long(Call(KORVtDispId::SessionUtil::OperationAllowedOnObjectAndAuthorized, SHORT(classId), LONG(objectId),
                     Arg(operation))) != 0;
  }
  // (section, key), such as ("CONVERTION FORMATS", "DATE"); empty when not set.
  KORUnicodeString CurrentSessionPreference(const KORUnicodeString& section, const KORUnicodeString& key) const {
    return Text(Call(KORVtDispId::SessionUtil::CurrentSessionPreference, Arg(section), Arg(key)));
  }
  // 0 when the vault (id 0 or 1: the session's) holds the file.
  short FileExists(long vaultId, const KORUnicodeString& vaultFolder, const KORUnicodeString& fileName) const {
    return Status(Call(KORVtDispId::SessionUtil::FileExists, LONG(vaultId), Arg(vaultFolder), Arg(fileName)));
  }
  long CopyFileFromVault(long vaultId, const KORUnicodeString& vaultFolder, const KORUnicodeString& fileName,
                         const KORUnicodeString& folder, const KORUnicodeString& name) const {
    return Status(Call(KORVtDispId::SessionUtil::CopyFileFromVault, LONG(vaultId), Arg(vaultFolder), Arg(fileName),
                       Arg(folder), Arg(name)));
  }
  long MoveFileToVault(const KORUnicodeString& folder, const KORUnicodeString& name, long vaultId,
                       const KORUnicodeString& vaultFolder, const KORUnicodeString& vaultName, bool replace) const {
    return Status(Call(KORVtDispId::SessionUtil::MoveFileToVault, Arg(folder), Arg(name), LONG(vaultId), Arg(vaultFolder),
                       Arg(vaultName), replace));
  }
  short CopyFromVault(short classId, long objectId, const KORUnicodeString& targetFolder, KORUnicodeString& path) const;
  // The latest revision of the document kept under that file identity (FILE_NAME) and component name.
  IVtObject GetObjectByFileIdentityAndComponent(const KORUnicodeString& fileId, const KORUnicodeString& component) const;
  // The modification time, in seconds since 1970, of the file the object keeps (in the vault or where it lies).
  long long GetReferencedFileModificationDate(const IVtObject& object) const;
  // Whether the PDM lets the operation run on the object now; the mode is 0.
  bool OperationAllowedOnObject(const IVtObject& object, const IVtOperation& operation, short mode) const;
  // The undo check out of every object of the collection, all or none, carried out as the behaviour says.
  short GroupUndoCheckOutEx(const IVtObjects& objects, const IVtBehavior& behavior) const;
  short ExecuteOperationOnObjectTree(const KORUnicodeString& operation, const IVtRecordList& objects,
                                     const KORUnicodeString& targetFolder) const {
    return Status(Call(KORVtDispId::SessionUtil::ExecuteOperationOnObjectTree, Arg(operation), objects.AsArgument(),
                       Arg(targetFolder)));
  }
  // The operation on the object and, with `tree` set, every document below it (a life-cycle operation: those
  // in a state it starts from), without dialog; 0 done, else the PDM's refusal or failure (nothing changed by
  // a refusal). Of the two lists, the one with a row holds the parameters ("CopyFile": the target DIRECTORY,
  // or CAD_REF_DIRECTORY; a check out or new release: DIRECTORY); the other, when given, gets one row per
  // object a copy treated (CLASS_ID, OBJECT_ID, FILE_NAME: the path of its file).
  short ExecuteOperationOnObjectTree(const IVtObject& object, const IVtOperation& operation, bool tree,
                                     const IVtRecordList& first, const IVtRecordList& second) const;
  // The operation on the tree of each object of the collection: row i of `trees` (CLASS_ID, OBJECT_ID,
  // DIRECTORY, CAD_REF_DIRECTORY, OPERATION_ID) gives the i-th tree its target folder; `results` row 0 the
  // default folder (DIRECTORY) for rows without one. All trees or none.
  short ExecuteOperationOnTrees(const IVtObjects& objects, const IVtRecordList& trees, const IVtRecordList& results) const;
};

class IVtFile : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetPath() const { return Text(Get(KORVtDispId::File::Path)); }
  long GetFileVersion() const { return Long(Get(KORVtDispId::File::FileVersion)); }
  KORUnicodeString GetFileId() const { return Text(Get(KORVtDispId::File::FileId)); }
  KORUnicodeString GetPrimaryComponentName() const { return Text(Get(KORVtDispId::File::PrimaryComponentName)); }
  bool GetExistsInCatalog() const { return Bool(Get(KORVtDispId::File::ExistsInCatalog)); }
  bool GetExistsInFileSystem() const { return Bool(Get(KORVtDispId::File::ExistsInFileSystem)); }
  // A file being registered (IVtSmFiles::Add): the identity of the PDM document it holds, and whether the
  // catalogue's next Update records it.
  void SetFileId(const KORUnicodeString& fileId) const { Put(KORVtDispId::File::FileId, Arg(fileId)); }
  void MarkToSynchronizeWithServer(bool mark) const { Call(KORVtDispId::File::MarkToSynchronizeWithServer, mark); }
  class IVtFileMasks GetMasks() const;
};

class IVtFileMasks : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::FileMasks::Count)); }
  void Add(const KORUnicodeString& mask) const { Call(KORVtDispId::FileMasks::Add, Arg(mask)); }
};
inline IVtFileMasks IVtFile::GetMasks() const { return Bind<IVtFileMasks>(Get(KORVtDispId::File::Masks)); }

// The files a catalogue Update registers, each made by Add from its local path.
class IVtSmFiles : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtFile Add(const KORUnicodeString& path) const { return Bind<IVtFile>(Call(KORVtDispId::SmFiles::Add, Arg(path))); }
  long GetCount() const { return Long(Get(KORVtDispId::SmFiles::Count)); }
};

class IVtSmReferences : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
};

// Return code 0: the path is catalogued; 1: a file the catalogue does not know; 2: neither.
class IVtResultItem : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetReturnCode() const { return IsBound() ? Long(Get(KORVtDispId::ResultItem::ReturnCode)) : 2; }
  IVtFile GetVtFile() const { return Bind<IVtFile>(Get(KORVtDispId::ResultItem::VtFile)); }
};

class IVtResultItems : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::ResultItems::Count)); }
  IVtResultItem GetItem(long index) const { return Bind<IVtResultItem>(Get(KORVtDispId::ResultItems::Item, LONG(index))); }
};

class IVtFileIdentifiers : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  void SetKeyType(short type) const { Put(KORVtDispId::FileIdentifiers::KeyType, KORVariant(SHORT(type))); }
  void Add(const KORUnicodeString& fileId) const { Call(KORVtDispId::FileIdentifiers::Add, Arg(fileId)); }
  long GetCount() const { return Long(Get(KORVtDispId::FileIdentifiers::Count)); }
};

class IVtRetrieveFilter : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
};

class IVtFileCatalog : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtFileIdentifiers NewVtFileIdentifiers() const {
    return Bind<IVtFileIdentifiers>(Call(KORVtDispId::FileCatalog::NewVtFileIdentifiers));
  }
  IVtRetrieveFilter NewVtRetrieveFilter() const { return Bind<IVtRetrieveFilter>(Call(KORVtDispId::FileCatalog::NewVtRetrieveFilter)); }
  IVtResultItems GetFileItems(const IVtFileIdentifiers& identifiers, const IVtRetrieveFilter& filter) const {
    return Bind<IVtResultItems>(Call(KORVtDispId::FileCatalog::FileItems, identifiers.AsArgument(), filter.AsArgument()));
  }
  bool IsPartOfSharedWorkspace(const KORUnicodeString& folder) const {
    return Bool(Call(KORVtDispId::FileCatalog::IsPartOfSharedWorkspace, Arg(folder)));
  }
  IVtSmFiles NewSmFiles() const { return Bind<IVtSmFiles>(Call(KORVtDispId::FileCatalog::NewSmFiles)); }
  IVtSmReferences NewSmReferences() const {
    return Bind<IVtSmReferences>(Call(KORVtDispId::FileCatalog::NewSmReferences));
  }
  // Records the marked files (each at its path holds the document of its file id); 0 when done.
  short Update(const IVtSmFiles& files, const IVtSmReferences& references, bool checkIn, bool force) const {
    return Status(Call(KORVtDispId::FileCatalog::Update, files.AsArgument(), references.AsArgument(), checkIn, force));
  }
};

class IVtClientContext : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtFileCatalog FileCatalog() const { return Bind<IVtFileCatalog>(Get(KORVtDispId::ClientContext::FileCatalog)); }
  short Initialize(const KORUnicodeString& applicationName) const {
    return Status(Call(KORVtDispId::ClientContext::Initialize, Arg(applicationName)));
  }
};

class IVtClientContextService : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtClientContext GetClientContext() const {
    return Bind<IVtClientContext>(Call(KORVtDispId::ClientContextService::ClientContext));
  }
};

class IVtVault : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetId() const { return Long(Get(KORVtDispId::Vault::Id)); }
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::Vault::Name)); }
  KORUnicodeString GetFolder() const { return Text(Get(KORVtDispId::Vault::Folder)); }
};

class IVtVaults : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::Vaults::Count)); }
  IVtVault GetItem(long index) const { return Bind<IVtVault>(Get(KORVtDispId::Vaults::Item, LONG(index))); }
  // Whether the session reaches vaults of other sites.
  bool HasRemoteVaults() const { return Bool(Call(KORVtDispId::Vaults::HasRemoteVaults)); }
};

class IVtObjects;

// The GUI store's multiple operations show the PDM's life-cycle dialog when asked and raise the life-cycle
// events; they answer the first failure's status (6 when the dialog was cancelled).
// A collection of class ids; IndexOf answers -1 for a class it does not hold.
class IVtClassList : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::ClassList::Count)); }
  short GetItem(long index) const { return short(Long(Get(KORVtDispId::ClassList::Item, LONG(index)))); }
  void Add(short classId) const { Call(KORVtDispId::ClassList::Add, SHORT(classId)); }
  long IndexOf(short classId) const { return Long(Call(KORVtDispId::ClassList::IndexOf, SHORT(classId))); }
};

// One control of a PDM dialog.
class IVtGUIProperty : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  void SetVisible(bool visible) const { Put(KORVtDispId::GUIProperty::Visible, KORVariant(visible)); }
  void SetEnabled(bool enabled) const { Put(KORVtDispId::GUIProperty::Enabled, KORVariant(enabled)); }
  void SetChecked(bool checked) const { Put(KORVtDispId::GUIProperty::Checked, KORVariant(checked)); }
  bool GetChecked() const { return Bool(Get(KORVtDispId::GUIProperty::Checked)); }
};

class IVtControlsProperties : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtGUIProperty CreateGUIPropertyByName(const KORUnicodeString& name) const {
    return Bind<IVtGUIProperty>(Call(KORVtDispId::ControlsProperties::CreateGUIPropertyByName, Arg(name)));
  }
};

// The PDM's open dialog: ShowModal answers, and ModalResult holds, 1 when the person chose objects (OK).
class IVtOpenDialog : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  void SetCaption(const KORUnicodeString& caption) const { Put(KORVtDispId::OpenDialog::Caption, Arg(caption)); }
  void SetAllowMultipleSelection(bool allow) const { Put(KORVtDispId::OpenDialog::AllowMultipleSelection, KORVariant(allow)); }
  IVtControlsProperties GetControlsProperties() const {
    return Bind<IVtControlsProperties>(Get(KORVtDispId::OpenDialog::ControlsProperties));
  }
  IVtObject GetSelectedMainClassObject() const;
  void SetSelectedMainClassObject(const IVtObject& object) const;
  void SetClasses(const IVtClassList& classes) const { Put(KORVtDispId::OpenDialog::Classes, classes.AsArgument()); }
  long ShowModal() const { return Long(Call(KORVtDispId::OpenDialog::ShowModal)); }
  long GetModalResult() const { return Long(Get(KORVtDispId::OpenDialog::ModalResult)); }
  IVtObjects GetSelectedObjects() const;
};

class IVtGUIStore : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtOpenDialog NewOpenDialog() const { return Bind<IVtOpenDialog>(Call(KORVtDispId::GUIStore::NewOpenDialog)); }
  // The PDM's select-on-query (find) dialog; unbound when nothing was chosen.
  IVtObjects SelectObjectOnQuery() const;
  short MultipleCheckOut(const IVtObjects& objects, const IVtRecordList& parameters, const IVtRecordList& results,
                         bool showDialog) const;
  short MultipleNewRelease(const IVtObjects& objects, const IVtRecordList& parameters, const IVtRecordList& results,
                           bool showDialog) const;
  // The files of the objects into the session's work folder, all or none; row k of `request` names the
  // operation of the k-th object (OPERATION_ID) and gets the folder its file went to (DIRECTORY); `answer`
  // one row per object. Answers 1 when every file was brought, 0 when none was.
  short MultipleGet(const IVtObjects& objects, const IVtRecordList& request, const IVtRecordList& answer,
                    bool showDialog) const;
};

// A life-cycle view: set its objects and operation (and DIRECTORY in its parameters), then Run it.
class IVtLifeCycleView : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtRecordList GetParameters() const { return Bind<IVtRecordList>(Get(KORVtDispId::LifeCycleView::Parameters)); }
  void SetObjects(const IVtObjects& objects) const;
  void SetMode(long mode) const { Put(KORVtDispId::LifeCycleView::Mode, KORVariant(LONG(mode))); }
  void SetOperation(const IVtOperation& operation) const { Put(KORVtDispId::LifeCycleView::Operation, operation.AsArgument()); }
  short Run() const { return Status(Call(KORVtDispId::LifeCycleView::Run)); }
};

// A view window of the PDM client. Window states: 0 hidden, 1 normal, 2 minimised, 3 maximised. Style 0 is a
// window of the client's own workspace; new windows have style 1.
class IVtViewWindow : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  void Close() const { Call(KORVtDispId::ViewWindow::Close); }
  long GetStyle() const { return Long(Get(KORVtDispId::ViewWindow::Style)); }
  void SetStyle(long style) const { Put(KORVtDispId::ViewWindow::Style, KORVariant(LONG(style))); }
  long GetWindowState() const { return Long(Get(KORVtDispId::ViewWindow::WindowState)); }
  void SetWindowState(long state) const { Put(KORVtDispId::ViewWindow::WindowState, KORVariant(LONG(state))); }
  KORUnicodeString GetTitle() const { return Text(Get(KORVtDispId::ViewWindow::Title)); }
  void SetTitle(const KORUnicodeString& title) const { Put(KORVtDispId::ViewWindow::Title, Arg(title)); }
};
// The view windows open now, in opening order from 0; closing one moves the later ones down.
using IVtViewWindows = IVtCollection<IVtViewWindow>;

class IVtGUIServices : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtViewWindows GetSmViewWindows() const { return Bind<IVtViewWindows>(Get(KORVtDispId::GUIServices::ViewWindows)); }
  IVtViewWindow NewViewWindow() const { return Bind<IVtViewWindow>(Call(KORVtDispId::GUIServices::NewViewWindow)); }
  IVtGUIStore GetGUIStore() const { return Bind<IVtGUIStore>(Get(KORVtDispId::GUIServices::GUIStore)); }
  IVtLifeCycleView NewLifeCycleView() const { return Bind<IVtLifeCycleView>(Call(KORVtDispId::GUIServices::NewLifeCycleView)); }
};

class IVtCadFileType : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::CadFileType::Name)); }
  KORUnicodeString GetFileType() const { return Text(Get(KORVtDispId::CadFileType::FileType)); }
  KORUnicodeString GetExtension() const { return Text(Get(KORVtDispId::CadFileType::Extension)); }
  long GetObjectId() const { return Long(Get(KORVtDispId::CadFileType::ObjectId)); }
  short GetManagedClassId() const { return short(Long(Get(KORVtDispId::CadFileType::ManagedClassId))); }
  KORUnicodeString GetIntegrationBehavior() const { return Text(Get(KORVtDispId::CadFileType::IntegrationBehavior)); }
};
using IVtCadFileTypes = IVtCollection<IVtCadFileType>;

// The mapping definition. A class mapping that is updatable lets the host write the PDM attribute; a group
// property that is updatable lets the PDM write the host property. Changing the definition is the PDM
// administrator's right: Save answers 1 for anyone else and changes nothing.
class IVtClassMapping : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  short GetClassId() const { return short(Long(Get(KORVtDispId::ClassMapping::ClassId))); }
  IVtClass GetVtClass() const { return Bind<IVtClass>(Get(KORVtDispId::ClassMapping::VtClass)); }
  void SetVtClass(const IVtClass& vtClass) const { Put(KORVtDispId::ClassMapping::VtClass, vtClass.AsArgument()); }
  IVtClassAttribute GetAttribute() const { return Bind<IVtClassAttribute>(Get(KORVtDispId::ClassMapping::Attribute)); }
  void SetAttribute(const IVtClassAttribute& attribute) const {
    Put(KORVtDispId::ClassMapping::Attribute, attribute.AsArgument());
  }
  short GetMaxLength() const { return short(Long(Get(KORVtDispId::ClassMapping::MaxLength))); }
  bool GetUpdatable() const { return Bool(Get(KORVtDispId::ClassMapping::Updatable)); }
  void SetUpdatable(bool on) const { Put(KORVtDispId::ClassMapping::Updatable, KORVariant(on)); }
  short Save() const { return Status(Call(KORVtDispId::ClassMapping::Save)); }
};
using IVtClassesMappings = IVtCollection<IVtClassMapping>;

class IVtGroupProperty : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::GroupProperty::Name)); }
  void SetName(const KORUnicodeString& name) const { Put(KORVtDispId::GroupProperty::Name, Arg(name)); }
  short GetType() const { return short(Long(Get(KORVtDispId::GroupProperty::Type))); }
  bool GetUpdatable() const { return Bool(Get(KORVtDispId::GroupProperty::Updatable)); }
  void SetUpdatable(bool on) const { Put(KORVtDispId::GroupProperty::Updatable, KORVariant(on)); }
  IVtClassesMappings GetMappings() const { return Bind<IVtClassesMappings>(Get(KORVtDispId::GroupProperty::Mappings)); }
  short Save() const { return Status(Call(KORVtDispId::GroupProperty::Save)); }
};
using IVtGroupProperties = IVtCollection<IVtGroupProperty>;

class IVtPropertyGroup : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::PropertyGroup::Name)); }
  void SetName(const KORUnicodeString& name) const { Put(KORVtDispId::PropertyGroup::Name, Arg(name)); }
  IVtGroupProperties GetProperties() const { return Bind<IVtGroupProperties>(Get(KORVtDispId::PropertyGroup::Properties)); }
  short Save() const { return Status(Call(KORVtDispId::PropertyGroup::Save)); }
};
using IVtPropertyGroups = IVtCollection<IVtPropertyGroup>;

class IVtPropertyGroupType : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::PropertyGroupType::Name)); }
  IVtPropertyGroups GetGroups() const { return Bind<IVtPropertyGroups>(Get(KORVtDispId::PropertyGroupType::Groups)); }
};
using IVtPropertyGroupTypes = IVtCollection<IVtPropertyGroupType>;

class IVtSpecificIntegrationStore : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  KORUnicodeString GetName() const { return Text(Get(KORVtDispId::SpecificIntegrationStore::Name)); }
  // The application name of the integration the store serves.
  KORUnicodeString GetIntegrationName() const {
    return Text(Get(KORVtDispId::SpecificIntegrationStore::IntegrationName));
  }
  IVtCadFileTypes GetCadFileTypes() const {
    return Bind<IVtCadFileTypes>(Get(KORVtDispId::SpecificIntegrationStore::CadFileTypes));
  }
  // The class identifiers managed under an integration behaviour.
  std::vector<short> GetManagedClasses(const KORUnicodeString& behavior) const;
  IVtPropertyGroupTypes GetPropertyGroupTypes() const {
    return Bind<IVtPropertyGroupTypes>(Get(KORVtDispId::SpecificIntegrationStore::PropertyGroupTypes));
  }
};

class IVtIntegrationStore : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  // Non-zero when the integration of that application name is registered in the database.
  short IntegrationRegistered(const KORUnicodeString& applicationName) const {
    return short(Long(Call(KORVtDispId::IntegrationStore::IntegrationRegistered, Arg(applicationName))));
  }
  IVtSpecificIntegrationStore GetSpecificIntegrationStore(const KORUnicodeString& applicationName) const {
    return Bind<IVtSpecificIntegrationStore>(
        Call(KORVtDispId::IntegrationStore::SpecificIntegrationStore, Arg(applicationName)));
  }
  // New objects of the mapping definition, saved (with the new objects they belong to) by their Save.
  IVtPropertyGroup NewPropertyGroup(const IVtPropertyGroupType& groupType) const {
    return Bind<IVtPropertyGroup>(Call(KORVtDispId::IntegrationStore::NewPropertyGroup, groupType.AsArgument()));
  }
  IVtGroupProperty NewGroupProperty(const IVtPropertyGroup& group) const {
    return Bind<IVtGroupProperty>(Call(KORVtDispId::IntegrationStore::NewGroupProperty, group.AsArgument()));
  }
  IVtClassMapping NewGroupPropertyMapping(const IVtGroupProperty& property) const {
    return Bind<IVtClassMapping>(Call(KORVtDispId::IntegrationStore::NewGroupPropertyMapping, property.AsArgument()));
  }
};

class IVtBehavior : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtBehavior Clone() const { return Bind<IVtBehavior>(Call(KORVtDispId::Behavior::Clone)); }
  void SetInvokeScripts(bool on) const { Put(KORVtDispId::Behavior::InvokeScripts, KORVariant(on)); }
  bool GetInvokeScripts() const { return Bool(Get(KORVtDispId::Behavior::InvokeScripts)); }
  void SetConfirmOperations(short mode) const { Put(KORVtDispId::Behavior::ConfirmOperations, KORVariant(SHORT(mode))); }
  void SetConfirmAttachedFileDeletion(short mode) const {
    Put(KORVtDispId::Behavior::ConfirmAttachedFileDeletion, KORVariant(SHORT(mode)));
  }
  void SetCheckLinksOnDelete(short mode) const { Put(KORVtDispId::Behavior::CheckLinksOnDelete, KORVariant(SHORT(mode))); }
  void SetCheckAttachedFileChanged(short mode) const {
    Put(KORVtDispId::Behavior::CheckAttachedFileChanged, KORVariant(SHORT(mode)));
  }
};

class IVtQueryRoles : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::QueryList::Count)); }
  void Add(short classId, const KORUnicodeString& name) const { Call(KORVtDispId::QueryList::Add, SHORT(classId), Arg(name)); }
};

class IVtQueryResultAttributes : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::QueryList::Count)); }
  void Add(const KORUnicodeString& attribute, const KORUnicodeString& role, short flag) const {
    Call(KORVtDispId::QueryList::Add, Arg(attribute), Arg(role), SHORT(flag));
  }
};

class IVtQueryConditions : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::QueryList::Count)); }
  // (attribute, comparison such as "=" or "LIKE", value, connector "AND" or "OR" before it).
  void Add(const KORUnicodeString& attribute, const KORUnicodeString& comparison, const KORVariant& value,
           const KORUnicodeString& connector = "AND") const {
    Call(KORVtDispId::QueryList::Add, Arg(attribute), Arg(comparison), value, Arg(connector));
  }
  void Clear() const { Call(KORVtDispId::QueryList::Clear); }
};

class IVtQueryOrder : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::QueryList::Count)); }
  void Add(const KORUnicodeString& attribute, const KORUnicodeString& role) const {
    Call(KORVtDispId::QueryList::Add, Arg(attribute), Arg(role));
  }
};

class IVtQueryDefinition : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtQueryRoles GetRoles() const { return Bind<IVtQueryRoles>(Get(KORVtDispId::QueryDefinition::Roles)); }
  IVtQueryResultAttributes GetSelect() const {
    return Bind<IVtQueryResultAttributes>(Get(KORVtDispId::QueryDefinition::Select));
  }
  IVtQueryConditions GetConditions() const { return Bind<IVtQueryConditions>(Get(KORVtDispId::QueryDefinition::Conditions)); }
  IVtQueryOrder GetOrder() const { return Bind<IVtQueryOrder>(Get(KORVtDispId::QueryDefinition::Order)); }
};

class IVtQuery : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtQueryDefinition GetDefinition() const { return Bind<IVtQueryDefinition>(Get(KORVtDispId::Query::Definition)); }
  short Run() const { return Status(Call(KORVtDispId::Query::Run)); }
  IVtRecordList GetResult() const { return Bind<IVtRecordList>(Get(KORVtDispId::Query::Result)); }
};

class IVtSimpleQuery : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  void SetSelectStatement(const KORUnicodeString& text) const { Put(KORVtDispId::SimpleQuery::SelectStatement, Arg(text)); }
  KORUnicodeString GetSelectStatement() const { return Text(Get(KORVtDispId::SimpleQuery::SelectStatement)); }
  void SetMaxRecords(long count) const { Put(KORVtDispId::SimpleQuery::MaxRecords, KORVariant(LONG(count))); }
  // A text that is not one read-only SELECT is the PDM's exception.
  short Run() const { return Status(Call(KORVtDispId::SimpleQuery::Run)); }
  IVtRecordList GetQueryResult() const { return Bind<IVtRecordList>(Get(KORVtDispId::SimpleQuery::QueryResult)); }
  // The values of the statement's "$NAME" parameters: column NAME of row 0, bound when the query runs.
  IVtRecordList GetParameters() const { return Bind<IVtRecordList>(Get(KORVtDispId::SimpleQuery::Parameters)); }
};

class IVtObjects;

class IVtNote : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  short GetKind() const { return short(Long(Get(KORVtDispId::Note::Kind))); }
  KORUnicodeString GetText() const { return Text(Get(KORVtDispId::Note::Text)); }
  KORUnicodeString GetAuthor() const { return Text(Get(KORVtDispId::Note::Author)); }
  // Seconds since 1970.
  long GetDate() const { return Long(Get(KORVtDispId::Note::Date)); }
};

// An object's notes, oldest first.
using IVtNotes = IVtCollection<IVtNote>;

class IVtObject : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  short GetClassId() const { return short(Long(Get(KORVtDispId::Object::ClassId))); }
  long GetObjectId() const { return Long(Get(KORVtDispId::Object::ObjectId)); }
  void SetObjectId(long objectId) const { Put(KORVtDispId::Object::ObjectId, KORVariant(LONG(objectId))); }
  IVtClass GetVtClass() const { return Bind<IVtClass>(Get(KORVtDispId::Object::VtClass)); }
  void AddAllAttributes() const { Call(KORVtDispId::Object::AddAllAttributes); }
  // One name, or several each followed by ";".
  short AddAttributes(const KORUnicodeString& names) const { return Status(Call(KORVtDispId::Object::AddAttributes, Arg(names))); }
  short Retrieve() const { return Status(Call(KORVtDispId::Object::Retrieve)); }
  short RetrieveAttributes() const { return Status(Call(KORVtDispId::Object::RetrieveAttributes)); }
  IVtRecord GetData() const { return Bind<IVtRecord>(Get(KORVtDispId::Object::Data)); }
  short SetValue(const KORUnicodeString& name, const KORVariant& value) const {
    return Status(Call(KORVtDispId::Object::SetValue, Arg(name), value));
  }
  short Update() const { return Status(Call(KORVtDispId::Object::Update)); }
  short UpdateEx(const IVtBehavior& behavior) const {
    return Status(Call(KORVtDispId::Object::UpdateEx, behavior.AsArgument()));
  }
  IVtObject Clone() const { return Bind<IVtObject>(Call(KORVtDispId::Object::Clone)); }
  IVtObject RetrieveLastRevisionObject(long mode) const {
    return Bind<IVtObject>(Call(KORVtDispId::Object::RetrieveLastRevisionObject, LONG(mode)));
  }
  IVtObjects RetrieveAllRevisions() const;
  IVtObjects RetrieveChildrenAndLinks(const IVtRecordList& links) const;
  IVtObjects RetrieveRelations(const IVtQueryDefinition& query) const;
  IVtObjects CommonFileObjects(const IVtRecordList& list, bool latestOnly) const;
  short DeleteEx(const IVtBehavior& behavior) const {
    return Status(Call(KORVtDispId::Object::DeleteEx, behavior.AsArgument()));
  }
  IVtNotes GetNotes() const { return Bind<IVtNotes>(Get(KORVtDispId::Object::Notes)); }
  short AddNote(short kind, const KORUnicodeString& text) const {
    return Status(Call(KORVtDispId::Object::AddNote, SHORT(kind), Arg(text)));
  }
};

class IVtObjects : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::Objects::Count)); }
  IVtObject GetItem(long index) const { return Bind<IVtObject>(Get(KORVtDispId::Objects::Item, LONG(index))); }
  void Add(const IVtObject& object) const { Call(KORVtDispId::Objects::Add, object.AsArgument()); }
  IVtRecordList GetData() const { return Bind<IVtRecordList>(Get(KORVtDispId::Objects::Data)); }
};

inline IVtClassList IVtMetaInfo::NewVtClasses() const {
  return Bind<IVtClassList>(Call(KORVtDispId::MetaInfo::NewVtClasses));
}
inline IVtObject IVtOpenDialog::GetSelectedMainClassObject() const {
  return Bind<IVtObject>(Get(KORVtDispId::OpenDialog::SelectedMainClassObject));
}
inline void IVtOpenDialog::SetSelectedMainClassObject(const IVtObject& object) const {
  Put(KORVtDispId::OpenDialog::SelectedMainClassObject, object.AsArgument());
}
inline IVtObjects IVtGUIStore::SelectObjectOnQuery() const {
  return Bind<IVtObjects>(Call(KORVtDispId::GUIStore::SelectObjectOnQuery));
}
inline IVtObjects IVtOpenDialog::GetSelectedObjects() const {
  return Bind<IVtObjects>(Get(KORVtDispId::OpenDialog::SelectedObjects));
}

class IVtLookUpObject : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetId() const { return Long(Get(KORVtDispId::LookUpObject::Id)); }
  KORUnicodeString GetUniqueName() const { return Text(Get(KORVtDispId::LookUpObject::UniqueName)); }
  KORUnicodeString GetDisplayName() const { return Text(Get(KORVtDispId::LookUpObject::DisplayName)); }
  // With flag 1 the display name; with 0 the unique name (for a referenced object: its RQX_ID).
  KORUnicodeString GetDisplayValue(short flag) const {
    return Text(Call(KORVtDispId::LookUpObject::DisplayValue, SHORT(flag)));
  }
};

class IVtLookUpObjects : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetCount() const { return Long(Get(KORVtDispId::LookUpObjects::Count)); }
  IVtLookUpObject GetItem(long index) const { return Bind<IVtLookUpObject>(Get(KORVtDispId::LookUpObjects::Item, LONG(index))); }
  IVtLookUpObject ItemByUniqueName(const KORUnicodeString& name) const {
    return Bind<IVtLookUpObject>(Call(KORVtDispId::LookUpObjects::ItemByUniqueName, Arg(name)));
  }
};

class IVtObjectStore : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtObject NewObject(short classId) const { return Bind<IVtObject>(Call(KORVtDispId::ObjectStore::NewObject, SHORT(classId))); }
  IVtObjects NewObjects() const { return Bind<IVtObjects>(Call(KORVtDispId::ObjectStore::NewObjects)); }
  IVtObject RetrieveObject(short classId, long objectId) const {
    return Bind<IVtObject>(Call(KORVtDispId::ObjectStore::RetrieveObject, SHORT(classId), LONG(objectId)));
  }
  IVtQuery NewQuery() const { return Bind<IVtQuery>(Call(KORVtDispId::ObjectStore::NewQuery)); }
  // One object per row of the list, in its order, named by its CLASS_ID and OBJECT_ID; with `retrieve` set
  // each with all its attributes read (an object the PDM does not hold keeps its place, with no data).
  IVtObjects ObjectsFromData(const IVtRecordList& list, bool retrieve) const;
  IVtSimpleQuery NewSimpleQuery() const { return Bind<IVtSimpleQuery>(Call(KORVtDispId::ObjectStore::NewSimpleQuery)); }
  IVtQueryDefinition NewQueryDefinition() const {
    return Bind<IVtQueryDefinition>(Call(KORVtDispId::ObjectStore::NewQueryDefinition));
  }
  IVtBehavior GetDefaultBehavior() const { return Bind<IVtBehavior>(Get(KORVtDispId::ObjectStore::DefaultBehavior)); }
  IVtLookUpObjects GetLookUpList(short classId) const {
    return Bind<IVtLookUpObjects>(Call(KORVtDispId::ObjectStore::LookUpList, SHORT(classId)));
  }
  IVtLookUpObject GetVtLookUp(short classId, long id) const {
    return Bind<IVtLookUpObject>(Call(KORVtDispId::ObjectStore::VtLookUp, SHORT(classId), LONG(id)));
  }
  // What a reference attribute to the class holding `value` points to, shown by the projection.
  IVtLookUpObject GetVtClassReferenceObject(short classId, long value, short projectionId) const {
    return Bind<IVtLookUpObject>(
        Call(KORVtDispId::ObjectStore::VtClassReferenceObject, SHORT(classId), LONG(value), SHORT(projectionId)));
  }
};

inline IVtObjects IVtObjectStore::ObjectsFromData(const IVtRecordList& list, bool retrieve) const {
  return Bind<IVtObjects>(Call(KORVtDispId::ObjectStore::ObjectsFromData, list.AsArgument(), retrieve));
}

class IVtSession : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtDatabase GetDatabase() const { return Bind<IVtDatabase>(Get(KORVtDispId::Session::Database)); }
  short OpenDatabaseConnection(const KORUnicodeString& alias, const KORUnicodeString& password, short mode = 1) const {
    return Status(Call(KORVtDispId::Session::OpenDatabaseConnection, Arg(alias), Arg(password), SHORT(mode)));
  }
  IVtVariantList GetGlobalData() const { return Bind<IVtVariantList>(Get(KORVtDispId::Session::GlobalData)); }
  long GetUsid() const { return Long(Get(KORVtDispId::Session::Usid)); }
  void Close() const { Call(KORVtDispId::Session::Close); }
  IVtMetaInfo GetMetaInfo() const { return Bind<IVtMetaInfo>(Get(KORVtDispId::Session::MetaInfo)); }
  IVtUserMetaInfo GetUserMetaInfo() const { return Bind<IVtUserMetaInfo>(Get(KORVtDispId::Session::UserMetaInfo)); }
  IVtConfig GetConfig() const { return Bind<IVtConfig>(Get(KORVtDispId::Session::Config)); }
  IVtObjectStore GetObjectStore() const { return Bind<IVtObjectStore>(Get(KORVtDispId::Session::ObjectStore)); }
  // A service by name ("VtUtil" the session utility); the object answered, null for an unknown name.
  KORComPtr<IDispatch> GetService(const KORUnicodeString& name) const {
    return Call(KORVtDispId::Session::Service, Arg(name)).ToDispatch();
  }
  IVtStrings NewVtStrings() const { return Bind<IVtStrings>(Call(KORVtDispId::Session::NewVtStrings)); }
  KORUnicodeString GetSessionName() const { return Text(Get(KORVtDispId::Session::SessionName)); }
  // The engine of the client the session runs in.
  IVtEngine GetEngine() const;
};

// The PDM's screens of the integration's own set-up, shown to the session's user.
class IVtIntegrationGUIStore : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
};

class IVtCADInterface : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtSession GetSession() const { return Bind<IVtSession>(Get(KORVtDispId::CADInterface::Session)); }
  // 0 logged in, 6 cancelled; an empty user and password ask the PDM's login dialog.
  short UserLogin(const KORUnicodeString& applicationName, const KORUnicodeString& user,
                  const KORUnicodeString& password) const {
    return Status(Call(KORVtDispId::CADInterface::UserLogin, Arg(applicationName), Arg(user), Arg(password)));
  }
  short Initialize(const KORUnicodeString& applicationName) const {
    return Status(Call(KORVtDispId::CADInterface::Initialize, Arg(applicationName)));
  }
  short Terminate() const { return Status(Call(KORVtDispId::CADInterface::Terminate)); }
  KORUnicodeString GetDefaultWorkFolder() const { return Text(Get(KORVtDispId::CADInterface::DefaultWorkFolder)); }
  KORUnicodeString GetTemporaryFolder() const { return Text(Get(KORVtDispId::CADInterface::TemporaryFolder)); }
  // Makes ready for editing the file of a new or checked-out object where it lies: 0, or the PDM's refusal
  // (checked out by someone else, in the vault, no right).
  short CheckOutForEdit(long objectId, short classId) const {
    return Status(Call(KORVtDispId::CADInterface::CheckOutForEdit, LONG(objectId), SHORT(classId)));
  }
  IVtIntegrationStore GetIntegrationStore() const {
    return Bind<IVtIntegrationStore>(Get(KORVtDispId::CADInterface::IntegrationStore));
  }
  IVtIntegrationGUIStore GetIntegrationGUIStore() const {
    return Bind<IVtIntegrationGUIStore>(Get(KORVtDispId::CADInterface::IntegrationGUIStore));
  }
  // The current project the integration files documents under (0 and 0 when none).
  short GetProject(long& objectId, short& classId) const;
  short SetProjectById(long objectId, short classId) const {
    return Status(Call(KORVtDispId::CADInterface::SetProjectById, LONG(objectId), SHORT(classId)));
  }
  void SetMainWindowHandle(HWND window, bool useMainWindow) const {
    Call(KORVtDispId::CADInterface::SetMainWindowHandle, KORVariant(static_cast<double>(reinterpret_cast<std::intptr_t>(window))),
         useMainWindow);
  }
  // The attribute values the last Save or OdmaSave left out while storing the others: one row each, with
  // ATTRIBUTE_NAME and REASON.
  IVtRecordList GetRefusedValues() const {
    return Bind<IVtRecordList>(Get(KORVtDispId::CADInterface::RefusedValues));
  }
  // Row 0 of the list names the document; on success it holds REVISION_STG, UNDER_OPERATION, STATE, CLASS_ID
  // and OBJECT_ID. 10 when nothing is found.
  short FindObject(const IVtRecordList& list) const {
    return Status(Call(KORVtDispId::CADInterface::FindObject, list.AsArgument()));
  }
  short FindObject(const IVtRecordList& list, long& objectId, short& classId) const;
  // The state of the document row 0 of the list names; -1 when the PDM has none.
  short GetObjectState(const IVtRecordList& list) const {
    return IsBound() ? short(Long(Call(KORVtDispId::CADInterface::GetObjectState, list.AsArgument()))) : short(-1);
  }
  IVtClass GetSatelliteClassByCLB(short linkClassId, short mechanismId) const {
    return Bind<IVtClass>(Call(KORVtDispId::CADInterface::SatelliteClassByCLB, SHORT(linkClassId), SHORT(mechanismId)));
  }
  // The instance satellite objects of a link (a PDM object of the link class whose identifier is the
  // link's), each with its RQX_INSTANCE_NAME and position numbers as data; unbound when there is no such link.
  IVtObjects RetrieveSatelliteObjects(const IVtObject& link, const IVtClass& satelliteClass) const;
  short IsOperationAllowed(short classId, long objectId, const KORUnicodeString& operation) const {
    return Status(Call(KORVtDispId::CADInterface::IsOperationAllowed, SHORT(classId), LONG(objectId), Arg(operation)));
  }
  // Whether the operation of that code (1 SAVE, 2 CHECKOUT, 3 CHECKIN, 4 APPROVE, 5 NEWRELEASE, 6 FREEZE)
  // may run now on the document row 0 of the list names: 1 allowed, 0 not (any other code, or no such
  // document for an operation other than SAVE).
  short IsOperationAllowed(const IVtRecordList& list, short operationCode) const {
    return short(Long(Call(KORVtDispId::CADInterface::IsOperationAllowedOnRecord, list.AsArgument(), SHORT(operationCode))));
  }
  // The objects the document row 0 of `item` names links to, through links of the behaviours listed in the
  // LINK_BEHAVIOR column of `behaviors` (every behaviour when it has no row), one row each in `out`:
  // OBJECT_ID, CLASS_ID, LINK_BEHAVIOR and QUANTITY, plus the child attributes `attributes` names in its
  // headers. 10 when the document is not in the PDM.
  short GetLinkedObjects(const IVtRecordList& item, const IVtRecordList& behaviors, const IVtRecordList& attributes,
                         const IVtRecordList& out) const {
    return Status(Call(KORVtDispId::CADInterface::GetLinkedObjects, item.AsArgument(), behaviors.AsArgument(),
                       attributes.AsArgument(), out.AsArgument()));
  }
  // The links of the document row 0 of `item` names, of the behaviours `behaviors` lists (LINK_BEHAVIOR, one
  // per row), become links to the objects of `referenced`: a row with OBJECT_FOUND 1 names its object by
  // OBJECT_ID and CLASS_ID, another by its standard columns; LINK_BEHAVIOR gives its link's behaviour and
  // LINK_QUANTITY, when given, its share of the quantity. Each row gets VRCAD_RET_STAT (above 0: not linked).
  // All or nothing; a link given as it stands is kept untouched.
  short UpdateLinks(const IVtRecordList& item, const IVtRecordList& referenced, const IVtRecordList& behaviors) const {
    return Status(Call(KORVtDispId::CADInterface::UpdateLinks, item.AsArgument(), referenced.AsArgument(),
                       behaviors.AsArgument()));
  }
  // The same, each documents-tree link getting the instance records of `instances` whose FILE_NAME,
  // RQX_COMPONENT_NAME and INTEGRATION_BEHAVIOR name its child (RQX_INSTANCE_NAME and RQX_A11 .. RQX_U3).
  short UpdateLinksWithInstances(const IVtRecordList& item, const IVtRecordList& referenced,
                                 const IVtRecordList& behaviors, const IVtRecordList& instances) const {
    return Status(Call(KORVtDispId::CADInterface::UpdateLinksWithInstances, item.AsArgument(), referenced.AsArgument(),
                       behaviors.AsArgument(), instances.AsArgument()));
  }
  // Stores the document row 0 of the list names, without dialog (a new object when the PDM has none); row 0
  // then holds its OBJECT_ID, CLASS_ID, STATE and FILE_NAME.
  short Save(const IVtRecordList& list) const { return Status(Call(KORVtDispId::CADInterface::Save, list.AsArgument())); }
  // The same save with the PDM's save dialog when `showFlag` is 1 (6 when the user cancels it); `options` 0.
  short OdmaSave(const IVtRecordList& list, short& showFlag, short options) const;
  // From the begin to the end of a save operation the PDM's saves are one transaction: when one of them
  // fails, the end keeps none of them.
  short BeginSaveOperation() const { return Status(Call(KORVtDispId::CADInterface::BeginSaveOperation)); }
  short EndSaveOperation() const { return Status(Call(KORVtDispId::CADInterface::EndSaveOperation)); }
  // Why the PDM refused the first of its calls it refused since the save operation began; empty when none.
  KORUnicodeString GetLastRefusal() const { return Text(Get(KORVtDispId::CADInterface::LastRefusal)); }
  // The life-cycle operations on the document row 0 of the list names, through the PDM's life-cycle dialog
  // (6 when the user cancels it); the PDM says why it refuses one in its own message box. A check in or a
  // release takes the documents below it that are new or checked out (and, for a release, checked in) along.
  short CheckIn(const IVtRecordList& list) const { return Status(Call(KORVtDispId::CADInterface::CheckIn, list.AsArgument())); }
  short Approve(const IVtRecordList& list) const { return Status(Call(KORVtDispId::CADInterface::Approve, list.AsArgument())); }
  short CheckOut(const IVtRecordList& list) const {
    return Status(Call(KORVtDispId::CADInterface::CheckOut, list.AsArgument()));
  }
  short NewRelease(const IVtRecordList& list) const {
    return Status(Call(KORVtDispId::CADInterface::NewRelease, list.AsArgument()));
  }
};

class IVtEngine : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  long GetDatabasesCount() const { return Long(Get(KORVtDispId::Engine::DatabasesCount)); }
  long GetSessionsCount() const { return Long(Get(KORVtDispId::Engine::SessionsCount)); }
  IVtDatabase GetDatabases(long index) const { return Bind<IVtDatabase>(Get(KORVtDispId::Engine::Databases, LONG(index))); }
  IVtSession GetSessions(long index) const { return Bind<IVtSession>(Get(KORVtDispId::Engine::Sessions, LONG(index))); }
  IVtDatabase FindDatabaseByReplicaIdentifier(const KORUnicodeString& replica) const {
    return Bind<IVtDatabase>(Call(KORVtDispId::Engine::FindDatabaseByReplicaIdentifier, Arg(replica)));
  }
  // Always a new session.
  IVtSession CreateSession(const KORUnicodeString& applicationName, const KORUnicodeString& iniFile) const {
    return Bind<IVtSession>(Call(KORVtDispId::Engine::CreateSession, Arg(applicationName), Arg(iniFile)));
  }
};

class IVtApplication : public IVtDispatch {
 public:
  using IVtDispatch::IVtDispatch;
  IVtEngine GetEngine() const { return Bind<IVtEngine>(Get(KORVtDispId::Application::Engine)); }
  IVtGUIServices GetGUIService(const IVtSession& session) const {
    return Bind<IVtGUIServices>(Call(KORVtDispId::Application::GUIService, session.AsArgument()));
  }
  IVtCADInterface GetInterfaceService(const IVtSession& session) const {
    return Bind<IVtCADInterface>(Call(KORVtDispId::Application::InterfaceService, session.AsArgument()));
  }
  IVtRecordList NewRecordList() const { return Bind<IVtRecordList>(Call(KORVtDispId::Application::NewRecordList)); }
  KORUnicodeString GetVersion() const { return Text(Get(KORVtDispId::Application::Version)); }
  long GetServicePack() const { return Long(Get(KORVtDispId::Application::ServicePack)); }
};
