// The items the check out and new release commands work on.
#pragma once

#include <KORBaseUnknown.h>

// The current items of the current engine (the selection), else the current document's item; empty when
// there is neither.
namespace KORVtiLifeCycleCommands {
KORListValKORBaseUnknown_var CurrentItems();
}  // namespace KORVtiLifeCycleCommands
