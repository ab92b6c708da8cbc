// The GUI services of a session: the GUI store's multiple check out and new release, and the life-cycle view,
// each showing the PDM's own life-cycle dialog through the headless UI and raising the life-cycle events; and
// the session's view windows, real windows of the client's UI thread.
#include "KORPdmAutoObject.h"
#include "KORPdmAutoDialog.h"
#include "KORPdmAutoViews.h"
#include "WinDispatchDriver.h"
#include "WinWindow.h"
#include "KORVtDispIds.h"

#include <algorithm>
#include <filesystem>

namespace {

namespace Id = KORVtDispId;

// The pointer is borrowed from the caller's own list object, so nothing here may free it or keep
// it after the call. It is null when the argument was not passed, was passed as missing or holds
// no object; the size test comes first because the other two read argument i.
const KORPdmRecordList* OptionalList(const KORDispatchArgs& args, std::size_t i) {
  if (args.size() <= i || args.IsMissing(i) || !args.Dispatch(i)) return nullptr;
  return &KORPdmAutoRecordListArg(args, i);
}

class GUIStore final : public KORPdmAutoObject {
 public:
  GUIStore(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtGUIStore", std::move(state)), _usid(usid) {
    // The two numbers after each id are the fewest and most arguments a call may bring. The
    // handlers lean on them: Get reads arguments 0 and 1 without a size test because its row
    // demands at least 2, and tests the size before touching 2 and 3.
    Register(this, {
        {kCall, u"MultipleCheckOut", Id::GUIStore::MultipleCheckOut, 1, 4, &GUIStore::MultipleCheckOut},
        {kCall, u"MultipleNewRelease", Id::GUIStore::MultipleNewRelease, 1, 4, &GUIStore::MultipleNewRelease},
        {kCall, u"NewOpenDialog", Id::GUIStore::NewOpenDialog, 0, 0, &GUIStore::NewOpenDialog},
        {kCall, u"SelectObjectOnQuery", Id::GUIStore::SelectObjectOnQuery, 0, 0, &GUIStore::SelectObjectOnQuery},
        {kCall, u"MultipleGet", Id::GUIStore::MultipleGet, 2, 4, &GUIStore::MultipleGet},
        {kCall, u"OpenQueryEditor", Id::GUIStore::OpenQueryEditor, 0, 1, &GUIStore::OpenQueryEditor},
        {kCall, u"OpenQueryByAttribute", Id::GUIStore::OpenQueryByAttribute, 0, 1, &GUIStore::OpenQueryByAttribute},
        {kCall, u"OpenQueryByExample", Id::GUIStore::OpenQueryByExample, 0, 1, &GUIStore::OpenQueryByExample},
    });
  }

