// Internal base of the PDM client's automation objects: the shared client state, guarded member tables and
// conversions between the core's values and automation values.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "KORPdmClient.h"
#include "KORPdmRecordList.h"
#include "KORPdmValue.h"
#include "WinConnectionPoint.h"
#include "WinDispatchObject.h"

// A view window of the client, open until it is closed or its session ends: a real top-level window of the
// client's UI thread (null when that thread has gone) with the style the caller gave it.
struct KORPdmViewWindowState {
  HWND window = nullptr;
  LONG style = 1;  // new windows float; 0 is a window of the client's own workspace
  bool closed = false;
};
using KORPdmViewWindowHandle = std::shared_ptr<KORPdmViewWindowState>;

// What the automation layer keeps per core session, beside the core's own state.
struct KORPdmAutoSessionState {
  std::vector<std::pair<std::u16string, KORVariant>> globalData;  // ordered, as callers index it
  std::vector<std::string> initializedIntegrations;
  HWND mainWindow = nullptr;                         // the CAD host's window, owner of the client's dialogs
  std::vector<KORPdmViewWindowHandle> viewWindows;  // in opening order
  KORPdmObjectRef project;                           // the CAD integration's current project, none at first
};

// One running client: the storage core and what all its automation objects share. Objects hold it by a
// shared handle, so a session object stays usable after the application object is released.
struct KORPdmAutoState {
  std::unique_ptr<KORPdmClient> client;
  std::string connectionPassword;  // in memory only, never traced
  std::string connectionToken;     // what Database.Password answers instead of the secret
  // The reason of the first call this client refused (a look-up that found nothing is no refusal) since a save
  // operation began, the save operations it kept none of the writes of counted as one with the next.
  std::string lastRefusal;
  bool saveOperationRefused = false;
  std::string version;
  int servicePack = 0;
  // The client's own UI thread and main window ("TVantorelMainForm"), there while the application object
  // lives; the window is shown when the client runs with its user interface.
  bool userInterface = false;
  DWORD uiThread = 0;
  HWND mainForm = nullptr;
  std::map<int32_t, KORPdmAutoSessionState> sessions;
  // A session whose empty login joined another logged-in session of this client stands for that one.
  std::map<int32_t, int32_t> joined;
  // Fires on the application's CAD-events connection point, keeping the sinks' answers when asked; empty once
  // the application object has gone.
  std::function<void(DISPID, std::span<const KORVariant>, std::vector<KORFireResult>*)> fireCadEvent;

  KORPdmClient& Client() const;
  // The session a session identifier stands for (itself unless it joined another).
  int32_t Resolve(int32_t usid) const;
  // The core session of that identifier; throws KORPdmError when it has gone.
  KORPdmSession& Session(int32_t usid) const;
  KORPdmAutoSessionState& SessionState(int32_t usid) { return sessions[Resolve(usid)]; }
};
using KORPdmAutoStateHandle = std::shared_ptr<KORPdmAutoState>;

// Lets one automation object recognise another of this client passed to it as an argument.
extern const IID IID_KORPdmAutoNative;
struct KORPdmAutoNative {
  virtual ~KORPdmAutoNative() = default;
};

// The object of type T behind an argument, or null when the argument is another kind of object.
template <class T>
T* KORPdmAutoNativeOf(IDispatch* object) {
  if (!object) return nullptr;
  void* found = nullptr;
  if (FAILED(object->QueryInterface(IID_KORPdmAutoNative, &found)) || !found) return nullptr;
  // The caller's argument keeps the object alive for the call; the reference the query added goes back.
  object->Release();
  return dynamic_cast<T*>(static_cast<KORPdmAutoNative*>(found));
}

// Text at the boundary: the core keeps UTF-8, automation values carry UTF-16.
std::u16string KORPdmAutoWide(std::string_view utf8);
std::string KORPdmAutoNarrow(std::u16string_view utf16);
KORVariant KORPdmAutoText(std::string_view utf8);
std::string KORPdmAutoArgText(const KORDispatchArgs& args, std::size_t i);
// Logins compare as the PDM's user table compares them, ignoring case.
bool KORPdmAutoSameLogin(std::string_view a, std::string_view b);

