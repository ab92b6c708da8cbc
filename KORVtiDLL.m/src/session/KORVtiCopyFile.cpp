// File copy from the vault: into the work folder, or with the object's children into another folder.
#include "session/KORVtiCopyFile.h"

#include "KORPath.h"
#include "KORVtiDlgService.h"
#include "KORVtiPerfoManager.h"
#include "session/KORVtiOpenFileOptions.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

namespace {

constexpr short kPdmFailure = 1;

// An empty result means that the two could not be joined.
KORUnicodeString Joined(const KORUnicodeString& folder, const KORUnicodeString& name) {
  KORUnicodeString out;
  if (KORMakePath(folder, name, out) != 0) return KORUnicodeString();
  return out;
}

// The id of the PDM operation "CopyFile", looked up at the first copy with children.
short CopyOperationId() {
  // Kept for later calls once found. A negative answer is not kept: the next call asks again.
  static short id = -1;
  if (id < 0) id = S_GetOperIdByName("CopyFile");
  return id;
}

// The PDM's copy of the object tree into the folder: 0, or 1 when a piece is missing or the PDM refuses.
short CopyTree(long objectId, short classId, const KORUnicodeString& folder) {
  // Everything the operation needs is gathered first, and each missing piece ends the copy before
  // the PDM is told to start it.
  IVtObject object;
  if (AttachVtObject(object, classId) != 0) return kPdmFailure;
  // The identifier and the wanted attributes must be set before Retrieve, which uses them to load
  // the object.
  object.SetObjectId(objectId);
  object.AddAllAttributes();
  if (object.Retrieve() != 0) return kPdmFailure;
  IVtSession session = VtCADInterface->GetSession();
  IVtSessionUtil utility;
  if (!session || AttachVtSessionUtil(utility) != 0) return kPdmFailure;
  IVtMetaInfo meta = session.GetMetaInfo();
  // Without meta information the identifier stays -1, and a negative identifier gives no
  // operation, so the one test of `operation` covers all three cases.
  const short operationId = meta ? CopyOperationId() : short(-1);
  IVtOperation operation = operationId >= 0 ? meta.GetVtOperation(operationId) : IVtOperation();
  if (!operation) return kPdmFailure;
  IVtRecordList parameters, results;
  if (AttachVtRecordList(parameters) != 0 || AttachVtRecordList(results) != 0) return kPdmFailure;
  // The columns are declared before row 0 is filled, because the values below are stored under
  // these names.
  RecListAddHeader(parameters, "DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  RecListAddHeader(parameters, "CAD_REF_DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
  RecListAddHeader(parameters, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  parameters.SetValueAsString("DIRECTORY", 0, folder);
  parameters.SetValueAsString("CAD_REF_DIRECTORY", 0, folder);
  parameters.SetValueAsSmallInt("OPERATION_ID", 0, operationId);
  // Must stay a local of this function, so that it is still alive while the operation below runs.
  KORVtiOpenFileOptions::Scope options;
  if (FAILED(options.Set(0, 0))) return kPdmFailure;
  // The PDM's answer decides: a refused or failed copy leaves the caller without a path.
  return utility.ExecuteOperationOnObjectTree(object, operation, true, results, parameters) == 0 ? 0 : kPdmFailure;
}

}  // namespace

// Joining with an empty name brings a folder to the form KORMakePath writes, so that two folders
// can be compared as texts. A folder that cannot be joined comes back as it was.
KORUnicodeString KORVtiFolderInPathForm(const KORUnicodeString& folder) {
  if (folder.IsEmpty()) return folder;
  KORUnicodeString out;
  return KORMakePath(folder, KORUnicodeString(""), out) == 0 ? out : folder;
}

HRESULT KORVtiCopyFile(const long& objectId, const short& classId, KORUnicodeString& path,
                       KORUnicodeString& targetFolder, unsigned char warning) {
  // Both folders go through KORVtiFolderInPathForm before they are compared; otherwise one folder
  // written in two ways could be taken for two.
  KORUnicodeString workFolder;
  try {
    workFolder = KORVtiFolderInPathForm(VtCADInterface->GetDefaultWorkFolder());
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  targetFolder = KORVtiFolderInPathForm(targetFolder);
  // An empty target means the work folder. Any other folder takes the copy with children, and only
  // that branch can show the warning.
  if (!targetFolder.IsEmpty() && targetFolder != workFolder) {
    if (KORVtiUseUI() && warning)
      (void)KORVtiDisplayPanel("CopyNotifyDlg", KORVtiWarningNoticePanel, "KORVantorelIntegration",
                               "CopyFileWarning_Propagate.Title", "Copy_File_Warning", "CopyFileWarning_Propagate.Text",
                               "Copy_ALL_CHILDREN", nullptr, KORUnicodeString());
    return KORVtiCopyFileWithChildren(objectId, classId, path, targetFolder);
  }
  // The two zeros stand where the other overload passes lightWeight and lifeCycle, so both are off
  // here.
  return S_CopyFile2WORK(objectId, classId, path, 0, 0);
}

HRESULT KORVtiCopyFile(const long& objectId, const short& classId, KORUnicodeString& path, unsigned char lightWeight,
                       unsigned char lifeCycle) {
  // No folder is compared here: this overload goes to the work folder in every case and shows no
  // panel.
  return S_CopyFile2WORK(objectId, classId, path, lightWeight, lifeCycle);
}

// `targetFolder` is read and may be rewritten: the caller must take the folder from it afterwards,
// not from what was passed in.
HRESULT KORVtiCopyFileWithChildren(const long& objectId, const short& classId, KORUnicodeString& path,
                                   KORUnicodeString& targetFolder) {
  KORVtiPerfoInstance probe("Misc", "KORVtiCopyFile");
  // Refused before the PDM is asked, since there is no fallback to the work folder here.
  if (targetFolder.IsEmpty()) return E_INVALIDARG;
  try {
    IVtRecordList attributes;
    if (AttachVtRecordList(attributes) != 0) return E_FAIL;
    // The headers name the attributes to fetch, and the record below is read by the same names.
    // DIRECTORY matters only for a document that is new or checked out.
    RecListAddHeader(attributes, "STATE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
    RecListAddHeader(attributes, "CAD_REF_FILE_NAME", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    RecListAddHeader(attributes, "DIRECTORY", KORVtiColumn::TextSize, KORVtiColumn::TextType);
    IVtRecord record = S_GetObjectAttributes(attributes, objectId, classId);
    if (!record) return E_FAIL;
    const KORUnicodeString fileName = record.GetValueAsString("CAD_REF_FILE_NAME");
    const long state = record.GetValueAsInteger("STATE");
    if (fileName.IsEmpty()) return E_FAIL;  // no document the PDM holds
    // Nothing is copied in these states; the answer is where the PDM records the file. Asked for
    // folder X while the record says D and "f", the caller gets targetFolder D and the path of "f"
    // in D.
    if (state == KORPdmState::New || state == KORPdmState::CheckedOut) {
      targetFolder = KORVtiFolderInPathForm(record.GetValueAsString("DIRECTORY"));
      path = Joined(targetFolder, fileName);
      return S_OK;
    }
    // Only these three states lead to a copy; a state not named in either test is refused.
    if (state != KORPdmState::CheckedIn && state != KORPdmState::Released && state != KORPdmState::Obsolete) return E_FAIL;
    if (CopyTree(objectId, classId, targetFolder) != 0) return kPdmFailure;
    // Set after the copy has succeeded, so that a failure leaves the caller's path as it was.
    path = Joined(targetFolder, fileName);
    return S_OK;
  } catch (const KORAutomationError&) {
    return kPdmFailure;
  }
}
