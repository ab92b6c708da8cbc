// The application, its engine, the catalogued databases, sessions and their global data and string lists.
#include <algorithm>

#include "KORPdmAutoObject.h"
#include "KORPdmAutoDialog.h"
#include "KORPdmAutoScripts.h"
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
    // The thread comes first because the window is created on it. Both handles are kept in the
    // shared state, where the destructor and the other automation objects find them.
    State()->uiThread = KORWinStartForeignThread();
    State()->mainForm = KORWinCreateWindow(u"TVantorelMainForm", u"Vantorel", State()->uiThread, State()->userInterface);
    // An advise passes the fault injector, so that a client refusing sinks can be tried.
    AddConnectionPoint(DIID_IVtCADEvents).SetAdviseGate([this] { return AdviseGate(); });
    // Code that holds the state can raise a CAD event through this hook without knowing the
    // application object. The lambda captures `this`, so it must not outlive the object.
    State()->fireCadEvent = [this](DISPID id, std::span<const KORVariant> args, std::vector<KORFireResult>* heard) {
      auto results = Fire(DIID_IVtCADEvents, id, args);
      // `heard` is optional: a caller that passes null fires the event and lets the sinks' results
      // go.
      if (heard) *heard = std::move(results);
    };
    // A row gives the kind of member, its name, its dispatch id, the fewest and the most arguments
    // it takes, and its handler. Handlers read arguments up to the minimum without testing for
    // them; those beyond it need IsMissing, as in Engine's CreateSession.
    Register(this, {
        {kGet, u"Engine", Id::Application::Engine, 0, 0, &Application::GetEngine},
        {kCall, u"GUIService", Id::Application::GUIService, 1, 1, &Application::GUIService},
        {kCall, u"InterfaceService", Id::Application::InterfaceService, 1, 1, &Application::InterfaceService},
        {kCall, u"NewRecordList", Id::Application::NewRecordList, 0, 0, &Application::NewRecordList},
        {kGet, u"Version", Id::Application::Version, 0, 0, &Application::GetVersion},
        {kGet, u"ServicePack", Id::Application::ServicePack, 0, 0, &Application::GetServicePack},
        {kCall, u"InitializeVantorelSession", Id::Application::InitializeVantorelSession, 1, 1,
         &Application::InitializeVantorelSession},
        {kCall, u"Show", Id::Application::Show, 0, 0, &Application::Show},
    });
  }
  // The client's windows, view windows included, go with its UI thread.
  ~Application() override {
    // The hook goes first, since it points into this object, and the state can live on in other
    // objects that share it. The thread is ended next, and its handle and the window's are then
    // cleared so that later code sees there is none.
    State()->fireCadEvent = nullptr;
    KORWinEndForeignThread(State()->uiThread);
    State()->uiThread = 0;
    State()->mainForm = nullptr;
  }

 private:
  // The three outcomes map to standard connection point codes: S_OK lets the sink in, a refusal by
  // the injector reports the advise limit, and an exception becomes "cannot connect". Catching
  // here turns the failure into an HRESULT for the advising client.
  HRESULT AdviseGate() const {
    // Without a client there is no fault injector to ask, so the sink is accepted.
    if (!State()->client) return S_OK;
    try {
      return State()->client->Faults().Enter("Advise") ? S_OK : CONNECT_E_ADVISELIMIT;
    } catch (const std::exception&) {
      return CONNECT_E_CANNOTCONNECT;  // an injected error, or a client that died
    }
  }
  // Engine has no fields of its own, so any Engine object made from this state gives the same
  // answers.
  KORVariant GetEngine(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmMakeEngine(State())); }
  KORVariant GUIService(const KORDispatchArgs& args) {
    return KORPdmAutoObjectAnswer(KORPdmMakeGUIServices(State(), SessionArg(args, 0)));
  }
  KORVariant InterfaceService(const KORDispatchArgs& args) {
    return KORPdmAutoObjectAnswer(KORPdmMakeCADInterface(State(), SessionArg(args, 0)));
  }
  KORVariant NewRecordList(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmMakeRecordList(State())); }
  KORVariant GetVersion(const KORDispatchArgs&) { return KORPdmAutoText(State()->version); }
  KORVariant GetServicePack(const KORDispatchArgs&) { return KORVariant(LONG(State()->servicePack)); }
  // (session): the session the main window works in, the CAD integration's own.
  KORVariant InitializeVantorelSession(const KORDispatchArgs& args) {
    // The argument is resolved before the assignment, so a rejected session leaves the earlier one
    // in place. The id is what is kept, not the session object.
    _shownSession = SessionArg(args, 0);
    return KORVariant();
  }
  // The main window brought up on the session it was given.
  KORVariant Show(const KORDispatchArgs&) {
    if (State()->mainForm) ShowWindow(State()->mainForm, SW_SHOWNORMAL);
    // The session is looked up at the time of the call, so the text shows its present user. An id
    // of 0 means no session was given; that case and an empty login are both journalled as "no
    // session". A login of `cad1` gives "session of cad1".
    const std::string login = _shownSession ? State()->Session(_shownSession).User().login : std::string();
    // The journal entry is written whether or not there is a main window to show.
    KORUIJournal::Instance().Record(KORPdmAutoDialogShown(
        "VantorelMainWindow", "Vantorel", login.empty() ? "no session" : "session of " + login, ""));
    return KORVariant();
  }
  // The session's id, with 0 for none; InitializeVantorelSession sets it and Show reads it.
  int32_t _shownSession = 0;

  // Two checks in a row: the first makes sure the argument is a session object of this same state,
  // the second that the session is still open. Both are needed, because a Session object holds
  // just an id and can outlive the session it names.
  int32_t SessionArg(const KORDispatchArgs& args, std::size_t i) const {
    const int32_t usid = KORPdmAutoSessionArg(State(), args, i);
    (void)State()->Session(usid);
    return usid;
  }
};