 private:
  // (mode): the query screens, beside the CAD session; each answers its view window.
  KORVariant OpenQueryEditor(const KORDispatchArgs&) {
    return KORPdmAutoOpenQueryScreen(State(), _usid, "VantorelQueryEditor", "Query Editor");
  }
  KORVariant OpenQueryByAttribute(const KORDispatchArgs&) {
    return KORPdmAutoOpenQueryScreen(State(), _usid, "VantorelQueryByAttribute", "Query By Attribute");
  }
  KORVariant OpenQueryByExample(const KORDispatchArgs&) {
    return KORPdmAutoOpenQueryScreen(State(), _usid, "VantorelQueryByExample", "Query By Example");
  }
  KORVariant NewOpenDialog(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmMakeOpenDialog(State(), _usid)); }
  KORVariant SelectObjectOnQuery(const KORDispatchArgs&) { return KORPdmSelectObjectsOnQuery(State(), _usid); }
  // (objects, request, answer, show dialog): 1 when the file of every object is in the work folder, 0 when
  // none was brought (the reason is traced). Row k of the request names the k-th object's operation
  // ("CopyFile") and gets DIRECTORY, the folder its file is in; the answer one row per object with the path.
  KORVariant MultipleGet(const KORDispatchArgs& args) {
    const KORPdmStatus status = Get(args);
    // A failed status becomes the answer 0, never an error to the script. An argument error thrown
    // while Get reads its arguments is not caught here and does reach the caller.
    if (!status) (void)KORPdmAutoStatus(status);
    return KORVariant(SHORT(status ? 1 : 0));
  }
  KORPdmStatus Get(const KORDispatchArgs& args) const {
    const std::vector<KORPdmObjectRef> refs = KORPdmAutoObjectsArg(State(), args, 0);
    KORPdmRecordList& request = KORPdmAutoRecordListArg(args, 1);
    KORPdmRecordList* answer = args.size() > 2 && !args.IsMissing(2) && args.Dispatch(2) ? &KORPdmAutoRecordListArg(args, 2) : nullptr;
    // Left out, the dialog stays away here, while Run below shows it by default.
    const bool dialog = args.size() > 3 && !args.IsMissing(3) && args.Bool(3);
    KORPdmSession& session = State()->Session(_usid);
    if (refs.empty()) return KORPdmStatus::Failure("no object to copy");
    // Rows and objects are paired by position, so 3 objects need exactly 3 rows. The loop that
    // writes DIRECTORY also counts on this, using the row number as the index into the paths.
    if (request.RecordCount() != static_cast<int>(refs.size()))
      return KORPdmStatus::Failure("the request needs one row per object");
    // The pointer is null when the meta information has no such operation; the loop then refuses
    // the request at row 0, before anything is copied.
    const KORPdmOperationDef* copy = session.Database().MetaInfo().OperationByName("CopyFile");
    for (int row = 0; row < request.RecordCount(); ++row) {
      int32_t operation = 0;
      // A row without an OPERATION_ID is refused just like one naming another operation, and a
      // single bad row refuses the whole request.
      if (!request.GetValueAsInteger(row, "OPERATION_ID", operation) || !copy || operation != copy->id)
        return KORPdmStatus::Failure("row " + std::to_string(row) + " of the request is no copy of a file");
    }
    // The dialog comes after the checks, so the user is asked only about a request that can be
    // tried, and before the copy, so that cancelling leaves the folder and both lists untouched.
    if (dialog && !KORPdmAutoConfirmLifeCycle("CopyFile", refs)) return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, "copy cancelled");
    const std::string folder = session.DefaultWorkFolder();
    std::vector<std::string> paths;
    // One folder serves all the objects. The code below expects paths[k] to be the file of
    // refs[k].
    if (auto status = session.LifeCycle().CopyFromVault(refs, {folder}, paths); !status) return status;
    // The caller's lists change only once every file is in place.
    if (auto status = request.AddHeader("DIRECTORY", 257, KORPdmType::Text); !status) return status;
    for (int row = 0; row < request.RecordCount(); ++row) {
      // Only the folder part goes into the request: a file at C:\work\a.prt gives C:\work. The
      // full path goes into the answer list.
      const std::string where = std::filesystem::path(paths[size_t(row)]).parent_path().string();
      if (auto status = request.SetValueAsString(row, "DIRECTORY", where); !status) return status;
    }
    if (answer) {
      (void)answer->AddHeader("CLASS_ID", 2, KORPdmType::SmallInt);
      (void)answer->AddHeader("OBJECT_ID", 4, KORPdmType::Integer);
      (void)answer->AddHeader("FILE_NAME", 257, KORPdmType::Text);
      for (size_t i = 0; i < refs.size(); ++i) {
        // The row count is read afresh for each object, so the rows go after those the caller's
        // list already holds: with 2 rows there and 3 objects, rows 2, 3 and 4 are written.
        const int row = answer->RecordCount();
        (void)answer->SetValueAsSmallInt(row, "CLASS_ID", refs[i].classId);
        (void)answer->SetValueAsInteger(row, "OBJECT_ID", refs[i].objectId);
        (void)answer->SetValueAsString(row, "FILE_NAME", paths[i]);
      }
    }
    return KORPdmStatus::Ok();
  }
  // (objects, parameters, results, show dialog): the CAD side hears the operation run, BeforeRun included,
  // with or without the dialog.
  KORPdmStatus MultipleCheckOut(const KORDispatchArgs& args) { return Run("CHECKOUT", args); }
  KORPdmStatus MultipleNewRelease(const KORDispatchArgs& args) { return Run("NEWRELEASE", args); }

  // The three flags at the end of the call stand for no tree, not interactive, and announced.
  // Announced is what raises BeforeRun here; not being interactive means that CheckLocking is not
  // raised, and that a refusal before the operation starts on the objects sends no finish event.
  KORPdmStatus Run(const std::string& operation, const KORDispatchArgs& args) const {
    KORPdmRecordList* results = args.size() > 2 && !args.IsMissing(2) && args.Dispatch(2) ? &KORPdmAutoRecordListArg(args, 2) : nullptr;
    // Left out, the dialog is shown; a script has to pass false to run without it.
    const bool dialog = args.size() > 3 && !args.IsMissing(3) ? args.Bool(3) : true;
    return KORPdmAutoRunLifeCycle(State(), _usid, operation, KORPdmAutoObjectsArg(State(), args, 0), OptionalList(args, 1),
                                  results, dialog, false, false, true);
  }
  int32_t _usid;
};

