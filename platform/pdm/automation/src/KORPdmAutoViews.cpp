// The PDM client's screens opened on its objects for a CAD integration, each a view window of the session
// shown through the journal.
#include "KORPdmAutoViews.h"

#include "KORPdmAutoDialog.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "KORVtDispIds.h"

namespace {

// Each screen builds a text listing from the session's object store, opens a window or dialog for
// it and records it in the UI journal. Locate, where-used, query, class and property-group screens
// return at once. The link settings and the modal view go on to act on an answer. The automation
// objects at the end are thin handles over one shared KORPdmAutoViewData: a caller sets the
// leading object or the shown objects, KORPdmAutoShowViewModal reads them and fills in the
// selection, and the selection object then hands it out. The selection is therefore empty until a
// show has been confirmed.
constexpr const char* ObjectView = "VantorelObjectView";
constexpr const char* WhereUsedView = "VantorelWhereUsedView";
constexpr const char* ClassManagementScreen = "VantorelClassManagement";
constexpr const char* LinkSettingsScreen = "VantorelLinkSettings";

// A screen that stays open beside the CAD session: journaled as shown, nothing to answer.
void ShowScreen(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& name, const std::string& title,
                const std::string& text, const std::string& content) {
  (void)KORPdmOpenViewWindow(state, usid, KORPdmAutoWide(title), 0);
  KORUIJournal::Instance().Record(KORPdmAutoDialogShown(name, title, text, content));
}

// The documents the rows name, each once, in the rows' order; the file names of the rows that name none.
KORPdmStatus FindRows(KORPdmSession& session, const KORPdmRecordList& rows, std::vector<KORPdmObjectInfo>& found,
                      std::vector<std::string>& missing) {
  // Each row is copied into a list of its own because FindObject takes a record list and is asked
  // here for one document at a time.
  for (int row = 0; row < rows.RecordCount(); ++row) {
    KORPdmRecordList one;
    if (auto status = one.CopyRecord(rows.Record(row)); !status) return status;
    KORPdmObjectRef ref;
    if (auto status = session.ObjectStore().FindObject(one, ref); !status) {
      // NothingFound means an unknown document, which is collected so the screen can mention it.
      // Any other failure ends the whole search, and both callers then return without using the
      // partly filled lists.
      if (status.Code() != KORPdmStatusCode::NothingFound) return status;
      missing.push_back(rows.GetValue(row, "FILE_NAME").AsString());
      continue;
    }
    // Rows that lead to the same reference give one entry, placed where the first of them stood.
    // Rows A, B, A and an unknown X give found = A, B and missing = X. Missing names are not
    // compared, so an unknown file named twice is listed twice.
    if (std::any_of(found.begin(), found.end(), [&](const KORPdmObjectInfo& info) { return info.ref == ref; })) continue;
    KORPdmObjectInfo info;
    if (auto status = session.ObjectStore().RetrieveObject(ref, info); !status) return status;
    found.push_back(info);
  }
  return KORPdmStatus::Ok();
}

// Each entry starts with a space and an empty list gives an empty string, so callers append the
// result without testing it.
std::string Missing(const std::vector<std::string>& missing) {
  std::string text;
  for (const std::string& file : missing) text += " (not in the PDM: " + file + ")";
  return text;
}

// The latest revisions of the session's objects that keep a file, in creation order.
std::vector<KORPdmObjectInfo> Documents(KORPdmSession& session) {
  std::vector<KORPdmObjectInfo> all, documents;
  // The return value is the list itself, so a failure leaves as an exception.
  // KORPdmAutoLinkSettings, which otherwise answers a status, can therefore also end with a
  // KORPdmError.
  if (auto status = session.ObjectStore().ListObjects(all); !status) throw KORPdmError(status.Message());
  for (const auto& info : all)
    if (info.IsLatest() && !info.cadRefFileName.empty()) documents.push_back(info);
  return documents;
}

}  // namespace

// The bracketed number is the position in the vector plus one. KORPdmAutoLinkSettings turns a
// picked line back into an index by subtracting one, so the numbering here and the subtraction
// there must change together. Entries end with a space, which separates them when texts are
// joined.
std::string KORPdmAutoListed(const std::vector<KORPdmObjectInfo>& objects) {
  std::string content;
  for (size_t i = 0; i < objects.size(); ++i) {
    const KORPdmObjectInfo& info = objects[i];
    // Appended piece by piece: GCC 12's -O3 warns falsely on the chained temporaries.
    content.append("[").append(std::to_string(i + 1)).append("] ").append(info.fileName).append(" ");
    content.append(info.revision).append(" (").append(std::to_string(info.ref.classId)).append("/");
    content.append(std::to_string(info.ref.objectId)).append(", state ").append(std::to_string(info.state)).append(") ");
  }
  return content;
}

