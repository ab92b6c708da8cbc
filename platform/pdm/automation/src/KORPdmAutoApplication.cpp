// The application, its engine, the catalogued databases, sessions and their global data and string lists.
#include <algorithm>

#include "KORPdmAutoObject.h"
#include "KORPdmAutomation.h"
#include "KORVtDispIds.h"
#include "WinWindow.h"

namespace {

namespace Id = KORVtDispId;

// The client's entry object; the CAD events of all its sessions leave through its connection point. While it
// lives the client runs its own UI thread, as the separate program it is, with its main window on it.
class Application final : public KORPdmAutoMembers<KORConnectableObject> {
 public:
  explicit Application(KORPdmAutoStateHandle state)
      : KORPdmAutoMembers(u"Vantorel.Application", std::move(state)) {
    State()->uiThread = KORWinStartForeignThread();
    State()->mainForm = KORWinCreateWindow(u"TVantorelMainForm", u"Vantorel", State()->uiThread, State()->userInterface);
    // An advise passes the fault injector, so that a client refusing sinks can be tried.
    AddConnectionPoint(DIID_IVtCADEvents).SetAdviseGate([this] { return AdviseGate(); });
    State()->fireCadEvent = [this](DISPID id, std::span<const KORVariant> args, std::vector<KORFireResult>* heard) {
      auto results = Fire(DIID_IVtCADEvents, id, args);
      if (heard) *heard = std::move(results);
    };
    Getter(u"Engine", Id::Application::Engine, [this](const KORDispatchArgs&) {
      return KORPdmAutoObjectAnswer(KORPdmMakeEngine(State()));
    });
    Method(u"GUIService", Id::Application::GUIService, 1, 1, [this](const KORDispatchArgs& args) {
      return KORPdmAutoObjectAnswer(KORPdmMakeGUIServices(State(), SessionArg(args, 0)));
    });
    Method(u"InterfaceService", Id::Application::InterfaceService, 1, 1, [this](const KORDispatchArgs& args) {
      return KORPdmAutoObjectAnswer(KORPdmMakeCADInterface(State(), SessionArg(args, 0)));
    });
    Method(u"NewRecordList", Id::Application::NewRecordList, 0, 0, [this](const KORDispatchArgs&) {
      return KORPdmAutoObjectAnswer(KORPdmMakeRecordList(State()));
    });
    Getter(u"Version", Id::Application::Version, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(State()->version);
    });
    Getter(u"ServicePack", Id::Application::ServicePack, [this](const KORDispatchArgs&) {
      return KORVariant(LONG(State()->servicePack));
    });
  }
  // The client's windows, view windows included, go with its UI thread.
  ~Application() override {
    State()->fireCadEvent = nullptr;
    KORWinEndForeignThread(State()->uiThread);
    State()->uiThread = 0;
    State()->mainForm = nullptr;
  }

 private:
  HRESULT AdviseGate() const {
    if (!State()->client) return S_OK;
    try {
      return State()->client->Faults().Enter("Advise") ? S_OK : CONNECT_E_ADVISELIMIT;
    } catch (const std::exception&) {
      return CONNECT_E_CANNOTCONNECT;  // an injected error, or a client that died
    }
  }
  int32_t SessionArg(const KORDispatchArgs& args, std::size_t i) const {
    const int32_t usid = KORPdmAutoSessionArg(State(), args, i);
    (void)State()->Session(usid);
    return usid;
  }
};

class Session;

