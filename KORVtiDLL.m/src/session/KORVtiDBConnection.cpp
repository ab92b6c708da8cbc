// KORVtiDBConnection: the connection object of the host session, its notifications, the connection killer,
// the host side of both connects, and the disconnects with the release of the process-wide PDM objects.
#include "KORVtiDBConnection.h"
#include "session/KORVtiConnectedState.h"

#include "KORDocNotifications.h"
#include "KOREnvironment.h"
#include "KORFmuServices.h"
#include "KORIDBItemInPDM.h"
#include "KORIHolvaneDocEnv.h"
#include "KORIVtiEngineInt.h"
#include "KORIVtiEngineManager.h"
#include "KORUIMessageBox.h"
#include "KORVtiAuthorizationManager.h"
#include "KORVtiDlgService.h"
#include "KORVtiDocServices.h"
#include "KORVtiEnvVariableServices.h"
#include "session/KORVtiFeatureSwitches.h"
#include "session/KORVtiProcessSearch.h"
#include "session/KORVtiSessionHooks.h"
#include "KORVtiFramework.h"
#include "KORVtiItemManager.h"
#include "KORVtiPerfoManager.h"
#include "KORVtiTraces.h"
#include "session/VTCOMUtil.h"
#include "WinAutomationError.h"
#include "WinText.h"

#include <optional>

// Joins the PDM connection to the host session. A connect opens the PDM side first and then sets
// the engine, the events and the killer on the session; a disconnect runs the before steps, stops
// the events, closes the PDM and runs the after steps. The before steps must come first, while the
// PDM objects are still bound. The connected state and the PDM handles are process-wide, so the
// free functions here and the connection object work on the same ones. The killer asks the current
// engine to disconnect when its remove is called.
KORVtiImplementClass(KORVtiDBConnection, KORDataExtension, KORBaseUnknown, "KORApplicationFrame", "KORSession")
KORImplementTIE(KORIDBConnection, KORVtiDBConnection)
KORVtiImplementClass(KORVtiConnectionKiller, KORImplementation, KORBaseUnknown, KORNullLateType)
KORImplementTIE(LifeCycleObject, KORVtiConnectionKiller)

#define KORVtiImplementConnectionNotification(Name) \
  KORVtiImplementClass(Name, KORImplementation, KORNotification, KORNullLateType)
KORVtiImplementConnectionNotification(KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt)
KORVtiImplementConnectionNotification(KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt)
KORVtiImplementConnectionNotification(KORVtiDBConnectionVantorel_BeforeDisconnectEvt)
KORVtiImplementConnectionNotification(KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt)
KORVtiImplementConnectionNotification(KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt)
#undef KORVtiImplementConnectionNotification

namespace {

// The killer the host session holds while connected.
KORVar<KORVtiConnectionKiller>& Killer() {
  // Empty means no killer is registered: SetUpHostSide fills this slot and AfterDisconnect empties
  // it.
  static KORVar<KORVtiConnectionKiller> killer;
  return killer;
}

std::shared_ptr<KORVtiDisconnectHooks>& Hooks() {
  static std::shared_ptr<KORVtiDisconnectHooks> hooks = std::make_shared<KORVtiProcessSearch>();
  return hooks;
}

// The empty callable sets nothing on the notification, so here its class is the whole message.
template <class N>
void Send(KORBaseUnknown* publisher) {
  KORSendNotification<N>(publisher, [](N&) {});
}

// The static_cast is not checked at run time: it relies on KORVtiDBConnection being what
// implements KORIDBConnection on the frame or session.
KORVtiDBConnection* ImplOf(const KORIDBConnection_var& connection) {
  return connection ? static_cast<KORVtiDBConnection*>(connection->GetImpl()) : nullptr;
}

// Puts an environment variable back as it was around a connect, whatever the way out.
class EnvRestore {
 public:
  EnvRestore(const char* name, const char* value) : _name(name) {
    // The old value is copied before KORPutEnv changes the variable. One that was unset is
    // remembered as empty, so for "KORDLLPath" the destructor then puts "KORDLLPath=".
    if (const char* before = KORGetEnv(name)) _before = before;
    KORPutEnv((_name + "=" + value).c_str());
  }
  ~EnvRestore() { KORPutEnv((_name + "=" + _before).c_str()); }
  EnvRestore(const EnvRestore&) = delete;
  EnvRestore& operator=(const EnvRestore&) = delete;

 private:
  std::string _name;
  std::string _before;
};

}  // namespace

