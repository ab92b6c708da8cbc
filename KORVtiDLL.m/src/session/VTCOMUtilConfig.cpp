// VTCOMUtil configuration values: reads and writes of "scope\application\key" in the PDM's configuration,
// the open-file options of the PDM's copy and check out, the per-class bulk-loading settings, the PDM's
// temporary folder.
#include "KOREnvironment.h"
#include "KORVtiPerfoManager.h"
#include "session/VTCOMUtil.h"

#include "session/KORVtiConnectedState.h"
#include "session/VTCOMUtilDetail.h"

#include <optional>

namespace {

// Each read or write binds a fresh IVtConfig, points it at this ini file name and addresses one
// value by a path joined from scope, application and key. The overloads taking a KORVtiSetting
// unpack it and delegate, and the open-file options and the bulk-loading settings are read through
// the same path. The only state kept here between calls is the write policy, taken from the
// environment at the first write and held until it is reset.
constexpr const char* IniFileName = "VNTREL32.INI";

// The parts are joined as they stand, with nothing escaped: "A", "B" and "C" give A\B\C, and an
// empty part still leaves its separators.
KORUnicodeString PathOf(const KORUnicodeString& scope, const KORUnicodeString& application, const KORUnicodeString& key) {
  return KORUnicodeString(scope.Std() + u"\\" + application.Std() + u"\\" + key.Std());
}

// Whether KORVA_HOLVANE_NO_TEST_VRCONFIGVALUE was set at the first write of this load of the module.
std::optional<bool> alwaysWrite;

// A stored "YES" in any case, as people type it.
const char* TrueWhenYes(const KORUnicodeString& value) {
  // Anything else counts as no: "yes" gives "TRUE", while "Y", "TRUE" or an empty text gives
  // "FALSE".
  return value.EqualsIgnoringCase(KORUnicodeString("YES")) ? "TRUE" : "FALSE";
}

}  // namespace

// After this the next write looks at the environment again; until then a change of the variable
// has no effect.
void KORVtiResetConfigWriteCache() { alwaysWrite.reset(); }

// When the layer throws, the answer is E_FAIL and value keeps what the caller put in it.
HRESULT VR_GetPrivateProfileString(const KORUnicodeString& scope, const KORUnicodeString& application,
                                   const KORUnicodeString& key, const KORUnicodeString& defaultValue,
                                   KORUnicodeString& value) {
  KORVtiPerfoInstance probe("VTCOMUtil", "VR_GetPrivateProfileString");
  try {
    IVtConfig config;
    const bool bound = AttachVtConfig(config) == 0;
    config.SetIniFileName(IniFileName);
    const KORUnicodeString stored = config.GetValue(PathOf(scope, application, key));
    // A stored empty text cannot be told from a missing one: both give the default.
    value = stored.IsEmpty() ? defaultValue : stored;
    // S_FALSE tells callers that cache what they read that the source was not there this time.
    return bound ? S_OK : S_FALSE;
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
}

// Errors of the layer are not caught here, unlike in the read, so callers must expect a
// KORAutomationError.
void VR_WritePrivateProfileString(const KORUnicodeString& scope, const KORUnicodeString& application,
                                  const KORUnicodeString& key, const KORUnicodeString& value) {
  KORVtiPerfoInstance probe("VTCOMUtil", "VR_WritePrivateProfileString");
  IVtConfig config;
  AttachVtConfig(config);  // an unbound configuration writes nothing, as the layer's contract says
  config.SetIniFileName(IniFileName);
  const KORUnicodeString path = PathOf(scope, application, key);
  const KORUnicodeString current = config.GetValue(path);
  if (!alwaysWrite) alwaysWrite = KORGetEnv("KORVA_HOLVANE_NO_TEST_VRCONFIGVALUE") != nullptr;
  // The comparison is exact, so writing "yes" over "YES" does write, while "YES" over "YES" is
  // skipped unless the variable forces it.
  if (*alwaysWrite || current.Std() != value.Std()) config.SetValue(path, value);
}

HRESULT VR_GetPrivateProfileString(const KORVtiSetting& setting, KORUnicodeString& value) {
  return VR_GetPrivateProfileString(setting.scope, setting.application, setting.key, setting.defaultValue, value);
}

void VR_WritePrivateProfileString(const KORVtiSetting& setting, const KORUnicodeString& value) {
  VR_WritePrivateProfileString(setting.scope, setting.application, setting.key, value);
}

// Both flags count as set only when they equal 1. The returned status is that of the copy-file
// read, or S_OK when lifeCycle is not 1; a failed check-out read only leaves its option out.
HRESULT BuildOpenFileParameters(const IVtVariantList& parameters, unsigned char lightWeightCopy, unsigned char lifeCycle) {
  KORVtiPerfoInstance probe("VTCOMUtil", "BuildOpenFileParameters");
  IVtStrings options = VTCOMUtilDetail::ConnectedSession().NewVtStrings();
  options.Add(KORUnicodeString("useLightWeightCopyAsDefault=") + (lightWeightCopy == 1 ? "TRUE" : "FALSE"));
  HRESULT result = S_OK;
  if (lifeCycle == 1) {
    KORUnicodeString onCheckOut = KORVtiSettings::LatestAvailableOnCheckOut.defaultValue;
    if (SUCCEEDED(VR_GetPrivateProfileString(KORVtiSettings::LatestAvailableOnCheckOut, onCheckOut)))
      options.Add(KORUnicodeString("LatestAvailableOnCheckOut=") + TrueWhenYes(onCheckOut));
    KORUnicodeString onCopyFile = "NO";
    result = VR_GetPrivateProfileString(KORVtiSettings::LatestAvailableOnCopyFile, onCopyFile);
    if (SUCCEEDED(result)) options.Add(KORUnicodeString("LatestAvailableOnCopyFile=") + TrueWhenYes(onCopyFile));
  }
  // The options are handed over even when a read failed, so the light-weight choice still reaches
  // the PDM.
  parameters.SetValue("vntlOpenFileParameters", options.AsArgument());
  return result;
}

HRESULT FullFillClassListForBulkLoading(const KORUnicodeString& className, KORListValKORUnicodeString& classNames,
                                        KORListValKORUnicodeString& values) {
  KORVtiPerfoInstance probe("VTCOMUtil", "FullFillClassListForBulkLoading");
  // Leaving before either list is touched keeps the two lists in step.
  if (className.IsEmpty()) return E_FAIL;
  const KORVtiSetting& prefix = KORVtiSettings::BulkLoadingPrefix;
  KORUnicodeString value;
  // The application is the running one, not the one in the setting, and the key is the prefix
  // followed by the class name. The status is not used: a failed read leaves value empty, and it
  // is still appended so that entry n of one list belongs to entry n of the other.
  VR_GetPrivateProfileString(prefix.scope, KORVtiState->GetApplicationName(),
                             KORUnicodeString(prefix.key) + className, KORUnicodeString(), value);
  classNames.Append(className);
  values.Append(value);
  return S_OK;
}

KORUnicodeString GetTemporaryDir() {
  KORVtiPerfoInstance probe("VTCOMUtil", "GetTemporaryDir");
  // An empty text tells the caller that there is no CAD-integration object to ask.
  if (!VtCADInterface.IsBuilt()) return KORUnicodeString();
  return VtCADInterface->GetTemporaryFolder();
}
