// ZELEngine: the engine the host's integration layer drives (connect, disconnect, the user-interface mode,
// the refresh of PDM information), and its creator.
#include "ZELEngine.h"
#include <algorithm>
#include "save/KORVtiSaveManager.h"
#include "items/KOREZELVtiDBItem.h"
#include "KORVtiEnvVariableServices.h"
#include "KORPath.h"
#include "KORDocumentServices.h"
#include "KORIDBChildrenInt.h"

#include "KORIVtiProvider.h"

#include "engine/CCADDllApp.h"
#include "KOREDBItemIntAdapter.h"
#include "KORIVtiEngineManager.h"
#include "KORSession.h"
#include "KORUndo.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "engine/KORVtiEventsSink.h"
#include "session/KORVtiFeatureSwitches.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "save/KORVtiSaveInVantorel.h"
#include "lifecycle/KORVtiUndoCheckOut.h"
#include "lifecycle/KORVtiLifeCycleOperations.h"
#include "KORVtiOperationAndOptionsManager.h"
#include "KORVtiTraces.h"
#include "KORVtiVantorelVersion.h"
#include "KORVtiSessionServices.h"
#include "KORVtiDocServices.h"
#include "KORHolvaneDocId.h"
#include "KORIDBItemInPDM.h"
#include "KORPdmStates.h"
#include "display/KORVtiMasks.h"
#include "session/KORVantorelServices.h"
#include "session/KORVtiCopyFile.h"
#include "open/KORVtiInsertComponent.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

KORVtiImplementClass(ZELEngine, KORImplementation, KORVtiEngineAdapterInt, KORNullLateType)
KORVtiImplementClass(ZELEngineCreate, KORCodeExtension, KORBaseUnknown, "ZELEngine")
KORImplementTIE(KORIVtiEngineInt, ZELEngine)
KORImplementTIE(KORICreateInstance, ZELEngineCreate)

namespace {

// The engine's process-wide user-interface mode: 0 at load, set by the connect and the mode commands, which
// pass it on to the services library (the dialogs are shown until a mode is set).
int& UIMode() {
  static int mode = 0;
  return mode;
}

// The component a script asked to insert, for the select-and-add of the open path; 0 when none.
// No children load mode is left over from another operation, before or after.
struct ClearChildrenLoadMode {
  ClearChildrenLoadMode() { Clear(); }
  ~ClearChildrenLoadMode() { Clear(); }
  static void Clear() {
    if (KOREDBItemIntAdapter::GetChildrenLoadMode()) KOREDBItemIntAdapter::ResetChildrenLoadMode();
  }
};

}  // namespace

void ZELEngine::ReportFatalException(const KORUnicodeString& title) { KORVtiReportFatalException(title); }

HRESULT ZELEngine::Connect(const KORUnicodeString& user, const KORUnicodeString& password) {
  if (KORVtiCADDllApp->IsConnected()) return S_OK;
  HRESULT result = E_FAIL;
  try {
    // Undo is locked while connecting when the mapping marks documents dirty, so that the attribute
    // writes of the connect leave no undo step; the unlock opens one transaction after it.
    struct UnlockAfter {
      bool locked = UseMappingDirty() && SUCCEEDED(KORAfrLockUndoRedoTransactions());
      ~UnlockAfter() {
        if (!locked) return;
        KORAfrUnlockUndoRedoTransactions();
        KORAfrNewTransaction(nullptr, "ZELEngine_After_UnlockTransaction");
      }
    } undo;
    KORIDBConnection_var connection = KORVtiGetDBConnection(1);
    if (connection) result = connection->ConnectWithUI(user, password, KORUnicodeString());
  } catch (const KORAutomationError&) {
    ReportFatalException("Connect");
    return E_FAIL;
  }
  return result;
}

HRESULT ZELEngine::Disconnect() {
  if (!KORVtiCADDllApp->IsConnected()) return S_OK;
  try {
    KORIDBConnection_var connection = KORVtiGetDBConnection(1);
    return connection ? connection->Disconnect() : E_FAIL;
  } catch (const KORAutomationError&) {
    ReportFatalException("Disconnect");
    // The PDM failed half-way: nothing of it may be trusted any more.
    if (KORVtiCADDllApp->IsConnected()) KORVtiForceDisconnectedState();
    return E_FAIL;
  }
}

int32_t ZELEngine::IsConnected() { return KORVtiCADDllApp->IsConnected(); }

