// VTCOMUtil: the PDM COM utility layer through which every subsystem reaches the PDM client: binding of
// dispatch wrappers (Attach...), record lists (RecList...), configuration values (VR_...) and look-ups (S_...).
#pragma once

#include "IVt.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"
#include "KORRawColl.h"
#include "KORUnicodeString.h"
#include "KORVtiStatic.h"
#include "WinHResult.h"

// The application name the integration registers with the PDM; the key of its specific integration store
// and the section of its own configuration values.
inline constexpr const char* KORVtiIntegrationApplicationName = "KORVA";

// The process-wide PDM objects, unbound at load, released at disconnection.
extern KORVtiStatic<IVtCADInterface> VtCADInterface;
extern KORVtiStatic<IVtSpecificIntegrationStore> KORVtiGlobalSpecificIntegrationStore;
extern KORVtiStatic<IVtApplication> KORVtiGlobalApplication;

// ---- Binding: each binds the caller's wrapper (left as it was on failure) and answers the PDM status,
// 0 bound, 1 a link of the chain missing, 3 no running PDM client. PDM errors reach the caller unless noted.
short AttachVtClass(IVtClass& vtClass, short classId);
// A PDM error on the last call gives 1.
short AttachVtClassByName(IVtClass& vtClass, const KORUnicodeString& className);
// The session's configuration when connected, else a new "VtApplic.VtConfig"; 1 when none could be had.
short AttachVtConfig(IVtConfig& config);
short AttachVtGUIServices(IVtGUIServices& services);
short AttachVtInteg(IVtIntegrationStore& store);
// The store of the PDM's screens of the integration's own set-up.
short AttachVtIntegrationGUIStore(IVtIntegrationGUIStore& store);
short AttachVtIntegrationStore(IVtIntegrationStore& store);
// A new, empty object of the class; the caller sets its identifier and attributes.
short AttachVtObject(IVtObject& object, short classId);
short AttachVtObjects(IVtObjects& objects);
// A new, empty record list of the PDM client, started when none runs.
short AttachVtRecordList(IVtRecordList& recordList);
short AttachVtSessionUtil(IVtSessionUtil& sessionUtil);
// Rebinds KORVtiGlobalSpecificIntegrationStore to the store of the integration's application name.
short AttachVtSpecificIntegrationStore();
// Binds KORVtiGlobalApplication to the running PDM client, or starts one.
short AttachVantorel();
// Binds KORVtiGlobalApplication to the running PDM client only: 0 bound (at once when bound already), 3 none.
short VantorelGetObject();

// ---- Record lists. Column declarations (size, type code) the module uses.
namespace KORVtiColumn {
inline constexpr short TextSize = 257, TextType = 1;
inline constexpr short SmallIntSize = 2, SmallIntType = 2;
inline constexpr short IntegerSize = 4, IntegerType = 3;
inline constexpr short DoubleSize = 8, DoubleType = 4;
inline constexpr short DateSize = 4, DateType = 7;
inline constexpr short YesNoSize = 2, YesNoType = 15;
// Further attribute type codes the module tells apart when it reads a class attribute.
inline constexpr short TimeType = 8, ReferenceType = 10, TimestampType = 13;
}  // namespace KORVtiColumn

// The entry of the PDM session preferences "CONVERTION FORMATS" a value of this attribute type is written
// and read with: "DATE" for the date types (7, 11, 12), "TIME", "TIMESTAMP" for the time-stamp types (13,
// 16); null for the types that need no format.
inline const char* KORVtiConversionFormatKey(short type) {
  if (type == KORVtiColumn::DateType || type == 11 || type == 12) return "DATE";
  if (type == KORVtiColumn::TimeType) return "TIME";
  if (type == KORVtiColumn::TimestampType || type == 16) return "TIMESTAMP";
  return nullptr;
}