class Session;

// The way in to the database catalogue and to the client's sessions. It holds nothing itself: each
// answer is worked out from the shared state at the time of the call.
class Engine final : public KORPdmAutoObject {
 public:
  explicit Engine(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtEngine", std::move(state)) {
    Register(this, {
        {kGet, u"DatabasesCount", Id::Engine::DatabasesCount, 0, 0, &Engine::GetDatabasesCount},
        {kGet, u"SessionsCount", Id::Engine::SessionsCount, 0, 0, &Engine::GetSessionsCount},
        {kGet, u"Databases", Id::Engine::Databases, 1, 1, &Engine::GetDatabases},
        {kGet, u"Sessions", Id::Engine::Sessions, 1, 1, &Engine::GetSessions},
        {kCall, u"FindDatabaseByReplicaIdentifier", Id::Engine::FindDatabaseByReplicaIdentifier, 1, 1,
         &Engine::FindDatabaseByReplicaIdentifier},
        {kCall, u"CreateSession", Id::Engine::CreateSession, 0, 2, &Engine::CreateSession},
    });
  }

 private:
  KORVariant GetDatabasesCount(const KORDispatchArgs&) {
    return KORVariant(LONG(State()->Client().Installation().Databases().size()));
  }
  KORVariant GetSessionsCount(const KORDispatchArgs&) { return KORVariant(LONG(State()->Client().SessionCount())); }
  KORVariant GetDatabases(const KORDispatchArgs& args) {
    const LONG index = args.Long(0);
    // Positions count from zero. With two databases, 0 and 1 are accepted, while -1 and 2 raise
    // DISP_E_BADINDEX. The size is cast to LONG so that the comparison is between signed numbers.
    if (index < 0 || index >= LONG(State()->Client().Installation().Databases().size()))
      throw KORAutomationError(DISP_E_BADINDEX, u"no database at that index");
    return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), index));
  }
  // The new object is tied to the id of the session found, not to the number the caller passed in.
  KORVariant GetSessions(const KORDispatchArgs& args) {
    return KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), State()->Client().Session(args.Long(0)).Usid()));
  }
  // Replica identifiers are compared exactly, and the first match in catalogue order wins.
  KORVariant FindDatabaseByReplicaIdentifier(const KORDispatchArgs& args) {
    const auto& databases = State()->Client().Installation().Databases();
    const std::string replica = KORPdmAutoArgText(args, 0);
    auto found = std::find_if(databases.begin(), databases.end(),
                              [&](const KORPdmCatalogueEntry& e) { return e.replicaIdentifier == replica; });
    // An unknown replica is answered with an empty variant and not with an error, so script
    // callers must test the result before using it.
    if (found == databases.end()) return KORVariant();
    // The distance from the start is the catalogue position that a Database object is made from: a
    // match on the third entry gives 2, the same number `Databases` takes.
    return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), int(found - databases.begin())));
  }
  // Always a new session; the application name becomes the session's name.
  KORVariant CreateSession(const KORDispatchArgs& args) {
    KORPdmSession& session = State()->Client().CreateSession();
    // A missing or empty name leaves the session with the name it was created with. A second
    // argument is accepted but not read.
    if (!args.IsMissing(0) && !args.String(0).empty()) session.SetName(KORPdmAutoArgText(args, 0));
    // Indexing the map is done for its side effect: it creates the session's entry in the
    // automation state, where its global data will live. Session::End removes that entry again.
    State()->sessions[session.Usid()];
    return KORPdmAutoObjectAnswer(KORPdmMakeSession(State(), session.Usid()));
  }
};

