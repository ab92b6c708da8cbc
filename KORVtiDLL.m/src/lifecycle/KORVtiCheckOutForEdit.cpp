// KORVtiCheckOutForEdit: the object's state decides: used where it lies, checked out, or given a new release,
// through the PDM's dialog with the user interface and through the GUI store's operation without it; the path
// always read back from the PDM object that the user is now to work on.
#include "KORVtiCheckOutForEdit.h"

#include "session/KORVtiOpenFileOptions.h"
#include "session/VTCOMUtil.h"

#include "KORDlgNotify.h"
#include "KORPath.h"
#include "KORPdmStates.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiPerfoManager.h"
#include "WinAutomationError.h"

namespace {

unsigned char& OpenForEdit() {
  static unsigned char flag = 0;
  return flag;
}

constexpr short kSmallInt = 2;
constexpr short kText = 1;

// The object's file where it lies: its DIRECTORY joined with its CAD_REF_FILE_NAME, read from the PDM now.
KORUnicodeString LocalPathOf(const IVtObject& object) {
  if (!object) return {};
  object.AddAttributes("STATE;DIRECTORY;CAD_REF_DIRECTORY;CAD_REF_FILE_NAME");
  if (object.RetrieveAttributes() != 0) return {};
  IVtRecord record = object.GetData();
  if (!record) return {};
  const long state = record.GetValueAsInteger("STATE");
  // Once in the vault the work folder is CAD_REF_DIRECTORY; while new or checked out, DIRECTORY.
  const KORUnicodeString folder = (state == KORPdmState::New || state == KORPdmState::CheckedOut)
                                      ? record.GetValueAsString("DIRECTORY")
                                      : record.GetValueAsString("CAD_REF_DIRECTORY");
  const KORUnicodeString name = record.GetValueAsString("CAD_REF_FILE_NAME");
  KORUnicodeString path;
  if (folder.IsEmpty() || name.IsEmpty() || KORMakePath(folder, name, path) != 0) return {};
  return path;
}

// After a check out the object itself, after a new release the revision it made: the latest of its family,
// which must be checked out to the user now.
KORUnicodeString EditablePathAfter(const IVtObject& object) {
  IVtObject latest = object.RetrieveLastRevisionObject(1);
  if (!latest) return {};
  latest.AddAttributes("STATE");
  if (latest.RetrieveAttributes() != 0) return {};
  IVtRecord record = latest.GetData();
  if (!record || record.GetValueAsInteger("STATE") != KORPdmState::CheckedOut) return {};
  return LocalPathOf(latest);
}

}  // namespace

KORVtiCheckOutForEdit::~KORVtiCheckOutForEdit() { OpenForEdit() = 0; }

unsigned char KORVtiCheckOutForEdit::GetOpenForEdit() { return OpenForEdit(); }

void KORVtiCheckOutForEdit::SetOpenForEdit(unsigned char openForEdit) { OpenForEdit() = openForEdit; }

HRESULT KORVtiCheckOutForEdit::KORVtiCheckOutNewRelease(int32_t objectId, int16_t classId, unsigned char lightWeightCopy,
                                                        KORUnicodeString& path) {
  KORVtiPerfoInstance probe("KORVtiCheckOutForEdit", "KORVtiCheckOutNewRelease");
  try {
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return E_FAIL;
    object.SetObjectId(objectId);
    object.AddAttributes("STATE;DIRECTORY;CAD_REF_FILE_NAME;FILE_NAME");
    if (object.RetrieveAttributes() != 0) return E_FAIL;
    IVtRecord record = object.GetData();
    if (!record) return E_FAIL;
    const long state = record.GetValueAsInteger("STATE");
    if (state == KORPdmState::New || state == KORPdmState::CheckedOut) {
      const KORUnicodeString where = LocalPathOf(object);
      if (where.IsEmpty()) return E_FAIL;
      path = where;
      return S_OK;
    }
    const char* operation = state == KORPdmState::CheckedIn  ? "CHECKOUT"
                            : state == KORPdmState::Released ? "NEWRELEASE"
                                                             : nullptr;
    if (!operation) return E_FAIL;
    const short operationId = S_GetOperIdByName(operation);
    IVtRecordList results, parameters;
    IVtObjects objects;
    if (AttachVtRecordList(results) != 0 || AttachVtRecordList(parameters) != 0 || AttachVtObjects(objects) != 0)
      return E_FAIL;
    objects.Add(object);
    if (KORVtiUseUI()) parameters = objects.GetData();
    RecListAddHeader(parameters, "OPERATION_ID", 2, kSmallInt);
    parameters.SetValueAsSmallInt("OPERATION_ID", 0, operationId);
    RecListAddHeader(parameters, "INTEGRATION_BEHAVIOR", 257, kText);
    KORUnicodeString base, extension;
    KORSplitExtension(record.GetValueAsString("FILE_NAME"), base, extension);
    parameters.SetValueAsString("INTEGRATION_BEHAVIOR", 0, KORVtiIntegrationBehaviorOfType(extension.ToUTF8()));

    KORVtiOpenFileOptions::Scope options;  // out of the global data whatever ends the operation
    if (FAILED(options.Set(lightWeightCopy, 1))) return E_FAIL;
    RecListPrintForDebug(parameters, "VtRecordList_Before_CheckOut");
    bool done = false;
    if (KORVtiUseUI()) {
      const short status = state == KORPdmState::CheckedIn ? VtCADInterface->CheckOut(parameters)
                                                           : VtCADInterface->NewRelease(parameters);
      if (status != 0) {
        KORVtiDisplayPanel("KORVtiCheckOutForEdit", KORDlgNfyOK, KORVtiMainCatalog, "KORVtiCheckOutForEdit.Title",
                           "Error during CheckOut operation", "KORVtiCheckOutForEditFailed.Text",
                           "There is an error occured during CheckOut operation", nullptr, KORUnicodeString());
        return E_FAIL;
      }
      RecListPrintForDebug(parameters, "VtRecordList_After_CheckOut");
      done = true;
    } else {
      IVtGUIServices services;
      if (AttachVtGUIServices(services) != 0 || !services) return E_FAIL;
      IVtGUIStore store = services.GetGUIStore();
      if (!store) return E_FAIL;
      const short status = state == KORPdmState::CheckedIn ? store.MultipleCheckOut(objects, parameters, results, false)
                                                           : store.MultipleNewRelease(objects, parameters, results, false);
      done = status == 0;
    }
    options.Remove();
    if (!done) return E_FAIL;
    // The lists the operation was given do not say where the file went: the PDM object does.
    const KORUnicodeString editable = EditablePathAfter(object);
    if (editable.IsEmpty()) return E_FAIL;
    path = editable;
    return S_OK;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}
