// The PDM client's own screens opened on its objects for a CAD integration: the object view a locate shows,
// the where-used view, the query screens, the class-management screen and the link settings. Each is a view
// window of the session, shown through the host's headless UI (the journal) and answered from its queue.
#pragma once

#include <string>
#include <vector>

#include "KORPdmAutoObject.h"

// The objects as the client's screens list them, one "[line] file revision (class/object, state n)" each.
std::string KORPdmAutoListed(const std::vector<KORPdmObjectInfo>& objects);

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
// The link settings "VantorelLinkSettings": the user picks the default project ("select Projects [line]",
// among the main class's objects) and parent ("select Parents [line]", among the documents) of new
// documents; OK writes them as "$User\<application>\ProjectObjId", "ProjectClassId", "ParentObjId" and
// "ParentClassId", Cancel (the default) writes nothing and answers 6.
KORPdmStatus KORPdmAutoLinkSettings(const KORPdmAutoStateHandle& state, int32_t usid, const std::string& application);