// A view of one catalogue entry. It stores the position and looks the entry up for each property
// that needs it, so it copies no catalogue data but relies on the positions staying the same.
class Database final : public KORPdmAutoObject {
 public:
  Database(KORPdmAutoStateHandle state, int index) : KORPdmAutoObject(u"VtDatabase", std::move(state)), _index(index) {
    Register(this, {
        {kGet, u"Name", Id::Database::Name, 0, 0, &Database::GetName},
        {kGet, u"Alias", Id::Database::Alias, 0, 0, &Database::GetAlias},
        {kGet, u"Password", Id::Database::Password, 0, 0, &Database::GetPassword},
        {kGet, u"ReplicaIdentifier", Id::Database::ReplicaIdentifier, 0, 0, &Database::GetReplicaIdentifier},
        {kGet, u"Version", Id::Database::Version, 0, 0, &Database::GetVersion},
        {kGet, u"OriginalVersion", Id::Database::OriginalVersion, 0, 0, &Database::GetOriginalVersion},
    });
  }

 private:
  KORVariant GetName(const KORDispatchArgs&) { return KORPdmAutoText(Entry().name); }
  KORVariant GetAlias(const KORDispatchArgs&) { return KORPdmAutoText(Entry().alias); }
  // Never the secret itself: a token this client accepts in its place.
  KORVariant GetPassword(const KORDispatchArgs&) { return KORPdmAutoText(State()->connectionToken); }
  KORVariant GetReplicaIdentifier(const KORDispatchArgs&) { return KORPdmAutoText(Entry().replicaIdentifier); }
  KORVariant GetVersion(const KORDispatchArgs&) { return KORPdmAutoText(Entry().version); }
  KORVariant GetOriginalVersion(const KORDispatchArgs&) { return KORPdmAutoText(Entry().originalVersion); }

  // `at` throws on a position outside the catalogue, where plain indexing would read past its end.
  // This is also the first place a bad index shows, since the factory does not test it.
  const KORPdmCatalogueEntry& Entry() const {
    return State()->Client().Installation().Databases().at(static_cast<size_t>(_index));
  }
  int _index;
};

