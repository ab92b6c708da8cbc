// The PDM client's screens opened on its objects for a CAD integration, each a view window of the session
// shown through the journal.
#include "KORPdmAutoViews.h"

#include "KORPdmAutoDialog.h"

#include <algorithm>

namespace {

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
  for (int row = 0; row < rows.RecordCount(); ++row) {
    KORPdmRecordList one;
    if (auto status = one.CopyRecord(rows.Record(row)); !status) return status;
    KORPdmObjectRef ref;
    if (auto status = session.ObjectStore().FindObject(one, ref); !status) {
      if (status.Code() != KORPdmStatusCode::NothingFound) return status;
      missing.push_back(rows.GetValue(row, "FILE_NAME").AsString());
      continue;
    }
    if (std::any_of(found.begin(), found.end(), [&](const KORPdmObjectInfo& info) { return info.ref == ref; })) continue;
    KORPdmObjectInfo info;
    if (auto status = session.ObjectStore().RetrieveObject(ref, info); !status) return status;
    found.push_back(info);
  }
  return KORPdmStatus::Ok();
}

std::string Missing(const std::vector<std::string>& missing) {
  std::string text;
  for (const std::string& file : missing) text += " (not in the PDM: " + file + ")";
  return text;
}

// The latest revisions of the session's objects that keep a file, in creation order.
std::vector<KORPdmObjectInfo> Documents(KORPdmSession& session) {
  std::vector<KORPdmObjectInfo> all, documents;
  if (auto status = session.ObjectStore().ListObjects(all); !status) throw KORPdmError(status.Message());
  for (const auto& info : all)
    if (info.IsLatest() && !info.cadRefFileName.empty()) documents.push_back(info);
  return documents;
}

}  // namespace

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
    if (info.ref.classId != mainClass || !info.IsLatest()) continue;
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
  if (found.empty()) return KORPdmStatus::Fail(KORPdmStatusCode::NothingFound, "no document to locate" + Missing(missing));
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
    if (auto status = session.ObjectStore().GetParents(child.ref, links); !status) return status;
    std::vector<KORPdmObjectInfo> parents;
    for (const KORPdmLink& link : links) {
      if (std::any_of(parents.begin(), parents.end(), [&](const KORPdmObjectInfo& p) { return p.ref == link.parent; }))
        continue;
      KORPdmObjectInfo parent;
      if (auto status = session.ObjectStore().RetrieveObject(link.parent, parent); !status) return status;
      parents.push_back(parent);
    }
    content += child.fileName + " " + child.revision + " is used by " + std::to_string(parents.size()) + ": " +
               KORPdmAutoListed(parents);
  }
  ShowScreen(state, usid, WhereUsedView, "Where Used", std::to_string(found.size()) + " object(s)", content + Missing(missing));
  return KORPdmStatus::Ok();
}

KORVariant KORPdmAutoOpenQueryScreen(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& screen,
                                     const std::string& title) {
  KORPdmSession& session = state->Session(usid);
  (void)session.User();
  const std::vector<KORPdmObjectInfo> documents = Documents(session);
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

KORPdmStatus KORPdmAutoLinkSettings(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application) {
  KORPdmSession& session = state->Session(usid);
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
    for (const KORUIStep& step : reply.answer->Steps()) {
      if (step.kind != KORUIStep::Kind::Select) continue;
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
  KORPdmAutoRecordAnswer(LinkSettingsScreen, reply,
                         std::string(KORUIButtonName(reply.button)) + (refused.empty() ? "" : " (" + refused + ")"));
  if (reply.button != KORUIButtonOK) return KORPdmStatus::Fail(KORPdmStatusCode::Cancelled, "link settings cancelled");
  const std::string section = "$User\\" + application + "\\";
  std::vector<std::pair<std::string, std::string>> values;
  if (project) {
    values.emplace_back(section + "ProjectObjId", std::to_string(project->objectId));
    values.emplace_back(section + "ProjectClassId", std::to_string(project->classId));
  }
  if (parent) {
    values.emplace_back(section + "ParentObjId", std::to_string(parent->objectId));
    values.emplace_back(section + "ParentClassId", std::to_string(parent->classId));
  }
  if (values.empty()) return KORPdmStatus::Ok();
  return session.Config().SetValues(values);
}
