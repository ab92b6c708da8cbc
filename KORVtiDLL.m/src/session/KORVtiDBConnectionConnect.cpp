// The PDM side of the two connects: find the database, open a session of our own, log in, check the
// integration, the work folder and the document locators. A failed attempt closes and releases all it made.
#include "session/KORVtiPanelStyles.h"
#include "session/KORVtiConnectedState.h"
#include "KORDocEnvironment.h"
#include "KOREnvironment.h"
#include "KORDlgMainWindow.h"
#include "KORDlgNotify.h"
#include "KORFrame.h"
#include "KORIHolvaneDocEnv.h"
#include "KORPdmStatus.h"
#include "KORVtiDBConnection.h"
#include "KORVtiDlgService.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiSessionHooks.h"
#include "KORVtiPerfoManager.h"
#include "session/KORVtiRecord.h"
#include "KORVtiVantorelVersion.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"
#include "WinCom.h"

#include <algorithm>
#include <optional>

namespace {

constexpr const char* kIniFile = "VNTREL32.INI";

void Panel(const char* panel, unsigned long style, const char* key, const char* titleDefault,
           const std::string& textDefault,
           const KORUnicodeString& parameter = {}) {
  const std::string k(key);
  KORVtiDisplayPanel(panel, style, KORVtiMainCatalog, KORString(k + ".Title"), titleDefault, KORString(k + ".Text"),
                     KORUnicodeString::FromUTF8(textDefault), nullptr, parameter);
}

// The host's notification window on the main window, shown blocked, with its title and text from the
// catalogue.
void Notify(const char* window, unsigned long style, const char* key, const char* titleDefault,
            const char* textDefault) {
  const std::string k(key);
  const KORUnicodeString title = GetMessageInCatalog(KORVtiMainCatalog, KORString(k + ".Title"), titleDefault);
  const KORUnicodeString text = GetMessageInCatalog(KORVtiMainCatalog, KORString(k + ".Text"), textDefault);
  KORDlgNotify notify(KORDlgMainWindow::Get(), window, style);
  notify.DisplayBlocked(text.ToUTF8(), title.ToUTF8());
}

// What one attempt made on the PDM side; unless kept, all of it is closed and released when it ends.
class ConnectAttempt {
 public:
  ~ConnectAttempt() {
    if (!_kept) Abandon();
  }
  void Keep() { _kept = true; }

  // The database, the new session on it with the "SessionID" entry, and the CAD-integration object.
  void OpenSession(const IVtDatabase& database) {
    IVtEngine engine = KORVtiGlobalApplication->GetEngine();
    _session = engine.CreateSession(KORVtiState->GetApplicationName(), kIniFile);
    if (!_session) return;
    _session.OpenDatabaseConnection(database.GetAlias(), database.GetPassword(), 1);
    KORVtiGlobalApplication->GetGUIService(_session);
    *VtCADInterface = KORVtiGlobalApplication->GetInterfaceService(_session);
    IVtVariantList globals = _session.GetGlobalData();
    if (globals) {
      globals.SetValueName(globals.GetCount(), "SessionID");
      globals.SetValue("SessionID", KORUnicodeString("VtiConnection").ConvertToVariant());
    }
  }
  bool HasSession() const { return _session.IsBound() && VtCADInterface->IsBound(); }
  const IVtSession& Session() const { return _session; }

 private:
  // The session is always one this attempt made, even when the client had another: closing it leaves
  // the other alone, and not closing it would leave it open in the client for good.
  void Abandon() {
    KORVtiGlobalSpecificIntegrationStore->Release();
    try {
      if (_session) _session.Close();
    } catch (const KORAutomationError&) {
      // The client is failing: what it holds of the attempt goes with it.
    }
    _session.Release();
    try {
      if (VtCADInterface->IsBound()) VtCADInterface->Terminate();
    } catch (const KORAutomationError&) {
    }
    VtCADInterface->Release();
    KORVtiGlobalApplication->Release();
  }

