// ZELEngine: the engine the host's integration layer drives (connect, disconnect, the user-interface mode,
// the refresh of PDM information), and its creator.
#include "ZELEngine.h"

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
#include "KORVtiTraces.h"
#include "KORVtiVantorelVersion.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

KORVtiImplementClass(ZELEngine, KORImplementation, KORVtiEngineAdapterInt, KORNullLateType)
KORVtiImplementClass(ZELEngineCreate, KORCodeExtension, KORBaseUnknown, "ZELEngine")
KORImplementTIE(KORIVtiEngineInt, ZELEngine)
KORImplementTIE(KORICreateInstance, ZELEngineCreate)

namespace {

// The engine's process-wide user-interface mode: 0 at load, set by the connect and the mode commands.
int& UIMode() {
  static int mode = 0;
  return mode;
}

}  // namespace

void ZELEngine::ReportFatalException(const KORUnicodeString& title) {
  KORIVtiEngineInt_var engine;
  if (FAILED(KORVtiGetCurrentEngine(engine))) return;
  KORIVtiProvider_var provider(engine.get());
  if (provider) provider->CatchFatalException(title);
}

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

HRESULT ZELEngine::Save(KORIDBItemInt_var, KORIProgressTaskUI*) { return E_NOTIMPL; }
HRESULT ZELEngine::LifeCycleCheckIn(KORIDBItemInt_var, KORIProgressTaskUI*) { return E_NOTIMPL; }
HRESULT ZELEngine::LifeCycleRelease(KORIDBItemInt_var, KORIProgressTaskUI*) { return E_NOTIMPL; }
HRESULT ZELEngine::LifeCycleCheckOut(KORIDBItemInt_var) { return E_NOTIMPL; }
HRESULT ZELEngine::LifeCycleCheckOutEx(KORIDBItemInt_var) { return E_NOTIMPL; }
HRESULT ZELEngine::LifeCycleNewRelease(KORIDBItemInt_var) { return E_NOTIMPL; }
HRESULT ZELEngine::LifeCycleNewReleaseEx(KORIDBItemInt_var) { return E_NOTIMPL; }
HRESULT ZELEngine::LifeCycleUndoCheckOut(KORIDBItemInt_var) { return E_NOTIMPL; }
HRESULT ZELEngine::ReplaceSelectedRevision(KORIDBItemInt_var, const KORUnicodeString&) { return E_NOTIMPL; }
HRESULT ZELEngine::GetItemObjectID(KORIDBItemInt_var, int32_t& objectId) {
  objectId = 0;
  return E_NOTIMPL;
}
HRESULT ZELEngine::GetItemClassID(KORIDBItemInt_var, int16_t& classId) {
  classId = 0;
  return E_NOTIMPL;
}
HRESULT ZELEngine::CopyAndOpenObject(int32_t, int16_t, KORIDBItemInt_var& item) {
  item = nullptr;
  return E_NOTIMPL;
}
HRESULT ZELEngine::CopyObjectFile(int32_t, int16_t, KORIDBItemInt_var& item) {
  item = nullptr;
  return E_NOTIMPL;
}

int32_t ZELEngine::GetUIMode() { return UIMode(); }

HRESULT ZELEngine::SetUIMode(int32_t mode) {
  UIMode() = mode;
  return S_OK;
}

HRESULT ZELEngine::RefreshInfo() {
  // The analysis of documents against their files and the read/write update come with the document
  // initialisation; what a refresh tells the rest of the module is sent here.
  try {
    KORVtiPerfoInstance probe("ZELEngine", "R2.1-Treatments-Events-RefreshInfo");
    KORIDBConnection_var connection = KORVtiGetDBConnection(1);
    if (connection) {
      auto* impl = static_cast<KORVtiDBConnection*>(connection->GetImpl());
      impl->Dispatch(KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName());
      impl->Dispatch(KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt::ClassName());
    }
    KOREDBItemIntAdapter::ResetChildrenLoadMode();
  } catch (const KORAutomationError&) {
    ReportFatalException("Refresh");
  }
  return S_OK;
}

HRESULT ZELEngine::GetStorageName(KORIDBItemInt_var, KORUnicodeString& storageName) {
  storageName = KORUnicodeString();
  return E_NOTIMPL;
}

HRESULT ZELEngineCreate::CreateInstance(void** out) {
  if (!out) return E_UNEXPECTED;
  *out = KORObjectAllocator::New<ZELEngine>();
  return *out ? S_OK : E_OUTOFMEMORY;
}
