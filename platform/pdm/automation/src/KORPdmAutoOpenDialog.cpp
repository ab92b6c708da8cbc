// The PDM's open dialog, made by the GUI store: the caller gives it a caption, the classes it offers, the
// state of its controls and a preselected main-class object; ShowModal lists the latest revisions of the
// offered classes' objects in the journal's window "VantorelOpenDialog" and takes the person's choice there
// (select Objects [lines] or type Name "file name", select Projects [line] for the main-class object, check
// or uncheck a visible, enabled control, then OK or Cancel, Cancel by default). And the class-id collection the dialog is given its classes in.
#include "KORPdmAutoDialog.h"
#include "KORPdmAutoObject.h"
#include "KORPdmAutoViews.h"
#include "KORVtDispIds.h"

#include <algorithm>
#include <functional>
#include <cctype>
#include <string_view>
#include <map>

namespace {

namespace Id = KORVtDispId;

// Implements the scripting objects behind an open dialog, plus the answer-reading routine that two
// windows share. A caller fills a Classes collection, assigns it to an OpenDialog, adjusts control
// states through property objects that share one map with the dialog, and then calls ShowModal.
// That call filters the store's objects with Offered, passes them as numbered lines to
// KORPdmAutoChoose and keeps the returned references for SelectedObjects.
// KORPdmSelectObjectsOnQuery takes the same route without an OpenDialog. Line numbers in an answer
// are 1-based positions in the offered list, so the list shown and the list indexed must be the
// same.
constexpr const char* OpenDialogWindow = "VantorelOpenDialog";
constexpr const char* SelectOnQueryWindow = "VantorelSelectOnQuery";
constexpr const char* ObjectsControl = "Objects";
constexpr const char* NameControl = "Name";
constexpr const char* ProjectsControl = "Projects";

// An ordered set of class ids with zero-based indexes. It is also the native type that
// OpenDialog::PutClasses reads directly, so ids is public.
class Classes final : public KORPdmAutoObject {
 public:
  explicit Classes(KORPdmAutoStateHandle state) : KORPdmAutoObject(u"VtClasses", std::move(state)) {
    Register(this, {
        {kGet, u"Item", Id::ClassList::Item, 1, 1, &Classes::GetItem},
        {kGet, u"Count", Id::ClassList::Count, 0, 0, &Classes::GetCount},
        {kCall, u"Add", Id::ClassList::Add, 1, 1, &Classes::Add},
        {kCall, u"IndexOf", Id::ClassList::IndexOf, 1, 1, &Classes::IndexOf},
    });
  }
  std::vector<int16_t> ids;