class Engine final : public KORPdmAutoObject {
 public:
  explicit Engine(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtEngine", std::move(state)) {
    Getter(u"DatabasesCount", Id::Engine::DatabasesCount, [this](const KORDispatchArgs&) {
      return KORVariant(LONG(State()->Client().Installation().Databases().size()));
    });
    Getter(u"SessionsCount", Id::Engine::SessionsCount, [this](const KORDispatchArgs&) {
      return KORVariant(LONG(State()->Client().SessionCount()));
    });
    Getter(
        u"Databases", Id::Engine::Databases,
        [this](const KORDispatchArgs& args) {
          const LONG index = args.Long(0);
          if (index < 0 || index >= LONG(State()->Client().Installation().Databases().size()))
            throw KORAutomationError(DISP_E_BADINDEX, u"no database at that index");
          return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), index));
        },
        1);
    Getter(
        u"Sessions", Id::Engine::Sessions,
        [this](const KORDispatchArgs& args) {
          return KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), State()->Client().Session(args.Long(0)).Usid()));
        },
        1);
    Method(u"FindDatabaseByReplicaIdentifier", Id::Engine::FindDatabaseByReplicaIdentifier, 1, 1,
           [this](const KORDispatchArgs& args) {
             const auto& databases = State()->Client().Installation().Databases();
             const std::string replica = KORPdmAutoArgText(args, 0);
             auto found = std::find_if(databases.begin(), databases.end(),
                                       [&](const KORPdmCatalogueEntry& e) { return e.replicaIdentifier == replica; });
             if (found == databases.end()) return KORVariant();
             return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), int(found - databases.begin())));
           });
    // Always a new session; the application name becomes the session's name.
    Method(u"CreateSession", Id::Engine::CreateSession, 0, 2, [this](const KORDispatchArgs& args) {
      KORPdmSession& session = State()->Client().CreateSession();
      if (!args.IsMissing(0) && !args.String(0).empty()) session.SetName(KORPdmAutoArgText(args, 0));
      State()->sessions[session.Usid()];
      return KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), session.Usid()));
    });
  }
};

class Database final : public KORPdmAutoObject {
 public:
  Database(KORPdmAutoStateHandle state, int index) : KORPdmAutoObject(u"VtDatabase", std::move(state)), _index(index) {
    Getter(u"Name", Id::Database::Name, [this](const KORDispatchArgs&) { return KORPdmAutoText(Entry().name); });
    Getter(u"Alias", Id::Database::Alias, [this](const KORDispatchArgs&) { return KORPdmAutoText(Entry().alias); });
    // Never the secret itself: a token this client accepts in its place.
    Getter(u"Password", Id::Database::Password, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(State()->connectionToken);
    });
    Getter(u"ReplicaIdentifier", Id::Database::ReplicaIdentifier, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(Entry().replicaIdentifier);
    });
    Getter(u"Version", Id::Database::Version, [this](const KORDispatchArgs&) { return KORPdmAutoText(Entry().version); });
    Getter(u"OriginalVersion", Id::Database::OriginalVersion, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(Entry().originalVersion);
    });
  }

 private:
  const KORPdmCatalogueEntry& Entry() const {
    return State()->Client().Installation().Databases().at(static_cast<size_t>(_index));
  }
  int _index;
};

class VariantList final : public KORPdmAutoObject {
 public:
  VariantList(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtVariantList", std::move(state)), _usid(usid) {
    Getter(u"Count", Id::VariantList::Count, [this](const KORDispatchArgs&) { return KORVariant(LONG(List().size())); });
    // Naming the entry at the count appends one.
    Method(u"SetValueName", Id::VariantList::SetValueName, 2, 2, [this](const KORDispatchArgs& args) {
      auto& list = List();
      const LONG index = args.Long(0);
      if (index < 0 || index > LONG(list.size())) throw KORAutomationError(DISP_E_BADINDEX, u"no entry at that index");
      const std::u16string name = args.String(1);
      if (IndexOf(name) >= 0 && IndexOf(name) != index)
        throw KORAutomationError(E_INVALIDARG, u"an entry of that name exists already");
      if (index == LONG(list.size()))
        list.emplace_back(name, KORVariant());
      else
        list[static_cast<size_t>(index)].first = name;
      return KORVariant();
    });
    Method(u"SetValue", Id::VariantList::SetValue, 2, 2, [this](const KORDispatchArgs& args) {
      const std::u16string name = args.String(0);
      const int index = IndexOf(name);
      if (index < 0)
        List().emplace_back(name, args[1]);
      else
        List()[static_cast<size_t>(index)].second = args[1];
      return KORVariant();
    });
    Method(u"GetValue", Id::VariantList::GetValue, 1, 1, [this](const KORDispatchArgs& args) {
      const int index = IndexOf(args.String(0));
      return index < 0 ? KORVariant() : List()[static_cast<size_t>(index)].second;
    });
    Method(u"IndexOf", Id::VariantList::IndexOf, 1, 1, [this](const KORDispatchArgs& args) {
      return KORVariant(LONG(IndexOf(args.String(0))));
    });
    Method(u"Delete", Id::VariantList::Delete, 1, 1, [this](const KORDispatchArgs& args) {
      const int index = IndexOf(args.String(0));
      if (index >= 0) List().erase(List().begin() + index);
      return KORVariant(index >= 0);
    });
    Getter(
        u"Name", Id::VariantList::Name,
        [this](const KORDispatchArgs& args) {
          const LONG index = args.Long(0);
          if (index < 0 || index >= LONG(List().size())) throw KORAutomationError(DISP_E_BADINDEX, u"no entry at that index");
          return KORVariant(std::u16string_view(List()[static_cast<size_t>(index)].first));
        },
        1);
  }