// Null brings back the default KORVtiProcessSearch, so Hooks() can be dereferenced without a test.
void KORVtiSetDisconnectHooks(std::shared_ptr<KORVtiDisconnectHooks> hooks) {
  Hooks() = hooks ? std::move(hooks) : std::make_shared<KORVtiProcessSearch>();
}

// `create` matters only when there is neither a frame nor a session; with 0 the answer is then an
// empty connection.
KORIDBConnection_var KORVtiGetDBConnection(int create) {
  // The connection of the application frame; a process without a frame keeps it on the session.
  if (KORApplicationFrame* frame = KORApplicationFrame::GetFrame()) return KORIDBConnection_var(frame);
  KORSession* session = KORSession::GetPtrSession();
  if (!session && create) session = &KORSession::Create("test session");
  if (!session) return KORIDBConnection_var();
  return KORIDBConnection_var(session);
}

int KORVtiIsConnected() {
  // Passing 1 means that merely asking can create the "test session" in a process that has no
  // frame and no session.
  KORIDBConnection_var connection = KORVtiGetDBConnection(1);
  return connection ? connection->IsConnected() : 0;
}

void KORVtiResetCmdHeaders() {
  if (KORVtiDBConnection* impl = ImplOf(KORVtiGetDBConnection(1)))
    impl->Dispatch(KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt::ClassName());
}

// Turns the class name back into the notification type, comparing text and not pointers. An
// unknown name sends nothing; the name must not be null, since a std::string is built from it.
void KORVtiDBConnection::Dispatch(const char* notificationClass) {
  const std::string name(notificationClass);
  if (name == KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt::ClassName())
    Send<KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt>(this);
  else if (name == KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt::ClassName())
    Send<KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt>(this);
  else if (name == KORVtiDBConnectionVantorel_BeforeDisconnectEvt::ClassName())
    Send<KORVtiDBConnectionVantorel_BeforeDisconnectEvt>(this);
  else if (name == KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName())
    Send<KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt>(this);
  else if (name == KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt::ClassName())
    Send<KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt>(this);
}

// Calls the steps on this object itself, because the Run... functions would look the connection up
// again through the frame or session. It passes 0 so that no notification is published by an
// object being destroyed. IsBuilt is tested before KORVtiState is used.
KORVtiDBConnection::~KORVtiDBConnection() {
  if (!KORVtiState.IsBuilt() || !KORVtiState->IsConnected()) return;
  try {
    BeforeDisconnect(0);
    if (FAILED(KORVtiVtEventsUnadvise())) KORVtiVtEventsReset();
    KORVtiDisconnectVantorel();
    AfterDisconnect(0);
  } catch (const std::exception&) {
    // A destructor must not throw: what the PDM still holds goes with its client.
    KORVtiReleaseVantorelObjects();
  }
}

// The outcome has three forms: S_OK connected, S_FALSE cancelled and E_FAIL failed. S_FALSE passes
// a SUCCEEDED test, so a caller that needs a connection must compare with S_OK.
HRESULT KORVtiDBConnection::ConnectWithUI(const KORUnicodeString& user, const KORUnicodeString& password,
                                          const KORUnicodeString& database) {
  if (KORVtiState->IsConnected()) return S_OK;
  int result = KORVtiConnectFailed;
  {
    // The inner block ends the three overrides as soon as the PDM connect returns, so the message
    // box and the host set-up already run with the earlier values.
    EnvRestore timestamp("KORSTART_TMSTMP", "1"), install("KORInstallPath", ""), dll("KORDLLPath", "");
    result = KORVtiConnectWithUI(user, password, database, KORVtiUseUI() ? 0 : 1, 1);
  }
  if (result == KORVtiConnectFailed) {
    // A batch run must never stop on a modal box: without user interface the failure goes to the trace.
    if (KORVtiUseUI())
      MessageBox(nullptr, KORVtiConnectFailedText, "Vantorel", MB_OK);
    else
      GetTraceVti().Write(1, KORString(std::string("Vantorel:") + KORVtiConnectFailedText));
    return E_FAIL;
  }
  if (result == KORVtiLoginCancelled) return S_FALSE;  // the user cancelled the login: no connection, nothing to report
  return SetUpHostSide(true);
}

// Opens no message box itself on failure, and leaves the environment variables as they are.
// `sessionId` must match the PDM session's number, or the PDM side refuses.
HRESULT KORVtiDBConnection::ConnectAfterUI(const KORUnicodeString& sessionId, const KORUnicodeString& replicaId) {
  if (KORVtiState->IsConnected()) return S_OK;
  if (KORVtiConnectAfterUI(sessionId, replicaId) == KORVtiConnectFailed) return E_FAIL;
  return SetUpHostSide(false);
}