 private:
  KORVariant GetItem(const KORDispatchArgs& args) {
    const LONG index = args.Long(0);
    // The negative test has to come before the cast to size_t below. With two ids held, 0 and 1
    // are valid, while -1 and 2 raise DISP_E_BADINDEX.
    if (index < 0 || index >= LONG(ids.size())) throw KORAutomationError(DISP_E_BADINDEX, u"no class at that index");
    return KORVariant(SHORT(ids[size_t(index)]));
  }
  KORVariant GetCount(const KORDispatchArgs&) { return KORVariant(LONG(ids.size())); }
  // (class id): appended unless held already.
  KORVariant Add(const KORDispatchArgs& args) {
    const int16_t id = args.Short(0);
    // Keeping each id once lets IndexOf give a single answer, and appending at the end leaves the
    // indexes already handed out unchanged.
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return KORVariant();
  }
  KORVariant IndexOf(const KORDispatchArgs& args) {
    const auto at = std::find(ids.begin(), ids.end(), args.Short(0));
    // The position is the one GetItem accepts: with ids 5 and 9, asking for 9 gives 1 and asking
    // for 7 gives -1.
    return KORVariant(LONG(at == ids.end() ? -1 : at - ids.begin()));
  }
};

bool SameName(std::string_view a, std::string_view b) {
  // The sizes are compared first because this form of std::equal reads as many characters from b
  // as a has, and would run past the end of a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts matter: std::tolower is undefined for negative values, which a plain char
           // can hold for non-ASCII bytes.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The state of one dialog control. The field order matters, since the OpenDialog constructor fills
// it by position as visible, enabled, checked.
struct ControlState {
  bool visible = true;
  bool enabled = true;
  bool checked = false;
};
using Controls = std::shared_ptr<std::map<std::string, ControlState>>;

// A view of one named control. It holds no state of its own: reads and writes go to the shared
// map, so two property objects for the same name see each other's changes, and so does the dialog.
class GUIProperty final : public KORPdmAutoObject {
 public:
  GUIProperty(KORPdmAutoStateHandle state, Controls controls, std::string name)
      : KORPdmAutoObject(u"VtGUIProperty", std::move(state)), _controls(std::move(controls)), _name(std::move(name)) {
    // The put entries register 0 and 0 although their handlers read the new value as argument 0;
    // the counts leave the assigned value out.
    Register(this, {
        {kGet, u"Visible", Id::GUIProperty::Visible, 0, 0, &GUIProperty::GetVisible},
        {kPut, u"Visible", Id::GUIProperty::Visible, 0, 0, &GUIProperty::PutVisible},
        {kGet, u"Enabled", Id::GUIProperty::Enabled, 0, 0, &GUIProperty::GetEnabled},
        {kPut, u"Enabled", Id::GUIProperty::Enabled, 0, 0, &GUIProperty::PutEnabled},
        {kGet, u"Checked", Id::GUIProperty::Checked, 0, 0, &GUIProperty::GetChecked},
        {kPut, u"Checked", Id::GUIProperty::Checked, 0, 0, &GUIProperty::PutChecked},
    });
  }

 private:
  // operator[] would insert an unknown name, but CreateGUIPropertyByName has already checked that
  // the name exists and no code here erases entries.
  ControlState& Control() { return (*_controls)[_name]; }
  KORVariant GetVisible(const KORDispatchArgs&) { return KORVariant(Control().visible); }
  KORVariant PutVisible(const KORDispatchArgs& args) {
    Control().visible = args.Bool(0);
    return KORVariant();
  }
  KORVariant GetEnabled(const KORDispatchArgs&) { return KORVariant(Control().enabled); }
  KORVariant PutEnabled(const KORDispatchArgs& args) {
    Control().enabled = args.Bool(0);
    return KORVariant();
  }
  KORVariant GetChecked(const KORDispatchArgs&) { return KORVariant(Control().checked); }
  KORVariant PutChecked(const KORDispatchArgs& args) {
    Control().checked = args.Bool(0);
    return KORVariant();
  }

  // Shared ownership keeps the map alive when a script holds on to this object after releasing the
  // dialog.
  Controls _controls;
  std::string _name;
};

class ControlsProperties final : public KORPdmAutoObject {
 public:
  ControlsProperties(KORPdmAutoStateHandle state, Controls controls)
      : KORPdmAutoObject(u"VtControlsProperties", std::move(state)), _controls(std::move(controls)) {
    Register(this, {
        {kCall, u"CreateGUIPropertyByName", Id::ControlsProperties::CreateGUIPropertyByName, 1, 1,
         &ControlsProperties::CreateGUIPropertyByName},
    });
  }

 private:
  // (control name): the property of that control of the dialog; a control the dialog does not have is refused.
  KORVariant CreateGUIPropertyByName(const KORDispatchArgs& args) {
    const std::string name = KORPdmAutoArgText(args, 0);
    // The lookup is exact and case-sensitive. The known names are the six keys set in the
    // OpenDialog constructor.
    if (!_controls->count(name))
      throw KORAutomationError(DISP_E_MEMBERNOTFOUND, u"the open dialog has no control " + KORPdmAutoWide(name));
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<GUIProperty>(State(), _controls, name));
  }
  Controls _controls;
};

// The latest revisions of the documents of those classes (every class keeping files when none is given), in
// creation order.
std::vector<KORPdmObjectInfo> Offered(const KORPdmAutoStateHandle& state, int32_t usid, const std::vector<int16_t>& classes) {
  std::vector<KORPdmObjectInfo> all, offered;
  if (auto status = state->Session(usid).ObjectStore().ListObjects(all); !status) throw KORPdmError(status.Message());
  for (const auto& info : all) {
    // Objects without a CAD file name are left out even when their class was asked for by id.
    if (!info.IsLatest() || info.cadRefFileName.empty()) continue;
    // An empty class list means no filter, which is how KORPdmSelectObjectsOnQuery and a dialog
    // without assigned classes get objects of every class.
    if (classes.empty() || std::find(classes.begin(), classes.end(), info.ref.classId) != classes.end())
      offered.push_back(info);
  }
  return offered;
}

class OpenDialog final : public KORPdmAutoObject {
 public:
  // An empty brace pair below gives the ControlState defaults: visible, enabled and unchecked. The
  // keys entered here are the full set of controls, for property lookups as well as for Check
  // steps.
  OpenDialog(KORPdmAutoStateHandle state, int32_t usid)
      : KORPdmAutoObject(u"VtOpenDialog", std::move(state)), _usid(usid), _controls(std::make_shared<std::map<std::string, ControlState>>()) {
    // The dialog's own defaults: the preview shown, light-weight and open-for-edit off and hidden until asked.
    (*_controls)["chkReadOnlyObjects"] = {};
    (*_controls)["btnOpenDialogFolders"] = {};
    (*_controls)["cbxClassName"] = {};
    (*_controls)["chkUseLightWeightMode"] = {false, false, false};
    (*_controls)["chkOpenForEdit"] = {false, false, false};
    (*_controls)["cbxPreview"] = {true, true, true};
    Register(this, {
        {kGet, u"Caption", Id::OpenDialog::Caption, 0, 0, &OpenDialog::GetCaption},
        {kPut, u"Caption", Id::OpenDialog::Caption, 0, 0, &OpenDialog::PutCaption},
        {kPut, u"AllowMultipleSelection", Id::OpenDialog::AllowMultipleSelection, 0, 0, &OpenDialog::PutMultiple},
        {kGet, u"ControlsProperties", Id::OpenDialog::ControlsProperties, 0, 0, &OpenDialog::GetControlsProperties},
        {kGet, u"SelectedMainClassObject", Id::OpenDialog::SelectedMainClassObject, 0, 0, &OpenDialog::GetMainObject},
        {kPut, u"SelectedMainClassObject", Id::OpenDialog::SelectedMainClassObject, 0, 0, &OpenDialog::PutMainObject},
        {kPut, u"Classes", Id::OpenDialog::Classes, 0, 0, &OpenDialog::PutClasses},
        {kCall, u"ShowModal", Id::OpenDialog::ShowModal, 0, 0, &OpenDialog::ShowModal},
        {kGet, u"ModalResult", Id::OpenDialog::ModalResult, 0, 0, &OpenDialog::GetModalResult},
        {kGet, u"SelectedObjects", Id::OpenDialog::SelectedObjects, 0, 0, &OpenDialog::GetSelectedObjects},
    });
  }