std::vector<std::pair<KORPdmObjectRef, std::string>> KORPdmAutoProjects(KORPdmSession& session) {
  const int16_t mainClass = session.Database().MetaInfo().mainClassId;
  std::vector<KORPdmObjectInfo> all;
  std::vector<std::pair<KORPdmObjectRef, std::string>> projects;
  if (auto status = session.ObjectStore().ListObjects(all); !status) throw KORPdmError(status.Message());
  for (const auto& info : all) {
    // The class id must equal the main class itself, so objects of classes derived from it are
    // left out, as are older revisions.
    if (info.ref.classId != mainClass || !info.IsLatest()) continue;
    // The status of this read is dropped on purpose: a project stays in the list whatever the read
    // answers, because its reference is what callers store.
    KORPdmRecord names;
    (void)session.ObjectStore().GetAttributes(info.ref, {"RQX_NAME"}, names);
    projects.emplace_back(info.ref, names.GetValue("RQX_NAME").AsString());
  }
  return projects;
}

KORPdmStatus KORPdmAutoLocate(const KORPdmAutoStateHandle& state, int32_t usid, const KORPdmRecordList& rows) {
  KORPdmSession& session = state->Session(usid);
  std::vector<KORPdmObjectInfo> found;
  std::vector<std::string> missing;
  if (auto status = FindRows(session, rows, found, missing); !status) return status;
  // This return comes before ShowScreen, so no window opens and nothing is journaled. The unknown
  // file names travel in the message, as in "no document to locate (not in the PDM: a.prt)".
  if (found.empty()) return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no document to locate" + Missing(missing));
  // The count covers distinct documents found, not rows: four rows naming A, B, A and an unknown X
  // show "2 object(s)", with X mentioned after the list.
  ShowScreen(state, usid, ObjectView, "Locate", std::to_string(found.size()) + " object(s)",
             KORPdmAutoListed(found) + Missing(missing));
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmAutoWhereUsed(const KORPdmAutoStateHandle& state, int32_t usid, const KORPdmRecordList& rows) {
  KORPdmSession& session = state->Session(usid);
  std::vector<KORPdmObjectInfo> found;
  std::vector<std::string> missing;
  if (auto status = FindRows(session, rows, found, missing); !status) return status;
  if (found.empty()) return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no document to look up" + Missing(missing));
  std::string content;
  for (const KORPdmObjectInfo& child : found) {
    std::vector<KORPdmLink> links;
    // One level of links is followed; the parents of a parent are not looked up.
    if (auto status = session.ObjectStore().GetParents(child.ref, links); !status) return status;
    std::vector<KORPdmObjectInfo> parents;
    for (const KORPdmLink& link : links) {
      // A parent can hold several links to the same child, so parents are compared by reference
      // and counted once. Three links from two parents read "is used by 2".
      if (std::any_of(parents.begin(), parents.end(), [&](const KORPdmObjectInfo& p) { return p.ref == link.parent; }))
        continue;
      KORPdmObjectInfo parent;
      if (auto status = session.ObjectStore().RetrieveObject(link.parent, parent); !status) return status;
      parents.push_back(parent);
    }
    // KORPdmAutoListed runs once per child, so the parents' numbers start again at [1] for each
    // one.
    content += child.fileName + " " + child.revision + " is used by " + std::to_string(parents.size()) + ": " +
               KORPdmAutoListed(parents);
  }
  // The screen is shown after every lookup has succeeded, so a failure halfway leaves neither a
  // window nor a journal entry.
  ShowScreen(state, usid, WhereUsedView, "Where Used", std::to_string(found.size()) + " object(s)", content + Missing(missing));
  return KORPdmStatus::Ok();
}

KORVariant KORPdmAutoOpenQueryScreen(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& screen,
                                     const std::string& title) {
  KORPdmSession& session = state->Session(usid);
  (void)session.User();
  // Read before the window is opened, because Documents can throw and would otherwise leave a
  // window behind without its journal entry.
  const std::vector<KORPdmObjectInfo> documents = Documents(session);
  // ShowScreen is not used here because it discards the window handle, which this method has to
  // hand back as its answer.
  KORPdmViewWindowHandle window = KORPdmOpenViewWindow(state, usid, KORPdmAutoWide(title), 0);
  KORUIJournal::Instance().Record(
      KORPdmAutoDialogShown(screen, title, std::to_string(documents.size()) + " object(s)", KORPdmAutoListed(documents)));
  return KORPdmAutoViewWindowAnswer(state, usid, std::move(window));
}

KORPdmStatus KORPdmAutoClassManagement(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application) {
  KORPdmSession& session = state->Session(usid);
  std::string content;
  for (const auto& definition : session.Database().MetaInfo().classes)
    content += std::to_string(definition.id) + " " + definition.name + " ";
  ShowScreen(state, usid, ClassManagementScreen, "Class Management", "Classes of " + application, content);
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmAutoPropertyGroupTypes(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application) {
  KORPdmSession& session = state->Session(usid);
  (void)session.User();
  ShowScreen(state, usid, "VantorelPropertyGroupTypes", "Property Group Types", "Property group types of " + application, "");
  return KORPdmStatus::Ok();
}

KORPdmStatus KORPdmAutoLinkSettings(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application) {
  KORPdmSession& session = state->Session(usid);
  // Both lists are kept until the answer has been read, since the answer names lines and not
  // objects. Reading them again in between could make a line number point at another object.
  const auto projects = KORPdmAutoProjects(session);
  const std::vector<KORPdmObjectInfo> parents = Documents(session);
  std::string content;
  for (size_t i = 0; i < projects.size(); ++i)
    content += "Projects [" + std::to_string(i + 1) + "] " + projects[i].second + " ";
  content += "Parents " + KORPdmAutoListed(parents);
  KORPdmAutoDialogAnswer reply =
      KORPdmAutoShowDialog(LinkSettingsScreen, "Default Link Settings", "Default project and parent of new documents of " + application,
                           content, KORUIButtonCancel);
  std::optional<KORPdmObjectRef> project, parent;
  std::string refused;
  if (reply.answer) {
    // Steps are taken in order, so a later valid selection in the same control replaces an earlier
    // one. Other kinds of step and other controls are passed over.
    for (const KORUIStep& step : reply.answer->Steps()) {
      if (step.kind != KORUIStep::Kind::Select) continue;
      // The first selected line counts, as each control takes a single default. An empty selection
      // becomes 0, which the range checks below refuse because lines start at 1.
      const int line = step.lines.empty() ? 0 : step.lines.front();
      if (step.control == "Projects") {
        if (line < 1 || size_t(line) > projects.size()) refused = "no project at line " + std::to_string(line);
        else project = projects[size_t(line - 1)].first;
      } else if (step.control == "Parents") {
        if (line < 1 || size_t(line) > parents.size()) refused = "no parent at line " + std::to_string(line);
        else parent = parents[size_t(line - 1)].ref;
      }
    }
  }
  // Recorded before the button is tested, so a cancelled dialog reaches the journal too, together
  // with the last refused line if there was one.
  KORPdmAutoRecordAnswer(LinkSettingsScreen, reply,
                         std::string(KORUIButtonName(reply.button)) + (refused.empty() ? "" : " (" + refused + ")"));
  // Any button other than OK counts as a cancel, and the choices read above are dropped before a
  // value is written.
  if (reply.button != KORUIButtonOK) return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, "link settings cancelled");
  // For an application named "App" this gives "$User\App\", to which the key is appended, forming
  // the "scope\application\key" path that KORPdmConfig describes.
  const std::string section = "$User\\" + application + "\\";
  std::vector<std::pair<std::string, std::string>> values;
  // A default that was not picked adds no values, so what is stored for it stays as it is. OK
  // without a selection writes nothing and still succeeds. Object id and class id go together
  // because a reference consists of both.
  if (project) {
    values.emplace_back(section + "ProjectObjId", std::to_string(project->objectId));
    values.emplace_back(section + "ProjectClassId", std::to_string(project->classId));
  }
  if (parent) {
    values.emplace_back(section + "ParentObjId", std::to_string(parent->objectId));
    values.emplace_back(section + "ParentClassId", std::to_string(parent->classId));
  }
  // "$User" values: the user's own, no other user's.
  for (const auto& [path, value] : values)
    if (auto status = session.SetConfigValue(path, value); !status) return status;
  return KORPdmStatus::Ok();
}

namespace {

namespace Id = KORVtDispId;

// KORPdmMakeView accepts these three kinds and no others. A new kind needs its own branch in
// KORPdmAutoShowViewModal, where whatever is not 3 or 8 is treated as the projects view.
constexpr LONG kRevisionsView = 3;
constexpr LONG kObjectsView = 8;
constexpr LONG kProjectsView = 10;
constexpr const char* ModalView = "VantorelView";

}  // namespace

// What a view and the objects it hands out share.
struct KORPdmAutoViewData {
  // Set when the view is constructed and not changed afterwards; it decides which of the fields
  // below a show reads.
  LONG kind = 0;
  std::string title;
  std::optional<KORPdmObjectRef> leading;  // kind 3
  std::vector<KORPdmObjectRef> shown;      // kind 8
  std::vector<KORPdmObjectRef> selected;   // after a confirmed ShowModal
};

namespace {

using ViewData = KORPdmAutoViewData;
using ViewDataHandle = std::shared_ptr<ViewData>;

// Reached through the view's Controller. It shares ownership of the view data, so a put through it
// still has valid data to write to after the view itself has been released.
class DataSource final : public KORPdmAutoObject {
 public:
  DataSource(KORPdmAutoStateHandle state, ViewDataHandle data) : KORPdmAutoObject(u"VtViewDataSource", std::move(state)), _data(std::move(data)) {
    Register(this, {
        {kPut, u"LeadingObject", Id::ViewDataSource::LeadingObject, 0, 0, &DataSource::PutLeadingObject},
    });
  }

 private:
  KORVariant PutLeadingObject(const KORDispatchArgs& args) {
    _data->leading = KORPdmAutoObjectArg(State(), args, 0);
    return KORVariant();
  }
  ViewDataHandle _data;
};

class Controller final : public KORPdmAutoObject {
 public:
  Controller(KORPdmAutoStateHandle state, ViewDataHandle data) : KORPdmAutoObject(u"VtViewController", std::move(state)), _data(std::move(data)) {
    Register(this, {{kGet, u"DataSource", Id::ViewController::DataSource, 0, 0, &Controller::GetDataSource}});
  }

 private:
  // Each get makes a new DataSource over the same data, so a caller need not keep one: what is put
  // through one object is seen by the view and by all the others.
  KORVariant GetDataSource(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<DataSource>(State(), _data)); }
  ViewDataHandle _data;
};

class DisplayObjects final : public KORPdmAutoObject {
 public:
  DisplayObjects(KORPdmAutoStateHandle state, ViewDataHandle data)
      : KORPdmAutoObject(u"VtDisplayObjects", std::move(state)), _data(std::move(data)) {
    Register(this, {{kPut, u"CompositeObjects", Id::DisplayObjects::CompositeObjects, 0, 0, &DisplayObjects::PutObjects}});
  }

 private:
  KORVariant PutObjects(const KORDispatchArgs& args) {
    // Replaces the whole list; objects from an earlier put are not kept.
    _data->shown = KORPdmAutoObjectsArg(State(), args, 0);
    return KORVariant();
  }
  ViewDataHandle _data;
};

// Holds the shared data and not a copy of the selection, so an object fetched before the view is
// shown answers with the choice made afterwards. The session id is needed to make the chosen
// references into objects of that session.
class Selected final : public KORPdmAutoObject {
 public:
  Selected(KORPdmAutoStateHandle state, int32_t usid, ViewDataHandle data)
      : KORPdmAutoObject(u"VtSelectedObjects", std::move(state)), _usid(usid), _data(std::move(data)) {
    Register(this, {
        {kGet, u"SingleObject", Id::SelectedObjects::SingleObject, 0, 0, &Selected::GetSingleObject},
        {kGet, u"Objects", Id::SelectedObjects::Objects, 0, 0, &Selected::GetObjects},
    });
  }

 private:
  KORVariant GetSingleObject(const KORDispatchArgs&) {
    // An empty variant stands for no selection, and the test also keeps front() from being called
    // on an empty vector. With several chosen objects the first one is answered.
    if (_data->selected.empty()) return KORVariant();
    return KORPdmAutoObjectAnswer(KORPdmMakeObject(State(), _usid, _data->selected.front()));
  }
  KORVariant GetObjects(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmMakeObjects(State(), _usid, _data->selected)); }
  int32_t _usid;
  ViewDataHandle _data;
};

