// KORVtiMacroManagement: the silent road of the life-cycle operations, through the PDM session utility's
// operation on the object tree, and the pre-check of a check in or release.
#include "lifecycle/KORVtiMacroManagement.h"
#include "session/KORVantorelServices.h"

#include <filesystem>
#include <optional>
#include <string>

#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KOREnvironment.h"
#include "KORIDBItemInPDM.h"
#include "KORPath.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiFramework.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "KORVtiVantorelVersion.h"
#include "WinAutomationError.h"
#include "save/KORVtiCheckBeforeSave.h"
#include "save/KORVtiSaveDocAndPointingDocs.h"
#include "save/KORVtiSaveInVantorel.h"
#include "session/KORVtiPanelStyles.h"
#include "session/VTCOMUtil.h"

KORVtiImplementClass(KORVtiMacroManagement, KORImplementation, KORBaseUnknown, KORNullLateType)

namespace {

void Trace(const std::string& line) { GetTraceVtiVB().Write(4, line.c_str()); }

// The cast to unsigned prints a failure code as eight digits, E_FAIL as 0x80004005. That is ten
// characters and the terminator, which fit the buffer.
std::string Hex(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(result));
  return text;
}

// The exit trace of a method, with its result.
HRESULT Exit(const char* method, HRESULT result) {
  Trace(std::string("<-- KORVtiMacroManagement::") + method + "(). rc = " + Hex(result));
  return result;
}

// Traces the step that failed, then the method's exit, and answers E_FAIL, so that a caller can
// return it in one statement.
HRESULT Failed(const char* method, const char* what) {
  Trace(std::string("****** ") + what + " Failed ******");
  return Exit(method, E_FAIL);
}

// The test hook's variables, read once per process.
struct ReplacePreviousRevisionHook {
  // True only when both variables exist; the folder alone does not switch the hook on.
  bool set = false;
  std::string folder;
};
const ReplacePreviousRevisionHook& Hook() {
  // Initialised on the first call and kept, so a later change of the environment has no effect in
  // this process.
  static const ReplacePreviousRevisionHook hook = [] {
    ReplacePreviousRevisionHook read;
    const char* replace = KORGetEnv("PLW_QTR_REPLACE_PREVIOUS_REVISION");
    const char* folder = KORGetEnv("PLW_QTR_TMP");
    read.set = replace && folder;
    if (folder) read.folder = folder;
    return read;
  }();
  return hook;
}

// The parameters a check in passes to the PDM: a request to replace the previous revision when an automated
// test left its marker file, else none.
IVtRecordList CheckInParameters() {
  // An unbound list stands for "no parameters" and is what every early return below hands back.
  IVtRecordList parameters;
  const ReplacePreviousRevisionHook& hook = Hook();
  if (!hook.set) return parameters;
  KORUnicodeString marker;
  KORMakePath(KORUnicodeString::FromUTF8(hook.folder), "ReplacePreviousRevision", marker);
  std::error_code error;
  // Looked up at each check in, so the marker may come and go while the process runs. The
  // error_code form does not throw: a file that cannot be examined counts as absent.
  if (!std::filesystem::is_regular_file(marker.ToUTF8(), error)) return parameters;
  IVtRecordList list;
  if (AttachVtRecordList(list) != 0) return parameters;
  RecListAddHeader(list, "CHECKININ_MODE", KORVtiColumn::SmallIntSize, KORVtiColumn::SmallIntType);
  list.SetValueAsSmallInt("CHECKININ_MODE", 0, 2);
  return list;
}

// The operation of that name for the object's class.
IVtOperation OperationFor(const IVtMetaInfo& meta, const IVtObject& object, const char* operation) {
  // The result is unbound when the class has no operation list; callers must test it with
  // IsBound() before use.
  IVtOperations operations = meta.GetOperationsForClass(object.GetClassId());
  return operations.IsBound() ? operations.ItemByName(operation) : IVtOperation();
}

}  // namespace

