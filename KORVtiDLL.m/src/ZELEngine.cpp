// ZELEngine and its provider: the engine the host's integration layer drives (connect, disconnect, the
// user-interface mode, the refresh of PDM information) and the one place where a fatal PDM exception is
// reported and, when the PDM session is gone, turned into the disconnected state.
#include "ZELEngine.h"

#include "CCADDllApp.h"
#include "KOREDBItemIntAdapter.h"
#include "KORIVtiEngineManager.h"
#include "KORSession.h"
#include "KORUndo.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "KORVtiEventsSink.h"
#include "KORVtiFeatureSwitches.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiTraces.h"
#include "KORVtiVantorelVersion.h"
#include "VTCOMUtil.h"
#include "WinAutomationError.h"

KORVtiImplementClass(ZELEngine, KORImplementation, KORVtiEngineAdapterInt, "KORnull")
KORVtiImplementClass(ZELEngineCreate, KORCodeExtension, KORBaseUnknown, "ZELEngine")
KORVtiImplementClass(KORVtiZELProvider, KORCodeExtension, KORBaseUnknown, "ZELEngine")
KORImplementTIE(KORIVtiEngineInt, ZELEngine)
KORImplementTIE(KORICreateInstance, ZELEngineCreate)
KORImplementTIE(KORIVtiProvider, KORVtiZELProvider)

namespace {

// The engine's process-wide user-interface mode: 0 at load, set by the connect and the mode commands.
int& UIMode() {
  static int mode = 0;
  return mode;
}

// How deep CatchFatalException's own refresh runs, so that a failure inside it starts no second one.
int& FatalReentry() {
  static int depth = 0;
  return depth;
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

int KORVtiProbeVtSession() {
  int checked = 0, answered = 0;
  try {
    if (KORVtiGlobalApplication->IsBound()) {
      ++checked;
      IVtEngine engine = KORVtiGlobalApplication->GetEngine();
      if (engine && engine.GetSessionsCount() > 0) ++answered;
    }
    if (VtCADInterface->IsBound()) {
      ++checked;
      IVtSession session = VtCADInterface->GetSession();
      // A session that still reads its database answers for the client behind it.
      if (session && session.GetDatabase().IsBound()) ++answered;
    }
    if (KORVtiGlobalSpecificIntegrationStore->IsBound()) {
      ++checked;
      if (KORVtiGlobalSpecificIntegrationStore->GetName() == KORUnicodeString(KORVtiIntegrationApplicationName))
        ++answered;
    }
  } catch (const KORAutomationError&) {
    return 4;
  }
  if (checked == 0) return 1;
  return answered == checked ? 2 : 3;
}

void KORVtiZELProvider::CatchFatalException(KORUnicodeString title) {
  GetTraceVti().Write(1, KORString("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!! " + title.ToUTF8() +
                                   ": Get Exception!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"));
  AddErrorToReport("ERR_0023", "KORVantorelIntegration.KORNls", title);
  const int probe = KORVtiProbeVtSession();
  if (probe == 1 || probe == 2) {
    if (++FatalReentry() < 2) {
      if (KORIVtiEngineInt_var engine; SUCCEEDED(KORVtiGetCurrentEngine(engine))) engine->RefreshInfo();
    }
    FatalReentry() = 0;
  } else {
    KORVtiForceDisconnectedState();
    DisplayCriticalMessage("CriticalErrorVantorelFatalException", KORListValKORUnicodeString{KORUnicodeString()});
  }
  DisplayReporter(KORUnicodeString());
}

HRESULT KORVtiZELProvider::GetVantorelCodeVersion() {
  double version = 0;
  if (FAILED(KORVtiGetVantorelCodeVersion(version))) return E_FAIL;
  return KORVtiVersionHundredths(version) > 515 ? S_OK : E_FAIL;
}

// The vault copy of a document's file and the descriptor come with the document descriptor of the Holvane environment;
// the linked objects with the link services; the assembly-variant slots with the assembly-variant services.
HRESULT KORVtiZELProvider::RetrieveDocDescriptor(const KORIDocId&, KORBaseUnknown_var& descriptor,
                                                 const KORUnicodeString&, int16_t, int32_t) {
  descriptor = nullptr;
  return E_NOTIMPL;
}
HRESULT KORVtiZELProvider::ExtractFastCopiedFile(int32_t, int16_t, const KORUnicodeString&,
                                                 const KORUnicodeString&) {
  return E_NOTIMPL;
}
HRESULT KORVtiZELProvider::GetWorkDirectory(KORUnicodeString& path) {
  path = KORVtiCADDllApp->GetDefaultWorkFolder();
  return KORVtiCADDllApp->IsConnected() && !path.IsEmpty() ? S_OK : E_FAIL;
}
HRESULT KORVtiZELProvider::GetLinkedObjects(int32_t, int16_t, KORRawCollint&, KORRawCollint&,
                                            KORListValKORUnicodeString&) {
  return E_NOTIMPL;
}
HRESULT KORVtiZELProvider::SelecAVntGeneric(int32_t&, int16_t&, KORUnicodeString&, KORRawCollint&, KORRawCollint&) {
  return E_NOTIMPL;
}
HRESULT KORVtiZELProvider::GetGenericVariants(int32_t, int16_t, KORUnicodeString&, KORRawCollint&, KORRawCollint&) {
  return E_NOTIMPL;
}
KORDocumentRef KORVtiZELProvider::GetVntDocument(int32_t, int16_t) { return nullptr; }
HRESULT KORVtiZELProvider::GetAllSolvedFromGeneric(int32_t, int16_t, KORRawCollint&, KORRawCollint&) {
  return E_NOTIMPL;
}
HRESULT KORVtiZELProvider::GetSolvedInfo(int32_t, int16_t, KORRawCollint&, KORRawCollint&) { return E_NOTIMPL; }
HRESULT KORVtiZELProvider::GetGenericFromSolved(const KORUnicodeString&, KORRawCollint&, KORRawCollint&) {
  return E_NOTIMPL;
}