HRESULT ZELEngine::Save(KORIDBItemInt_var item, KORIProgressTaskUI* progress) {
  KORVtiPerfoInstance probe("ZELEngine", "Save");
  // The save sets the children load mode it needs.
  ClearChildrenLoadMode childrenLoad;
  try {
    return VantorelSave(item, progress);
  } catch (const KORAutomationError&) {
    ReportFatalException("Save");
    return E_FAIL;
  }
}
namespace {

// The frame of a life-cycle slot: a PDM automation error is reported under the operation's title and
// answers E_FAIL; the session follows the PDM afterwards either way.
template <class Operation>
HRESULT RunLifeCycle(const char* title, bool checkInOrRelease, Operation operation) {
  HRESULT result = E_FAIL;
  KORVtiLifeCycleObjects::Begin();
  try {
    result = operation();
  } catch (const KORAutomationError&) {
    if (checkInOrRelease) {
      KORVtiOperationAndOptionsManager::SetKeepCO(0);
      KORVtiOperationAndOptionsManager::SetKeepLocCopy(0);
    }
    ZELEngine::ReportFatalException(title);
    result = E_FAIL;
  }
  try {
    if (KORVtiCADDllApp->IsConnected()) KORVtiFollowLifeCycleOperation();
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException(title);
  }
  return result;
}

HRESULT CheckOutOrNewRelease(const KORIDBItemInt_var& item, const char* operation, bool tree) {
  unsigned char flag = tree ? 1 : 0;
  return RunLifeCycle(std::string_view(operation) == "NEWRELEASE" ? "New Release" : "Check Out", false,
                      [&] { return KORVtiVantorelCheckOutNewRelease(item, operation, flag); });
}

}  // namespace

HRESULT ZELEngine::LifeCycleCheckIn(KORIDBItemInt_var item, KORIProgressTaskUI* progress) {
  KORVtiPerfoInstance probe("ZELEngine", "LifeCycleCheckIn");
  ClearChildrenLoadMode childrenLoad;
  return RunLifeCycle("Check In", true, [&] { return KORVtiVantorelCheckInRelease(item, progress, "CHECKIN"); });
}

namespace {

// Opens the documents of the item's tree that are only described, not loaded, so that the release maps the
// new revision into each of them; each item once. The first document that cannot be opened stops the walk.
HRESULT LoadDocumentsForRelease(const KORIDBItemInt_var& item, std::vector<KORBaseUnknown*>& visited) {
  if (!item) return E_FAIL;
  if (std::find(visited.begin(), visited.end(), item.get()) != visited.end()) return S_OK;
  visited.push_back(item.get());
  KORIDBChildrenInt_var children;
  if (FAILED(item->GetChildren(children))) return E_FAIL;
  int count = 0;
  if (!children) return S_OK;
  if (FAILED(children->GetCount(count))) return E_FAIL;
  HRESULT result = S_OK;
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    KORUnicodeString type;
    child->GetFileType(type);
    KORDocumentRef loaded;
    if (KORDocumentServices::IsKnownAsAPersistentType(type.ToUTF8()) >= 0 &&
        KORVtiIsItemOfHostType(child, "KORxPDMInternalDescriptor") &&
        (FAILED(child->GetDocument(loaded)) || !loaded)) {
      KORUnicodeString path;
      child->GetFilePath(path);
      KOROpenBracket bracket;
      KORDocumentRef opened;
      if (FAILED(KORDocumentServices::Open(path.ToUTF8(), opened, 0)) || !opened) {
        KORUnicodeString directory, name;
        KORSplitPath(path, directory, name);
        AddErrorToReport("LoadingOfDocumentFailed", "KORVantorelIntegration.KORNls", name);
        return E_FAIL;
      }
    }
  }
  for (int i = 1; i <= count; ++i) {
    KORIDBItemInt_var child;
    if (FAILED(children->GetChild(i, child)) || !child) continue;
    result = LoadDocumentsForRelease(child, visited);
    if (FAILED(result)) return result;
  }
  return result;
}

}  // namespace

HRESULT ZELEngine::LifeCycleRelease(KORIDBItemInt_var item, KORIProgressTaskUI* progress) {
  KORVtiPerfoInstance probe("ZELEngine", "LifeCycleRelease");
  ClearChildrenLoadMode childrenLoad;
  if (KORVtiEnvVariableServices::LoadDocumentsForRevMapping()) {
    KOREDBItemIntAdapter::SetChildrenLoadMode(1);
    KOREZELVtiDBItem::SetAttributeCacheMode(1);
    std::vector<KORBaseUnknown*> visited;
    HRESULT loaded = E_FAIL;
    try {
      loaded = LoadDocumentsForRelease(item, visited);
    } catch (const KORAutomationError&) {
      ReportFatalException("Release");
      loaded = E_FAIL;
    }
    KOREDBItemIntAdapter::SetChildrenLoadMode(0);
    KOREZELVtiDBItem::SetAttributeCacheMode(0);
    if (FAILED(loaded)) return loaded;
  }
  return RunLifeCycle("Release", true, [&] { return KORVtiVantorelCheckInRelease(item, progress, "RELEASE"); });
}

