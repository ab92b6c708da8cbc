// The CAD-integration object of a session: login (with the PDM's own login dialog), integration start and
// end, work folders, document look-up and operation checks.
#include <algorithm>

#include "KORPdmAutoObject.h"
#include "KORPdmAutomation.h"
#include "KORPdmAutoDialog.h"
#include "KORVtDispIds.h"

namespace {

namespace Id = KORVtDispId;

constexpr const char* LoginDialog = "VantorelLogin";

// The PDM's login dialog, through the headless UI: a queued answer types "Login" and "Password" and presses
// OK; with no answer the dialog's default is Cancel. The journal never holds the password.
bool AskLogin(std::string& login, std::string& password) {
  KORPdmAutoDialogAnswer reply = KORPdmAutoShowDialog(LoginDialog, "Vantorel Login", "Enter your user name and password.",
                                                      "Login: \"\", Password: \"\"", KORUIButtonCancel);
  std::string typedLogin, typedPassword;
  if (reply.answer) {
    for (const KORUIStep& step : reply.answer->Steps()) {
      if (step.kind != KORUIStep::Kind::Type) continue;
      if (step.control == "Login") typedLogin = step.text;
      else if (step.control == "Password") typedPassword = step.text;
    }
  }
  KORPdmAutoRecordAnswer(LoginDialog, reply,
                         "type Login " + KORUIQuote(typedLogin) + ", type Password \"********\", " + KORUIButtonName(reply.button));
  if (reply.button != KORUIButtonOK) return false;
  login = typedLogin;
  password = typedPassword;
  return true;
}

class CADInterface final : public KORPdmAutoObject {
 public:
  CADInterface(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtCADInterface", std::move(state)), _usid(usid) {
    Getter(u"Session", Id::CADInterface::Session, [this](const KORDispatchArgs&) {
      (void)Core();
      return KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), _usid));
    });
    // (application name, user, password). An empty user and password join a session of this client that is
    // logged in to the same database already (so a script reaches the session its user opened), and
    // otherwise ask the PDM's login dialog.
    StatusMethod(u"UserLogin", Id::CADInterface::UserLogin, 3, 3, [this](const KORDispatchArgs& args) {
      const std::string user = KORPdmAutoArgText(args, 1);
      const std::string password = KORPdmAutoArgText(args, 2);
      KORPdmSession& session = Core();
      if (user.empty() && password.empty() && session.IsConnected() && !session.IsLoggedIn()) {
        if (const KORPdmSession* open = LoggedInPeer(session)) {
          State()->joined[_usid] = open->Usid();
          return KORPdmStatus::Ok();
        }
      }
      return session.UserLogin(user, password, AskLogin);
    });
    // (application name): the integration must be registered in the database and the user logged in.
    StatusMethod(u"Initialize", Id::CADInterface::Initialize, 1, 1, [this](const KORDispatchArgs& args) {
      KORPdmSession& session = Core();
      if (!session.IsLoggedIn()) return KORPdmStatus::Failure("Initialize needs a logged-in user");
      const std::string name = KORPdmAutoArgText(args, 0);
      const KORPdmIntegration* integration = session.Database().MetaInfo().Integration(name);
      if (!integration || !integration->registered)
        return KORPdmStatus::Failure("the integration " + name + " is not registered");
      auto& started = SessionState().initializedIntegrations;
      if (std::find(started.begin(), started.end(), name) == started.end()) started.push_back(name);
      return KORPdmStatus::Ok();
    });
    StatusMethod(u"Terminate", Id::CADInterface::Terminate, 0, 1, [this](const KORDispatchArgs&) {
      (void)Core();
      SessionState().initializedIntegrations.clear();
      SessionState().mainWindow = nullptr;
      return KORPdmStatus::Ok();
    });
    Getter(u"DefaultWorkFolder", Id::CADInterface::DefaultWorkFolder, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(Core().DefaultWorkFolder());
    });
    Getter(u"TemporaryFolder", Id::CADInterface::TemporaryFolder, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(Core().TemporaryFolder());
    });
    Getter(u"IntegrationStore", Id::CADInterface::IntegrationStore, [this](const KORDispatchArgs&) {
      (void)Core().Database();
      return KORPdmAutoObjectAnswer(KORPdmMakeIntegrationStore(State(), _usid));
    });
    // (window handle as a number, use-main-window flag): the owner of the PDM's own dialogs.
    Method(u"SetMainWindowHandle", Id::CADInterface::SetMainWindowHandle, 1, 2, [this](const KORDispatchArgs& args) {
      (void)Core();
      KORVariant handle(args[0]);
      SessionState().mainWindow =
          SUCCEEDED(handle.ChangeType(VT_I8)) ? reinterpret_cast<HWND>(static_cast<std::intptr_t>(handle.llVal)) : nullptr;
      return KORVariant();
    });
    // (record list, out object id, out class id): row 0 names the document; its REVISION_STG,
    // UNDER_OPERATION and STATE are filled in, with CLASS_ID and OBJECT_ID of the object found.
    StatusMethod(u"FindObject", Id::CADInterface::FindObject, 1, 3, [this](const KORDispatchArgs& args) {
      KORPdmRecordList& list = KORPdmAutoRecordListArg(args, 0);
      KORPdmObjectRef ref;
      if (auto status = Find(list, ref); !status) return status;
      if (args.size() > 1) args.SetOut(1, KORVariant(LONG(ref.objectId)));
      if (args.size() > 2) args.SetOut(2, KORVariant(SHORT(ref.classId)));
      return KORPdmStatus::Ok();
    });
    // (record list): the state of the document row 0 names, -1 when the PDM has none.
    Method(u"GetObjectState", Id::CADInterface::GetObjectState, 1, 1, [this](const KORDispatchArgs& args) {
      KORPdmRecordList list = KORPdmAutoRecordListArg(args, 0);  // a look-up leaves the caller's list alone
      KORPdmObjectRef ref;
      if (!Find(list, ref)) return KORVariant(SHORT(-1));
      int32_t state = -1;
      (void)list.GetValueAsInteger(0, "STATE", state);
      return KORVariant(SHORT(state));
    });
    // (link class id, mechanism id): the satellite class the links of that class get, or nothing.
    Method(u"GetSatelliteClassByCLB", Id::CADInterface::SatelliteClassByCLB, 2, 2, [this](const KORDispatchArgs& args) {
      const int16_t satellite = Core().Database().MetaInfo().SatelliteClass(args.Short(0), args.Short(1));
      if (!satellite) return KORVariant();
      return KORPdmAutoObjectAnswer(KORPdmMakeClass(State(), _usid, satellite));
    });
    // (class id, object id, operation name): 0 when the operation may run on the object now.
    StatusMethod(u"IsOperationAllowed", Id::CADInterface::IsOperationAllowed, 3, 3, [this](const KORDispatchArgs& args) {
      const KORPdmObjectRef ref{args.Short(0), args.Long(1)};
      return Core().LifeCycle().IsOperationAllowed(ref, KORPdmAutoArgText(args, 2));
    });
  }

 private:
  KORPdmSession& Core() const { return State()->Session(_usid); }
  // Another session of the client, logged in to the database this one is connected to.
  const KORPdmSession* LoggedInPeer(const KORPdmSession& session) const {
    KORPdmClient& client = State()->Client();
    for (int i = 0; i < client.SessionCount(); ++i) {
      const KORPdmSession& other = client.Session(i);
      if (&other != &session && other.IsLoggedIn() && other.IsConnected() &&
          other.DatabaseEntry().alias == session.DatabaseEntry().alias && !State()->joined.count(other.Usid()))
        return &other;
    }
    return nullptr;
  }
  KORPdmStatus Find(KORPdmRecordList& list, KORPdmObjectRef& ref) const {
    if (auto status = Core().ObjectStore().FindObject(list, ref); !status) return status;
    if (auto added = list.AddHeader("CLASS_ID", 2, KORPdmType::SmallInt); !added) return added;
    if (auto added = list.AddHeader("OBJECT_ID", 4, KORPdmType::Integer); !added) return added;
    if (auto set = list.SetValueAsSmallInt(0, "CLASS_ID", ref.classId); !set) return set;
    return list.SetValueAsInteger(0, "OBJECT_ID", ref.objectId);
  }
  KORPdmAutoSessionState& SessionState() const { return State()->SessionState(_usid); }
  int32_t _usid;
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeCADInterface(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<CADInterface>(state, usid);
}
