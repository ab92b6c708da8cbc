// The PDM command actions: each opens one of the PDM client's own screens from the host (queries, class
// management, default link settings) or hands host documents to a PDM operation (locate, where used). They
// are thin: the commands call them and report the PDM's automation exceptions, which pass through here.
#pragma once

#include "KORBaseUnknown.h"
#include "KORIDBItemInt.h"
#include "KORListVal.h"

// Each does nothing while not connected.
void VantorelFindObject();
void VantorelFindObjectByAttributes();
void VantorelFindObjectByExample();
void VantorelClassManagement();
// The PDM's screen of the integration's property group types; the mapping caches are read again after it.
void VantorelPropertiesManagement();
// The PDM's main window, on the session of the connection.
void VantorelSwitchToVantorel();
// The PDM's link settings, then its default project and parent (as the user left them in the PDM's
// configuration) handed to the CAD-integration object.
void VantorelDefaultLinkSettings();
// The document of the item in the PDM's view; a document with unsaved changes is refused with the warning
// "VantorelLocateWarning" instead, since the PDM would show what was saved last. The PDM's view windows
// open before are closed first.
void VantorelLocate(const KORIDBItemInt_var& item);
// The documents of the objects (items, products or documents), each once, in one view of the PDM; a
// document with unsaved changes is left out with the same warning.
void VantorelMultiLocate(const KORListValKORBaseUnknown_var& objects);
// The PDM's where-used view of the item's document.
void VantorelWhereUsed(const KORIDBItemInt_var& item);