  IVtSession _session;
  bool _kept = false;
};

// 1 logged in and registered and initialised with a work folder; 0 refused (messages only with `ui`).
bool CheckIntegration(bool ui) {
  IVtIntegrationStore store;
  if (AttachVtInteg(store) != 0 || !store.IntegrationRegistered(KORVtiState->GetApplicationName())) {
    if (ui)
      Notify("NoKORVAIntegration", KORVtiErrorPanel, "NoKORVAIntegration", "No KORVA Integration", "No KORVA Integration");
    return false;
  }
  if (VtCADInterface->Initialize(KORVtiState->GetApplicationName()) != 0) {
    if (ui)
      Notify("IncorrectKORVAIntegration", KORVtiErrorPanel, "InitializeKORVAIntegrationKO", "No KORVA Integration",
             "No KORVA Integration");
    return false;
  }
  return true;
}

bool ReadWorkFolder(bool withMessage) {
  KORUnicodeString folder = VtCADInterface->GetDefaultWorkFolder();
  KORVtiState->SetDefaultWorkFolder(folder);
  if (!folder.IsEmpty()) return true;
  if (withMessage)
    Panel("GetDefaultWorkFolder", KORDlgNfyOK, "ConnectionError_NoDefaultWorkFolder", "Incorrect VANTOREL installation",
          "VANTOREL Default Work Folder not defined");
  return false;
}

// The document locators when documents live in the Holvane environment: false when the connect must stop.
// ConnectWithUI shows what is wrong and stops for a missing locator only with user interface; the silent
// connect stops for a missing locator always and for a wrong second one with user interface.
bool CheckLocators(bool ui, bool silent) {
  if (UseHolvaneDocEnvMode(-1) != 1) return true;
  std::vector<std::string> names;
  std::vector<int> active;
  KORDocLocatorManager::Get().GetResolutionLocators(names, active);
  const std::string holvane = KORHolvaneDocLocatorName();
  bool found = false;
  for (std::size_t i = 0; i < names.size() && i < active.size(); ++i)
    if (names[i] == holvane && active[i] != 0) found = true;
  const bool secondIsHolvane = names.size() >= 2 && names[1] == holvane;
  if (silent) return found && (!ui || secondIsHolvane);
  if (!found && ui)
    Notify("Incorrect Document Localization", KORVtiErrorPanel, "DocumentLocalizationKO", "Bad use of Document Localization",
           "Bad use of Document Localization");
  if (!secondIsHolvane && ui && KORApplicationFrame::GetFrame())
    Notify("WARNING: Incorrect Document Localization Setting", KORVtiErrorPanel, "DocumentLocalizationWarning",
           "Bad use of Document Localization", "Bad use of Document Localization");
  // Without user interface a missing locator does not stop the connect.
  return found || !ui;
}

}  // namespace

int KORVtiConnectWithUI(const KORUnicodeString& user, const KORUnicodeString& password,
                        const KORUnicodeString& database, unsigned char withoutUI, unsigned char checkTemplates) {
  const bool ui = !withoutUI;
  CoInitialize(nullptr);
  if (const char* obsolete = KORGetEnv("KORVA_HOLVANE_UUID")) {
    const KORUnicodeString value = KORUnicodeString(obsolete).ToUpper();
    if (value == KORUnicodeString("NO") || value == KORUnicodeString("FALSE")) {
      // Shown in any mode: the user must remove the variable before any connect can work.
      Notify("Warning", KORVtiErrorOKPanel, "ConnectionEnvVariableError", "\"Connect\" command aborted",
             "Connection failed due to obsolete environment variable detected: KORVA_HOLVANE_UUID.\nBefore "
             "connecting to Vantorel, please remove this variable from environment settings.");
      return 0;
    }
  }
  double version = 0;
  if (FAILED(KORVtiGetVantorelCodeVersion(version))) {
    Panel("GetVantorelCodeVersion", KORDlgNfyOK, "ConnectionError_NoVANTOREL", "Error: No VANTOREL installed",
          "Install VANTOREL before trying to connect");
    return 0;
  }

  ConnectAttempt attempt;
  try {
    if (AttachVantorel() != 0) {
      Panel("AttachVantorelNotifyDlg", KORDlgNfyOK, "ConnectionError_AttachVantorel", "Error_during_Connection",
            "Cannot_Attach_Vantorel");
      return 0;
    }
    IVtEngine engine = KORVtiGlobalApplication->GetEngine();
    if (!engine) return 0;
    if (engine.GetDatabasesCount() < 1) {
      Panel("NODatabaseConnectedDlg", KORVtiWarningOKPanel, "ConnectionError_NoDatabase", "Error: No Database Found",
            "No Database is defined");
      return 0;
    }
    IVtDatabase chosen;
    // The client's first session decides the database; one that was closed has none and does not count.
    IVtDatabase existingDatabase;
    if (engine.GetSessionsCount() >= 1) {
      try {
        existingDatabase = engine.GetSessions(0).GetDatabase();
      } catch (const KORAutomationError&) {
      }
    }
    if (!existingDatabase) {
      if (database.IsEmpty()) {
        chosen = engine.GetDatabases(0);
      } else {
        for (long i = 0, n = engine.GetDatabasesCount(); i < n && !chosen; ++i) {
          IVtDatabase candidate = engine.GetDatabases(i);
          if (candidate && candidate.GetName() == database) chosen = std::move(candidate);
        }
        if (!chosen) {
          Panel("GetVantorelCodeVersion", KORDlgNfyOK, "ConnectionError_DBNotFound", "Error: VANTOREL Connection",
                KORUnicodeString("No VANTOREL Database was found with the name ").ToUTF8() + database.ToUTF8(),
                database);
          return 0;
        }
      }
    } else {
      chosen = std::move(existingDatabase);
      const KORUnicodeString existing = chosen.GetName();
      if (!database.IsEmpty() && database != existing) {
        Panel("GetVantorelCodeVersion", KORDlgNfyOK, "ConnectionError_WrongDB", "Error: VANTOREL Connection",
              std::string("VANTOREL is already connected to wrong DB ") + existing.ToUTF8(), existing);
        return 0;
      }
    }
    attempt.OpenSession(chosen);
  } catch (const KORAutomationError&) {
    Panel("VantorelInitializationFailed", KORVtiWarningOKPanel, "VantorelInitializationFailed",
          "Vantorel Initialization", "Vantorel Exception during initialization.");
    return 0;
  }
  if (!attempt.HasSession()) return 0;

  // The login: on replay with the user of the record file (and its password only when the file holds one),
  // otherwise with those the caller gave; neither is traced. A capture records the user, never the password.
  try {
    const KORVtiRecordMode recordMode = KORVtiGetRecordMode();
    KORUnicodeString loginUser = user, loginPassword = password;
    if (recordMode == KORVtiRecordReplay) BuildConnectionDataFromRecordData(loginUser, loginPassword);
    const short login = VtCADInterface->UserLogin(KORVtiState->GetApplicationName(), loginUser, loginPassword);
    if (login == KORPdmStatusCode::Cancelled) return KORVtiLoginCancelled;
    if (login != KORPdmStatusCode::Success) return KORVtiConnectFailed;
    if (recordMode == KORVtiRecordCapture) {
      IVtSession session = attempt.Session();
      BuildRecordDataFromConnectionData(session);
    }
    KORVtiPerfoInstance probe("Vantorel Connect", "Connect After User Interface");
    if (!CheckIntegration(ui)) return 0;
    if (!ReadWorkFolder(true)) return 0;
    if (checkTemplates == 1 && FAILED(KORVtiCheckTemplateProjects(withoutUI))) return 0;
    if (!CheckLocators(ui, false)) return 0;
  } catch (const KORAutomationError&) {
    return 0;
  }

  KORVtiState->InitAtConnection();
  attempt.Keep();
  if (ui) KORVtiSetMainWindowHandle(nullptr, 1);
  return KORVtiConnected;
}