// The class types a reference attribute can point into: classes of objects (documents, objects, links) and
// classes of look-up values (the user's and the PDM's own).
namespace KORVtiClassType {
inline constexpr short Document = 1, Object = 2, Link = 3;
inline constexpr short LookUp = 5, SystemLookUp = 9;
}  // namespace KORVtiClassType
inline bool KORVtiIsObjectClassType(short type) {
  return type >= KORVtiClassType::Document && type <= KORVtiClassType::Link;
}
inline bool KORVtiIsLookUpClassType(short type) {
  return type == KORVtiClassType::LookUp || type == KORVtiClassType::SystemLookUp;
}

// Declares the column only when the list has none of that name: the first declaration holds.
void RecListAddHeader(const IVtRecordList& recordList, const KORUnicodeString& name, short size, short type);
// Appends the standard row of an item (FILE_NAME, RQX_COMPONENT_NAME, INTEGRATION_BEHAVIOR, FILE_TYPE), the
// file name being the item's path; E_FAIL for a null item or one without integration behaviour (no row).
HRESULT RecListAddRecord(const IVtRecordList& recordList, const KORIDBItemInt_var& item);
HRESULT RecListAddRecord(const IVtRecordList& recordList, const KORIDBItemInt_var& item, const KORUnicodeString& fileName);
// Appends the row of one file to bulk load; only the values given get a column (USE_CLASS_ID for a known class).
HRESULT PrepareRecordListForBulLoading(const KORUnicodeString& className, const KORUnicodeString& fileName,
                                       const KORUnicodeString& componentName, const KORUnicodeString& behavior,
                                       const IVtRecordList& recordList);
// One attribute of a PDM object as text: 0, 3 when the class has no such attribute (value empty), 1 otherwise.
short GetValueFromHeaderNameClassObjectId(long objectId, short classId, const KORUnicodeString& attribute,
                                          KORUnicodeString& value);
// Dumps into <host temporary folder>/<dump name>.txt when VANTOREL_SAVE_DEBUG was set at the first dump.
// A dump name that is empty or holds a path separator or ".." writes nothing.
void RecListPrintForDebug(const IVtRecord& record, const char* dumpName);
void RecListPrintForDebug(const IVtRecordList& recordList, const char* dumpName);
// Forgets the answer about VANTOREL_SAVE_DEBUG, as a new load of the module does.
void KORVtiResetSaveDebugCache();

// ---- Configuration values: "scope\application\key" in the PDM's "VNTREL32.INI".
// S_OK: the stored value, or the default when none is stored. S_FALSE: no configuration object could be had,
// `value` is the default. E_FAIL: the PDM failed, `value` is left as it was.
HRESULT VR_GetPrivateProfileString(const KORUnicodeString& scope, const KORUnicodeString& application,
                                   const KORUnicodeString& key, const KORUnicodeString& defaultValue,
                                   KORUnicodeString& value);
// Writes only a value that differs from the stored one, unless KORVA_HOLVANE_NO_TEST_VRCONFIGVALUE was set
// at the first write. PDM errors reach the caller.
void VR_WritePrivateProfileString(const KORUnicodeString& scope, const KORUnicodeString& application,
                                  const KORUnicodeString& key, const KORUnicodeString& value);
// Forgets the answer about KORVA_HOLVANE_NO_TEST_VRCONFIGVALUE, as a new load of the module does.
void KORVtiResetConfigWriteCache();