// Named values kept in order, stored in the session's state and not in this object. Two lists made
// for one session therefore show the same entries, and the data lasts until the session ends.
// Names are unique, which SetValueName and SetValue both keep up.
class VariantList final : public KORPdmAutoObject {
 public:
  VariantList(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtVariantList", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"Count", Id::VariantList::Count, 0, 0, &VariantList::GetCount},
        {kCall, u"SetValueName", Id::VariantList::SetValueName, 2, 2, &VariantList::SetValueName},
        {kCall, u"SetValue", Id::VariantList::SetValue, 2, 2, &VariantList::SetValue},
        {kCall, u"GetValue", Id::VariantList::GetValue, 1, 1, &VariantList::GetValue},
        {kCall, u"IndexOf", Id::VariantList::IndexOf, 1, 1, &VariantList::AnswerIndexOf},
        {kCall, u"Delete", Id::VariantList::Delete, 1, 1, &VariantList::Delete},
        {kGet, u"Name", Id::VariantList::Name, 1, 1, &VariantList::GetName},
    });
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(List().size())); }
  // Naming the entry at the count appends one.
  KORVariant SetValueName(const KORDispatchArgs& args) {
    auto& list = List();
    const LONG index = args.Long(0);
    // The upper bound is inclusive because the position just past the end means "append". With two
    // entries, 0 and 1 rename and 2 adds a third.
    if (index < 0 || index > LONG(list.size())) throw KORAutomationError(DISP_E_BADINDEX, u"no entry at that index");
    const std::u16string name = args.String(1);
    // The second test allows giving an entry the name it already has. Renaming entry 1 to the name
    // of entry 0 is refused, as lookups by name would then stop finding entry 1.
    if (IndexOf(name) >= 0 && IndexOf(name) != index)
      throw KORAutomationError(E_INVALIDARG, u"an entry of that name exists already");
    // An appended entry starts with an empty value until SetValue fills it. A renamed entry keeps
    // its value and its position.
    if (index == LONG(list.size()))
      list.emplace_back(name, KORVariant());
    else
      list[static_cast<size_t>(index)].first = name;
    return KORVariant();
  }
  // Sets by name: an existing entry has its value replaced in place, and an unknown name is added
  // at the end, so this call does not fail for want of an earlier SetValueName.
  KORVariant SetValue(const KORDispatchArgs& args) {
    const std::u16string name = args.String(0);
    const int index = IndexOf(name);
    if (index < 0)
      List().emplace_back(name, args[1]);
    else
      List()[static_cast<size_t>(index)].second = args[1];
    return KORVariant();
  }
  KORVariant GetValue(const KORDispatchArgs& args) {
    const int index = IndexOf(args.String(0));
    // An unknown name gives an empty variant, and so does an entry that was named but not yet
    // given a value. IndexOf tells the two apart, being -1 for the unknown one.
    return index < 0 ? KORVariant() : List()[static_cast<size_t>(index)].second;
  }
  KORVariant AnswerIndexOf(const KORDispatchArgs& args) { return KORVariant(LONG(IndexOf(args.String(0)))); }
  KORVariant Delete(const KORDispatchArgs& args) {
    const int index = IndexOf(args.String(0));
    // Later entries move down by one: after deleting entry 0 of three, the former entry 1 is at 0.
    // Positions obtained before a delete must be looked up again.
    if (index >= 0) List().erase(List().begin() + index);
    return KORVariant(index >= 0);
  }
  KORVariant GetName(const KORDispatchArgs& args) {
    const LONG index = args.Long(0);
    if (index < 0 || index >= LONG(List().size())) throw KORAutomationError(DISP_E_BADINDEX, u"no entry at that index");
    return KORVariant(std::u16string_view(List()[static_cast<size_t>(index)].first));
  }

  // The session lookup is there to fail when the session has been closed, before its stored state
  // is touched. The reference it returns is for use within one call; closing the session erases
  // what it refers to.
  std::vector<std::pair<std::u16string, KORVariant>>& List() const {
    (void)State()->Session(_usid);
    return State()->SessionState(_usid).globalData;
  }
  // A linear search with exact comparison, so names differing in case are different entries. It
  // returns -1 when nothing matches, which callers must test before casting to an unsigned index.
  int IndexOf(const std::u16string& name) const {
    auto& list = List();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].first == name) return static_cast<int>(i);
    return -1;
  }
  int32_t _usid;
};