 private:
  KORVariant GetCaption(const KORDispatchArgs&) { return KORPdmAutoText(_caption); }
  KORVariant PutCaption(const KORDispatchArgs& args) {
    _caption = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant PutMultiple(const KORDispatchArgs& args) {
    _multiple = args.Bool(0);
    return KORVariant();
  }
  KORVariant GetControlsProperties(const KORDispatchArgs&) {
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<ControlsProperties>(State(), _controls));
  }
  KORVariant GetMainObject(const KORDispatchArgs&) {
    if (!_mainObject) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmMakeObject(State(), _usid, *_mainObject));
  }
  KORVariant PutMainObject(const KORDispatchArgs& args) {
    // A missing or null object clears the preselection, after which GetMainObject answers with an
    // empty variant.
    if (args.IsMissing(0) || !args.Dispatch(0)) {
      _mainObject.reset();
      return KORVariant();
    }
    _mainObject = KORPdmAutoObjectArg(State(), args, 0);
    return KORVariant();
  }
  KORVariant PutClasses(const KORDispatchArgs& args) {
    Classes* classes = KORPdmAutoNativeOf<Classes>(args.Dispatch(0).Get());
    if (!classes) throw KORDispatchArgumentError{0, DISP_E_TYPEMISMATCH};
    // The ids are copied, so an Add to the collection after this assignment reaches the dialog
    // only when Classes is assigned again.
    _classes = classes->ids;
    return KORVariant();
  }
  KORVariant GetModalResult(const KORDispatchArgs&) { return KORVariant(LONG(_modalResult)); }
  KORVariant GetSelectedObjects(const KORDispatchArgs&) {
    // Objects are handed out only after a ShowModal that ended with 1. Before the first call the
    // result is 0, and after a cancelled one it is 2.
    if (_modalResult != 1) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmMakeObjects(State(), _usid, _selected));
  }

  std::vector<std::pair<KORPdmObjectRef, std::string>> Projects() const { return KORPdmAutoProjects(State()->Session(_usid)); }

  KORVariant ShowModal(const KORDispatchArgs&) {
    // The previous outcome is reset before anything can throw. If listing the objects fails, the
    // dialog reads as cancelled with no selection instead of showing the last run's objects.
    _selected.clear();
    _modalResult = 2;
    const std::vector<KORPdmObjectInfo> offered = Offered(State(), _usid, _classes);
    const auto projects = Projects();
    // A working copy: a project picked in the dialog replaces _mainObject only if the dialog ends
    // with chosen objects, so a cancel keeps the caller's preselection.
    std::optional<KORPdmObjectRef> mainObject = _mainObject;
    std::string content;
    // Projects are numbered from 1, and the Select branch below subtracts 1 again. The marker
    // shows the preselection held before the dialog opened.
    for (size_t i = 0; i < projects.size(); ++i)
      content += "Projects [" + std::to_string(i + 1) + "] " + projects[i].second +
                 (_mainObject && *_mainObject == projects[i].first ? " (selected) " : " ");
    content += KORPdmAutoListed(offered);
    // Hidden controls are left out, while disabled ones are still listed. The map sorts by name,
    // so the untouched defaults give "btnOpenDialogFolders=off cbxClassName=off cbxPreview=on
    // chkReadOnlyObjects=off ".
    for (const auto& [name, control] : *_controls)
      if (control.visible) content += name + (control.checked ? "=on " : "=off ");
    // The callback sees each step first. Returning true marks it as handled, even when it was
    // refused; returning false leaves it to the object and name handling in KORPdmAutoChoose.
    const KORPdmAutoChoice choice = KORPdmAutoChoose(OpenDialogWindow, _caption, offered, content, _multiple,
                                 [&](const KORUIStep& step, std::string& refused) {
      if (step.kind == KORUIStep::Kind::Select && step.control == ProjectsControl) {
        // Only the first line counts, as there is one main object. A step without lines becomes 0,
        // which fails the range test below and is refused.
        const int line = step.lines.empty() ? 0 : step.lines.front();
        if (line < 1 || size_t(line) > projects.size())
          refused = "no project at line " + std::to_string(line);
        else
          mainObject = projects[size_t(line - 1)].first;
        return true;
      }
      if (step.kind == KORUIStep::Kind::Check) {
        // find is used instead of operator[] so that an unknown name in a step does not create a
        // control. chkOpenForEdit, for example, is refused until the caller has made it both
        // visible and enabled.
        auto control = _controls->find(step.control);
        if (control == _controls->end() || !control->second.visible || !control->second.enabled)
          refused = "no control " + step.control + " to check";
        else
          control->second.checked = step.on;
        return true;
      }
      return false;
    });
    // The result follows from the chosen objects, not from the button alone: OK with nothing
    // chosen leaves the result at 2.
    if (!choice.chosen.empty()) {
      _modalResult = 1;
      _selected = choice.chosen;
      _mainObject = mainObject;
    }
    return KORVariant(LONG(_modalResult));
  }

  int32_t _usid;
  Controls _controls;
  std::string _caption;
  bool _multiple = false;
  std::optional<KORPdmObjectRef> _mainObject;
  std::vector<int16_t> _classes;
  std::vector<KORPdmObjectRef> _selected;
  LONG _modalResult = 0;
};

}  // namespace