// Core values and automation values.
KORVariant KORPdmAutoFromValue(const KORPdmValue& value);
KORPdmValue KORPdmAutoToValue(const KORVariant& value);

// A note of what the client did as asked (no failure): read by a trace hook when one is set, else on a
// trace channel that is off unless asked for, so that it never reads as an error to a user.
void KORPdmAutoTraceNote(std::string_view line);

// A status answer; the status's reason is traced when it is not Ok.
KORVariant KORPdmAutoStatus(const KORPdmStatus& status);
// An object answer: the object's IDispatch with the caller's reference, or EMPTY for none.
template <class T>
KORVariant KORPdmAutoObjectAnswer(const KORComPtr<T>& object) {
  if (!object) return KORVariant();
  return KORVariant(static_cast<IDispatch*>(object.Get()));
}

// How an automation object answers a member: reading a property, writing it, or calling a method.
enum class KORPdmAutoKind { Get, Put, Call };

// One row of an object's member table: the member's kind, name and dispatch identifier, its argument counts
// (for a property, both are its index arguments) and the object's function that answers it. A function that
// answers a status makes a status member (an injected fault is then its answer, not an exception).
template <class T>
struct KORPdmAutoEntry {
  using Answer = KORVariant (T::*)(const KORDispatchArgs&);
  using StatusAnswer = KORPdmStatus (T::*)(const KORDispatchArgs&);
  KORPdmAutoEntry(KORPdmAutoKind kind, const char16_t* name, DISPID id, UINT minArgs, UINT maxArgs, Answer answer)
      : kind(kind), name(name), id(id), minArgs(minArgs), maxArgs(maxArgs), answer(answer) {}
  KORPdmAutoEntry(KORPdmAutoKind kind, const char16_t* name, DISPID id, UINT minArgs, UINT maxArgs,
                  StatusAnswer statusAnswer)
      : kind(kind), name(name), id(id), minArgs(minArgs), maxArgs(maxArgs), statusAnswer(statusAnswer) {}

  KORPdmAutoKind kind;
  const char16_t* name;
  DISPID id;
  UINT minArgs;
  UINT maxArgs;
  Answer answer = nullptr;
  StatusAnswer statusAnswer = nullptr;
};

// Member tables whose every entry first passes the client's fault injector under the member's name: a dead
// client or an injected error becomes the caller's automation exception; an injected status is the answer of
// a status member and an automation exception for any other.
template <class Base>
class KORPdmAutoMembers : public Base, public KORPdmAutoNative {
 public:
  const KORPdmAutoStateHandle& State() const { return _state; }

 protected:
  KORPdmAutoMembers(std::u16string source, KORPdmAutoStateHandle state)
      : Base(std::move(source)), _state(std::move(state)) {}

  using Call = std::function<KORVariant(const KORDispatchArgs&)>;
  using StatusCall = std::function<KORPdmStatus(const KORDispatchArgs&)>;

  void Method(std::u16string name, DISPID id, UINT minArgs, UINT maxArgs, Call call) {
    Base::AddMethod(name, id, minArgs, maxArgs, Guarded(name, std::move(call)));
  }
  void StatusMethod(std::u16string name, DISPID id, UINT minArgs, UINT maxArgs, StatusCall call) {
    Base::AddMethod(name, id, minArgs, maxArgs, GuardedStatus(name, std::move(call)));
  }
  void Getter(std::u16string name, DISPID id, Call call, UINT indexArgs = 0) {
    Base::AddGetter(name, id, Guarded(name, std::move(call)), indexArgs);
  }
  void Setter(std::u16string name, DISPID id, Call call, UINT indexArgs = 0) {
    Base::AddSetter(name, id, Guarded(name, std::move(call)), indexArgs);
  }