class View final : public KORPdmAutoObject {
 public:
  View(KORPdmAutoStateHandle state, int32_t usid, LONG kind)
      : KORPdmAutoObject(u"VtView", std::move(state)), data(std::make_shared<ViewData>()), _usid(usid) {
    data->kind = kind;
    Register(this, {
        {kGet, u"Title", Id::View::Title, 0, 0, &View::GetTitle},
        {kPut, u"Title", Id::View::Title, 0, 0, &View::PutTitle},
        {kGet, u"Controller", Id::View::Controller, 0, 0, &View::GetController},
        {kGet, u"DisplayObjects", Id::View::DisplayObjects, 0, 0, &View::GetDisplayObjects},
        {kGet, u"Selected", Id::View::Selected, 0, 0, &View::GetSelected},
    });
  }
  // Public so that KORPdmAutoViewDataOf can hand the same data to the code that shows the view.
  ViewDataHandle data;

 private:
  KORVariant GetTitle(const KORDispatchArgs&) { return KORPdmAutoText(data->title); }
  KORVariant PutTitle(const KORDispatchArgs& args) {
    data->title = KORPdmAutoArgText(args, 0);
    return KORVariant();
  }
  KORVariant GetController(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<Controller>(State(), data)); }
  KORVariant GetDisplayObjects(const KORDispatchArgs&) {
    return KORPdmAutoObjectAnswer(KORPdmAutoMake<DisplayObjects>(State(), data));
  }
  KORVariant GetSelected(const KORDispatchArgs&) { return KORPdmAutoObjectAnswer(KORPdmAutoMake<Selected>(State(), _usid, data)); }
  int32_t _usid;
};