// Versions are in hundredths, 517 for 5.17. So 517 with service pack 3 gives false, 517 with
// service pack 4 true, and 518 or higher true with any service pack.
bool KORVtiNeedsPrepareCheckInOrRelease(int versionHundredths, int servicePack) {
  return (versionHundredths >= 517 && versionHundredths < 518 && servicePack >= 4) || versionHundredths >= 518;
}

KORVtiMacroManagement::KORVtiMacroManagement() { Trace("->> KORVtiMacroManagement::KORVtiMacroManagement()"); }

KORVtiMacroManagement::~KORVtiMacroManagement() { Trace("<<- KORVtiMacroManagement::~KORVtiMacroManagement()"); }

// The PDM knows the operation as "APPROVE", but the pre-check compares with "RELEASE". Passing
// "APPROVE" to both would skip its question about modified documents.
HRESULT KORVtiMacroManagement::Approve(const KORIDBItemInt_var& item) {
  return CheckInOrApprove(item, "Approve", "APPROVE", "RELEASE");
}

HRESULT KORVtiMacroManagement::CheckIn(const KORIDBItemInt_var& item) {
  return CheckInOrApprove(item, "CheckIn", "CHECKIN", "CHECKIN");
}

// `tree` is handed on by value, so the caller's flag comes back unchanged.
HRESULT KORVtiMacroManagement::CheckOut(const IVtObject& object, unsigned char& tree) {
  return CheckOutOrNewRelease(object, tree, "CheckOut", "CHECKOUT");
}

HRESULT KORVtiMacroManagement::NewRelease(const IVtObject& object, unsigned char& tree) {
  return CheckOutOrNewRelease(object, tree, "NewRelease", "NEWRELEASE");
}

// The order matters: connection and item are tested first, the pre-check then saves the item, and
// only after that are the object and its permission read from the PDM, so that both reflect the
// saved state. The operation always runs with the tree flag on.
HRESULT KORVtiMacroManagement::CheckInOrApprove(const KORIDBItemInt_var& item, const char* method, const char* operation,
                                                const char* precheckOperation) {
  Trace(std::string("--> KORVtiMacroManagement::") + method + "()");
  if (!KORVtiIsConnected()) {
    Trace("***** KORVA and Vantorel are not connected *****");
    return Exit(method, E_ABORT);
  }
  if (!item) {
    Trace("***** Inputted KORIDBItemInt_var is NULL *****");
    return Exit(method, E_INVALIDARG);
  }
  int version = 0, servicePack = 0;
  // The pre-check runs only when the version could be read and is recent enough; otherwise the
  // operation follows without the question or the save.
  if (SUCCEEDED(KORVtiGetVantorelCodeVersionHundredths(version, servicePack)) &&
      KORVtiNeedsPrepareCheckInOrRelease(version, servicePack)) {
    const HRESULT prepared = KORVtiPrepareCheckInOrRelease(item, precheckOperation);
    // S_FALSE, the user's refusal, is a success code and passes this test, hence the separate one
    // below.
    if (FAILED(prepared)) return prepared;
    // The user declined to release documents whose changes are not saved: releasing them anyway would put
    // into the PDM what the user did not mean to keep.
    if (prepared == S_FALSE) return Exit(method, E_ABORT);
  }
  IVtSession session = VtCADInterface->GetSession();
  if (!session.IsBound()) return Failed(method, "IVtCADInterface::GetSession()");
  IVtSessionUtil util;
  if (AttachVtSessionUtil(util) != 0) return Failed(method, "::AttachVtSessionUtil()");
  IVtMetaInfo meta = session.GetMetaInfo();
  if (!meta.IsBound()) return Failed(method, "IVtSession::GetMetaInfo()");
  // The same item seen through its PDM interface, which gives the two ids that identify its
  // object; an item without that interface cannot go on.
  KORIDBItemInPDM_var inPdm(item.get());
  if (!inPdm) return Failed(method, "KORIDBItemInPDM_var constructor");
  int32_t objectId = 0;
  int16_t classId = 0;
  if (FAILED(inPdm->GetObjectID(objectId))) return Failed(method, "KORIDBItemInPDM_var::GetObjectID()");
  if (FAILED(inPdm->GetClassID(classId))) return Failed(method, "KORIDBItemInPDM_var::GetClassID()");
  IVtObject object = session.GetObjectStore().RetrieveObject(classId, objectId);
  if (!object.IsBound()) return Failed(method, "IVtObjectStore::RetrieveObject()");
  IVtOperation vtOperation = OperationFor(meta, object, operation);
  // The order of the two tests keeps an unbound operation from being passed to the permission
  // check.
  if (!vtOperation.IsBound() || !util.OperationAllowedOnObject(object, vtOperation, 0))
    return Failed(method, "IVtSessionUtil::OperationAllowedOnObject()");
  // string_view makes this a comparison of the text rather than of the pointers. An approval
  // always gets the unbound list, so the test hook touches check in alone.
  const IVtRecordList parameters = std::string_view(operation) == "CHECKIN" ? CheckInParameters() : IVtRecordList();
  // The PDM may still refuse or fail part-way; that is no success.
  if (util.ExecuteOperationOnObjectTree(object, vtOperation, true, parameters, IVtRecordList()) != 0)
    return Failed(method, "IVtSessionUtil::ExecuteOperationOnObjectTree()");
  return Exit(method, S_OK);
}