HRESULT ZELEngine::LifeCycleCheckOut(KORIDBItemInt_var item) {
  KORVtiPerfoInstance probe("ZELEngine", "LifeCycleCheckOut");
  return CheckOutOrNewRelease(item, "CHECKOUT", false);
}

HRESULT ZELEngine::LifeCycleCheckOutEx(KORIDBItemInt_var item) { return CheckOutOrNewRelease(item, "CHECKOUT", true); }

HRESULT ZELEngine::LifeCycleNewRelease(KORIDBItemInt_var item) {
  KORVtiPerfoInstance probe("ZELEngine", "LifeCycleNewRelease");
  return CheckOutOrNewRelease(item, "NEWRELEASE", false);
}

HRESULT ZELEngine::LifeCycleNewReleaseEx(KORIDBItemInt_var item) { return CheckOutOrNewRelease(item, "NEWRELEASE", true); }

HRESULT ZELEngine::LifeCycleUndoCheckOut(KORIDBItemInt_var item) {
  return RunLifeCycle("Undo Check out", false, [&] { return KORVtiEngineLifeCycleUndoCheckOut(item); });
}
HRESULT ZELEngine::ReplaceSelectedRevision(KORIDBItemInt_var, const KORUnicodeString&) { return E_NOTIMPL; }
namespace {

// The PDM identity of an item the engine may read: none while disconnected.
KORIDBItemInPDM_var ConnectedIdentity(const KORIDBItemInt_var& item) {
  if (!KORVtiCADDllApp->IsConnected() || !item) return KORIDBItemInPDM_var();
  return KORIDBItemInPDM_var(item.get());
}

}  // namespace

HRESULT ZELEngine::GetItemObjectID(KORIDBItemInt_var item, int32_t& objectId) {
  KORIDBItemInPDM_var identity = ConnectedIdentity(item);
  return identity ? identity->GetObjectID(objectId) : E_FAIL;
}

HRESULT ZELEngine::GetItemClassID(KORIDBItemInt_var item, int16_t& classId) {
  KORIDBItemInPDM_var identity = ConnectedIdentity(item);
  return identity ? identity->GetClassID(classId) : E_FAIL;
}

namespace {

// The object's file in the work folder: copied from the vault when it lies there, else where it lies; empty
// when the copy failed, so that no file left there before is taken for it.
KORUnicodeString CopiedFile(int32_t objectId, int16_t classId) {
  const long object = objectId;
  const short vtClass = classId;
  KORUnicodeString path;
  if (FAILED(KORVtiCopyFile(object, vtClass, path, 0, 0))) return KORUnicodeString();
  return path;
}

}  // namespace

HRESULT ZELEngine::CopyAndOpenObject(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) {
  item = nullptr;
  try {
    const KORUnicodeString path = CopiedFile(objectId, classId);
    if (path.IsEmpty()) return E_FAIL;
    KORDocumentRef document;
    if (FAILED(KORVtiOpenEditor(path, document, KORUnicodeString())) || !document) return E_FAIL;
    KORIDBItemInt_var opened;
    if (FAILED(GetVtiDBItemIntFromKORUnicodeString(KORUnicodeString::FromUTF8(document->GetPhysicalPath()), opened)) ||
        !opened)
      return E_FAIL;
    item = opened;
    return S_OK;
  } catch (const KORAutomationError&) {
    ReportFatalException("Copy And Open");
    return E_FAIL;
  }
}

HRESULT ZELEngine::CopyObjectFile(int32_t objectId, int16_t classId, KORIDBItemInt_var& item) {
  item = nullptr;
  try {
    const KORUnicodeString path = CopiedFile(objectId, classId);
    if (path.IsEmpty()) return E_FAIL;
    KORIDBItemInt_var copied;
    const HRESULT hr = GetVtiDBItemIntFromKORUnicodeString(path, copied);
    if (SUCCEEDED(hr)) item = copied;
    return hr;
  } catch (const KORAutomationError&) {
    ReportFatalException("Copy File");
    return E_FAIL;
  }
}

int32_t ZELEngine::GetUIMode() { return UIMode(); }

HRESULT ZELEngine::SetUIMode(int32_t mode) {
  UIMode() = mode;
  // The module's roads ask the services library whether to show their dialogs: it answers this mode.
  KORVtiSetUI(mode != 0 ? 1 : 0);
  return S_OK;
}