// Window states as this client numbers them, after the show states of the window underneath.
constexpr LONG WindowHidden = 0;
constexpr LONG WindowNormal = 1;
constexpr LONG WindowMinimised = 2;
constexpr LONG WindowMaximised = 3;

// A script's handle on one view window. Several of these objects can stand for the same window,
// since they share one KORPdmViewWindowState: closing it through one makes the members of the
// others that go through Open() fail as well.
class ViewWindow final : public KORPdmAutoObject {
 public:
  ViewWindow(KORPdmAutoStateHandle state, int32_t usid, KORPdmViewWindowHandle window)
      : KORPdmAutoObject(u"VtViewWindow", std::move(state)), _usid(usid), _window(std::move(window)) {
    Register(this, {
        {kCall, u"Close", Id::ViewWindow::Close, 0, 0, &ViewWindow::Close},
        {kGet, u"Style", Id::ViewWindow::Style, 0, 0, &ViewWindow::GetStyle},
        {kPut, u"Style", Id::ViewWindow::Style, 0, 0, &ViewWindow::PutStyle},
        {kGet, u"Title", Id::ViewWindow::Title, 0, 0, &ViewWindow::GetTitle},
        {kPut, u"Title", Id::ViewWindow::Title, 0, 0, &ViewWindow::PutTitle},
        {kGet, u"WindowState", Id::ViewWindow::WindowState, 0, 0, &ViewWindow::GetWindowState},
        {kPut, u"WindowState", Id::ViewWindow::WindowState, 0, 0, &ViewWindow::PutWindowState},
        {kPut, u"VtView", Id::ViewWindow::VtView, 0, 0, &ViewWindow::PutVtView},
        {kCall, u"ShowModal", Id::ViewWindow::ShowModal, 0, 0, &ViewWindow::ShowModal},
    });
  }

