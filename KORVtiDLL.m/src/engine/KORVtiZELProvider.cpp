// KORVtiZELProvider's look-ups for the host's integration layer: whether a PDM object exists and display
// names; and the handling of a fatal PDM exception, which refreshes once or, when the PDM session is gone,
// forces the disconnected state. The client's file catalogue and the files the provider brings from the PDM
// are in KORVtiZELProviderFiles.cpp.
#include "engine/KORVtiZELProvider.h"
#include "engine/KORVtiZELProviderTrace.h"

#include <cctype>
#include <exception>
#include <string>

#include "ZELEngine.h"
#include "KORVtiDlgService.h"
#include "KORVtiFramework.h"
#include "KORVtiReportWindowManager.h"
#include "KORVtiVantorelVersion.h"
#include "KORIHolvaneDocEnv.h"
#include "KORFile.h"
#include "KORPath.h"
#include "items/KOREDBItemInPDM.h"
#include "items/KORVtiLinkServices.h"
#include "KORVtiDBConnection.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

KORVtiImplementClass(KORVtiZELProvider, KORCodeExtension, KORBaseUnknown, "ZELEngine")
KORImplementTIE(KORIVtiProvider, KORVtiZELProvider)

using KORVtiZELProviderTrace::kCategory;
using KORVtiZELProviderTrace::Trace;

namespace {

// How deep CatchFatalException's own refresh runs, so that a failure inside it starts no second one.
int& FatalReentry() {
  static int depth = 0;
  return depth;
}

}  // namespace

HRESULT KORVtiIsVtObjectFound(int16_t classId, int32_t objectId, bool& found) {
  found = false;
  IVtRecord record;
  if (FAILED(KORVtiItemInPdm::ReadObject(classId, objectId, record))) return E_FAIL;
  if (!record) return S_OK;
  const long state = record.GetValueAsInteger("STATE");
  if (state == KORPdmState::New || state == KORPdmState::CheckedOut) {
    // A new or checked-out object lives in its work file: it is there only while that file is.
    KORUnicodeString path;
    KORMakePath(record.GetValueAsString("DIRECTORY"), record.GetValueAsString("FILE_NAME"), path);
    found = KORFileAccess(path, KORFileExists) == 0;
  } else {
    found = true;
  }
  return S_OK;
}

KORVtiZELProvider::KORVtiZELProvider() {
  Trace("<--> KORVtiZELProvider::KORVtiZELProvider()");
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  if (!connection) return;
  _connectionCallbacks = connection->GetCallbackManager();
  if (!_connectionCallbacks) return;
  _statusChangedId = _connectionCallbacks->AddCallback(
      connection->GetConnectionStatusChangedEvt().Std(), [this](KORBaseUnknown*, KORNotification*) { CleanDocEnv(); }, this);
}

KORVtiZELProvider::~KORVtiZELProvider() {
  Trace("<--> KORVtiZELProvider::~KORVtiZELProvider()");
  if (_connectionCallbacks) _connectionCallbacks->RemoveCallback(_statusChangedId);
  _connectionCallbacks = nullptr;
  _fileCatalog.Release();
  _retrieveFilter.Release();
}

void KORVtiZELProvider::OnCallbackManagerGone(KORCallbackManager& manager) {
  if (&manager == _connectionCallbacks) _connectionCallbacks = nullptr;
}

void KORVtiZELProvider::CleanDocEnv() {
  KORVtiPerfoInstance probe(kCategory, "CleanDocEnv");
  if (KORIHolvaneDocEnv* holvane = KORGetHolvaneDocEnv()) holvane->ClearTables();
  _fileCatalog.Release();
  _retrieveFilter.Release();
  _multisite = -1;
}

HRESULT KORVtiZELProvider::IsObjectFound(int16_t classId, int32_t objectId, int32_t& found) {
  Trace("--> KORVtiZELProvider::IsObjectFound");
  KORVtiPerfoInstance probe(kCategory, "IsObjectFound");
  found = 0;
  bool there = false;
  HRESULT status = E_FAIL;
  try {
    status = KORVtiIsVtObjectFound(classId, objectId, there);
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("IsObjectFound");
    return E_FAIL;
  }
  if (there) {
    Trace("     Object Found");
    found = 1;
  } else {
    Trace("     Object NOT FOUND !!!");
  }
  return status;
}

HRESULT KORVtiZELProvider::RetrieveDisplayableName(KORBaseUnknown* object, KORUnicodeString& name) {
  Trace("--> KORVtiZELProvider::RetrieveDisplayableName");
  KORVtiPerfoInstance probe(kCategory, "RetrieveDisplayableName");
  if (!object) return E_FAIL;
  KORIDBItemInPDM_var item(object);
  if (!item) return E_FAIL;
  const HRESULT status = item->GetDisplayName(name);
  Trace("     Displayable Name:");
  Trace("     " + name.ToUTF8());
  Trace("<-- KORVtiZELProvider::RetrieveDisplayableName");
  return status;
}

namespace {

// The description of the automation failure being handled, when the caller is inside its handler.
KORUnicodeString CurrentAutomationFailure() {
  const std::exception_ptr current = std::current_exception();
  if (!current) return KORUnicodeString();
  try {
    std::rethrow_exception(current);
  } catch (const KORAutomationError& error) {
    return KORUnicodeString(error.Description());
  } catch (...) {
  }
  return KORUnicodeString();
}

}  // namespace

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
      IVtEngine engine = session ? session.GetEngine() : IVtEngine();
      if (engine && engine.GetSessionsCount() > 0) ++answered;
    }
    if (KORVtiGlobalSpecificIntegrationStore->IsBound()) {
      ++checked;
      if (KORVtiGlobalSpecificIntegrationStore->GetIntegrationName() ==
          KORUnicodeString(KORVtiIntegrationApplicationName))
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
  // Called from the handler of the PDM's failure: its own words say what went wrong (a database gone, a
  // refused write), which the title of the operation alone does not.
  const KORUnicodeString reason = CurrentAutomationFailure();
  AddErrorToReport("ERR_0023", "KORVantorelIntegration.KORNls",
                   reason.IsEmpty() ? title : title + KORUnicodeString(u": ") + reason);
  const int probe = KORVtiProbeVtSession();
  if (probe == 1 || probe == 2) {
    if (++FatalReentry() < 2) {
      if (KORIVtiEngineInt_var engine; SUCCEEDED(KORVtiGetCurrentEngine(engine))) engine->RefreshInfo();
    }
    FatalReentry() = 0;
  } else {
    KORVtiForceDisconnectedState();
    DisplayCriticalMessage("CriticalErrorVantorelFatalException", KORListValKORUnicodeString{reason});
  }
  DisplayReporter(KORUnicodeString());
}

HRESULT KORVtiZELProvider::GetVantorelCodeVersion() {
  double version = 0;
  if (FAILED(KORVtiGetVantorelCodeVersion(version))) return E_FAIL;
  return KORVtiVersionHundredths(version) > 515 ? S_OK : E_FAIL;
}

HRESULT KORVtiZELProvider::GetLinkedObjects(int32_t objectId, int16_t classId, KORRawCollint& classIds,
                                            KORRawCollint& objectIds, KORListValKORUnicodeString& names) {
  KORVtiPerfoInstance probe(kCategory, "GetLinkedObjects");
  // A failed query is answered as one: an empty answer given as success would read as "links to nothing".
  return KORVtiLinkServices::GetLinkedObjects(objectId, classId, objectIds, classIds, names);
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