// A plain list of strings. Unlike VariantList it owns its data, which goes with the object, and it
// accepts duplicates.
class Strings final : public KORPdmAutoObject {
 public:
  explicit Strings(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtStrings", std::move(state)) {
    Register(this, {
        {kGet, u"Count", Id::Strings::Count, 0, 0, &Strings::GetCount},
        {kGet, u"Item", Id::Strings::Item, 1, 1, &Strings::GetItem},
        {kCall, u"Add", Id::Strings::Add, 1, 1, &Strings::Add},
        {kCall, u"Clear", Id::Strings::Clear, 0, 0, &Strings::Clear},
    });
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(_items.size())); }
  KORVariant GetItem(const KORDispatchArgs& args) {
    const LONG index = args.Long(0);
    if (index < 0 || index >= LONG(_items.size())) throw KORAutomationError(DISP_E_BADINDEX, u"no string at that index");
    return KORVariant(std::u16string_view(_items[static_cast<size_t>(index)]));
  }
  KORVariant Add(const KORDispatchArgs& args) {
    _items.push_back(args.String(0));
    // Answers the position of the new string: the first Add gives 0, the second 1. That number can
    // be passed to Item until the list is cleared.
    return KORVariant(LONG(_items.size() - 1));
  }
  KORVariant Clear(const KORDispatchArgs&) {
    _items.clear();
    return KORVariant();
  }

  std::vector<std::u16string> _items;
};

// Answers about a session's user. It keeps the session id and looks the user up on each call, so a
// change of user shows at once and a closed session makes the call fail.
class UserMetaInfo final : public KORPdmAutoObject {
 public:
  UserMetaInfo(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtUserMetaInfo", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"UserLogin", Id::UserMetaInfo::UserLogin, 0, 0, &UserMetaInfo::GetUserLogin},
        {kGet, u"IsAdministrator", Id::UserMetaInfo::IsAdministrator, 0, 0, &UserMetaInfo::GetIsAdministrator},
        {kCall, u"HasRight", Id::UserMetaInfo::HasRight, 1, 1, &UserMetaInfo::HasRight},
    });
  }

 private:
  KORVariant GetUserLogin(const KORDispatchArgs&) { return KORPdmAutoText(State()->Session(_usid).User().login); }
  KORVariant GetIsAdministrator(const KORDispatchArgs&) {
    return KORVariant(State()->Session(_usid).User().administrator);
  }
  KORVariant HasRight(const KORDispatchArgs& args) {
    KORPdmSession& session = State()->Session(_usid);
    // Rights are asked of the session's database for the session's user, so the answer depends on
    // both.
    return KORVariant(session.Database().HasRight(session.User(), KORPdmAutoArgText(args, 0)));
  }

  int32_t _usid;
};

