// Copies of PDM documents to the work folder, and the look-up of one entry of a document's revisions.
#include "KORPath.h"
#include "KORVtiPerfoManager.h"
#include "session/KORVtiOpenFileOptions.h"
#include "session/VTCOMUtil.h"
#include "session/VTCOMUtilDetail.h"

namespace {

constexpr const char* kCopyOperation = "CopyFile";

struct DocumentFile {
  int state = -1;
  KORUnicodeString directory;
  KORUnicodeString fileName;  // CAD_REF_FILE_NAME: the name the user works on the file under
};

// Binds the object and reads its state, directory and file name; false when the PDM has no such object.
bool ReadDocumentFile(long objectId, short classId, IVtObject& object, DocumentFile& file, const char* dumpName) {
  if (AttachVtObject(object, classId) != 0) return false;
  object.SetObjectId(objectId);
  object.AddAttributes("STATE;DIRECTORY;CAD_REF_FILE_NAME;");
  if (object.RetrieveAttributes() != 0) return false;
  IVtRecord record = object.GetData();
  if (!record) return false;
  if (dumpName) RecListPrintForDebug(record, dumpName);
  file.state = static_cast<int>(record.GetValueAsInteger("STATE"));
  file.directory = record.GetValueAsString("DIRECTORY");
  file.fileName = record.GetValueAsString("CAD_REF_FILE_NAME");
  return true;
}

bool UsedWhereItLies(int state) { return state == KORPdmState::New || state == KORPdmState::CheckedOut; }
bool CopiedFromVault(int state) {
  return state == KORPdmState::CheckedIn || state == KORPdmState::Released || state == KORPdmState::Obsolete;
}

// The joined path, or empty when the folder or the name is missing.
KORUnicodeString Joined(const KORUnicodeString& directory, const KORUnicodeString& name) {
  if (directory.IsEmpty() || name.IsEmpty()) return KORUnicodeString();
  KORUnicodeString path;
  if (KORMakePath(directory, name, path) != 0) return KORUnicodeString();
  return path;
}

// The file of a new or checked-out document, made ready for editing where it lies.
KORUnicodeString PathInPlace(long objectId, short classId, const DocumentFile& file) {
  (void)VtCADInterface->CheckOutForEdit(objectId, classId);  // a refusal shows when the file is saved
  return Joined(file.directory, file.fileName);
}

struct CopyRequest {
  IVtRecordList request;
  IVtRecordList answer;
  IVtObjects objects;
  short operationId = -1;
};

// The lists and collection of one MultipleGet; false when one of them cannot be had.
bool NewCopyRequest(CopyRequest& copy) {
  if (AttachVtRecordList(copy.request) != 0 || AttachVtRecordList(copy.answer) != 0 || AttachVtObjects(copy.objects) != 0)
    return false;
  copy.operationId = S_GetOperIdByName(kCopyOperation);
  if (copy.operationId < 0) return false;
  RecListAddHeader(copy.request, "CheckOutForLastPublicOnly", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  RecListAddHeader(copy.request, "OPERATION_ID", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  return true;
}

void Queue(CopyRequest& copy, const IVtObject& object) {
  const long row = copy.request.GetRecordCount();
  copy.request.SetValueAsSmallInt("CheckOutForLastPublicOnly", row, 1);
  copy.request.SetValueAsSmallInt("OPERATION_ID", row, copy.operationId);
  copy.objects.Add(object);
}

// The GUI store's MultipleGet answers 1 when it brought every file.
constexpr short kAllCopied = 1;

bool RunMultipleGet(const CopyRequest& copy) {
  IVtGUIServices services;
  if (AttachVtGUIServices(services) != 0) return false;
  IVtGUIStore store = services.GetGUIStore();
  if (!store) return false;
  return store.MultipleGet(copy.objects, copy.request, copy.answer, false) == kAllCopied;
}

KORUnicodeString CopiedFolder(const CopyRequest& copy, long row) {
  KORUnicodeString folder;
  if (copy.request.GetValueAsString("DIRECTORY", row, folder) != 0) return KORUnicodeString();
  return folder;
}

}  // namespace

HRESULT S_CopyFile2WORK(long objectId, short classId, KORUnicodeString& path, unsigned char lightWeight,
                        unsigned char latest) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_CopyFile2WORK");
  try {
    IVtObject object;
    DocumentFile file;
    if (!ReadDocumentFile(objectId, classId, object, file, "VtRecord_Before_CopyFile")) return E_FAIL;
    if (UsedWhereItLies(file.state)) {
      const KORUnicodeString inPlace = PathInPlace(objectId, classId, file);
      if (inPlace.IsEmpty()) return E_FAIL;
      path = inPlace;
      return S_OK;
    }
    if (!CopiedFromVault(file.state)) return E_FAIL;
    CopyRequest copy;
    if (!NewCopyRequest(copy)) return E_FAIL;
    Queue(copy, object);
    KORVtiOpenFileOptions::Scope parameters;
    const HRESULT built = parameters.Set(lightWeight, latest);
    if (FAILED(built)) return built;
    const bool copied = RunMultipleGet(copy);
    parameters.Remove();
    // Only a copy the PDM confirms gives a path: a file left at that place by an earlier copy may be stale.
    const KORUnicodeString copiedPath = copied ? Joined(CopiedFolder(copy, 0), file.fileName) : KORUnicodeString();
    if (copiedPath.IsEmpty()) return E_FAIL;
    path = copiedPath;
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

HRESULT S_CopyFile2WORK_With_List(const KORRawCollint& objectIds, const KORRawCollint& classIds,
                                  KORListValKORUnicodeString& paths) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_CopyFile2WORK_With_List");
  if (objectIds.Size() != classIds.Size()) return E_INVALIDARG;
  if (objectIds.IsEmpty()) return 1;
  KORListValKORUnicodeString found;
  for (int i = 1; i <= objectIds.Size(); ++i) found.Append(KORUnicodeString());
  HRESULT result = S_OK;
  try {
    CopyRequest copy;
    if (!NewCopyRequest(copy)) {
      paths = std::move(found);
      return E_FAIL;
    }
    // Positions (1-based) and file names of the documents to copy, in the order of the request's rows.
    KORRawCollint queued;
    KORListValKORUnicodeString queuedNames;
    for (int i = 1; i <= objectIds.Size(); ++i) {
      const short classId = static_cast<short>(classIds[i]);
      IVtObject object;
      DocumentFile file;
      if (!ReadDocumentFile(objectIds[i], classId, object, file, nullptr)) {
        result = E_FAIL;
      } else if (UsedWhereItLies(file.state)) {
        found[i] = PathInPlace(objectIds[i], classId, file);
        if (found[i].IsEmpty()) result = E_FAIL;
      } else if (CopiedFromVault(file.state)) {
        Queue(copy, object);
        queued.Append(i);
        queuedNames.Append(file.fileName);
      } else {
        result = E_FAIL;
      }
    }
    if (!queued.IsEmpty()) {
      RecListPrintForDebug(copy.request, "RecordBefore_MultipleGet");
      bool copied = false;
      {
        KORVtiOpenFileOptions::Scope parameters;
        if (SUCCEEDED(parameters.Set(0, 0))) copied = RunMultipleGet(copy);
      }
      RecListPrintForDebug(copy.request, "RecordAfter_MultipleGet");
      // Every queued document has its row in the answer, or none of the copies counts.
      if (!copied || copy.request.GetRecordCount() != queued.Size()) {
        result = E_FAIL;
      } else {
        for (int k = 1; k <= queued.Size(); ++k) {
          found[queued[k]] = Joined(CopiedFolder(copy, k - 1), queuedNames[k]);
          if (found[queued[k]].IsEmpty()) result = E_FAIL;
        }
      }
    }
  } catch (const KORAutomationError&) {
    result = E_FAIL;
  }
  paths = std::move(found);
  return result;
}

short S_GetRevisionFromAllRevisions(long objectId, short classId, long& revisionObjectId, short& revisionClassId) {
  KORVtiPerfoInstance probe("VTCOMUtil", "S_GetRevisionFromAllRevisions");
  try {
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return 1;
    object.SetObjectId(objectId);
    object.AddAllAttributes();
    object.Retrieve();
    IVtClass vtClass = object.GetVtClass();
    if (!vtClass || !vtClass.GetAttributes()) return 1;
    IVtObjects revisions = object.RetrieveAllRevisions();
    if (!revisions || revisions.GetCount() < 1) return 1;
    IVtObject entry = revisions.GetCount() > 1 ? revisions.GetItem(1) : IVtObject();
    if (!entry) return 1;
    revisionObjectId = entry.GetObjectId();
    revisionClassId = entry.GetClassId();
    return 0;
  } catch (const KORAutomationError&) {
    return 1;
  }
}