// Gives one entry per reference in the same order, duplicates included. A single object that
// cannot be read throws, so a view is not offered with part of its objects.
std::vector<KORPdmObjectInfo> Infos(KORPdmSession& session, const std::vector<KORPdmObjectRef>& refs) {
  std::vector<KORPdmObjectInfo> infos;
  for (const KORPdmObjectRef& ref : refs) {
    KORPdmObjectInfo info;
    if (auto status = session.ObjectStore().RetrieveObject(ref, info); !status) throw KORPdmError(status.Message());
    infos.push_back(info);
  }
  return infos;
}

}  // namespace

KORComPtr<IDispatch> KORPdmMakeView(const KORPdmAutoStateHandle& state, int32_t usid, LONG kind) {
  if (kind != kRevisionsView && kind != kObjectsView && kind != kProjectsView)
    throw KORAutomationError(DISP_E_BADINDEX, u"no view of kind " + KORPdmAutoWide(std::to_string(kind)));
  return KORPdmAutoMake<View>(state, usid, kind);
}

std::shared_ptr<KORPdmAutoViewData> KORPdmAutoViewDataOf(IDispatch* object) {
  // The cast yields null for an object that is not a View. The returned handle shares ownership,
  // so the data outlives the view for as long as the caller holds it.
  View* view = KORPdmAutoNativeOf<View>(object);
  if (!view) throw KORAutomationError(DISP_E_TYPEMISMATCH, u"no view of this client");
  return view->data;
}

