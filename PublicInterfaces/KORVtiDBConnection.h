// KORVtiDBConnection: the module's PDM connection behind KORIDBConnection (connect, disconnect, batch mode,
// rights, the PDM session and five notifications), the connection killer handed to the host session, and
// the free functions that open and close the PDM side.
#pragma once

#include "KORIDBConnection.h"
#include "KORLifeCycleObject.h"
#include "KORNotification.h"
#include "KORSession.h"
#include "KORString.h"
#include "KORUnicodeString.h"
#include "WinHResult.h"

#include <memory>

class KORVtiDBConnection : public KORBaseUnknown {
  KORDeclareClass
 public:
  KORVtiDBConnection() = default;
  // Closes a connection still open, quietly (no notifications).
  ~KORVtiDBConnection() override;

  HRESULT ConnectWithUI(const KORUnicodeString& user, const KORUnicodeString& password,
                        const KORUnicodeString& database);
  HRESULT Disconnect();
  int IsConnected();
  int IsUserAdmin();
  int GetBatchMode();
  void SetBatchMode(int mode);
  bool IsOperationAllowed(KORIDBItemInt_var item, const KORUnicodeString& operation);
  HRESULT RefreshStateDisplay();
  HRESULT GetVtSession(IVtCADInterface& cadInterface, IVtSession& session);
  KORString GetConnectionStatusChangedEvt();
  KORString GetBatchModeSaveStatusChangedEvt();
  KORString GetBeforeDisconnectEvt();
  KORString GetRemoveDbBufferisationEvt();
  KORString GetUpdateCmdHeaderEvt();
  int IsOperationAuthorized(const KORUnicodeString& operation, int mode);
  HRESULT ConnectAfterUI(const KORUnicodeString& sessionId, const KORUnicodeString& replicaId);

  // The brackets of every disconnect: each sends its notification when `notify` is non-zero.
  int BeforeDisconnect(int notify);
  int AfterDisconnect(int notify);
  static int RunBeforeDisconnect(int notify);
  static int RunAfterDisconnect(int notify);

  // Sends one of the connection's notifications to its subscribers.
  void Dispatch(const char* notificationClass);

 private:
  // The host side of a connect once the PDM side is open: engine, events sink, killer, documents; the
  // documents as ConnectWithUI sets them up, else as ConnectAfterUI does.
  HRESULT SetUpHostSide(bool connectWithUI);
};

KORDeclareTIECreator(KORIDBConnection, KORVtiDBConnection);

// The five notifications: classes without data, subscribed to on the connection's implementation object.
#define KORVtiDeclareConnectionNotification(Name) \
  class Name : public KORNotification {           \
    KORDeclareClass                               \
  };
KORVtiDeclareConnectionNotification(KORVtiDBConnectionVantorel_ConnectionStatusChangedEvt)
KORVtiDeclareConnectionNotification(KORVtiDBConnectionVantorel_BatchModeSaveStatusChangedEvt)
KORVtiDeclareConnectionNotification(KORVtiDBConnectionVantorel_BeforeDisconnectEvt)
KORVtiDeclareConnectionNotification(KORVtiDBConnectionVantorel_RemoveDbBufferisationEvt)
KORVtiDeclareConnectionNotification(KORVtiDBConnectionVantorel_UpdateCmdHeaderEvt)
#undef KORVtiDeclareConnectionNotification

// Handed to the host session, as its LifeCycleObject, while connected: the end of the session ends the
// connection.
class KORVtiConnectionKiller : public KORBaseUnknown {
  KORDeclareClass
 public:
  // The flag is not used.
  void remove(int flag);
};

KORDeclareTIECreator(LifeCycleObject, KORVtiConnectionKiller);

// The connection of the application's session; with `create`, a session named "test session" is made
// when there is none. Null when none can be had.
KORIDBConnection_var KORVtiGetDBConnection(int create);
// The connection's connected flag; 0 when there is no connection.
int KORVtiIsConnected();
// Tells the host's command headers that PDM states changed.
void KORVtiResetCmdHeaders();
// 1 when the PDM allows the operation on the item's object and the user holds the right for it, else 0.
int KORVtiIsOperationAllowedAndAuthorized(const KORIDBItemInt_var& item, const KORUnicodeString& operation);

// The PDM side of the two connects: 1 connected, 2 login cancelled (ConnectWithUI only), 0 failed; a
// failure releases what the attempt made and closes the session it opened.
inline constexpr int KORVtiConnectFailed = 0;
inline constexpr int KORVtiConnected = 1;
inline constexpr int KORVtiLoginCancelled = 2;
int KORVtiConnectWithUI(const KORUnicodeString& user, const KORUnicodeString& password,
                        const KORUnicodeString& database, unsigned char withoutUI, unsigned char checkTemplates);
int KORVtiConnectAfterUI(const KORUnicodeString& sessionId, const KORUnicodeString& replicaId);
HRESULT KORVtiGetPDMDatabaseVersion(KORUnicodeString& version);
HRESULT KORVtiGetPDMDatabaseOriginalVersion(KORUnicodeString& version);

// Closes the PDM side (view windows, session, CAD-integration object, application), each step under its own
// guard.
void KORVtiDisconnectVantorel();
// While connected, gives the PDM's view windows of style 0 their normal state again (after a document is made).
void KORVtiRestorePDMViewWindows();
// Forgets the three process-wide PDM objects without calling the PDM (a client that is gone).
void KORVtiReleaseVantorelObjects();
// The forced disconnect: both brackets with their notifications around the release of the PDM objects.
void KORVtiForceDisconnectedState();

// The hooks around a disconnect: by default the process searches automated tests of an installation ask
// for (nothing runs unless they ask); null puts the default back.
struct KORVtiDisconnectHooks {
  virtual ~KORVtiDisconnectHooks() = default;
  virtual void Before() {}
  virtual void After() {}
};
void KORVtiSetDisconnectHooks(std::shared_ptr<KORVtiDisconnectHooks> hooks);

// The system message box text of a failed connect.
inline constexpr const char* KORVtiConnectFailedText = " Vantorel initialization failed. Please contact your administrator...";
