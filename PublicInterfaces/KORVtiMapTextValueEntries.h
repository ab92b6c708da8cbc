// What the map-text-value command needs of the drawing text mapping dialog.
#pragma once

#include "KORDftInterfaces.h"
#include "WinHResult.h"

// Drops the PDM classes of drawings from the mapping manager's class cache, so that the next mapping of a
// drawing reads their definition again; E_FAIL when a cached class stays.
HRESULT KORVtiRemoveDrawingClassesFromMappingMngr();

// Opens the mapping dialog on the picked text of the current drawing. The dialog lives on its own: it is
// destroyed by the host after OK, Cancel or a warning that it cannot be shown.
void KORVtiOpenMapTextValueDialog(const KORIDrwText_var& text);
