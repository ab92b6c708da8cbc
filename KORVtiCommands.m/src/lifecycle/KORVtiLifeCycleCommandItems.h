// The items the life-cycle commands work on.
#pragma once

#include <KORBaseUnknown.h>
#include <KORVtiItemServices.h>

// The current items of the current engine (the selection), else the current document's item; empty when
// there is neither.
namespace KORVtiLifeCycleCommands {
KORListValKORBaseUnknown_var CurrentItems();

// Check in and release: the operation run on the current document's item (the current item when the editor
// has no document), then the operation's report shown, whatever came of it. Answers the operation's outcome
// (S_OK when there is no item), which the progress window's last line tells.
HRESULT RunOnEditorItem(HRESULT (*operation)(const KORIDBItemInt_var&, KORIProgressTaskUI*), KORIProgressTaskUI* progress);
}  // namespace KORVtiLifeCycleCommands