int KORVtiConnectAfterUI(const KORUnicodeString& sessionId, const KORUnicodeString& replicaId) {
  CoInitialize(nullptr);
  double version = 0;
  if (FAILED(KORVtiGetVantorelCodeVersion(version))) return 0;
  ConnectAttempt attempt;
  try {
    if (AttachVantorel() != 0) return 0;
    IVtEngine engine = KORVtiGlobalApplication->GetEngine();
    if (!engine || engine.GetDatabasesCount() < 1) return 0;
    IVtDatabase chosen =
        replicaId.IsEmpty() ? engine.GetDatabases(0) : engine.FindDatabaseByReplicaIdentifier(replicaId);
    if (!chosen) return 0;
    attempt.OpenSession(chosen);
    if (!attempt.HasSession()) return 0;
    if (VtCADInterface->UserLogin(KORVtiState->GetApplicationName(), KORUnicodeString(), KORUnicodeString()) !=
        KORPdmStatusCode::Success)
      return KORVtiConnectFailed;
    // The session must be the one the script was given: another user's session is refused.
    if (KORUnicodeString::BuildFromNum(static_cast<long long>(attempt.Session().GetUsid())) != sessionId) return 0;
    KORVtiPerfoInstance probe("Vantorel Connect", "Connect After User Interface");
    if (!CheckIntegration(false) || !ReadWorkFolder(false)) return 0;
    if (!CheckLocators(KORVtiUseUI() != 0, true)) return 0;
  } catch (const KORAutomationError&) {
    return 0;
  }
  KORVtiState->InitAtConnection();
  attempt.Keep();
  return KORVtiConnected;
}

namespace {

HRESULT DatabaseText(bool original, KORUnicodeString& text) {
  try {
    IVtSession session = VtCADInterface->IsBound() ? VtCADInterface->GetSession() : IVtSession();
    IVtDatabase database = session ? session.GetDatabase() : IVtDatabase();
    if (!database) return E_FAIL;
    text = original ? database.GetOriginalVersion() : database.GetVersion();
  } catch (const KORAutomationError&) {
    return E_FAIL;
  }
  return S_OK;
}

}  // namespace

HRESULT KORVtiGetPDMDatabaseVersion(KORUnicodeString& version) { return DatabaseText(false, version); }
HRESULT KORVtiGetPDMDatabaseOriginalVersion(KORUnicodeString& version) { return DatabaseText(true, version); }