 private:
  std::vector<std::pair<std::u16string, KORVariant>>& List() const {
    (void)State()->Session(_usid);
    return State()->SessionState(_usid).globalData;
  }
  int IndexOf(const std::u16string& name) const {
    auto& list = List();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].first == name) return static_cast<int>(i);
    return -1;
  }
  int32_t _usid;
};

class Strings final : public KORPdmAutoObject {
 public:
  explicit Strings(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtStrings", std::move(state)) {
    Getter(u"Count", Id::Strings::Count, [this](const KORDispatchArgs&) { return KORVariant(LONG(_items.size())); });
    Getter(
        u"Item", Id::Strings::Item,
        [this](const KORDispatchArgs& args) {
          const LONG index = args.Long(0);
          if (index < 0 || index >= LONG(_items.size())) throw KORAutomationError(DISP_E_BADINDEX, u"no string at that index");
          return KORVariant(std::u16string_view(_items[static_cast<size_t>(index)]));
        },
        1);
    Method(u"Add", Id::Strings::Add, 1, 1, [this](const KORDispatchArgs& args) {
      _items.push_back(args.String(0));
      return KORVariant(LONG(_items.size() - 1));
    });
    Method(u"Clear", Id::Strings::Clear, 0, 0, [this](const KORDispatchArgs&) {
      _items.clear();
      return KORVariant();
    });
  }

 private:
  std::vector<std::u16string> _items;
};

class UserMetaInfo final : public KORPdmAutoObject {
 public:
  UserMetaInfo(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtUserMetaInfo", std::move(state)), _usid(usid) {
    Getter(u"UserLogin", Id::UserMetaInfo::UserLogin, [this](const KORDispatchArgs&) {
      return KORPdmAutoText(State()->Session(_usid).User().login);
    });
    Getter(u"IsAdministrator", Id::UserMetaInfo::IsAdministrator, [this](const KORDispatchArgs&) {
      return KORVariant(State()->Session(_usid).User().administrator);
    });
    Method(u"HasRight", Id::UserMetaInfo::HasRight, 1, 1, [this](const KORDispatchArgs& args) {
      KORPdmSession& session = State()->Session(_usid);
      return KORVariant(session.Database().HasRight(session.User(), KORPdmAutoArgText(args, 0)));
    });
  }

 private:
  int32_t _usid;
};