  // Enters every row of an object's table, in order; `self` is the object, whose functions answer.
  static constexpr KORPdmAutoKind kGet = KORPdmAutoKind::Get;
  static constexpr KORPdmAutoKind kPut = KORPdmAutoKind::Put;
  static constexpr KORPdmAutoKind kCall = KORPdmAutoKind::Call;
  template <class T>
  void Register(T* self, std::initializer_list<KORPdmAutoEntry<T>> table) {
    for (const KORPdmAutoEntry<T>& row : table) {
      if (row.statusAnswer) {
        StatusMethod(row.name, row.id, row.minArgs, row.maxArgs,
                     [self, answer = row.statusAnswer](const KORDispatchArgs& args) { return (self->*answer)(args); });
        continue;
      }
      Call call = [self, answer = row.answer](const KORDispatchArgs& args) { return (self->*answer)(args); };
      switch (row.kind) {
        case KORPdmAutoKind::Get: Getter(row.name, row.id, std::move(call), row.minArgs); break;
        case KORPdmAutoKind::Put: Setter(row.name, row.id, std::move(call), row.minArgs); break;
        case KORPdmAutoKind::Call: Method(row.name, row.id, row.minArgs, row.maxArgs, std::move(call)); break;
      }
    }
  }

  void* QueryOtherInterface(REFIID iid) override {
    if (IsEqualIID(iid, IID_KORPdmAutoNative)) return static_cast<KORPdmAutoNative*>(this);
    return Base::QueryOtherInterface(iid);
  }

 private:
  KORPdmStatus Enter(const std::u16string& name) const {
    // An object free of any client (a configuration file) has no injector to pass.
    if (!_state || !_state->client) return KORPdmStatus::Ok();
    return _state->client->Faults().Enter(KORPdmAutoNarrow(name));
  }
  KORVariant Answer(const KORPdmStatus& status) const {
    // The first refusal is the cause; the later ones of the same save follow from it.
    if (!status && status.Code() != KORPdmStatusCode::NothingFound && _state && _state->lastRefusal.empty())
      _state->lastRefusal = status.Message();
    return KORPdmAutoStatus(status);
  }
  KORDispatchCallable Guarded(std::u16string name, Call call) const {
    return [this, name = std::move(name), call = std::move(call)](const KORDispatchArgs& args) {
      if (auto status = Enter(name); !status) throw KORAutomationError(E_FAIL, KORPdmAutoWide(status.Message()));
      return call(args);
    };
  }
  KORDispatchCallable GuardedStatus(std::u16string name, StatusCall call) const {
    return [this, name = std::move(name), call = std::move(call)](const KORDispatchArgs& args) {
      if (auto status = Enter(name); !status) return Answer(status);
      try {
        return Answer(call(args));
      } catch (const KORPdmBusyError& busy) {
        // Other users' work held the database past the wait: a refusal to try again, not a broken client.
        return Answer(KORPdmStatus::Fail(KORPdmStatusCode::Busy, busy.what()));
      } catch (const KORPdmAbandonedError& abandoned) {
        // The caller's save operation outlived its lease: a refusal that says so, not a broken client.
        return Answer(KORPdmStatus::Failure(abandoned.what()));
      }
    };
  }

  KORPdmAutoStateHandle _state;
};

using KORPdmAutoObject = KORPdmAutoMembers<KORDispatchObject>;

// A read-only list of objects made on demand: Count, and Item by 0-based index as the default member.
class KORPdmAutoCollection final : public KORPdmAutoObject {
 public:
  using Make = std::function<KORVariant(int index)>;
  KORPdmAutoCollection(std::u16string source, KORPdmAutoStateHandle state, int count, Make make,
                       std::function<int(const std::u16string&)> indexOfName = {});

 private:
  KORVariant GetCount(const KORDispatchArgs&);
  KORVariant GetItem(const KORDispatchArgs& args);
  KORVariant ItemByName(const KORDispatchArgs& args);

  int _count;
  Make _make;
  std::function<int(const std::u16string&)> _indexOfName;
};