// Expects the PDM side to be open already. Without a host session there is nothing to set up, and
// it just publishes the status change and answers S_OK.
HRESULT KORVtiDBConnection::SetUpHostSide(bool connectWithUI) {
  KORSession* session = KORSession::GetPtrSession();
  if (session) {
    // The engine comes first because it is the one step that can refuse, so events and killer have
    // not been set when the PDM is closed again. A session without an engine manager goes on.
    KORIVtiEngineManager_var manager(session);
    if (manager && FAILED(manager->SetCurrentEngine("ZELEngine"))) {
      // Half a connection is worse than none: the PDM side opened above is closed again.
      KORVtiDisconnectVantorel();
      return E_FAIL;
    }
    if (connectWithUI && KORVtiEnvVariableServices::ClearHashTables())
      if (KORIHolvaneDocEnv* holvane = KORGetHolvaneDocEnv()) holvane->ClearTables();
    KORVtiVtEventsAdvise();  // its answer is not looked at: a client without events still serves the module
    // The test keeps one killer at a time, so a second pass does not add another to the session.
    if (!Killer()) {
      Killer().Attach(KORObjectAllocator::New<KORVtiConnectionKiller>());
      // The session holds it through the interface the dictionary gives it.
      if (Killer()) session->AddLifeCycleObject(LifeCycleObject_var(Killer().get()));
    }
    KORVtiSetUpSessionDocuments(*session, connectWithUI);
  }
  // Sent last, so that listeners find the engine, events and session documents already set up.
  Dispatch(KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt::ClassName());
  return S_OK;
}

// The before and after steps go through the Run... functions, thus to the connection found on the
// frame or session. When the events cannot be stopped in the normal way, they are reset so that
// the disconnect can still go on.
HRESULT KORVtiDBConnection::Disconnect() {
  if (!KORVtiState->IsConnected()) return S_OK;
  RunBeforeDisconnect(1);
  if (FAILED(KORVtiVtEventsUnadvise())) KORVtiVtEventsReset();
  KORVtiDisconnectVantorel();
  RunAfterDisconnect(1);
  return S_OK;
}

int KORVtiDBConnection::IsConnected() { return KORVtiState->IsConnected(); }

// A missing session or user information counts as not an administrator.
int KORVtiDBConnection::IsUserAdmin() {
  if (!IsConnected()) return 0;
  IVtSession session = VtCADInterface->GetSession();
  IVtUserMetaInfo user = session ? session.GetUserMetaInfo() : IVtUserMetaInfo();
  return user && user.IsAdministrator() ? 1 : 0;
}

int KORVtiDBConnection::GetBatchMode() {
  // -1 keeps "not connected" apart from 0, batch mode off.
  if (!IsConnected()) return -1;
  return KORVtiState->GetBatchMode() ? 1 : 0;
}

// The setting and the flag change only on a real switch: with the mode on, SetBatchMode(1) writes
// nothing. The notification still goes out while connected, also for a mode other than 0 or 1.
void KORVtiDBConnection::SetBatchMode(int mode) {
  if (!IsConnected()) return;
  const unsigned char on = KORVtiState->GetBatchMode();
  if (mode == 1 && !on) {
    VR_WritePrivateProfileString(KORVtiSettings::BatchMode, "TRUE");
    KORVtiState->SetBatchModeFlag(1);
  } else if (mode == 0 && on) {
    VR_WritePrivateProfileString(KORVtiSettings::BatchMode, "FALSE");
    KORVtiState->SetBatchModeFlag(0);
  }
  Dispatch(KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt::ClassName());
}

// Each failed step answers 0, the same as a refusal, so a caller cannot tell a PDM error from an
// operation that is not allowed.
int KORVtiIsOperationAllowedAndAuthorized(const KORIDBItemInt_var& item, const KORUnicodeString& operation) {
  KORVtiPerfoInstance probe("Command Headers", "IsOperationAllowedandAuthorized");
  if (!KORVtiIsConnected() || !item) return 0;
  try {
    IVtRecordList list;
    if (AttachVtRecordList(list) != 0) return 0;
    int16_t classId = 0;
    int32_t objectId = 0;
    // An item without the KORIDBItemInPDM interface is not refused here: both ids stay 0 and the
    // PDM is asked with those.
    if (KORVar<KORIDBItemInPDM> inPdm(item.get()); inPdm) {
      if (FAILED(inPdm->GetObjectID(objectId)) || FAILED(inPdm->GetClassID(classId))) return 0;
    }
    IVtObject object;
    if (AttachVtObject(object, classId) != 0) return 0;
    object.SetObjectId(objectId);
    object.Retrieve();
    IVtSession session = VtCADInterface->GetSession();
    IVtMetaInfo meta = session ? session.GetMetaInfo() : IVtMetaInfo();
    // An operation name the PDM does not know ends here, before the authorization is asked.
    if (!meta || !meta.GetVtOperationByName(operation)) return 0;
    IVtSessionUtil util;
    if (AttachVtSessionUtil(util) != 0) return 0;
    return util.OperationAllowedOnObjectAndAuthorized(classId, objectId, operation) ? 1 : 0;
  } catch (const KORAutomationError&) {
    return 0;
  }
}