// Shows a window, replays the steps of the answer in order and returns the chosen references. The
// choice is empty unless the button was OK. A refused step does not stop the replay; its message
// only goes into the recorded answer, and a later refusal overwrites an earlier one.
KORPdmAutoChoice KORPdmAutoChoose(const std::string& window, const std::string& title, const std::vector<KORPdmObjectInfo>& offered,
              const std::string& content, bool multiple,
              const std::function<bool(const KORUIStep&, std::string& refused)>& other) {
  KORPdmAutoDialogAnswer reply = KORPdmAutoShowDialog(window, title, std::to_string(offered.size()) + " object(s)",
                                                      content, KORUIButtonCancel);
  std::vector<KORPdmObjectRef> chosen;
  std::string refused;
  // Keeps the first position of an object that is named twice, for instance once by line and once
  // by file name.
  auto add = [&](KORPdmObjectRef ref) {
    if (std::find(chosen.begin(), chosen.end(), ref) == chosen.end()) chosen.push_back(ref);
  };
  if (reply.answer) {
    for (const KORUIStep& step : reply.answer->Steps()) {
      // The callback may be empty, as KORPdmSelectObjectsOnQuery passes it, and calling an empty
      // std::function would throw.
      if (other && other(step, refused)) continue;
      if (step.kind == KORUIStep::Kind::Select && step.control == ObjectsControl) {
        chosen.clear();
        for (int line : step.lines) {
          if (line < 1 || size_t(line) > offered.size())
            refused = "no object at line " + std::to_string(line);
          else
            add(offered[size_t(line - 1)].ref);
        }
      } else if (step.kind == KORUIStep::Kind::Type && step.control == NameControl) {
        // A name typed in the dialog's search field chooses the offered objects of that file name.
        bool any = false;
        // The loop does not stop at the first match, because several objects can carry the same
        // file name and all of them are added.
        for (const KORPdmObjectInfo& info : offered)
          if (SameName(info.fileName, step.text) || SameName(info.cadRefFileName, step.text)) {
            add(info.ref);
            any = true;
          }
        if (!any) refused = "no object named " + step.text;
      }
    }
  }
  // Trimming waits until the steps are done, so in single selection the first object still chosen
  // wins: 1, 3, 2 becomes just 1.
  if (!multiple && chosen.size() > 1) chosen.resize(1);
  KORPdmAutoChoice choice;
  if (reply.button == KORUIButtonOK) choice.chosen = std::move(chosen);
  // Recorded after the trimming and the button test, so the count is what the caller receives: 0
  // for a cancelled dialog even if lines were selected.
  KORPdmAutoRecordAnswer(window, reply,
                         std::string(KORUIButtonName(reply.button)) + " " + std::to_string(choice.chosen.size()) +
                             " chosen" + (refused.empty() ? "" : " (" + refused + ")"));
  return choice;
}

KORComPtr<IDispatch> KORPdmMakeOpenDialog(const KORPdmAutoStateHandle& state, int32_t usid) {
  return KORPdmAutoMake<OpenDialog>(state, usid);
}

KORComPtr<IDispatch> KORPdmMakeClasses(const KORPdmAutoStateHandle& state) { return KORPdmAutoMake<Classes>(state); }

// Lets the person pick any number of objects from all classes. Cancel and OK without a choice both
// give an empty variant, so callers must test for that before using the result as an object.
KORVariant KORPdmSelectObjectsOnQuery(const KORPdmAutoStateHandle& state, int32_t usid) {
  const std::vector<KORPdmObjectInfo> offered = Offered(state, usid, {});
  const KORPdmAutoChoice choice = KORPdmAutoChoose(SelectOnQueryWindow, "Select on query", offered, KORPdmAutoListed(offered), true, {});
  if (choice.chosen.empty()) return KORVariant();
  return KORPdmAutoObjectAnswer(KORPdmMakeObjects(state, usid, choice.chosen));
}