// A new object of type T with the one reference the handle holds.
template <class T, class... A>
KORComPtr<IDispatch> KORPdmAutoMake(A&&... args) {
  return KORComPtr<IDispatch>(static_cast<IDispatch*>(new T(std::forward<A>(args)...)));
}

// The session identifier of a session argument of this client; DISP_E_TYPEMISMATCH for anything else.
int32_t KORPdmAutoSessionArg(const KORPdmAutoStateHandle& state, const KORDispatchArgs& args, std::size_t i);

// Factories of the objects other objects hand out (one per kind; each file makes its own kinds).
KORComPtr<IDispatch> KORPdmMakeApplication(const KORPdmAutoStateHandle& state);
KORComPtr<IDispatch> KORPdmMakeEngine(const KORPdmAutoStateHandle& state);
KORComPtr<IDispatch> KORPdmMakeDatabase(const KORPdmAutoStateHandle& state, int catalogueIndex);
KORComPtr<IDispatch> KORPdmMakeSession(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeCADInterface(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeIntegrationStore(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeIntegrationGUIStore(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeObjectStore(const KORPdmAutoStateHandle& state, int32_t usid);
// An object with all its attributes read.
KORComPtr<IDispatch> KORPdmMakeObject(const KORPdmAutoStateHandle& state, int32_t usid, KORPdmObjectRef ref);
// A collection of objects whose data is the record given with each, as read by whoever made them.
KORComPtr<IDispatch> KORPdmMakeObjectsWithData(const KORPdmAutoStateHandle& state, int32_t usid,
                                               std::vector<std::pair<KORPdmObjectRef, KORPdmRecord>> objects);
KORComPtr<IDispatch> KORPdmMakeClass(const KORPdmAutoStateHandle& state, int32_t usid, int16_t classId);
KORComPtr<IDispatch> KORPdmMakeMetaInfo(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeRecordList(const KORPdmAutoStateHandle& state, KORPdmRecordList list = {});
KORComPtr<IDispatch> KORPdmMakeRecord(const KORPdmAutoStateHandle& state, KORPdmRecord record);
// The session's configuration; `usid` 0 for the installation's own file, free of any session.
KORComPtr<IDispatch> KORPdmMakeConfig(const KORPdmAutoStateHandle& state, int32_t usid, std::string installationFolder);
KORComPtr<IDispatch> KORPdmMakeSessionUtil(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeClientContextService(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeVaults(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeGUIServices(const KORPdmAutoStateHandle& state, int32_t usid);
KORComPtr<IDispatch> KORPdmMakeOpenDialog(const KORPdmAutoStateHandle& state, int32_t usid);
// An empty collection of class ids.
KORComPtr<IDispatch> KORPdmMakeClasses(const KORPdmAutoStateHandle& state);
// The PDM's select-on-query dialog through the journal: the objects chosen, EMPTY when none.
KORVariant KORPdmSelectObjectsOnQuery(const KORPdmAutoStateHandle& state, int32_t usid);

// View windows: a new one of the session, shown on the client's UI thread; and closing all of a session's, as
// the session's end does.
KORPdmViewWindowHandle KORPdmOpenViewWindow(const KORPdmAutoStateHandle& state, int32_t usid, std::u16string_view title,
                                             LONG style);
void KORPdmCloseViewWindow(const KORPdmAutoStateHandle& state, int32_t usid, const KORPdmViewWindowHandle& window);
void KORPdmCloseViewWindows(const KORPdmAutoStateHandle& state, int32_t usid);

// Operations and object collections handed between families.
KORComPtr<IDispatch> KORPdmMakeOperation(const KORPdmAutoStateHandle& state, const KORPdmOperationDef& operation);
KORComPtr<IDispatch> KORPdmMakeObjects(const KORPdmAutoStateHandle& state, int32_t usid, const std::vector<KORPdmObjectRef>& refs);
// The objects of an object-collection argument of this client; DISP_E_TYPEMISMATCH for anything else (a
// collection of another client names objects of another database).
std::vector<KORPdmObjectRef> KORPdmAutoObjectsArg(const KORPdmAutoStateHandle& state, const KORDispatchArgs& args, std::size_t i);
// The object of an object argument of this client; DISP_E_TYPEMISMATCH for anything else.
KORPdmObjectRef KORPdmAutoObjectArg(const KORPdmAutoStateHandle& state, const KORDispatchArgs& args, std::size_t i);

// The class identifier of a class argument of this client; 0 for anything else.
int16_t KORPdmAutoClassIdArg(const KORDispatchArgs& args, std::size_t i);

// The PDM's own message box ("VantorelMessage"), telling its user why it refused the operation: "<operation>
// refused: <why>".
void KORPdmAutoTellRefusal(const std::string& operation, const std::string& why);
// The PDM's life-cycle dialog for the operation on the objects: OK carries it out (also its default), anything
// else cancels it.
bool KORPdmAutoConfirmLifeCycle(const std::string& operation, const std::vector<KORPdmObjectRef>& refs);
// A life-cycle operation ("CHECKIN", "APPROVE", "CHECKOUT", "NEWRELEASE") on the objects, and with `tree` on
// the objects below them that are in a state it starts from: the PDM's life-cycle dialog when `showDialog`
// (6 when cancelled), the start event (which the CAD integration may refuse) and the finish event, every
// object checked before anything changes (a refusal changes nothing and, with the dialog, says why in the
// PDM's message box). The files go to the parameters' DIRECTORY, else each object's own folder; `results`,
// when given, gets one row per object. Answers the first failure's status.
// `interactive`: an operation a user runs, in the PDM's own window or through the CAD-integration object's
// dialog. It raises CheckLocking (check in and release) before the start and BeforeRun after it, with what
// they carry, any of the three refusable; a refusal says why in the message box and is followed by the finish
// event, not completed.
// `announced`: an operation a program runs that the CAD side hears run as an interactive one (the session
// utility's operation on an object tree, the GUI store's multiple operations): BeforeRun after the start,
// refusable; no message box unless the dialog was shown.
KORPdmStatus KORPdmAutoRunLifeCycle(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& operation,
                                    const std::vector<KORPdmObjectRef>& refs, const KORPdmRecordList* parameters,
                                    KORPdmRecordList* results, bool showDialog, bool tree, bool interactive = false,
                                    bool announced = false);
// BeforeRun's lists for the operation (a life-cycle operation or "CopyFile") on the objects, from what the PDM
// holds before it runs: `objects` every attribute of each object with its OPERATION_ID (and, for a release, the
// RQX_APPROVED_BY and APPROVAL_DATE it will write); `tasks` one row per object with what the operation does to
// its file. `folders` are the target folders (none, one for all or one per object; empty for the object's own
// folder).
KORPdmStatus KORPdmAutoBeforeRunLists(const KORPdmSession& session, const KORPdmOperationDef& operation,
                                      const std::vector<KORPdmObjectRef>& members, const std::vector<std::string>& folders,
                                      KORPdmRecordList& objects, KORPdmRecordList& tasks);
// The finished operation OnFinishLifeCycleOperation hands over.
KORComPtr<IDispatch> KORPdmMakeFinishedOperation(const KORPdmAutoStateHandle& state, const KORPdmOperationDef& operation,
                                                 bool completed);
// Whether a sink refused an event: it answered 1 or failed.
bool KORPdmAutoRefused(const std::vector<KORFireResult>& results);
// Puts an object into a record-list object of this client at (row, column); a row at the record count is added.
KORPdmStatus KORPdmAutoSetObjectValue(IDispatch* list, int row, const std::string& column, KORComPtr<IDispatch> object);
// The core record list of a record-list object of this client, null for any other object.
KORPdmRecordList* KORPdmAutoRecordListOf(IDispatch* object);
// The core record list behind a record-list argument; throws DISP_E_TYPEMISMATCH for anything else.
KORPdmRecordList& KORPdmAutoRecordListArg(const KORDispatchArgs& args, std::size_t i);