class Session final : public KORPdmAutoObject {
 public:
  Session(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtSession", std::move(state)), _usid(usid) {
    Getter(u"Database", Id::Session::Database, [this](const KORDispatchArgs&) {
      const auto& databases = State()->Client().Installation().Databases();
      const KORPdmCatalogueEntry& entry = Core().DatabaseEntry();
      for (size_t i = 0; i < databases.size(); ++i)
        if (databases[i].alias == entry.alias) return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), int(i)));
      return KORVariant();
    });
    // The token of Database.Password stands for the connection password; the third argument (open mode) is
    // accepted for callers that pass it.
    StatusMethod(u"OpenDatabaseConnection", Id::Session::OpenDatabaseConnection, 2, 3, [this](const KORDispatchArgs& args) {
      std::string password = KORPdmAutoArgText(args, 1);
      const auto& state = *State();
      if (!state.connectionToken.empty() && password == state.connectionToken) password = state.connectionPassword;
      return Core().OpenDatabaseConnection(KORPdmAutoArgText(args, 0), password);
    });
    Getter(u"GlobalData", Id::Session::GlobalData, [this](const KORDispatchArgs&) {
      (void)Core();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<VariantList>(State(), _usid));
    });
    Getter(u"Usid", Id::Session::Usid, [this](const KORDispatchArgs&) { return KORVariant(LONG(Core().Usid())); });
    // A session that joined another leaves it open: closing undoes the join and this session's own connection.
    // A session's view windows close with it.
    Method(u"Close", Id::Session::Close, 0, 0, [this](const KORDispatchArgs&) {
      if (State()->joined.erase(_usid)) {
        State()->Session(_usid).Close();
        return KORVariant();
      }
      (void)Core();
      KORPdmCloseViewWindows(State(), _usid);
      Core().Close();
      return KORVariant();
    });
    Getter(u"MetaInfo", Id::Session::MetaInfo, [this](const KORDispatchArgs&) {
      (void)Core().Database();
      return KORPdmAutoObjectAnswer(KORPdmMakeMetaInfo(State(), _usid));
    });
    Getter(u"UserMetaInfo", Id::Session::UserMetaInfo, [this](const KORDispatchArgs&) {
      (void)Core().User();
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<UserMetaInfo>(State(), _usid));
    });
    Getter(u"Config", Id::Session::Config, [this](const KORDispatchArgs&) {
      (void)Core();
      return KORPdmAutoObjectAnswer(KORPdmMakeConfig(State(), _usid, {}));
    });
    // Services by name; "VtUtil" (or its ProgID) is the session utility.
    Method(u"Service", Id::Session::Service, 1, 1, [this](const KORDispatchArgs& args) {
      (void)Core();
      const std::u16string name = args.String(0);
      if (name == u"VtUtil" || name == u"VtUtil.VtSessionUtil") return KORPdmAutoObjectAnswer(KORPdmMakeSessionUtil(State(), _usid));
      if (name == u"VantaClientContextService.VtClientContextService")
        return KORPdmAutoObjectAnswer(KORPdmMakeClientContextService(State(), _usid));
      if (name == u"VantaVaults.VtVaults") return KORPdmAutoObjectAnswer(KORPdmMakeVaults(State(), _usid));
      if (name == u"VtGUI") return KORPdmAutoObjectAnswer(KORPdmMakeGUIServices(State(), _usid));
      return KORVariant();
    });
    Method(u"NewVtStrings", Id::Session::NewVtStrings, 0, 0, [this](const KORDispatchArgs&) {
      return KORPdmAutoObjectAnswer(KORPdmAutoMake<Strings>(State()));
    });
    Getter(u"ObjectStore", Id::Session::ObjectStore, [this](const KORDispatchArgs&) {
      (void)Core().User();
      return KORPdmAutoObjectAnswer(KORPdmMakeObjectStore(State(), _usid));
    });
    Getter(u"SessionName", Id::Session::SessionName, [this](const KORDispatchArgs&) { return KORPdmAutoText(Core().Name()); });
    Getter(u"Engine", Id::Session::Engine, [this](const KORDispatchArgs& args) { return GetEngine(args); });
  }

  int32_t Usid() const { return _usid; }

 private:
  // The client's engine, while the session is still open in it.
  KORVariant GetEngine(const KORDispatchArgs&) {
    (void)Core();
    return KORPdmAutoObjectAnswer(KORPdmMakeEngine(State()));
  }

  KORPdmSession& Core() const { return State()->Session(_usid); }
  int32_t _usid;
};

}  // namespace

KORComPtr<IDispatch> KORPdmMakeApplication(const KORPdmAutoStateHandle& state) {
  return KORPdmAutoMake<Application>(state);
}
KORComPtr<IDispatch> KORPdmMakeEngine(const KORPdmAutoStateHandle& state) { return KORPdmAutoMake<Engine>(state); }
KORComPtr<IDispatch> KORPdmMakeDatabase(const KORPdmAutoStateHandle& state, int catalogueIndex) {
  return KORPdmAutoMake<Database>(state, catalogueIndex);
}
KORComPtr<IDispatch> KORPdmMakeSession(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<Session>(state, usid);
}

int32_t KORPdmAutoSessionArg(const KORPdmAutoStateHandle& state, const KORDispatchArgs& args, std::size_t i) {
  Session* session = KORPdmAutoNativeOf<Session>(args.Dispatch(i).Get());
  if (!session || session->State() != state) throw KORDispatchArgumentError{i, DISP_E_TYPEMISMATCH};
  return session->Usid();
}