// CHECKIN has a second chance under REGISTRATION. UNDOCHECKOUT is decided by the CHECKIN answer
// alone: if CHECKIN is refused but REGISTRATION allowed, CHECKIN gives true and UNDOCHECKOUT
// false.
bool KORVtiDBConnection::IsOperationAllowed(KORIDBItemInt_var item, const KORUnicodeString& operation) {
  if (operation == KORUnicodeString("UNDOCHECKOUT")) return KORVtiIsOperationAllowedAndAuthorized(item, "CHECKIN") == 1;
  if (KORVtiIsOperationAllowedAndAuthorized(item, operation) == 1) return true;
  if (operation == KORUnicodeString("CHECKIN")) return KORVtiIsOperationAllowedAndAuthorized(item, "REGISTRATION") == 1;
  return false;
}

HRESULT KORVtiDBConnection::RefreshStateDisplay() {
  KORVtiResetCmdHeaders();
  KORVtiUpdateSessionMasks();
  if (KORFrmEditorRef editor = KORFrmEditor::GetCurrentEditor())
    if (KORDocumentRef document = editor->GetDocument()) KORFmuServices::UpdateWindowName(document, editor);
  return S_OK;
}

// S_OK comes back even without a connection; the caller must test the session it receives, which
// is empty when the interface is not bound.
HRESULT KORVtiDBConnection::GetVtSession(IVtCADInterface& cadInterface, IVtSession& session) {
  cadInterface = *VtCADInterface;
  session = cadInterface.IsBound() ? cadInterface.GetSession() : IVtSession();
  return S_OK;
}

// This getter and the four after it return the same class names that Dispatch compares with.
KORString KORVtiDBConnection::GetConnectionStatusChangedEvt() {
  return KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt::ClassName();
}
KORString KORVtiDBConnection::GetBatchModeSaveStatusChangedEvt() {
  return KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt::ClassName();
}
KORString KORVtiDBConnection::GetBeforeDisconnectEvt() {
  return KORVtiDBConnectionVantorel_BeforeDisconnectEvt::ClassName();
}
KORString KORVtiDBConnection::GetRemoveDbBufferisationEvt() {
  return KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt::ClassName();
}
KORString KORVtiDBConnection::GetUpdateCmdHeaderEvt() {
  return KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt::ClassName();
}

int KORVtiDBConnection::IsOperationAuthorized(const KORUnicodeString& operation, int mode) {
  return KORVtiAuthorizationManager::IsOperationAuthorized(operation, mode);
}

// The notification goes out before DeleteAll, so listeners can still reach the items. The hook
// runs ahead of both.
int KORVtiDBConnection::BeforeDisconnect(int notify) {
  Hooks()->Before();
  if (notify) Dispatch(KORVtiDBConnectionVantorel_BeforeDisconnectEvt::ClassName());
  KORVtiItemManager::DeleteAll();
  KORVtiResetRefreshScreen();
  KORVtiBeforeDisconnectNotice.Send();
  return 0;
}

int KORVtiDBConnection::AfterDisconnect(int notify) {
  if (KORSession* session = KORSession::GetPtrSession()) {
    for (const KORDocumentRef& document : session->GetDocuments()) {
      // A negative answer means the document is not one for the PDM, and it is left untouched.
      if (KORVtiIsDocValidForVantorel(document) >= 0) KORVtiPutBackDocumentAfterDisconnect(document);
    }
  }
  // Released with or without a session, so that no later session holds a killer of a connection gone.
  if (KORVar<KORVtiConnectionKiller> killer = std::exchange(Killer(), nullptr)) {
    // The slot is already empty here while the local variable still holds the killer, so it stays
    // alive through its removal and a nested call finds nothing to remove twice.
    if (KORSession* session = KORSession::GetPtrSession())
      if (LifeCycleObject_var tied(killer.get()); tied) session->RemoveLifeCycleObject(tied);
  }
  if (notify) Dispatch(KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt::ClassName());
  Hooks()->After();
  return 0;
}