 private:
  KORVariant PutVtView(const KORDispatchArgs& args) {
    // A missing argument takes the view out of the window, after which ShowModal fails until
    // another is set.
    Open().view = args.IsMissing(0) ? nullptr : KORPdmAutoViewDataOf(args.Dispatch(0).Get());
    return KORVariant();
  }
  // The view in the window, shown until the person confirms (1) or cancels (2, the default).
  KORVariant ShowModal(const KORDispatchArgs&) {
    KORPdmViewWindowState& window = Open();
    if (!window.view) throw KORAutomationError(E_FAIL, u"the view window shows no view");
    return KORVariant(LONG(KORPdmAutoShowViewModal(State(), _usid, *window.view)));
  }
  // Closing a window that is closed already changes nothing.
  KORVariant Close(const KORDispatchArgs&) {
    // Passes _window directly instead of going through Open(), which would throw for a window
    // closed earlier.
    KORPdmCloseViewWindow(State(), _usid, _window);
    return KORVariant();
  }
  KORVariant GetStyle(const KORDispatchArgs&) { return KORVariant(LONG(Open().style)); }
  KORVariant PutStyle(const KORDispatchArgs& args) {
    // Only the recorded number changes; the real window is not touched here.
    Open().style = args.Long(0);
    return KORVariant();
  }
  KORVariant GetTitle(const KORDispatchArgs&) {
    // Holds 511 characters and the closing zero, so a longer title is cut. Zeroed beforehand, it
    // yields an empty title if the window gives no text.
    char16_t text[512] = {};
    GetWindowTextW(Open().window, text, 512);
    return KORVariant(std::u16string_view(text));
  }
  KORVariant PutTitle(const KORDispatchArgs& args) {
    const std::u16string title = args.String(0);
    SetWindowTextW(Open().window, title.c_str());
    return KORVariant();
  }
  KORVariant GetWindowState(const KORDispatchArgs&) {
    HWND window = Open().window;
    // Visibility is tested first because a minimised window still counts as visible, while a
    // hidden one may also be minimised or maximised: a window hidden while minimised answers 0,
    // not 2.
    if (!IsWindowVisible(window)) return KORVariant(WindowHidden);
    if (IsIconic(window)) return KORVariant(WindowMinimised);
    return KORVariant(IsZoomed(window) ? WindowMaximised : WindowNormal);
  }
  KORVariant PutWindowState(const KORDispatchArgs& args) {
    // Indexed by the window state, so the order must follow the constants from WindowHidden to
    // WindowMaximised.
    static constexpr int commands[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED};
    const LONG value = args.Long(0);
    // Also keeps the index inside the table: 3 maximises the window, while 4 or -1 is refused
    // before the table is read.
    if (value < WindowHidden || value > WindowMaximised)
      throw KORAutomationError(E_INVALIDARG, u"no window state " + KORPdmAutoWide(std::to_string(value)));
    HWND window = Open().window;
    // The closed flag is set only by KORPdmCloseViewWindow, so a window destroyed in another way
    // still passes Open() and is caught here. The result of ShowWindow could not tell, as it
    // reports whether the window was visible before.
    if (!IsWindow(window)) throw KORAutomationError(E_FAIL, u"the view window has no window any more");
    ShowWindow(window, commands[value]);
    return KORVariant();
  }

  // The gate for members that need a live window: it turns a closed one into an automation error
  // before its null window handle can be used.
  KORPdmViewWindowState& Open() const {
    if (_window->closed) throw KORAutomationError(E_FAIL, u"the view window is closed");
    return *_window;
  }
  int32_t _usid;
  // A share in the state, which keeps it readable after the session's list has dropped the window;
  // the closed flag can still be tested then.
  KORPdmViewWindowHandle _window;
};

}  // namespace

// Makes a new automation object at each call, so two answers for one window are different objects
// over the same state.
KORVariant KORPdmAutoViewWindowAnswer(const KORPdmAutoStateHandle& state, int32_t usid, KORPdmViewWindowHandle window) {
  return KORPdmAutoObjectAnswer(KORPdmAutoMake<ViewWindow>(state, usid, std::move(window)));
}

namespace {

// The session's open view windows, in opening order from 0. The collection follows the windows as they open
// and close, as the client's own list does: closing one moves the later ones down by one index.
class ViewWindows final : public KORPdmAutoObject {
 public:
  ViewWindows(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtViewWindows", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"Count", Id::Collection::Count, 0, 0, &ViewWindows::GetCount},
        {kGet, u"Item", Id::Collection::Item, 1, 1, &ViewWindows::GetItem},
    });
  }

 private:
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(Open().size())); }
  KORVariant GetItem(const KORDispatchArgs& args) {
    const auto& open = Open();
    const LONG index = args.Long(0);
    // With two windows open, 0 and 1 are valid; 2 and -1 are refused.
    if (index < 0 || index >= LONG(open.size()))
      throw KORAutomationError(DISP_E_BADINDEX, u"no view window at index " + KORPdmAutoWide(std::to_string(index)));
    return KORPdmAutoViewWindowAnswer(State(), _usid, open[static_cast<std::size_t>(index)]);
  }

  // Returns the session's own list, not a copy, so opening or closing a window changes it under
  // the caller. Code that closes windows while looping needs a copy first, as in
  // KORPdmCloseViewWindows.
  const std::vector<KORPdmViewWindowHandle>& Open() const {
    (void)State()->Session(_usid);
    return State()->SessionState(_usid).viewWindows;
  }
  int32_t _usid;
};

