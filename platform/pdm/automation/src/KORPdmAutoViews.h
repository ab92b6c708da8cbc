// The PDM client's own screens opened on its objects for a CAD integration: the object view a locate shows,
// the where-used view, the query screens, the class-management screen and the link settings. Each is a view
// window of the session, shown through the host's headless UI (the journal) and answered from its queue.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "KORUIJournal.h"

#include "KORPdmAutoObject.h"

// The objects as the client's screens list them, one "[line] file revision (class/object, state n)" each.
std::string KORPdmAutoListed(const std::vector<KORPdmObjectInfo>& objects);

struct KORPdmAutoChoice {
  std::vector<KORPdmObjectRef> chosen;  // empty unless the person chose objects and pressed OK
};
// Shows the objects in the journal's window and takes the person's choice: "select Objects [lines]" or "type
// Name" (the offered objects of that file name), steps `other` answers, then OK or Cancel (the default).
KORPdmAutoChoice KORPdmAutoChoose(const std::string& window, const std::string& title,
                                  const std::vector<KORPdmObjectInfo>& offered, const std::string& content, bool multiple,
                                  const std::function<bool(const KORUIStep&, std::string& refused)>& other);

// The latest revisions of the database's main class (the projects), each with its name, in creation order.
std::vector<std::pair<KORPdmObjectRef, std::string>> KORPdmAutoProjects(KORPdmSession& session);
// A view window as an automation answer.
KORVariant KORPdmAutoViewWindowAnswer(const KORPdmAutoStateHandle& state, int32_t usid, KORPdmViewWindowHandle window);

// (record list): every document a row names (as FindObject finds it) shown in the object view
// "VantorelObjectView"; nothing found (10) when no row names a document of the PDM, and no view opens then.
KORPdmStatus KORPdmAutoLocate(const KORPdmAutoStateHandle& state, int32_t usid, const KORPdmRecordList& rows);
// (record list): the objects that link to the document of each row, in the where-used view
// "VantorelWhereUsedView"; nothing found (10) when no row names a document of the PDM.
KORPdmStatus KORPdmAutoWhereUsed(const KORPdmAutoStateHandle& state, int32_t usid, const KORPdmRecordList& rows);
// The query screens of the GUI store: "VantorelQueryEditor", "VantorelQueryByAttribute" or
// "VantorelQueryByExample", listing the latest revisions of the session's documents; answers the screen's
// view window.
KORVariant KORPdmAutoOpenQueryScreen(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& screen,
                                     const std::string& title);
// The class-management screen "VantorelClassManagement" of an integration's classes.
KORPdmStatus KORPdmAutoClassManagement(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application);
// The tree of an integration's property group types, "VantorelPropertyGroupTypes".
KORPdmStatus KORPdmAutoPropertyGroupTypes(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application);
// The link settings "VantorelLinkSettings": the user picks the default project ("select Projects [line]",
// among the main class's objects) and parent ("select Parents [line]", among the documents) of new
// documents; OK writes them as "$User\<application>\ProjectObjId", "ProjectClassId", "ParentObjId" and
// "ParentClassId", Cancel (the default) writes nothing and answers 6.
KORPdmStatus KORPdmAutoLinkSettings(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application);

// A new view of that kind (3 the revisions of its leading object, 8 the objects it is given, 10 the
// projects); DISP_E_BADINDEX for another kind.
KORComPtr<IDispatch> KORPdmMakeView(const KORPdmAutoStateHandle& state, int32_t usid, LONG kind);
// Shows the view modally in the journal's window "VantorelView" (its title, its objects listed); the person
// selects with "select Objects [lines]" and confirms with OK (1) or cancels (2, the default). The view's
// Selected objects are then the chosen ones.
LONG KORPdmAutoShowViewModal(const KORPdmAutoStateHandle& state, int32_t usid, KORPdmAutoViewData& view);
// What a view of this client holds; DISP_E_TYPEMISMATCH for any other object.
std::shared_ptr<KORPdmAutoViewData> KORPdmAutoViewDataOf(IDispatch* view);