// Unlike the check in, this starts from an object already retrieved and saves nothing beforehand.
// Whether what is below the object goes along is the caller's choice.
HRESULT KORVtiMacroManagement::CheckOutOrNewRelease(const IVtObject& object, unsigned char tree, const char* method,
                                                    const char* operation) {
  Trace(std::string("--> KORVtiMacroManagement::") + method + "()");
  // Tested before the object, so a missing connection answers E_ABORT even when the object is null
  // as well.
  if (!KORVtiIsConnected()) {
    Trace("***** KORVA and Vantorel are not connected *****");
    return Exit(method, E_ABORT);
  }
  if (!object.IsBound()) {
    Trace("***** Inputted IVtObject is NULL *****");
    return Exit(method, E_INVALIDARG);
  }
  IVtSession session = VtCADInterface->GetSession();
  if (!session.IsBound()) return Failed(method, "IVtCADInterface::GetSession()");
  IVtSessionUtil util;
  if (AttachVtSessionUtil(util) != 0) return Failed(method, "::AttachVtSessionUtil()");
  IVtMetaInfo meta = session.GetMetaInfo();
  if (!meta.IsBound()) return Failed(method, "IVtSession::GetMetaInfo()");
  IVtOperation vtOperation = OperationFor(meta, object, operation);
  if (!vtOperation.IsBound() || !util.OperationAllowedOnObject(object, vtOperation, 0))
    return Failed(method, "IVtSessionUtil::OperationAllowedOnObject()");
  if (util.ExecuteOperationOnObjectTree(object, vtOperation, tree != 0, IVtRecordList(), IVtRecordList()) != 0)
    return Failed(method, "IVtSessionUtil::ExecuteOperationOnObjectTree()");
  return Exit(method, S_OK);
}