// Usable without an object at hand. With no connection object it does nothing and still answers 0.
int KORVtiDBConnection::RunBeforeDisconnect(int notify) {
  if (KORVtiDBConnection* impl = ImplOf(KORVtiGetDBConnection(1))) impl->BeforeDisconnect(notify);
  return 0;
}

int KORVtiDBConnection::RunAfterDisconnect(int notify) {
  if (KORVtiDBConnection* impl = ImplOf(KORVtiGetDBConnection(1))) impl->AfterDisconnect(notify);
  return 0;
}

// Disconnects through the session's current engine, the one SetUpHostSide chose, and not through
// the connection object. If the session, manager or engine is missing, nothing happens.
void KORVtiConnectionKiller::remove(int) {
  if (!KORVtiIsConnected()) return;
  KORSession* session = KORSession::GetPtrSession();
  if (!session) return;
  KORIVtiEngineManager_var manager(session);
  if (!manager) return;
  KORBaseUnknown_var engine;
  if (FAILED(manager->GetCurrentEngine(engine)) || !engine) return;
  if (KORIVtiEngineInt_var asEngine(engine.get()); asEngine) asEngine->Disconnect();
}

namespace {
// Calls `visit` on each PDM view window that can be had, from the last down to the first, so that closing
// one leaves the indexes still to come in place. Nothing when the GUI services cannot be bound.
template <class Visit>
void ForEachPDMViewWindowFromLast(Visit visit) {
  IVtGUIServices services;
  if (AttachVtGUIServices(services) != 0) return;
  IVtViewWindows windows = services.GetSmViewWindows();
  // With three windows the indexes run 2, 1, 0: closing 2 leaves 0 and 1 valid. With none, the
  // loop starts at -1 and does not run.
  for (long i = windows.GetCount() - 1; i >= 0; --i)
    if (IVtViewWindow window = windows.GetItem(i)) visit(window);
}
}  // namespace

void KORVtiRestorePDMViewWindows() {
  if (!KORVtiIsConnected()) return;
  // Called when a document is created: a PDM failure here must not stop the host's creation.
  try {
    ForEachPDMViewWindowFromLast([](const IVtViewWindow& window) {
      // Windows of another style keep the state they have.
      if (window.GetStyle() == 0) window.SetWindowState(1);
    });
  } catch (const KORAutomationError& error) {
    GetTraceVti().Write(1, KORString("Vantorel: view windows not restored: " + KORWinUtf16ToUtf8(error.Description())));
  }
}

// Closes from the outside in: view windows, then the session, then the interface it was obtained
// from. Each stage has its own try, so a PDM failure in one does not keep the later ones or the
// final releases from running.
void KORVtiDisconnectVantorel() {
  KORVtiState->ResetOnDisconnect();
  KORVtiGlobalSpecificIntegrationStore->Release();
  try {
    ForEachPDMViewWindowFromLast([](const IVtViewWindow& window) { window.Close(); });
  } catch (const KORAutomationError&) {
  }
  try {
    if (VtCADInterface->IsBound()) {
      // The session has to be fetched and closed before Terminate, since it is reached through the
      // interface.
      IVtSession session = VtCADInterface->GetSession();
      if (session) session.Close();
    }
  } catch (const KORAutomationError&) {
  }
  try {
    if (VtCADInterface->IsBound()) VtCADInterface->Terminate();
  } catch (const KORAutomationError&) {
  }
  VtCADInterface->Release();
  KORVtiGlobalApplication->Release();
}

// Drops the references without closing windows or the session and without Terminate, so it suits a
// PDM client that no longer answers.
void KORVtiReleaseVantorelObjects() {
  KORVtiState->ResetOnDisconnect();
  VtCADInterface->Release();
  KORVtiGlobalSpecificIntegrationStore->Release();
  KORVtiGlobalApplication->Release();
}

// Takes the same before and after steps as Disconnect, notifications included, but does not test
// for a connection first. The events are reset without trying to unadvise, and the PDM objects are
// released without being closed.
void KORVtiForceDisconnectedState() {
  KORVtiDBConnection::RunBeforeDisconnect(1);
  KORVtiVtEventsReset();
  KORVtiReleaseVantorelObjects();
  KORVtiDBConnection::RunAfterDisconnect(1);
}