LONG KORPdmAutoShowViewModal(const KORPdmAutoStateHandle& state, int32_t usid, KORPdmAutoViewData& data) {
  KORPdmSession& session = state->Session(usid);
  std::vector<KORPdmObjectRef> refs;
  if (data.kind == kRevisionsView) {
    // The leading object must have been put through Controller and DataSource before the show, as
    // there is nothing to list revisions of without it.
    if (!data.leading) throw KORAutomationError(E_FAIL, u"the revisions view has no leading object");
    if (auto status = session.ObjectStore().AllRevisions(*data.leading, refs); !status) throw KORPdmError(status.Message());
  } else if (data.kind == kObjectsView) {
    refs = data.shown;
  } else {
    for (const auto& [ref, name] : KORPdmAutoProjects(session)) refs.push_back(ref);
  }
  const std::vector<KORPdmObjectInfo> offered = Infos(session, refs);
  // Cleared after every lookup that can throw and before the person is asked: a failed lookup
  // keeps the previous selection, while a cancelled dialog leaves none.
  data.selected.clear();
  const KORPdmAutoChoice choice = KORPdmAutoChoose(ModalView, data.title, offered, KORPdmAutoListed(offered), true, {});
  // The choice is empty unless objects were chosen and OK was pressed, so OK with nothing selected
  // also answers 2, the same as Cancel.
  if (choice.chosen.empty()) return 2;
  data.selected = choice.chosen;
  return 1;
}
