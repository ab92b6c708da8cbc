// KORVtiConnectedState: what the connection reads from the PDM once per connection, and the connected flag.
#include "session/KORVtiConnectedState.h"

#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "KORVtiIniFile.h"
#include "KOREDBItemIntAdapter.h"
#include "session/KORVantorelServices.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"

// Holds the one connection state of the module, filled from the PDM and its profile settings at a
// connect and partly emptied at a disconnect. InitAtConnection raises the flag, sets the adapter's
// modes, reads the CAD file types and excluded classes, and sends its notice last. The look-ups
// then answer from the records in memory without asking the PDM, so before a connect and after a
// disconnect they find no types. ResetOnDisconnect lowers the flag before its notice and drops the
// records after it.
KORVtiStatic<KORVtiConnectedState> KORVtiState;

namespace {

// The result of the read is dropped, so callers judge the text alone.
KORUnicodeString Setting(const KORVtiSetting& setting) {
  KORUnicodeString value;
  VR_GetPrivateProfileString(setting, value);
  return value;
}

// The comparison is exact: "no" counts only when the caller has turned the text to upper case
// first.
bool IsFalseOrNo(const KORUnicodeString& value) {
  return value == KORUnicodeString("FALSE") || value == KORUnicodeString("NO");
}

}  // namespace

KORVtiConnectedState::KORVtiConnectedState() : _applicationName(KORVtiIntegrationApplicationName) {}

KORVtiConnectedState::~KORVtiConnectedState() {
  _connected = 0;
  _batchMode = 0;
}

void KORVtiConnectedState::InitAtConnection() {
  _connected = 1;
  // On unless the setting is exactly "FALSE"; an empty setting therefore gives 1.
  _batchMode = Setting(KORVtiSettings::BatchMode) != KORUnicodeString("FALSE") ? 1 : 0;
  const int exposeOn = IsFalseOrNo(Setting(KORVtiSettings::ExposeMode)) ? 0 : 1;
  KOREDBItemIntAdapter::SetExposeModeComponent(exposeOn);
  KOREDBItemIntAdapter::SetExposeModeSheet(exposeOn);
  // Upper case is applied first, so "no" and "False" also switch the links off; an empty text
  // leaves them on.
  KOREDBItemIntAdapter::SetSaveAttributeLinks(
      IsFalseOrNo(Setting(KORVtiSettings::CreateDrawingAttributeLinks).ToUpper()) ? 0 : 1);
  AddSupportedComponentTypes();
  ReadExcludedClasses();
  KORVtiConnectedNotice.Send();
}

void KORVtiConnectedState::ResetOnDisconnect() {
  // Lowered before the notice, so that receivers asking IsConnected() get 0, while the type
  // records are still there for them until it returns.
  _connected = 0;
  KORVtiDisconnectedNotice.Send();
  _componentTypes.clear();
  _behaviors.RemoveAll();
}

// A failure partway keeps the records already read. InitAtConnection does not look at the result
// and goes on with what there is.
HRESULT KORVtiConnectedState::AddSupportedComponentTypes() {
  // Read again from the start, so that a second reading does not list every file type twice.
  _componentTypes.clear();
  _behaviors.RemoveAll();
  try {
    if (AttachVtSpecificIntegrationStore() != 0) return E_FAIL;
    IVtCadFileTypes fileTypes = KORVtiGlobalSpecificIntegrationStore->GetCadFileTypes();
    // A store without a file type list counts as zero types and ends in S_OK.
    const long count = fileTypes.IsBound() ? fileTypes.GetCount() : 0;
    for (long i = 0; i < count; ++i) {
      IVtCadFileType fileType = fileTypes.GetItem(i);
      if (!fileType) continue;
      KORUnicodeString behavior = fileType.GetIntegrationBehavior();
      // A file type without a behaviour gets no record, so none of the look-ups by class,
      // behaviour or type name finds it.
      if (behavior.IsEmpty()) continue;
      // Must come before the move into the record below, which gives the text away. Two file types
      // sharing a behaviour give two records but one entry here.
      if (IsSupportedBehavior(behavior) != S_OK) _behaviors.Append(behavior);
      auto record = std::make_unique<KORVtiSupportedComponentType>(fileType.GetFileType());
      record->ReadManagedClasses(fileType);
      record->SetBehavior(std::move(behavior));
      _componentTypes.push_back(std::move(record));
    }
  } catch (const KORAutomationError&) {
    KORVtiReportFatalException("CCADDllApp::AddSupportedComponentTypes");
    return E_FAIL;
  }
  return S_OK;
}

void KORVtiConnectedState::GetComponentTypesOfClass(const KORUnicodeString& className,
                                                    KORListValKORUnicodeString& types) const {
  // One class may be managed by several file types, so all records are visited. Names are added to
  // what `types` already holds, without a test for duplicates.
  for (const auto& record : _componentTypes) {
    KORListValKORUnicodeString classes;
    record->GetManagedClasses(classes);
    KORUnicodeString name;
    record->GetClassName(name);
    if (!name.IsEmpty() && classes.Locate(className) > 0) types.Append(name);
  }
}

void KORVtiConnectedState::GetClassesOfBehavior(const KORUnicodeString& behavior,
                                                KORListValKORUnicodeString& classes) const {
  // The first record with exactly this behaviour answers; later ones sharing it are not consulted.
  // Without a match `classes` is not touched.
  for (const auto& record : _componentTypes)
    if (record->GetBehavior() == behavior) {
      record->GetManagedClasses(classes);
      return;
    }
}

HRESULT KORVtiConnectedState::GetClassesOfComponentType(const KORUnicodeString& typeName,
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

HRESULT KORVtiConnectedState::IsSupportedBehavior(const KORUnicodeString& behavior) const {
  if (behavior.IsEmpty()) return E_FAIL;
  // Behaviours are compared as paths are: without regard to case or separator.
  for (int i = 1; i <= _behaviors.Size(); ++i)
    if (KORVtiAreSamePaths(_behaviors[i].ToUTF8(), behavior.ToUTF8())) return S_OK;
  return E_FAIL;
}

void KORVtiConnectedState::ReadExcludedClasses() {
  // An empty list is not remembered as read, so each new connect tries again until some class is
  // found.
  if (_excludedClasses.Size() > 0) return;
  KORUnicodeString iniFile;
  if (!KORVtiEnvVariableServices::SkipSaveNonLoadedDocs(iniFile) || iniFile.IsEmpty()) return;
  KORVtiReadIniFile(iniFile, "EXCLUDECLASSES").ReadKeyNames(_excludedClasses);
}

void KORVtiConnectedState::GetExcludedClasses(KORListValKORUnicodeString& classes) const {
  if (_excludedClasses.Size() > 0) classes = _excludedClasses;
}