// A life-cycle view without a dialog of its own: objects, parameters and operation are set, then it runs,
// shown in a view window of the client's workspace (style 0) that stays open after the run.
class LifeCycleView final : public KORPdmAutoObject {
 public:
  // The parameter list can be made from State() because the base class, which took over the
  // handle, is initialised before the members.
  LifeCycleView(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtLifeCycleView", std::move(state)), _usid(usid), _parameters(KORPdmMakeRecordList(State())) {
    Register(this, {
        {kGet, u"Parameters", Id::LifeCycleView::Parameters, 0, 0, &LifeCycleView::GetParameters},
        {kPut, u"Objects", Id::LifeCycleView::Objects, 0, 0, &LifeCycleView::PutObjects},
        {kPut, u"Mode", Id::LifeCycleView::Mode, 0, 0, &LifeCycleView::PutMode},
        {kGet, u"Mode", Id::LifeCycleView::Mode, 0, 0, &LifeCycleView::GetMode},
        {kPut, u"Operation", Id::LifeCycleView::Operation, 0, 0, &LifeCycleView::PutOperation},
        {kCall, u"Run", Id::LifeCycleView::Run, 0, 0, &LifeCycleView::Run},
    });
  }

 private:
  // Hands out the same list each time; what a script writes into it is what Run passes on as
  // parameters.
  KORVariant GetParameters(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(_parameters); }
  // A collection of objects, or one object (as a script without a collection of its own hands it).
  KORVariant PutObjects(const KORDispatchArgs& args) {
    try {
      // Assigned only once the argument has been read, so if both readings throw, the objects set
      // earlier remain.
      _objects = KORPdmAutoObjectsArg(State(), args, 0);
    } catch (const KORDispatchArgumentError&) {
      _objects = {KORPdmAutoObjectArg(State(), args, 0)};
    }
    return KORVariant();
  }
  KORVariant PutMode(const KORDispatchArgs& args) {
    _mode = args.Long(0);
    return KORVariant();
  }
  KORVariant GetMode(const KORDispatchArgs&) { return KORVariant(_mode); }
  // The operation as an operation object of the meta information, or its name.
  KORVariant PutOperation(const KORDispatchArgs& args) {
    if (args[0].Type() == VT_DISPATCH) {
      KORDispatchDriver operation(args.Dispatch(0));
      // Read by dispatch id, so the object need only answer that id with its name. The name is not
      // checked here; an unknown one is refused when Run looks it up.
      _operation = KORPdmAutoNarrow(operation.GetProperty(Id::Operation::Name).ToString());
    } else {
      _operation = KORPdmAutoArgText(args, 0);
    }
    return KORVariant();
  }
  KORPdmStatus Run(const KORDispatchArgs&) {
    // The window is reused from run to run and opened again only after it was closed. A reused
    // window keeps the title of the operation it was opened for.
    if (!_window || _window->closed) _window = KORPdmOpenViewWindow(State(), _usid, KORPdmAutoWide(_operation), 0);
    // No results list, no dialog and no tree, but interactive: refusals are told in a message box,
    // CheckLocking is raised before a check in or a release, and the CAD side hears the end even
    // when the operation is refused after the start event.
    return KORPdmAutoRunLifeCycle(State(), _usid, _operation, _objects, KORPdmAutoRecordListOf(_parameters.Get()), nullptr,
                                  false, false, true);
  }

  int32_t _usid;
  KORComPtr<IDispatch> _parameters;
  std::vector<KORPdmObjectRef> _objects;
  LONG _mode = 0;
  std::string _operation;
  // Null until the first Run. Releasing this view does not close the window, because the session's
  // list holds its own share.
  KORPdmViewWindowHandle _window;
};