// A handle on a client session: it keeps the id, and Core() finds the session behind it. Several
// of these objects can stand for one session, and closing it through one of them ends it for all.
class Session final : public KORPdmAutoObject {
 public:
  Session(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtSession", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"Database", Id::Session::Database, 0, 0, &Session::GetDatabase},
        {kGet, u"DatabaseConnection", Id::Session::DatabaseConnection, 0, 0, &Session::GetDatabaseConnection},
        {kCall, u"OpenDatabaseConnection", Id::Session::OpenDatabaseConnection, 2, 3, &Session::OpenDatabaseConnection},
        {kGet, u"GlobalData", Id::Session::GlobalData, 0, 0, &Session::GetGlobalData},
        {kGet, u"Usid", Id::Session::Usid, 0, 0, &Session::GetUsid},
        {kCall, u"Close", Id::Session::Close, 0, 0, &Session::Close},
        {kGet, u"MetaInfo", Id::Session::MetaInfo, 0, 0, &Session::GetMetaInfo},
        {kGet, u"UserMetaInfo", Id::Session::UserMetaInfo, 0, 0, &Session::GetUserMetaInfo},
        {kGet, u"Config", Id::Session::Config, 0, 0, &Session::GetConfig},
        {kCall, u"Service", Id::Session::Service, 1, 1, &Session::Service},
        {kCall, u"NewVtStrings", Id::Session::NewVtStrings, 0, 0, &Session::NewVtStrings},
        {kGet, u"ObjectStore", Id::Session::ObjectStore, 0, 0, &Session::GetObjectStore},
        {kGet, u"SessionName", Id::Session::SessionName, 0, 0, &Session::GetSessionName},
        {kGet, u"Engine", Id::Session::Engine, 0, 0, &Session::GetEngine},
    });
  }

  // Gives the stored id without looking the session up, so it works after a close too.
  // KORPdmAutoSessionArg relies on this one; the scripted `Usid` property goes through Core() and
  // needs an open session.
  int32_t Usid() const { return _usid; }

 private:
  // The client's engine, while the session is still open in it.
  KORVariant GetEngine(const KORDispatchArgs&) {
    (void)Core();
    return KORPdmAutoObjectAnswer(KORPdmMakeEngine(State()));
  }
  KORVariant GetDatabase(const KORDispatchArgs&) {
    const auto& databases = State()->Client().Installation().Databases();
    // The session knows its catalogue entry, but a Database object is made from a position, so the
    // entry is searched for by alias. If no alias matches, the answer is empty.
    const KORPdmCatalogueEntry& entry = Core().DatabaseEntry();
    for (size_t i = 0; i < databases.size(); ++i)
      if (databases[i].alias == entry.alias) return KORPdmAutoObjectAnswer(KORPdmMakeDatabase(State(), int(i)));
    return KORVariant();
  }
  // The token of Database.Password stands for the connection password; the third argument (open mode) is
  // accepted for callers that pass it.
  KORVariant GetDatabaseConnection(const KORDispatchArgs&) {
    return KORPdmAutoObjectAnswer(KORPdmMakeDatabaseConnection(State(), _usid));
  }
  KORPdmStatus OpenDatabaseConnection(const KORDispatchArgs& args) {
    std::string password = KORPdmAutoArgText(args, 1);
    const auto& state = *State();
    // The swap happens on a local copy, so the script does not see the real password. The test for
    // an empty token keeps a blank password from matching when no token is set; it is then passed
    // on blank.
    if (!state.connectionToken.empty() && password == state.connectionToken) password = state.connectionPassword;
    // The database's status is returned as it is, where the other handlers here return a variant.
    return Core().OpenDatabaseConnection(KORPdmAutoArgText(args, 0), password);
  }
  KORVariant GetGlobalData(const KORDispatchArgs&) {
    (void)Core();
    // The list object is new, but its entries are the session's, so values set through an earlier
    // GlobalData object are seen through this one.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<VariantList>(State(), _usid));
  }
  KORVariant GetUsid(const KORDispatchArgs&) { return KORVariant(LONG(Core().Usid())); }
  // A session that joined another leaves it open: closing undoes the join and ends this session alone. A
  // session's view windows close with it. A closed session is gone from the client: the engine no longer
  // counts it, and a later call through it fails.
  KORVariant Close(const KORDispatchArgs&) {
    // Erasing both undoes the join and tells whether there was one: it returns 1 for a joined
    // session and 0 for one that stands alone, which goes on to the steps below.
    if (State()->joined.erase(_usid)) {
      (void)State()->Session(_usid);
      End();
      return KORVariant();
    }
    (void)Core();
    // The windows are closed before End, while the session and its state are still there.
    KORPdmCloseViewWindows(State(), _usid);
    End();
    return KORVariant();
  }
  // A session is recorded in two places, the client and the automation state, and both must be
  // cleared. Erasing the second also discards the session's global data. The id is not checked
  // here, since both branches of Close look the session up first.
  void End() {
    State()->Client().EndSession(_usid);
    State()->sessions.erase(_usid);
  }
  KORVariant GetMetaInfo(const KORDispatchArgs&) {
    (void)Core().Database();
    // The database is asked for and the result dropped, so that a session unable to supply one
    // fails here and not at the first use of the returned object. UserMetaInfo and ObjectStore do
    // the same with the user.
    return KORPdmAutoObjectAnswer(KORPdmMakeMetaInfo(State(), _usid));
  }
  KORVariant GetUserMetaInfo(const KORDispatchArgs&) {
    (void)Core().User();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<UserMetaInfo>(State(), _usid));
  }
  KORVariant GetConfig(const KORDispatchArgs&) {
    (void)Core();
    return KORPdmAutoObjectAnswer(KORPdmMakeConfig(State(), _usid, {}));
  }
  // Services by name; "VtUtil" (or its ProgID) is the session utility.
  KORVariant Service(const KORDispatchArgs& args) {
    (void)Core();
    // Names are compared exactly, case included. An unknown service gives an empty variant instead
    // of an error, so callers have to test what they receive.
    const std::u16string name = args.String(0);
    if (name == u"VtUtil" || name == u"VtUtil.VtSessionUtil") return KORPdmAutoObjectAnswer(KORPdmMakeSessionUtil(State(), _usid));
    if (name == u"VantaClientContextService.VtClientContextService")
      return KORPdmAutoObjectAnswer(KORPdmMakeClientContextService(State(), _usid));
    if (name == u"VantaVaults.VtVaults") return KORPdmAutoObjectAnswer(KORPdmMakeVaults(State(), _usid));
    if (name == u"VtGUI") return KORPdmAutoObjectAnswer(KORPdmMakeGUIServices(State(), _usid));
    return KORVariant();
  }
  KORVariant NewVtStrings(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<Strings>(State())); }
  KORVariant GetObjectStore(const KORDispatchArgs&) {
    (void)Core().User();
    return KORPdmAutoObjectAnswer(KORPdmMakeObjectStore(State(), _usid));
  }
  KORVariant GetSessionName(const KORDispatchArgs&) { return KORPdmAutoText(Core().Name()); }

  // Nearly every handler passes through here. The session is looked up each time and no reference
  // is stored, because another object with the same id may have closed it in the meantime.
  KORPdmSession& Core() const { return State()->Session(_usid); }
  int32_t _usid;
};

}  // namespace