// The configuration values the module reads, with their defaults.
struct KORVtiSetting {
  const char* scope;
  const char* application;
  const char* key;
  const char* defaultValue;
};
namespace KORVtiSettings {
inline constexpr KORVtiSetting BatchMode{"$User", "KORVA", "BATCH_MODE", "FALSE"};
inline constexpr KORVtiSetting ExposeMode{"$Admin", "KORVA", "ExposeMode", "TRUE"};
inline constexpr KORVtiSetting CreateDrawingAttributeLinks{"$User", "KORVA", "CreateDrawingAttributeLinks", "True"};
inline constexpr KORVtiSetting RefreshScreen{"$Admin", "KORVA", "Refresh_Screen", "FALSE"};
inline constexpr KORVtiSetting UseMainWindowHandle{"$Admin", "KORVA", "UseMainWindowHandle", ""};
inline constexpr KORVtiSetting DocumentTableNameForNewFrom{"$Admin", "KORVA", "DocumentTableNameForNewFrom", ""};
inline constexpr KORVtiSetting ProjectTableNameForNewFrom{"$Admin", "KORVA", "ProjectTableNameForNewFrom", ""};
inline constexpr KORVtiSetting SaveInstanceData{"$Admin", "KORVA", "SaveInstanceData", ""};
inline constexpr KORVtiSetting CheckEnvironmentOnOpen{"$User", "KORVA", "CheckKORVAEnvironmentOnOpen", "false"};
inline constexpr KORVtiSetting CheckEnvironmentOnSave{"$User", "KORVA", "CheckKORVAEnvironmentOnSave", "false"};
inline constexpr KORVtiSetting ProjectObjId{"$User", "KORVA", "ProjectObjId", ""};
inline constexpr KORVtiSetting ProjectClassId{"$User", "KORVA", "ProjectClassId", ""};
inline constexpr KORVtiSetting ParentObjId{"$User", "KORVA", "ParentObjId", ""};
inline constexpr KORVtiSetting ParentClassId{"$User", "KORVA", "ParentClassId", ""};
inline constexpr KORVtiSetting LatestAvailableOnCheckOut{"$User", "LifeCycleSetUp", "LatestAvailableOnCheckOut", "false"};
inline constexpr KORVtiSetting LatestAvailableOnCopyFile{"$User", "LIFE_CYCLE", "LatestAvailableOnCopyFile", "false"};
inline constexpr KORVtiSetting ShowPreview{"$User", "OpenDialog", "ShowPreview", ""};
inline constexpr KORVtiSetting LinkToOriginalDoc{"$User", "KORVA", "LinkToOriginalDoc", "YES"};
inline constexpr KORVtiSetting IconsDir{"$Local", "Directory Structure", "ICONS_DIR", ""};
// Per class: the key is this prefix followed by the class name.
inline constexpr KORVtiSetting BulkLoadingPrefix{"$User", "KORVA", "Bulk_Loading_", ""};
}  // namespace KORVtiSettings
HRESULT VR_GetPrivateProfileString(const KORVtiSetting& setting, KORUnicodeString& value);
void VR_WritePrivateProfileString(const KORVtiSetting& setting, const KORUnicodeString& value);

// Stores "vntlOpenFileParameters", a PDM string list of name=value options, in the variant list.
HRESULT BuildOpenFileParameters(const IVtVariantList& parameters, unsigned char lightWeightCopy, unsigned char lifeCycle);
// Appends the class name and its bulk-loading setting (empty when none) to the two parallel lists.
HRESULT FullFillClassListForBulkLoading(const KORUnicodeString& className, KORListValKORUnicodeString& classNames,
                                        KORListValKORUnicodeString& values);
// The PDM's temporary folder; empty when no PDM session is connected.
KORUnicodeString GetTemporaryDir();

// ---- Meta information and revisions of the connected session.
short S_GetClassNameFromClassID(short classId, KORUnicodeString& className);
// The class name of the item's PDM object: 0, or 1 when not connected, for a null item, an item without PDM
// identity or one the PDM does not hold.
short S_GetClassNameFromDBItem(const KORIDBItemInt_var& item, KORUnicodeString& className);
// True with the parent's name; false (name unchanged) for a root class, an unknown class or a PDM error.
bool S_GetParentClassName(const KORUnicodeString& className, KORUnicodeString& parentName);
// -1 for an unknown operation.
short S_GetOperIdByName(const KORUnicodeString& operationName);
short GetAllClassAttributes(const KORUnicodeString& className, IVtClassAttributes& attributes);
// The external names and names, in the same positions, of the attributes that are no service attributes.
void GetNonServiceAttributeNames(const IVtClassAttributes& attributes, KORListValKORUnicodeString& externalNames,
                                 KORListValKORUnicodeString& names);
