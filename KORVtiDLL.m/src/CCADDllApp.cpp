// CCADDllApp: the connected state of the module and the host events it carries to the PDM side.
#include "CCADDllApp.h"

#include "KORDisconnectionManager.h"
#include "KORDocNotifications.h"
#include "KORDocInterfaces.h"
#include "KOREDBItemIntAdapter.h"
#include "KORSession.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDocServices.h"
#include "KORVtiFramework.h"
#include "KORVtiItemServices.h"
#include "VTCOMUtil.h"
#include "WinCom.h"
#include "ZELEngine.h"

// Keeps one module-wide object that knows whether the PDM is connected and which file types,
// classes and behaviours it supports. InitAtConnection sets the flag, reads the settings and fills
// the type records from the integration store; the look-ups then answer from those records alone.
// ResetOnDisconnect empties them again. The constructor also listens for the host's disconnection
// notice, and its callback ends the PDM connection while the flag is still set.
KORVtiImplementClass(CCADDllApp, KORImplementation, KOREventSubscriber, "KORnull")

KORVtiStatic<CCADDllApp> KORVtiCADDllApp;

// Fails only when the class id cannot be read. An id without a usable name still gives S_OK and
// simply adds nothing, so a record may hold no class at all.
HRESULT KORVtiSupportedComponentType::ReadManagedClasses(const IVtCadFileType& fileType) {
  // A file type of this PDM manages one class; its name is what the readers compare.
  short classId = 0;
  try {
    classId = fileType.GetManagedClassId();
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  KORUnicodeString className;
  try {
    if (S_GetClassNameFromClassID(classId, className) == 0 && !className.IsEmpty())
      _managedClasses.Append(className);
  } catch (const KORAutomationError&) {
    // A class that cannot be read is skipped, as an unreadable item of the collection is.
  }
  return S_OK;
}

CCADDllApp::CCADDllApp() : _applicationName(KORVtiIntegrationApplicationName) {
  // Paired with RemoveCallbacksOn in the destructor, which must use the same manager and
  // notification name.
  AddCallback(KORDisconnectionManager::GetManager(), KORDisconnectionNotification::ClassName(),
              &CCADDllApp::KORVADisconnectionCB, nullptr);
}

CCADDllApp::~CCADDllApp() {
  _connected = 0;
  _batchMode = 0;
  _defaultWorkFolder = KORUnicodeString();
  // Without this the manager would keep a callback into a destroyed object.
  RemoveCallbacksOn(KORDisconnectionManager::GetManager(), KORDisconnectionNotification::ClassName());
}

namespace {

KORUnicodeString Setting(const KORVtiSetting& setting) {
  KORUnicodeString value;
  VR_GetPrivateProfileString(setting, value);
  return value;
}

}  // namespace

void CCADDllApp::InitAtConnection() {
  _connected = 1;
  // Batch mode is on unless the text equals "FALSE": an empty value, or even "NO", gives 1. The
  // expose setting below takes "NO" as off too.
  _batchMode = Setting(KORVtiSettings::BatchMode) != KORUnicodeString("FALSE") ? 1 : 0;
  const KORUnicodeString expose = Setting(KORVtiSettings::ExposeMode);
  const int exposeOn = (expose == KORUnicodeString("FALSE") || expose == KORUnicodeString("NO")) ? 0 : 1;
  // One setting drives both switches. They decide whether component and sheet items read and write
  // their own properties or those of their document.
  KOREDBItemIntAdapter::SetExposeModeComponent(exposeOn);
  KOREDBItemIntAdapter::SetExposeModeSheet(exposeOn);
  // The drawing attribute links setting is read by the save of drawings, which keeps its own switch.
  AddSupportedComponentTypes();
  // The session's document events (open, close, UUID replacement) come with the document initialisation.
}

// The records must go here because AddSupportedComponentTypes only appends; a reconnection would
// otherwise list each file type twice. The batch mode and work folder are left as they are.
void CCADDllApp::ResetOnDisconnect() {
  _connected = 0;
  _componentTypes.clear();
  _behaviors.RemoveAll();
}

HRESULT CCADDllApp::AddSupportedComponentTypes() {
  try {
    if (AttachVtSpecificIntegrationStore() != 0) return E_FAIL;
    IVtCadFileTypes fileTypes = KORVtiGlobalSpecificIntegrationStore->GetCadFileTypes();
    // An unbound collection counts as 0 types, which ends in S_OK and not in a failure.
    const long count = fileTypes.IsBound() ? fileTypes.GetCount() : 0;
    for (long i = 0; i < count; ++i) {
      IVtCadFileType fileType = fileTypes.GetItem(i);
      if (!fileType) continue;
      KORUnicodeString behavior = fileType.GetIntegrationBehavior();
      if (behavior.IsEmpty()) continue;
      // Behaviours are kept once regardless of case, records once per file type: types with
      // behaviours "Abc" and "ABC" give one behaviour and two records.
      if (IsSupportedBehavior(behavior) != S_OK) _behaviors.Append(behavior);
      auto record = std::make_unique<KORVtiSupportedComponentType>(fileType.GetFileType());
      // The result is ignored on purpose of the look-ups: a type with unreadable classes stays
      // known by its name and behaviour.
      record->ReadManagedClasses(fileType);
      // The move empties the local string, so it has to follow the append to _behaviors.
      record->SetBehavior(std::move(behavior));
      _componentTypes.push_back(std::move(record));
    }
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::AddSupportedComponentTypes");
    return E_FAIL;
  }
  return S_OK;
}

// Names are added to what the caller's list already holds. Several file types may manage the same
// class, so the search runs through all records.
void CCADDllApp::GetComponentTypesOfClass(const KORUnicodeString& className, KORListValKORUnicodeString& types) const {
  for (const auto& record : _componentTypes) {
    KORListValKORUnicodeString classes;
    record->GetManagedClasses(classes);
    KORUnicodeString name;
    record->GetClassName(name);
    if (!name.IsEmpty() && classes.Locate(className) > 0) types.Append(name);
  }
}

// The first record with this behaviour answers, even if later ones share it; with no match the
// list is left untouched.
void CCADDllApp::GetClassesOfBehavior(const KORUnicodeString& behavior, KORListValKORUnicodeString& classes) const {
  for (const auto& record : _componentTypes)
    if (record->GetBehavior() == behavior) {
      record->GetManagedClasses(classes);
      return;
    }
}

HRESULT CCADDllApp::GetClassesOfComponentType(const KORUnicodeString& typeName,
                                              KORListValKORUnicodeString& classes) const {
  for (const auto& record : _componentTypes) {
    KORUnicodeString name;
    record->GetClassName(name);
    if (name == typeName) {
      record->GetManagedClasses(classes);
      return S_OK;
    }
  }
  return E_FAIL;
}

// S_OK is 0, so callers must compare with S_OK and not use the answer as a boolean.
HRESULT CCADDllApp::IsSupportedBehavior(const KORUnicodeString& behavior) const {
  if (behavior.IsEmpty()) return E_FAIL;
  // Behaviours are compared as paths are: without regard to case.
  for (int i = 1; i <= _behaviors.Size(); ++i)
    if (_behaviors[i].EqualsIgnoringCase(behavior)) return S_OK;
  return E_FAIL;
}

void CCADDllApp::RemoveDocumentCallbacks(const KORDocumentRef& document) {
  if (!document || KORVtiIsDocValidForVantorel(document) < 0) return;
  if (KORBaseUnknown* object = document->GetObject()) RemoveCallbacksOn(object);
}

// The flag test makes a notice that arrives after ResetOnDisconnect do nothing.
void CCADDllApp::KORVADisconnectionCB(KORBaseUnknown*, KORNotification*, void*) {
  if (!_connected) return;
  // CoInitialize also succeeds when COM is already open on this thread, and each success needs its
  // own CoUninitialize; a failed call must not be balanced.
  const bool comOpened = SUCCEEDED(CoInitialize(nullptr));
  try {
    // Declared inside the try block so that the engine is released before COM is closed.
    KORIVtiEngineInt_var engine;
    if (SUCCEEDED(KORVtiGetCurrentEngine(engine)))
      engine->Disconnect();
    else
      KORVtiDisconnectVantorel();
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException("CCADDllApp::KORVADisconnectionCB");
  }
  if (comOpened) CoUninitialize();
}