// The classes above are in an unnamed namespace, so these functions are how code outside it
// creates them. They return plain IDispatch pointers and keep the concrete types hidden.
KORComPtr<IDispatch> KORPdmMakeApplication(const KORPdmAutoStateHandle& state) {
  return KORPdmAutoMake<Application>(state);
}
KORComPtr<IDispatch> KORPdmMakeEngine(const KORPdmAutoStateHandle& state) { return KORPdmAutoMake<Engine>(state); }
// The position is not checked here; a wrong one shows when a catalogue property is first read.
// Callers above pass positions they have already tested or found.
KORComPtr<IDispatch> KORPdmMakeDatabase(const KORPdmAutoStateHandle& state, int catalogueIndex) {
  return KORPdmAutoMake<Database>(state, catalogueIndex);
}
// The id is not checked either; the first call that goes through Core() does that.
KORComPtr<IDispatch> KORPdmMakeSession(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<Session>(state, usid);
}

int32_t KORPdmAutoSessionArg(const KORPdmAutoStateHandle& state, const KORDispatchArgs& args, std::size_t i) {
  Session* session = KORPdmAutoNativeOf<Session>(args.Dispatch(i).Get());
  // Being a Session is not enough: it must also belong to the same state. Ids are looked up in the
  // given state, so an id of 1 from another client would otherwise select this client's session 1.
  // The error carries the argument's position so that the caller can be told which one was wrong.
  if (!session || session->State() != state) throw KORDispatchArgumentError{i, DISP_E_TYPEMISMATCH};
  return session->Usid();
}