// The object identifier of the last revision (retrieval mode 1 when `mode` is set, else 3).
HRESULT GetLatestObjectID(short classId, long objectId, long& latestObjectId, int mode);
// The REVISION text of the object; E_FAIL when it cannot be read. With `sizeFlag` set it is cut to the
// display size the mapping of the object's class gives REVISION (1000 while the class has no mapping).
HRESULT GetCurrentRevision(short classId, long objectId, KORUnicodeString& revision, int sizeFlag);
// The REVISION text of the object's last revision (retrieval mode 1 when `mode` is set, else 3).
HRESULT GetLatestRevision(short classId, long objectId, KORUnicodeString& revision, int mode);
// The state of the last revision (retrieval mode 3 when `mode` is set, else 2); 0 when the object is its own
// last revision, whatever its state.
HRESULT GetStateOfLatestRevision(long objectId, short classId, int& state, int mode);
// The revision of the object whose REVISION is exactly `revision`; E_FAIL, the outputs untouched, when none is
// or the PDM fails.
HRESULT GetObjectIDforGivenRevision(long objectId, short classId, const KORUnicodeString& revision,
                                    long& revisionObjectId, short& revisionClassId);
// The RQX_ID text of the item's PDM object, read with the attributes its record list names.
HRESULT GetTheIDNamefromDBItem(const KORIDBItemInt_var& item, KORUnicodeString& idName);
// The first object of the class whose yes/no attribute is true: 0; 10 with row 0's object (class unchanged)
// when none is, or when the class has no object; 1 on failure.
short GetObjectIdClassIdFromProject(const KORUnicodeString& className, const KORUnicodeString& yesNoAttribute,
                                    long& objectId, short& classId);
// The highest object identifier among the objects of the class (0 when it has none): 0, or 1 on failure.
// An object made after the look-up has a higher one, so that a caller can tell it from those there before.
short GetLastObjectIdOfClass(const KORUnicodeString& className, long& objectId);
// The documents of a project offered by New From: 0, 10 none, 1 failure.
short GetVtObjectsFromASelectedProject(long projectObjectId, short projectClassId, IVtObjects& objects);
// The record of the attributes the list's headers name (all when it has none); unbound on a PDM error,
// which is reported to the save report when the user interface is on.
IVtRecord S_GetObjectAttributes(const IVtRecordList& recordList, long objectId, short classId);
IVtRecord S_GetObjectAttributes(long objectId, short classId);

// ---- Copies to the work folder.
// The local path of one PDM document: a new or checked-out document's file where it lies (made ready for
// editing), a checked-in, released or obsolete document's file copied from the vault into the PDM's work
// folder with the open-file options of the two flags (BuildOpenFileParameters). S_OK with the path only when
// the PDM confirms the copy; else E_FAIL (or the failure of building the options), the path untouched. The
// options never outlive the call.
HRESULT S_CopyFile2WORK(long objectId, short classId, KORUnicodeString& path, unsigned char lightWeight,
                        unsigned char latest);
// The same for a list of documents with one PDM copy for all that need one: one path per document, in order,
// empty for a document that could not be brought to disk. S_OK when every document has its path; 1 for
// empty lists; E_INVALIDARG (output untouched) when the lists differ in length; E_FAIL otherwise.
HRESULT S_CopyFile2WORK_With_List(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                  KORListValKORUnicodeString& paths);
// The ids of the second entry (index 1) of the document's revisions: 0, or 1 when it has fewer entries or
// the PDM fails.
short S_GetRevisionFromAllRevisions(long objectId, short classId, long& revisionObjectId, short& revisionClassId);

// Writes the object's changed attributes as the integration writes PDM objects outside its save: through
// UpdateEx with a copy of the object store's default behaviour whose scripts are off, or through a plain
// Update when KORVtiEnvVariableServices::RollBackVTUpdate is on. The PDM's authorisation check holds either
// way. The PDM status; 1 when there is no object store to take the behaviour from (nothing is written).
// PDM errors reach the caller.
short KORVtiUpdateVtObject(const IVtObject& object);
