// The PDM screen commands' common run.
#include "screens/KORVtiScreenCommand.h"

#include "base/KORVtiCommandEngine.h"
#include "ZELEngine.h"

#include <WinAutomationError.h>

// Engine selection shares the try with the work, so a KORAutomationError from either is reported;
// other exceptions reach the caller.
void KORVtiRunScreenCommand(const char* exceptionTitle, const std::function<void()>& work) {
  try {
    KORVtiSelectZELEngine();
    work();
  } catch (const KORAutomationError&) {
    ZELEngine::ReportFatalException(exceptionTitle);
  }
}