void ZELEngine::SetInsertComponentClassId(int16_t classId) { KORVtiInsertComponent::ClassId() = classId; }
void ZELEngine::SetInsertComponentObjectId(int32_t objectId) { KORVtiInsertComponent::ObjectId() = objectId; }
int16_t ZELEngine::GetInsertComponentClassId() { return KORVtiInsertComponent::ClassId(); }
int32_t ZELEngine::GetInsertComponentObjectId() { return KORVtiInsertComponent::ObjectId(); }

void ZELEngine::UpdateReadWriteByState(const std::vector<KORDocumentRef>& documents) {
  KORVtiUpdateReadWriteByState(documents);
}

HRESULT ZELEngine::RefreshInfo() {
  std::vector<KORDocumentRef> inStep;
  bool critical = false, warning = false;
  {
    KORVtiPerfoInstance probe("ZELEngine", "R1Analysis-RefreshInfo");
    KORSession* session = KORSession::GetPtrSession();
    if (KORVtiCADDllApp->IsConnected() && session) {
      // A copy: moving a document to the File environment sends notifications that may change the list.
      const std::vector<KORDocumentRef> documents = session->GetDocuments();
      for (const KORDocumentRef& document : documents) {
        const std::string& environment = document->GetDocEnvironment();
        if (!environment.empty() && environment != KORHolvaneEnvironmentName) continue;
        int severity = 0;
        if (FAILED(KORVtiSessionServices::CheckDocSynchroWithDisk(document, severity))) return E_FAIL;
        if (severity == KORVtiSynchroSynchronized) {
          inStep.push_back(document);
        } else if (severity == KORVtiSynchroNotSynchronized) {
          // Its file changed behind the session: the document no longer stands for the PDM's file.
          KORVtiSetFileDocEnvironment(document);
          critical = true;
        } else if (severity == KORVtiSynchroMissing) {
          document->SetSaveFlag(0);
          KORVtiSetFileDocEnvironment(document);
          warning = true;
        }
      }
    }
  }
  try {
    KORVtiPerfoInstance treatments("ZELEngine", "R2Treatments-RefreshInfo");
    {
      KORVtiPerfoInstance probe("ZELEngine", "R2.1-Treatments-Events-RefreshInfo");
      KORIDBConnection_var connection = KORVtiGetDBConnection(1);
      if (connection) {
        auto* impl = static_cast<KORVtiDBConnection*>(connection->GetImpl());
        impl->Dispatch(KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName());
        impl->Dispatch(KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt::ClassName());
      }
      KOREDBItemIntAdapter::ResetChildrenLoadMode();
    }
    if (!inStep.empty()) {
      KORVtiPerfoInstance probe("ZELEngine", "R2.2-Treatments-UpdateR/W-RefreshInfo");
      UpdateReadWriteByState(inStep);
    }
    {
      KORVtiPerfoInstance probe("ZELEngine", "R2.3-Treatments-UpdateMasks-RefreshInfo");
      KORVtiUpdateAllMasksInSession();
    }
    {
      KORVtiPerfoInstance probe("ZELEngine", "R2.4-Treatments-DisplayMessage-RefreshInfo");
      if (KORVtiUseUI()) {
        if (critical)
          DisplayCriticalMessage("CriticalErrorRefreshIcons", KORListValKORUnicodeString());
        else if (warning)
          DisplayCriticalMessage("CriticalErrorRefreshIconsWarning", KORListValKORUnicodeString());
      }
    }
  } catch (const KORAutomationError&) {
    ReportFatalException("Refresh");
  }
  return S_OK;
}

HRESULT ZELEngine::GetStorageName(KORIDBItemInt_var item, KORUnicodeString& storageName) {
  KORIDBItemInPDM_var identity = ConnectedIdentity(item);
  if (!identity) return E_FAIL;
  int16_t classId = 0;
  int32_t objectId = 0;
  if (FAILED(identity->GetClassID(classId)) || classId == 0) return E_FAIL;
  if (FAILED(GetItemObjectID(item, objectId)) || objectId == 0) return E_FAIL;
  // The identifier of a PDM document in the Holvane environment, which reads the ids back from it.
  return SUCCEEDED(KORHolvaneDocId::ComputeStorageName(classId, objectId, storageName)) ? S_OK : E_FAIL;
}

HRESULT ZELEngineCreate::CreateInstance(void** out) {
  if (!out) return E_UNEXPECTED;
  *out = KORObjectAllocator::New<ZELEngine>();
  return *out ? S_OK : E_OUTOFMEMORY;
}