// Asks about modified documents where a release calls for it, saves, then registers the item for
// the PDM's events. S_OK lets the operation go on, S_FALSE means the user declined and nothing was
// saved here, and a failure means the save did not succeed, or the item was null.
HRESULT KORVtiPrepareCheckInOrRelease(const KORIDBItemInt_var& item, const KORUnicodeString& operation) {
  if (!item) return E_INVALIDARG;
  KORVtiPerfoInstance whole("LifeCycle", "CheckIn or Release");
  KORUnicodeString path;
  item->GetFilePath(path);
  KORUnicodeString directory, name;
  KORSplitPath(path, directory, name);
  // The text is put together only while measuring is on; otherwise the label stays empty.
  const std::string label = KORVtiPerfoManager::IsStarted()
                                ? "CheckIn or Release|" + operation.ToUTF8() + ": " + name.ToUTF8()
                                : std::string();
  KORVtiPerfoInstance probe("LifeCycle", label.c_str());
  // -1 stands for a state that could not be read, and is set again below in case a failed call
  // wrote something.
  int state = -1;
  KORIDBItemInPDM_var inPdm(item.get());
  if (!inPdm || FAILED(inPdm->GetState(state))) state = -1;

  // Only the release of a document already checked in brings up the question; a check in, or a
  // release from another state, goes straight to the save.
  if (operation == KORUnicodeString("RELEASE") && state == KORPdmState::CheckedIn) {
    // The check fills all of these, but only `toSave` is read afterwards.
    KORListValKORBaseUnknown_var atRisk, toSave, visited;
    KORRawCollint kinds;
    unsigned char ancestorAtRisk = 0;
    {
      // The inner block ends this measurement before the question is shown, so the user's waiting
      // time is not counted in it.
      KORVtiPerfoInstance check("LifeCycle", (label + "CheckBeforeSaveProcess").c_str());
      (void)KORVtiCheckBeforeSaveProcess(item, atRisk, kinds, toSave, visited, &ancestorAtRisk);
    }
    // Without user interface nobody can be asked, and the release goes on to the save as if
    // agreed.
    if (!toSave.IsEmpty() && KORVtiUseUI()) {
      KORUnicodeString text = GetMessageInCatalog(KORVtiMainCatalog, "CriticalErrorRelFromCICmd.Intro.Text",
                                                  "following Documents are modified:\n");
      for (int i = 1; i <= toSave.Size(); ++i) {
        KORUnicodeString shown;
        // A document whose name cannot be had still gets its line, left blank.
        if (KORIDBItemInPDM_var listed(toSave[i].get()); !listed || FAILED(listed->GetDisplayName(shown))) shown = "";
        text += shown + "\n";
      }
      text += GetMessageInCatalog(KORVtiMainCatalog, "CriticalErrorRelFromCICmd.Msg.Text",
                                  "No save operation will be performed on these documents\n");
      const KORUnicodeString title =
          GetMessageInCatalog(KORVtiMainCatalog, "RecNoLicense.Title", "Release on modified Documents");
      KORDlgNotify panel(KORDlgMainWindow::Get(), "GlobalCheckOut", KORVtiQuestionPanel);
      // Any answer but Yes counts as a refusal; CheckInOrApprove turns the S_FALSE into E_ABORT.
      if (panel.DisplayBlocked(text.ToUTF8(), title.ToUTF8()) != KORUIButtonYes) return S_FALSE;
    }
  }
  // The item's save takes what is below it along, so the PDM holds their current content before the operation.
  if (KORVtiEnvVariableServices::RollbackImproveSaveDuringCheckIn()) {
    if (FAILED(KORVtiSaveDocAndPointingDocs::Save())) return E_FAIL;
  } else {
    unsigned char refreshScreen = 0;
    // A failed save ends the pre-check here, so CheckInOrApprove returns before the operation
    // reaches the PDM. The refresh flag is not read afterwards.
    if (FAILED(KORVtiSaveInVantorel(item, &refreshScreen, nullptr))) {
      KORVtiDisplaySaveInterrupted();
      return E_FAIL;
    }
  }
  // The PDM's events raised during the operation find the item again.
  KORIProgressTaskUI* progress = nullptr;
  (void)KORVtiSaveDocAndPointingDocs::GetProgressTask(progress);
  // Registered only after the save has succeeded. `progress` may still be null here, as the result
  // of fetching it is ignored; when there is one, the reference obtained is released right after
  // this call.
  KORVtiSaveDocAndPointingDocs::SetItemToSave(item, progress);
  if (progress) progress->Release();
  return S_OK;
}
