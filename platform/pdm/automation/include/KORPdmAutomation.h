// Registration of the PDM client's automation classes, so that a host or a test can reach them by ProgID.
#pragma once

#include <cstdint>
#include <string>

#include "WinGuid.h"
#include "WinHResult.h"
#include "WinTypes.h"

class KORPdmClient;

// The programmatic identifiers the client registers.
namespace KORPdmProgId {
inline constexpr const char16_t* Application = u"Vantorel.Application";
inline constexpr const char16_t* Config = u"VtApplic.VtConfig";
inline constexpr const char16_t* SessionUtil = u"VtUtil.VtSessionUtil";
inline constexpr const char16_t* IntegrationStore = u"VtIntegrationTool.VtIntegrationStore";
inline constexpr const char16_t* ClientContextService = u"VantaClientContextService.VtClientContextService";
inline constexpr const char16_t* Vaults = u"VantaVaults.VtVaults";
inline constexpr const char16_t* CommonGUI = u"VtGuiSrv.VtCommonGUI";
}  // namespace KORPdmProgId

// The CAD-events outgoing interface, offered as a connection point of the application object.
extern const IID DIID_IVtCADEvents;

// Where the installation information is published: HKEY_LOCAL_MACHINE\<key>, values "Version" (text such as
// "5.24"), "ServicePack" (number) and "InstallPath".
inline constexpr const char16_t* KORPdmInstallationKey = u"SOFTWARE\\Vantorel\\Client";

struct KORPdmAutomationOptions {
  std::string installationFolder;  // e.g. from VANTOREL_INSTALL
  std::string version = "5.24";
  int servicePack = 2;
  // The catalogued databases' connection password, held in memory only. The Database object's "Password"
  // answers an opaque token that OpenDatabaseConnection accepts in its place, so no secret leaves the client.
  std::string connectionPassword;
  // Whether the client runs with its user interface, its main window ("TVantorelMainForm") shown, as when a
  // person started it; a client started for automation runs with that window hidden (the default).
  bool userInterface = false;
};

// Registers every class (ProgID, CLSID, factory) and publishes the installation information. Registering
// again replaces the earlier registration (the running application, if any, keeps running).
HRESULT KORPdmRegisterAutomation(const KORPdmAutomationOptions& options);
// The same from the environment: VANTOREL_INSTALL names the installation folder (E_INVALIDARG when it is not
// set), VANTOREL_DB_PASSWORD, when set, the connection password, and VANTOREL_USER_INTERFACE "1" a client with
// its user interface.
HRESULT KORPdmRegisterAutomationFromEnvironment();
// Revokes the factories and the running application; its objects still held by callers stay usable.
void KORPdmUnregisterAutomation();

// The storage core behind the running "Vantorel.Application" (tests use it to inject faults); null when none
// runs.
KORPdmClient* KORPdmRunningClient();
// The window the CAD host handed the running client as the owner of that session's dialogs; null when none
// was handed (or no client runs).
HWND KORPdmMainWindowOf(int32_t usid);