class GUIServices final : public KORPdmAutoObject {
 public:
  GUIServices(KORPdmAutoStateHandle state, int32_t usid) : KORPdmAutoObject(u"VtGUIServices", std::move(state)), _usid(usid) {
    Register(this, {
        {kGet, u"GUIStore", Id::GUIServices::GUIStore, 0, 0, &GUIServices::GetGUIStore},
        {kCall, u"NewLifeCycleView", Id::GUIServices::NewLifeCycleView, 0, 0, &GUIServices::NewLifeCycleView},
        {kCall, u"NewViewWindow", Id::GUIServices::NewViewWindow, 0, 0, &GUIServices::NewViewWindow},
        {kGet, u"ViewWindows", Id::GUIServices::ViewWindows, 0, 0, &GUIServices::GetViewWindows},
        {kCall, u"NewView", Id::GUIServices::NewView, 1, 1, &GUIServices::NewView},
    });
  }

 private:
  // (kind): 3, 8 or 10; any other kind is the caller's mistake.
  KORVariant NewView(const KORDispatchArgs& args) {
    (void)State()->Session(_usid).User();
    return KORPdmAutoObjectAnswer(KORPdmMakeView(State(), _usid, args.Long(0)));
  }
  KORVariant GetGUIStore(const KORDispatchArgs&) {
    (void)State()->Session(_usid).User();
    // A new store at each call does no harm, as it keeps nothing but the state handle and the
    // session id.
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<GUIStore>(State(), _usid));
  }
  KORVariant NewLifeCycleView(const KORDispatchArgs&) {
    (void)State()->Session(_usid).User();
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<LifeCycleView>(State(), _usid));
  }
  KORVariant NewViewWindow(const KORDispatchArgs&) {
    (void)State()->Session(_usid).User();
    // A free window starts with an empty title and style 1, where the one of a life-cycle view has
    // style 0.
    return KORPdmAutoViewWindowAnswer(State(), _usid, KORPdmOpenViewWindow(State(), _usid, u"", 1));
  }
  KORVariant GetViewWindows(const KORDispatchArgs&) {
    (void)State()->Session(_usid);
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ViewWindows>(State(), _usid));
  }

  int32_t _usid;
};

}  // namespace

KORPdmViewWindowHandle KORPdmOpenViewWindow(const KORPdmAutoStateHandle& state, int32_t usid, std::u16string_view title,
                                             LONG style) {
  auto window = std::make_shared<KORPdmViewWindowState>();
  window->window = KORWinCreateWindow(u"TVantorelViewWindow", title, state->uiThread, true);
  window->style = style;
  // The list and the returned handle share one state, so a close through either is seen by both.
  // Adding at the end keeps the opening order that the indexes of ViewWindows follow.
  state->SessionState(usid).viewWindows.push_back(window);
  return window;
}

void KORPdmCloseViewWindow(const KORPdmAutoStateHandle& state, int32_t usid, const KORPdmViewWindowHandle& window) {
  if (window->closed) return;
  // Set before the window is destroyed, since DestroyWindow sends messages while it runs: a close
  // that arrives from one of them returns at the test above instead of destroying the window
  // twice.
  window->closed = true;
  DestroyWindow(window->window);
  // The system may give an old handle value to a new window, so the value must not stay behind.
  window->window = nullptr;
  // Compares by identity and removes this one window. The handle passed in must not be a reference
  // into this same list, whose elements move during the erase.
  std::erase(state->SessionState(usid).viewWindows, window);
}

void KORPdmCloseViewWindows(const KORPdmAutoStateHandle& state, int32_t usid) {
  // A copy, because each close erases from the session's list and would upset a loop over it.
  const std::vector<KORPdmViewWindowHandle> open = state->SessionState(usid).viewWindows;
  // The last opened goes first: of three windows, index 2, then 1, then 0, so no remaining window
  // changes its index on the way.
  for (auto it = open.rbegin(); it != open.rend(); ++it) KORPdmCloseViewWindow(state, usid, *it);
}

KORComPtr<IDispatch> KORPdmMakeGUIServices(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<GUIServices>(state, usid);
}
