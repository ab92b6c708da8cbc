// What the PDM screen commands share: the engine "ZELEngine" selected, the work done, and an automation
// exception of the PDM handed to the engine's fatal-exception handler under the command's title.
#pragma once

#include <functional>

void KORVtiRunScreenCommand(const char* exceptionTitle, const std::function<void()>& work);
